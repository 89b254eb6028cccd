// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CommandLine.h"

#include "game/Warn.h"

namespace quillow {

namespace {

// The first line of both the help and the version text: with a major version of 1 and a minor of 4
// it reads "Quillow 1.4" and ends in a newline.
std::string VersionLine() {
    return "Quillow " + std::to_string(QUILLOW_VERSION_MAJOR) + "." +
           std::to_string(QUILLOW_VERSION_MINOR) + "\n";
}

// The terms the game is under, after the version line, as GNU programs give them.
const char* const LicenceText =
    "License GPL-3.0-or-later: GNU GPL version 3 or later\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

const char* const HelpText =
    "Usage: quillow [OPTION]...\n"
    "A spoken phrase-guessing game with a spinning wheel, for blind and low-vision\n"
    "players. Every event is spoken through the speech server, marked by a sound and\n"
    "reachable by a key.\n"
    "\n"
    "      --high-contrast  show the game in light text on black (remembered)\n"
    "  -h, --help           print this help and exit\n"
    "  -v, --version        print the version and exit\n"
    "\n"
    "Without an option the game starts. In the game, F1 gives a quick help.\n"
    "The keys, the puzzle files and the environment: man 6 quillow\n";

} // namespace

// Options may come in any order and any number of times; the first argument that is not an option
// ends the reading at once as an Error, even after -h.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            help = true;
        } else if (arg == "-v" || arg == "--version") {
            version = true;
        } else if (arg == "--high-contrast") {
            result.highContrast = true;
        } else {
            // Anything else is a mistake worth a word, not a game started by surprise.
            result.action = CommandLine::Action::Error;
            // An argument beginning with a dash, such as -x, is an unknown option; any other, such
            // as foo, is an unexpected argument; the text is one line for standard error.
            result.text =
                "quillow: " +
                std::string(arg.starts_with('-') ? "unknown option" : "unexpected argument") +
                " '" + Printable(QString::fromLocal8Bit(arg)).toLocal8Bit().toStdString() +
                "' (try 'quillow --help')\n";
            return result;
        }
    }
    // Help wins over version: "-v -h" prints the help, and --high-contrast given with either is
    // still recorded.
    if (help) {
        result.action = CommandLine::Action::Help;
        result.text = VersionLine() + HelpText;
    } else if (version) {
        result.action = CommandLine::Action::Version;
        result.text = VersionLine() + LicenceText;
    }
    // With no options, or only --high-contrast, the action stays Play and the text empty.
    return result;
}

} // namespace quillow
