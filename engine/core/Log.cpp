#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    LogSeverity printLevel = LogSeverity::Info;
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging works during exit
    return *state;
}

}  // namespace

std::string_view ToString(LogSeverity severity) {
    switch (severity) {
        case LogSeverity::Debug: return "debug";
        case LogSeverity::Info: return "info";
        case LogSeverity::Warning: return "warning";
        case LogSeverity::Error: return "error";
        case LogSeverity::Breadcrumb: return "breadcrumb";
    }
    return "?";
}

void Log::Debug(std::string_view m) { Write(LogSeverity::Debug, m); }
void Log::Info(std::string_view m) { Write(LogSeverity::Info, m); }
void Log::Warning(std::string_view m) { Write(LogSeverity::Warning, m); }
void Log::Error(std::string_view m) { Write(LogSeverity::Error, m); }
void Log::Breadcrumb(std::string_view m) { Write(LogSeverity::Breadcrumb, m); }

void Log::Exception(const std::exception& e, std::string_view context) {
    std::string line = context.empty() ? std::string() : std::string(context) + ": ";
    line += e.what();
    Write(LogSeverity::Error, line);
}

void Log::Exception(std::exception_ptr e, std::string_view context) {
    try {
        std::rethrow_exception(std::move(e));
    } catch (const std::exception& ex) {
        Exception(ex, context);
    } catch (...) {
        Write(LogSeverity::Error, std::string(context) + (context.empty() ? "" : ": ") + "unknown exception");
    }
}

void Log::Write(LogSeverity severity, std::string_view message) {
    LogState& s = State();
    std::vector<std::pair<int, Sink>> sinks;
    LogSeverity printLevel;
    {
        std::lock_guard lock(s.mutex);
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
        std::fputs(line.c_str(), stderr);
    }
    LogEntry entry{severity, std::string(message)};
    for (auto& [id, sink] : sinks) sink(entry);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& p) { return p.first == id; });
}

void Log::SetPrintLevel(LogSeverity level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.printLevel = level;
}

LogCapture::LogCapture() {
    sinkId_ = Log::AddSink([this](const LogEntry& e) {
        std::lock_guard lock(mutex_);
        entries_.push_back(e);
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(sinkId_); }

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

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

}  // namespace engine
