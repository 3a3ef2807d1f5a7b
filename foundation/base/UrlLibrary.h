#pragma once
// Back-end URL per key for the current environment: development or production, worldwide or
// China.
#include <map>
#include <string>

namespace Orvix::Kit::BaseKit::Network {

struct UrlPack {
    std::string WwDevUrl;
    std::string WwProdUrl;
    std::string CnDevUrl;
    std::string CnProdUrl;

    bool operator==(const UrlPack&) const = default;
};

class UrlLibrary {
public:
    using UrlMap = std::map<std::string, UrlPack>;

    UrlLibrary(UrlMap managedUrls, bool prod, bool wwConfig);

    // Registers the key when it is absent; the first registration of a key stays.
    void AddManagedUrl(const std::string& urlKey, UrlPack urls);
    // Throws a general exception "Unknown ManagedUrl key - <key>" for a key not registered.
    std::string GetUrl(const std::string& urlKey) const;

private:
    UrlMap _managedUrls;
    bool _prod;
    bool _wwConfig;
};

}  // namespace Orvix::Kit::BaseKit::Network
