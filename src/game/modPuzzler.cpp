// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/modPuzzler.h"

#include "game/PuzzleFolder.h"
#include "game/RandomSource.h"
#include "game/RuntimeError.h"
#include "game/modStringFunc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace quillow {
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

} // namespace

PuzzleRecord LoadPuzzle(const QString& puzzleFolder) {
    return LoadPuzzle(QStringList{puzzleFolder});
}

PuzzleRecord LoadPuzzle(const QStringList& puzzleFolders) {
    ReseedFromClock();

    const std::vector<PuzzleFile> files = ScanPuzzleFolders(puzzleFolders);

    // Draw the file.
    const auto n = static_cast<std::int16_t>(files.size());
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
