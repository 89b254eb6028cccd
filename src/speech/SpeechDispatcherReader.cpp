// SPDX-License-Identifier: GPL-3.0-or-later
// The screen reader's speech on Linux: speech-dispatcher, the server that the desktop
// screen reader speaks through, reached over its socket with a small SSIP client.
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
// Every byte from the server is bounded: at most one reply line waits in memory, event
// notices (which we never ask for) are dropped as they come, and a server that sends an
// over-long line or more lines than it was asked for is treated as gone. A text the
// server refuses is spoken by the fallback voice instead.

#include "speech/SpeechEngines.h"

#include "game/Warn.h"

#include <libspeechd.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

extern char** environ;

namespace quillow {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Texts waiting at most; a read-out of the longest puzzle fits with room to spare.
constexpr std::size_t MaxQueued = 1 << 17;
// A server that will not start is started again this seldom at most.
constexpr auto SpawnEvery = 30s;
// The longest reply line taken from the server; a longer one means it is not one.
constexpr std::size_t MaxLine = 64 * 1024;
// Lines the server may send between two requests beyond the answer (continuation lines,
// stray notices); more is a flood.
constexpr int MaxUnasked = 256;

// Where the server is expected: a Unix socket path, or a host and port.
struct ServerAddress {
    std::string socketPath;
    std::string host;
    std::string port;
    std::string error; // why there is none
};

ServerAddress DefaultAddress() {
    char* error = nullptr;
    SPDConnectionAddress* address = spd_get_default_address(&error);
    ServerAddress result;
    if (address == nullptr) {
        result.error = error != nullptr ? error : "no speech server address";
    } else if (address->method == SPD_METHOD_UNIX_SOCKET && address->unix_socket_name != nullptr) {
        result.socketPath = address->unix_socket_name;
    } else if (address->method == SPD_METHOD_INET_SOCKET && address->inet_socket_host != nullptr) {
        result.host = address->inet_socket_host;
        result.port = std::to_string(address->inet_socket_port);
    } else {
        result.error = "unsupported speech server address";
    }
    SPDConnectionAddress__free(address);
    std::free(error);
    return result;
}

std::string UserName() {
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "unknown";
}

// The text as it goes to the server: UTF-8, every line break as CR LF, a line that starts
// with "." escaped with a second one, no NUL characters; empty when there is nothing to
// hear.
QByteArray ForTheWire(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    lines.replace(QChar(u'\0'), u' ');
    const QByteArray utf8 = lines.toUtf8();
    if (utf8.trimmed().isEmpty())
        return {};
    QByteArray wire;
    wire.reserve(utf8.size() + 8);
    bool lineStart = true;
    for (char c : utf8) {
        if (c == '\n') {
            wire += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.')
            wire += '.';
        wire += c;
        lineStart = false;
    }
    wire += "\r\n.\r\n";
    return wire;
}

// One entry of the queue: a text, or a cancel of everything handed over before it.
struct Item {
    QString text;
    bool cancel = false;
};

// What waiting on the server came to.
enum class Outcome { Answered, Gone, NoAnswer, Flooded, OverLong, Stopped };

class SpeechDispatcherReader : public IScreenReaderEngine {
public:
    SpeechDispatcherReader(VoiceMaker fallback, SpeechServerTimes times)
        : fallback_(std::move(fallback)), times_(times),
          wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), thread_([this] { Run(); }) {}

    ~SpeechDispatcherReader() override {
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

    void SayString(const QString& text, bool interrupt) override {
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

    void Cancel() noexcept override {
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

    bool Finish(Clock::time_point deadline) noexcept override {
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

private:
    // ---- the engine's thread ----

    void Run() {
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

    bool Stopping() {
        std::lock_guard lock(mutex_);
        return stop_;
    }

    void Wake() {
        const std::uint64_t one = 1;
        if (write(wake_, &one, sizeof one) < 0) {
            // Already woken: the counter is full only if nobody reads it.
        }
    }

    // Takes what the game has handed over. A cancel drops every text before it.
    void Gather() {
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
    void Sleep() {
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

    // Nothing was asked: whatever the server sends now is a notice or out of turn, and
    // is dropped; too much of it, and the server is dropped too.
    void CheckIdleConnection() {
        Outcome outcome = ReadInput();
        std::string line;
        while (outcome == Outcome::Answered && TakeLine(line))
            ++unasked_;
        if (outcome == Outcome::Answered)
            outcome = Bounded();
        if (outcome != Outcome::Answered)
            Lost(outcome, 0);
    }

    // Reads what the server has sent so far. Answered when the connection is still good.
    Outcome ReadInput() {
        char buffer[4096];
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n == 0)
            return Outcome::Gone;
        if (n < 0)
            return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? Outcome::Answered
                                                                             : Outcome::Gone;
        input_.append(buffer, static_cast<std::size_t>(n));
        return Outcome::Answered;
    }

    // The next complete line the server sent, event notices (7xx) dropped on the way and
    // counted as unasked. False when no line is complete yet.
    bool TakeLine(std::string& line) {
        std::size_t end;
        while ((end = input_.find("\r\n")) != std::string::npos) {
            line.assign(input_, 0, end);
            input_.erase(0, end + 2);
            if (line.size() >= 4 && line[0] == '7' && (line[3] == ' ' || line[3] == '-')) {
                ++unasked_;
                continue;
            }
            return true;
        }
        return false;
    }

    // What is left after the complete lines: a part of one, and never a long one.
    Outcome Bounded() const {
        if (unasked_ > MaxUnasked)
            return Outcome::Flooded;
        return input_.size() > MaxLine ? Outcome::OverLong : Outcome::Answered;
    }

    bool TextsToVoice() const { return lost_ || Clock::now() >= graceEnd_; }

    // Polls fd for `events` and the wake-up, until `deadline` (none: forever). True when
    // fd is ready; false on a wake-up or the deadline. Clears the wake-up. With
    // wakeOnPost, a text or cancel handed over meanwhile wakes it too.
    bool WaitFor(int fd, short events, std::optional<Clock::time_point> deadline, bool wakeOnPost) {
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

    bool Poll(int fd, short events, std::optional<Clock::time_point> deadline) {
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
    void WhileWaiting(bool serveVoice) {
        Gather();
        if (serveVoice)
            while (!pending_.empty() && TextsToVoice() && !Stopping())
                SpeakOnVoice();
    }

    Outcome Send(const QByteArray& bytes, Clock::time_point deadline, bool serveVoice) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd_, bytes.constData() + sent,
                                   static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return Outcome::Gone;
            for (;;) {
                if (Stopping())
                    return Outcome::Stopped;
                if (Clock::now() >= deadline)
                    return Outcome::NoAnswer;
                if (WaitFor(fd_, POLLOUT, Earliest(deadline, serveVoice), serveVoice))
                    break;
                WhileWaiting(serveVoice);
            }
        }
        return Outcome::Answered;
    }

    // The next final reply line's code ("NNN text"; "NNN-" lines go before it).
    Outcome Await(int& code, Clock::time_point deadline, bool serveVoice) {
        for (;;) {
            std::string line;
            while (TakeLine(line)) {
                if (line.size() >= 4 && line[3] == ' ') {
                    code = std::atoi(line.substr(0, 3).c_str());
                    return Outcome::Answered;
                }
                ++unasked_; // a line before the answer
            }
            if (const Outcome bounded = Bounded(); bounded != Outcome::Answered)
                return bounded;
            if (Stopping())
                return Outcome::Stopped;
            if (Clock::now() >= deadline)
                return Outcome::NoAnswer;
            if (!WaitFor(fd_, POLLIN, Earliest(deadline, serveVoice), serveVoice)) {
                WhileWaiting(serveVoice);
                continue;
            }
            if (const Outcome read = ReadInput(); read != Outcome::Answered)
                return read;
        }
    }

    // The deadline of a wait, brought forward to the end of the start's grace when texts
    // are waiting for it.
    Clock::time_point Earliest(Clock::time_point deadline, bool serveVoice) const {
        if (serveVoice && !lost_ && !pending_.empty() && graceEnd_ > Clock::now())
            return std::min(deadline, graceEnd_);
        return deadline;
    }

    // One request and its answer; the code, or why there is none.
    Outcome Exchange(const QByteArray& request, int& code, bool serveVoice) {
        const auto deadline = Clock::now() + times_.answer;
        unasked_ = 0;
        Outcome outcome = Send(request, deadline, serveVoice);
        if (outcome == Outcome::Answered)
            outcome = Await(code, deadline, serveVoice);
        return outcome;
    }

    int OpenSocket(const ServerAddress& address, std::string& why) {
        if (!address.socketPath.empty()) {
            sockaddr_un where{};
            where.sun_family = AF_UNIX;
            if (address.socketPath.size() >= sizeof where.sun_path) {
                why = "the speech server's socket path is too long";
                return -1;
            }
            std::strcpy(where.sun_path, address.socketPath.c_str());
            const int fd =
                ConnectTo(AF_UNIX, reinterpret_cast<sockaddr*>(&where), sizeof where, why);
            if (fd < 0)
                why += " at " + address.socketPath;
            return fd;
        }
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found) != 0) {
            why = "cannot find the speech server " + address.host;
            return -1;
        }
        int fd = -1;
        for (addrinfo* a = found; a != nullptr && fd < 0 && !Stopping(); a = a->ai_next)
            fd = ConnectTo(a->ai_family, a->ai_addr, a->ai_addrlen, why);
        freeaddrinfo(found);
        return fd;
    }

    // A connected socket that never blocks, or -1 with why. A connection that takes its
    // time is waited for like an answer, the voice serving texts meanwhile if it may.
    int ConnectTo(int family, const sockaddr* where, socklen_t size, std::string& why) {
        const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            why = "cannot make a socket: " + std::string(std::strerror(errno));
            return -1;
        }
        int error = connect(fd, where, size) == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            const auto deadline = Clock::now() + times_.answer;
            bool ready = false;
            while (!ready && !Stopping() && Clock::now() < deadline) {
                ready = WaitFor(fd, POLLOUT, Earliest(deadline, true), true);
                if (!ready)
                    WhileWaiting(true);
            }
            socklen_t length = sizeof error;
            error = ETIMEDOUT;
            if (ready)
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        }
        if (error == 0)
            return fd;
        why = "cannot reach the speech server: " + std::string(std::strerror(error));
        close(fd);
        return -1;
    }

    // Starts the server the way the desktop does when no address was given, and waits
    // (bounded) for it to be ready. Texts go to the voice meanwhile if they may.
    void SpawnServer(const std::string& socketPath) {
        const std::string pathArg = socketPath;
        const char* argv[] = {"speech-dispatcher",
                              "--spawn",
                              "--communication-method",
                              "unix_socket",
                              "--socket-path",
                              pathArg.c_str(),
                              nullptr};
        // The server's own messages are not the game's: they go nowhere.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        for (int fd : {0, 1, 2})
            posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                             0);
        pid_t pid = -1;
        const int error =
            posix_spawnp(&pid, argv[0], &quiet, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (error != 0)
            return;
        spawned_ = pid;
        const auto deadline = Clock::now() + times_.answer;
        while (Clock::now() < deadline && !Stopping()) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                spawned_ = -1;
                return;
            }
            WaitFor(-1, 0, Earliest(std::min(deadline, Clock::now() + 20ms), true), true);
            WhileWaiting(true);
        }
    }

    void Connect() {
        const ServerAddress address = DefaultAddress();
        std::string why = address.error;
        if (why.empty()) {
            fd_ = OpenSocket(address, why);
            if (fd_ < 0 && !address.socketPath.empty() &&
                std::getenv("SPEECHD_ADDRESS") == nullptr) {
                SpawnServer(address.socketPath);
                if (Stopping())
                    return;
                fd_ = OpenSocket(address, why);
            }
        }
        if (fd_ < 0) {
            Lost(why);
            return;
        }
        // The greeting: who we are, and the priority every text of ours is spoken at.
        const QByteArray name =
            QByteArray("SET SELF CLIENT_NAME \"") + UserName().c_str() + ":quillow:main\"\r\n";
        int code = 0;
        Outcome outcome = Exchange(name, code, true);
        if (outcome == Outcome::Answered && code / 100 == 2)
            outcome = Exchange("SET SELF PRIORITY MESSAGE\r\n", code, true);
        if (outcome == Outcome::Stopped)
            return;
        if (outcome != Outcome::Answered || code / 100 != 2) {
            Lost(outcome, code);
            return;
        }
        if (lost_ && !misbehaved_)
            ReportSpeechEvent(QStringLiteral("Screen reader speech is back"));
        lost_ = false;
        // A server dropped for flooding is said once, not at each of its returns.
        reported_ = misbehaved_;
        refusedReported_ = false;
    }

    void Lost(Outcome outcome, int code) {
        Lost(Why(outcome, code), outcome == Outcome::Flooded || outcome == Outcome::OverLong);
    }

    static std::string Why(Outcome outcome, int code) {
        switch (outcome) {
        case Outcome::Gone:
            return "the speech server closed the connection";
        case Outcome::NoAnswer:
            return "the speech server does not answer";
        case Outcome::Flooded:
            return "the speech server sends more than it is asked for";
        case Outcome::OverLong:
            return "the speech server sends over-long lines";
        default:
            return "the speech server refused the connection (" + std::to_string(code) + ")";
        }
    }

    // The server cannot be used: texts go to the voice, and it is tried again later.
    // misbehaving: it flooded us or sent over-long lines; said on stderr too, and once.
    void Lost(const std::string& why, bool misbehaving = false) {
        CloseConnection();
        nextAttempt_ = Clock::now() + times_.retry;
        lost_ = true;
        if (!reported_) {
            const QString line = QStringLiteral("Screen reader speech lost (") +
                                 QString::fromStdString(why) +
                                 QStringLiteral("), speaking with the self-voicing voice");
            ReportSpeechEvent(line);
            if (misbehaving)
                Warn(line);
        }
        reported_ = true;
        misbehaved_ = misbehaved_ || misbehaving;
    }

    void CloseConnection() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
        sentSinceCancel_ = false;
        input_.clear();
        input_.shrink_to_fit();
    }

    void SendText() {
        Item item = std::move(pending_.front());
        pending_.pop_front();
        const QByteArray wire = ForTheWire(item.text);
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

    void SendCancel() {
        sentSinceCancel_ = false;
        int code = 0;
        const Outcome outcome = Exchange("CANCEL SELF\r\n", code, false);
        if (outcome != Outcome::Answered && outcome != Outcome::Stopped)
            Lost(outcome, code);
    }

    void SpeakOnVoice() {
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
                                  QString::fromUtf8(e.what()) +
                                  QStringLiteral("), speech is dropped"));
            }
        }
        if (!voice_)
            return;
        try {
            voice_->Speak(item.text,
                          ISelfVoiceEngine::SVSFIsNotXML | ISelfVoiceEngine::SVSFlagsAsync);
        } catch (const std::exception& e) {
            ReportSpeechEvent(QStringLiteral("The self-voicing voice dropped a text (") +
                              QString::fromUtf8(e.what()) + QStringLiteral("): '") + item.text +
                              u'\'');
        }
    }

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
    std::string input_;
    std::deque<Item> pending_;
    bool cancelWanted_ = false;
    bool sentSinceCancel_ = false; // texts of ours may still be speaking at the server
    bool lost_ = false;            // texts go to the voice
    bool reported_ = false;        // the loss has been reported
    bool misbehaved_ = false;      // the server was dropped for flooding: said once only
    bool refusedReported_ = false; // this connection's refusals have been reported
    int unasked_ = 0;              // lines beyond the answers since the last request
    bool voiceFailed_ = false;
    pid_t spawned_ = -1;
    std::optional<Clock::time_point> lastSpawn_;
    Clock::time_point graceEnd_;
    Clock::time_point nextAttempt_;

    std::thread thread_; // last: starts once everything above exists
};

} // namespace

std::unique_ptr<IScreenReaderEngine> MakeSpeechDispatcherReader(VoiceMaker fallback,
                                                                SpeechServerTimes times) {
    return std::make_unique<SpeechDispatcherReader>(std::move(fallback), times);
}

} // namespace quillow
