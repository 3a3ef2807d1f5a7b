#pragma once
// What the SDK stand-ins send to their service (the local back end in development builds): one
// blocking JSON POST, made on the stand-in's own thread, with a total time-out of 30 s. The
// outcome is only logged; the body is never logged.
#include <string>
#include <utility>
#include <vector>

namespace platform::sdk {

// Returns the HTTP status, 0 when there was no answer or the upload was cancelled.
long PostJson(const std::string& url, const std::string& body,
              const std::vector<std::pair<std::string, std::string>>& headers, long timeoutSeconds = 30);

// Ends the uploads in flight within a tenth of a second and refuses later ones: the process
// calls it once when it quits, so that no stand-in thread keeps it waiting on the network.
void CancelUploads();
// For tests, which cancel and go on: a quitting process never resumes.
void ResumeUploads();

}  // namespace platform::sdk
