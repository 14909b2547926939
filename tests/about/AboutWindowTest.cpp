// The about window: its filling with the update status, showing, OK with and
// without the credits code word, the maker's link and the layout.

#include "AboutFixture.h"
#include "about/Credits.h"
#include "about/fAbout.h"
#include "app/AppWindows.h"
#include "app/uMain.h"
#include "platform/http/HttpClient.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <ostream>

// Drives the shared window fmAbout through its fillings, showings, buttons and keys while a local
// server or a substitute client supplies the update reply. A filling first puts the title, labels
// and about text in place, then runs the check and ends the memo with the status. The menu command
// shows the window with a fresh filling or hides it again, and OK reads the memo to choose between
// the credits and closing. Tests that fill or show the window therefore set the reply first, and
// put their own text into the memo only after showing.
inline void PrintTo(const QRect &r, std::ostream *out) {
    *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

class AboutWindow : public AboutFixture {
protected:
    static QString MemoText() { return fmAbout->Memo1->toPlainText(); }
};

TEST_F(AboutWindow, ShowsTheDesignedTextsUntilTheFirstFilling) {
    EXPECT_EQ(fmAbout->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(fmAbout->Label1->text(), QStringLiteral("Software Version"));
    EXPECT_EQ(fmAbout->Label2->text(), QStringLiteral("Released by Brightmoor"));
    EXPECT_EQ(fmAbout->Label3->text(), QStringLiteral("www.brightmoor.example"));
    EXPECT_EQ(MemoText(), QString());
    // Creating the window must not contact the server; only a filling does.
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(AboutWindow, EndsTheAboutTextWithTheStatusLineOfTheReply) {
    struct Case {
        const char *name;
        QByteArray response;
        QString statusLine;
    };
    // Each row pairs a raw reply with the text expected after the "UPDATES:" heading. The redirect
    // counts as a failed check even though it names a Location, and an empty body leaves nothing
    // at all after the heading's line break.
    const Case cases[] = {
        {"latest", LocalHttpServer::Ok("latest"), QStringLiteral("Your current version is the latest")},
        {"version", LocalHttpServer::Ok("2.36.0"), QStringLiteral("New version: 2.36.0 is available")},
        {"status 301", LocalHttpServer::Reply("HTTP/1.1 301 Moved Permanently", "Location: /x\r\n", ""),
         QStringLiteral("Information about updates is unavailable")},
        {"empty body", LocalHttpServer::Ok(""), QString()},
    };
    // The same window is refilled for each row, so a status left over from the row before would
    // show up as a wrong ending.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.AnswerWith(c.response);
        FillAboutWindow();
        EXPECT_EQ(fmAbout->windowTitle(), QStringLiteral("Lensora About"));
        EXPECT_EQ(fmAbout->Label1->text(), QStringLiteral("Lensora v2.35.8"));
        EXPECT_EQ(fmAbout->Label2->text(), QStringLiteral("Released by Brightmoor on June 14, 2016"));
        const QString text = MemoText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("ABOUT:\nBrightmoor "))) << text.toStdString();
        // The about paragraph, its empty line, then an empty line, UPDATES: and the status.
        EXPECT_TRUE(text.endsWith(QStringLiteral(".\n\n\nUPDATES:\n") + c.statusLine)) << text.toStdString();
        // Text that was appended instead of replaced would give a count of 2 from the second row
        // on.
        EXPECT_EQ(text.count(QStringLiteral("UPDATES:")), 1);
    }
    // Four fillings have run by now, and none of them may bring the window up.
    EXPECT_FALSE(fmAbout->isVisible());
}

// Answers from the test and notes the window's texts while the check runs.
class WindowWatchingClient : public HttpClient {
public:
    // Holds only a reference: the client belongs to whoever calls the factory, while the notes
    // have to outlive it in the test's own list.
    explicit WindowWatchingClient(QStringList &seen) : seen_(seen) {}
    // Notes title, version label, the first seven characters of the memo and the number of
    // "UPDATES:" headings, joined by "|", at the very moment the check asks. The URL is ignored
    // and nothing goes over the network.
    QByteArray Get(const QString &) override {
        seen_ << fmAbout->windowTitle() + u'|' + fmAbout->Label1->text() + u'|' +
                     fmAbout->Memo1->toPlainText().left(7) + u'|' +
                     QString::number(fmAbout->Memo1->toPlainText().count(QStringLiteral("UPDATES:")));
        return "2.36.0";
    }

private:
    QStringList &seen_;
};

TEST_F(AboutWindow, PutsTheTextsInPlaceBeforeTheCheckRuns) {
    QStringList seen;
    SetHttpClientFactoryForTests([&seen] { return std::make_unique<WindowWatchingClient>(seen); });
    FillAboutWindow();
    // The second filling starts from a memo that already has an updates block, and so shows
    // whether the old block is gone before the new check runs.
    FillAboutWindow();
    // The factory captured the local list by reference, so it is taken out before that list goes
    // out of scope.
    SetHttpClientFactoryForTests({});
    // "ABOUT:\n" is exactly the seven characters kept by left(7), and the final 0 says that no
    // updates block is there while the check is still running.
    const QString expected = QStringLiteral("Lensora About|Lensora v2.35.8|ABOUT:\n|0");
    EXPECT_EQ(seen, QStringList({expected, expected}));
}

TEST_F(AboutWindow, EveryShowingRunsACheckAndKeepsOneUpdatesBlock) {
    server.AnswerWith(LocalHttpServer::Ok("2.36.0"));
    fMain->acAboutExecute();
    // The command toggles, so a wrong state here would turn the meaning of each later call around;
    // the test stops instead.
    ASSERT_TRUE(fmAbout->isVisible());
    EXPECT_TRUE(MemoText().endsWith(QStringLiteral("\nUPDATES:\nNew version: 2.36.0 is available")));
    fMain->acAboutExecute();
    ASSERT_FALSE(fmAbout->isVisible());

    server.AnswerWith(LocalHttpServer::Ok("latest"));
    fMain->acAboutExecute();
    EXPECT_TRUE(fmAbout->isVisible());
    const QString text = MemoText();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nUPDATES:\nYour current version is the latest"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("UPDATES:")), 1);
    // Three calls of the command made two showings and one hiding: two requests, so hiding asks
    // nothing.
    EXPECT_EQ(server.Requests().size(), 2);
}

TEST_F(AboutWindow, OkRevealsTheCreditsForTheCodeWordAndClosesOtherwise) {
    struct Case {
        const char *name;
        QString typed;
        bool credits;
    };
    // The code word counts anywhere in the text, but only in capitals and in one piece:
    // "xxPRISMAxx" reveals the credits, "prisma" and "PRISM A" just close the window.
    const Case cases[] = {
        {"code word alone", QStringLiteral("PRISMA"), true},
        {"code word inside other text", QStringLiteral("ABOUT:\nxxPRISMAxx\nmore"), true},
        {"small letters", QStringLiteral("prisma"), false},
        {"a letter short", QStringLiteral("PRISM A"), false},
        {"about text", QStringLiteral("ABOUT:\nBrightmoor"), false},
    };
    server.AnswerWith(LocalHttpServer::Ok("latest"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fmAbout->show();
        // Typed after show(), so that a filling done while showing cannot overwrite it.
        fmAbout->Memo1->setPlainText(c.typed);
        fmAbout->Button1->click();
        if (c.credits) {
            EXPECT_TRUE(fmAbout->isVisible());
            EXPECT_TRUE(MemoText().startsWith(QStringLiteral("LENSORA CREDITS\n"))) << MemoText().toStdString();
        } else {
            EXPECT_FALSE(fmAbout->isVisible());
            // Closing by OK leaves the memo as the user left it.
            EXPECT_EQ(MemoText(), c.typed);
        }
        // A row that reveals the credits leaves the window open; hiding it gives the next row the
        // same start.
        fmAbout->hide();
    }
}

// Takes the place of the browser. QDesktopServices calls its handler by slot name through the
// meta-object, hence Q_OBJECT, the public slot and the moc file included at the end of this
// source.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

TEST_F(AboutWindow, ClickingTheAddressOpensTheMakersPage) {
    UrlCatcher catcher;
    // The last argument has to match the slot's name, since it is looked up at run time. Only
    // https goes to the catcher.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    const QPointF inside(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, inside, fmAbout->Label3->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The pressed button is named as the cause, but the held buttons are already NoButton, as in a
    // real release.
    QMouseEvent release(QEvent::MouseButtonRelease, inside, fmAbout->Label3->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fmAbout->Label3, &press);
    // sendEvent delivers before it returns, so the catcher's list is complete without an event
    // loop.
    QCoreApplication::sendEvent(fmAbout->Label3, &release);
    // The handler is registered for the whole process and would otherwise still apply to later
    // tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://www.brightmoor.example"))});
}

TEST_F(AboutWindow, KeepsItsDesignedLayoutAndFollowsTheEdgesWhenResized) {
    EXPECT_EQ(fmAbout->objectName(), QStringLiteral("fmAbout"));
    EXPECT_EQ(fmAbout->size(), QSize(320, 365));
    EXPECT_EQ(fmAbout->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(fmAbout->autoFillBackground());
    const QPoint desktopCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Integer centres may be rounded differently in x and in y; a total of 2 allows one pixel each
    // way.
    EXPECT_LE((fmAbout->geometry().center() - desktopCentre).manhattanLength(), 2);

    EXPECT_EQ(fmAbout->Image1->geometry(), QRect(10, 16, 49, 49));
    EXPECT_EQ(fmAbout->Image1->pixmap().size(), QSize(50, 50));
    EXPECT_EQ(fmAbout->Label1->pos(), QPoint(72, 16));
    EXPECT_EQ(fmAbout->Label2->pos(), QPoint(72, 35));
    EXPECT_EQ(fmAbout->Label3->pos(), QPoint(72, 52));
    EXPECT_FALSE(fmAbout->Memo1->isReadOnly());
    EXPECT_EQ(fmAbout->Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(fmAbout->Button1->text(), QStringLiteral("OK"));

    struct Case {
        QSize size;
        QRect memo, button, label4;
    };
    // The first row is the designed size, and the others keep its distances to the right and
    // bottom edges. The memo leaves 20 of the width and 149 of the height: 400 - 20 = 380 and 420
    // - 149 = 271. The button keeps its size and its top stays 38 above the bottom: 420 - 38 =
    // 382. Label4 spans the width in the last 11 pixels.
    const Case cases[] = {
        {{320, 365}, {10, 96, 300, 216}, {235, 327, 75, 21}, {0, 354, 320, 11}},
        {{400, 420}, {10, 96, 380, 271}, {315, 382, 75, 21}, {0, 409, 400, 11}},
        {{300, 350}, {10, 96, 280, 201}, {215, 312, 75, 21}, {0, 339, 300, 11}},
    };
    server.AnswerWith(LocalHttpServer::Ok("latest"));
    fmAbout->show();   // a hidden window is laid out only when shown
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size.width());
        fmAbout->resize(c.size);
        EXPECT_EQ(fmAbout->Memo1->geometry(), c.memo);
        EXPECT_EQ(fmAbout->Button1->geometry(), c.button);
        EXPECT_EQ(fmAbout->Label4->geometry(), c.label4);
        // The picture is tied to the top left corner and must not move or stretch with the window.
        EXPECT_EQ(fmAbout->Image1->geometry(), QRect(10, 16, 49, 49));
    }
}

TEST_F(AboutWindow, TabsFromTheTextToTheButton) {
    // The first focusable widget after the memo (its scroll bars and viewport
    // take no focus) is the button.
    QWidget *next = fmAbout->Memo1->nextInFocusChain();
    while (next != fmAbout->Memo1 && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    EXPECT_EQ(next, fmAbout->Button1);
}

TEST_F(AboutWindow, TabLeavesTheTextForTheButton) {
    server.AnswerWith(LocalHttpServer::Ok("latest"));
    fmAbout->show();
    fmAbout->activateWindow();
    // The window system grants activation in its own time, so events are processed until it
    // arrives, for five seconds at most.
    QDeadlineTimer deadline(5000);
    while (!fmAbout->isActiveWindow() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Without an active window no widget has the keyboard focus, and the checks below would say
    // nothing about Tab.
    ASSERT_TRUE(fmAbout->isActiveWindow());
    fmAbout->Memo1->setFocus();
    const QString before = MemoText();

    // Carries "\t" as its text like a real key press, so an editor that accepts tabs would insert
    // it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(fmAbout->Memo1, &tab);
    EXPECT_EQ(QApplication::focusWidget(), fmAbout->Button1);
    EXPECT_EQ(MemoText(), before);   // no tab typed into the text
}

// Enter and the keypad's Enter on OK press it; Escape hides the window from
// the button and from the text alike.
TEST_F(AboutWindow, EnterPressesOkAndEscapeHidesTheWindow) {
    struct Case {
        const char *name;
        bool onButton;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString typed;
        bool visibleAfter;
        bool credits;
    };
    // Escape on OK is tried with the code word in the memo: the window hides and no credits
    // appear, which shows that Escape does not pass through the button's click. Enter in the memo
    // stays with the editor, so the window remains open.
    const Case cases[] = {
        {"Enter on OK", true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("text"), false, false},
        {"keypad Enter on OK", true, Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("text"), false, false},
        {"Enter on OK with the code word", true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("PRISMA"), true, true},
        {"Escape on OK", true, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("PRISMA"), false, false},
        {"Escape in the text", false, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("text"), false, false},
        {"Enter in the text is a line break", false, Qt::Key_Return, Qt::NoModifier, QStringLiteral("text"), true, false},
    };
    server.AnswerWith(LocalHttpServer::Ok("latest"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fmAbout->show();
        fmAbout->activateWindow();
        QDeadlineTimer deadline(5000);
        while (!fmAbout->isActiveWindow() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(fmAbout->isActiveWindow());
        fmAbout->Memo1->setPlainText(c.typed);
        // The cast gives both branches of the conditional a common type; a button pointer and an
        // editor pointer have none of their own.
        QWidget *target = c.onButton ? static_cast<QWidget *>(fmAbout->Button1) : fmAbout->Memo1;
        target->setFocus();
        QTest::keyClick(target, c.key, c.modifiers);
        EXPECT_EQ(fmAbout->isVisible(), c.visibleAfter);
        EXPECT_EQ(MemoText().startsWith(QStringLiteral("LENSORA CREDITS\n")), c.credits);
        // Rows end with the window open or hidden; closing it lets each one start from hidden.
        fmAbout->close();
    }
}

}  // namespace

#include "AboutWindowTest.moc"
