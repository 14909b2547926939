/*
 * Checks the texts shown for a key code, the reading of a typed code back into a number, and the
 * step from a Qt key to a Windows key code. Each test holds a table of inputs with expected
 * results and a loop that runs them, so a new case is usually one more row. The expectations are
 * non-fatal and name the input, so a mismatch in one row does not keep the later rows from being
 * checked.
 */
#include "QStringPrinter.h"
#include "base/LensoraError.h"
#include "settings/KeyCodeTables.h"
#include "settings/VirtualKeys.h"

#include <gtest/gtest.h>

namespace {

// Many rows are the first or last code of a run, where a list shifted by one shows up: 93 is
// VK_APPS, 94 has no key name and 95 is VK_SLEEP.
TEST(KeyCodeTables, EveryRangeOfTheFourLists) {
    struct Case {
        int code;
        // Padded with zeros to three digits, and the hex text to two capital digits: 13 gives 013
        // and 0D.
        const char *dec;
        const char *hex;
        // From 128 up the characters follow Windows-1251, so 192 is U+0410. Code 152, which that
        // code page leaves undefined, is expected as U+0098. Code 0 is the name NUL, not an empty
        // text.
        const char16_t *character;
        // Independent of the character: 33 is an exclamation mark as a character but VK_PRIOR as a
        // key.
        const char *vk;
    };
    const Case cases[] = {
        {0, "000", "00", u"NUL", "n/a"},
        {7, "007", "07", u"BEL", "n/a"},
        {8, "008", "08", u"BS", "VK_BACK"},
        {9, "009", "09", u"TAB", "VK_TAB"},
        {13, "013", "0D", u"CR", "VK_RETURN"},
        {22, "022", "16", u"SYN", "n/a"},
        {27, "027", "1B", u"ESC", "VK_ESCAPE"},
        {31, "031", "1F", u"US", "VK_MODECHANGE"},
        {32, "032", "20", u"SP", "VK_SPACE"},
        {33, "033", "21", u"!", "VK_PRIOR"},
        {47, "047", "2F", u"/", "VK_HELP"},
        {48, "048", "30", u"0", "VK_0"},
        {58, "058", "3A", u":", "n/a"},
        {64, "064", "40", u"@", "n/a"},
        {65, "065", "41", u"A", "VK_A"},
        {90, "090", "5A", u"Z", "VK_Z"},
        {93, "093", "5D", u"]", "VK_APPS"},
        {94, "094", "5E", u"^", "n/a"},
        {95, "095", "5F", u"_", "VK_SLEEP"},
        {105, "105", "69", u"i", "VK_NUMPAD9"},
        {111, "111", "6F", u"o", "VK_DIVIDE"},
        {112, "112", "70", u"p", "VK_F1"},
        {126, "126", "7E", u"~", "VK_F15"},
        {127, "127", "7F", u"DEL", "VK_F16"},
        {128, "128", "80", u"\u0402", "VK_F17"},
        {135, "135", "87", u"\u2021", "VK_F24"},
        {136, "136", "88", u"\u20AC", "n/a"},
        {143, "143", "8F", u"\u040F", "n/a"},
        {144, "144", "90", u"\u0452", "VK_NUMLOCK"},
        {150, "150", "96", u"\u2013", "VK_OEM_FJ_ROYA"},
        {152, "152", "98", u"\u0098", "n/a"},
        {159, "159", "9F", u"\u045F", "n/a"},
        {160, "160", "A0", u"\u00A0", "VK_LSHIFT"},
        {168, "168", "A8", u"\u0401", "VK_BROWSER_REFRESH"},   // Ё
        {173, "173", "AD", u"\u00AD", "VK_VOLUME_MUTE"},
        {183, "183", "B7", u"\u00B7", "VK_LAUNCH_APP2"},
        {184, "184", "B8", u"\u0451", "n/a"},
        {186, "186", "BA", u"\u0454", "VK_OEM_1"},
        {192, "192", "C0", u"\u0410", "VK_OEM_3"},   // Cyrillic А
        {193, "193", "C1", u"\u0411", "n/a"},
        {218, "218", "DA", u"\u042A", "n/a"},
        {219, "219", "DB", u"\u042B", "VK_OEM_4"},
        {223, "223", "DF", u"\u042F", "VK_OEM_8"},
        {224, "224", "E0", u"\u0430", "n/a"},
        {231, "231", "E7", u"\u0437", "VK_PACKET"},
        {232, "232", "E8", u"\u0438", "n/a"},
        {233, "233", "E9", u"\u0439", "VK_OEM_RESET"},
        {254, "254", "FE", u"\u044E", "VK_OEM_CLEAR"},
        {255, "255", "FF", u"\u044F", "n/a"},   // я
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KeyCodeDecimalText(c.code), QLatin1String(c.dec)) << c.code;
        EXPECT_EQ(KeyCodeHexText(c.code), QLatin1String(c.hex)) << c.code;
        EXPECT_EQ(KeyCodeCharText(c.code), QString::fromUtf16(c.character)) << c.code;
        EXPECT_EQ(VirtualKeyName(c.code), QLatin1String(c.vk)) << c.code;
    }
}

TEST(KeyCodeTables, NotAvailableExactlyWhereListed) {
    // Both ends belong to a range, so a single code stands twice, and with 10 to 11 listed, 9 and
    // 12 must have names.
    const int ranges[][2] = {{0, 0},     {7, 7},     {10, 11},   {14, 15},   {22, 22},   {26, 26},
                             {58, 64},   {94, 94},   {136, 143}, {151, 159}, {184, 185}, {193, 218},
                             {224, 224}, {232, 232}, {255, 255}};
    for (int code = 0; code < kKeyCodeCount; ++code) {
        bool listed = false;
        for (const auto &range : ranges) listed = listed || (code >= range[0] && code <= range[1]);
        // Comparing the two truth values catches a name missing outside the ranges as well as a
        // name given inside them.
        EXPECT_EQ(VirtualKeyName(code) == QLatin1String("n/a"), listed) << code;
    }
}

// The prefix decides the base: x, h, #, $ and 0x read hex, % binary and & octal. So x41 is 4 * 16
// + 1, and %1000001 and &101 are both 64 + 1.
TEST(KeyCodeText, PrefixesAndTheCommonIntegerSyntax) {
    struct Case {
        const char *text;
        int code;
    };
    // 300 and -1 come back as they are: the reader does not limit the result to the codes of the
    // tables.
    const Case cases[] = {
        {"65", 65},  {"x41", 65}, {"h41", 65}, {"#41", 65}, {"#10", 16},  {"X41", 65},
        {"$41", 65}, {"0x41", 65}, {" 65", 65}, {"300", 300}, {"-1", -1}, {"%1000001", 65}, {"&101", 65},
    };
    for (const Case &c : cases) EXPECT_EQ(ReadKeyCodeText(QString::fromLatin1(c.text)), c.code) << c.text;
}

// The message quotes the text after its prefix was turned into $, so xZZ is shown as $ZZ and a
// lone h as $. Text without such a prefix is quoted unchanged.
TEST(KeyCodeText, TextThatIsNoIntegerNamesWhatWasRead) {
    struct Case {
        const char *text;
        const char *shown;
    };
    // A capital H is no prefix, though a capital X is one. A blank is refused after the digits but
    // accepted before them.
    const Case cases[] = {
        {"xZZ", "$ZZ"}, {"h", "$"}, {"#-5", "$-5"}, {"", ""}, {"abc", "abc"}, {"H41", "H41"}, {"65 ", "65 "},
    };
    for (const Case &c : cases) {
        try {
            ReadKeyCodeText(QString::fromLatin1(c.text));
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const LensoraError &e) {
            EXPECT_EQ(e.text(), QStringLiteral("\"%1\" is an invalid integer").arg(QLatin1String(c.shown)));
        }
    }
}

// The keypad modifier separates keys that share one Qt value: Key_0 is 48 in the digit row and 96
// on the keypad, Key_Plus is 187 with Shift and 107 on the keypad.
TEST(VirtualKeys, QtKeysMapToWindowsCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int vk;   // -1: no code
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // Shifted characters go back to the key that types them on a US layout, so the exclamation
    // mark gives 49, the key of 1. Function keys count up from 112: F24 is 112 + 23 = 135.
    const Case cases[] = {
        {Qt::Key_A, none, 65},
        {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_0, none, 48},
        {Qt::Key_9, none, 57},
        {Qt::Key_0, keypad, 96},
        {Qt::Key_9, keypad, 105},
        {Qt::Key_F1, none, 112},
        {Qt::Key_F12, none, 123},
        {Qt::Key_F24, none, 135},
        {Qt::Key_Left, none, 37},
        {Qt::Key_Up, none, 38},
        {Qt::Key_Right, none, 39},
        {Qt::Key_Down, keypad, 40},
        {Qt::Key_Home, none, 36},
        {Qt::Key_End, none, 35},
        {Qt::Key_PageUp, none, 33},
        {Qt::Key_PageDown, none, 34},
        {Qt::Key_Insert, none, 45},
        {Qt::Key_Delete, keypad, 46},
        {Qt::Key_Return, none, 13},
        {Qt::Key_Enter, keypad, 13},
        {Qt::Key_Escape, none, 27},
        {Qt::Key_Tab, none, 9},
        {Qt::Key_Backtab, Qt::ShiftModifier, 9},
        {Qt::Key_Backspace, none, 8},
        {Qt::Key_Space, none, 32},
        {Qt::Key_Shift, Qt::ShiftModifier, 16},
        {Qt::Key_Control, none, 17},
        {Qt::Key_Alt, none, 18},
        {Qt::Key_Asterisk, keypad, 106},
        {Qt::Key_Plus, keypad, 107},
        {Qt::Key_Minus, keypad, 109},
        {Qt::Key_Period, keypad, 110},
        {Qt::Key_Comma, keypad, 110},
        {Qt::Key_Slash, keypad, 111},
        {Qt::Key_Clear, keypad, 12},
        {Qt::Key_Semicolon, none, 186},
        {Qt::Key_Colon, Qt::ShiftModifier, 186},
        {Qt::Key_Equal, none, 187},
        {Qt::Key_Plus, Qt::ShiftModifier, 187},
        {Qt::Key_Comma, none, 188},
        {Qt::Key_Minus, none, 189},
        {Qt::Key_Period, none, 190},
        {Qt::Key_Slash, none, 191},
        {Qt::Key_Question, Qt::ShiftModifier, 191},
        {Qt::Key_QuoteLeft, none, 192},
        {Qt::Key_BracketLeft, none, 219},
        {Qt::Key_Backslash, none, 220},
        {Qt::Key_BracketRight, none, 221},
        {Qt::Key_Apostrophe, none, 222},
        {Qt::Key_Exclam, Qt::ShiftModifier, 49},
        {Qt::Key_Asterisk, Qt::ShiftModifier, 56},
        {Qt::Key_ParenRight, Qt::ShiftModifier, 48},
        {Qt::Key_Print, none, 44},
        {Qt::Key_Pause, none, 19},
        {Qt::Key_CapsLock, none, 20},
        {Qt::Key_NumLock, none, 144},
        {Qt::Key_Menu, none, 93},
        {Qt::Key_unknown, none, -1},
        {0x0424, none, -1},   // a Cyrillic letter of another layout
    };
    for (const Case &c : cases) {
        const std::optional<int> vk = VirtualKeyFromQtKey(c.key, c.modifiers);
        EXPECT_EQ(vk.value_or(-1), c.vk) << "Qt key 0x" << std::hex << c.key;
    }
}

}  // namespace
