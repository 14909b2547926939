/*
 * Drives the settings grid's value cells through double clicks, Alt clicks and direct calls, and
 * checks which chooser opens, what it receives and what lands back in the cell. A letter per row
 * in mDialogList selects the chooser. The fixture puts a fake in place of the real dialogs, so a
 * test sets the answer beforehand, runs the row and then reads the fake's record and the grid. Two
 * later tests take the fake out again to look at the window's own dialogs. Locale, error
 * presenter, modal runner and dialog texts are process-wide and are reset after a test.
 */
#include "SettingsTestSupport.h"

#include "app/LensoraApplication.h"
#include "base/LensoraError.h"
#include "settings/ValueChoosers.h"
#include "settings/uASCIICodeDialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <vector>

namespace {

// Answers every chooser at once and notes what it was given.
class FakeChoosers : public ValueChoosers {
public:
    // False plays a cancelled dialog: the argument is still recorded but stays unchanged, and the
    // call returns false. ChooseKeyCodeText does not look at it.
    bool accept = true;
    std::vector<QString> opened;   // letters of the choosers shown
    // The fields ending in Given hold the input of the latest call only; those ending in Chosen
    // are the answer written back when accept is set.
    double numberGiven = 0;
    double numberChosen = 0;
    QColor colourGiven;
    QColor colourChosen;
    FontChoice fontGiven;
    FontChoice fontChosen;
    QString pathGiven;
    QString pathChosen;

    bool Calculate(double &value) override {
        opened.push_back(QStringLiteral("K"));
        numberGiven = value;
        if (accept) value = numberChosen;
        return accept;
    }
    bool ChooseColor(QColor &colour) override {
        opened.push_back(QStringLiteral("C"));
        colourGiven = colour;
        if (accept) colour = colourChosen;
        return accept;
    }
    // The caller asks for size and colour by filling those optionals. An empty one stays empty, so
    // a plain F row gets back a name only.
    bool ChooseFont(FontChoice &font) override {
        opened.push_back(QStringLiteral("F"));
        fontGiven = font;
        if (accept) {
            font.name = fontChosen.name;
            if (font.size) font.size = fontChosen.size;
            if (font.colour) font.colour = fontChosen.colour;
        }
        return accept;
    }
    bool ChooseFolder(QString &path) override { return Path(QStringLiteral("D"), path); }
    bool ChooseFileToOpen(QString &path) override { return Path(QStringLiteral("O"), path); }
    bool ChooseFileToSave(QString &path) override { return Path(QStringLiteral("S"), path); }
    // The result is the text itself, with no separate sign of cancelling, so the fake hands it
    // back as it came.
    QString ChooseKeyCodeText(const QString &text) override {
        opened.push_back(QStringLiteral("A"));
        return text;
    }

private:
    // Shared by the three path choosers, which the recorded letter alone tells apart.
    bool Path(const QString &letter, QString &path) {
        opened.push_back(letter);
        pathGiven = path;
        if (accept) path = pathChosen;
        return accept;
    }
};

class Choosers : public SettingsWindowFixture {
protected:
    void SetUp() override {
        SettingsWindowFixture::SetUp();
        // The calculator row reads and writes numbers in the default locale, so it is fixed here
        // before a test puts 2.5 into a cell.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto fake = std::make_unique<FakeChoosers>();
        // The window takes over the fake, and fake_ only points at it. Once SetValueChoosers has
        // replaced the fake, fake_ must not be used.
        fake_ = fake.get();
        FormSettings->SetValueChoosers(std::move(fake));
        QObject::connect(FormSettings->sg, &QTableWidget::currentCellChanged, FormSettings,
                         [this] { ++currentMoves_; });
        // Errors raised while an event is handled arrive here instead of in the test. The lambda
        // holds this, so TearDown has to remove it.
        LensoraApplication::SetErrorPresenter([this](const QString &text) { errors_.push_back(text); });
    }
    void TearDown() override {
        LensoraApplication::SetErrorPresenter({});
        TfASCIICodeDialog::SetModalRunner({});
        SharedKeyCodeDialogTexts() = KeyCodeDialogTexts{};   // a test may have changed them
        QLocale::setDefault(QLocale::system());
        SettingsWindowFixture::TearDown();
    }

    // Puts `letter` on row `row`, `text` in its value cell, makes that cell
    // current and runs the chooser.
    void Run(int row, const char *letter, const QString &text) {
        FormSettings->mDialogList[row] = QString::fromLatin1(letter);
        SetCell(row, text);
        FormSettings->sg->setCurrentCell(row, 1);
        // Selecting the cell above can itself count as a move, so the counter restarts here and
        // then holds only the steps the chooser causes.
        currentMoves_ = 0;
        // Called directly and not through an event, so a LensoraError reaches the test.
        FormSettings->EditCellWithChooser();
    }

    FakeChoosers *fake_ = nullptr;
    int currentMoves_ = 0;
    std::vector<QString> errors_;
};

TEST_F(Choosers, DoubleClickOnTheLanguageRowSavesToTheChosenPath) {
    fake_->pathChosen = QStringLiteral("/tmp/lang/French.lng");
    DoubleClick(CellCentre(24, 1));
    EXPECT_EQ(fake_->opened, std::vector<QString>{QStringLiteral("S")});
    // Eng is what row 24 holds from the start, and its chooser is S without the test setting a
    // letter.
    EXPECT_EQ(fake_->pathGiven, QStringLiteral("Eng"));
    EXPECT_EQ(Cell(24), QStringLiteral("/tmp/lang/French.lng"));
    // The in-place editor that the double click opened is closed and kept
    // the written text.
    EXPECT_FALSE(Grid()->IsEditing());
    EXPECT_EQ(FormSettings->sg->currentRow(), 24);
    EXPECT_EQ(FormSettings->sg->currentColumn(), 1);
}

TEST_F(Choosers, DoubleClicksElsewhereOpenNothing) {
    struct Case {
        int row, col;
    };
    // The first two hit the right row but not the value column. Row 3 comes last, since the
    // editing check after the loop needs a value cell without a chooser.
    const Case cases[] = {{24, 0}, {24, 2}, {0, 1}, {0, 0}, {3, 1}};
    for (const Case &c : cases) {
        // Row 24 is current again before the click, so a handler that went by an outdated current
        // cell would open its chooser.
        FormSettings->sg->setCurrentCell(24, 1);
        DoubleClick(CellCentre(c.row, c.col));
        EXPECT_TRUE(fake_->opened.empty()) << c.row << "," << c.col;
        EXPECT_EQ(Cell(24), QStringLiteral("Eng"));
    }
    // A row without a chooser is left to the grid's own editing.
    EXPECT_TRUE(Grid()->IsEditing());
}

TEST_F(Choosers, ASingleClickOpensOnlyWithAlt) {
    fake_->pathChosen = QStringLiteral("x.lng");
    Click(CellCentre(24, 1));
    EXPECT_TRUE(fake_->opened.empty());
    Click(CellCentre(24, 1), Qt::AltModifier);
    EXPECT_EQ(fake_->opened, std::vector<QString>{QStringLiteral("S")});
    EXPECT_EQ(Cell(24), QStringLiteral("x.lng"));
}

TEST_F(Choosers, EachLetterFillsAndWritesBack) {
    // One third shows that the accepted number is written in the 15-digit cell notation and not at
    // full precision.
    fake_->numberChosen = 1.0 / 3;
    fake_->colourChosen = QColor(0x00, 0xFF, 0x80);
    fake_->fontChosen = {QStringLiteral("DejaVu Serif"), 14, QColor(0, 0, 0xFF)};
    fake_->pathChosen = QStringLiteral("/chosen/path");

    Run(3, "K", QStringLiteral("2.5"));
    EXPECT_EQ(fake_->numberGiven, 2.5);
    EXPECT_EQ(Cell(3), QStringLiteral("0.333333333333333"));

    // Blanks and lower case are accepted on reading, but the answer is written as six upper-case
    // digits.
    Run(5, "C", QStringLiteral(" ff8000 "));
    EXPECT_EQ(fake_->colourGiven, QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(Cell(5), QStringLiteral("00FF80"));

    // F concerns the name alone: both optionals arrive empty, and the chosen 14 and blue go
    // nowhere.
    Run(18, "F", QStringLiteral("Tahoma"));
    EXPECT_EQ(fake_->fontGiven.name, QStringLiteral("Tahoma"));
    EXPECT_FALSE(fake_->fontGiven.size.has_value());
    EXPECT_FALSE(fake_->fontGiven.colour.has_value());
    EXPECT_EQ(Cell(18), QStringLiteral("DejaVu Serif"));

    // F2 spans three rows, with the size one below the name and the colour two below: here 7, 8
    // and 9.
    SetCell(8, QStringLiteral("12"));
    SetCell(9, QStringLiteral("ff0000"));
    Run(7, "F2", QStringLiteral("Tahoma"));
    EXPECT_EQ(fake_->fontGiven.size, 12);
    EXPECT_EQ(fake_->fontGiven.colour, QColor(0xFF, 0, 0));
    EXPECT_EQ(Cell(7), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(Cell(8), QStringLiteral("14"));
    EXPECT_EQ(Cell(9), QStringLiteral("0000FF"));

    Run(19, "D", QStringLiteral("/home"));
    Run(1, "O", QStringLiteral("in.txt"));
    // Only the input of O is checked, since it overwrote the one recorded for D.
    EXPECT_EQ(fake_->pathGiven, QStringLiteral("in.txt"));
    EXPECT_EQ(Cell(19), QStringLiteral("/chosen/path"));
    EXPECT_EQ(Cell(1), QStringLiteral("/chosen/path"));

    // F appears twice because F and F2 both lead to ChooseFont; the fake cannot see which letter
    // the row had.
    EXPECT_EQ(fake_->opened,
              (std::vector<QString>{"K", "C", "F", "F", "D", "O"}));
    EXPECT_EQ(currentMoves_, 2);   // one column right and back after the last one
}

TEST_F(Choosers, TheStepAfterAChooserLeavesTheGridWhereItWas) {
    FormSettings->sg->setColumnWidth(2, 2000);   // the label column reaches past the view
    QCoreApplication::processEvents();           // the grid lays out its scroll bars
    // Without something to scroll, the final check would pass by itself, hence the assertions
    // before the run.
    ASSERT_GT(FormSettings->sg->horizontalScrollBar()->maximum(), 0);
    ASSERT_EQ(FormSettings->sg->horizontalScrollBar()->value(), 0);
    Run(24, "S", QStringLiteral("Eng"));
    // The step goes from column 1 to the wide column 2 and back, a move that could shift the view
    // sideways.
    EXPECT_EQ(currentMoves_, 2);
    EXPECT_EQ(FormSettings->sg->horizontalScrollBar()->value(), 0);   // column 0 shows whole
}

TEST_F(Choosers, FontRowsBeyondTheGridAreNeitherReadNorWritten) {
    fake_->fontChosen = {QStringLiteral("Mono"), 20, QColor(0, 0, 0xFF)};
    const int last = FormSettings->sg->rowCount() - 1;
    // The 99 marks the row above, which must come through unchanged when the size and colour rows
    // would lie below the grid.
    SetCell(last - 1, QStringLiteral("99"));
    Run(last, "F2", QStringLiteral("Tahoma"));
    // With neither row present the font starts from size 8 and black. Both optionals are still
    // filled, unlike for a plain F row.
    EXPECT_EQ(fake_->fontGiven.size, 8);
    EXPECT_EQ(fake_->fontGiven.colour, QColor(Qt::black));
    EXPECT_EQ(Cell(last), QStringLiteral("Mono"));
    EXPECT_EQ(Cell(last - 1), QStringLiteral("99"));

    // One row left: the size is read and written, the colour is not.
    SetCell(last, QStringLiteral("abc"));
    // The size now falls on the last row and the colour past it; of the chosen font, 20 is written
    // and blue is dropped.
    Run(last - 1, "F2", QStringLiteral("Tahoma"));
    EXPECT_EQ(fake_->fontGiven.size, 8);   // "abc" is no size
    EXPECT_EQ(fake_->fontGiven.colour, QColor(Qt::black));
    EXPECT_EQ(Cell(last), QStringLiteral("20"));

    // A size row that is no integer reads 8, a colour row that is no colour black.
    SetCell(11, QStringLiteral("big"));
    // QColor knows red by name, but a cell needs hexadecimal digits.
    SetCell(12, QStringLiteral("red"));
    Run(10, "F2", QStringLiteral("Tahoma"));
    EXPECT_EQ(fake_->fontGiven.size, 8);
    EXPECT_EQ(fake_->fontGiven.colour, QColor(Qt::black));
}

TEST_F(Choosers, CancellingLeavesTheCellButStillSteps) {
    fake_->accept = false;
    // Row 8 is where F2 on row 7 would write a size, so its 12 shows that cancelling spares the
    // neighbouring row as well.
    SetCell(8, QStringLiteral("12"));
    const struct {
        const char *letter;
        const char *text;
    } cases[] = {{"K", "7"}, {"C", "FF8000"}, {"F", "Tahoma"}, {"F2", "Tahoma"}, {"D", "/a"}, {"O", "b"}, {"S", "c"}};
    for (const auto &c : cases) {
        Run(7, c.letter, QString::fromLatin1(c.text));
        EXPECT_EQ(Cell(7), QLatin1String(c.text)) << c.letter;
        EXPECT_EQ(Cell(8), QStringLiteral("12")) << c.letter;
        EXPECT_EQ(currentMoves_, 2) << c.letter;
    }
    // Seven cases give seven openings, so F2 shows one dialog for its three rows.
    EXPECT_EQ(fake_->opened.size(), std::size(cases));
}

TEST_F(Choosers, NothingHappensWithoutAUsableLetterOrCell) {
    // Letters are case-sensitive. A C row whose text is no colour is passed over in silence and
    // without a step, unlike a K row, which raises an error for a text it cannot read.
    const struct {
        const char *letter;
        const char *text;
    } cases[] = {{"", "x"}, {"Z", "x"}, {"s", "x"}, {"k", "1"}, {"C", "FF800"}, {"C", "blue"}, {"C", ""}};
    for (const auto &c : cases) {
        Run(7, c.letter, QString::fromLatin1(c.text));
        EXPECT_EQ(Cell(7), QLatin1String(c.text)) << c.letter << " " << c.text;
        EXPECT_EQ(currentMoves_, 0) << c.letter << " " << c.text;
    }
    EXPECT_TRUE(fake_->opened.empty());
    // Rows above the letters list have no chooser.
    FormSettings->mDialogList.resize(5);
    // Row 24 lies past the five remaining letters, so the lookup must check the list's size before
    // reading.
    FormSettings->sg->setCurrentCell(24, 1);
    FormSettings->EditCellWithChooser();
    EXPECT_TRUE(fake_->opened.empty());
}

TEST_F(Choosers, CalculatorReadsAndWritesTheLocalesNumbers) {
    // The number is parsed before the dialog opens, so a bad cell raises its error with nothing
    // shown and no step taken. An empty cell counts as bad too.
    try {
        Run(3, "K", QStringLiteral("abc"));
        FAIL() << "no error";
    } catch (const LensoraError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("\"abc\" is an invalid float"));
    }
    EXPECT_THROW(Run(3, "K", QString()), LensoraError);
    EXPECT_TRUE(fake_->opened.empty());
    EXPECT_EQ(currentMoves_, 0);

    // The default locale is looked up anew when the chooser runs and is not kept from the window's
    // creation: the same row now reads 2,5 and refuses 2.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    fake_->numberChosen = 0.5;
    Run(3, "K", QStringLiteral("2,5"));
    EXPECT_EQ(fake_->numberGiven, 2.5);
    EXPECT_EQ(Cell(3), QStringLiteral("0,5"));
    EXPECT_THROW(Run(3, "K", QStringLiteral("2.5")), LensoraError);

    // Through a double click the error goes to the general handler.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The second character is a capital letter O, not a zero.
    SetCell(4, QStringLiteral("1O"));
    FormSettings->mDialogList[4] = QStringLiteral("K");
    DoubleClick(CellCentre(4, 1));
    EXPECT_EQ(errors_, std::vector<QString>{QStringLiteral("\"1O\" is an invalid float")});
}

TEST_F(Choosers, KeyCodeChooserTakesItsTextsFromTheMessages) {
    FormSettings->SetValueChoosers(nullptr);   // the window's own dialogs
    // Index 23 feeds the caption. The other texts come from messages the window already holds, and
    // the button's differs from the dialog's own default, Press to choose ASCII-code.
    FormSettings->mLStrings[24 - 1] = QStringLiteral("Key?");
    QString caption, button, ok, cancel;
    TfASCIICodeDialog::SetModalRunner([&](TfASCIICodeDialog &d) {
        caption = d.windowTitle();
        button = d.bChooseKeyBoardButton->text();
        ok = d.bbOk->text();
        cancel = d.bbCancel->text();
        d.cbDecCode->setCurrentIndex(66);   // changed, then cancelled
        return int(QDialog::Rejected);
    });
    Run(24, "A", QStringLiteral("x41"));
    // x41 is 65 in hexadecimal. The cell is rewritten in decimal despite the cancel, while the
    // picked 66 is dropped.
    EXPECT_EQ(Cell(24), QStringLiteral("65"));
    EXPECT_EQ(caption, QStringLiteral("Key?"));
    EXPECT_EQ(button, QStringLiteral("Press to choose the Key-Code"));
    EXPECT_EQ(ok, QStringLiteral("OK"));
    EXPECT_EQ(cancel, QStringLiteral("Cancel"));
    // The messages went into the shared set, which outlives the dialog, so TearDown has to put the
    // defaults back.
    EXPECT_EQ(SharedKeyCodeDialogTexts().waiting, QStringLiteral("Waiting for button to be pressed..."));
    EXPECT_EQ(currentMoves_, 2);

    TfASCIICodeDialog::SetModalRunner([](TfASCIICodeDialog &) {
        ADD_FAILURE() << "shown for a text that is no integer";
        return int(QDialog::Accepted);
    });
    // A leading x is turned into $ before parsing, so the message quotes $ZZ while the cell keeps
    // xZZ.
    try {
        Run(24, "A", QStringLiteral("xZZ"));
        FAIL() << "no error";
    } catch (const LensoraError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("\"$ZZ\" is an invalid integer"));
    }
    EXPECT_EQ(Cell(24), QStringLiteral("xZZ"));
    EXPECT_EQ(currentMoves_, 0);
}

TEST_F(Choosers, WindowDialogsAreKeptAndCarryTheCustomColours) {
    FormSettings->SetValueChoosers(nullptr);
    // A reference cast throws if the window hands out anything but DialogChoosers, so the test
    // stops here and not on a null pointer.
    auto &dialogs = dynamic_cast<DialogChoosers &>(FormSettings->Choosers());
    QColorDialog *colours = dialogs.ColorDialog1();
    EXPECT_EQ(dialogs.ColorDialog1(), colours);
    EXPECT_EQ(dialogs.FontDialog1(), dialogs.FontDialog1());
    EXPECT_EQ(colours->currentColor(), QColor(Qt::black));
    const QRgb expected[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                             0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
                             0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
    // The value of rgb() carries the alpha in its top byte; the mask leaves only the colour to
    // compare.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(DialogChoosers::kCustomColors[i].rgb() & 0xFFFFFF, expected[i]) << i;
    // Qt has 16 custom colour slots, so the last four entries of the table do not reach the
    // dialog.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        EXPECT_EQ(QColorDialog::customColor(i).rgb() & 0xFFFFFF, expected[i]) << i;
}

}  // namespace
