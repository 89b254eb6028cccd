// SPDX-License-Identifier: GPL-3.0-or-later
// The speech-dispatcher engine's queue and thread: what the game hands over, the order
// the engine's thread works in, its waits, and where each text goes (the server, or the
// fallback voice). The connection itself is in SpeechServerConnection.cpp.

#include "speech/SpeechDispatcherReader.h"

#include "game/Warn.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillow {

namespace {

using namespace std::chrono_literals;

// Texts waiting at most; a read-out of the longest puzzle fits with room to spare.
constexpr std::size_t MaxQueued = 1 << 17;

} // namespace

SpeechDispatcherReader::SpeechDispatcherReader(VoiceMaker fallback, SpeechServerTimes times)
    : fallback_(std::move(fallback)), times_(times), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      thread_([this] { Run(); }) {}

SpeechDispatcherReader::~SpeechDispatcherReader() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    Wake();
    thread_.join();
    CloseConnection();
    close(wake_);
    if (spawned_ > 0)
        waitpid(spawned_, nullptr, WNOHANG);
}

void SpeechDispatcherReader::SayString(const QString& text, bool interrupt) {
    {
        std::lock_guard lock(mutex_);
        if (interrupt)
            posted_.push_back({{}, true});
        if (posted_.size() >= MaxQueued) {
            ++overflow_;
            return;
        }
        posted_.push_back({text, false});
        idle_ = false;
        if (!wakeOnPost_)
            return;
        wakeOnPost_ = false;
    }
    Wake();
}

void SpeechDispatcherReader::Cancel() noexcept {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back({{}, true});
        idle_ = false;
        if (!wakeOnPost_)
            return;
        wakeOnPost_ = false;
    }
    Wake();
}

bool SpeechDispatcherReader::Finish(Clock::time_point deadline) noexcept {
    ISelfVoiceEngine* voice = nullptr;
    {
        std::unique_lock lock(mutex_);
        if (!idleChanged_.wait_until(lock, deadline, [this] { return idle_; }))
            return false;
        voice = voice_.get();
    }
    if (voice == nullptr)
        return true;
    try {
        while (voice->RunningState() != ISelfVoiceEngine::SRSEDone) {
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
    } catch (const std::exception&) {
    }
    return true;
}

// ---- the engine's thread ----

void SpeechDispatcherReader::Run() {
    const auto start = Clock::now();
    graceEnd_ = start + times_.startGrace;
    nextAttempt_ = start;
    while (!Stopping()) {
        Gather();
        if (fd_ < 0 && Clock::now() >= nextAttempt_) {
            Connect();
            continue;
        }
        if (cancelWanted_) {
            cancelWanted_ = false;
            // Every key press asks; the server hears it only when something of ours
            // may still be speaking there.
            if (fd_ >= 0 && sentSinceCancel_)
                SendCancel();
            if (voice_)
                voice_->SkipAll();
            continue;
        }
        if (!pending_.empty()) {
            if (fd_ >= 0) {
                SendText();
                continue;
            }
            if (TextsToVoice()) {
                SpeakOnVoice();
                continue;
            }
        }
        Sleep();
    }
}

bool SpeechDispatcherReader::Stopping() {
    std::lock_guard lock(mutex_);
    return stop_;
}

void SpeechDispatcherReader::Wake() {
    const std::uint64_t one = 1;
    if (write(wake_, &one, sizeof one) < 0) {
        // Already woken: the counter is full only if nobody reads it.
    }
}

// Takes what the game has handed over. A cancel drops every text before it.
void SpeechDispatcherReader::Gather() {
    std::deque<Item> taken;
    std::size_t overflow = 0;
    {
        std::lock_guard lock(mutex_);
        taken.swap(posted_);
        overflow = std::exchange(overflow_, 0);
    }
    for (Item& item : taken) {
        if (item.cancel) {
            pending_.clear();
            cancelWanted_ = true;
        } else if (pending_.size() < MaxQueued) {
            pending_.push_back(std::move(item));
        } else {
            ++overflow;
        }
    }
    if (overflow > 0)
        ReportSpeechEvent(QStringLiteral("Speech queue full, %1 texts dropped").arg(overflow));
}

// Nothing to do now: waits for the game, the next connection attempt or the end of
// the start's grace.
void SpeechDispatcherReader::Sleep() {
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty() && posted_.empty() && !idle_) {
            idle_ = true;
            idleChanged_.notify_all();
        }
    }
    std::optional<Clock::time_point> until;
    if (fd_ < 0)
        until = nextAttempt_;
    if (!pending_.empty() && !lost_)
        until = until ? std::min(*until, graceEnd_) : graceEnd_;
    // An idle connection is watched too, so that a server that goes away between
    // texts is noticed at once rather than at the next text.
    if (WaitFor(fd_, POLLIN, until, true))
        CheckIdleConnection();
}

bool SpeechDispatcherReader::TextsToVoice() const {
    return lost_ || Clock::now() >= graceEnd_;
}

// Polls fd for `events` and the wake-up, until `deadline` (none: forever). True when
// fd is ready; false on a wake-up or the deadline. Clears the wake-up. With
// wakeOnPost, a text or cancel handed over meanwhile wakes it too.
bool SpeechDispatcherReader::WaitFor(int fd, short events,
                                     std::optional<Clock::time_point> deadline, bool wakeOnPost) {
    if (wakeOnPost) {
        std::lock_guard lock(mutex_);
        if (!posted_.empty() || stop_)
            return false;
        wakeOnPost_ = true;
    }
    const bool ready = Poll(fd, events, deadline);
    if (wakeOnPost) {
        std::lock_guard lock(mutex_);
        wakeOnPost_ = false;
    }
    return ready;
}

bool SpeechDispatcherReader::Poll(int fd, short events, std::optional<Clock::time_point> deadline) {
    pollfd fds[2] = {{wake_, POLLIN, 0}, {fd, events, 0}};
    int timeout = -1;
    if (deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
        timeout = static_cast<int>(std::max<std::int64_t>(0, left.count() + 1));
    }
    const int n = poll(fds, fd >= 0 ? 2 : 1, timeout);
    if (n <= 0)
        return false;
    if (fds[0].revents != 0) {
        std::uint64_t count = 0;
        if (read(wake_, &count, sizeof count) < 0) {
            // Nothing to clear.
        }
    }
    return fd >= 0 && fds[1].revents != 0;
}

// While the server keeps a request waiting: texts go on to the voice only when the
// server has not yet been had (at start after the grace, or after a loss).
void SpeechDispatcherReader::WhileWaiting(bool serveVoice) {
    Gather();
    if (serveVoice)
        while (!pending_.empty() && TextsToVoice() && !Stopping())
            SpeakOnVoice();
}

void SpeechDispatcherReader::SendText() {
    Item item = std::move(pending_.front());
    pending_.pop_front();
    const QByteArray wire = ssip::ForTheWire(item.text);
    if (wire.isEmpty())
        return; // nothing to hear
    int code = 0;
    Outcome outcome = Exchange("SPEAK\r\n", code, false);
    bool refused = outcome == Outcome::Answered && code != 230;
    if (outcome == Outcome::Answered && code == 230) {
        outcome = Exchange(wire, code, false);
        sentSinceCancel_ = true;
        refused = outcome == Outcome::Answered && code / 100 != 2;
    }
    if (outcome == Outcome::Stopped)
        return;
    if (refused) {
        // Not spoken there: the voice says it, and the player hears every text.
        if (!refusedReported_) {
            const QString line =
                QStringLiteral("The speech server refused texts (%1), speaking them with "
                               "the self-voicing voice")
                    .arg(code);
            ReportSpeechEvent(line);
            Warn(line);
            refusedReported_ = true;
        }
        pending_.push_front(std::move(item));
        SpeakOnVoice();
        if (code == 230) // it stayed waiting for data it will not get: start afresh
            Lost("the speech server answered out of turn");
        return;
    }
    if (outcome == Outcome::Answered)
        return;
    // Not taken: the voice says it, once, in its place.
    pending_.push_front(std::move(item));
    Lost(outcome, code);
}

void SpeechDispatcherReader::SendCancel() {
    sentSinceCancel_ = false;
    int code = 0;
    const Outcome outcome = Exchange("CANCEL SELF\r\n", code, false);
    if (outcome != Outcome::Answered && outcome != Outcome::Stopped)
        Lost(outcome, code);
}

void SpeechDispatcherReader::SpeakOnVoice() {
    Item item = std::move(pending_.front());
    pending_.pop_front();
    if (item.text.trimmed().isEmpty())
        return;
    if (!voice_ && !voiceFailed_) {
        try {
            auto voice = fallback_ ? fallback_() : nullptr;
            if (!voice)
                throw SpeechEngineUnavailable("no voice");
            std::lock_guard lock(mutex_);
            voice_ = std::move(voice);
        } catch (const std::exception& e) {
            voiceFailed_ = true;
            ReportSpeechEvent(QStringLiteral("Self-voicing voice lost too (") +
                              QString::fromUtf8(e.what()) + QStringLiteral("), speech is dropped"));
        }
    }
    if (!voice_)
        return;
    try {
        voice_->Speak(item.text, ISelfVoiceEngine::SVSFIsNotXML | ISelfVoiceEngine::SVSFlagsAsync);
    } catch (const std::exception& e) {
        ReportSpeechEvent(QStringLiteral("The self-voicing voice dropped a text (") +
                          QString::fromUtf8(e.what()) + QStringLiteral("): '") + item.text + u'\'');
    }
}

std::unique_ptr<IScreenReaderEngine> MakeSpeechDispatcherReader(VoiceMaker fallback,
                                                                SpeechServerTimes times) {
    return std::make_unique<SpeechDispatcherReader>(std::move(fallback), times);
}

} // namespace quillow
