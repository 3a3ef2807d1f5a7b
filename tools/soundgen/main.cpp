// orvix-soundgen <out dir>: writes <out dir>/<name>.opus for each built-in sound.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <thread>
#include <vector>

#include "tools/soundgen/BuiltinSounds.h"
#include "tools/synth/Encode.h"

// Each worker keeps what it caught in the slot of its own sound, so one bad sound does not stop
// the others. The first failure in table order gives the message and exit status 1; a wrong
// argument count gives 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out dir>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        // Anything already at the given path is deleted.
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        const auto& names = tools::soundgen::BuiltinSoundNames();
        std::vector<std::exception_ptr> errors(names.size());
        std::vector<std::thread> workers;
        // hardware_concurrency may return 0, so the count is held between 1 and 8. With 8 threads
        // and 28 names, worker 3 renders 3, 11, 19 and 27.
        const std::size_t threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
        for (std::size_t w = 0; w < threads; ++w) {
            workers.emplace_back([&, w] {
                for (std::size_t i = w; i < names.size(); i += threads) {
                    try {
                        auto audio = tools::soundgen::RenderBuiltinSound(names[i]);
                        // The serial follows the table index, so the thread count does not change
                        // the bytes.
                        auto bytes = tools::synth::EncodeOpus(audio, 0x5000u + static_cast<std::uint32_t>(i));
                        tools::synth::WriteBytes(out / (names[i] + ".opus"), bytes);
                    } catch (...) {
                        // An exception leaving a thread function would end the process.
                        errors[i] = std::current_exception();
                    }
                }
            });
        }
        for (auto& t : workers) t.join();
        for (auto& e : errors) {
            if (e) std::rethrow_exception(e);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
