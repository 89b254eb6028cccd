#include "support/Doubles.h"

#include "game/RuntimeError.h"
#include "game/modPuzzler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillow;
using namespace quillow::testing;
using modPuzzler::LoadPuzzle;

namespace {

class PuzzleFolder : public ::testing::Test {
protected:
    Doubles doubles;
    QTemporaryDir dir;

    void Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Lines joined with CR LF, ending in CR LF.
    void WriteLines(const QString& name, const QStringList& lines) {
        Write(name, (lines.join("\r\n") + "\r\n").toLatin1());
    }
    void Draws(std::initializer_list<double> draws) { doubles.random.draws = draws; }
    PuzzleRecord Load() { return LoadPuzzle(dir.path()); }
    int ErrorOf() {
        try {
            Load();
        } catch (const RuntimeError& e) {
            lastDetail = e.Detail();
            return e.Number();
        }
        return 0;
    }
    QString lastDetail;
};

const QString H = QStringLiteral("QUILLOW/PDATA/1.x");

} // namespace

TEST_F(PuzzleFolder, OneFileAlwaysYieldsThatFile) {
    WriteLines("house.qlz", {H, "C Around the House", "TP 2", "A LEAKY FAUCET", "THE FRONT PORCH"});
    Draws({0.99, 0.99});
    const PuzzleRecord r = Load();
    EXPECT_EQ(r.Category, "Around the House");
    EXPECT_EQ(r.Solution, "THE FRONT PORCH");
    EXPECT_EQ(doubles.random.reseeds, 2);
}

TEST_F(PuzzleFolder, OnlyQlzEndingsCountWhateverTheirCase) {
    WriteLines("X.QLZ", {H, "C Upper", "TP 1", "ONE"});
    Write("X.qlz.txt", "garbage");
    Write("X.ql", "garbage");
    Write("notes.txt", "");
    QDir(dir.path()).mkdir("sub.qlz");
    Draws({0.5, 0.0});
    EXPECT_EQ(Load().Category, "Upper");
}

TEST_F(PuzzleFolder, FilesAreDrawnByNumber) {
    WriteLines("a.qlz", {H, "C First", "TP 1", "ONE"});
    WriteLines("b.qlz", {H, "C Second", "TP 1", "TWO"});
    Draws({0.49, 0.0});
    EXPECT_EQ(Load().Category, "First");
    Draws({0.5, 0.0});
    EXPECT_EQ(Load().Category, "Second");
}

TEST_F(PuzzleFolder, AnyBadHeaderStopsTheGameEvenIfNotDrawn) {
    WriteLines("a.qlz", {H, "C Good", "TP 1", "ONE"});
    WriteLines("b.qlz", {"QUILLOW/PDATA/1.0", "C Bad", "TP 1", "ONE"});
    Draws({0.0, 0.0});
    EXPECT_EQ(ErrorOf(), 254);
    EXPECT_TRUE(lastDetail.contains("b.qlz"));
    EXPECT_TRUE(lastDetail.contains("header"));
}

TEST_F(PuzzleFolder, HeaderIsCaseSensitive) {
    WriteLines("a.qlz", {"quillow/pdata/1.x", "C X", "TP 1", "ONE"});
    EXPECT_EQ(ErrorOf(), 254);
}

TEST_F(PuzzleFolder, FolderFailures) {
    EXPECT_EQ(ErrorOf(), 9); // no puzzle files
    Write("empty.qlz", "");
    EXPECT_EQ(ErrorOf(), 62);
    EXPECT_TRUE(lastDetail.contains("empty.qlz"));
    try {
        LoadPuzzle(dir.filePath("missing"));
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.Number(), 76);
    }
}

TEST_F(PuzzleFolder, CategoryEntries) {
    const std::pair<QString, QString> cases[] = {
        {"C Before and After", "Before and After"},
        {"C  Phrase", "Phrase"},
        {"C", ""},
    };
    for (const auto& [entry, category] : cases) {
        WriteLines("a.qlz", {H, entry, "TP 1", "ONE"});
        EXPECT_EQ(Load().Category, category) << entry;
    }
    WriteLines("a.qlz", {H, "c Phrase", "TP 1", "ONE"});
    EXPECT_EQ(ErrorOf(), 254);
    EXPECT_TRUE(lastDetail.contains("category entry"));
}

TEST_F(PuzzleFolder, CountEntries) {
    for (const char* entry : {"TP 5", "TP  5", "TP 5 x"}) {
        WriteLines("a.qlz", {H, "C X", entry, "P1", "P2", "P3", "P4", "P5"});
        Draws({0.0, 0.99});
        EXPECT_EQ(Load().Solution, "P5") << entry;
    }
    const std::pair<QString, int> bad[] = {
        {"TP5", 254},   {"tp 5", 254},   {"TP", 13},       {"TP five", 13},
        {"TP 0x5", 13}, {"TP 32768", 6}, {"TP -32769", 6},
    };
    for (const auto& [entry, number] : bad) {
        WriteLines("a.qlz", {H, "C X", entry, "P1"});
        EXPECT_EQ(ErrorOf(), number) << entry;
        EXPECT_TRUE(lastDetail.contains("count entry")) << lastDetail.toStdString();
    }
}

TEST_F(PuzzleFolder, ZeroOrNegativeCountYieldsTheFirstPuzzle) {
    for (const char* entry : {"TP 0", "TP -3"}) {
        WriteLines("a.qlz", {H, "C X", entry, "FIRST", "SECOND"});
        Draws({0.0, 0.99});
        EXPECT_EQ(Load().Solution, "FIRST");
    }
}

TEST_F(PuzzleFolder, CountLargerThanThePuzzlesPresent) {
    WriteLines("a.qlz", {H, "C X", "TP 5", "P1", "P2", "P3"});
    Draws({0.0, DrawFor(3, 5)});
    EXPECT_EQ(Load().Solution, "P3");
    Draws({0.0, DrawFor(4, 5)});
    EXPECT_EQ(ErrorOf(), 62);
    EXPECT_TRUE(lastDetail.contains("ends before puzzle entry 4")) << lastDetail.toStdString();
}

TEST_F(PuzzleFolder, OnlyTheFirstCountPuzzlesCanBeChosen) {
    WriteLines("a.qlz", {H, "C X", "TP 3", "P1", "P2", "P3", "P4", "P5", "P6"});
    Draws({0.0, 0.9999});
    EXPECT_EQ(Load().Solution, "P3");
}

TEST_F(PuzzleFolder, CommasSplitEntriesUnlessQuoted) {
    WriteLines("a.qlz", {H, "C X", "TP 3", "HELLO, WORLD", "\"HELLO, WORLD\""});
    Draws({0.0, DrawFor(1, 3)});
    EXPECT_EQ(Load().Solution, "HELLO");
    Draws({0.0, DrawFor(2, 3)});
    EXPECT_EQ(Load().Solution, "WORLD");
    Draws({0.0, DrawFor(3, 3)});
    EXPECT_EQ(Load().Solution, "HELLO, WORLD");
}

TEST_F(PuzzleFolder, BlankLineIsAnEmptyPuzzle) {
    WriteLines("a.qlz", {H, "C X", "TP 3", "P1", "", "P3"});
    Draws({0.0, DrawFor(2, 3)});
    EXPECT_EQ(Load().Solution, "");
}

TEST_F(PuzzleFolder, LineEndsAndBlanksAroundEntries) {
    // Lone LF, lone CR, a tab before, trailing blanks after, text after a closing quote.
    Write("a.qlz", "QUILLOW/PDATA/1.x\nC Kitchen\rTP 3\r\n\tPOTS  \t\r\n\"PANS\" trailing\nLAST");
    Draws({0.0, DrawFor(1, 3)});
    EXPECT_EQ(Load().Solution, "POTS");
    EXPECT_EQ(Load().Category, "Kitchen");
    Draws({0.0, DrawFor(2, 3)});
    EXPECT_EQ(Load().Solution, "PANS");
    Draws({0.0, DrawFor(3, 3)});
    EXPECT_EQ(Load().Solution, "LAST");
}

TEST_F(PuzzleFolder, DecodesWindows1252AndUtf8) {
    WriteLines("a.qlz", {H, "C Caf\xE9", "TP 1", "CAF\xC9 \x80"});
    QByteArray latin = (H + "\r\nC Caf").toLatin1() + "\xE9\r\nTP 1\r\nCAF\xC9 \x80\r\n";
    Write("a.qlz", latin);
    PuzzleRecord r = Load();
    EXPECT_EQ(r.Category, QStringLiteral("Café"));
    EXPECT_EQ(r.Solution, QStringLiteral("CAFÉ €"));

    Write("a.qlz",
          QStringLiteral("\uFEFFQUILLOW/PDATA/1.x\r\nC Café\r\nTP 1\r\nNAÏVE\r\n").toUtf8());
    r = Load();
    EXPECT_EQ(r.Category, QStringLiteral("Café"));
    EXPECT_EQ(r.Solution, QStringLiteral("NAÏVE"));
}

TEST_F(PuzzleFolder, EndsBeforeCategoryOrCount) {
    Write("a.qlz", "QUILLOW/PDATA/1.x\r\n");
    EXPECT_EQ(ErrorOf(), 62);
    EXPECT_TRUE(lastDetail.contains("category entry"));
    Write("a.qlz", "QUILLOW/PDATA/1.x\r\nC X\r\n");
    EXPECT_EQ(ErrorOf(), 62);
    EXPECT_TRUE(lastDetail.contains("count entry"));
}

TEST(PuzzleEntryReader, CommaAtLineEndLeavesAnEmptyEntry) {
    PuzzleEntryReader reader("A,\r\nB");
    EXPECT_EQ(reader.ReadEntry(), "A");
    EXPECT_EQ(reader.ReadEntry(), "");
    EXPECT_EQ(reader.ReadEntry(), "B");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_THROW(reader.ReadEntry(), RuntimeError);
}

TEST(PuzzleEntryReader, UnclosedQuoteEndsWithItsLine) {
    PuzzleEntryReader reader("\"OPEN, ENDED\r\nNEXT LINE\r\n\"A\r\nB\" tail, C\r\n");
    EXPECT_EQ(reader.ReadEntry(), "OPEN, ENDED");
    EXPECT_EQ(reader.ReadEntry(), "NEXT LINE");
    EXPECT_EQ(reader.ReadEntry(), "A");
    EXPECT_EQ(reader.ReadEntry(), "B\" tail");
    EXPECT_EQ(reader.ReadEntry(), "C");
    EXPECT_TRUE(reader.AtEnd());
}
