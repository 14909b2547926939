// "Always on Top" (Ctrl+T): the window flag, its place, and its own key in
// the main window's section of the profile. Under a window manager the
// end-to-end case always_on_top checks what the window manager is told.

#include "app/AppWindows.h"
#include "app/Profiles.h"
#include "app/uMain.h"
#include "platform/IniFile.h"
#include "support/WindowsFixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace {

const QString kMainSection = QStringLiteral("TApplication.fMain");
const QString kKey = QStringLiteral("fMain_AlwaysOnTop");

class AlwaysOnTop : public RecordingWindowsFixture {
protected:
    QTemporaryDir dir;

    void SetUp() override {
        RecordingWindowsFixture::SetUp();
        fMain->ProfileFileName = dir.filePath(QStringLiteral("current.ini"));
        fMain->show();
    }
    static void Toggle() { fMain->miAlwaysOnTop->trigger(); }
    QByteArray Profile() const {
        QFile file(fMain->ProfileFileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteProfile(const QByteArray &text) const {
        QFile file(fMain->ProfileFileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(AlwaysOnTop, CtrlTTogglesItInPlace) {
    const QList<QAction *> position = fMain->miPosition->actions();
    EXPECT_EQ(position.constLast(), fMain->miAlwaysOnTop);
    EXPECT_EQ(fMain->miAlwaysOnTop->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_TRUE(fMain->miAlwaysOnTop->isCheckable());
    EXPECT_FALSE(fMain->AlwaysOnTop());

    fMain->setGeometry(130, 140, 400, 300);
    const QRect before = fMain->geometry();
    for (bool expected : {true, false}) {
        Toggle();
        EXPECT_EQ(fMain->AlwaysOnTop(), expected);
        EXPECT_EQ(fMain->miAlwaysOnTop->isChecked(), expected);
        EXPECT_TRUE(fMain->isVisible());
        EXPECT_EQ(fMain->geometry(), before) << expected;
    }
    EXPECT_TRUE(errors.isEmpty());
}

// A window never kept on top writes the four bounds only; once set, the key
// follows the bounds and says 0 or 1. What an older build cannot know stays
// as it was.
TEST_F(AlwaysOnTop, ItsOwnKeyInTheMainWindowsSection) {
    WriteProfile("[TApplication.fMain]\r\nfMain_Future=kept  as\tit is\r\n");
    SaveProfile(QString());
    EXPECT_EQ(IniFile::Load(fMain->ProfileFileName).Keys(kMainSection),
              (QStringList{QStringLiteral("fMain_Future"), QStringLiteral("fMain_Height"), QStringLiteral("fMain_Left"),
                           QStringLiteral("fMain_Top"), QStringLiteral("fMain_Width")}));

    Toggle();
    SaveProfile(QString());
    const IniFile on = IniFile::Load(fMain->ProfileFileName);
    EXPECT_EQ(on.Keys(kMainSection).constLast(), kKey);
    EXPECT_EQ(on.Value(kMainSection, kKey), QStringLiteral("1"));
    EXPECT_TRUE(Profile().contains("fMain_Future=kept  as\tit is\r\n"));

    Toggle();
    SaveProfile(QString());
    EXPECT_EQ(IniFile::Load(fMain->ProfileFileName).Value(kMainSection, kKey), QStringLiteral("0"));
}

TEST_F(AlwaysOnTop, ALoadedProfileSetsItWhenItHoldsTheKey) {
    struct Case {
        const char *value;   // nullptr: no key
        bool before;
        bool after;
    };
    const Case cases[] = {
        {"1", false, true},  {"0", true, false},  {" $1", false, true},
        {nullptr, true, true}, {"abc", true, true}, {"2", true, false},
    };
    for (const Case &c : cases) {
        fMain->SetAlwaysOnTop(c.before);
        QByteArray text = "[TApplication.fMain]\r\nfMain_Width=333\r\n";
        if (c.value != nullptr) text += "fMain_AlwaysOnTop=" + QByteArray(c.value) + "\r\n";
        WriteProfile(text);
        LoadProfile(QString(), true);
        const std::string name = c.value ? c.value : "no key";
        EXPECT_EQ(fMain->AlwaysOnTop(), c.after) << name;
        EXPECT_EQ(fMain->miAlwaysOnTop->isChecked(), c.after) << name;
    }
}

}  // namespace
