// SPDX-License-Identifier: GPL-3.0-or-later
// How long the game area takes to be drawn anew at another size: the main window is
// resized back and forth between sizes that each ask for a different scale, and every
// re-layout is painted. Reports the time per re-layout and the program's resident memory
// over 1,000 of them: its growth after the first 80 (which make the fonts and caches the
// sizes need) shows a leak of fonts or widgets.
//
// Beside it, in the same run, the floor: a bare window of the same controls (a menu bar,
// two frames, the labels, the text boxes and the buttons) whose fonts and places are set
// afresh at each size, with none of the game's own work. Zoomed in past the fit, the game
// rearranges its controls to keep them all in view; the floor then shows the same picture,
// its controls set straight to the places and the scale the game found for them.
// BM_RelayoutAgainstTheFloor times the two in turn, game and floor, game and floor, and
// gives the medians of the UI thread's CPU time per re-layout (a resize) and per zoom
// step, for both, their ratios, and how often the game area is painted per re-layout.

#include "Compare.h"
#include "QtBenchMain.h"
#include "QuietWindow.h"
#include "ui/Twips.h"
#include "ui/View.h"

#include <QAbstractEventDispatcher>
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

// Where the game puts its controls one step in past the fit, and at what scale.
struct Zoomed {
    double scale = 1.0;
    std::vector<QRect> places; // in the order of the design
};

// The same controls and menus in a plain window. At the fit, the controls stand at the
// design's places at the scale that fills the window; zoomed, at the places and the
// scale the game found.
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

    // Zoomed in to what the game showed, or (null) back to the fit.
    void Zoom(const Zoomed* zoomed) {
        zoomed_ = zoomed;
        Arrange();
    }

protected:
    // The window's layout has given the controls their room by now.
    void resizeEvent(QResizeEvent* event) override {
        QMainWindow::resizeEvent(event);
        Arrange();
    }

private:
    static QFont Font(double scale) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * scale);
        return font;
    }
    // The menus as large as the controls.
    void Arrange() {
        const double fit = view::FitScale(centralWidget()->size(), view::MainDesign, 1.0);
        const double scale = zoomed_ ? zoomed_->scale : fit;
        const QFont font = Font(scale);
        menuBar()->setFont(font);
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            const Control& c = controls_[i];
            c.widget->setFont(font);
            c.widget->setGeometry(zoomed_ ? zoomed_->places[i]
                                          : Twips(c.left, c.top, c.width, c.height, scale));
        }
    }

    struct Control {
        QWidget* widget;
        int left, top, width, height;
    };
    std::vector<Control> controls_;
    const Zoomed* zoomed_ = nullptr;
};

// Runs the events until none is left: those that the step posts, and those that they
// post in turn (a layout asked for, a paint), so that none of one window's work is
// counted in the other's time.
void Settle() {
    QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 20 && events->processEvents(QEventLoop::AllEvents); ++round) {
    }
}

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
        Settle();
        const double start = ThreadMilliseconds();
        step();
        Settle();
        return ThreadMilliseconds() - start;
    };
    Paints paints(w.frmPuzzle), floorPaints(floor.centralWidget()->findChild<QGroupBox*>());
    // Where the game puts its controls one step in, at the size the zoom steps are taken.
    Zoomed zoomedIn;
    w.resize(1280, 800);
    QApplication::processEvents();
    w.Zoom(1);
    zoomedIn.scale = w.Scale();
    for (QWidget* c : std::initializer_list<QWidget*>{
             w.frmPuzzle, w.Label1, w.txtPuzzle, w.Label2, w.txtCategory, w.cmdSolve, w.Label3,
             w.txtMoney, w.frmWheel, w.cmdSpin, w.lblWheel, w.Label4, w.txtLetters})
        zoomedIn.places.push_back(c->geometry());
    w.Zoom(-1);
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
            bareZoom.push_back(timed([&] { floor.Zoom(direction > 0 ? &zoomedIn : nullptr); }));
        }
    }
    // Each round has six re-layouts at a new size (the five, then back to 1280 by 800)
    // and two zoom steps.
    state.counters["paints_per_relayout"] = double(paints.count) / (8.0 * state.iterations());
    state.counters["floor_paints_per_relayout"] =
        double(floorPaints.count) / (8.0 * state.iterations());
    quillow::bench::ReportAgainstFloor(state, "relayout", game, bare);
    quillow::bench::ReportAgainstFloor(state, "zoom", gameZoom, bareZoom);
    // And each way alone: in (rearranged) and out (back to the design's places).
    for (int way : {0, 1}) {
        std::vector<double> game1, bare1;
        for (std::size_t i = way; i < gameZoom.size(); i += 2) {
            game1.push_back(gameZoom[i]);
            bare1.push_back(bareZoom[i]);
        }
        quillow::bench::ReportAgainstFloor(state, way == 0 ? "zoom_in" : "zoom_out", game1, bare1);
    }
}
BENCHMARK(BM_RelayoutAgainstTheFloor)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return quillow::bench::RunQtBenchmarks(argc, argv);
}
