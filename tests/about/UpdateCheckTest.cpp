// The update query and its reply, against a local server.

#include "LocalHttpServer.h"
#include "about/UpdateCheck.h"
#include "app/AppPaths.h"
#include "base/LensoraError.h"
#include "app/Profiles.h"
#include "platform/http/HttpClient.h"
#include "support/WindowsFixture.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace {

using Behaviour = LocalHttpServer::Behaviour;

// Pins down what FetchUpdateReply returns: "Latest", the body unchanged, or "Error" for failures.
// Table rows like this one each run as a test of their own against a fresh server, and a scripted
// client replaces the network where the busy cursor is watched. The remaining tests cover the
// query text and where the endpoint address comes from. The client factory and the endpoint
// address are set outside the fixtures, so tests that replace them must put them back.
struct ReplyCase {
    const char *name;
    Behaviour behaviour;
    QByteArray response;
    QString expected;
};

// GoogleTest finds this overload by argument type and prints the row's name instead of its
// contents, which run to megabytes in one row.
void PrintTo(const ReplyCase &row, std::ostream *out) { *out << row.name; }

std::vector<ReplyCase> ReplyCases() {
    // These two bodies sit on either side of the limit: exactly kHttpMaxBodyBytes is accepted, one
    // byte more gives "Error".
    const QByteArray largest(kHttpMaxBodyBytes, 'x');
    const QByteArray tooLarge(kHttpMaxBodyBytes + 1, 'x');
    const QString error = QStringLiteral("Error");
    return {
        {"latest", Behaviour::Answer, LocalHttpServer::Ok("latest"), QStringLiteral("Latest")},
        {"latest_mixed_case", Behaviour::Answer, LocalHttpServer::Ok("LaTeSt"), QStringLiteral("Latest")},
        {"latest_with_line_break", Behaviour::Answer, LocalHttpServer::Ok("latest\r\n"), QStringLiteral("latest\r\n")},
        {"version", Behaviour::Answer, LocalHttpServer::Ok("2.36.0"), QStringLiteral("2.36.0")},
        {"version_untrimmed", Behaviour::Answer, LocalHttpServer::Ok(" 2.36.0 "), QStringLiteral(" 2.36.0 ")},
        {"empty_body", Behaviour::Answer, LocalHttpServer::Ok(""), QString()},
        {"body_Error", Behaviour::Answer, LocalHttpServer::Ok("Error"), error},
        {"chunked_body", Behaviour::Answer,
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n2.3\r\n3\r\n6.0\r\n0\r\n\r\n", QStringLiteral("2.36.0")},
        {"body_of_the_largest_size", Behaviour::Answer, LocalHttpServer::Ok(largest), QString::fromLatin1(largest)},
        {"status_404", Behaviour::Answer, LocalHttpServer::Reply("HTTP/1.1 404 Not Found", "", "latest"), error},
        {"status_301_with_location", Behaviour::Answer,
         LocalHttpServer::Reply("HTTP/1.1 301 Moved Permanently", "Location: /latest.php\r\n", "latest"), error},
        {"status_204", Behaviour::Answer, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n", error},
        {"body_one_byte_too_long", Behaviour::Answer, LocalHttpServer::Ok(tooLarge), error},
        // No length announced: the limit must hold while the body arrives.
        {"body_of_10_MiB_unannounced", Behaviour::Answer,
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(10 * 1024 * 1024, 'x'), error},
        {"body_cut_short", Behaviour::Answer, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n2.3", error},
        {"not_http", Behaviour::Answer, "latest", error},
        {"connection_reset", Behaviour::Reset, QByteArray(), error},
    };
}

class FetchUpdateReplyTest : public testing::TestWithParam<ReplyCase> {
protected:
    LocalHttpServer server;
};

TEST_P(FetchUpdateReplyTest, GivesTheReplyForEachAnswer) {
    const ReplyCase &row = GetParam();
    server.Set(row.behaviour, row.response);
    EXPECT_EQ(FetchUpdateReply(server.Url()), row.expected);
    // Exactly one request means that a failure is not retried and that the 301 row's Location,
    // which points back to this server, is not followed.
    EXPECT_EQ(server.Requests().size(), 1);
}

// The row name becomes part of the test name, so it must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, FetchUpdateReplyTest, testing::ValuesIn(ReplyCases()),
                         [](const testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

TEST(FetchUpdateReply, ASilentServerFailsOnceTheTimeLimitRunsOut) {
    LocalHttpServer server;
    server.Set(Behaviour::Silent);
    EXPECT_EQ(FetchUpdateReply(server.Url()), QStringLiteral("Error"));
    // The server did receive the request, so the "Error" comes from waiting for the reply and not
    // from a failed connection.
    EXPECT_EQ(server.Requests().size(), 1);
}

// Without asking the machine's resolver or the network: a local port that
// nothing listens on any more, and a URL without a host.
TEST(FetchUpdateReply, AServerThatCannotBeReachedGivesError) {
    QString closedPort;
    {
        LocalHttpServer server;
        // The address outlives the server: at the end of this block the destructor closes the
        // listener, and the port is left without one.
        closedPort = server.Url();
    }
    for (const QString &url : {closedPort, QStringLiteral("http:///update.php")})
        EXPECT_EQ(FetchUpdateReply(url), QStringLiteral("Error")) << url.toStdString();
}

// A client that answers from the test and notes what the screen showed
// while it was asked.
class ScriptedClient : public HttpClient {
public:
    explicit ScriptedClient(std::function<QByteArray()> answer) : answer_(std::move(answer)) {}
    // The answer runs in the middle of the fetch, which lets a test look at the cursor at that
    // moment; the address is ignored.
    QByteArray Get(const QString &) override { return answer_(); }

private:
    std::function<QByteArray()> answer_;
};

class ScriptedClientTest : public testing::Test {
protected:
    void Use(std::function<QByteArray()> answer) {
        // The factory keeps its own copy of the answer and hands one to each client, so nothing
        // refers to the parameter after Use returns.
        SetHttpClientFactoryForTests([answer] { return std::make_unique<ScriptedClient>(answer); });
    }
    // A factory left in place would reach later tests and call lambdas whose captured locals are
    // gone.
    void TearDown() override { SetHttpClientFactoryForTests({}); }
    static std::optional<Qt::CursorShape> OverrideShape() {
        // Qt returns null when no override cursor is set; nullopt keeps that apart from any real
        // shape.
        const QCursor *cursor = QGuiApplication::overrideCursor();
        return cursor ? std::optional(cursor->shape()) : std::nullopt;
    }
};

TEST_F(ScriptedClientTest, TheBusyCursorCoversTheWholeRequestOnEveryPath) {
    struct Case {
        const char *name;
        std::function<QByteArray()> answer;
        QString expected;
    };
    // One normal return and two unrelated exception types: both throws must be turned into "Error"
    // rather than leave FetchUpdateReply.
    const Case cases[] = {
        {"answered", [] { return QByteArray("latest"); }, QStringLiteral("Latest")},
        {"project error", []() -> QByteArray { throw LensoraError(QStringLiteral("no route")); },
         QStringLiteral("Error")},
        {"other exception", []() -> QByteArray { throw std::runtime_error("out of sockets"); },
         QStringLiteral("Error")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Qt::CursorShape> during;
        // The lambda holds "during" and "c" by reference, so this client may only be used within
        // the current pass.
        Use([&] {
            during = OverrideShape();
            return c.answer();
        });
        EXPECT_EQ(FetchUpdateReply(QStringLiteral("http://127.0.0.1:9/update.php")), c.expected);
        // Had the client never been asked, "during" would still be empty and this would fail.
        EXPECT_EQ(during, Qt::WaitCursor);
        // The override must be gone after a throw as well as after a normal return.
        EXPECT_EQ(OverrideShape(), std::nullopt);
    }
}

class UpdateQueryTest : public WindowsFixture {
protected:
    void TearDown() override {
        // Reset here, while the server still exists, so that no later test is sent to its port.
        SetUpdateEndpointUrlForTests(QString());
        WindowsFixture::TearDown();
    }
    LocalHttpServer server;
    QTemporaryDir dir;
};

TEST_F(UpdateQueryTest, SendsTheQueryWithTheUsageCountersAndOnlyTheHostHeader) {
    const QString profile = dir.filePath(QStringLiteral("counters.ini"));
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write("[TApplication.FormSettings]\r\nSE=7\r\nST=3600\r\nSL=42\r\n"), 0);
    // Closing flushes the buffered text; LoadProfile opens the file by name and could otherwise
    // find it incomplete.
    file.close();
    LoadProfile(profile, false);
    SetUpdateEndpointUrlForTests(server.Url());
    server.AnswerWith(LocalHttpServer::Ok("latest"));

    const QString query = BuildUpdateQuery();
    // The three counters are joined by dots in the order SE, ST, SL: 7, 3600 and 42 give
    // "s=7.3600.42". The port differs from run to run and is taken from the server.
    EXPECT_EQ(query, QStringLiteral("http://127.0.0.1:%1/update.php?n=Lensora&v=2.35.8&s=7.3600.42&h=").arg(server.Port()));
    EXPECT_EQ(FetchUpdateReply(query), QStringLiteral("Latest"));

    // The whole request is compared byte for byte, so an added User-Agent or Accept header would
    // fail the test. The request line carries only path and query; host and port go into the Host
    // header.
    const QByteArray expected = "GET /update.php?n=Lensora&v=2.35.8&s=7.3600.42&h= HTTP/1.1\r\n"
                                "Host: 127.0.0.1:" + QByteArray::number(server.Port()) + "\r\n"
                                "\r\n";
    EXPECT_EQ(server.Requests(), QList<QByteArray>{expected});
}

TEST(UpdateEndpoint, TheFirstLineOfTheEndpointFileOverridesTheBuiltInOne) {
    // Asked from the code rather than spelled out, since it is the expected result in three of the
    // five cases.
    const QString builtIn = DefaultUpdateEndpointUrl();
    EXPECT_TRUE(builtIn.endsWith(QStringLiteral("/update.php"))) << builtIn.toStdString();
    struct Case {
        const char *name;
        std::optional<QByteArray> content;   // no file when empty
        QString expected;
    };
    // In the "blanks" row the spaces and the CR are trimmed and the second line is ignored. A
    // blank first line leads to the built-in address, even though a usable address follows.
    const Case cases[] = {
        {"no file", std::nullopt, builtIn},
        {"plain", "http://127.0.0.1:8080/update.php", QStringLiteral("http://127.0.0.1:8080/update.php")},
        {"blanks and CR LF", "  https://updates.example.org/update.php \r\nhttp://second.example/\r\n",
         QStringLiteral("https://updates.example.org/update.php")},
        {"empty file", "", builtIn},
        {"blank first line", " \t\r\nhttp://second.example/\r\n", builtIn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        if (c.content) {
            // The file object ends with this block, which closes and flushes it before
            // ReadUpdateEndpointUrl looks at the directory.
            QFile file(dir.filePath(QStringLiteral("update-endpoint.txt")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(*c.content), c.content->size());
        }
        EXPECT_EQ(ReadUpdateEndpointUrl(dir.path()), c.expected);
    }
}

TEST(UpdateEndpoint, IsReadFromBesideTheExecutable) {
    const QString name = QFileInfo(ExecutablePath()).absolutePath() + QStringLiteral("/update-endpoint.txt");
    // Stopping here, before the remover below exists, leaves a file that this test did not create
    // untouched.
    ASSERT_FALSE(QFile::exists(name)) << "left over: " << name.toStdString();
    // The destructor also runs when an ASSERT returns early. Declared before the QFile, it is
    // destroyed after it, so the file is closed by the time it is removed.
    struct Remove {
        QString name;
        ~Remove() { QFile::remove(name); }
    } remove{name};
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write("http://127.0.0.1:1/beside.php\n"), 0);
    file.close();

    // An address set by an earlier test must not stand in for the one in the file.
    SetUpdateEndpointUrlForTests(QString());
    EXPECT_EQ(UpdateEndpointUrl(), QStringLiteral("http://127.0.0.1:1/beside.php"));
}

}  // namespace
