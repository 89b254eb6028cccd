// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeSsipServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace quillow::testing {

// mkdtemp replaces the XXXXXX in the template, so each server gets its own directory and socket
// path. Listen and the stop pipe must both be ready before the thread starts, because Serve polls
// them together.
FakeSsipServer::FakeSsipServer(Mode mode) : mode_(mode) {
    char dir[] = "/tmp/quillow-ssip-XXXXXX";
    if (mkdtemp(dir) == nullptr)
        throw std::runtime_error("no temporary folder");
    dir_ = dir;
    path_ = dir_ + "/speechd.sock";
    Listen();
    if (pipe(stopPipe_) != 0)
        throw std::runtime_error("no pipe");
    // The lambda captures this. The thread leaves Serve only when the stop pipe becomes readable,
    // so the destructor's write to it is what lets join return.
    thread_ = std::thread([this] { Serve(); });
}

FakeSsipServer::FakeSsipServer(Mode mode, const std::string& socketPath)
    : mode_(mode), path_(socketPath) {
    // A leftover socket file at the path would make bind fail. dir_ stays empty on this path, so
    // the destructor removes the socket file but no directory.
    unlink(path_.c_str());
    Listen();
    if (pipe(stopPipe_) != 0)
        throw std::runtime_error("no pipe");
    thread_ = std::thread([this] { Serve(); });
}

// Runs from the constructors and, after a hang-up, from Serve while the mutex is held. address is
// zeroed and at most sun_path minus one bytes are copied, so the path always ends in a zero byte.
// A longer path is cut short rather than copied past the field.
void FakeSsipServer::Listen() {
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0)
        throw std::runtime_error("cannot listen on " + path_);
}

// One byte makes the stop pipe readable. That wakes whichever poll the serving thread is blocked
// in: Serve, ServeClient or the flood loop. listener_ can already be -1 here after a hang-up.
FakeSsipServer::~FakeSsipServer() {
    if (write(stopPipe_[1], "x", 1) < 0)
        std::perror("stop");
    thread_.join();
    if (listener_ >= 0)
        close(listener_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
    unlink(path_.c_str());
    if (!dir_.empty())
        rmdir(dir_.c_str());
}

// Setters lock because the serving thread reads these fields per line.
void FakeSsipServer::DelayAnswers(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

void FakeSsipServer::ComeBack() {
    std::lock_guard lock(mutex_);
    comeBack_ = true;
}

// The check in ServeClient is hangUpAfter_ > 0, so zero or a negative n means never.
void FakeSsipServer::HangUpAfterSpeak(int n) {
    std::lock_guard lock(mutex_);
    hangUpAfter_ = n;
}

void FakeSsipServer::FallSilentAfterSpeak(int n) {
    std::lock_guard lock(mutex_);
    silentAfter_ = n;
}

std::vector<std::string> FakeSsipServer::Events() {
    std::lock_guard lock(mutex_);
    return events_;
}

// The predicate is re-evaluated on every notify_all from Record and on spurious wakeups. The
// result is false when fewer than n events exist once limit has passed.
bool FakeSsipServer::WaitForEvents(std::size_t n, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return recorded_.wait_for(lock, limit, [&] { return events_.size() >= n; });
}

// at() throws std::out_of_range for an event not yet recorded.
std::chrono::steady_clock::time_point FakeSsipServer::EventTime(std::size_t i) {
    std::lock_guard lock(mutex_);
    return times_.at(i);
}

// The time is read before the lock is taken, so waiting for the mutex does not shift the
// timestamp. The notify comes after the lock is released, so waiters can take it at once.
void FakeSsipServer::Record(std::string event) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        times_.push_back(now);
    }
    recorded_.notify_all();
}

// After a hang-up listener_ is -1. The loop then polls only the stop pipe with a 20 ms timeout, so
// a ComeBack request takes effect within about 20 ms. ComeBack clears both thresholds, but speaks_
// keeps counting across the restart.
void FakeSsipServer::Serve() {
    for (;;) {
        if (listener_ < 0) {
            std::lock_guard lock(mutex_);
            if (comeBack_) {
                comeBack_ = false;
                hangUpAfter_ = 0;
                silentAfter_ = 0;
                Listen();
            }
        }
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        // Only fds[0] is passed while there is no listener. A failed poll, such as one interrupted
        // by a signal, is simply retried.
        if (poll(fds, listener_ >= 0 ? 2 : 1, listener_ >= 0 ? -1 : 20) < 0)
            continue;
        // A stop request wins over a waiting connection.
        if (fds[0].revents != 0)
            return;
        if (fds[1].revents != 0) {
            // Clients are served one at a time on this thread. A second connection waits in the
            // backlog until ServeClient returns.
            const int client = accept(listener_, nullptr, nullptr);
            if (client >= 0)
                ServeClient(client);
        }
    }
}

namespace {
bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}
// MSG_NOSIGNAL stops a send to a closed peer from raising SIGPIPE, which would end the process.
// The delay applies before each reply.
void Send(int fd, const std::string& reply, std::chrono::milliseconds delay) {
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
    // The client may be gone already; that is its business.
    if (send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0)
        return;
}
} // namespace

// One client, until it hangs up, the server hangs up or the server is stopped.
void FakeSsipServer::ServeClient(int client) {
    // pending keeps bytes whose CRLF has not arrived yet, so a line split across reads is handled
    // once it is complete. receiving is true between the 230 answer to SPEAK and the lone dot.
    std::string pending;
    bool receiving = false;
    std::vector<std::string> data; // the lines of the message being received
    for (;;) {
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {client, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[0].revents != 0)
            break;
        char buffer[4096];
        const ssize_t got = read(client, buffer, sizeof buffer);
        // Zero means the client hung up; a negative value is a read error. Either one ends this
        // client.
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));

        std::size_t end;
        bool hangUp = false;
        // Every complete line in the buffer is handled in turn. For example,
        // "SPEAK\r\nhi\r\n.\r\n" in one read yields three lines.
        while ((end = pending.find("\r\n")) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            // Silence is decided per line. Once speaks_ reaches silentAfter_ (for example after
            // the 2nd answered SPEAK when n is 2), every later line is only recorded as a command
            // and gets no answer. That includes data lines.
            bool silent = mode_ == Mode::Silent;
            std::chrono::milliseconds delay;
            {
                std::lock_guard lock(mutex_);
                silent = silent || (silentAfter_ > 0 && speaks_ >= silentAfter_);
                delay = delay_;
            }
            if (silent) {
                Record("command " + line);
                continue;
            }
            if (receiving) {
                // With data "a" and "b" the event is "speak a\nb". The 225 reply carries the
                // message number, which is speaks_ after the increment.
                if (line == ".") {
                    receiving = false;
                    std::string message;
                    for (std::size_t i = 0; i < data.size(); ++i)
                        message += (i == 0 ? "" : "\n") + data[i];
                    Record("speak " + message);
                    Send(client,
                         "225-" + std::to_string(++speaks_) + "\r\n225 OK MESSAGE QUEUED\r\n",
                         delay);
                    std::lock_guard lock(mutex_);
                    // This is checked after the reply is sent, so the client gets its 225 before
                    // the server goes away.
                    hangUp = hangUpAfter_ > 0 && speaks_ >= hangUpAfter_;
                } else {
                    // Undoes dot-stuffing: "..x" becomes ".x", and ".." becomes ".".
                    if (StartsWith(line, ".."))
                        line.erase(0, 1);
                    data.push_back(line);
                }
                continue;
            }
            // Matching ignores case, but the recorded arguments keep the client's case. The substr
            // offsets 21, 18 and 7 are the lengths of the matched prefixes.
            std::string upper = line;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (StartsWith(upper, "SET SELF CLIENT_NAME ")) {
                Record("client " + line.substr(21));
                Send(client, "208 OK CLIENT NAME SET\r\n", delay);
            } else if (StartsWith(upper, "SET SELF PRIORITY ")) {
                Record("priority " + line.substr(18));
                Send(client, "202 OK PRIORITY SET\r\n", delay);
                if (mode_ == Mode::FloodNotices || mode_ == Mode::FloodEndlessLine) {
                    std::string flood(64 * 1024, 'x');
                    // In FloodNotices the buffer is overwritten every 8 bytes with a 700 notice
                    // line. In FloodEndlessLine it stays all 'x' with no CRLF anywhere.
                    for (std::size_t i = 0; mode_ == Mode::FloodNotices && i < flood.size(); i += 8)
                        flood.replace(i, 8, "700 X\r\n");
                    // Until the client hangs up or the server is stopped.
                    pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {client, POLLOUT, 0}};
                    // Sends while the socket is writable. Stops when the stop pipe is readable,
                    // poll fails or send fails because the client is gone.
                    while (poll(fds, 2, -1) > 0 && fds[0].revents == 0 &&
                           send(client, flood.data(), flood.size(), MSG_NOSIGNAL) > 0) {
                    }
                    // Leaves only the line loop, with hangUp false. Lines still in pending are
                    // dropped, and the outer loop goes on polling until a stop or an end of
                    // reading.
                    break;
                }
            } else if (StartsWith(upper, "CANCEL ")) {
                Record("cancel " + line.substr(7));
                Send(client, "210 OK CANCELED\r\n", delay);
            } else if (upper == "SPEAK" && mode_ == Mode::Refuse) {
                Send(client, "500 ERR NOT TAKEN\r\n", delay);
            } else if (upper == "SPEAK") {
                receiving = true;
                data.clear();
                Send(client, "230 OK RECEIVING DATA\r\n", delay);
            } else {
                Record("command " + line);
                Send(client, "200 OK\r\n", delay);
            }
        }
        // Closing the listener and unlinking the socket file makes new connections fail. Serve
        // then waits, polling only the stop pipe, until ComeBack is called.
        if (hangUp) {
            close(listener_);
            listener_ = -1;
            unlink(path_.c_str());
            break;
        }
    }
    close(client);
}

} // namespace quillow::testing
