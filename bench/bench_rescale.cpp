// SPDX-License-Identifier: GPL-3.0-or-later
// How long the game area takes to be drawn anew at another size: the main window is
// resized back and forth between sizes that each ask for a different scale, and every
// re-layout is painted. Reports the time per re-layout and the program's resident memory
// over 1,000 of them: its growth after the first 80 (which make the fonts and caches the
// sizes need) shows a leak of fonts or widgets.
//
// Beside it, in the same run, the floor: a bare window of the same controls (a menu bar,
// two frames, the labels, the text boxes and the buttons) whose fonts and places are set
// afresh at each size, with none of the game's own work. BM_RelayoutAgainstTheFloor times
// the two in turn, game and floor, game and floor, and gives the medians of the UI
// thread's CPU time per re-layout (a resize) and per zoom step, for both, their ratios,
// and how often the game area is painted per re-layout.

#include "Compare.h"
#include "QtBenchMain.h"
#include "QuietWindow.h"
#include "ui/Twips.h"
#include "ui/View.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using namespace quillow;

class Silent : public IScreenReaderEngine {
public:
    void SayString(const QString&, bool) override {}
};

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

frmMain& Window() {
    static frmMain* window = [] {
        frmMain& w = bench::QuietWindow([] { return std::make_unique<Silent>(); });
        w.txtPuzzle->setPlainText(QStringLiteral("_____ ___ ________ 10"));
        w.showNormal();
        QApplication::processEvents();
        return &w;
    }();
    return *window;
}

// 1,000 re-layouts, each to a window size of its own scale, each painted.
void BM_RescaleTheGameArea(benchmark::State& state) {
    frmMain& w = Window();
    const QSize sizes[] = {{480, 300}, {800, 500}, {1280, 800}, {1920, 1080}, {1000, 640}};
    int i = 0;
    const double before = ResidentMegabytes();
    double after80 = before;
    for (auto _ : state) {
        w.resize(sizes[i++ % std::size(sizes)]);
        QApplication::processEvents();
        w.repaint();
        if (i == 80)
            after80 = ResidentMegabytes();
    }
    const double after = ResidentMegabytes();
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_80_MB"] = after80;
    state.counters["rss_after_MB"] = after;
    // What the other 920 add: nothing, once the sizes' fonts and caches are made.
    state.counters["rss_growth_after_80_MB"] = after - after80;
    state.counters["scale_last"] = w.Scale();
}
BENCHMARK(BM_RescaleTheGameArea)->Iterations(1000)->Unit(benchmark::kMicrosecond);

double ThreadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The same controls in a plain window, placed at a scale by the design's twips.
class Floor : public QMainWindow {
public:
    Floor() {
        for (const char* title : {"&File", "&Cheat", "&Help"})
            menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
        auto* client = new QWidget(this);
        setCentralWidget(client);
        auto* frame = new QGroupBox(QStringLiteral("Puzzle"), client);
        auto* wheel = new QGroupBox(QStringLiteral("Wheel"), frame);
        auto* puzzle = new QPlainTextEdit(QStringLiteral("_____ ___ ________ 10"), frame);
        puzzle->setReadOnly(true);
        controls_ = {
            {frame, 120, 120, 6615, 3255},
            {new QLabel(QStringLiteral("Current Puzzle"), frame), 480, 360, 1575, 255},
            {puzzle, 480, 600, 3855, 975},
            {new QLabel(QStringLiteral("Puzzle Category"), frame), 480, 1800, 1215, 255},
            {new QLineEdit(QStringLiteral("Phrase"), frame), 480, 2040, 3855, 285},
            {new QPushButton(QStringLiteral("Solve the Puzzle"), frame), 480, 2520, 1815, 375},
            {new QLabel(QStringLiteral("Your Assets"), frame), 4560, 360, 1095, 255},
            {new QLineEdit(QStringLiteral("$0"), frame), 4560, 600, 1575, 285},
            {wheel, 4560, 960, 1815, 1335},
            {new QPushButton(QStringLiteral("Spin Wheel"), wheel), 240, 240, 1335, 615},
            {new QLabel(wheel), 240, 960, 1335, 255},
            {new QLabel(QStringLiteral("Letters Called"), frame), 4560, 2400, 1815, 255},
            {new QLineEdit(frame), 4560, 2640, 1815, 285},
        };
    }
    void Lay(double scale) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * scale);
        menuBar()->setFont(font);
        for (const Control& c : controls_) {
            c.widget->setFont(font);
            c.widget->setGeometry(Twips(c.left, c.top, c.width, c.height, scale));
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QMainWindow::resizeEvent(event);
        Lay(view::FitScale(centralWidget()->size(), view::MainDesign, zoom_));
    }

public:
    double zoom_ = 1.0;

private:
    struct Control {
        QWidget* widget;
        int left, top, width, height;
    };
    std::vector<Control> controls_;
};

// Counts the paints of one control.
class Paints : public QObject {
public:
    explicit Paints(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

void BM_RelayoutAgainstTheFloor(benchmark::State& state) {
    frmMain& w = Window();
    Floor floor;
    floor.show();
    const QSize sizes[] = {{480, 300}, {800, 500}, {1280, 800}, {1920, 1080}, {1000, 640}};
    std::vector<double> game, bare, gameZoom, bareZoom;
    const auto timed = [](const std::function<void()>& step) {
        QApplication::processEvents();
        const double start = ThreadMilliseconds();
        step();
        QApplication::processEvents();
        return ThreadMilliseconds() - start;
    };
    Paints paints(w.frmPuzzle), floorPaints(floor.centralWidget()->findChild<QGroupBox*>());
    for (auto _ : state) {
        for (const QSize& size : sizes) {
            // The resize is laid out and painted by the events it brings, once.
            game.push_back(timed([&] { w.resize(size); }));
            bare.push_back(timed([&] { floor.resize(size); }));
        }
        w.resize(1280, 800);
        floor.resize(1280, 800);
        for (int direction : {1, -1}) {
            gameZoom.push_back(timed([&] { w.Zoom(direction); }));
            bareZoom.push_back(timed([&] {
                floor.zoom_ = direction > 0 ? 1.25 : 1.0;
                floor.Lay(
                    view::FitScale(floor.centralWidget()->size(), view::MainDesign, floor.zoom_));
            }));
        }
    }
    // Each round has six re-layouts at a new size (the five, then back to 1280 by 800)
    // and two zoom steps.
    state.counters["paints_per_relayout"] = double(paints.count) / (8.0 * state.iterations());
    state.counters["floor_paints_per_relayout"] =
        double(floorPaints.count) / (8.0 * state.iterations());
    quillow::bench::ReportAgainstFloor(state, "relayout", game, bare);
    quillow::bench::ReportAgainstFloor(state, "zoom", gameZoom, bareZoom);
}
BENCHMARK(BM_RelayoutAgainstTheFloor)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return quillow::bench::RunQtBenchmarks(argc, argv);
}
