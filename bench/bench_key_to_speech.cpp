// SPDX-License-Identifier: GPL-3.0-or-later
// How long a player waits between letting a key go and the game starting to speak: a
// real key release goes through the application (key preview and all) to the main
// window, and the clock stops when the first text reaches the screen reader's channel.
// Sounds are stubbed out, so only the game's own work is timed. Also: how long a key
// press takes to stop the game's own speech (the cancel leaving the game for the speech
// server), before the key does anything else.

#include "QtBenchMain.h"
#include "QuietWindow.h"
#include "app/modQuillow.h"
#include "game/RuntimeError.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace quillow;
using Clock = std::chrono::steady_clock;

// Channel 1 of the speech: notes when the first text of a key arrives, and when the
// game's speech is stopped.
struct FirstWords {
    bool heard = false;
    Clock::time_point at;
    bool cancelled = false;
    Clock::time_point cancelledAt;
};
FirstWords firstWords;

class TimingScreenReader : public IScreenReaderEngine {
public:
    void SayString(const QString&, bool) override {
        if (!firstWords.heard) {
            firstWords.at = Clock::now();
            firstWords.heard = true;
        }
    }
    void Cancel() noexcept override {
        if (!firstWords.cancelled) {
            firstWords.cancelledAt = Clock::now();
            firstWords.cancelled = true;
        }
    }
};

frmMain& Window() {
    static frmMain* window = [] {
        frmMain& w = bench::QuietWindow([] { return std::make_unique<TimingScreenReader>(); });
        modQuillow::CurrentPuzzle =
            PuzzleRecord{QStringLiteral("HELLO WORLD"), QStringLiteral("Phrase")};
        w.txtPuzzle->setPlainText(QStringLiteral("_____ _____"));
        w.txtCategory->setText(QStringLiteral("Phrase"));
        w.show();
        QApplication::processEvents();
        return &w;
    }();
    return *window;
}

// One key, pressed and let go in the puzzle box; the time from the release to the first
// spoken text.
void TimeKey(benchmark::State& state, Qt::Key key, const QString& text) {
    QWidget* target = Window().txtPuzzle;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        firstWords.heard = false;
        const Clock::time_point start = Clock::now();
        QApplication::sendEvent(target, &release);
        if (!firstWords.heard) {
            state.SkipWithError("the key was not answered in speech");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(firstWords.at - start).count());
    }
}

// F5: "You currently have $0".
void BM_F5_SpeaksTheMoney(benchmark::State& state) {
    modQuillow::WheelSpun = False16;
    TimeKey(state, Qt::Key_F5, QString());
}
BENCHMARK(BM_F5_SpeaksTheMoney)->UseManualTime()->Unit(benchmark::kMicrosecond);

// F8: the read-out starts with "The current puzzle is. ".
void BM_F8_StartsTheReadOut(benchmark::State& state) {
    modQuillow::WheelSpun = False16;
    TimeKey(state, Qt::Key_F8, QString());
}
BENCHMARK(BM_F8_StartsTheReadOut)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A consonant already picked, after a spin: "loseturn.wav" (stubbed), then "That letter
// has already been picked.".
void BM_PickedConsonantIsRefused(benchmark::State& state) {
    Window();
    modQuillow::SetSpinState(True16);
    modQuillow::GuessedLetters = QStringLiteral("t");
    TimeKey(state, Qt::Key_T, QStringLiteral("t"));
    modQuillow::SetSpinState(False16);
}
BENCHMARK(BM_PickedConsonantIsRefused)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A key press (Control alone, as a player stops a read-out) in the puzzle box: the time
// from the press to the cancel of the game's speech.
void BM_KeyPress_StopsTheGamesSpeech(benchmark::State& state) {
    QWidget* target = Window().txtPuzzle;
    modQuillow::Say(QStringLiteral("The current puzzle is. ")); // the speech is open
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        firstWords.cancelled = false;
        const Clock::time_point start = Clock::now();
        QApplication::sendEvent(target, &press);
        if (!firstWords.cancelled) {
            state.SkipWithError("the key press did not stop the game's speech");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(firstWords.cancelledAt - start).count());
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
}
BENCHMARK(BM_KeyPress_StopsTheGamesSpeech)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return quillow::bench::RunQtBenchmarks(argc, argv);
}
