// screens.page_build_ratio: building the generated onboarding page (all its slides, layers and
// elements, through one frame) against one frame at 60 Hz.
// screens.unpack_ratio_vs_unzip: unpacking the generated variant package for a phone (checked
// outer archive, variant choice, inner archive, pages read) against `unzip -o` of the outer and
// then the chosen inner archive.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/io/Assets.h"
#include "engine/io/Paths.h"
#include "engine/ui/Screen.h"
#include "foundation/account/AccountKitUtils.h"
#include "screens_kit/supply/ZipHandler.h"
#include "screens_kit/view/PageController.h"

namespace {

namespace fs = std::filesystem;
using namespace Orvix::Kit::DynamicView;

// Decoded once and kept for the whole run, so the decoding is not part of each round. A missing
// asset or text that does not decode gives an empty string.
const std::string& Package() {
    static const std::string bytes = [] {
        auto text = engine::io::Assets::ReadText("screens/default_package.txt");
        auto decoded = text ? Orvix::Kit::AccountKit::AccountKitUtils::DecodeFromBase64(*text) : std::nullopt;
        return decoded.value_or("");
    }();
    return bytes;
}
// The span points into the static string of Package, so it stays valid until the program ends.
std::span<const std::uint8_t> PackageBytes() {
    return {reinterpret_cast<const std::uint8_t*>(Package().data()), Package().size()};
}
// Shared by all the benchmarks and removed by main at its end, so two runs at the same time would
// disturb each other.
fs::path Root() {
    return fs::temp_directory_path() / "orvix-bench-screens";
}

// The least host a page can be built with: it answers each request for a description with the same
// text, whatever the type, and ignores the rest. The completion callbacks it receives are never
// called.
struct PageText : PageHost {
    std::string text;
    std::optional<std::string> GetPageDescription(DynamicViewType,
                                                  const std::optional<std::string>&) const override {
        return text;
    }
    bool isSubscriptionOnboardingRegistered() const override { return false; }
    bool shouldDisplayLastSlide() const override { return true; }
    void SendEvent(const std::string&, const std::string&) override {}
    std::optional<std::string> GetAccessToken() const override { return std::nullopt; }
    void DisplayView(DynamicViewType, const std::string&, const std::string&) override {}
    void onExit() override {}
    void onExitStack() override {}
    void UnloadAllScenes() override {}
    void onLogin(const std::string&, const std::string&, Done) override {}
    void onRegister(const std::string&, const std::string&, std::optional<bool>, Done) override {}
    void onRequestMailStatus(std::function<void(bool, bool)>) override {}
    void FacebookCompleted(std::function<void(bool)>) override {}
    bool HasAppActionHandler() const override { return false; }
    void OnAppAction(std::function<void(bool, const std::string&)>) override {}
    void RequestShowLoader() override {}
    void RequestHideLoader() override {}
    void ShowAlert(const std::string&, const std::string&) override {}
    void SendCustomViewInstantiated(CustomView&) override {}
    void SendCustomViewWillBeDisplayed(CustomView&) override {}
    void SendCustomViewDisplayed(CustomView&) override {}
    void SendCustomViewHide(CustomView&) override {}
};

void BM_BuildOnboardingPage(benchmark::State& state) {
    engine::Engine engine;
    engine::ui::Screen::SetSize(1080, 1920);
    AssetsHelper::LoadBundle();
    ZipHandler unpacker((Root() / "data" / "DynamicViewTemp").string() + "/");
    PageText host;
    // Unpacking happens before the timed loop, so only the building of the page is measured.
    if (!unpacker.ExtractDynamicViewZip(PackageBytes(), "en-US", "US", "android_16_9")) {
        state.SkipWithError("no generated package");
        return;
    }
    host.text = *unpacker.Page("onboarding");
    // Every build must make as many slides as the first one, and some.
    std::size_t expected = 0;
    for (auto _ : state) {
        DynamicViewManager* page = CreatePage();
        page->type = DynamicViewType::Onboarding;
        page->host = &host;
        // The step belongs to the measured time, since the page is built in its first frame and
        // not by CreatePage alone.
        engine.Step(1.0 / 60);
        const std::size_t slides = page->scrollView()->SlideCount();
        // The first round sets the count that later rounds must match; a first round with no
        // slides is caught by the zero check below.
        if (expected == 0) expected = slides;
        if (slides == 0 || slides != expected) {
            // The timing may not be paused once the run is in error.
            state.SkipWithError(("page not built: " + std::to_string(slides) + " slides").c_str());
            break;
        }
        state.PauseTiming();
        // Tearing down needs a frame of its own. Both happen with the clock stopped, so every
        // round starts without the last page and its removal is not measured.
        engine::GameObject::Destroy(&page->gameObject());
        engine.Step(1.0 / 60);
        state.ResumeTiming();
    }
}
// UseRealTime adds "/real_time" to the reported name, which main uses to look the result up.
BENCHMARK(BM_BuildOnboardingPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExtractPackage(benchmark::State& state) {
    const fs::path folder = Root() / "data" / "DynamicViewTemp";
    ZipHandler unpacker(folder.string() + "/");
    for (auto _ : state) {
        // An unpacked folder left by the last round would be reused, not unpacked.
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
        if (!unpacker.ExtractDynamicViewZip(PackageBytes(), "en-US", "US", "android_16_9")) {
            state.SkipWithError("unpack failed");
            break;
        }
    }
}
BENCHMARK(BM_ExtractPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Unzip(benchmark::State& state) {
    const fs::path archive = Root() / "package.zip", out = Root() / "unzip";
    {
        // The file is closed before the loop starts, so its buffered bytes are written out by the
        // time unzip reads it.
        std::FILE* f = std::fopen(archive.c_str(), "wb");
        if (!f) return;
        std::fwrite(Package().data(), 1, Package().size(), f);
        std::fclose(f);
    }
    // The && runs the second unzip only if the first worked, and makes a failure of either one
    // show in the exit status. The measured time includes starting the shell and both processes.
    const std::string command = "unzip -o -q '" + archive.string() + "' -d '" + out.string() +
                                "' && unzip -o -q '" + (out / "phone_en.zip").string() + "' -d '" +
                                (out / "subzip").string() + "'";
    for (auto _ : state) {
        // Clearing the output folder is kept off the clock, and each round writes into an empty
        // one.
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed");
            break;
        }
    }
    fs::remove_all(out);
}
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    fs::create_directories(Root());
    // The engine's folders are moved under Root before anything runs, so removing Root also clears
    // what the benchmarks stored there.
    engine::io::Paths::Override({Root() / "data", Root() / "cache", Root() / "config", {}});
    auto t = bench::RunAll(argc, argv);
    // All three results must be present before a ratio is printed; otherwise the run counts as
    // failed and its folder is still removed.
    if (!t.count("BM_BuildOnboardingPage/real_time") || !t.count("BM_ExtractPackage/real_time") ||
        !t.count("BM_Unzip/real_time")) {
        std::fprintf(stderr, "screens: a benchmark did not run to its end\n");
        fs::remove_all(Root());
        return 1;
    }
    // Timings come in each benchmark's unit: milliseconds here.
    bench::Figure("screens.page_build_ratio", t["BM_BuildOnboardingPage/real_time"] / (1000.0 / 60), "x");
    // Both times are in milliseconds, so the unit cancels out: 0.5 would mean unpacking in half
    // the time unzip takes.
    bench::Figure("screens.unpack_ratio_vs_unzip", t["BM_ExtractPackage/real_time"] / t["BM_Unzip/real_time"],
                  "x");
    fs::remove_all(Root());
    return 0;
}
