#pragma once
// The JSON files of the progression services (most in the "Progression" folder). Every one is
// written to a temporary file renamed into place; one that cannot be parsed is logged once, set
// aside (".damaged") and counts as absent, so that nothing stops the pad scene and nothing stored
// is lost.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace StompwellScripts::Lessons::ProgressionFiles {

std::string Directory();
std::string PathOf(const std::string& name);
// The file's JSON document; none when it is missing, unreadable or not JSON (set aside). An
// unreadable file (an I/O or permission error says nothing of its contents) sets `unreadable`:
// the caller then writes nothing over it for the run. The caller sets aside a document of the
// wrong shape with SetAsideDamaged.
std::optional<nlohmann::json> ReadJson(const std::string& path, const std::string& what, bool& unreadable);
// Logs why the stored file is unusable and sets it aside.
void SetAsideDamaged(const std::string& path, const std::string& what, const std::string& reason);
// Creates the file's folder when missing; a failed write is logged and returns false.
bool Write(const std::string& path, const std::string& text);

}  // namespace StompwellScripts::Lessons::ProgressionFiles
