// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Captions.h"

#include "sound/modSound.h"
#include "ui/ScreenReaderWatch.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QThread>

#include <algorithm>

namespace quillow {

namespace {

class AccessibleNotice : public QAccessibleWidget {
public:
    explicit AccessibleNotice(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) {}
};

// The label's text, whole however little of it the caption shows. The screen reader asks
// for it when it presents the notification: then the notification has been taken.
class AccessibleNoticeText : public QAccessibleWidget {
public:
    explicit AccessibleNoticeText(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (auto* notice = qobject_cast<Notice*>(widget()->parentWidget())) {
            notice->taken = true;
            return notice->Text();
        }
        return static_cast<QLabel*>(widget())->text();
    }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(Notice::staticMetaObject.className()))
        return new AccessibleNotice(static_cast<QWidget*>(object));
    if (className == QLatin1String(NoticeText::staticMetaObject.className()))
        return new AccessibleNoticeText(static_cast<QLabel*>(object));
    return nullptr;
}

} // namespace

// --- A notice ----------------------------------------------------------------------------

Notice::Notice(QStatusBar* bar) : QWidget(bar) {
    // Installed once the application exists: a factory installed earlier is never asked.
    static const bool installed = [] {
        QAccessible::installFactory(MakeAccessible);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("caption"));
    label_ = new NoticeText(this);
    // A long burst is cut at the window's edge, not let widen the window.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label_->setMinimumWidth(1);
    label_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    bar->setSizeGripEnabled(false);
    bar->addWidget(this, 1);
    Captions::Instance().Add(this);
}

Notice::~Notice() {
    Captions::Instance().Remove(this);
}

void Notice::Show(const QString& text, bool announce) {
    text_ = text;
    // One line shows only the start of a long read-out; laying out all of a puzzle of
    // thousands of letters at every resize would cost the game its pace.
    constexpr int MostShown = 400;
    label_->setText(text.size() > MostShown ? text.left(MostShown) + QChar(0x2026) : text);
    if (!announce)
        return;
    taken = false;
    // Shown anew: the screen reader is told of a notification each time it appears.
    hide();
    show();
}

QString Notice::Text() const {
    return text_;
}

// --- The captions ------------------------------------------------------------------------

Captions& Captions::Instance() {
    static QPointer<Captions> captions;
    if (!captions)
        captions = new Captions;
    return *captions;
}

Captions::Captions() {
    setParent(qApp);
    // No screen reader can hear a window that is drawn nowhere.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        watch_ = new ScreenReaderWatch(this);
    SetReaderNotices(this);
    modSound::SetBeforeWaiting([] { EndSpeechBurst(); });
}

Captions::~Captions() {
    if (ReaderNotices() == this)
        SetReaderNotices(nullptr);
    modSound::SetBeforeWaiting({});
}

bool Captions::ScreenReaderListening() {
    return watch_ != nullptr && watch_->Listening();
}

void Captions::Add(Notice* notice) {
    notices_.insert(notices_.begin(), notice);
}

void Captions::Remove(Notice* notice) {
    notices_.erase(std::remove(notices_.begin(), notices_.end(), notice), notices_.end());
}

void Captions::Present(const QString& burst, bool toReader) {
    history_.append(burst);
    // The window in front speaks (the splash before the main window shows, the About
    // window over it); the main window's caption shows every burst.
    Notice* place = nullptr;
    for (Notice* notice : notices_)
        if (notice->window()->isVisible()) {
            place = notice;
            break;
        }
    if (main_ && main_ != place)
        main_->Show(burst, false);
    if (place) {
        place->Show(burst, toReader);
        place->repaint();
    }
    announced_ = toReader ? place : nullptr;
    emit Said(burst);
}

bool Captions::LetReaderTake(std::chrono::steady_clock::time_point deadline) {
    // The screen reader asks the game for the text; the game answers only from its event
    // loop, so it keeps answering until the text is taken, or the time is up.
    while (announced_ && !announced_->taken) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(2);
    }
    return true;
}

} // namespace quillow
