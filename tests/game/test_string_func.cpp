// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/modStringFunc.h"

#include <gtest/gtest.h>

using namespace quillow::modStringFunc;

// Words count from 1 and a run of separators splits only once, but a leading separator gives an
// empty first word (" A": word 1 is "", word 2 is "A") and a trailing one gives an empty last
// word.
TEST(GetWord, SplitsAtRunsOfSeparators) {
    EXPECT_EQ(GetWord("TP 25", 2), "25");
    EXPECT_EQ(GetWord("A  B", 2), "B");
    EXPECT_EQ(GetWord(" A", 1), "");
    EXPECT_EQ(GetWord(" A", 2), "A");
    EXPECT_EQ(GetWord("A B ", 3), "");
    EXPECT_EQ(GetWord("C", 1), "C");
}

TEST(GetWord, NoSuchWordGivesEmpty) {
    EXPECT_EQ(GetWord("A B", 3), "");
    EXPECT_EQ(GetWord("A B", 0), "");
    EXPECT_EQ(GetWord("A B", -1), "");
    EXPECT_EQ(GetWord("", 1), "");
}

// Only the first character of the delimiter string splits, so with ",;" the string "A;B" is one
// word; an empty delimiter string still splits at the space.
TEST(GetWord, OnlyTheFirstDelimiterCharacterCounts) {
    EXPECT_EQ(GetWord("A,B", 2, ",;"), "B");
    EXPECT_EQ(GetWord("A;B", 2, ",;"), "");
    EXPECT_EQ(GetWord("a b", 2, ""), "b");
}

TEST(GetFromWord, KeepsEverythingAfterTheWantedWord) {
    EXPECT_EQ(GetFromWord("C Phrase  here ", 2), "Phrase  here ");
    EXPECT_EQ(GetFromWord("C  Phrase", 2), "Phrase");
    EXPECT_EQ(GetFromWord("A B", 1), "A B");
    EXPECT_EQ(GetFromWord("A B", 3), "");
    EXPECT_EQ(GetFromWord("", 1), "");
}

// Word 0 selects the last word, which is empty when the text ends in a separator.
TEST(GetFromWord, WordNumberZeroGivesTheLastWord) {
    EXPECT_EQ(GetFromWord("A B", 0), "B");
    EXPECT_EQ(GetFromWord("A B ", 0), "");
}

// WordCallCount is a global that both functions raise once per call, even on empty input, so the
// check compares against a snapshot.
TEST(WordFunctions, EveryCallIsCounted) {
    const auto before = WordCallCount;
    GetWord("", 1);
    GetFromWord("x", 1);
    EXPECT_EQ(WordCallCount, before + 2);
}
