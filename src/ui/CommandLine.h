// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line: a few options that answer without starting the game, and
// the ones that change how it looks. Read before any window exists, so that --help and
// --version work without a display and without speaking.

#include <string>

namespace quillow {

struct CommandLine {
    enum class Action {
        Play,    // start the game
        Help,    // print Text on standard output, exit 0
        Version, // print Text on standard output, exit 0
        Error    // print Text (one line) on standard error, exit 2
    };
    Action action = Action::Play;
    bool highContrast = false; // --high-contrast: light text on black
    std::string text;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

} // namespace quillow
