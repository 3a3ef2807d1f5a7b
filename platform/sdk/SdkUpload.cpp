#include "platform/sdk/SdkUpload.h"

#include <curl/curl.h>

#include <atomic>

#include "engine/core/Log.h"

namespace platform::sdk {

namespace {
const engine::Logger kLog("SdkUpload");
std::atomic<bool> gCancelled{false};

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// Runs the transfer, looking at the cancel flag at least every 100 ms whatever the peer does.
CURLcode Perform(CURL* curl) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, curl);
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (int running = 1; running && !gCancelled;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE) result = msg->data.result;
        if (running) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return result;
}
}  // namespace

void CancelUploads() {
    gCancelled = true;
}

void ResumeUploads() {
    gCancelled = false;
}

long PostJson(const std::string& url, const std::string& body,
              const std::vector<std::pair<std::string, std::string>>& headers, long timeoutSeconds) {
    if (gCancelled) return 0;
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
    const CURLcode code = Perform(curl);
    if (code == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK && gCancelled) {
        kLog.Info("upload to " + url + " cancelled: the process quits");
    } else if (code != CURLE_OK) {
        kLog.Warning(std::string("upload to ") + url + " failed: " + curl_easy_strerror(code));
    } else if (status >= 400) {
        kLog.Warning("upload to " + url + " answered " + std::to_string(status));
    }
    return status;
}

}  // namespace platform::sdk
