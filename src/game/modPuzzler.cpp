// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/modPuzzler.h"

#include "game/RandomSource.h"
#include "game/RuntimeError.h"
#include "game/Warn.h"
#include "game/modStringFunc.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

QString PuzzleFileDetail(const QString& fileName, const QString& problem) {
    return QStringLiteral("Puzzle file \"%1\": %2").arg(fileName, problem);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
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

namespace modPuzzler {

namespace {

// The count entry's number as a 16-bit whole number: decimal digits with an optional
// sign, or a decimal fraction rounded half to even. Anything else is error 13.
std::int16_t ToCount(const QString& word) {
    bool ok = false;
    const double value = word.toDouble(&ok);
    static const QString allowed = QStringLiteral("+-.0123456789");
    const bool plainNumber =
        ok && !word.isEmpty() &&
        std::all_of(word.begin(), word.end(), [](QChar c) { return allowed.contains(c); });
    if (!plainNumber)
        throw RuntimeError(ErrTypeMismatch);
    return Checked16(static_cast<long long>(std::nearbyint(std::clamp(value, -1e9, 1e9))));
}

const QString kTooLong = QStringLiteral("%1 is longer than the longest puzzle the game can "
                                        "hold (32766 characters)");

// A puzzle file that cannot be opened: error 70 when it may not be read, 76 otherwise.
RuntimeError CannotOpen(const QString& fileName) {
    if (errno == EACCES || errno == EPERM)
        return RuntimeError(ErrPermissionDenied,
                            PuzzleFileDetail(fileName, QStringLiteral("permission denied")));
    return RuntimeError(ErrPathNotFound,
                        PuzzleFileDetail(fileName, QStringLiteral("cannot be opened")));
}

// A puzzle file as the draw knows it: where it is and how reports name it.
struct PuzzleFile {
    std::string path;
    QString name;
};

// Opens a puzzle file for reading; -1 when it is not a regular file (a FIFO or a device
// is never read, and O_NONBLOCK keeps the open itself from waiting on one).
int OpenRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

// Scans one folder: every *.qlz file (ending compared case-blind) must carry the header.
// Appends the folder's files, in byte order of their names. False when the folder
// cannot be opened.
bool ScanFolder(const QString& folder, bool nameWithFolder, std::vector<PuzzleFile>& files) {
    // The list of files is numbered with 16-bit numbers.
    constexpr std::size_t mostFiles = 32767;
    const QByteArray encoded = QFile::encodeName(folder);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(encoded.constData()), closedir);
    if (!dir)
        return false;
    std::string base = encoded.toStdString();
    if (!base.empty() && base.back() != '/')
        base += '/';

    std::vector<PuzzleFile> found;
    std::string entry;
    while (dirent* de = readdir(dir.get())) {
        const std::string_view name(de->d_name);
        if (name.size() < 4)
            continue;
        std::string ending(name.substr(name.size() - 4));
        std::transform(ending.begin(), ending.end(), ending.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (ending != ".qlz" || de->d_type == DT_DIR)
            continue;
        PuzzleFile file{base + std::string(name), {}};
        // Only regular files, links followed: a link to a folder, a broken link, a link
        // loop, a FIFO or a device is passed over like a folder.
        if (de->d_type != DT_REG) {
            struct stat st {};
            if (::stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        file.name = nameWithFolder ? QFile::decodeName(file.path.c_str())
                                   : QFile::decodeName(std::string(name).c_str());
        const FileDescriptor fd(OpenRegularFile(file.path));
        if (fd.get() < 0) {
            if (errno == EISDIR)
                continue; // replaced by something else since the listing
            throw CannotOpen(file.name);
        }
        // Only the first entry is read; the header is short, so one small chunk holds it.
        PuzzleEntryReader reader(fd.get(), 4096);
        bool header = false;
        try {
            header = reader.ReadEntryBytes() == "QUILLOW/PDATA/1.x";
        } catch (const RuntimeError& e) {
            if (e.Number() == ErrInputPastEndOfFile)
                throw RuntimeError(
                    ErrInputPastEndOfFile,
                    PuzzleFileDetail(file.name, QStringLiteral("the file is empty")));
        }
        if (!header)
            throw RuntimeError(
                ErrBadPuzzleFile,
                PuzzleFileDetail(file.name, QStringLiteral("wrong header (the first line must "
                                                           "be \"QUILLOW/PDATA/1.x\")")));
        if (files.size() + found.size() >= mostFiles)
            throw RuntimeError(
                ErrOverflow, QStringLiteral("More than 32767 puzzle files in \"%1\".").arg(folder));
        found.push_back(std::move(file));
    }
    // The listing order only decides which number names which file; sort it so that a
    // draw means the same file on every machine.
    std::sort(found.begin(), found.end(),
              [](const PuzzleFile& a, const PuzzleFile& b) { return a.path < b.path; });
    for (PuzzleFile& file : found)
        files.push_back(std::move(file));
    return true;
}

QString FolderList(const QStringList& folders) {
    QStringList quoted;
    for (const QString& folder : folders)
        quoted << QStringLiteral("\"%1\"").arg(folder);
    return quoted.join(QStringLiteral(" or "));
}

} // namespace

QString UserPuzzleFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/quillow/Puzzles/");
}

PuzzleRecord LoadPuzzle(const QString& puzzleFolder) {
    return LoadPuzzle(QStringList{puzzleFolder});
}

PuzzleRecord LoadPuzzle(const QStringList& puzzleFolders) {
    ReseedFromClock();

    // The scan, folder by folder. The program's folder must be there; the player's own
    // folder is read when it is (and is not the program's folder under another name).
    std::vector<PuzzleFile> files;
    QStringList scanned;
    std::vector<std::string> seen;
    for (qsizetype i = 0; i < puzzleFolders.size(); ++i) {
        const QString& folder = puzzleFolders[i];
        if (folder.isEmpty() && i > 0)
            continue;
        // The player's own folder may be missing; one that is there but cannot be read
        // is said in a line, and the draw goes on without it.
        auto unreadable = [&folder] {
            if (errno != ENOENT && errno != ENOTDIR)
                Warn(QStringLiteral("the puzzle folder \"%1\" cannot be read (%2); its puzzles "
                                    "are left out")
                         .arg(Printable(folder), QString::fromLocal8Bit(std::strerror(errno))));
        };
        char* real = ::realpath(QFile::encodeName(folder).constData(), nullptr);
        const std::string canonical = real ? real : "";
        std::free(real);
        if (i > 0 && canonical.empty()) {
            unreadable();
            continue;
        }
        if (i > 0 && std::find(seen.begin(), seen.end(), canonical) != seen.end())
            continue;
        if (!ScanFolder(folder, i > 0, files)) {
            if (i == 0 && (errno == EACCES || errno == EPERM))
                throw RuntimeError(
                    ErrPermissionDenied,
                    QStringLiteral("Puzzle folder \"%1\": permission denied.").arg(folder));
            if (i == 0)
                throw RuntimeError(ErrPathNotFound,
                                   QStringLiteral("Puzzle folder \"%1\" not found.").arg(folder));
            unreadable();
            continue;
        }
        seen.push_back(canonical);
        scanned << folder;
    }

    // Draw the file.
    const auto n = static_cast<std::int16_t>(files.size());
    if (n == 0)
        throw RuntimeError(
            ErrSubscriptOutOfRange,
            QStringLiteral("No puzzle files (*.qlz) in %1.").arg(FolderList(scanned)));
    const auto k = static_cast<std::int16_t>(std::floor(Randomizer().Next() * n) + 1);
    const PuzzleFile& chosen = files.at(static_cast<std::size_t>(k - 1));
    const QString& fileName = chosen.name;

    const FileDescriptor fd(OpenRegularFile(chosen.path));
    if (fd.get() < 0)
        throw CannotOpen(fileName);
    // Only as far as the drawn entry is read: the header, the category and count
    // entries, the entries before the drawn one, and the drawn one.
    PuzzleEntryReader reader(fd.get());
    auto read = [&](const QString& what, const QString& entryName) {
        try {
            return reader.ReadEntryBytes();
        } catch (const RuntimeError& e) {
            throw RuntimeError(e.Number(), PuzzleFileDetail(fileName, e.Number() == ErrOverflow
                                                                          ? kTooLong.arg(entryName)
                                                                          : what));
        }
    };
    // The keywords are checked on the bytes as Latin-1, one character per byte: spaces
    // and the keywords are ASCII, so the words fall where they fall in the decoded text,
    // and the category can be decoded once the whole read tells UTF-8 from Windows-1252.
    auto latin1 = [](const std::string& bytes) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    };

    PuzzleRecord record;
    read(QStringLiteral("the file ends before its header"), QStringLiteral("the header"));
    const std::string categoryEntry =
        read(QStringLiteral("the file ends before its category entry"),
             QStringLiteral("the category entry"));
    if (modStringFunc::GetWord(latin1(categoryEntry), 1) != QStringLiteral("C"))
        throw RuntimeError(ErrBadPuzzleFile,
                           PuzzleFileDetail(fileName, QStringLiteral("bad category entry (the "
                                                                     "second line must read \"C "
                                                                     "<category>\")")));
    const QString category = modStringFunc::GetFromWord(latin1(categoryEntry), 2);
    // What GetFromWord returns is the end of the entry.
    const std::string categoryBytes =
        categoryEntry.substr(categoryEntry.size() - static_cast<std::size_t>(category.size()));

    ReseedFromClock();

    const std::string countEntry = read(QStringLiteral("the file ends before its count entry"),
                                        QStringLiteral("the count entry"));
    if (modStringFunc::GetWord(latin1(countEntry), 1) != QStringLiteral("TP"))
        throw RuntimeError(ErrBadPuzzleFile,
                           PuzzleFileDetail(fileName, QStringLiteral("bad count entry (the third "
                                                                     "line must read \"TP "
                                                                     "<number of puzzles>\")")));
    std::int16_t count = 0;
    try {
        count = ToCount(modStringFunc::GetWord(latin1(countEntry), 2));
    } catch (const RuntimeError& e) {
        const QByteArray shown(countEntry.data(), static_cast<qsizetype>(countEntry.size()));
        throw RuntimeError(
            e.Number(),
            PuzzleFileDetail(fileName, QStringLiteral("bad count entry (\"%1\" is not "
                                                      "a number from -32768 to 32767)")
                                           .arg(DecodePuzzleText(shown, reader.Utf8()))));
    }

    // Draw the puzzle among the first <count> entries.
    const auto s = static_cast<long long>(std::floor(Randomizer().Next() * count));
    for (long long skipped = 0; skipped < s; ++skipped) {
        try {
            reader.SkipEntry();
        } catch (const RuntimeError& e) {
            throw RuntimeError(e.Number(),
                               PuzzleFileDetail(fileName, QStringLiteral("the file ends before "
                                                                         "puzzle entry %1")
                                                              .arg(skipped + 1)));
        }
    }
    const long long drawn = std::max(s, 0LL) + 1;
    const std::string solution =
        read(QStringLiteral("the file ends before puzzle entry %1").arg(drawn),
             QStringLiteral("puzzle entry %1").arg(drawn));

    const bool utf8 = reader.Utf8();
    auto decode = [utf8](const std::string& bytes) {
        return DecodePuzzleText(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                utf8);
    };
    record.Category = decode(categoryBytes);
    record.Solution = decode(solution);
    // Bytes read after the category may have shown that the file is not UTF-8 after all,
    // which makes the category longer.
    if (record.Category.size() > PuzzleEntryReader::LongestEntry)
        throw RuntimeError(
            ErrOverflow,
            PuzzleFileDetail(fileName, kTooLong.arg(QStringLiteral("the category entry"))));
    if (record.Solution.size() > PuzzleEntryReader::LongestEntry)
        throw RuntimeError(
            ErrOverflow,
            PuzzleFileDetail(fileName, kTooLong.arg(QStringLiteral("puzzle entry %1").arg(drawn))));
    return record;
}

namespace {
// Text positions are 16-bit counters: walking a text of 32767 characters or more
// overflows them.
void CheckTextLength(const QString& text) {
    if (text.size() >= 32767)
        throw RuntimeError(ErrOverflow);
}

// Case mapping one character at a time, so that the text keeps its length. The mappings
// of whole texts may lengthen it ("ß" upper-cases to "SS"), which would put the display
// out of step with the solution: the next reveal would see two lengths and answer
// "ERROR".
template <typename Map> QString MapEachCharacter(const QString& text, Map map) {
    QString result = text;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            const char32_t mapped = map(QChar::surrogateToUcs4(c, text[i + 1]));
            if (QChar::requiresSurrogates(mapped)) {
                result[i] = QChar(QChar::highSurrogate(mapped));
                result[i + 1] = QChar(QChar::lowSurrogate(mapped));
            }
            ++i;
        } else {
            const char32_t mapped = map(c.unicode());
            if (!QChar::requiresSurrogates(mapped))
                result[i] = QChar(static_cast<char16_t>(mapped));
        }
    }
    return result;
}
QString LowerEach(const QString& text) {
    return MapEachCharacter(text, [](char32_t c) { return QChar::toLower(c); });
}
QString UpperEach(const QString& text) {
    return MapEachCharacter(text, [](char32_t c) { return QChar::toUpper(c); });
}

QChar FirstLetterLower(const QString& letter) {
    return letter.isEmpty() ? QChar() : LowerEach(letter.left(1)).front();
}
} // namespace

QString MaskPuzzle(QString Text) {
    CheckTextLength(Text);
    const QString lower = LowerEach(Text);
    QString result;
    result.reserve(lower.size());
    for (const QChar c : lower)
        result += (c.unicode() > 96 && c.unicode() < 123) ? QChar(u'_') : c;
    return result;
}

QString RevealLetter(QString Display, QString Solution, QString Letter) {
    if (Solution.size() != Display.size())
        return QStringLiteral("ERROR");
    CheckTextLength(Solution);
    const QString display = LowerEach(Display);
    const QString solution = LowerEach(Solution);
    const QChar letter = FirstLetterLower(Letter);
    QString result;
    result.reserve(solution.size());
    for (qsizetype i = 0; i < solution.size(); ++i) {
        if (display[i] != u'_')
            result += display[i];
        else if (!letter.isNull() && solution[i] == letter)
            result += letter;
        else
            result += u'_';
    }
    return UpperEach(result);
}

std::int16_t CountLetter(QString Text, QString Letter) {
    CheckTextLength(Text);
    const QString text = LowerEach(Text);
    if (Letter.isEmpty())
        return 0;
    const QChar letter = FirstLetterLower(Letter);
    std::int16_t count = 0;
    for (const QChar c : text)
        if (c == letter)
            count = Add16(count, 1);
    return count;
}

} // namespace modPuzzler
} // namespace quillow
