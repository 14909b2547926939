// The update reply rules on any body: "Latest" for "latest" in any letter
// case, the body itself otherwise, and a status line for each.

#include "FuzzSupport.h"

#include "about/UpdateCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray body = fuzz::Bytes(data, size);
    const QString reply = UpdateReplyFromBody(body);
    const bool latest = body.size() == 6 && body.toLower() == "latest";
    if (latest) FUZZ_CHECK(reply == QLatin1String(kUpdateReplyLatest), body.toStdString());
    else FUZZ_CHECK(reply == QString::fromUtf8(body), body.toStdString());

    const QString status = UpdateStatusLine(reply);
    FUZZ_CHECK(status.isEmpty() == reply.isEmpty(), body.toStdString());
    if (!latest && reply != QLatin1String(kUpdateReplyError) && !reply.isEmpty())
        FUZZ_CHECK(status.contains(reply), body.toStdString());
    return 0;
}
