// The hidden credits.

#include "about/Credits.h"

#include <gtest/gtest.h>

namespace {

// Checks the substitution behind the credits from two sides: short pairs pin down single
// characters, and the stored text shows that the real data works with it.
TEST(Credits, RevealCreditsUndoesOurSubstitutionOnly) {
    struct Case {
        const char *name;
        QString scrambled;
        QString plain;
    };
    // The "mixed" row keeps its line break between the third and fourth letter, so an unmapped
    // character neither moves nor disturbs its neighbours.
    const Case cases[] = {
        // Read off the two alphabets in Credits.cpp.
        {"capitals", QStringLiteral("y1t7-8,"), QStringLiteral("LENSORA")},
        {"small letters, digits, punctuation", QStringLiteral("4UrXU9 nOM"), QStringLiteral("2.35.8, by")},
        {"outside the alphabet", QStringLiteral("\n\"#\u00E9/\r"), QStringLiteral("\n\"#\u00E9/\r")},
        {"mixed", QStringLiteral("y1t\n7-8,"), QStringLiteral("LEN\nSORA")},
        {"empty", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RevealCredits(c.scrambled), c.plain);
    }
}

TEST(Credits, TheStoredCreditsAreScrambledAndRevealToTheCreditsOfTheSameLength) {
    const QString stored = StoredCredits();
    const QString credits = RevealCredits(stored);
    EXPECT_EQ(stored.size(), 535);
    // One character must give exactly one character; a loss in the middle would escape the checks
    // of start and end.
    EXPECT_EQ(credits.size(), stored.size());
    EXPECT_FALSE(stored.contains(QStringLiteral("Brightmoor")));
    EXPECT_TRUE(credits.startsWith(QStringLiteral("LENSORA CREDITS\n\nLensora 2.35.8,"))) << credits.toStdString();
    EXPECT_TRUE(credits.contains(QStringLiteral("Brightmoor says thank you!")));
    EXPECT_TRUE(credits.endsWith(QStringLiteral("www.brightmoor.example")));
}

}  // namespace
