// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen reader's speech on Linux: speech-dispatcher, the server that the desktop
// screen reader speaks through, reached over its socket with a small SSIP client. The
// engine behind MakeSpeechDispatcherReader; only its own two source files use this.
//
// The game's thread only hands texts over: a bounded queue in order, read by the engine's
// own thread, which opens the connection and makes every exchange with the server. So a
// slow or stalled server never holds the game.
//
// Texts are queued at the "message" priority (set once per connection), which never cuts
// off the screen reader's own speech; an interrupt cancels only this program's speech.
// A server that is slow but answers within the answer bound is waited for, texts in
// order; one that is gone (no socket, refused, reset, closed), or that leaves a request
// unanswered past the bound, hands the texts to the fallback voice, and is tried again
// in the background every few seconds until it answers.
//
// Every byte from the server is bounded (see SsipWire.h), and a server that sends an
// over-long line or more lines than it was asked for is treated as gone. A text the
// server refuses is spoken by the fallback voice instead.
//
// SpeechDispatcherReader.cpp: the queue, the engine's thread, where each text goes.
// SpeechServerConnection.cpp: reaching the server, its exchanges, losing it.

#include "speech/SpeechEngines.h"
#include "speech/SsipWire.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quillow {

class SpeechDispatcherReader : public IScreenReaderEngine {
public:
    using Clock = std::chrono::steady_clock;

    SpeechDispatcherReader(VoiceMaker fallback, SpeechServerTimes times);
    ~SpeechDispatcherReader() override;

    void SayString(const QString& text, bool interrupt) override;
    void Cancel() noexcept override;
    bool Finish(Clock::time_point deadline) noexcept override;

private:
    using Outcome = ssip::Outcome;

    // One entry of the queue: a text, or a cancel of everything handed over before it.
    struct Item {
        QString text;
        bool cancel = false;
    };

    // ---- the engine's thread (SpeechDispatcherReader.cpp) ----
    void Run();
    bool Stopping();
    void Wake();
    void Gather();
    void Sleep();
    bool TextsToVoice() const;
    bool WaitFor(int fd, short events, std::optional<Clock::time_point> deadline, bool wakeOnPost);
    bool Poll(int fd, short events, std::optional<Clock::time_point> deadline);
    void WhileWaiting(bool serveVoice);
    void SendText();
    void SendCancel();
    void SpeakOnVoice();

    // ---- the connection (SpeechServerConnection.cpp) ----
    Outcome Send(const QByteArray& bytes, Clock::time_point deadline, bool serveVoice);
    Outcome Await(int& code, Clock::time_point deadline, bool serveVoice);
    Clock::time_point Earliest(Clock::time_point deadline, bool serveVoice) const;
    Outcome Exchange(const QByteArray& request, int& code, bool serveVoice);
    void CheckIdleConnection();
    void Connect();
    int OpenSocket(const ssip::ServerAddress& address, std::string& why);
    int ConnectTo(int family, const sockaddr* where, socklen_t size, std::string& why);
    void SpawnServer(const std::string& socketPath);
    void Lost(Outcome outcome, int code);
    static std::string Why(Outcome outcome, int code);
    void Lost(const std::string& why, bool misbehaving = false);
    void CloseConnection();

    VoiceMaker fallback_;
    SpeechServerTimes times_;
    int wake_;

    // Shared with the game's thread.
    std::mutex mutex_;
    std::condition_variable idleChanged_;
    std::deque<Item> posted_;
    std::size_t overflow_ = 0;
    bool stop_ = false;
    bool wakeOnPost_ = false;                 // the thread waits for the game's next text or cancel
    bool idle_ = true;                        // nothing handed over is still in the program
    std::unique_ptr<ISelfVoiceEngine> voice_; // set under the lock, used by the thread

    // The engine's thread only.
    int fd_ = -1;
    ssip::Replies replies_;
    std::deque<Item> pending_;
    bool cancelWanted_ = false;
    bool sentSinceCancel_ = false; // texts of ours may still be speaking at the server
    bool lost_ = false;            // texts go to the voice
    bool reported_ = false;        // the loss has been reported
    bool misbehaved_ = false;      // the server was dropped for flooding: said once only
    bool refusedReported_ = false; // this connection's refusals have been reported
    bool voiceFailed_ = false;
    pid_t spawned_ = -1;
    std::optional<Clock::time_point> lastSpawn_;
    Clock::time_point graceEnd_;
    Clock::time_point nextAttempt_;

    std::thread thread_; // last: starts once everything above exists
};

} // namespace quillow
