// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/SsipWire.h"

#include <libspeechd.h>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quillow::ssip {

// Copies whichever form the library's default address takes into plain strings; a missing address,
// or one with another method or a null name, leaves only an error.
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
    // Both the address and the error string are released on every path, once the needed fields
    // have been copied into the result's strings.
    SPDConnectionAddress__free(address);
    std::free(error);
    return result;
}

// Tries the password database entry for the real user first, then $USER, then "unknown".
std::string UserName() {
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
        return entry->pw_name;
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "unknown";
}

QByteArray ForTheWire(const QString& text) {
    QString lines = text;
    // CR LF is folded before lone CRs, so "a\r\nb" becomes one break ("a\nb") and not two.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    lines.replace(QChar(u'\0'), u' ');
    const QByteArray utf8 = lines.toUtf8();
    // Text that is only whitespace gives an empty array, so no data block is written at all.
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
        // Example: ".x\nok" becomes "..x\r\nok\r\n.\r\n", so no line of the text can pass for the
        // closing "." line.
        if (lineStart && c == '.')
            wire += '.';
        wire += c;
        lineStart = false;
    }
    wire += "\r\n.\r\n";
    return wire;
}

Outcome Replies::ReadFrom(int fd) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0)
        return Outcome::Gone;
    if (n < 0)
        return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? Outcome::Answered
                                                                         : Outcome::Gone;
    input_.append(buffer, static_cast<std::size_t>(n));
    return Outcome::Answered;
}

bool Replies::TakeLine(std::string& line) {
    std::size_t end;
    while ((end = input_.find("\r\n")) != std::string::npos) {
        line.assign(input_, 0, end);
        input_.erase(0, end + 2);
        // A 7xx line, whether final or continuation, is counted and skipped, and the loop looks
        // for the next line.
        if (line.size() >= 4 && line[0] == '7' && (line[3] == ' ' || line[3] == '-')) {
            ++unasked_;
            continue;
        }
        return true;
    }
    return false;
}

Outcome Replies::Bounded() const {
    if (unasked_ > MaxUnasked)
        return Outcome::Flooded;
    // After TakeLine only an unfinished line is left in input_, so its size is that line's length
    // so far.
    return input_.size() > MaxLine ? Outcome::OverLong : Outcome::Answered;
}

void Replies::Clear() {
    input_.clear();
    // Also gives back the capacity a long reply made the buffer grow to.
    input_.shrink_to_fit();
}

bool FinalReply(const std::string& line, int& code) {
    if (line.size() < 4 || line[3] != ' ')
        return false;
    // A code that is not digits is read by atoi as 0, and the line still counts as final.
    code = std::atoi(line.substr(0, 3).c_str());
    return true;
}

} // namespace quillow::ssip
