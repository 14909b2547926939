// The message boxes the program shows itself: the update command's and the
// general error handler's. Their texts come from the network and from
// language files: shown as written, above every window, titles whole.

#include "AboutFixture.h"
#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/uMain.h"
#include "localization/Language.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    bool richLabel = true;   // a label of the box shows rich text
    bool onTop = false;
    int width = 0;
};

// Runs `command` and reads the box it opens, then closes it.
SeenBox CatchBox(const std::function<void()> &command) {
    SeenBox seen;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.richLabel = false;
        for (const QLabel *label : box->findChildren<QLabel *>())
            if (label->text() == box->text() && label->textFormat() != Qt::PlainText) seen.richLabel = true;
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.width = box->width();
        box->done(QMessageBox::Ok);
    });
    watch.start();
    command();
    return seen;
}

class MessageBoxes : public AboutFixture {
protected:
    void SetUp() override {
        AboutFixture::SetUp();
        SetUpdateDialogPresenter({});   // the real boxes
        LensoraApplication::SetErrorPresenter({});
    }
    void TearDown() override {
        SetLanguage(QStringLiteral("Eng"));
        AboutFixture::TearDown();
    }
    // What the window manager needs for a title in bold, beside its buttons.
    static int TitleWidth(const QString &title) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(title) + 100;
    }
};

TEST_F(MessageBoxes, ShowTheirTextsAsWrittenAboveEveryWindowWithTheirTitlesWhole) {
    struct Case {
        const char *name;
        const char *language;
        QByteArray reply;   // empty: an error reported to the general handler
        QString errorText;
        QString expectedText;
    };
    const QString link = QStringLiteral("<a href=\"http://example.invalid/\">CLICK HERE</a>");
    const Case cases[] = {
        {"a link as the version", "Eng", LocalHttpServer::Ok(link.toUtf8()), QString(),
         QStringLiteral("Latest Version: \"") + link + u'"'},
        {"a heading as the version", "Eng", LocalHttpServer::Ok("<h1>2.36</h1>"), QString(),
         QStringLiteral("Latest Version: \"<h1>2.36</h1>\"")},
        {"latest, in French", "Fre", LocalHttpServer::Ok("latest"), QString(), QString()},
        {"a failed check, in French", "Fre", LocalHttpServer::Reply("HTTP/1.1 404 Not Found", "", ""), QString(),
         QString()},
        {"the general error box", "Eng", QByteArray(), QStringLiteral("<b>bold</b> &amp; <i>more</i>"),
         QStringLiteral("<b>bold</b> &amp; <i>more</i>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetLanguage(QString::fromLatin1(c.language));
        SeenBox seen;
        if (c.reply.isEmpty()) {
            seen = CatchBox([&] { LensoraApplication::ReportError(c.errorText); });
        } else {
            server.AnswerWith(c.reply);
            seen = CatchBox([] { fMain->miCheckUpdateClick(); });
        }
        ASSERT_TRUE(seen.shown);
        if (!c.expectedText.isEmpty()) {
            EXPECT_EQ(seen.text.toStdString(), c.expectedText.toStdString());
        }
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_FALSE(seen.richLabel);
        EXPECT_TRUE(seen.onTop);
        EXPECT_GE(seen.width, TitleWidth(seen.title)) << seen.title.toStdString();
    }
}

}  // namespace
