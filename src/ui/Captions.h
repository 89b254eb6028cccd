// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game says, for every player: each burst is shown as a caption in the window's
// status bar and kept in the history (F9); while a screen reader listens, the caption is
// also the notification that hands the burst to it. The windows' side of IReaderNotices.

#include "speech/ReaderNotices.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class QStatusBar;

namespace quillow {

class ScreenReaderWatch;

// The text of a notice (its own class, so that its accessible interface is ours).
class NoticeText : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// One line of text in a window's status bar. Its accessible role is Notification and it
// holds the text in a label: each time it is shown, the screen reader speaks the label's
// text in its own voice, brailles it, and keeps it in its list of notifications.
class Notice : public QWidget {
    Q_OBJECT
public:
    explicit Notice(QStatusBar* bar);
    ~Notice() override;
    // Shows the text; announce: shown anew, so that the screen reader is told.
    void Show(const QString& text, bool announce);
    QString Text() const;
    QLabel* label() const { return label_; }
    // The screen reader has asked for the text since it was last announced.
    bool taken = true;

private:
    QLabel* label_;
    QString text_; // the whole burst; the caption shows as much as one line can hold
};

class Captions : public QObject, public IReaderNotices {
    Q_OBJECT
public:
    // Made with the first window; lives as long as the application.
    static Captions& Instance();

    bool ScreenReaderListening() override;
    void Present(const QString& burst, bool toReader) override;
    bool LetReaderTake(std::chrono::steady_clock::time_point deadline) override;
    bool Taken() override { return !announced_ || announced_->taken; }

    // Everything said this game, a burst a line, oldest first.
    const QStringList& History() const { return history_; }
    // The notices of the windows, newest first: the first shown one announces.
    void Add(Notice* notice);
    void Remove(Notice* notice);
    // The main window's caption, which shows every burst.
    void SetMain(Notice* notice) { main_ = notice; }

signals:
    void Said(const QString& burst);

private:
    Captions();
    ~Captions() override;

    ScreenReaderWatch* watch_ = nullptr;
    std::vector<Notice*> notices_;
    QPointer<Notice> main_;
    QPointer<Notice> announced_;
    QStringList history_;
};

} // namespace quillow
