/*
 * Sends a finished request to error handling or to success delivery by its status, then releases
 * it when the job asks.
 */
#include "foundation/base/BasicRequestSender.h"

namespace Orvix::Kit::BaseKit::Network {

void BasicRequestSender::OnRequestFinished(const Job& job) {
    if (job.requestWrapper->requestStatus() != RequestErrorStatus::None) {
        HandleRequestError(job);
    } else {
        DeliverSuccess(job);
    }
    // Comes last, so the request is still there during either path above.
    if (job.disposeAfterCallback) DisposeRequest(job);
}

}  // namespace Orvix::Kit::BaseKit::Network
