/*
 * Builds the URL map by joining each configured host with a fixed path, once per environment and
 * distribution. Every host is read through the throwing Get, so one missing value aborts the whole
 * table.
 */
#include "foundation/base/AppUrlTable.h"

namespace Orvix::Kit::BaseKit::Network {

UrlLibrary::UrlMap AppUrlTable::LoadAllUrls(const AppConfig& config) {
    using E = ConfigEnvironment;
    using D = ConfigDistribution;
    auto pack = [&](std::string_view hostKey, std::string_view path, bool oneProductionUrl = false) {
        UrlPack p;
        p.WwDevUrl = config.Get(E::Development, D::WorldWide, hostKey) + std::string(path);
        p.WwProdUrl = config.Get(E::Production, D::WorldWide, hostKey) + std::string(path);
        p.CnDevUrl = p.WwDevUrl;
        // With the flag set, the China production host is never looked up, so the configuration
        // may omit it.
        p.CnProdUrl =
            oneProductionUrl ? p.WwProdUrl : config.Get(E::Production, D::China, hostKey) + std::string(path);
        return p;
    };
    UrlLibrary::UrlMap urls;
    // The numbered placeholders are stored unfilled.
    urls.emplace(UrlKeys::ContentUrl,
                 pack(AppConfigKeys::ContentHost, "/content?g={0}&v={1}&cn={2}&t={3}&s={4}"));
    urls.emplace(UrlKeys::AbTestUrl, pack(AppConfigKeys::AbTestHost, "/v1"));
    urls.emplace(UrlKeys::EventsUrl, pack(AppConfigKeys::EventsHost, "/ev"));
    urls.emplace(UrlKeys::RemoteUrl, pack(AppConfigKeys::RemoteHost, "/remote-config"));
    urls.emplace(UrlKeys::PingUrl, pack(AppConfigKeys::PingHost, "/ping", true));
    // The path is empty because the configured value is already the whole URL.
    urls.emplace(UrlKeys::OrvixFilesUrl, pack(AppConfigKeys::FilesUrl, ""));
    return urls;
}

}  // namespace Orvix::Kit::BaseKit::Network
