// SPDX-License-Identifier: GPL-3.0-or-later
// How long LoadPuzzle takes over a large puzzle folder, against the least that any
// loader must do: list the folder, and open each file, read its first line and close it
// with plain stdio. The folders (1,000 and 32,767 small puzzle files) are made once
// under /tmp and removed at exit. At 32,767 files the game should stay within 1.5 times
// that floor.
//
// A second case loads from one file of 200 MB that holds a few good puzzles at its
// start: LoadPuzzle must read only the lines the draw needs, against stdio reading the
// same first lines. It also reports the peak memory of one load (peak_KiB, the rise of
// the process's peak resident size, and process_peak_MiB, that peak itself).
//
// Each case runs the game and its floor in pairs in the same run, interleaved, and
// reports the medians (load_ms / load_floor_ms, or _us) and their ratio (load_ratio).

#include "Compare.h"
#include "game/RandomSource.h"
#include "game/modPuzzler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

using Clock = std::chrono::steady_clock;

template <typename Step> double Seconds(Step&& step) {
    const Clock::time_point start = Clock::now();
    step();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The game and its floor in pairs, A B A B, the order turned round every other pair so
// that neither always finds the caches as the other left them. One untimed pair first.
// The iteration's time is the game's; the counters are the medians of both, in the unit
// given (1e3 for ms, 1e6 for us), and their ratio.
template <typename Ours, typename Floor>
void Interleaved(benchmark::State& state, double perSecond, const char* unit, Ours&& ours,
                 Floor&& floor) {
    ours();
    floor();
    std::vector<double> game, bare;
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = Seconds(ours);
            b = Seconds(floor);
        } else {
            b = Seconds(floor);
            a = Seconds(ours);
        }
        oursFirst = !oursFirst;
        game.push_back(a);
        bare.push_back(b);
        state.SetIterationTime(a);
    }
    quillow::bench::ReportAgainstFloor(state, "load", game, bare, unit, perSecond);
}

// The floor for one file: the listing, its first line for the scan, then the five lines
// up to the drawn puzzle (header, category, count, one skipped, the drawn one).
void FloorBigFile(const std::string& folder) {
    const std::string path = folder + "/big.qlz";
    char line[256];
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

// The floor for a folder: the listing, and fopen, fgets and fclose for every puzzle file.
void FloorFolder(const std::string& folder) {
    std::string path;
    char line[256];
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

void Load(const QString& folder) {
    PuzzleRecord record = modPuzzler::LoadPuzzle(folder);
    benchmark::DoNotOptimize(record);
}

void BM_LoadBigFile(benchmark::State& state) {
    const std::string& folder = BigFileFolder();
    const QString qfolder = QString::fromStdString(folder);
    SetRandomSource(std::make_unique<HalfwayRandom>());
    SetClock(std::make_unique<NoonClock>());
    // The memory of one load, before the timed pairs.
    const double before = PeakResident(true);
    Load(qfolder);
    const double peak = PeakResident(false);
    state.counters["peak_KiB"] = (peak - before) / 1024;
    state.counters["process_peak_MiB"] = peak / (1 << 20);
    Interleaved(
        state, 1e6, "us", [&] { Load(qfolder); }, [&] { FloorBigFile(folder); });
}

void BM_LoadPuzzle(benchmark::State& state) {
    const std::string& folder = Folder(static_cast<int>(state.range(0)));
    const QString qfolder = QString::fromStdString(folder);
    SetRandomSource(std::make_unique<HalfwayRandom>());
    SetClock(std::make_unique<NoonClock>());
    Interleaved(
        state, 1e3, "ms", [&] { Load(qfolder); }, [&] { FloorFolder(folder); });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A fixed number of pairs each: the medians want enough of them, the largest folder
// takes a while per pair.
BENCHMARK(BM_LoadPuzzle)
    ->ArgName("files")
    ->Args({1000})
    ->Iterations(31)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPuzzle)
    ->ArgName("files")
    ->Args({32767})
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBigFile)->Iterations(101)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
