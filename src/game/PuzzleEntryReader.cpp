// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/PuzzleEntryReader.h"

#include "game/RuntimeError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace quillow {

namespace {

constexpr char kQuote = '"';

bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}
bool IsLineEnd(int c) {
    return c == '\r' || c == '\n';
}

const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

bool LooksLikeUtf8(const QByteArray& bytes) {
    PuzzleEntryReader reader(bytes);
    while (!reader.AtEnd())
        reader.SkipEntry();
    return reader.Utf8();
}

QString DecodePuzzleText(const QByteArray& bytes, bool utf8) {
    if (utf8)
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        text += (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    }
    return text;
}

PuzzleEntryReader::PuzzleEntryReader(QByteArray bytes)
    : memory_(std::move(bytes)), data_(memory_.constData()),
      size_(static_cast<std::size_t>(memory_.size())), eof_(true) {}

PuzzleEntryReader::PuzzleEntryReader(int fd, std::size_t chunk)
    : buffer_(std::max<std::size_t>(chunk, 1)), data_(buffer_.data()), fd_(fd),
      chunk_(std::max<std::size_t>(chunk, 1)) {}

// Makes n bytes available at pos_ if the file has them; false at its end.
bool PuzzleEntryReader::Ensure(std::size_t n) {
    while (size_ - pos_ < n && !eof_) {
        // Keep the bytes not yet taken, then read one more chunk behind them.
        const std::size_t kept = size_ - pos_;
        if (buffer_.size() < kept + chunk_)
            buffer_.resize(kept + chunk_);
        std::memmove(buffer_.data(), buffer_.data() + pos_, kept);
        pos_ = 0;
        size_ = kept;
        ssize_t got;
        do {
            got = ::read(fd_, buffer_.data() + kept, chunk_);
        } while (got < 0 && errno == EINTR);
        // A read error ends the file like its end would.
        if (got <= 0)
            eof_ = true;
        else
            size_ += static_cast<std::size_t>(got);
        data_ = buffer_.data();
    }
    return size_ - pos_ >= n;
}

int PuzzleEntryReader::Peek() {
    if (!started_) {
        started_ = true;
        // A UTF-8 byte order mark is not part of the first entry.
        if (Ensure(3) && std::memcmp(data_ + pos_, "\xEF\xBB\xBF", 3) == 0)
            for (int i = 0; i < 3; ++i)
                Take();
    }
    if (pos_ == size_ && !Ensure(1)) {
        if (utf8Pending_ > 0)
            utf8Valid_ = false; // the file ends inside a character
        return -1;
    }
    return static_cast<unsigned char>(data_[pos_]);
}

// Takes the byte at pos_, checking it as UTF-8 and counting it into the entry's length.
void PuzzleEntryReader::Take() {
    const auto c = static_cast<unsigned char>(data_[pos_++]);
    ++entryBytes_;
    if (c < 0x80)
        ++entryUnits_;
    else if (c >= 0xF0)
        entryUnits_ += 2; // a character beyond the basic plane takes two units
    else if (c >= 0xC0)
        ++entryUnits_;
    if (utf8Valid_)
        Validate(c);
}

void PuzzleEntryReader::Validate(unsigned char c) {
    if (utf8Pending_ > 0) {
        if ((c & 0xC0) != 0x80) {
            utf8Valid_ = false;
            return;
        }
        utf8Code_ = (utf8Code_ << 6) | (c & 0x3F);
        if (--utf8Pending_ == 0) {
            // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
            if ((utf8Length_ == 3 && utf8Code_ < 0x800) ||
                (utf8Length_ == 4 && (utf8Code_ < 0x10000 || utf8Code_ > 0x10FFFF)) ||
                (utf8Code_ >= 0xD800 && utf8Code_ <= 0xDFFF))
                utf8Valid_ = false;
        }
        return;
    }
    if (c < 0x80)
        return;
    beyondAscii_ = true;
    if (c >= 0xC2 && c <= 0xDF) {
        utf8Pending_ = 1;
        utf8Code_ = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        utf8Pending_ = 2;
        utf8Code_ = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        utf8Pending_ = 3;
        utf8Code_ = c & 0x07;
    } else {
        utf8Valid_ = false;
        return;
    }
    utf8Length_ = utf8Pending_ + 1;
}

// The entry grammar. out null: the entry is passed over and not kept. limited: an entry
// longer than LongestEntry characters ends the read at once with TooLong. The length is
// counted as the entry will be decoded: in UTF-16 units while everything so far is UTF-8,
// in bytes once it is not (Windows-1252 has one character per byte, and a text never
// has more UTF-16 units than bytes).
PuzzleEntryReader::Outcome PuzzleEntryReader::Next(std::string* out, bool limited) {
    if (out)
        out->clear();
    if (Peek() < 0 && !afterComma_)
        return Outcome::End;
    afterComma_ = false;
    entryBytes_ = 0;
    entryUnits_ = 0;
    auto tooLong = [&] {
        return limited && (utf8Valid_ ? entryUnits_ : entryBytes_) > LongestEntry;
    };
    // Takes the byte at hand, keeping it in the entry when keep.
    auto take = [&](bool keep) {
        if (keep && out)
            out->push_back(data_[pos_]);
        Take();
        return !tooLong();
    };

    int c;
    while (IsBlank(c = Peek()))
        if (!take(false))
            return Outcome::TooLong;

    if (c == kQuote) {
        if (!take(false))
            return Outcome::TooLong;
        // A quoted entry ends at its closing quote; one whose closing quote is missing
        // ends with its line, so a forgotten quote cannot swallow the puzzles below it.
        while ((c = Peek()) >= 0 && c != kQuote && !IsLineEnd(c))
            if (!take(true))
                return Outcome::TooLong;
        if (c == kQuote && !take(false))
            return Outcome::TooLong;
        // Text after the closing quote is ignored.
        while ((c = Peek()) >= 0 && c != ',' && !IsLineEnd(c))
            if (!take(false))
                return Outcome::TooLong;
    } else {
        while ((c = Peek()) >= 0 && c != ',' && !IsLineEnd(c))
            if (!take(true))
                return Outcome::TooLong;
        if (out)
            while (!out->empty() && IsBlank(out->back()))
                out->pop_back();
    }

    if (tooLong()) // the end of the file may have told UTF-8 from Windows-1252
        return Outcome::TooLong;

    // The comma or line end that ends the entry is consumed.
    if (c == ',') {
        Take();
        afterComma_ = true;
    } else if (c == '\r') {
        Take();
        if (Peek() == '\n')
            Take();
    } else if (c == '\n') {
        Take();
    }
    return Outcome::Entry;
}

std::string PuzzleEntryReader::ReadEntryBytes() {
    std::string entry;
    switch (Next(&entry, true)) {
    case Outcome::End:
        throw RuntimeError(ErrInputPastEndOfFile);
    case Outcome::TooLong:
        throw RuntimeError(ErrOverflow);
    case Outcome::Entry:
        break;
    }
    return entry;
}

QString PuzzleEntryReader::ReadEntry() {
    const std::string entry = ReadEntryBytes();
    return DecodePuzzleText(QByteArray(entry.data(), static_cast<qsizetype>(entry.size())), Utf8());
}

void PuzzleEntryReader::SkipEntry() {
    if (Next(nullptr, false) == Outcome::End)
        throw RuntimeError(ErrInputPastEndOfFile);
}

bool PuzzleEntryReader::AtEnd() {
    return Peek() < 0 && !afterComma_;
}

} // namespace quillow
