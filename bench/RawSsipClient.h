// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The floor of the speech benchmarks: the fewest exchanges a text can cost on a plain
// blocking socket, with no queue, thread or bounds of ours. It greets the server as the
// game does, then each text is a SPEAK and its data, each waited for until answered.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace quillow::bench {

class RawSsipClient {
public:
    // address: "unix_socket:<path>", as for SPEECHD_ADDRESS.
    explicit RawSsipClient(const std::string& address) {
        const std::string path = address.substr(address.find(':') + 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
        ok_ = connect(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
              Ask("SET SELF CLIENT_NAME \"bench:quillow:raw\"\r\n") &&
              Ask("SET SELF PRIORITY MESSAGE\r\n");
    }
    ~RawSsipClient() { close(fd_); }
    RawSsipClient(const RawSsipClient&) = delete;
    RawSsipClient& operator=(const RawSsipClient&) = delete;

    bool Ok() const { return ok_; }
    // One text with no line break or leading dot, as the game's short texts are.
    bool Speak(const std::string& text) { return Ask("SPEAK\r\n") && Ask(text + "\r\n.\r\n"); }
    // Cancels this client's speech, as the game does at a key press.
    bool Cancel() { return Ask("CANCEL SELF\r\n"); }

private:
    // Sends a request and reads until its final answer line.
    bool Ask(const std::string& request) {
        if (write(fd_, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
            return false;
        for (;;) {
            std::size_t end;
            while ((end = input_.find("\r\n")) != std::string::npos) {
                const bool final = end >= 4 && input_[3] == ' ';
                input_.erase(0, end + 2);
                if (final)
                    return true;
            }
            char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            input_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int fd_ = -1;
    bool ok_ = false;
    std::string input_;
};

} // namespace quillow::bench
