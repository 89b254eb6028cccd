// SPDX-License-Identifier: GPL-3.0-or-later
// Every test program runs inside a QApplication (on the offscreen platform unless the
// environment says otherwise), so windows and boxes can be built and driven. The user's
// data folder is an empty one of the run's own, so a player's own puzzles on this machine
// never join a test's draw.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The game remembers the player's zoom and palette in the user's configuration
    // folder: tests keep to a folder of their own, empty at the start.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QTemporaryDir userData;
    qputenv("XDG_DATA_HOME", QFile::encodeName(userData.path()));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillow"));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
