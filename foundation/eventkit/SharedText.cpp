/*
 * Builds and frees the counted block behind a shared text. The constructor puts the count, the
 * size and the characters in one allocation; Release gives up one holder's share and frees the
 * block with the last.
 */
#include "foundation/eventkit/SharedText.h"

#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>

namespace Orvix::Kit::EventKit {

SharedText::SharedText(std::string_view text) {
    if (text.empty()) return;
    // Checked before the allocation, so that the size fits the 32-bit field without being cut.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a shared text of " + std::to_string(text.size()) + " bytes");
    // The count and the characters in one allocation.
    void* block = ::operator new(sizeof(Rep) + text.size());
    char* chars = static_cast<char*>(block) + sizeof(Rep);
    std::memcpy(chars, text.data(), text.size());
    // The count starts at 1 for this object; copies raise it through Retain.
    rep_ = new (block) Rep{1, static_cast<std::uint32_t>(text.size()), chars};
}

void SharedText::Release() noexcept {
    // A literal's Rep was not allocated here, so it is neither counted nor deleted.
    if (rep_->refs.load(std::memory_order_relaxed) == kStatic) return;
    // fetch_sub returns the count before the change: 1 means this was the last holder. The acquire
    // and release order makes the other holders' use end before the block is freed.
    if (rep_->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    rep_->~Rep();
    ::operator delete(const_cast<Rep*>(rep_));
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) {
    return out << text.view();
}

}  // namespace Orvix::Kit::EventKit
