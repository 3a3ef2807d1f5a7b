#pragma once
// The one random identifier of this installation, kept in the persistent data folder so that it
// survives restarts. The file is one MS-NRBF stream whose root object is the identifier text.
//
// A file whose content is not such a stream holding a GUID (empty, truncated, foreign) is
// logged, set aside and replaced by a new identifier, so a damaged file never stops start-up. A
// file that cannot be read at all (I/O or permission error) is left as it is: that run uses a
// temporary identifier, and the stored one is back at the next start.
#include <string>

namespace Orvix::Kit::BaseKit {

class InstallationIdProvider {
public:
    // The persistent data folder + "/game_event_iid.dat".
    static std::string InstallationIdFilePath();

    // Reads or creates the identifier. Throws engine::Exception when a new identifier cannot be
    // written.
    InstallationIdProvider();

    const std::string& GetInstallationId() const { return _installationId; }

private:
    static std::string GetOrGenerateInstallationId();

    std::string _installationId;
};

}  // namespace Orvix::Kit::BaseKit
