// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/KeyGuard.h"

#include "ui/frmMain.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace quillow {

namespace {

QPointer<QObject> lastReceiver; // where the last key press was seen

// The boxes the game asks its questions and tells its verdicts in.
bool IsBox(const QWidget* window) {
    return qobject_cast<const QMessageBox*>(window) != nullptr ||
           qobject_cast<const QInputDialog*>(window) != nullptr;
}

// The keys that answer a box on their press: held down, they would go on to answer the
// next box. (Space presses a button on its release, which never repeats.) Other held keys
// go on repeating in the input box's text.
bool AnswersABox(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

void StopTheGamesSpeech() {
    if (!frmMain::IsLoaded())
        return;
    if (clsDWIXSpeech* speech = frmMain::Instance().SpeechInterface.get())
        speech->StopOwnSpeech();
}

// A key press as the window system hands it to the program, before any event filter: once
// another accessibility client has read the desktop, the accessibility bridge puts a
// filter of its own ahead of the guard's and holds every key for the screen reader.
class FirstOfAll : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        constexpr quint8 KeyPress = 2; // the X protocol's event code, high bit: sent
        if (eventType == "xcb_generic_event_t" &&
            (*static_cast<const quint8*>(message) & 0x7f) == KeyPress)
            StopTheGamesSpeech();
        return false;
    }
};

} // namespace

KeyGuard& KeyGuard::Instance() {
    static QPointer<KeyGuard> guard;
    if (!guard) {
        guard = new KeyGuard;
        guard->setParent(qApp);
        static FirstOfAll first;
        qApp->installNativeEventFilter(&first);
    }
    return *guard;
}

void KeyGuard::InstallKeyPreview(QObject* filter) {
    KeyGuard& guard = Instance();
    qApp->installEventFilter(filter);
    qApp->removeEventFilter(&guard);
    qApp->installEventFilter(&guard);
}

bool KeyGuard::SlippedRepeat(const QKeyEvent* key) {
    // The window system repeats a held key as a release and a press with one time stamp.
    // Qt pairs them by looking for the press when the release comes; on a busy machine
    // the press may not be there yet, and both are handed on as real.
    if (key->type() == QEvent::KeyRelease) {
        lastReleasedKey_ = key->key();
        lastReleaseTime_ = key->timestamp();
        return false;
    }
    return !key->isAutoRepeat() && key->timestamp() != 0 && key->key() == lastReleasedKey_ &&
           key->timestamp() == lastReleaseTime_;
}

bool KeyGuard::FirstSight(QObject* watched, QKeyEvent* key) {
    // The same event object handed on: from the window to the focused control, or from a
    // control to the control around it.
    bool onward = false;
    if (key == lastEvent_ && key->type() == lastType_ && key->key() == lastKey_ && lastReceiver) {
        if (lastReceiver->isWindowType())
            onward = watched->isWidgetType();
        else if (watched->isWidgetType() && lastReceiver->isWidgetType())
            onward = static_cast<QWidget*>(watched)->isAncestorOf(
                static_cast<QWidget*>(lastReceiver.data()));
    }
    lastEvent_ = key;
    lastType_ = key->type();
    lastKey_ = key->key();
    lastReceiver = watched;
    return !onward;
}

void KeyGuard::StayFirst() {
    KeyGuard& guard = Instance();
    qApp->removeEventFilter(&guard);
    qApp->installEventFilter(&guard);
}

bool KeyGuard::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::WindowActivate) {
        // The accessibility bridge starts looking at keys (to hand them to the screen
        // reader first) once a screen reader is about, after the game's windows have
        // been made: stay ahead of it, so that a key stops the game's speech before the
        // screen reader has been asked about it. Posted, not done while Qt walks its
        // list of filters.
        QMetaObject::invokeMethod(this, &KeyGuard::StayFirst, Qt::QueuedConnection);
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);

    if (watched->isWindowType() && event->spontaneous() && SlippedRepeat(key) &&
        IsBox(QApplication::activeModalWidget()) && AnswersABox(key->key()))
        return true;

    if (key->isAutoRepeat()) {
        // A held key in a box: the press that answered it was the one that counts.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && IsBox(widget->window())) {
            const bool inMessageBox = qobject_cast<QMessageBox*>(widget->window()) != nullptr;
            return inMessageBox || AnswersABox(key->key());
        }
        return false;
    }

    // The bridge hands a key it held back for the screen reader on again as a copy, not
    // from the window system: the original has been seen already.
    const bool copy = watched->isWindowType() && !event->spontaneous();
    if (type == QEvent::KeyPress && FirstSight(watched, key) && !copy)
        StopTheGamesSpeech();
    return false;
}

} // namespace quillow
