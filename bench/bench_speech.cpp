// SPDX-License-Identifier: GPL-3.0-or-later
// What speech costs the game.
//
// PerText: the cost of a text to the engine's thread, from hand-over to the server's
// answer, against its floor: a plain blocking SSIP client making the same SPEAK from the
// same process to a second stand-in server. The two take turns (ours, floor, ours, …),
// a batch of texts each, in the same run; the counters are the medians of the per-text
// times, per_text_us and per_text_floor_us, and per_text_ratio (ours / floor), the median
// of each pair of turns' ratio.
// Turns and medians matter here: a batch's time alone swings by tens of percent on a busy
// machine, and the floor swings with it.
//
// SayTextHandOver: the game's thread per SayText on the screen-reader channel, with a
// server that answers, one that has stalled, and none at all. It is only a hand-over to
// the engine's thread, so it must stay under 10 µs in every case (a read-out of the
// longest puzzle is some 30,000 texts). A bound, not a comparison: it has no floor.
//
// StopOwnSpeech: what the player's key press costs the game's thread; a bound too (the
// cancel itself is compared against a floor in bench_key_to_speech).

#include "Compare.h"
#include "speech/clsDWIXSpeech.h"

#include "speech/FakeSsipServer.h"

#include "RawSsipClient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using quillow::bench::Median;

using namespace std::chrono_literals;
using quillow::clsDWIXSpeech;
using quillow::ISelfVoiceEngine;
using quillow::SpeechEngineFactory;
using quillow::SpeechEngines;
using quillow::testing::FakeSsipServer;
using Clock = std::chrono::steady_clock;

// Texts per turn of PerText: enough to outweigh a thread's wake-up, few enough for many
// turns.
constexpr int Batch = 200;

// A fallback voice that takes every text and says nothing.
class QuietVoice : public ISelfVoiceEngine {
public:
    std::int32_t Speak(const QString&, int) override { return 1; }
    int RunningState() override { return SRSEDone; }
    int Skip(const QString&, int) override { return 0; }
};

// Real engines, with the quiet voice as the fallback, for the life of one benchmark.
class Engines {
public:
    explicit Engines(const std::string& address) : saved_(SpeechEngines()) {
        setenv("SPEECHD_ADDRESS", address.c_str(), 1);
        SpeechEngineFactory engines = saved_;
        engines.selfVoice = [] { return std::make_unique<QuietVoice>(); };
        engines.screenReader = [] {
            return quillow::MakeSpeechDispatcherReader(SpeechEngines().selfVoice);
        };
        quillow::SetSpeechEngines(engines);
    }
    ~Engines() {
        quillow::SetSpeechEngines(saved_);
        unsetenv("SPEECHD_ADDRESS");
    }

private:
    SpeechEngineFactory saved_;
};

enum Server { Answering = 0, Stalled = 1, None = 2 };

void SayTextHandOver(benchmark::State& state) {
    std::unique_ptr<FakeSsipServer> server;
    std::string address = "unix_socket:/nonexistent/quillow/speechd.sock";
    if (state.range(0) != None) {
        server = std::make_unique<FakeSsipServer>();
        if (state.range(0) == Stalled)
            server->FallSilentAfterSpeak(1);
        address = server->Address();
    }
    Engines engines(address);
    {
        clsDWIXSpeech speech;
        speech.SetSpeechType(1);
        speech.SayText(QStringLiteral("Welcome."));
        quillow::FinishQueuedSpeech(2s);
        const QString text = QStringLiteral("500 dollars.");
        for (auto _ : state) {
            speech.SayText(text);
            speech.TotalSpoken = 0;
        }
    }
}
// 30,000 texts per run: one read-out of the longest puzzle.
BENCHMARK(SayTextHandOver)
    ->ArgName("server")
    ->Arg(Answering)
    ->Arg(Stalled)
    ->Arg(None)
    ->Iterations(30000)
    ->Unit(benchmark::kMicrosecond);

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Ours and the floor by turns, each a batch of the same text; each iteration is one turn
// of each, its time ours.
void PerText(benchmark::State& state) {
    FakeSsipServer server;
    FakeSsipServer floorServer;
    Engines engines(server.Address());
    auto reader = quillow::MakeSpeechDispatcherReader(SpeechEngines().selfVoice);
    reader->SayString(QStringLiteral("Welcome."), false);
    quillow::bench::RawSsipClient raw(floorServer.Address());
    if (!reader->Finish(Clock::now() + 2s) || !server.WaitForEvents(3, 2s) || !raw.Ok()) {
        state.SkipWithError("the speech server was not reached");
        return;
    }
    const QString text = QStringLiteral("500 dollars.");
    const std::string rawText = text.toStdString();
    std::vector<double> ours, floor;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < Batch; ++i)
            reader->SayString(text, false);
        if (!reader->Finish(Clock::now() + 60s)) {
            state.SkipWithError("the texts did not leave the game");
            return;
        }
        const double ourTurn = Seconds(Clock::now() - start);
        const auto floorStart = Clock::now();
        for (int i = 0; i < Batch; ++i)
            if (!raw.Speak(rawText)) {
                state.SkipWithError("the floor's server went away");
                return;
            }
        floor.push_back(Seconds(Clock::now() - floorStart) / Batch * 1e6);
        ours.push_back(ourTurn / Batch * 1e6);
        state.SetIterationTime(ourTurn);
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / floor[i]);
    quillow::bench::ReportAgainstFloor(state, "per_text", ours, floor, "us", 1.0, Median(ratios));
}
BENCHMARK(PerText)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// A key press during a read-out: the texts waiting are dropped and this client's speech
// is cancelled at the server, all on the engine's thread.
void StopOwnSpeech(benchmark::State& state) {
    FakeSsipServer server;
    Engines engines(server.Address());
    clsDWIXSpeech speech;
    speech.SetSpeechType(1);
    speech.SayText(QStringLiteral("Welcome."));
    quillow::FinishQueuedSpeech(2s);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 100; ++i)
            speech.SayText(QStringLiteral("a."));
        state.ResumeTiming();
        speech.StopOwnSpeech();
    }
    quillow::FinishQueuedSpeech(5s);
}
BENCHMARK(StopOwnSpeech)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
