#pragma once
// Puzzle files and the displayed puzzle.
//
// A puzzle file (*.qlz in the Puzzles folder beside the program) is a sequence of
// comma-separated entries: the header "QUILLOW/PDATA/1.x", the category entry
// "C <category>", the count entry "TP <count>", then one puzzle per entry. LoadPuzzle
// checks every file's header, draws a file and then one of its first <count> puzzles.
//
// The display is the puzzle as the player sees it: "_" for every letter a to z still
// hidden, every other character as it stands.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <string>

namespace quillow {

struct PuzzleRecord {
    QString Solution; // the puzzle entry exactly as read, in its own case
    QString Category;
};

inline const QString PuzzleHeader = QStringLiteral("QUILLOW/PDATA/1.x");

// Reads entries from the bytes of a puzzle file. An entry runs to the next comma or
// line end (CR LF, LF or CR); spaces and tabs around it are dropped; an entry that
// starts with a double quote runs to the closing quote, commas included, and anything
// after the closing quote up to the next comma or line end is ignored. An empty line
// is an empty entry. Reading when nothing is left raises error 62.
class PuzzleEntryReader {
public:
    explicit PuzzleEntryReader(QByteArray bytes);

    // The next entry, decoded as Windows-1252, or as UTF-8 where the whole file is valid
    // UTF-8 with bytes beyond ASCII.
    QString ReadEntry();
    // The next entry as raw bytes.
    std::string ReadEntryBytes();
    bool AtEnd() const;

    // Reads just the first entry of a file, touching as little of it as possible.
    // Returns false when the file is empty (no entry to read).
    static bool ReadFirstEntry(std::FILE* file, std::string& entry);

private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
    bool afterComma_ = false;
    bool utf8_ = false;
};

// Decodes bytes of a puzzle file: UTF-8 where valid with bytes beyond ASCII, otherwise
// Windows-1252.
QString DecodePuzzleText(const QByteArray& bytes, bool utf8);
bool LooksLikeUtf8(const QByteArray& bytes);

namespace modPuzzler {

// Lists puzzleFolder, checks the header of every puzzle file, draws a file and one of
// its puzzles. Raises run-time errors 6, 9, 13, 62, 76 or 254 (with the file's name and
// what was wrong) for a folder it cannot use.
PuzzleRecord LoadPuzzle(const QString& puzzleFolder);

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
