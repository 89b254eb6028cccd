// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first look at every key of the program, in every one of its windows (the main
// window, its message boxes, the input box, the splash and About window), before any
// window or control handles it:
//
// - A key press (a modifier alone included) stops the game's own current and queued
//   speech (seen as the window system hands it over, ahead of every event filter), as a screen
//   reader stops its own speech when the player touches a key. The game and the screen reader are
//   two clients of one speech server, so the screen reader's stop never reaches the game's queue:
//   the game does it itself.
// - Message boxes and the input box ignore the presses and releases that a held key's
//   auto-repeat makes, as the main window does, so a held Return closes one box and not
//   the box that follows it (also a repeat that Qt failed to mark as one).

#include <QObject>

class QKeyEvent;

namespace quillow {

class KeyGuard : public QObject {
    Q_OBJECT
public:
    // Installs a window's own key preview (an application event filter) behind the key
    // guard, so that the guard still sees each key first. Qt asks the filter installed
    // last first; this keeps the guard last.
    static void InstallKeyPreview(QObject* filter);

    // Puts the guard ahead of every other application event filter again.
    static void StayFirst();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyGuard() = default;
    static KeyGuard& Instance();
    // A key event travels from the window to the focused control and up through its
    // parents; this tells its first stop from the later ones.
    bool FirstSight(QObject* watched, QKeyEvent* key);
    // A press that the window system made by repeating a held key, though not marked so.
    bool SlippedRepeat(const QKeyEvent* key);

    const QKeyEvent* lastEvent_ = nullptr;
    int lastType_ = 0;
    int lastKey_ = 0;
    int lastReleasedKey_ = 0;
    quint64 lastReleaseTime_ = 0;
};

} // namespace quillow
