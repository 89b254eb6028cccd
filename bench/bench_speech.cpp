// SPDX-License-Identifier: GPL-3.0-or-later
// What speech costs the game.
//
// SayTextHandOver: the game's thread per SayText on the screen-reader channel, with a
// server that answers, one that has stalled, and none at all. It is only a hand-over to
// the engine's thread, so it must stay under 10 µs in every case (a read-out of the
// longest puzzle is some 30,000 texts).
//
// PerText: the cost of a text to the engine's thread, from hand-over to the server's
// answer, against a raw SSIP SPEAK made from the same process as its floor (and the
// client library's spd_say, for comparison). Each iteration is a batch of texts;
// per_text (wall time) is the figure to compare.
//
// StopOwnSpeech: what the player's key press costs the game's thread.

#include "speech/clsDWIXSpeech.h"

#include "speech/FakeSsipServer.h"
// The stand-in server is part of the tests; this one-file program builds it in.
#include "speech/FakeSsipServer.cpp"

#include <benchmark/benchmark.h>
#include <libspeechd.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using namespace std::chrono_literals;
using quillow::clsDWIXSpeech;
using quillow::ISelfVoiceEngine;
using quillow::SpeechEngineFactory;
using quillow::SpeechEngines;
using quillow::testing::FakeSsipServer;
using Clock = std::chrono::steady_clock;

constexpr int Batch = 1000;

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

void Report(benchmark::State& state) {
    state.counters["per_text"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Batch,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The floor: the fewest exchanges a text can cost, SPEAK and its data, each answered.
class RawClient {
public:
    explicit RawClient(const std::string& path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
        ok_ = connect(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
              Ask("SET SELF CLIENT_NAME \"bench:quillow:raw\"\r\n") &&
              Ask("SET SELF PRIORITY MESSAGE\r\n");
    }
    ~RawClient() { close(fd_); }
    bool Ok() const { return ok_; }
    bool Speak(const std::string& text) { return Ask("SPEAK\r\n") && Ask(text + "\r\n.\r\n"); }

private:
    // Sends a request and reads until its final answer line.
    bool Ask(const std::string& request) {
        if (write(fd_, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
            return false;
        for (;;) {
            std::size_t end;
            while ((end = input_.find("\r\n")) != std::string::npos) {
                const bool final = end >= 4 && input_[3] == ' ';
                input_.erase(0, end + 2);
                if (final)
                    return true;
            }
            char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            input_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int fd_ = -1;
    bool ok_ = false;
    std::string input_;
};

void PerTextRawSpeakFloor(benchmark::State& state) {
    FakeSsipServer server;
    RawClient client(server.Address().substr(12));
    if (!client.Ok()) {
        state.SkipWithError("the speech server was not reached");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < Batch; ++i)
            client.Speak("500 dollars.");
    Report(state);
}
BENCHMARK(PerTextRawSpeakFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void PerTextEngine(benchmark::State& state) {
    FakeSsipServer server;
    Engines engines(server.Address());
    auto reader = quillow::MakeSpeechDispatcherReader(SpeechEngines().selfVoice);
    reader->SayString(QStringLiteral("Welcome."), false);
    if (!reader->Finish(Clock::now() + 2s) || !server.WaitForEvents(3, 2s)) {
        state.SkipWithError("the speech server was not reached");
        return;
    }
    const QString text = QStringLiteral("500 dollars.");
    for (auto _ : state) {
        for (int i = 0; i < Batch; ++i)
            reader->SayString(text, false);
        reader->Finish(Clock::now() + 60s);
    }
    Report(state);
}
BENCHMARK(PerTextEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

// For comparison: the client library's spd_say, as the game used before.
void PerTextClientLibrary(benchmark::State& state) {
    FakeSsipServer server;
    setenv("SPEECHD_ADDRESS", server.Address().c_str(), 1);
    char* error = nullptr;
    SPDConnection* connection =
        spd_open2("bench", "main", nullptr, SPD_MODE_SINGLE, nullptr, false, &error);
    std::free(error);
    unsetenv("SPEECHD_ADDRESS");
    if (connection == nullptr) {
        state.SkipWithError("the speech server was not reached");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < Batch; ++i)
            spd_say(connection, SPD_MESSAGE, "500 dollars.");
    spd_close(connection);
    Report(state);
}
BENCHMARK(PerTextClientLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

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
