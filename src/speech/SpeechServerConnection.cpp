// SPDX-License-Identifier: GPL-3.0-or-later
// The connection to the speech server, on the engine's thread: the socket at the
// desktop's address (a connection that takes its time is waited for like an answer), the
// server started the way the desktop does when no address was given, the greeting, each
// request and its bounded answer, and what happens when the server is lost: texts go to
// the fallback voice, it is said once, and the server is tried again later.

#include "speech/SpeechDispatcherReader.h"

#include "game/Warn.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <spawn.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace quillow {

namespace {

using namespace std::chrono_literals;

// A server that will not start is started again this seldom at most.
constexpr auto SpawnEvery = 30s;

} // namespace

SpeechDispatcherReader::Outcome
SpeechDispatcherReader::Send(const QByteArray& bytes, Clock::time_point deadline, bool serveVoice) {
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
SpeechDispatcherReader::Outcome SpeechDispatcherReader::Await(int& code, Clock::time_point deadline,
                                                              bool serveVoice) {
    for (;;) {
        std::string line;
        while (replies_.TakeLine(line)) {
            if (ssip::FinalReply(line, code))
                return Outcome::Answered;
            replies_.CountUnasked(); // a line before the answer
        }
        if (const Outcome bounded = replies_.Bounded(); bounded != Outcome::Answered)
            return bounded;
        if (Stopping())
            return Outcome::Stopped;
        if (Clock::now() >= deadline)
            return Outcome::NoAnswer;
        if (!WaitFor(fd_, POLLIN, Earliest(deadline, serveVoice), serveVoice)) {
            WhileWaiting(serveVoice);
            continue;
        }
        if (const Outcome read = replies_.ReadFrom(fd_); read != Outcome::Answered)
            return read;
    }
}

// The deadline of a wait, brought forward to the end of the start's grace when texts
// are waiting for it.
SpeechDispatcherReader::Clock::time_point
SpeechDispatcherReader::Earliest(Clock::time_point deadline, bool serveVoice) const {
    if (serveVoice && !lost_ && !pending_.empty() && graceEnd_ > Clock::now())
        return std::min(deadline, graceEnd_);
    return deadline;
}

// One request and its answer; the code, or why there is none.
SpeechDispatcherReader::Outcome SpeechDispatcherReader::Exchange(const QByteArray& request,
                                                                 int& code, bool serveVoice) {
    const auto deadline = Clock::now() + times_.answer;
    replies_.NewRequest();
    Outcome outcome = Send(request, deadline, serveVoice);
    if (outcome == Outcome::Answered)
        outcome = Await(code, deadline, serveVoice);
    return outcome;
}

// Nothing was asked: whatever the server sends now is a notice or out of turn, and
// is dropped; too much of it, and the server is dropped too.
void SpeechDispatcherReader::CheckIdleConnection() {
    Outcome outcome = replies_.ReadFrom(fd_);
    std::string line;
    while (outcome == Outcome::Answered && replies_.TakeLine(line))
        replies_.CountUnasked();
    if (outcome == Outcome::Answered)
        outcome = replies_.Bounded();
    if (outcome != Outcome::Answered)
        Lost(outcome, 0);
}

int SpeechDispatcherReader::OpenSocket(const ssip::ServerAddress& address, std::string& why) {
    if (!address.socketPath.empty()) {
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        if (address.socketPath.size() >= sizeof where.sun_path) {
            why = "the speech server's socket path is too long";
            return -1;
        }
        std::strcpy(where.sun_path, address.socketPath.c_str());
        const int fd = ConnectTo(AF_UNIX, reinterpret_cast<sockaddr*>(&where), sizeof where, why);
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
int SpeechDispatcherReader::ConnectTo(int family, const sockaddr* where, socklen_t size,
                                      std::string& why) {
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
void SpeechDispatcherReader::SpawnServer(const std::string& socketPath) {
    const std::string pathArg = socketPath;
    const char* argv[] = {
        "speech-dispatcher", "--spawn", "--communication-method", "unix_socket", "--socket-path",
        pathArg.c_str(),     nullptr};
    // The server's own messages are not the game's: they go nowhere.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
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

void SpeechDispatcherReader::Connect() {
    const ssip::ServerAddress address = ssip::DefaultAddress();
    std::string why = address.error;
    if (why.empty()) {
        fd_ = OpenSocket(address, why);
        if (fd_ < 0 && !address.socketPath.empty() && std::getenv("SPEECHD_ADDRESS") == nullptr &&
            (!lastSpawn_ || Clock::now() - *lastSpawn_ >= SpawnEvery)) {
            lastSpawn_ = Clock::now();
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
        QByteArray("SET SELF CLIENT_NAME \"") + ssip::UserName().c_str() + ":quillow:main\"\r\n";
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

void SpeechDispatcherReader::Lost(Outcome outcome, int code) {
    Lost(Why(outcome, code), outcome == Outcome::Flooded || outcome == Outcome::OverLong);
}

std::string SpeechDispatcherReader::Why(Outcome outcome, int code) {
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
void SpeechDispatcherReader::Lost(const std::string& why, bool misbehaving) {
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

void SpeechDispatcherReader::CloseConnection() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    sentSinceCancel_ = false;
    replies_.Clear();
}

} // namespace quillow
