// SPDX-License-Identifier: GPL-3.0-or-later
// Quillow: a spoken phrase-guessing game with a spinning wheel, for blind and
// low-vision players. The program hands over to the game's start-up at once; from
// then on the main window's events drive the game.

#include "app/modQuillow.h"
#include "game/Warn.h"
#include "sound/SdlSoundDevice.h"
#include "ui/CommandLine.h"
#include "ui/Toolkit.h"
#include "ui/View.h"

#include <QApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // --help, --version and mistakes are answered before any window or voice exists.
    const quillow::CommandLine options = quillow::ParseCommandLine(argc, argv);
    switch (options.action) {
    case quillow::CommandLine::Action::Help:
    case quillow::CommandLine::Action::Version:
        // An answer that could not be written (a full disk, a closed pipe) is no answer.
        if (std::fputs(options.text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
            quillow::Warn(QStringLiteral("cannot write to standard output (%1)")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return 1;
        }
        return 0;
    case quillow::CommandLine::Action::Error:
        std::fputs(options.text.c_str(), stderr);
        return 2;
    case quillow::CommandLine::Action::Play:
        break;
    }

    // A speech server that goes away must not take the game with it.
    std::signal(SIGPIPE, SIG_IGN);
    quillow::WarnForQt();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillow"));
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2").arg(QUILLOW_VERSION_MAJOR).arg(QUILLOW_VERSION_MINOR));
    // The name of the desktop entry and the software centre's data, for the window system.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillow.Quillow"));
    QApplication::setQuitOnLastWindowClosed(false); // the game ends itself, after its farewell
    // Light text on black with a yellow focus ring, for this run.
    if (options.highContrast)
        quillow::view::UseHighContrast();

    // The real platform: Qt windows and boxes (the default toolkit), the sound device,
    // and the speech engines (the default factory); and the game's flow behind the window.
    // The sound device's library loads and its device opens while the windows are built:
    // the intro waits for them, the windows do not. (Not before the application: the
    // window system's own libraries, loaded by it, would have to wait.)
    quillow::SetSoundDevice(quillow::MakeSdlSoundDevice(quillow::Toolkit().AppPath()));
    quillow::modQuillow::Install();

    quillow::Guarded(quillow::modQuillow::Main);
    return app.exec();
}
