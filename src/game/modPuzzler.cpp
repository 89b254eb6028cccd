#include "game/modPuzzler.h"

#include "game/RandomSource.h"
#include "game/RuntimeError.h"
#include "game/modStringFunc.h"

#include <algorithm>
#include <cmath>
#include <dirent.h>
#include <memory>
#include <vector>

namespace quillow {

namespace {

constexpr char kQuote = '"';
const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The shared entry grammar over a byte range. Returns false when nothing is left.
// afterComma remembers that the previous entry ended at a comma, so an entry (perhaps
// empty) still follows on the same line.
bool ParseEntry(const char* data, std::size_t size, std::size_t& pos, bool& afterComma,
                std::string& out) {
    out.clear();
    if (pos >= size && !afterComma)
        return false;
    afterComma = false;
    while (pos < size && IsBlank(data[pos]))
        ++pos;

    auto consumeLineEnd = [&] {
        if (pos < size && data[pos] == '\r') {
            ++pos;
            if (pos < size && data[pos] == '\n')
                ++pos;
        } else if (pos < size && data[pos] == '\n') {
            ++pos;
        }
    };
    // Ends the entry at the next comma or line end, consuming it.
    auto finishAtSeparator = [&] {
        if (pos < size && data[pos] == ',') {
            ++pos;
            afterComma = true;
        } else {
            consumeLineEnd();
        }
    };

    if (pos < size && data[pos] == kQuote) {
        ++pos;
        // A quoted entry ends at its closing quote; one whose closing quote is missing
        // ends with its line, so a forgotten quote cannot swallow the puzzles below it.
        const std::size_t start = pos;
        while (pos < size && data[pos] != kQuote && !IsLineEnd(data[pos]))
            ++pos;
        out.assign(data + start, pos - start);
        if (pos < size && data[pos] == kQuote)
            ++pos; // the closing quote
        while (pos < size && data[pos] != ',' && !IsLineEnd(data[pos]))
            ++pos; // text after the closing quote is ignored
        finishAtSeparator();
        return true;
    }

    const std::size_t start = pos;
    while (pos < size && data[pos] != ',' && !IsLineEnd(data[pos]))
        ++pos;
    std::size_t end = pos;
    while (end > start && IsBlank(data[end - 1]))
        --end;
    out.assign(data + start, end - start);
    finishAtSeparator();
    return true;
}

// Is the first entry of buffer complete, i.e. ended by a separator we can see?
bool FirstEntryComplete(const std::string& buffer) {
    std::size_t pos = 0;
    while (pos < buffer.size() && IsBlank(buffer[pos]))
        ++pos;
    if (pos < buffer.size() && buffer[pos] == kQuote) {
        pos = buffer.find_first_of("\"\r\n", pos + 1);
        if (pos == std::string::npos)
            return false;
        if (buffer[pos] != kQuote)
            return true; // unclosed: the line end ends it
    }
    return buffer.find_first_of(",\r\n", pos) != std::string::npos;
}

const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString PuzzleFileDetail(const QString& fileName, const QString& problem) {
    return QStringLiteral("Puzzle file \"%1\": %2").arg(fileName, problem);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

bool LooksLikeUtf8(const QByteArray& bytes) {
    bool beyondAscii = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        beyondAscii = true;
        int follow = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + follow >= n)
            return false;
        for (int k = 1; k <= follow; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((follow == 2 && cp < 0x800) || (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return beyondAscii;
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

PuzzleEntryReader::PuzzleEntryReader(QByteArray bytes) : bytes_(std::move(bytes)) {
    if (bytes_.startsWith(kUtf8Bom))
        pos_ = kUtf8Bom.size();
    utf8_ = LooksLikeUtf8(bytes_);
}

std::string PuzzleEntryReader::ReadEntryBytes() {
    std::string entry;
    std::size_t pos = static_cast<std::size_t>(pos_);
    if (!ParseEntry(bytes_.constData(), static_cast<std::size_t>(bytes_.size()), pos, afterComma_,
                    entry))
        throw RuntimeError(ErrInputPastEndOfFile);
    pos_ = static_cast<qsizetype>(pos);
    return entry;
}

QString PuzzleEntryReader::ReadEntry() {
    const std::string entry = ReadEntryBytes();
    return DecodePuzzleText(QByteArray(entry.data(), static_cast<qsizetype>(entry.size())), utf8_);
}

bool PuzzleEntryReader::AtEnd() const {
    return pos_ >= bytes_.size() && !afterComma_;
}

bool PuzzleEntryReader::ReadFirstEntry(std::FILE* file, std::string& entry) {
    std::string buffer;
    char chunk[4096];
    bool eof = false;
    do {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        buffer.append(chunk, got);
        eof = got < sizeof chunk;
    } while (!eof && !FirstEntryComplete(buffer));

    std::size_t pos = buffer.compare(0, 3, kUtf8Bom.constData()) == 0 ? 3 : 0;
    bool afterComma = false;
    return ParseEntry(buffer.data(), buffer.size(), pos, afterComma, entry);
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

} // namespace

PuzzleRecord LoadPuzzle(const QString& puzzleFolder) {
    ReseedFromClock();

    const QByteArray folder = puzzleFolder.toLocal8Bit();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.constData()), closedir);
    if (!dir)
        throw RuntimeError(ErrPathNotFound,
                           QStringLiteral("Puzzle folder \"%1\" not found.").arg(puzzleFolder));
    std::string base = folder.toStdString();
    if (!base.empty() && base.back() != '/')
        base += '/';

    // The scan: every *.qlz file (ending compared case-blind) must carry the header.
    std::vector<std::string> names;
    std::string path;
    std::string entry;
    while (dirent* de = readdir(dir.get())) {
        const std::string_view name(de->d_name);
        if (name.size() < 4)
            continue;
        std::string ending(name.substr(name.size() - 4));
        std::transform(ending.begin(), ending.end(), ending.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (ending != ".qlz")
            continue;
        if (de->d_type == DT_DIR)
            continue;
        path.assign(base).append(name);
        const QString displayName = QString::fromLocal8Bit(name.data(), name.size());
        FilePtr file(std::fopen(path.c_str(), "rb"));
        if (!file)
            throw RuntimeError(ErrPathNotFound,
                               PuzzleFileDetail(displayName, QStringLiteral("cannot be opened")));
        if (!PuzzleEntryReader::ReadFirstEntry(file.get(), entry))
            throw RuntimeError(ErrInputPastEndOfFile,
                               PuzzleFileDetail(displayName, QStringLiteral("the file is empty")));
        if (entry != "QUILLOW/PDATA/1.x")
            throw RuntimeError(
                ErrBadPuzzleFile,
                PuzzleFileDetail(displayName, QStringLiteral("wrong header (the first line must "
                                                             "be \"QUILLOW/PDATA/1.x\")")));
        if (names.size() >= 32767)
            throw RuntimeError(
                ErrOverflow,
                QStringLiteral("More than 32767 puzzle files in \"%1\".").arg(puzzleFolder));
        names.emplace_back(name);
    }
    // The listing order only decides which number names which file; sort it so that a
    // draw means the same file on every machine.
    std::sort(names.begin(), names.end());

    // Draw the file.
    const auto n = static_cast<std::int16_t>(names.size());
    if (n == 0)
        throw RuntimeError(ErrSubscriptOutOfRange,
                           QStringLiteral("No puzzle files (*.qlz) in \"%1\".").arg(puzzleFolder));
    const auto k = static_cast<std::int16_t>(std::floor(Randomizer().Next() * n) + 1);
    const std::string& chosen = names.at(static_cast<std::size_t>(k - 1));
    const QString fileName = QString::fromLocal8Bit(chosen.data(), chosen.size());

    path.assign(base).append(chosen);
    QByteArray bytes;
    {
        FilePtr file(std::fopen(path.c_str(), "rb"));
        if (!file)
            throw RuntimeError(ErrPathNotFound,
                               PuzzleFileDetail(fileName, QStringLiteral("cannot be opened")));
        char chunk[65536];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
            bytes.append(chunk, static_cast<qsizetype>(got));
    }
    PuzzleEntryReader reader(std::move(bytes));
    auto read = [&](const QString& what) {
        try {
            return reader.ReadEntry();
        } catch (const RuntimeError& e) {
            throw RuntimeError(e.Number(), PuzzleFileDetail(fileName, what));
        }
    };

    PuzzleRecord record;
    read(QStringLiteral("the file ends before its header"));
    const QString categoryEntry = read(QStringLiteral("the file ends before its category entry"));
    if (modStringFunc::GetWord(categoryEntry, 1) != QStringLiteral("C"))
        throw RuntimeError(ErrBadPuzzleFile,
                           PuzzleFileDetail(fileName, QStringLiteral("bad category entry (the "
                                                                     "second line must read \"C "
                                                                     "<category>\")")));
    record.Category = modStringFunc::GetFromWord(categoryEntry, 2);

    ReseedFromClock();

    const QString countEntry = read(QStringLiteral("the file ends before its count entry"));
    if (modStringFunc::GetWord(countEntry, 1) != QStringLiteral("TP"))
        throw RuntimeError(ErrBadPuzzleFile,
                           PuzzleFileDetail(fileName, QStringLiteral("bad count entry (the third "
                                                                     "line must read \"TP "
                                                                     "<number of puzzles>\")")));
    std::int16_t count = 0;
    try {
        count = ToCount(modStringFunc::GetWord(countEntry, 2));
    } catch (const RuntimeError& e) {
        throw RuntimeError(
            e.Number(), PuzzleFileDetail(fileName, QStringLiteral("bad count entry (\"%1\" is not "
                                                                  "a number from -32768 to 32767)")
                                                       .arg(countEntry)));
    }

    // Draw the puzzle among the first <count> entries.
    const auto s = static_cast<long long>(std::floor(Randomizer().Next() * count));
    for (long long skipped = 0; skipped < s; ++skipped)
        read(QStringLiteral("the file ends before puzzle entry %1").arg(skipped + 1));
    record.Solution =
        read(QStringLiteral("the file ends before puzzle entry %1").arg(std::max(s, 0LL) + 1));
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
