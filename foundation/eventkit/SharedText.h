#pragma once
// An immutable text that its copies share: copying one costs a count, not an allocation, so a
// column that every event carries unchanged is held once however many events wait.
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace Orvix::Kit::EventKit {

class SharedText {
    struct Rep {
        mutable std::atomic<std::uint32_t> refs;
        std::uint32_t size;
        const char* data;
    };
    static constexpr std::uint32_t kStatic = ~std::uint32_t{0};

public:
    // A text of static storage (a column name), shared without being counted or copied.
    class Literal {
    public:
        constexpr explicit Literal(std::string_view text)
            : rep_{kStatic, static_cast<std::uint32_t>(text.size()), text.data()} {}
        Literal(const Literal&) = delete;
        Literal& operator=(const Literal&) = delete;

    private:
        friend class SharedText;
        Rep rep_;
    };

    SharedText() noexcept = default;
    // The text is copied once, into a block of its own; an empty text needs none.
    SharedText(std::string_view text);
    SharedText(const std::string& text) : SharedText(std::string_view(text)) {}
    SharedText(const char* text) : SharedText(std::string_view(text)) {}
    SharedText(const Literal& literal) noexcept : rep_(&literal.rep_) {}
    SharedText(const SharedText& other) noexcept : rep_(other.rep_) { Retain(); }
    SharedText(SharedText&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
    SharedText& operator=(const SharedText& other) noexcept {
        SharedText copy(other);
        std::swap(rep_, copy.rep_);
        return *this;
    }
    SharedText& operator=(SharedText&& other) noexcept {
        std::swap(rep_, other.rep_);
        return *this;
    }
    ~SharedText() {
        if (rep_) Release();
    }

    std::string_view view() const noexcept {
        return rep_ ? std::string_view(rep_->data, rep_->size) : std::string_view();
    }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const noexcept { return rep_ ? rep_->size : 0; }
    bool empty() const noexcept { return size() == 0; }

    friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
        return a.rep_ == b.rep_ || a.view() == b.view();
    }
    friend bool operator==(const SharedText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const SharedText& a, const char* b) noexcept { return a.view() == b; }

private:
    void Retain() const noexcept {
        if (rep_ && rep_->refs.load(std::memory_order_relaxed) != kStatic)
            rep_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept;  // of a text held

    const Rep* rep_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const SharedText& text);

}  // namespace Orvix::Kit::EventKit
