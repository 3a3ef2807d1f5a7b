/*
 * Keeps four URLs per key and picks one by two flags fixed at construction, so a single library
 * answers for one environment throughout.
 */
#include "foundation/base/UrlLibrary.h"

#include "engine/core/Exception.h"

namespace Orvix::Kit::BaseKit::Network {

UrlLibrary::UrlLibrary(UrlMap managedUrls, bool prod, bool wwConfig)
    : _managedUrls(std::move(managedUrls)), _prod(prod), _wwConfig(wwConfig) {}

void UrlLibrary::AddManagedUrl(const std::string& urlKey, UrlPack urls) {
    // try_emplace leaves an existing entry untouched, so registering a key again cannot change its
    // URLs.
    _managedUrls.try_emplace(urlKey, std::move(urls));
}

std::string UrlLibrary::GetUrl(const std::string& urlKey) const {
    auto it = _managedUrls.find(urlKey);
    if (it == _managedUrls.end()) throw engine::Exception("Unknown ManagedUrl key - " + urlKey);
    const UrlPack& p = it->second;
    if (_prod) return _wwConfig ? p.WwProdUrl : p.CnProdUrl;
    return _wwConfig ? p.WwDevUrl : p.CnDevUrl;
}

}  // namespace Orvix::Kit::BaseKit::Network
