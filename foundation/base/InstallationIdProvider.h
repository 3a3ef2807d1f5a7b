#pragma once
// The one random identifier of this installation, kept in the persistent data folder so that it
// survives restarts. The file is one MS-NRBF stream whose root object is the identifier text.
//
// A file that cannot be read as such a stream holding a GUID (empty, truncated, foreign) is
// logged and treated as absent: a new identifier is generated and written in its place, so a
// damaged file never stops start-up.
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
