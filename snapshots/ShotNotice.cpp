// The title's notice of what a shot run saved.

#include "app/uMain.h"

namespace {
constexpr int kShotNoticeMs = 3000;
}  // namespace

void TfMain::ShowShotNotice(const QString &notice) {
    if (shotNotice_.isEmpty()) titleUnderNotice_ = UsualTitle();
    shotNotice_ = notice;
    ShowUsualTitle(notice);
    shotNoticeTimer_.setSingleShot(true);
    shotNoticeTimer_.setTimerType(Qt::PreciseTimer);   // a coarse one may end it 150 ms early
    connect(&shotNoticeTimer_, &QTimer::timeout, this, &TfMain::EndShotNotice, Qt::UniqueConnection);
    shotNoticeTimer_.start(kShotNoticeMs);
}

void TfMain::EndShotNotice() {
    shotNoticeTimer_.stop();
    if (shotNotice_.isEmpty()) return;
    shotNotice_.clear();
    ShowUsualTitle(titleUnderNotice_);
}
