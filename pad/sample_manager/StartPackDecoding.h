#pragma once
// The pack the pad scene will most likely open on has its sounds decoded from the start of the
// process, long before that scene loads them, so that a pad pressed on its first frame need not
// wait for them.
#include <string>

namespace StompwellScripts::Sample {

// Starts decoding the last used pack's sounds (else `defaultPackId`'s), the visible deck's pads
// first, then the other deck's, then the built-in sounds. The pack's data is only read: a pack
// that is missing, out of date or refused is the pad scene's to report, and then these decodes
// are merely unused. Call it once the audio SDK is registered.
void StartDecodingTheStartPack(const std::string& defaultPackId);

}  // namespace StompwellScripts::Sample
