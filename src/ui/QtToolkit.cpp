// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtToolkit.h"

#include "game/Warn.h"
#include "speech/ReaderNotices.h"
#include "ui/Twips.h"
#include "ui/View.h"
#include "ui/frmMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace quillow {

namespace {

// A message or input box at the main window's scale: its text, its buttons as large as
// the game's own, the focus ring on whichever control has the focus, and the zoom keys,
// which zoom the game and the box together. It opens clear of the puzzle.
template <class Box> class GameBox : public Box {
public:
    explicit GameBox(QWidget* parent) : Box(parent) {
        view::InstallFocusRing(this, [] { return view::WindowScale(); });
        view::InstallZoomKeys(this, [this](int direction) {
            if (frmMain::IsLoaded())
                frmMain::Instance().Zoom(direction);
            Rescale();
            Place();
        });
    }
    ~GameBox() override { view::Release(this); }

protected:
    void showEvent(QShowEvent* event) override {
        Rescale();
        Box::showEvent(event);
        KeepOnScreen();
        Place();
    }

private:
    void Rescale() {
        const double scale = view::WindowScale();
        this->setFont(view::ScaledFont({}, scale));
        for (QPushButton* button : this->template findChildren<QPushButton*>())
            button->setMinimumSize(TwipsToPixels(1095, scale), TwipsToPixels(375, scale));
        if constexpr (std::is_same_v<Box, QMessageBox>) {
            Fit();
            if (this->isVisible()) {
                this->setText(this->text()); // the box measures itself anew
                KeepOnScreen();
            }
        } else {
            for (QLabel* label : this->template findChildren<QLabel*>())
                label->setWordWrap(true);
            this->adjustSize();
        }
    }
    // A message box wraps its text at a width meant for small print (500 pixels); at the
    // game's size its lines are kept whole as far as the toolkit allows a box to grow
    // (1000 pixels).
    void Fit() {
        if constexpr (std::is_same_v<Box, QMessageBox>) {
            auto* label = this->template findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QScreen* screen = this->screen();
            if (!label || !screen)
                return;
            const QFontMetrics metrics(this->font());
            int widest = 0;
            for (const QString& line :
                 this->text().split(QRegularExpression(QStringLiteral("\r?\n"))))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            const int most = std::min(800, screen->availableGeometry().width() * 3 / 4);
            label->setMinimumWidth(std::min(widest + 4, most));
        }
    }
    // The toolkit holds a message box to 1000 pixels wide at most: a long text at the
    // game's size could then run below the screen, OK and all. Such a box is drawn a
    // little smaller, step by step, until it fits, never below the design size.
    void KeepOnScreen() {
        if constexpr (std::is_same_v<Box, QMessageBox>) {
            QScreen* screen = this->screen();
            if (!screen)
                return;
            const int room = screen->availableGeometry().height() * 9 / 10;
            for (double scale = view::WindowScale(); this->height() > room && scale > 1.0;) {
                scale = std::max(1.0, scale * 0.9);
                this->setFont(view::ScaledFont({}, scale));
                Fit();
                this->setText(this->text());
            }
        }
    }
    void Place() {
        view::PlaceClearOf(this,
                           frmMain::IsLoaded() ? frmMain::Instance().PuzzleOnScreen() : QRect());
    }
};

// Ends a wait once a window is on the screen (or gone).
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWindow* window, QEventLoop* waiting) : window_(window), waiting_(waiting) {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, waiting, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed())
            waiting_->quit();
        return false;
    }

private:
    QWindow* window_;
    QEventLoop* waiting_;
};

} // namespace

int QtToolkit::MsgBox(const QString& text, int style, const QString& title) {
    // What was said before the box goes out first: the screen reader then announces the
    // box, which may cut it off, but nothing of the game's cuts off the box.
    EndSpeechBurst();
    GameBox<QMessageBox> box(QApplication::activeWindow());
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
    GameBox<QInputDialog> dialog(QApplication::activeWindow());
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
    // it: wait for that (half a second at most), or the caller blocks on a sound with
    // nothing to see. The wait sleeps in an event loop that its expose event ends; the
    // expose paints the whole window, so it is not painted a second time.
    bool painted = false;
    if (window && window->isVisible() && window->windowHandle() &&
        !window->windowHandle()->isExposed()) {
        QEventLoop waiting;
        ExposeWatch watch(window->windowHandle(), &waiting);
        QTimer::singleShot(500, &waiting, &QEventLoop::quit);
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
        painted = window->windowHandle() && window->windowHandle()->isExposed();
    }
    if (window && !painted)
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
