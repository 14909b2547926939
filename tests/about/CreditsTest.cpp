// The hidden credits.

#include "about/Credits.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Checks the character substitution that hides the credits, first on short samples and then on the
// stored text itself. RevealCredits maps each character of its alphabet to one other and passes
// the rest through, so lengths and line breaks survive. The later tests reveal what StoredCredits
// returns and check its wording and paragraphs.
TEST(Credits, RevealCreditsUndoesOurSubstitutionOnly) {
    struct Case {
        const char *name;
        QString scrambled;
        QString plain;
    };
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
    // Pins the exact length, so any edit of the credits has to change this number too.
    EXPECT_EQ(stored.size(), 535);
    EXPECT_EQ(credits.size(), stored.size());
    // The maker's name must not be readable in the stored form.
    EXPECT_FALSE(stored.contains(QStringLiteral("Brightmoor")));
    EXPECT_TRUE(credits.startsWith(QStringLiteral("LENSORA CREDITS\n\nLensora 2.35.8,"))) << credits.toStdString();
    EXPECT_TRUE(credits.contains(QStringLiteral("Brightmoor says thank you!")));
    EXPECT_TRUE(credits.endsWith(QStringLiteral("www.brightmoor.example")));
}

// The about text wraps at its own width: a line break inside a sentence
// would cut a line short wherever the box is wider or narrower.
TEST(Credits, EachParagraphIsOneLineForTheAboutTextToWrap) {
    for (const QString &line : RevealCredits(StoredCredits()).split(u'\n')) {
        // Blank separators and the heading carry no closing punctuation, so they are exempt.
        if (line.isEmpty() || line == QStringLiteral("LENSORA CREDITS")) continue;
        EXPECT_TRUE(line.endsWith(u'.') || line.endsWith(u'!') || line.endsWith(QStringLiteral("www.brightmoor.example")))
            << line.toStdString();
    }
    // The line breaks on both sides prove that this long sentence is one unbroken paragraph.
    EXPECT_TRUE(RevealCredits(StoredCredits())
                    .contains(QStringLiteral("\nThanks to everyone who sent us a bug report, a translation or a kind "
                                             "word, and to the webcams that kept very still while we took their "
                                             "picture.\n")));
}

}  // namespace
