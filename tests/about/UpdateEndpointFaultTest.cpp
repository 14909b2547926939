// Fault drills of the update endpoint: a port that refuses the connection, a
// server that trickles a good-looking answer one byte at a time for far longer
// than the total time limit, and a reset in the middle of the body. Each ends
// with "Error" within the time limits, the busy cursor gone, and the next
// query to a working server answered.

#include "LocalHttpServer.h"
#include "about/UpdateCheck.h"
#include "platform/http/HttpClient.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <ostream>

namespace {

using Behaviour = LocalHttpServer::Behaviour;
using std::chrono::milliseconds;

struct EndpointFault {
    const char *name;
    // Makes the fault happen; returns the URL to query.
    std::function<QString(LocalHttpServer &server, const RefusingPort &refusing)> arrange;
    milliseconds atLeast;   // the fault can only show this late
};

void PrintTo(const EndpointFault &row, std::ostream *out) { *out << row.name; }

// Far more than the limits, so that a limit that does not hold shows, yet
// short enough not to be mistaken for a hang.
constexpr milliseconds kSlack{5000};

const EndpointFault kFaults[] = {
    {"connection_refused", [](LocalHttpServer &, const RefusingPort &refusing) { return refusing.Url(); },
     milliseconds(0)},
    // 70 bytes at two a second take 35 s: only the total limit ends it.
    {"one_byte_every_half_second",
     [](LocalHttpServer &server, const RefusingPort &) {
         server.Set(Behaviour::Trickle, LocalHttpServer::Ok("2.36.0"));
         return server.Url();
     },
     kHttpTotalTimeout - milliseconds(500)},
    {"reset_in_the_middle_of_the_body",
     [](LocalHttpServer &server, const RefusingPort &) {
         server.Set(Behaviour::SendThenReset, "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n2.36.0");
         return server.Url();
     },
     milliseconds(0)},
};

class UpdateEndpointFault : public testing::TestWithParam<EndpointFault> {
protected:
    LocalHttpServer server;
    RefusingPort refusing;
};

TEST_P(UpdateEndpointFault, EndsWithErrorWithinTheTimeLimits) {
    const EndpointFault &fault = GetParam();
    const QString url = fault.arrange(server, refusing);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(FetchUpdateReply(url), QStringLiteral("Error"));
    const milliseconds took(clock.elapsed());
    std::cout << "[ measured ] " << fault.name << ": " << took.count() << " ms" << std::endl;
    EXPECT_GE(took, fault.atLeast);
    EXPECT_LT(took, kHttpTotalTimeout + kSlack);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The next query to a server that answers is answered.
    server.AnswerWith(LocalHttpServer::Ok("latest"));
    EXPECT_EQ(FetchUpdateReply(server.Url()), QStringLiteral("Latest"));
}

INSTANTIATE_TEST_SUITE_P(Faults, UpdateEndpointFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<EndpointFault> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
