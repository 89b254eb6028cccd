// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The puzzle file reader: entries one by one, and the text they decode to.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace quillow {

// Reads entries from a puzzle file, front to back, as far as it is asked and no further.
// An entry runs to the next comma or line end (CR LF, LF or CR); spaces and tabs around
// it are dropped; an entry that starts with a double quote runs to the closing quote,
// commas included, and anything after the closing quote up to the next comma or line end
// is ignored. An empty line is an empty entry. A UTF-8 byte order mark is skipped.
//
// The bytes come from memory or from a file read in chunks of a fixed size, so a reader
// holds at most one chunk and the entry it returns, whatever the file's size. Reading
// when nothing is left raises error 62. An entry longer than the longest puzzle the game
// can hold (LongestEntry characters, counted from the entry's start with its blanks and
// quotes) raises error 6 as soon as that length is passed, without reading the rest of
// its line; an entry that is only skipped has no limit.
//
// Text beyond ASCII is UTF-8 where everything read so far is valid UTF-8, and
// Windows-1252 otherwise.
class PuzzleEntryReader {
public:
    static constexpr qsizetype LongestEntry = 32766;

    explicit PuzzleEntryReader(QByteArray bytes);
    // Reads the open file fd (not closed by the reader) chunk bytes at a time.
    explicit PuzzleEntryReader(int fd, std::size_t chunk = 65536);

    // The next entry, decoded as the bytes read so far tell (see Utf8).
    QString ReadEntry();
    // The next entry as raw bytes.
    std::string ReadEntryBytes();
    // Passes over the next entry without keeping it.
    void SkipEntry();
    bool AtEnd();

    // Whether everything read so far is valid UTF-8 with bytes beyond ASCII.
    bool Utf8() const { return utf8Valid_ && utf8Pending_ == 0 && beyondAscii_; }

private:
    enum class Outcome { Entry, End, TooLong };
    Outcome Next(std::string* out, bool limited);
    int Peek();
    bool Ensure(std::size_t n);
    void Take();
    void Validate(unsigned char c);

    QByteArray memory_;          // the whole file, when reading from memory
    std::vector<char> buffer_;   // the current chunk, when reading from a file
    const char* data_ = nullptr; // the bytes at hand: [pos_, size_)
    std::size_t pos_ = 0;
    std::size_t size_ = 0;
    int fd_ = -1;
    std::size_t chunk_ = 0;
    bool eof_ = false;
    bool started_ = false;    // the byte order mark was looked for
    bool afterComma_ = false; // the last entry ended at a comma: another follows

    // The UTF-8 check over every byte taken so far.
    bool utf8Valid_ = true;
    bool beyondAscii_ = false;
    int utf8Pending_ = 0; // continuation bytes still due
    int utf8Length_ = 0;  // length of the sequence in progress
    char32_t utf8Code_ = 0;

    // Length of the entry in progress: bytes, and UTF-16 units if it is UTF-8.
    qsizetype entryBytes_ = 0;
    qsizetype entryUnits_ = 0;
};

// Decodes bytes of a puzzle file: UTF-8 when utf8, otherwise Windows-1252.
QString DecodePuzzleText(const QByteArray& bytes, bool utf8);
// Whether bytes are valid UTF-8 with bytes beyond ASCII.
bool LooksLikeUtf8(const QByteArray& bytes);

} // namespace quillow
