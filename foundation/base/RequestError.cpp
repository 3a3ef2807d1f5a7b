/*
 * Formats a failure record as multi-line text, in which a missing server body reads the same as an
 * empty one.
 */
#include "foundation/base/RequestError.h"

namespace Orvix::Kit::BaseKit::Network {

std::string RequestError::ToString() const {
    return "Request error :\nstatus : " + std::string(Network::ToString(errorStatus)) +
           "\nhttpError : " + std::to_string(httpError) + "\ndetail : " + detail +
           "\nserver detail : " + serverDetail.value_or("");
}

}  // namespace Orvix::Kit::BaseKit::Network
