// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puzzle files and the displayed puzzle.
//
// A puzzle file (*.qlz in the Puzzles folder beside the program, or in the player's own
// puzzle folder) is a sequence of
// comma-separated entries: the header "QUILLOW/PDATA/1.x", the category entry
// "C <category>", the count entry "TP <count>", then one puzzle per entry. LoadPuzzle
// checks every file's header, draws a file and then one of its first <count> puzzles.
//
// The display is the puzzle as the player sees it: "_" for every letter a to z still
// hidden, every other character as it stands.

#include "game/PuzzleEntryReader.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace quillow {

struct PuzzleRecord {
    QString Solution; // the puzzle entry exactly as read, in its own case
    QString Category;
};

inline const QString PuzzleHeader = QStringLiteral("QUILLOW/PDATA/1.x");

namespace modPuzzler {

// Lists the puzzle folders, checks the header of every puzzle file in them, draws a file
// among them all and one of its puzzles. The first folder is the program's own and must
// exist; the others (the player's own puzzles) are read when they exist. Files are
// numbered folder by folder, each folder's in byte order of the names. Raises run-time
// errors 6, 9, 13, 62, 76 or 254 (with the file's name and what was wrong) for files
// it cannot use. A name ending in .qlz that is not a regular file (a folder, a FIFO, a
// device, a broken link) is passed over.
PuzzleRecord LoadPuzzle(const QStringList& puzzleFolders);
PuzzleRecord LoadPuzzle(const QString& puzzleFolder);

// Where the player keeps puzzles of their own: quillow/Puzzles/ in the user's data
// folder ($XDG_DATA_HOME, by default ~/.local/share).
QString UserPuzzleFolder();

// The display for Text with every letter a to z (either case) hidden as "_" and every
// other character in lower case.
QString MaskPuzzle(QString Text);

// Display rebuilt with Letter (its first character, case ignored) shown wherever
// Solution has it, in upper case; "ERROR" when Display and Solution differ in length.
QString RevealLetter(QString Display, QString Solution, QString Letter);

// How many characters of Text equal the first character of Letter, case ignored.
std::int16_t CountLetter(QString Text, QString Letter);

} // namespace modPuzzler
} // namespace quillow
