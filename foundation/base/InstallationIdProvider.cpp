/*
 * Settles the installation's identifier once, in the constructor, and then serves it from memory.
 * A valid stored identifier is returned unchanged; an unreadable file leads to a temporary one
 * that is never written; missing or damaged content leads to a new one that is stored before use.
 */
#include "foundation/base/InstallationIdProvider.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "platform/guid/Guid.h"
#include "platform/nrbf/Collections.h"

namespace Orvix::Kit::BaseKit {

namespace {
const engine::Logger kLog("InstallationIdProvider");
}

std::string InstallationIdProvider::InstallationIdFilePath() {
    return engine::io::Paths::persistentDataPath() + "/game_event_iid.dat";
}

InstallationIdProvider::InstallationIdProvider() : _installationId(GetOrGenerateInstallationId()) {}

std::string InstallationIdProvider::GetOrGenerateInstallationId() {
    const std::string path = InstallationIdFilePath();
    std::string readError;
    const auto bytes = engine::io::File::ReadAllBytes(path, readError);
    if (!readError.empty()) {
        // The file may be there and good: it stays, and only this run goes without it.
        kLog.Error("Cannot read the installation id file " + path + " (" + readError +
                   "); this run uses a temporary id and the file is left as it is");
        // Returns before the write below, which would otherwise replace an identifier that may
        // still be good.
        return platform::guid::NewGuidV4();
    }
    if (bytes) {
        std::string problem;
        try {
            std::string id = platform::nrbf::ReadStringRoot(*bytes);
            // A well-formed stream can still hold some other text, so the content is checked as
            // well as the format.
            if (platform::guid::IsGuidText(id)) return id;
            problem = "its text is not an installation id";
        } catch (const platform::nrbf::FormatError& e) {
            problem = e.what();
        }
        bool setAside = false;
        // Must run before the new identifier is written to the same path, or the damaged content
        // would be lost.
        const std::string aside = engine::io::File::SetAsideForLog(path, setAside);
        kLog.Error("Damaged installation id file " + path + " (" + problem + "), " + aside +
                   "; a new id replaces it");
    }
    std::string id = platform::guid::NewGuidV4();
    // An identifier that could not be stored would differ at the next start, so failure throws
    // instead of returning it.
    if (!engine::io::File::WriteAtomic(path, platform::nrbf::WriteStringRoot(id))) {
        throw engine::Exception("Cannot write the installation id file " + path);
    }
    return id;
}

}  // namespace Orvix::Kit::BaseKit
