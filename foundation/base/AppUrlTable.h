#pragma once
// The app's back-end URL table: the keys of the URL library with their fixed paths, on the hosts
// of the configuration. There is no China development environment: China development URLs are
// the worldwide development ones; the session back end has one production URL for both.
#include <string_view>

#include "foundation/base/AppConfig.h"
#include "foundation/base/UrlLibrary.h"

namespace Orvix::Kit::BaseKit::Network {

namespace UrlKeys {
inline constexpr std::string_view ContentUrl = "content_url";
inline constexpr std::string_view AbTestUrl = "abtest_url";
inline constexpr std::string_view EventsUrl = "events_url";
inline constexpr std::string_view RemoteUrl = "remote_url";
inline constexpr std::string_view PingUrl = "ping_url";
inline constexpr std::string_view OrvixFilesUrl = "orvix_files_url";
}  // namespace UrlKeys

class AppUrlTable {
public:
    // Throws a general exception naming the first host missing from the configuration.
    static UrlLibrary::UrlMap LoadAllUrls(const AppConfig& config);
};

}  // namespace Orvix::Kit::BaseKit::Network
