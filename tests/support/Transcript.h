// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game said, played and showed, in order, as readable lines:
//   say "text"            spoken, interrupt 0
//   say! "text"           spoken with interrupt 1
//   play spin.wav         a sound, waiting for its end
//   play& <app>/X.WAV     a sound in the background (the program's folder shown as <app>)
//   box "Title" info|question|none ok|yesno "text" -> yes|no|ok
//   input "Title" "prompt" -> "answer"
//   error 254             the error report
//   end                   the program ended

#include <QString>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Lets test assertions print texts of the game.
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << text.toStdString();
}
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text << '"';
}

namespace quillow::testing {

class Transcript {
public:
    void Add(std::string line);
    const std::vector<std::string>& Lines() const { return lines_; }
    // The lines added since the last Take (or since the start), and forget them.
    std::vector<std::string> Take();
    void Clear() { lines_.clear(); }
    // Called after each line is added, to look at the game's state at that moment.
    std::function<void(const std::string&)> observer;

private:
    std::vector<std::string> lines_;
};

// The one transcript the recording doubles write to.
Transcript& Recorded();

std::string Utf8(const QString& text);

} // namespace quillow::testing
