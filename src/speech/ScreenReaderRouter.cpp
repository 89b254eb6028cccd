// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/ReaderNotices.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <algorithm>

namespace quillow {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

IReaderNotices* notices = nullptr;

class ScreenReaderRouter;
ScreenReaderRouter* current = nullptr; // the router of the speech object in use

// How long the game lets the screen reader fetch a notification before it blocks on a
// sound. The reader asks within a few milliseconds when it is idle, within some hundreds
// when it is busy with the player's keys. (Just after the game appears on the bus, the
// reader is busy getting to know it for some seconds, longer than the splash lasts: the
// splash's title is then not fetched, and goes to the speech server once the jingle is
// over.)
constexpr auto TakeTime = 2500ms;
// A notification not fetched in this time (while the game answers) found nobody listening.
constexpr auto HeardTime = 1000ms;

// The texts of a burst as one: a text that ends without a stop gets one, so that the
// reader pauses between them and the caption reads as sentences ("The category is,
// Phrase. The current puzzle is. ...").
QString Joined(const QStringList& texts) {
    QString burst;
    for (const QString& text : texts) {
        if (!burst.isEmpty()) {
            if (!QStringLiteral(".!?:;,").contains(burst.back()))
                burst += u'.';
            burst += u' ';
        }
        burst += text;
    }
    return burst;
}

class ScreenReaderRouter : public IScreenReaderEngine {
public:
    explicit ScreenReaderRouter(std::function<std::unique_ptr<IScreenReaderEngine>()> maker)
        : maker_(std::move(maker)) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Flush(false); });
        heard_.setSingleShot(true);
        QObject::connect(&heard_, &QTimer::timeout, [this] { CheckHeard(); });
        current = this;
    }
    ~ScreenReaderRouter() override {
        if (current == this)
            current = nullptr;
    }

    void SayString(const QString& text, bool interrupt) override {
        const bool reader = notices != nullptr && notices->ScreenReaderListening();
        if (!pending_.isEmpty() && reader != toReader_)
            Flush(true); // the reader came or went: the burst so far goes its own way
        if (!reader)
            Server().SayString(text, interrupt); // the speech server, as it always did
        if (interrupt) {
            // Cut off the game's own earlier speech: what is held back is not said, and
            // the new text need not wait for the reader to finish the last one.
            Drop();
            interrupts_ = true;
        }
        if (text.trimmed().isEmpty())
            return;
        toReader_ = reader;
        pending_.append(text.trimmed());
        // Sent once the game goes back to waiting for the player.
        if (!timer_.isActive())
            timer_.start(0);
    }

    void Cancel() noexcept override {
        Drop();
        if (server_)
            server_->Cancel();
    }

    bool Finish(Clock::time_point deadline) noexcept override {
        const bool shown = Flush(true);
        bool done = true;
        if (shown && notices)
            done = notices->LetReaderTake(deadline);
        if (server_)
            done = server_->Finish(deadline) && done;
        return done;
    }

    // Before the game blocks: the burst goes out, and the reader is let fetch it.
    void EndBurst() {
        if (Flush(false) && notices) {
            heard_.stop();
            notices->LetReaderTake(Clock::now() + TakeTime);
            heard_.start(HeardTime);
        }
    }

private:
    IScreenReaderEngine& Server() {
        if (!server_)
            server_ = maker_();
        if (!server_)
            throw SpeechEngineUnavailable("no speech server engine");
        return *server_;
    }

    // Shows the burst; true when it went to the reader. Unless forced, a burst for the
    // reader waits while the reader is likely still saying the game's previous one.
    bool Flush(bool force) {
        if (pending_.isEmpty())
            return false;
        const auto now = Clock::now();
        if (toReader_ && !force && !interrupts_ && now < readerBusyUntil_) {
            timer_.start(std::chrono::ceil<std::chrono::milliseconds>(readerBusyUntil_ - now));
            return false;
        }
        timer_.stop();
        const QString burst = Joined(pending_);
        const bool toReader = toReader_;
        pending_.clear();
        interrupts_ = false;
        if (toReader) {
            readerBusyUntil_ = now + ReaderTimeFor(burst);
            unheard_ = burst;
            heard_.start(HeardTime);
        }
        if (notices)
            notices->Present(burst, toReader);
        return toReader;
    }

    void CheckHeard() {
        if (!notices || notices->Taken() || unheard_.isEmpty())
            return;
        try {
            Server().SayString(unheard_, false);
        } catch (const std::exception&) {
        }
        unheard_.clear();
    }

    // The player's key (or an interrupt): the reader stops by itself; what was held back
    // is still shown and kept, but not spoken.
    void Drop() {
        timer_.stop();
        heard_.stop();
        unheard_.clear();
        readerBusyUntil_ = {};
        if (!pending_.isEmpty() && notices)
            notices->Present(Joined(pending_), false);
        pending_.clear();
        interrupts_ = false;
    }

    std::function<std::unique_ptr<IScreenReaderEngine>()> maker_;
    std::unique_ptr<IScreenReaderEngine> server_;
    QStringList pending_;
    bool toReader_ = false;
    bool interrupts_ = false;
    Clock::time_point readerBusyUntil_{};
    QTimer timer_;
    QString unheard_; // the last notification, until the reader has fetched it
    QTimer heard_;
};

} // namespace

void SetReaderNotices(IReaderNotices* value) {
    notices = value;
}
IReaderNotices* ReaderNotices() {
    return notices;
}

void EndSpeechBurst() {
    if (current)
        current->EndBurst();
}

std::chrono::milliseconds ReaderTimeFor(const QString& burst) {
    // The screen reader's usual rate is some fifteen characters a second; a little slower
    // here, so that a burst is never cut off for want of a few milliseconds.
    return 300ms + 75ms * static_cast<int>(burst.size());
}

std::unique_ptr<IScreenReaderEngine>
MakeScreenReaderRouter(std::function<std::unique_ptr<IScreenReaderEngine>()> speechServer) {
    return std::make_unique<ScreenReaderRouter>(std::move(speechServer));
}

} // namespace quillow
