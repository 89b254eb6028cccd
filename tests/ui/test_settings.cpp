// SPDX-License-Identifier: GPL-3.0-or-later
// Where the zoom and the window's place are remembered: a settings file used only where
// that is safe, kept in memory and saved by a thread of its own, the last change in the
// file before the game ends, even when a signal ends it.

#include "support/Game.h"

#include "ui/SettingsFile.h"
#include "ui/View.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;

// A device, a pipe (which would hang the start) or a folder at the settings path is never
// opened, written or replaced; a regular file there, as a dotfile link makes, is used.
TEST(View, ASettingsPathToADevicePipeOrFolderSurvivesAZoomStepAndALinkedFileIsUsed) {
    const QByteArray conf = QFile::encodeName(SettingsFile::Path());
    const QByteArray dir = conf.left(conf.lastIndexOf('/')), device = dir + "/device",
                     pipe = dir + "/pipe", folder = dir + "/folder", regular = dir + "/regular";
    ASSERT_TRUE(QDir().mkpath(dir) && mkfifo(pipe, 0600) == 0 && mkdir(folder, 0700) == 0);
    const bool node = mknod(device, S_IFCHR | 0600, makedev(1, 3)) == 0; // as root: like null
    std::ofstream(regular.constData()) << "[View]\nZoom=2\n";
    ::testing::internal::CaptureStderr();
    for (const QByteArray& target : {node ? device : pipe, pipe, folder, regular}) {
        struct stat before = {}, after = {}, link = {};
        ASSERT_TRUE(unlink(conf) == 0 || errno == ENOENT);
        ASSERT_TRUE(symlink(target, conf) == 0 && stat(target, &before) == 0);
        Game game;
        game.Start();
        game.Key(Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_EQ(view::ZoomSteps(), target == regular ? 3 : 0) << target.constData();
        ASSERT_TRUE(stat(target, &after) == 0 && lstat(conf, &link) == 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode) && after.st_mode == before.st_mode) << target.constData();
        // A saved file is a new one; a node stays the same.
        EXPECT_TRUE(target == regular ||
                    (after.st_ino == before.st_ino && after.st_rdev == before.st_rdev));
    }
    const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
    unlink(conf);
    EXPECT_EQ(said.count(QStringLiteral("quillow: settings are not read or saved: ")), 1) << said;
}

// The settings are saved by a thread of their own: a burst of changes is one save (two if
// the first one's had begun), in the file once flushed; a change just before the session
// ends the game with SIGTERM is saved before the game goes, as the signal's death.
TEST(View, SettingsAreSavedInBurstsAfterTheKeyAndBeforeASignalEndsTheGame) {
    const long saves = SettingsFile::Saves();
    for (int zoom = 1; zoom <= 50; ++zoom)
        view::SetZoomSteps(zoom % 5);
    SettingsFile::Flush();
    EXPECT_EQ(QSettings(SettingsFile::Path(), QSettings::IniFormat).value("View/Zoom").toInt(), 0);
    EXPECT_LE(SettingsFile::Saves() - saves, 2);
    // The signal's own test program starts with a configuration folder of its own.
    if (!qEnvironmentVariableIsSet("QUILLOW_SIGNALLED_CONFIG"))
        qputenv("QUILLOW_SIGNALLED_CONFIG", qgetenv("XDG_CONFIG_HOME"));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
                QDir(qEnvironmentVariable(folder)).removeRecursively();
            qputenv("XDG_CONFIG_HOME", qgetenv("QUILLOW_SIGNALLED_CONFIG"));
            view::SetZoomSteps(4);
            kill(getpid(), SIGTERM);
            for (;;)
                pause();
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(view::ZoomSteps(), 4);
    view::SetZoomSteps(0);
}
