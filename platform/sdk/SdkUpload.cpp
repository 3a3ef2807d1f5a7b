#include "platform/sdk/SdkUpload.h"

#include <curl/curl.h>

#include "engine/core/Log.h"

namespace platform::sdk {

namespace {
const engine::Logger kLog("SdkUpload");
std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}
}  // namespace

long PostJson(const std::string& url, const std::string& body,
              const std::vector<std::pair<std::string, std::string>>& headers, long timeoutSeconds) {
    CURL* curl = curl_easy_init();
    if (!curl) return 0;
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
    for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    long status = 0;
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        kLog.Warning(std::string("upload to ") + url + " failed: " + curl_easy_strerror(code));
    } else if (status >= 400) {
        kLog.Warning("upload to " + url + " answered " + std::to_string(status));
    }
    return status;
}

}  // namespace platform::sdk
