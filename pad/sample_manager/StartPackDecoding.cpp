/*
 * Looks for the first pack, last used before default, whose data file can be read and parsed,
 * builds its pads with the pack manager's own builder and hands them to the native audio manager
 * for decoding. It keeps no state and reports nothing to its caller.
 */
#include "pad/sample_manager/StartPackDecoding.h"

#include <cstdlib>

#include "audio/services/NativeAudioManager.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "pad/content/PackStores.h"
#include "pad/content/SamplePackManager.h"
#include "pad/samples/SamplePackPaths.h"

namespace StompwellScripts::Sample {

namespace {
const engine::Logger kLog("SampleManager");
}

void StartDecodingTheStartPack(const std::string& defaultPackId) {
    // The engine's own audio decodes into its own sources, not the SDK's cache.
    if (const char* choice = std::getenv("ORVIX_AUDIO_ENGINE"); choice && std::string(choice) == "engine")
        return;
    using AdditionalContent::SamplePackPaths;
    const std::string lastUsed = LastUsedSamplePackStorage().ReadLastUsedSamplePackId();
    for (const std::string& id : {lastUsed, defaultPackId}) {
        // The id becomes part of a file path, so one that is not a plain name is passed over
        // before any read.
        if (!engine::io::File::IsPlainName(id)) continue;
        const auto text = engine::io::File::ReadAllText(SamplePackPaths::PackFolder(id) + "/" + id +
                                                        SamplePackPaths::SAMPLE_PACK_DATA);
        const auto document = text ? Content::Data::Raw::SamplePackDataRaw::Parse(*text) : std::nullopt;
        if (!document) continue;
        try {
            // In the pack's order, which puts deck A, the one shown first, before deck B.
            const PadSampleList pads = SamplePackManager::BuildSamples(*document, id);
            Audio::NativeAudioManagerImpl::PrepareSamplesPack({pads.begin(), pads.end()});
        } catch (const std::exception& e) {
            kLog.Info("the start pack's sounds are decoded when the pad scene loads them: " +
                      std::string(e.what()));
        }
        // Reached after a caught exception too: once a document has parsed, the other pack is not
        // tried.
        return;
    }
}

}  // namespace StompwellScripts::Sample
