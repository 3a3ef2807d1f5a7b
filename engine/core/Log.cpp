/*
 * Turns each message into one escaped line, prints it to stderr when its severity reaches the
 * print level, and hands it to the registered sinks. The severity shorthands and both Exception
 * overloads end in Write, which first asks Heard and then escapes the text. One process-wide state
 * holds the sink list and print level; changes take its mutex, while Heard reads atomics alone.
 * LogCapture is itself a sink that stores entries under its own mutex.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <utility>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    // Replaced, never changed in place: a line being written keeps the list it started with, and
    // writing one costs no copy of it.
    std::shared_ptr<const std::vector<std::pair<int, Log::Sink>>> sinks =
        std::make_shared<const std::vector<std::pair<int, Log::Sink>>>();
    int nextId = 1;
    // Read without the lock by the lines nobody hears; written under it.
    std::atomic<LogSeverity> printLevel{LogSeverity::Info};
    // Mirrors the size of the sink list so Heard can test for sinks without the lock; each change
    // to the list must update it.
    std::atomic<std::size_t> sinkCount{0};
};

// Length of the well-formed UTF-8 sequence starting at text[i] (overlong forms and surrogates
// refused), or 0.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80                 ? 1
                               : c >= 0xC2 && c <= 0xDF ? 2
                               : c >= 0xE0 && c <= 0xEF ? 3
                               : c >= 0xF0 && c <= 0xF4 ? 4
                                                        : 0;
    // A sequence running past the end of the text counts as broken, which also keeps the reads
    // below in range.
    if (length <= 1 || i + length > text.size()) return length == 1 ? 1 : 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    // These leads restrict their second byte: E0 and F0 would otherwise allow overlong forms, ED
    // surrogates, and F4 values above U+10FFFF. ED A0 80 would be U+D800, so it gives 0.
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
        (c == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// Writes exactly two digits, from the low eight bits of value.
void AppendHex(std::string& out, unsigned value, const char* open, const char* close) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += open;
    out += kDigits[(value >> 4) & 0xF];
    out += kDigits[value & 0xF];
    out += close;
}

// Printable ASCII within the size limit can skip the escaping loop.
bool NeedsNoChange(std::string_view text) {
    return text.size() <= kMaxLogLineBytes && std::all_of(text.begin(), text.end(), [](char ch) {
               const auto c = static_cast<unsigned char>(ch);
               return c >= 0x20 && c < 0x7F;
           });
}

// Built on first use, so logging also works from the constructors of other static objects.
LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging works during exit
    return *state;
}

}  // namespace

std::string_view ToString(LogSeverity severity) {
    switch (severity) {
        case LogSeverity::Debug:
            return "debug";
        case LogSeverity::Info:
            return "info";
        case LogSeverity::Warning:
            return "warning";
        case LogSeverity::Error:
            return "error";
        case LogSeverity::Breadcrumb:
            return "breadcrumb";
    }
    // Reached only by a value outside the enum.
    return "?";
}

std::string SafeLogText(std::string_view text) {
    if (NeedsNoChange(text)) return std::string(text);
    std::string out;
    out.reserve(std::min(text.size(), kMaxLogLineBytes) + 16);
    std::size_t i = 0;
    // The limit is on output, tested before each step, so the last step may overshoot by a few
    // bytes. Escapes use it up faster: 2000 zero bytes become four characters each, stop after
    // 1024, and report 976 bytes cut.
    while (i < text.size() && out.size() < kMaxLogLineBytes) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8SequenceAt(text, i);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (length == 0 || c < 0x20 || c == 0x7F) {
            AppendHex(out, c, "\\x", "");
        } else if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            AppendHex(out, static_cast<unsigned char>(text[i + 1]), "\\u{", "}");
        } else {
            out.append(text.substr(i, length));
        }
        // A broken byte advances by one, so reading resumes at the next byte: E2 28 gives "\xE2(".
        i += length == 0 ? 1 : length;
    }
    if (i < text.size()) out += "\u2026 (" + std::to_string(text.size() - i) + " bytes cut)";
    return out;
}

void Log::Debug(std::string_view m) {
    Write(LogSeverity::Debug, m);
}
void Log::Info(std::string_view m) {
    Write(LogSeverity::Info, m);
}
void Log::Warning(std::string_view m) {
    Write(LogSeverity::Warning, m);
}
void Log::Error(std::string_view m) {
    Write(LogSeverity::Error, m);
}
void Log::Breadcrumb(std::string_view m) {
    Write(LogSeverity::Breadcrumb, m);
}

void Log::Exception(const std::exception& e, std::string_view context) {
    std::string line = context.empty() ? std::string() : std::string(context) + ": ";
    line += e.what();
    Write(LogSeverity::Error, line);
}

// Rethrowing is how the held exception's type is recovered. The pointer must not be null, as
// std::rethrow_exception requires.
void Log::Exception(std::exception_ptr e, std::string_view context) {
    try {
        std::rethrow_exception(std::move(e));
    } catch (const std::exception& ex) {
        Exception(ex, context);
    } catch (...) {
        Write(LogSeverity::Error, std::string(context) + (context.empty() ? "" : ": ") + "unknown exception");
    }
}

bool Log::Heard(LogSeverity severity) {
    const LogState& s = State();
    // One sink is enough to make every severity heard, breadcrumbs included.
    if (s.sinkCount.load(std::memory_order_acquire) > 0) return true;
    // Breadcrumb has the highest enum value, so without its own test it would pass any print
    // level.
    return severity != LogSeverity::Breadcrumb && severity >= s.printLevel.load(std::memory_order_relaxed);
}

void Log::Write(LogSeverity severity, std::string_view text) {
    if (!Heard(severity)) return;
    const std::string message = SafeLogText(text);
    LogState& s = State();
    std::shared_ptr<const std::vector<std::pair<int, Sink>>> sinks;
    LogSeverity printLevel;
    {
        std::lock_guard lock(s.mutex);
        // Sharing the pointer keeps this list alive after the lock is released, so printing and
        // sinks run without holding it.
        sinks = s.sinks;
        printLevel = s.printLevel;
    }
    if (severity != LogSeverity::Breadcrumb && severity >= printLevel) {
        std::string line;
        line.reserve(message.size() + 12);
        line += ToString(severity);
        line += ": ";
        line += message;
        line += '\n';
        // Zero bytes were escaped earlier, so c_str() cannot end the line early.
        std::fputs(line.c_str(), stderr);
    }
    LogEntry entry{severity, message};
    for (const auto& [id, sink] : *sinks) sink(entry);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Ids start at 1 and are not reused after a removal.
    int id = s.nextId++;
    auto next = std::make_shared<std::vector<std::pair<int, Sink>>>(*s.sinks);
    next->emplace_back(id, std::move(sink));
    // The size is read before the move below, which leaves next null.
    s.sinkCount.store(next->size(), std::memory_order_release);
    s.sinks = std::move(next);
    return id;
}

// An unknown id removes nothing.
void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    auto next = std::make_shared<std::vector<std::pair<int, Sink>>>(*s.sinks);
    std::erase_if(*next, [id](const auto& p) { return p.first == id; });
    s.sinkCount.store(next->size(), std::memory_order_release);
    s.sinks = std::move(next);
}

void Log::SetPrintLevel(LogSeverity level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.printLevel = level;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, and takes the mutex because lines may arrive from any
    // thread.
    sinkId_ = Log::AddSink([this](const LogEntry& e) {
        std::lock_guard lock(mutex_);
        entries_.push_back(e);
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId_);
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> LogCapture::Messages(LogSeverity severity) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.severity == severity) out.push_back(e.message);
    return out;
}

// Searches every severity in the escaped text, so a fragment with a real line break never matches.
// An empty fragment matches as soon as one entry exists.
bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.message.find(fragment) != std::string::npos; });
}

bool LogCapture::ContainsError(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.severity == LogSeverity::Error && e.message.find(fragment) != std::string::npos;
    });
}

// Drops the stored entries only; the sink stays registered and recording continues.
void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace engine
