// Text typed into the grid's in-place editor and the commands that read the
// grid; rows hidden by a language text and the keyboard.

#include "SettingsTestSupport.h"

#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "localization/Language.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <functional>

namespace {

class OpenEdit : public SettingsWindowFixture {
protected:
    // The in-place editor the grid has open, or nullptr (a closed one is
    // hidden until it is deleted).
    static QLineEdit *Editor() {
        for (QLineEdit *editor : Grid()->viewport()->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
            if (editor->isVisible()) return editor;
        return nullptr;
    }
    // Enter in the editor; the grid takes the text once the event loop runs.
    static void Enter() {
        QLineEdit *editor = Editor();
        ASSERT_NE(editor, nullptr);
        Key(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static void Key(QWidget *target, int key, const QString &text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &release);
    }
    // Opens the value cell of `row` with a double click and types `digits`
    // over its text, without Enter.
    static void TypeInto(int row, const QString &digits) {
        DoubleClick(CellCentre(row, 1));
        QLineEdit *editor = Editor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        for (const QChar digit : digits) Key(editor, Qt::Key_0 + digit.digitValue(), QString(digit));
        ASSERT_EQ(editor->text(), digits);
    }
    // Cancels the file dialog that a command opens, once it shows.
    static void CancelNextDialog() {
        QTimer::singleShot(0, [] {
            if (QWidget *dialog = QApplication::activeModalWidget()) dialog->close();
        });
    }
};

TEST_F(OpenEdit, CommandsCommitTheTypedTextFirst) {
    struct Case {
        const char *name;
        int row;
        const char *typed;
        std::function<void()> command;
        std::function<void()> effect;   // checks that the command used the typed text
    };
    const Case cases[] = {
        {"Set Current", 7, "500", [] { FormSettings->miSetCurrentProfile->trigger(); },
         [] { EXPECT_EQ(fMain->width(), 500); }},
        {"main menu Set Current", 7, "510", [] { fMain->miSetCurrentProfile->trigger(); },
         [] { EXPECT_EQ(fMain->width(), 510); }},
        {"Save Profile", 3, "120", [] { CancelNextDialog(); FormSettings->miSaveProfile->trigger(); }, {}},
        {"Load Profile", 3, "130", [] { CancelNextDialog(); FormSettings->miLoadProfile->trigger(); }, {}},
        {"Close", 3, "140", [] { FormSettings->miClose->trigger(); }, {}},
        {"close box", 3, "150", [] { FormSettings->close(); }, {}},
        {"F3", 3, "160", [] { fMain->acShowSettingsForm->trigger(); }, {}},
        {"main window step right", 4, "40",
         [] {
             SetParamInt(Row::VideoX, 0);
             fMain->acStepRight->trigger();
         },
         [] { EXPECT_EQ(GetParamInt(Row::VideoX), 40); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FormSettings->show();
        fMain->acShowSettingsForm->setChecked(true);
        TypeInto(c.row, QString::fromLatin1(c.typed));
        c.command();
        EXPECT_FALSE(Grid()->IsEditing());
        if (c.effect) c.effect();
        // Moving on keeps the committed text; no editor is left to write it later.
        FormSettings->sg->setCurrentCell(1, 1);
        EXPECT_EQ(Cell(c.row), QLatin1String(c.typed));
    }
}

TEST_F(OpenEdit, AResetReplacesWhatWasTyped) {
    TypeInto(7, QStringLiteral("500"));
    FormSettings->miResetSettingsOnly->trigger();
    EXPECT_FALSE(Grid()->IsEditing());
    FormSettings->sg->setCurrentCell(1, 1);
    EXPECT_EQ(Cell(7), FormSettings->DefaultSettings[7]);
}

TEST_F(OpenEdit, TheKeyboardSkipsHiddenRows) {
    SetLanguage(QStringLiteral("Eng"));   // hides rows 16, 17 and 20 to 23
    const QString borders = Cell(16);
    struct Case {
        int from;
        int key;
        int to;
    };
    const Case cases[] = {
        {15, Qt::Key_Down, 18}, {18, Qt::Key_Up, 15}, {19, Qt::Key_Down, 24}, {24, Qt::Key_Up, 19},
    };
    for (const Case &c : cases) {
        FormSettings->sg->setCurrentCell(c.from, 1);
        Key(FormSettings->sg, c.key);
        EXPECT_EQ(FormSettings->sg->currentRow(), c.to) << c.from;
    }
    // Typing after Down from row 15 edits row 18, never the hidden row 16.
    FormSettings->sg->setCurrentCell(15, 1);
    Key(FormSettings->sg, Qt::Key_Down);
    Key(FormSettings->sg, Qt::Key_7, QStringLiteral("7"));
    Enter();
    EXPECT_EQ(Cell(16), borders);
    EXPECT_EQ(Cell(18), QStringLiteral("7"));
    // Hidden rows keep their values and their place.
    EXPECT_EQ(FormSettings->sg->rowCount(), 26);
    EXPECT_EQ(GetParamText(Row::Borders), borders);
}

TEST_F(OpenEdit, CommittingAnEditWarnsOfNothing) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        warnings << text;
    });
    TypeInto(3, QStringLiteral("90"));
    Enter();
    qInstallMessageHandler(previous);
    EXPECT_EQ(Cell(3), QStringLiteral("90"));
    EXPECT_EQ(warnings, QStringList());
}

}  // namespace
