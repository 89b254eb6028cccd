// Every test program runs inside a QApplication (on the offscreen platform unless the
// environment says otherwise), so windows and boxes can be built and driven.

#include <QApplication>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The game remembers the player's zoom and palette in the user's configuration
    // folder: tests keep to a folder of their own, empty at the start.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillow"));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
