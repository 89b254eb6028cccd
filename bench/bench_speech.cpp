// How long the game waits on SayText once the screen-reader channel is connected: each
// text is a few short exchanges with the speech server (here the tests' stand-in server
// on a Unix socket), and must stay well under a millisecond.

#include "speech/clsDWIXSpeech.h"

#include "speech/FakeSsipServer.h"
// The stand-in server is part of the tests; this one-file program builds it in.
#include "speech/FakeSsipServer.cpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using quillow::clsDWIXSpeech;
using quillow::testing::FakeSsipServer;

void SayTextOnTheScreenReader(benchmark::State& state) {
    FakeSsipServer server;
    setenv("SPEECHD_ADDRESS", server.Address().c_str(), 1);
    clsDWIXSpeech speech;
    speech.SetSpeechType(1);
    speech.SayText(QStringLiteral("Welcome.")); // connects
    if (!server.WaitForEvents(3, std::chrono::seconds(2))) {
        state.SkipWithError("the speech server was not reached");
        return;
    }
    const QString text = QStringLiteral("500 dollars.");
    const std::int16_t interrupt = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        speech.SayText(text, interrupt);
        speech.TotalSpoken = 0;
    }
    unsetenv("SPEECHD_ADDRESS");
}
BENCHMARK(SayTextOnTheScreenReader)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
