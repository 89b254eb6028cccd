// SPDX-License-Identifier: GPL-3.0-or-later
// The sound device's costs: how much CPU the game burns while it waits for a sound (it
// should sleep, not spin), and how soon a sound asked for reaches the audio callback,
// both while the device is open and after it was closed for being idle.
//
// Dummy-driver figures: these run on SDL's dummy driver unless SDL_AUDIODRIVER names
// another, and each row's label says which. The dummy driver asks for a buffer on a timer
// and plays nothing, so its latencies show only our own path to the callback, never what
// a player hears on a real device; nor is there a floor to compare them with, so none of
// them is a `_ratio`. Read them as a check that nothing spins or stalls, not as a speed.
#include "sound/SdlSoundDevice.h"
#include "sound/TestWaves.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

using namespace quillow;

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One device and its sounds for the whole run, opened and cached before measuring.
struct Setup {
    QTemporaryDir dir;
    SdlSoundDevice device{dir.path()};
    Setup() {
        testing::WriteConstantWave(dir.filePath("two-seconds.wav"), 1000, 2 * 44100);
        testing::WriteConstantWave(dir.filePath("blip.wav"), 1000, 4410);
        device.Play(dir.filePath("two-seconds.wav"), ISoundDevice::SND_ASYNC);
        device.Play(dir.filePath("blip.wav"), ISoundDevice::SND_SYNC);
    }
};
Setup& Shared() {
    static Setup setup;
    return setup;
}

// Which driver made the figures, beside every row (main sets the dummy one unless told).
void LabelDriver(benchmark::State& state) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string name = driver != nullptr ? driver : "default";
    state.SetLabel(name == "dummy" ? "SDL dummy driver: timing only, no real device"
                                   : "SDL driver " + name);
}

// CPU time of the whole process while the UI thread waits for a two-second sound, as a
// percentage of the wall time: the audio callback's work and nothing else.
void BM_CpuWhileWaitingForASound(benchmark::State& state) {
    Setup& s = Shared();
    const QString sound = s.dir.filePath("two-seconds.wav");
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        s.device.Play(sound, ISoundDevice::SND_SYNC);
        const double w =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        cpu += ProcessCpuSeconds() - cpu0;
        wall += w;
        state.SetIterationTime(w);
    }
    state.counters["cpu_percent_of_wall"] = 100.0 * cpu / wall;
    LabelDriver(state);
    state.counters["has_device"] = s.device.HasDevice();
}
BENCHMARK(BM_CpuWhileWaitingForASound)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Start latencies of the sounds played: each one the iteration's time, and in the
// counters their mean and worst, in device buffers.
struct LatencyTally {
    double total = 0.0, worst = 0.0;
    int count = 0;

    void Record(benchmark::State& state, const SdlSoundDevice& device) {
        const SdlSoundDevice::StartTiming t = device.LastStart();
        const double latency =
            t.firstSample < t.requested
                ? 1.0
                : std::chrono::duration<double>(t.firstSample - t.requested).count();
        state.SetIterationTime(latency);
        total += latency;
        worst = std::max(worst, latency);
        ++count;
    }
    void Report(benchmark::State& state) const {
        state.counters["mean_buffers"] = total / count / SdlSoundDevice::BufferSeconds();
        state.counters["worst_buffers"] = worst / SdlSoundDevice::BufferSeconds();
        LabelDriver(state);
    }
};

// From a Play call of a cached sound to its first sample going to the device callback.
void BM_StartLatency(benchmark::State& state) {
    Setup& s = Shared();
    const QString sound = s.dir.filePath("blip.wav");
    if (!s.device.HasDevice()) {
        state.SkipWithError("no audio device");
        return;
    }
    LatencyTally tally;
    for (auto _ : state) {
        s.device.Play(sound, ISoundDevice::SND_ASYNC);
        // Let the callback pick it up; then read when that happened.
        state.PauseTiming();
        std::this_thread::sleep_for(
            std::chrono::duration<double>(4 * SdlSoundDevice::BufferSeconds()));
        state.ResumeTiming();
        tally.Record(state, s.device);
    }
    tally.Report(state);
}
BENCHMARK(BM_StartLatency)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same, when the device was closed for being idle: the Play call opens it again.
void BM_StartLatencyAfterIdle(benchmark::State& state) {
    Setup& s = Shared();
    const QString sound = s.dir.filePath("blip.wav");
    SdlSoundDevice& device = s.device;
    device.SetIdleClose(std::chrono::milliseconds(20));
    if (!device.HasDevice()) {
        state.SkipWithError("no audio device");
        return;
    }
    LatencyTally tally;
    for (auto _ : state) {
        state.PauseTiming();
        while (device.IsOpen())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.ResumeTiming();
        device.Play(sound, ISoundDevice::SND_SYNC);
        tally.Record(state, device);
    }
    tally.Report(state);
}
BENCHMARK(BM_StartLatencyAfterIdle)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
