#pragma once
// Process-wide logging. Lines carry a bracketed component tag ("[PadPresenter] ...") that the
// caller writes or that a Logger adds. Sinks see every line; the crash reporter's breadcrumb log
// is one such sink and also receives Log::Breadcrumb lines.
//
// Every line is made safe to read before any sink sees it: control characters (line breaks
// included) and bytes that are not UTF-8 are escaped, so text from outside cannot forge a line
// or turn the log into binary, and a line longer than kMaxLogLineBytes is cut.
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogSeverity : std::uint8_t { Debug = 0, Info = 1, Warning = 2, Error = 3, Breadcrumb = 4 };

std::string_view ToString(LogSeverity severity);

inline constexpr std::size_t kMaxLogLineBytes = 4096;

// The text as a log line shows it: "\n", "\r", "\t", "\xNN" for other control characters and
// broken UTF-8, "\u{NN}" for C1 controls; beyond kMaxLogLineBytes, cut with "… (N bytes cut)".
std::string SafeLogText(std::string_view text);

struct LogEntry {
    LogSeverity severity;
    std::string message;
};

class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void Debug(std::string_view message);
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // Only for the crash reporter's breadcrumb sinks; not printed.
    static void Breadcrumb(std::string_view message);
    // Logs an exception that the engine caught, as an error with its message.
    static void Exception(const std::exception& e, std::string_view context = {});
    static void Exception(std::exception_ptr e, std::string_view context = {});

    static void Write(LogSeverity severity, std::string_view message);
    // Whether a line of this severity would be printed or seen by a sink; a line nobody hears
    // need not be put together.
    static bool Heard(LogSeverity severity);

    // Sinks may be called from any thread; they must not log themselves.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // Lines below this severity are not printed to stderr (sinks still see them).
    static void SetPrintLevel(LogSeverity level);
};

// A logger bound to a component tag: Logger("PadPresenter").Info("x") logs "[PadPresenter] x".
class Logger {
public:
    explicit Logger(std::string tag) : prefix_("[" + std::move(tag) + "] ") {}
    void Debug(std::string_view m) const { Log::Debug(prefix_ + std::string(m)); }
    void Info(std::string_view m) const { Log::Info(prefix_ + std::string(m)); }
    void Warning(std::string_view m) const { Log::Warning(prefix_ + std::string(m)); }
    void Error(std::string_view m) const { Log::Error(prefix_ + std::string(m)); }

private:
    std::string prefix_;
};

// Records what is logged while it lives; tests read the error log through it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Messages(LogSeverity severity) const;
    std::vector<std::string> Errors() const { return Messages(LogSeverity::Error); }
    bool Contains(std::string_view fragment) const;
    bool ContainsError(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
    int sinkId_;
};

}  // namespace engine
