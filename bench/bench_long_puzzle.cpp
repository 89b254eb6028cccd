// SPDX-License-Identifier: GPL-3.0-or-later
// How a puzzle's length weighs on the player's window: the UI time of one re-layout (the
// window resized), one zoom step, one reveal (a consonant called, the puzzle shown anew)
// and one repaint of the puzzle box, at 80, 8,000 and 32,766 characters (the longest a
// puzzle may be), in words and as one word with no space. Beside each, the same work done to a bare
// QPlainTextEdit holding the same text in the same font, in the same run: the floor the toolkit
// itself sets. The counters give milliseconds per step and the ratio to the floor.

#include "QtBenchMain.h"
#include "QuietWindow.h"
#include "app/modQuillow.h"
#include "game/RuntimeError.h"
#include "game/modPuzzler.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using namespace quillow;

class Silent : public IScreenReaderEngine {
public:
    void SayString(const QString&, bool) override {}
};

// Words of three to nine letters, up to the length; or one word of that length.
QString Solution(int length, bool words) {
    static const QString letters = QStringLiteral("THEQUICKBROWNFXJMPSVLAZYDG");
    QString text;
    int word = 0, n = 0;
    while (text.size() < length) {
        if (words && word == 3 + n % 7 && text.size() + 1 < length) {
            text += u' ';
            word = 0;
            ++n;
            continue;
        }
        text += letters[(text.size() * 7) % letters.size()];
        ++word;
    }
    return text;
}

frmMain& Window() {
    static frmMain* window = [] {
        frmMain& w = bench::QuietWindow([] { return std::make_unique<Silent>(); });
        w.showNormal();
        w.resize(1280, 800);
        QApplication::processEvents();
        return &w;
    }();
    return *window;
}

// The UI thread's own time (CPU) for a step and all the work it leaves for the event loop, so that
// none of it is counted against the next step.
double Milliseconds(const std::function<void()>& step) {
    QApplication::processEvents();
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    };
    const double start = now();
    step();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    return now() - start;
}

// One kind of step, timed in the game and on the floor; counters in ms per step.
struct Pair {
    double game = 0, floor = 0;
    int count = 0;
};

void Report(benchmark::State& state, const char* name, const Pair& p) {
    state.counters[std::string(name) + "_ms"] = p.game / p.count;
    state.counters[std::string(name) + "_floor_ms"] = p.floor / p.count;
    state.counters[std::string(name) + "_ratio"] = p.game / std::max(1e-6, p.floor);
}

void BM_LongPuzzle(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    const QString solution = Solution(length, state.range(1) != 0);
    frmMain& w = Window();
    QMainWindow bare;
    auto* floor = new QPlainTextEdit(&bare);
    bare.setCentralWidget(floor);
    floor->setReadOnly(true);
    bare.resize(w.size());
    bare.show();

    Pair relayout, zoom, reveal, repaint;
    const QSize sizes[] = {{1280, 800}, {1100, 700}};
    static const char consonants[] = "TQCKBRWNFXJMPSVLZYDGH";
    for (auto _ : state) {
        // A new puzzle, as the game shows it.
        modQuillow::ResetState();
        modQuillow::CurrentPuzzle = PuzzleRecord{solution, QStringLiteral("Phrase")};
        w.txtPuzzle->setPlainText(modPuzzler::MaskPuzzle(solution));
        floor->setFont(w.txtPuzzle->font());
        floor->setPlainText(w.txtPuzzle->toPlainText());
        QApplication::processEvents();
        for (int i = 0; i < 4; ++i) {
            const QSize size = sizes[i % 2];
            relayout.game += Milliseconds([&] {
                w.resize(size);
                QApplication::processEvents();
                w.repaint();
            });
            relayout.floor += Milliseconds([&] {
                bare.resize(size);
                QApplication::processEvents();
                bare.repaint();
            });
            ++relayout.count;

            zoom.game += Milliseconds([&] {
                w.Zoom(i % 2 == 0 ? 1 : -1);
                QApplication::processEvents();
                w.repaint();
            });
            zoom.floor += Milliseconds([&] {
                QFont font = floor->font();
                font.setPointSizeF(font.pointSizeF() * (i % 2 == 0 ? 1.25 : 0.8));
                floor->setFont(font);
                QApplication::processEvents();
                bare.repaint();
            });
            ++zoom.count;

            // A consonant called after a money spin.
            const char letter = consonants[i];
            modQuillow::SetSpinState(True16);
            reveal.game += Milliseconds([&] {
                w.Form_KeyUp(letter, 0);
                QApplication::processEvents();
                w.repaint();
            });
            const QString shown = w.txtPuzzle->toPlainText();
            reveal.floor += Milliseconds([&] {
                floor->setPlainText(shown);
                QApplication::processEvents();
                bare.repaint();
            });
            ++reveal.count;

            repaint.game += Milliseconds([&] { w.txtPuzzle->viewport()->repaint(); });
            repaint.floor += Milliseconds([&] { floor->viewport()->repaint(); });
            ++repaint.count;
        }
    }
    Report(state, "relayout", relayout);
    Report(state, "zoom", zoom);
    Report(state, "reveal", reveal);
    Report(state, "repaint", repaint);
}
BENCHMARK(BM_LongPuzzle)
    ->ArgNames({"length", "words"})
    ->Args({80, 1})
    ->Args({8000, 1})
    ->Args({32766, 1})
    ->Args({32766, 0})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return quillow::bench::RunQtBenchmarks(argc, argv);
}
