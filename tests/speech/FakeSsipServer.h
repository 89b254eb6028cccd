// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small stand-in for the speech server: speaks SSIP on a Unix socket from a thread of
// its own and records what the client asked for, one line per event:
//   client <name>      SET SELF CLIENT_NAME
//   priority <name>    SET SELF PRIORITY
//   cancel <whom>      CANCEL
//   speak <text>       a complete SPEAK message (data lines joined by "\n", dots unescaped)
//   command <line>     anything else (answered 200 OK)

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillow::testing {

class FakeSsipServer {
public:
    enum class Mode {
        Answer, // a well-behaved server
        Silent, // accepts and reads, never answers
        Refuse, // answers every SPEAK with 500
        // After the greeting, sends without end and reads no more: notices, or an endless line.
        FloodNotices,
        FloodEndlessLine,
    };

    explicit FakeSsipServer(Mode mode = Mode::Answer);
    // Listens on the given socket path (a stale socket file there is replaced).
    FakeSsipServer(Mode mode, const std::string& socketPath);
    ~FakeSsipServer();

    // "unix_socket:<path>", the value for SPEECHD_ADDRESS.
    std::string Address() const { return "unix_socket:" + path_; }

    // After answering the n-th SPEAK, hang up and stop listening: the server is gone.
    void HangUpAfterSpeak(int n);
    // After answering the n-th SPEAK, keep reading but never answer again: the server hangs.
    void FallSilentAfterSpeak(int n);
    // Answers everything from now on only after `delay`: a busy server.
    void DelayAnswers(std::chrono::milliseconds delay);
    // A server that hung up listens again on the same socket, answering as at first.
    void ComeBack();

    std::vector<std::string> Events();
    // Waits until at least n events have been recorded, for `limit` at most.
    bool WaitForEvents(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5));
    // When the i-th event (from 0) was recorded: for timing in benchmarks.
    std::chrono::steady_clock::time_point EventTime(std::size_t i);

private:
    void Listen();
    void Serve();
    void ServeClient(int client);
    void Record(std::string event);

    Mode mode_;
    std::string dir_;
    std::string path_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable recorded_;
    std::vector<std::string> events_;
    std::vector<std::chrono::steady_clock::time_point> times_;
    int hangUpAfter_ = 0;
    int silentAfter_ = 0;
    int speaks_ = 0;
    bool comeBack_ = false;
    std::chrono::milliseconds delay_{0};
    std::thread thread_;
};

} // namespace quillow::testing
