// content.unpack_ratio_vs_unzip: storing a 24-sample pack archive (checked and unpacked into the
// pack's samples folder) against `unzip -o` of the same archive into an empty folder.
// content.catalogue_ratio_vs_parse: reading a catalogue of 1,000 packs into its records against
// a bare nlohmann/json parse of the same text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/io/Assets.h"
#include "engine/io/File.h"
#include "engine/io/Paths.h"
#include "pad/content/CatalogFormats.h"
#include "pad/content/SamplePackContentManager.h"

namespace {

namespace fs = std::filesystem;

// Builds catalogue text with the given number of packs, varying their values by index: pack 4
// becomes "pack4x" with difficulty 1 and is free, while pack 5 has difficulty 2 and is not. At
// least three packs are needed for the categories at the end to name packs that exist, since they
// refer to "pack1x" and "pack2x".
std::string Catalogue(int packs) {
    nlohmann::ordered_json doc;
    doc["Version"] = "bench";
    doc["SamplePacks"] = nlohmann::ordered_json::array();
    for (int i = 0; i < packs; ++i) {
        std::string id = "pack" + std::to_string(i) + "x";
        nlohmann::ordered_json images;
        for (const char* k : {"BannerPhoneId", "BannerTabletId", "Small1x", "Small2x", "Small3x", "Medium1x",
                              "Medium2x", "Medium3x", "Large1x", "Large2x", "Large3x"})
            images[k] = id + "-" + k;
        doc["SamplePacks"].push_back({{"Id", id},
                                      {"Title", "Title " + std::to_string(i)},
                                      {"Artist", "Artist"},
                                      {"Difficulty", i % 3},
                                      {"Free", i % 2 == 0},
                                      {"Embedded", false},
                                      {"LessonCount", 4},
                                      {"DataId", id + "-data"},
                                      {"PreviewId", id + "-prev"},
                                      {"PreviewDuration", 12.5},
                                      {"AudioMp3Id", nullptr},
                                      {"AudioOpusId", id + "-opus"},
                                      {"ImagesRaw", images}});
    }
    doc["Categories"] = {{{"Id", "catalog_category_new"}, {"OrderedPackIds", {"pack1x"}}},
                         {{"Id", "catalog_category_popular"}, {"OrderedPackIds", {"pack2x"}}}};
    return doc.dump();
}

// Built on the first call and kept for the rest of the run, so both catalogue benchmarks work on
// identical bytes and their ratio compares only the reading.
const std::string& CatalogueText() {
    static const std::string text = Catalogue(1000);
    return text;
}

void BM_ReadCatalogue(benchmark::State& state) {
    // DoNotOptimize keeps the compiler from dropping a parse whose result is not otherwise used.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            StompwellScripts::Content::Data::Raw::CatalogConfigRaw::Parse(CatalogueText()));
}
BENCHMARK(BM_ReadCatalogue)->Unit(benchmark::kMillisecond);

void BM_BareParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(CatalogueText()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

struct NoFiles : Orvix::Kit::OrvixFiles::IOrvixFilesManager {
    void RequestFilePath(const std::string&, Orvix::Kit::OrvixFiles::FileDownloaded,
                         std::function<void(const Orvix::Kit::BaseKit::Network::RequestError&)>) override {}
    void RemoveFileLocally(const std::string&) override {}
    bool IsFileStoredLocally(const std::string&) const override { return false; }
};
// A job handed to this executor is never run, so the benchmark must not wait for one.
struct NoJobs : Orvix::Kit::BaseKit::Async::AsyncJobExecutor {
    void Execute(const std::shared_ptr<Orvix::Kit::BaseKit::Async::AsyncJob>&) override {}
    void Cancel(const std::shared_ptr<Orvix::Kit::BaseKit::Async::AsyncJob>&) override {}
};

std::string Archive() {
    return engine::io::Assets::PathOf("embedded/packs/Devevuz/samples.zip");
}

// Times StoreSamplesZip alone, as the manager and its helpers are set up before the loop. The
// helpers are declared first so that they outlive the manager, which is given their addresses.
void BM_StoreSamplesZip(benchmark::State& state) {
    engine::Engine engine;
    NoFiles files;
    NoJobs jobs;
    StompwellScripts::AdditionalContent::SamplePackContentManager content(&files, &jobs);
    const std::string archive = Archive();
    // An empty path means that the archive is not among the assets. The benchmark then reports
    // itself skipped.
    if (archive.empty()) {
        state.SkipWithError("no generated pack archive");
        return;
    }
    for (auto _ : state)
        if (!content.StoreSamplesZip("Devevuz", archive)) state.SkipWithError("store failed");
}
// Wall-clock time is used to match BM_Unzip, whose work happens in a child process that this
// process's CPU time would not count.
BENCHMARK(BM_StoreSamplesZip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Unzip(benchmark::State& state) {
    const std::string archive = Archive();
    const fs::path out = fs::temp_directory_path() / "orvix-bench-unzip";
    const std::string command = "unzip -o -q '" + archive + "' -d '" + out.string() + "'";
    for (auto _ : state) {
        // Clearing the folder is kept out of the timing, so each pass measures extraction into an
        // empty folder. The measured part still includes starting the shell and unzip.
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    }
    fs::remove_all(out);
}
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = fs::temp_directory_path() / "orvix-bench-content";
    // Must come before the benchmarks run, so that the paths they look up lie under the temporary
    // root, which is removed at the end.
    engine::io::Paths::Override({root / "data", root / "cache", root / "config", {}});
    auto t = bench::RunAll(argc, argv);
    // The library appends "/real_time" to the names of benchmarks registered with UseRealTime, so
    // these keys need the suffix and the catalogue ones do not. Each pair shares a time unit,
    // which cancels out: 30 ms against 20 ms is reported as 1.5x, and a figure below 1 means the
    // app's code was faster.
    bench::Figure("content.unpack_ratio_vs_unzip",
                  t["BM_StoreSamplesZip/real_time"] / t["BM_Unzip/real_time"], "x");
    bench::Figure("content.catalogue_ratio_vs_parse", t["BM_ReadCatalogue"] / t["BM_BareParse"], "x");
    fs::remove_all(root);
    return 0;
}
