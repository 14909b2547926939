/*
 * Points the update check at a local server and records the dialogs it asks for instead of showing
 * them, so that tests can inspect both. The hooks are global, so TearDown takes them out again.
 */
#pragma once
// The three windows, a local update endpoint and the update dialogs answered
// by the test.

#include "LocalHttpServer.h"
#include "about/UpdateCheck.h"
#include "support/WindowsFixture.h"

#include <QList>
#include <QString>

struct ShownDialog {
    UpdateDialogKind kind;
    QString title;
    QString text;
    bool operator==(const ShownDialog &) const = default;
};

class AboutFixture : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        SetUpdateEndpointUrlForTests(server.Url());
        SetUpdateDialogPresenter([this](UpdateDialogKind kind, const QString &title, const QString &text) {
            dialogs.append({kind, title, text});
        });
    }
    void TearDown() override {
        // The presenter captures this fixture and must not outlive it.
        SetUpdateDialogPresenter({});
        SetUpdateEndpointUrlForTests(QString());
        WindowsFixture::TearDown();
    }

    LocalHttpServer server;
    QList<ShownDialog> dialogs;
};
