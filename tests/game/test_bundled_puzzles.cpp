// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzle files that ship with the game: each must load, hold what its count entry
// says, and every puzzle in it must be reachable by the draw.

#include "support/Doubles.h"

#include "game/RuntimeError.h"
#include "game/modPuzzler.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;

namespace {

// The folder of shipped puzzle files, fixed when the tests are built through the
// QUILLOW_PUZZLE_DIR definition.
const QString kFolder = QStringLiteral(QUILLOW_PUZZLE_DIR);

// A file read apart from LoadPuzzle, so the draw test can compare the loader's record with what
// the file holds; fields left at their defaults (empty, count 0) mark a part that could not be
// read, and the assertions then report it.
struct BundledFile {
    QString name;
    QByteArray bytes;
    QString category;
    int count = 0;
    QStringList puzzles; // every entry after the count entry
};

QStringList PuzzleFileNames() {
    // After the re-sort below, index k-1 of the list is the file the loader numbers k.
    QStringList names = QDir(kFolder).entryList({"*.qlz"}, QDir::Files, QDir::Name);
    // LoadPuzzle numbers the files in byte order of their names.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toLocal8Bit() < b.toLocal8Bit(); });
    return names;
}

BundledFile ReadBundled(const QString& name) {
    BundledFile file;
    file.name = name;
    QFile f(QDir(kFolder).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return file;
    file.bytes = f.readAll();
    PuzzleEntryReader reader(file.bytes);
    // A file that fails to open comes back with no bytes, and one with the wrong header with no
    // category and count 0, so EveryFileIsWellFormed flags both.
    if (reader.ReadEntry() != PuzzleHeader)
        return file;
    const QString category = reader.ReadEntry();
    if (category.startsWith("C "))
        file.category = category.mid(2);
    const QString count = reader.ReadEntry();
    if (count.startsWith("TP "))
        file.count = count.mid(3).toInt();
    while (!reader.AtEnd())
        file.puzzles << reader.ReadEntry();
    return file;
}

// Capitals A to Z, blank, apostrophe, hyphen, ampersand and comma only, with no blank at either
// end: "ROCK & ROLL" passes, while "Rock", " A" and an empty entry fail.
bool AllowedPuzzleText(const QString& text) {
    for (const QChar c : text) {
        const bool letter = c >= u'A' && c <= u'Z';
        if (!letter && !QStringLiteral(" '-&,").contains(c))
            return false;
    }
    return !text.isEmpty() && text.front() != u' ' && text.back() != u' ';
}

} // namespace

TEST(BundledPuzzles, EveryFileIsWellFormed) {
    for (const QString& name : PuzzleFileNames()) {
        SCOPED_TRACE(name.toStdString());
        const BundledFile file = ReadBundled(name);
        ASSERT_FALSE(file.bytes.isEmpty());

        // Every line, the last included, ends in CR LF; no lone CR or LF anywhere.
        EXPECT_TRUE(file.bytes.endsWith("\r\n"));
        // Equal counts of CR and of CR LF leave no CR outside a pair; the next line does the same
        // for LF.
        EXPECT_EQ(file.bytes.count('\r'), file.bytes.count("\r\n"));
        EXPECT_EQ(file.bytes.count('\n'), file.bytes.count("\r\n"));
        // The category entry must follow the header directly.
        EXPECT_TRUE(file.bytes.startsWith(PuzzleHeader.toLatin1() + "\r\nC "));

        EXPECT_FALSE(file.category.trimmed().isEmpty());
        EXPECT_EQ(file.count, file.puzzles.size()) << "count entry disagrees with the puzzles";
        EXPECT_GE(file.puzzles.size(), 30);
        for (const QString& puzzle : file.puzzles) {
            EXPECT_TRUE(AllowedPuzzleText(puzzle)) << '"' << puzzle.toStdString() << '"';
            EXPECT_LE(puzzle.size(), 40) << puzzle.toStdString();
            // Runs of blanks count as one gap, so "A  B" is two words.
            const qsizetype words = puzzle.split(u' ', Qt::SkipEmptyParts).size();
            EXPECT_TRUE(words >= 2 && words <= 6) << puzzle.toStdString();
        }
        // removeDuplicates returns how many it dropped, so zero means no puzzle repeats within the
        // file; it works on a copy because file is const.
        EXPECT_EQ(QStringList(file.puzzles).removeDuplicates(), 0);
    }
}

// Six categories or more, each its own, and a quoted puzzle that keeps its commas.
TEST(BundledPuzzles, TheSetAsAWhole) {
    QStringList categories;
    int withComma = 0;
    for (const QString& name : PuzzleFileNames()) {
        const BundledFile file = ReadBundled(name);
        categories << file.category;
        for (const QString& puzzle : file.puzzles)
            withComma += puzzle.contains(u',');
    }
    EXPECT_GE(categories.size(), 6);
    EXPECT_EQ(categories.removeDuplicates(), 0);
    EXPECT_GE(withComma, 1);
}

TEST(BundledPuzzles, EveryPuzzleCanBeDrawn) {
    Doubles doubles;
    const QStringList names = PuzzleFileNames();
    const int n = static_cast<int>(names.size());
    // Each file k of n and each puzzle s within it is drawn once, the first draw choosing the file
    // and the second the puzzle.
    for (int k = 1; k <= n; ++k) {
        const BundledFile file = ReadBundled(names[k - 1]);
        for (int s = 1; s <= file.count; ++s) {
            doubles.random.draws = {DrawFor(k, n), DrawFor(s, file.count)};
            PuzzleRecord record;
            try {
                record = modPuzzler::LoadPuzzle(kFolder);
            } catch (const RuntimeError& e) {
                // A thrown error ends the test with the error's report rather than as an uncaught
                // exception.
                FAIL() << e.Report().toStdString();
            }
            ASSERT_EQ(record.Category, file.category) << names[k - 1].toStdString();
            ASSERT_EQ(record.Solution, file.puzzles[s - 1]) << names[k - 1].toStdString();
        }
    }
}
