// How long LoadPuzzle takes over a large puzzle folder, against the least that any
// loader must do: list the folder, and open each file, read its first line and close it
// with plain stdio. The folders (1,000 and 32,767 small puzzle files) are made once
// under /tmp and removed at exit. The final lines give LoadPuzzle's time as a multiple
// of that floor.

#include "game/RandomSource.h"
#include "game/modPuzzler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

using namespace quillow;

namespace {

class HalfwayRandom : public IRandomSource {
public:
    void Reseed(float) override {}
    double Next() override { return 0.5; }
};

class NoonClock : public IClock {
public:
    float SecondsSinceMidnight() override { return 43200.0f; }
};

std::string& Root() {
    static std::string root;
    return root;
}

void RemoveRoot() {
    if (Root().empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(Root(), ignored);
}

// The folder of `files` puzzle files, made at first use.
const std::string& Folder(int files) {
    static std::map<int, std::string> folders;
    auto found = folders.find(files);
    if (found != folders.end())
        return found->second;

    if (Root().empty()) {
        char pattern[] = "/tmp/quillow-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        Root() = pattern;
        std::atexit(RemoveRoot);
    }
    const std::string folder = Root() + "/" + std::to_string(files);
    std::filesystem::create_directory(folder);
    char name[32];
    for (int i = 1; i <= files; ++i) {
        std::snprintf(name, sizeof name, "/p%05d.qlz", i);
        std::FILE* f = std::fopen((folder + name).c_str(), "wb");
        if (!f) {
            std::perror(name);
            std::exit(1);
        }
        std::fprintf(f,
                     "QUILLOW/PDATA/1.x\r\nC Bench %d\r\nTP 3\r\nA LEAKY FAUCET\r\n"
                     "THE FRONT PORCH\r\n\"WELL, WELL, WELL\"\r\n",
                     i);
        std::fclose(f);
    }
    // One untimed pass over the new files, so that whichever benchmark comes first finds
    // them in the caches like the rest.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (std::FILE* f = std::fopen(entry.path().c_str(), "rb"))
            std::fclose(f);
    }
    return folders.emplace(files, folder).first->second;
}

void BM_LoadPuzzle(benchmark::State& state) {
    const QString folder = QString::fromStdString(Folder(static_cast<int>(state.range(0))));
    SetRandomSource(std::make_unique<HalfwayRandom>());
    SetClock(std::make_unique<NoonClock>());
    for (auto _ : state) {
        PuzzleRecord record = modPuzzler::LoadPuzzle(folder);
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: the folder listing, and fopen, fgets and fclose for every puzzle file.
void BM_Floor(benchmark::State& state) {
    const std::string& folder = Folder(static_cast<int>(state.range(0)));
    std::string path;
    char line[256];
    for (auto _ : state) {
        DIR* dir = opendir(folder.c_str());
        std::size_t headers = 0;
        while (dirent* de = readdir(dir)) {
            const std::size_t length = std::strlen(de->d_name);
            if (length < 4 || strcasecmp(de->d_name + length - 4, ".qlz") != 0)
                continue;
            path.assign(folder).append("/").append(de->d_name, length);
            std::FILE* f = std::fopen(path.c_str(), "rb");
            if (f && std::fgets(line, sizeof line, f))
                headers += line[0] == 'Q';
            if (f)
                std::fclose(f);
        }
        closedir(dir);
        benchmark::DoNotOptimize(headers);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Medians of five runs each: the machine is shared, and single runs wander.
BENCHMARK(BM_Floor)
    ->Arg(1000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadPuzzle)
    ->Arg(1000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Keeps each benchmark's real and CPU time per iteration (the median when repeated), to
// set LoadPuzzle against the floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    std::map<std::string, Times> times;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double n = static_cast<double>(run.iterations);
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                times[run.run_name.function_name + "/" + run.run_name.args] = {
                    run.real_accumulated_time / n, run.cpu_accumulated_time / n};
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
                times[run.run_name.function_name + "/" + run.run_name.args] = {
                    run.GetAdjustedRealTime() / perSecond, run.GetAdjustedCPUTime() / perSecond};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const int files : {1000, 32767}) {
        const std::string n = "/" + std::to_string(files);
        const auto load = reporter.times.find("BM_LoadPuzzle" + n);
        const auto floor = reporter.times.find("BM_Floor" + n);
        if (load == reporter.times.end() || floor == reporter.times.end())
            continue;
        const double real = load->second.real / floor->second.real;
        const double cpu = load->second.cpu / floor->second.cpu;
        std::printf("LoadPuzzle/floor at %5d files: real %.2f (%.2f ms / %.2f ms), "
                    "CPU %.2f (%.2f ms / %.2f ms)%s\n",
                    files, real, load->second.real * 1e3, floor->second.real * 1e3, cpu,
                    load->second.cpu * 1e3, floor->second.cpu * 1e3,
                    files != 32767 ? ""
                    : real <= 1.5  ? "  [within 1.5]"
                                   : "  [ABOVE 1.5]");
    }
    return 0;
}
