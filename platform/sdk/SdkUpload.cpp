#include "platform/sdk/SdkUpload.h"

#include <atomic>

#include "engine/core/Log.h"
#include "platform/http/Curl.h"

namespace platform::sdk {

namespace {
const engine::Logger kLog("SdkUpload");
std::atomic<bool> gCancelled{false};

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

std::size_t Keep(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// Runs the transfer, looking at the stop flag at least every 100 ms whatever the peer does.
CURLcode Perform(CURL* curl, const std::atomic<bool>& stop) {
    CURLM* multi = ORVIX_CURL(curl_multi_init)();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    ORVIX_CURL(curl_multi_add_handle)(multi, curl);
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (int running = 1; running && !stop;) {
        if (ORVIX_CURL(curl_multi_perform)(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = ORVIX_CURL(curl_multi_info_read)(multi, &left))
            if (msg->msg == CURLMSG_DONE) result = msg->data.result;
        if (running) ORVIX_CURL(curl_multi_poll)(multi, nullptr, 0, 100, nullptr);
    }
    ORVIX_CURL(curl_multi_remove_handle)(multi, curl);
    ORVIX_CURL(curl_multi_cleanup)(multi);
    return result;
}

// A POST of a JSON body with the given headers; the caller owns the list and the handle.
CURL* NewPost(const std::string& url, const std::string& body, curl_slist* headers) {
    CURL* curl = ORVIX_CURL(curl_easy_init)();
    if (!curl) return nullptr;
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_URL, url.c_str());
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_POST, 1L);
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_POSTFIELDS, body.data());
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_HTTPHEADER, headers);
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_NOSIGNAL, 1L);
    return curl;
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
    curl_slist* list = ORVIX_CURL(curl_slist_append)(nullptr, "Content-Type: application/json");
    for (const auto& [name, value] : headers)
        list = ORVIX_CURL(curl_slist_append)(list, (name + ": " + value).c_str());
    CURL* curl = NewPost(url, body, list);
    if (!curl) {
        ORVIX_CURL(curl_slist_free_all)(list);
        return 0;
    }
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_TIMEOUT, timeoutSeconds);
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_WRITEFUNCTION, Discard);
    long status = 0;
    const CURLcode code = Perform(curl, gCancelled);
    if (code == CURLE_OK) ORVIX_CURL(curl_easy_getinfo)(curl, CURLINFO_RESPONSE_CODE, &status);
    ORVIX_CURL(curl_slist_free_all)(list);
    ORVIX_CURL(curl_easy_cleanup)(curl);
    if (code != CURLE_OK && gCancelled) {
        kLog.Info("upload to " + url + " cancelled: the process quits");
    } else if (code != CURLE_OK) {
        kLog.Warning(std::string("upload to ") + url + " failed: " + ORVIX_CURL(curl_easy_strerror)(code));
    } else if (status >= 400) {
        kLog.Warning("upload to " + url + " answered " + std::to_string(status));
    }
    return status;
}

JsonAnswer FetchJson(const std::string& url, const std::string& body, long connectSeconds, long idleSeconds,
                     const std::atomic<bool>& stop) {
    JsonAnswer answer;
    if (stop) return answer;
    curl_slist* list = ORVIX_CURL(curl_slist_append)(nullptr, "Content-Type: application/json");
    CURL* curl = NewPost(url, body, list);
    if (!curl) {
        ORVIX_CURL(curl_slist_free_all)(list);
        return answer;
    }
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_CONNECTTIMEOUT, connectSeconds);
    // Under a byte a second for idleSeconds: the peer has stopped answering.
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_WRITEFUNCTION, Keep);
    ORVIX_CURL(curl_easy_setopt)(curl, CURLOPT_WRITEDATA, &answer.body);
    if (Perform(curl, stop) == CURLE_OK)
        ORVIX_CURL(curl_easy_getinfo)(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    else
        answer.body.clear();
    ORVIX_CURL(curl_slist_free_all)(list);
    ORVIX_CURL(curl_easy_cleanup)(curl);
    return answer;
}

}  // namespace platform::sdk
