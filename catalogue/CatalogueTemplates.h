#pragma once
// Registers the catalogue's screen templates (catalogue screen, see-all lists, bottom tab bar)
// under the names the screen manager instantiates. Called before the screen framework is built.
namespace StompwellScripts::Catalogue {

void RegisterTemplates();

}  // namespace StompwellScripts::Catalogue
