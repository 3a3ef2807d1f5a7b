/*
 * Runs the engine without real-time output for tests, records the callbacks it raises and writes
 * the media it plays. The fixture points the engine's paths at the test's own folders and switches
 * the settings to offline output, and a test then pulls sound through Render. Render flushes the
 * events of those frames, after which the test checks its ListenerLog. Callbacks can arrive on
 * another thread, so one mutex guards the log's entries and its hook, and a condition variable
 * wakes a waiting test.
 */
#include "platform/tonvex/tests/TonvexTestSupport.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/io/Paths.h"
#include "platform/audio/Encoder.h"
#include "platform/tonvex/Tonvex.h"
#include "platform/tonvex/surface/TonvexNames.h"

namespace platform::tonvex::testing {

namespace fs = std::filesystem;

// Tries the types in turn and leaves the rest to Describe(). An enum object gives its own name,
// another object its class name. A method "f" called with 3 and true reads "f(3, true)", and
// WaitFor compares that text exactly, separators included.
std::string ListenerLog::Heard::Text() const {
    std::string out = method + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        const jb::Value& v = args[i];
        if (auto* n = v.TryGet<std::int32_t>())
            out += std::to_string(*n);
        else if (auto* b = v.TryGet<bool>())
            out += *b ? "true" : "false";
        else if (auto* s = v.TryGet<std::string>())
            out += *s;
        else if (auto* o = v.TryGetObject()) {
            auto* e = dynamic_cast<jb::EnumObject*>(o->get());
            out += e ? e->name() : (*o)->ClassName();
        } else
            out += v.Describe();
    }
    return out + ")";
}

// The hook is copied under the lock but run outside it: the mutex is not recursive, so a hook
// calling All() or SetDuring() would otherwise deadlock. The entry is added after the hook
// returns, so once WaitFor finds a text, the hook for that callback has finished.
jb::Value ListenerLog::Invoke(const std::string& methodName, const std::vector<jb::Value>& args) {
    Heard heard{methodName, args, std::this_thread::get_id()};
    std::function<void(const Heard&)> during;
    {
        std::lock_guard lock(mutex_);
        during = during_;
    }
    if (during) during(heard);
    std::lock_guard lock(mutex_);
    heard_.push_back(std::move(heard));
    changed_.notify_all();
    return {};
}

void ListenerLog::SetDuring(std::function<void(const Heard&)> fn) {
    std::lock_guard lock(mutex_);
    during_ = std::move(fn);
}

std::vector<ListenerLog::Heard> ListenerLog::All() const {
    std::lock_guard lock(mutex_);
    return heard_;
}

std::vector<std::string> ListenerLog::Texts() const {
    std::vector<std::string> out;
    // All() returns a copy, so the formatting runs without holding up callbacks.
    for (const auto& h : All()) out.push_back(h.Text());
    return out;
}

// Scans the whole log, so an entry heard before the call satisfies it at once; call Clear() first
// to wait for a repeat. On a timeout the result is that of one last check.
bool ListenerLog::WaitFor(const std::string& text, std::chrono::seconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
        for (const auto& h : heard_)
            if (h.Text() == text) return true;
        return false;
    });
}

void ListenerLog::Clear() {
    std::lock_guard lock(mutex_);
    heard_.clear();
}

// Members are initialised in declaration order before this body runs: folders must come before
// assets, and saved already holds the earlier settings when SetSettings replaces them below.
TonvexTest::TonvexTest() : assets((folders.root() / "assets").string()) {
    fs::create_directories(assets);
    engine::io::Paths::Override({folders.data(), folders.cache(), folders.config(), {assets}});
    Tonvex::Register();
    // The caches are reset through a static call and do not belong to one fixture, so the
    // destructor resets them too; entries from one test could otherwise reach the next.
    Tonvex::ResetCaches();
    Tonvex::SetSettings({audio::OutputKind::Offline, 256, 2});
}

TonvexTest::~TonvexTest() {
    Tonvex::ResetCaches();
    Tonvex::SetSettings(saved);
}

jb::JavaObject TonvexTest::Context() {
    return jb::JavaClass("platform.PlayerActivity").GetStatic<jb::JavaObject>("currentActivity");
}

// A count of zero or less leaves that config an empty JavaObject. Its Ref() is still passed,
// because the constructor arguments are positional.
jb::JavaObject TonvexTest::NewEngine(int players, int slots, int tracks, bool recorder) {
    auto config = jb::JavaObject::New(names::kAudioEngineConfig, 2, 0, recorder);
    jb::JavaObject sampler =
        slots > 0 ? jb::JavaObject::New(names::kSamplerConfig, slots, 2) : jb::JavaObject();
    jb::JavaObject synth =
        tracks > 0 ? jb::JavaObject::New(names::kSamplingSynthConfig, tracks, 30) : jb::JavaObject();
    jb::JavaObject multi =
        players > 0 ? jb::JavaObject::New(names::kMultiPlayerConfig, players) : jb::JavaObject();
    return jb::JavaObject::New(names::kAudioEngine, Context().Ref(), config.Ref(), sampler.Ref(), synth.Ref(),
                               multi.Ref());
}

// The cast gives null for an object of another class, and the exception then reports the wrong
// setup instead of letting a null reference through.
AudioEngineObject& TonvexTest::Native(const jb::JavaObject& engine) {
    auto* native = dynamic_cast<AudioEngineObject*>(engine.GetRawObject());
    if (!native) throw std::logic_error("not the real SDK's engine");
    return *native;
}

std::vector<float> TonvexTest::Render(const jb::JavaObject& engine, int frames) {
    std::vector<float> out = Native(engine).RenderOffline(frames);
    Native(engine).FlushEvents();
    return out;
}

std::string TonvexTest::Path(const std::string& name) const {
    return (folders.root() / name).string();
}

namespace {
void Put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
// Writes the low byte first whatever the host's byte order, as WAV requires: 48000 (0xBB80)
// becomes 80 BB 00 00.
void Put32(std::ofstream& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}
// The upper clamp stops one step below 1.0, since 1.0 would scale to 32768 and not fit in 16 bits.
// So 0.5 gives 16384, -1.0 gives -32768 and 1.0 gives 32767.
std::int16_t ToPcm(float v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
}
}  // namespace

std::string WriteConstantWav(const std::string& path, std::size_t frames, float left, float right) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Two channels of two bytes make four bytes a frame. For 48000 frames that is 192000 bytes,
    // and the RIFF size adds the 36 header bytes that follow its own field: 192036.
    const auto data = static_cast<std::uint32_t>(frames * 4);
    out.write("RIFF", 4);
    Put32(out, 36 + data);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 2);
    Put32(out, 48000);
    Put32(out, 48000 * 4);
    Put16(out, 4);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, data);
    for (std::size_t i = 0; i < frames; ++i) {
        Put16(out, static_cast<std::uint16_t>(ToPcm(left)));
        Put16(out, static_cast<std::uint16_t>(ToPcm(right)));
    }
    return path;
}

// Both channels carry the same half-scale sine, interleaved. A failed encode throws, so a test
// cannot go on with a missing file.
std::string WriteOpusSine(const std::string& path, double seconds, double hz) {
    audio::AudioBuffer buffer;
    const auto frames = static_cast<std::size_t>(seconds * audio::kSampleRate);
    buffer.samples.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const float v = 0.5f * static_cast<float>(
                                   std::sin(2.0 * M_PI * hz * static_cast<double>(i) / audio::kSampleRate));
        buffer.samples[2 * i] = v;
        buffer.samples[2 * i + 1] = v;
    }
    fs::create_directories(fs::path(path).parent_path());
    const audio::EncodeOutcome outcome = audio::EncodeBuffer(buffer, path, {"opus", "libopus", 96000});
    if (!outcome.Ok()) throw std::runtime_error("cannot write " + path + ": " + outcome.message);
    return path;
}

std::string WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the path is returned.
    std::ofstream(path, std::ios::trunc) << text;
    return path;
}

}  // namespace platform::tonvex::testing
