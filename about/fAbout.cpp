#include "about/fAbout.h"

#include "about/Credits.h"
#include "about/UpdateCheck.h"
#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "localization/UnslottedCaptions.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>

namespace {

// The designed client size; the anchored controls keep their distances to
// the edges they follow from this size.
constexpr int kDesignWidth = 320;
constexpr int kDesignHeight = 365;
constexpr int kLabel4Height = 11;

const char kMakerPage[] = "https://www.brightmoor.example";

QString AboutParagraph() {
    return QStringLiteral(
        "Brightmoor is a small software workshop that makes plain, dependable tools for cameras "
        "and pictures. Lensora, our camera viewer, keeps the live picture of your webcam in a "
        "simple window and saves snapshots as BMP, JPEG or PNG files. We read every comment and "
        "idea that reaches us at www.brightmoor.example.");
}

QFont TahomaFont(int pixelSize) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    return font;
}

// No layout sizes these labels, so each new text needs adjustSize(); without it a longer text
// would be cut off at the old width.
void SetLabelText(QLabel *label, const QString &text) {
    label->setText(text);
    label->adjustSize();
}

}  // namespace

TfmAbout::TfmAbout(QWidget *parent) : QWidget(parent), ips(this, QString(), DefaultProfileFileName) {
    setObjectName(QStringLiteral("fmAbout"));
    // Like any secondary window, closing it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Opened from the settings window, which stays on top, it must come above it.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(TahomaFont(11));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(10, 16, 49, 49);
    Image1->setPixmap(QPixmap(QStringLiteral(":/about/lensora-logo.png")));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont system(QStringLiteral("System"));
    system.setPixelSize(16);
    Label1->setFont(system);
    Label1->move(72, 16);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(72, 35);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->move(72, 52);
    Label3->setCursor(Qt::PointingHandCursor);
    QPalette link = Label3->palette();
    link.setColor(QPalette::WindowText, QColor(0, 0, 238));
    Label3->setPalette(link);
    QFont underlined = Label3->font();
    underlined.setUnderline(true);
    Label3->setFont(underlined);
    SetLabelText(Label3, QStringLiteral("www.brightmoor.example"));
    Label3->installEventFilter(this);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setTabChangesFocus(true);   // Tab goes on to OK; the text needs no tabs

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(true);   // Enter presses it while it has the focus, as in a dialog
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TfmAbout::Button1Click));

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFont(TahomaFont(9));
    Label4->setAlignment(Qt::AlignCenter);
    Label4->setText(QStringLiteral("Copyright \u00A9 2016 Brightmoor. All rights reserved."));

    setTabOrder(Memo1, Button1);

    // Designed texts, until the first filling.
    setWindowTitle(QStringLiteral("About"));
    SetLabelText(Label1, QStringLiteral("Software Version"));
    SetLabelText(Label2, QStringLiteral("Released by Brightmoor"));

    resize(kDesignWidth, kDesignHeight);
    PlaceAnchoredControls();   // a hidden window gets no resize event until shown
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    move(desktop.center() - QPoint(kDesignWidth / 2, kDesignHeight / 2));
}

void TfmAbout::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    PlaceAnchoredControls();
}

// Works from the difference to the designed size, so repeated calls do not add up. At 400 x 400,
// dw is 80 and dh is 35: the memo becomes 380 x 251, the button moves to (315, 362) and the bottom
// label starts at 389.
void TfmAbout::PlaceAnchoredControls() {
    const int dw = width() - kDesignWidth;
    const int dh = height() - kDesignHeight;
    Memo1->setGeometry(10, 96, 300 + dw, 216 + dh);      // follows all four edges
    Button1->setGeometry(235 + dw, 327 + dh, 75, 21);    // follows right and bottom
    Label4->setGeometry(0, height() - kLabel4Height, width(), kLabel4Height);
}

// Each showing by the program repeats the update check. RunGuarded() reports an exception from it
// here, before it can pass up through Qt's event code.
void TfmAbout::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system (a restore from
    // minimized), not from showing the window.
    if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
}

void TfmAbout::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    if (fMain && fMain->RunShortcutOf(event)) return;   // the text and OK left it unused
    QWidget::keyPressEvent(event);
}

bool TfmAbout::eventFilter(QObject *watched, QEvent *event) {
    // A click counts when the left button is released inside the label. The label keeps receiving
    // the mouse while the button is held, so a release after dragging away also arrives here, and
    // the rectangle test turns it down.
    if (watched == Label3 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        Label3->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        RunGuarded([this] { Label3Click(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfmAbout::FormShow() { FillAboutWindow(); }

void TfmAbout::Button1Click() {
    // The comparison is case-sensitive. On a match the credits replace the whole text and the
    // window stays open.
    if (Memo1->toPlainText().contains(QLatin1String(kCreditsCodeWord))) {
        Memo1->setPlainText(RevealCredits(StoredCredits()));
        return;
    }
    // WA_DeleteOnClose is not set, so this only hides the window. fmAbout stays valid, and the
    // next showing replaces typed text or credits.
    close();
}

void TfmAbout::Label3Click() {
    // Whether a browser opened is not the program's concern.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerPage)));
}

namespace {

// As the main menu shows it, in the current language.
QString CheckForUpdateCaption() { return fMain->miCheckUpdate->text().section(u'\t', 0, 0).remove(u'&'); }

// These texts have no caption slot: they follow the built-in language of row 24.
QString UpdateCheckNote() {
    return UnslottedCaptionText(UnslottedCaption::UpdateCheckNote, GetParamText(Row::Language))
        .arg(UpdateEndpointUrl(), SystemUpdateCheckSwitchFile(), CheckForUpdateCaption());
}

QString UpdateChecksOffLine() {
    return UnslottedCaptionText(UnslottedCaption::UpdateChecksOff, GetParamText(Row::Language))
        .arg(CheckForUpdateCaption());
}

}  // namespace

void FillAboutWindow() {
    SetLabelText(fmAbout->Label1, QStringLiteral("%1 v%2").arg(QLatin1String(kProductName), QLatin1String(kProductVersion)));
    SetLabelText(fmAbout->Label2, QStringLiteral("Released by Brightmoor on June 14, 2016"));
    fmAbout->setWindowTitle(QLatin1String(kProductName) + QStringLiteral(" About"));
    // Replacing the whole text keeps a single UPDATES block however often the
    // window is filled.
    // The note on what the check sends stands there while it runs.
    fmAbout->Memo1->setPlainText(QStringLiteral("ABOUT:\n") + AboutParagraph() + u'\n' + UpdateCheckNote() +
                                 QStringLiteral("\n\n"));

    const QString status = AutomaticUpdateCheckAllowed() ? UpdateStatusLine(FetchUpdateReply(BuildUpdateQuery()))
                                                         : UpdateChecksOffLine();

    fmAbout->Memo1->moveCursor(QTextCursor::End);
    fmAbout->Memo1->insertPlainText(QStringLiteral("\nUPDATES:\n") + status);
}
