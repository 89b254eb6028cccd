// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main of a benchmark of the game's windows: Qt on the offscreen platform (unless
// told otherwise), the zoom and window place the game remembers kept in a folder of our
// own rather than the user's, then every benchmark of the program.

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quillow::bench {

inline int RunQtBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

} // namespace quillow::bench
