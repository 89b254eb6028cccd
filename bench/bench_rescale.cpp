// How long the game area takes to be drawn anew at another size: the main window is
// resized back and forth between sizes that each ask for a different scale, and every
// re-layout is painted. Reports the time per re-layout and the program's resident memory
// before and after 1,000 of them, so a leak of fonts or widgets shows.

#include "QuietWindow.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <unistd.h>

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
    // A first round, so fonts and caches the sizes need exist before memory is measured.
    for (const QSize& size : sizes) {
        w.resize(size);
        QApplication::processEvents();
        w.repaint();
    }
    const double before = ResidentMegabytes();
    for (auto _ : state) {
        w.resize(sizes[i++ % std::size(sizes)]);
        QApplication::processEvents();
        w.repaint();
    }
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = ResidentMegabytes();
    state.counters["scale_last"] = w.Scale();
}
BENCHMARK(BM_RescaleTheGameArea)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The zoom the player chose is read from a folder of our own, not the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
