// SPDX-License-Identifier: GPL-3.0-or-later
// How long LoadPuzzle takes over a large puzzle folder, against the least that any
// loader must do: list the folder, and open each file, read its first line and close it
// with plain stdio. The folders (1,000 and 32,767 small puzzle files) are made once
// under /tmp and removed at exit. The final lines give LoadPuzzle's time as a multiple
// of that floor.
//
// A second pair of cases loads from one file of 200 MB that holds a few good puzzles at
// its start: LoadPuzzle must read only the lines the draw needs, against stdio reading
// the same first lines. Both report their peak memory (peak_KiB, the rise of the
// process's peak resident size over the case, and process_peak_MiB, that peak itself).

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

// A folder with one puzzle file of 200 MB: three good puzzles, then filler lines.
const std::string& BigFileFolder() {
    static std::string folder;
    if (!folder.empty())
        return folder;
    Folder(1); // makes the root
    folder = Root() + "/big";
    std::filesystem::create_directory(folder);
    std::FILE* f = std::fopen((folder + "/big.qlz").c_str(), "wb");
    if (!f) {
        std::perror("big.qlz");
        std::exit(1);
    }
    std::fputs("QUILLOW/PDATA/1.x\r\nC Big\r\nTP 3\r\nA LEAKY FAUCET\r\nTHE FRONT PORCH\r\n"
               "\"WELL, WELL, WELL\"\r\n",
               f);
    std::string filler;
    while (filler.size() < (1 << 20))
        filler += "A LINE THAT NO DRAW EVER REACHES\r\n";
    for (std::size_t written = 0; written < 200u << 20; written += filler.size())
        std::fwrite(filler.data(), 1, filler.size(), f);
    std::fclose(f);
    return folder;
}

// The peak resident size so far, in bytes, after resetting it to the present size when
// reset is true.
double PeakResident(bool reset) {
    if (reset) {
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
    }
    double kib = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf", &kib) == 1)
                break;
        std::fclose(f);
    }
    return kib * 1024;
}

void BM_LoadBigFile(benchmark::State& state) {
    const QString folder = QString::fromStdString(BigFileFolder());
    SetRandomSource(std::make_unique<HalfwayRandom>());
    SetClock(std::make_unique<NoonClock>());
    const double before = PeakResident(true);
    for (auto _ : state) {
        PuzzleRecord record = modPuzzler::LoadPuzzle(folder);
        benchmark::DoNotOptimize(record);
    }
    const double peak = PeakResident(false);
    state.counters["peak_KiB"] = (peak - before) / 1024;
    state.counters["process_peak_MiB"] = peak / (1 << 20);
}

// The floor for one file: the listing, its first line for the scan, then the five lines
// up to the drawn puzzle (header, category, count, one skipped, the drawn one).
void BM_FloorBigFile(benchmark::State& state) {
    const std::string& folder = BigFileFolder();
    const std::string path = folder + "/big.qlz";
    char line[256];
    const double before = PeakResident(true);
    for (auto _ : state) {
        DIR* dir = opendir(folder.c_str());
        std::size_t lines = 0;
        while (dirent* de = readdir(dir)) {
            const std::size_t length = std::strlen(de->d_name);
            if (length < 4 || strcasecmp(de->d_name + length - 4, ".qlz") != 0)
                continue;
            std::FILE* f = std::fopen(path.c_str(), "rb");
            if (f && std::fgets(line, sizeof line, f))
                ++lines;
            if (f)
                std::fclose(f);
        }
        closedir(dir);
        std::FILE* f = std::fopen(path.c_str(), "rb");
        for (int i = 0; f && i < 5 && std::fgets(line, sizeof line, f); ++i)
            ++lines;
        if (f)
            std::fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    const double peak = PeakResident(false);
    state.counters["peak_KiB"] = (peak - before) / 1024;
    state.counters["process_peak_MiB"] = peak / (1 << 20);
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

BENCHMARK(BM_FloorBigFile)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadBigFile)
    ->Unit(benchmark::kMicrosecond)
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
    const auto load = reporter.times.find("BM_LoadBigFile/");
    const auto floor = reporter.times.find("BM_FloorBigFile/");
    if (load != reporter.times.end() && floor != reporter.times.end())
        std::printf("LoadPuzzle/floor on one 200 MB file: real %.2f (%.1f us / %.1f us)\n",
                    load->second.real / floor->second.real, load->second.real * 1e6,
                    floor->second.real * 1e6);
    return 0;
}
