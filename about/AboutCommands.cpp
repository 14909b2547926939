/*
 * Carries out the about command and the manual update check. The check blocks while one reply is
 * fetched, then sorts that reply into failure, latest or version text. Every dialog goes through
 * ShowUpdateDialog, which hands it to an installed presenter and falls back on a message box.
 */
#include "about/UpdateCheck.h"
#include "about/fAbout.h"
#include "app/AppWindows.h"
#include "app/MessageBoxes.h"
#include "app/ParamAccess.h"
#include "base/TextUtil.h"
#include "app/uMain.h"

namespace {

UpdateDialogPresenter &Presenter() {
    static UpdateDialogPresenter presenter;
    return presenter;
}

void ShowUpdateDialog(UpdateDialogKind kind, const QString &title, const QString &text) {
    if (Presenter()) {
        Presenter()(kind, title, text);
        return;
    }
    ShowMessageBox(kind == UpdateDialogKind::Error ? QMessageBox::Critical : QMessageBox::Information, title, text);
}

}  // namespace

void SetUpdateDialogPresenter(UpdateDialogPresenter presenter) { Presenter() = std::move(presenter); }

void TfMain::acAboutExecute() { fmAbout->setVisible(!fmAbout->isVisible()); }

void TfMain::miCheckUpdateClick() {
    const QString reply = FetchUpdateReply(BuildUpdateQuery());
    // An empty reply ends the command without a dialog. Tested later, it would reach the last
    // branch and be announced as a version with no text.
    if (reply.isEmpty()) return;
    if (reply == QLatin1String(kUpdateReplyError))
        ShowUpdateDialog(UpdateDialogKind::Error, GetLString(29), GetLString(31));
    else if (reply == QLatin1String(kUpdateReplyLatest))
        ShowUpdateDialog(UpdateDialogKind::Information, GetLString(29), GetLString(32));
    else
        ShowUpdateDialog(UpdateDialogKind::Information, GetLString(29), FormatMessageText(GetLString(30), reply));
}
