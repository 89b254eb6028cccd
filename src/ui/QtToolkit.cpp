#include "ui/QtToolkit.h"

#include "game/Warn.h"
#include "speech/ReaderNotices.h"
#include "ui/View.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace quillow {

namespace {
// The boxes' text at the zoom the player chose, like the About window's.
QFont BoxFont() {
    return view::ScaledFont({}, view::WindowZoom());
}
} // namespace

int QtToolkit::MsgBox(const QString& text, int style, const QString& title) {
    // What was said before the box goes out first: the screen reader then announces the
    // box, which may cut it off, but nothing of the game's cuts off the box.
    EndSpeechBurst();
    QMessageBox box(QApplication::activeWindow());
    box.setFont(BoxFont());
    box.setWindowTitle(title.isEmpty() ? AppTitle : title);
    box.setText(text);
    if (style & vbQuestion)
        box.setIcon(QMessageBox::Question);
    else if (style & vbInformation)
        box.setIcon(QMessageBox::Information);
    else
        box.setIcon(QMessageBox::NoIcon);
    if ((style & 7) == vbYesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? vbYes : vbNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return vbOK;
}

QString QtToolkit::InputBox(const QString& prompt, const QString& title) {
    EndSpeechBurst();
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setFont(BoxFont());
    dialog.setWindowTitle(title.isEmpty() ? AppTitle : title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(QString());
    dialog.setInputMode(QInputDialog::TextInput);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

void QtToolkit::Repaint(QWidget* window) {
    // A window shown just now is on the screen only once the window manager has mapped
    // it: wait a little for that, or the caller blocks on a sound with nothing to see.
    QElapsedTimer waited;
    waited.start();
    while (window && window->isVisible() && window->windowHandle() &&
           !window->windowHandle()->isExposed() && waited.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    if (window)
        window->repaint();
    // Let the window system show the new frame before the caller blocks on a sound.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QGuiApplication::sync();
}

void QtToolkit::End(int exitCode) {
    RunEndHooks();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

QString QtToolkit::AppPath() {
    return QCoreApplication::applicationDirPath();
}

int QtToolkit::VersionMajor() {
    return QUILLOW_VERSION_MAJOR;
}
int QtToolkit::VersionMinor() {
    return QUILLOW_VERSION_MINOR;
}

void QtToolkit::ReportError(const RuntimeError& error) {
    const QString report = error.Report();
    Warn(report);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Critical, AppTitle, report, QMessageBox::Ok);
        box.exec();
    }
    QtToolkit::End(1);
}

} // namespace quillow
