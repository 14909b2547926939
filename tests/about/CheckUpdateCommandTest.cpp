// "Check for Update": the dialog for each kind of reply.

#include "AboutFixture.h"
#include "app/AppWindows.h"
#include "app/uMain.h"
#include "settings/SettingsMain.h"

#include <gtest/gtest.h>

namespace {

// Serves one canned HTTP reply per case, calls the menu handler and compares the dialogs noted by
// the fixture with the expected list. The server, the main window and the dialog list come from
// the fixture and outlive a single case, so each pass sets the reply and empties the list before
// the click.
class CheckUpdateCommand : public AboutFixture {};

TEST_F(CheckUpdateCommand, ShowsTheDialogForEachReply) {
    const QString title = QStringLiteral("Information about available updates");
    const ShownDialog latest{UpdateDialogKind::Information, title, QStringLiteral("You already have a latest version")};
    const ShownDialog failed{UpdateDialogKind::Error, title, QStringLiteral("Error in Connection")};
    struct Case {
        const char *name;
        QByteArray response;
        // An empty list means that no dialog may appear, as for the empty body.
        QList<ShownDialog> expected;
    };
    const Case cases[] = {
        {"latest", LocalHttpServer::Ok("LaTeSt"), {latest}},
        {"version", LocalHttpServer::Ok("2.36.0"),
         {{UpdateDialogKind::Information, title, QStringLiteral("Latest Version: \"2.36.0\"")}}},
        {"latest with line break", LocalHttpServer::Ok("latest\n"),
         {{UpdateDialogKind::Information, title, QStringLiteral("Latest Version: \"latest\n\"")}}},
        // The reply is put in as it is, a "%s" of its own included.
        {"version with %s", LocalHttpServer::Ok("2.36%s"),
         {{UpdateDialogKind::Information, title, QStringLiteral("Latest Version: \"2.36%s\"")}}},
        {"status 404", LocalHttpServer::Reply("HTTP/1.1 404 Not Found", "", "2.36.0"), {failed}},
        {"body Error", LocalHttpServer::Ok("Error"), {failed}},
        {"empty body", LocalHttpServer::Ok(""), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        server.AnswerWith(c.response);
        fMain->miCheckUpdateClick();
        EXPECT_EQ(dialogs, c.expected);
    }
    // The request log grows over the whole loop: seven cases must leave seven requests, so a click
    // that sent nothing or asked twice shows here.
    EXPECT_EQ(server.Requests().size(), std::size(cases));
}

// A language file's message 30 is a format of its own: "%%" is a percent
// sign, the first "%s" the reply, anything else stays as written.
TEST_F(CheckUpdateCommand, FormatsALanguagesMessage30) {
    FormSettings->mLStrings[29] = QStringLiteral("M30: %s | 100%% | second %s | %d");
    server.AnswerWith(LocalHttpServer::Ok("2.40"));
    fMain->miCheckUpdateClick();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].text.toStdString(), "M30: 2.40 | 100% | second %s | %d");
}

}  // namespace
