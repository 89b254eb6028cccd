// SPDX-License-Identifier: GPL-3.0-or-later
// How long a player waits between letting a key go and the game's words reaching the
// speech server: a real key release goes through the application (key preview and all)
// to the main window, the game's text through the real speech-dispatcher engine (its
// queue, its thread, its bounded exchanges) to a stand-in server, and the clock stops
// when the server has the whole SPEAK message. Sounds are stubbed out, so only the
// game's own work is timed. Also: how long a key press takes to cancel the game's own
// speech at the server.
//
// The floor, in the same run and interleaved with ours (ours, floor, ours, floor, …): a
// plain blocking SSIP client on its own connection to a second stand-in server, sending
// the same request, timed the same way, from its start to the server's record of it.
// Counters: key_to_speech_ratio (ours / floor: the median of the pairs' ratios),
// key_to_speech_us and key_to_speech_floor_us (the medians); key_to_cancel_* likewise.
// Each figure is a few hand-overs between threads, so a busy machine moves them all; read
// the ratio, and the two medians only beside it. The program keeps to one processor.

#include "Compare.h"
#include "QtBenchMain.h"
#include "QuietWindow.h"
#include "RawSsipClient.h"
#include "app/modQuillow.h"
#include "game/RuntimeError.h"
#include "speech/clsDWIXSpeech.h"

#include "speech/FakeSsipServer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using quillow::bench::Median;

using namespace quillow;
using namespace std::chrono_literals;
using quillow::testing::FakeSsipServer;
using Clock = std::chrono::steady_clock;

// A fallback voice that takes every text and says nothing: the server is always there.
class QuietVoice : public ISelfVoiceEngine {
public:
    std::int32_t Speak(const QString&, int) override { return 1; }
    int RunningState() override { return SRSEDone; }
    int Skip(const QString&, int) override { return 0; }
};

// The game's server, and the floor's own server and client.
struct Servers {
    FakeSsipServer game;
    FakeSsipServer floor;
    std::optional<bench::RawSsipClient> raw;
};
Servers& Shared() {
    static Servers servers;
    return servers;
}

// The first event from `from` on that starts with `prefix`, waited for up to 2 s; its
// index, or none.
std::optional<std::size_t> AwaitEvent(FakeSsipServer& server, std::size_t from,
                                      const std::string& prefix) {
    for (std::size_t seen = from;; ++seen) {
        if (!server.WaitForEvents(seen + 1, 2s))
            return std::nullopt;
        if (server.Events()[seen].rfind(prefix, 0) == 0)
            return seen;
    }
}

frmMain& Window() {
    static frmMain* window = [] {
        Servers& servers = Shared();
        setenv("SPEECHD_ADDRESS", servers.game.Address().c_str(), 1);
        SpeechEngineFactory engines = SpeechEngines();
        engines.selfVoice = [] { return std::make_unique<QuietVoice>(); };
        SetSpeechEngines(engines);
        frmMain& w = bench::QuietWindow(
            [] { return MakeSpeechDispatcherReader(SpeechEngines().selfVoice); });
        modQuillow::CurrentPuzzle =
            PuzzleRecord{QStringLiteral("HELLO WORLD"), QStringLiteral("Phrase")};
        w.txtPuzzle->setPlainText(QStringLiteral("_____ _____"));
        w.txtCategory->setText(QStringLiteral("Phrase"));
        w.show();
        QApplication::processEvents();
        servers.raw.emplace(servers.floor.Address());
        return &w;
    }();
    return *window;
}

double Micro(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Pairs left out at the start: the threads of both sides settle on the processors first
// (until then the floor's round trips can take several times as long).
constexpr std::size_t WarmUp = 200;

// The medians of ours and of the floor, and the median of each pair's ratio: a pair is
// timed back to back, so a busy moment of the machine weighs on both of its halves.
void ReportPair(benchmark::State& state, const char* name, std::vector<double> ours,
                std::vector<double> floor) {
    const std::size_t pairs = std::min(ours.size(), floor.size());
    const std::size_t skip = pairs > 2 * WarmUp ? WarmUp : 0;
    ours.assign(ours.begin() + skip, ours.begin() + pairs);
    floor.assign(floor.begin() + skip, floor.begin() + pairs);
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i)
        if (floor[i] > 0.0)
            ratios.push_back(ours[i] / floor[i]);
    quillow::bench::ReportAgainstFloor(state, name, ours, floor, "us", 1.0, Median(ratios));
}

// One key, pressed and let go in the puzzle box, against the floor speaking the same
// text. Ours: from the release to the server's record of the first text. The press's
// cancel is let reach the server first, as a player's key is held for some time.
void TimeKey(benchmark::State& state, Qt::Key key, const QString& text) {
    QWidget* target = Window().txtPuzzle;
    Servers& servers = Shared();
    if (!servers.raw->Ok()) {
        state.SkipWithError("the floor's speech server was not reached");
        return;
    }
    std::vector<double> ours, floor;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        FinishQueuedSpeech(2s);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        const std::size_t before = servers.game.Events().size();
        const Clock::time_point start = Clock::now();
        QApplication::sendEvent(target, &release);
        const std::optional<std::size_t> spoken = AwaitEvent(servers.game, before, "speak ");
        if (!spoken) {
            state.SkipWithError("the key was not answered in speech");
            break;
        }
        ours.push_back(Micro(servers.game.EventTime(*spoken) - start));
        FinishQueuedSpeech(2s); // the rest of the key's texts

        // The floor: the same text, straight onto a socket, after a cancel as ours (the
        // key's press) came after one.
        const std::string said = servers.game.Events()[*spoken].substr(6);
        const bool cancelled = servers.raw->Cancel();
        const std::size_t floorBefore = servers.floor.Events().size();
        const Clock::time_point floorStart = Clock::now();
        if (!cancelled || !servers.raw->Speak(said) ||
            !servers.floor.WaitForEvents(floorBefore + 1, 2s)) {
            state.SkipWithError("the floor's text did not reach its server");
            break;
        }
        floor.push_back(Micro(servers.floor.EventTime(floorBefore) - floorStart));
        state.SetIterationTime(ours.back() * 1e-6);
    }
    ReportPair(state, "key_to_speech", ours, floor);
}

// F5: "You currently have $0".
void BM_F5_SpeaksTheMoney(benchmark::State& state) {
    modQuillow::WheelSpun = False16;
    TimeKey(state, Qt::Key_F5, QString());
}
BENCHMARK(BM_F5_SpeaksTheMoney)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// F8: the read-out starts with "The current puzzle is. ".
void BM_F8_StartsTheReadOut(benchmark::State& state) {
    modQuillow::WheelSpun = False16;
    TimeKey(state, Qt::Key_F8, QString());
}
BENCHMARK(BM_F8_StartsTheReadOut)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A consonant already picked, after a spin: "loseturn.wav" (stubbed), then "That letter
// has already been picked.".
void BM_PickedConsonantIsRefused(benchmark::State& state) {
    Window();
    modQuillow::SetSpinState(True16);
    modQuillow::GuessedLetters = QStringLiteral("t");
    TimeKey(state, Qt::Key_T, QStringLiteral("t"));
    modQuillow::SetSpinState(False16);
}
BENCHMARK(BM_PickedConsonantIsRefused)
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A key press (Control alone, as a player stops a read-out) in the puzzle box: from the
// press to the server's record of the cancel of the game's speech, against the floor's
// own CANCEL SELF.
void BM_KeyPress_StopsTheGamesSpeech(benchmark::State& state) {
    QWidget* target = Window().txtPuzzle;
    Servers& servers = Shared();
    std::vector<double> ours, floor;
    for (auto _ : state) {
        // Something of ours at the server, so that the key has something to cancel.
        modQuillow::Say(QStringLiteral("The current puzzle is. "));
        FinishQueuedSpeech(2s);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        const std::size_t before = servers.game.Events().size();
        const Clock::time_point start = Clock::now();
        QApplication::sendEvent(target, &press);
        const std::optional<std::size_t> cancel = AwaitEvent(servers.game, before, "cancel ");
        if (!cancel) {
            state.SkipWithError("the key press did not stop the game's speech");
            break;
        }
        ours.push_back(Micro(servers.game.EventTime(*cancel) - start));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        FinishQueuedSpeech(2s);

        // The floor's cancel, after a text as ours came after one.
        const bool spoke = servers.raw->Speak("The current puzzle is. ");
        const std::size_t floorBefore = servers.floor.Events().size();
        const Clock::time_point floorStart = Clock::now();
        if (!spoke || !servers.raw->Cancel() || !servers.floor.WaitForEvents(floorBefore + 1, 2s)) {
            state.SkipWithError("the floor's cancel did not reach its server");
            break;
        }
        floor.push_back(Micro(servers.floor.EventTime(floorBefore) - floorStart));
        state.SetIterationTime(ours.back() * 1e-6);
    }
    ReportPair(state, "key_to_cancel", ours, floor);
}
BENCHMARK(BM_KeyPress_StopsTheGamesSpeech)
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The whole program on one processor: each hand-over between threads is then a switch
    // there, and the two sides are compared on their own work, not on how soon the host
    // wakes an idle processor (which moved the floor six-fold from one run to the next).
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(sched_getcpu(), 0), &one);
    sched_setaffinity(0, sizeof one, &one);
    return quillow::bench::RunQtBenchmarks(argc, argv);
}
