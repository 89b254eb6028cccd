// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speech server's wire format (SSIP), as our client speaks it: where the server is,
// how a text is written into a SPEAK data block, and how its replies are read, every
// byte of them bounded.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

namespace quillow::ssip {

// The longest reply line taken from the server; a longer one means it is not one.
inline constexpr std::size_t MaxLine = 64 * 1024;
// Lines the server may send between two requests beyond the answer (continuation lines,
// stray notices); more is a flood.
inline constexpr int MaxUnasked = 256;

// Where the server is expected: a Unix socket path, or a host and port.
struct ServerAddress {
    std::string socketPath;
    std::string host;
    std::string port;
    std::string error; // why there is none
};

// The address the desktop's settings give (SPEECHD_ADDRESS first).
ServerAddress DefaultAddress();

// The user's login name, for the client name the server shows.
std::string UserName();

// The text as it goes to the server: UTF-8, every line break as CR LF, a line that starts
// with "." escaped with a second one, no NUL characters, and the closing "." line; empty
// when there is nothing to hear.
QByteArray ForTheWire(const QString& text);

// What waiting on the server came to.
enum class Outcome { Answered, Gone, NoAnswer, Flooded, OverLong, Stopped };

// The server's replies as they come in: at most one incomplete line waits in memory, and
// event notices (which we never ask for) are dropped as they come.
class Replies {
public:
    // Reads what the server has sent so far on fd (never blocking). Answered when the
    // connection is still good.
    Outcome ReadFrom(int fd);
    // The next complete line, event notices (7xx) dropped on the way and counted as
    // unasked. False when no line is complete yet.
    bool TakeLine(std::string& line);
    // What is left after the complete lines: a part of one, and never a long one; and no
    // more unasked lines than the bound.
    Outcome Bounded() const;

    // Lines beyond the answers since the last request.
    void CountUnasked() { ++unasked_; }
    void NewRequest() { unasked_ = 0; }
    // The connection is closed: nothing of it is kept.
    void Clear();

private:
    std::string input_;
    int unasked_ = 0;
};

// A final reply line ("NNN text"; "NNN-" lines go before it): true, with its code.
bool FinalReply(const std::string& line, int& code);

} // namespace quillow::ssip
