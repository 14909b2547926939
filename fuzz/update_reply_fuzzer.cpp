// The update check's rules on any reply: the endpoint read from its file, the
// query built on it, and the reply a fetch gives for any body or failure of
// the request ("Latest" for "latest" in any letter case, "Error" for any
// failure, the body itself otherwise), with the about window's status line for
// each. The request itself is the input's: no network.
// Input: the first byte says whether the request fails; then the endpoint
// file's bytes, a line "====", and the body.

#include "FuzzSupport.h"

#include "about/UpdateCheck.h"
#include "app/AppPaths.h"
#include "base/LensoraError.h"
#include "platform/http/HttpClient.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

// Answers with the input's body, or fails as a request can.
class InputClient final : public HttpClient {
public:
    InputClient(QByteArray body, bool fails) : body_(std::move(body)), fails_(fails) {}
    QByteArray Get(const QString &) override {
        if (fails_) throw LensoraError(QStringLiteral("the request failed"));
        return body_;
    }

private:
    QByteArray body_;
    bool fails_;
};

QTemporaryDir *folder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***argv) {
    // The fetch shows the busy cursor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = 1;
    static char *appArgv[] = {(*argv)[0], nullptr};
    new QGuiApplication(appArgc, appArgv);   // lives as long as the process, as does the folder
    folder = new QTemporaryDir;
    SetExecutablePathForTests(folder->filePath(QStringLiteral("Lensora")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    const bool fails = (data[0] & 1) != 0;
    const QByteArray rest = fuzz::Bytes(data + 1, size - 1);
    const qsizetype split = rest.indexOf("\n====\n");
    const QByteArray endpointFile = split < 0 ? QByteArray() : rest.left(split);
    const QByteArray body = split < 0 ? rest : rest.mid(split + 6);

    QFile file(folder->filePath(QStringLiteral("update-endpoint.txt")));
    if (split < 0) {
        file.remove();
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
               file.write(endpointFile) != endpointFile.size()) {
        fuzz::Fail("cannot write the harness's own file");
    }
    file.close();
    const QString endpoint = UpdateEndpointUrl();
    const qsizetype lineEnd = endpointFile.indexOf('\n');
    const QString firstLine = QString::fromUtf8(lineEnd < 0 ? endpointFile : endpointFile.left(lineEnd)).trimmed();
    FUZZ_CHECK(endpoint == (firstLine.isEmpty() ? DefaultUpdateEndpointUrl() : firstLine), fuzz::Quoted(endpoint));
    const QString query = BuildUpdateQuery();
    FUZZ_CHECK(query.startsWith(endpoint + QStringLiteral("?n=Lensora&v=")) && query.endsWith(QLatin1String("&h=")),
               fuzz::Quoted(query));

    SetHttpClientFactoryForTests([&] { return std::make_unique<InputClient>(body, fails); });
    const QString reply = FetchUpdateReply(query);
    SetHttpClientFactoryForTests(nullptr);
    const bool latest = !fails && body.size() == 6 && body.toLower() == "latest";
    if (fails) FUZZ_CHECK(reply == QLatin1String(kUpdateReplyError), body.toStdString());
    else if (latest) FUZZ_CHECK(reply == QLatin1String(kUpdateReplyLatest), body.toStdString());
    else FUZZ_CHECK(reply == QString::fromUtf8(body), body.toStdString());

    const QString status = UpdateStatusLine(reply);
    FUZZ_CHECK(status.isEmpty() == reply.isEmpty(), body.toStdString());
    if (!latest && reply != QLatin1String(kUpdateReplyError) && !reply.isEmpty())
        FUZZ_CHECK(status.contains(reply), body.toStdString());
    return 0;
}
