/*
 * Turns the caption-bearing elements of the two localized windows into pairs of closures, one
 * reading a caption and one writing it, and lines the pairs up in tables of fixed order.
 * ApplyCaptions gives line i of a section to slot i, and the two collecting functions walk the
 * same tables the other way, so lines collected from a window fit it when applied again. The
 * closures hold guarded pointers, because ApplyCaptions lets events run between writes and an
 * element may be gone when its turn comes.
 */
#include "localization/CaptionSlots.h"

#include "app/AppWindows.h"
#include "app/uMain.h"
#include "settings/SettingsMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// Windows, panels and menu roots keep their caption as the widget's title;
// only a window shows it.
CaptionSlot TitleSlot(QWidget *widget) {
    // QPointer turns null when the widget is destroyed, and both closures keep their own copy of
    // it. A raw pointer here would dangle if a slot outlived its widget.
    QPointer<QWidget> w(widget);
    return {[w] { return w ? w->windowTitle() : QString(); },
            [w](const QString &text) {
                if (w) w->setWindowTitle(text);
            }};
}

// QLabel by default guesses from the content whether a text is rich text, so a caption with tags
// in it would be rendered as markup; the setter fixes the format before it stores the text.
CaptionSlot LabelSlot(QLabel *label) {
    QPointer<QLabel> l(label);
    return {[l] { return l ? l->text() : QString(); },
            [l](const QString &text) {
                if (!l) return;
                l->setTextFormat(Qt::PlainText);   // a language file's text, shown as written
                l->setText(text);
            }};
}

CaptionSlot GroupBoxSlot(QGroupBox *box) {
    QPointer<QGroupBox> b(box);
    return {[b] { return b ? b->title() : QString(); },
            [b](const QString &text) {
                if (b) b->setTitle(text);
            }};
}

// A menu item whose caption is "-" is drawn as a separator line.
CaptionSlot MenuItemSlot(QAction *item) {
    QPointer<QAction> a(item);
    // A separator reads back as "-" because the setter leaves its text empty. Returning that empty
    // text would lose the separator when a dump is loaded again.
    return {[a] { return !a ? QString() : a->isSeparator() ? QStringLiteral("-") : MenuItemCaption(a); },
            [a](const QString &text) {
                if (!a) return;
                // The flag is set first, since the next line reads it to choose the text. "-"
                // makes a separator with an empty caption; any other text, such as "Exit", clears
                // the flag and becomes the caption, so an item can change either way between
                // languages.
                a->setSeparator(text == u"-");
                SetMenuItemCaption(a, a->isSeparator() ? QString() : text);
            }};
}

// A submenu's caption belongs to the action that opens it, so it follows the same separator rule
// as a plain item. The menu is dereferenced at once and must not be null; only later deletion is
// guarded.
CaptionSlot MenuSlot(QMenu *menu) { return MenuItemSlot(menu->menuAction()); }

// The menu items bound to the action keep their own slots' captions.
CaptionSlot ActionSlot(QAction *action) {
    QPointer<QAction> a(action);
    return {[a] { return a ? a->text() : QString(); },
            [a](const QString &text) {
                if (a) SetActionCaptionAlone(a, text);
            }};
}

// The title is the usual one, without what a recording puts before it.
CaptionSlot MainTitleSlot(TfMain *window) {
    QPointer<TfMain> w(window);
    // Reading windowTitle() instead would put the recording's prefix into a dump made while one
    // runs, and applying that dump would make it part of the usual title.
    return {[w] { return w ? w->UsualTitle() : QString(); },
            [w](const QString &text) {
                if (w) w->SetUsualTitle(text);
            }};
}

// Fixed for good: later commands (acRecord, miRecord, miAlwaysOnTop) have no
// slot here, so that language files of every build keep fitting.
std::vector<CaptionSlot> MainWindowSlots(TfMain *w, bool designedOnly) {
    // The numbers at the side are 1-based line numbers within section 3: its fifth line goes to
    // miMainMenu, its fiftieth to miExit. Swapping two entries would compile and run, but every
    // existing language file would then caption the wrong elements.
    std::vector<CaptionSlot> captionSlots = {
        MainTitleSlot(w),                   // 1
        TitleSlot(w->VideoBox),
        LabelSlot(w->Label2),
        TitleSlot(w->menuBar()),            // root item of mm
        MenuSlot(w->miMainMenu),            // 5
        MenuItemSlot(w->miAbout),
        MenuItemSlot(w->miCheckUpdate),
        MenuItemSlot(w->miSep),
        MenuItemSlot(w->miStart),
        MenuItemSlot(w->miScreenshot),      // 10
        MenuItemSlot(w->miSep1),
        MenuSlot(w->miVideo),
        MenuSlot(w->miSettings),
        MenuItemSlot(w->miShowSettingsForm),
        MenuItemSlot(w->miSetCurrentProfile),   // 15
        MenuItemSlot(w->miLoadProfile),
        MenuItemSlot(w->miSaveProfile),
        MenuItemSlot(w->miLoadSettingsOnly),
        MenuItemSlot(w->miResetSettingsOnly),
        MenuItemSlot(w->miResetProfile),    // 20
        MenuSlot(w->miScale),
        MenuItemSlot(w->miScale00),
        MenuItemSlot(w->miScale50),
        MenuItemSlot(w->miScale100),
        MenuItemSlot(w->miScale150),        // 25
        MenuItemSlot(w->miScale200),
        MenuItemSlot(w->miScale300),
        MenuItemSlot(w->miScalePlus10),
        MenuItemSlot(w->miScaleMinus10),
        MenuItemSlot(w->miScalePlus100),    // 30
        MenuItemSlot(w->miScaleMinus100),
        MenuSlot(w->miPosition),
        MenuItemSlot(w->miPosCenter),
        MenuItemSlot(w->miPosTopLeft),
        MenuItemSlot(w->miStepLeft),        // 35
        MenuItemSlot(w->miStepRight),
        MenuItemSlot(w->miStepUp),
        MenuItemSlot(w->miStepDown),
        MenuItemSlot(w->miRefreshDevicesList),
        MenuItemSlot(w->miDisplayFormBorders),   // 40
        MenuItemSlot(w->mi1),
        MenuItemSlot(w->miNotDelete),
        MenuSlot(w->miLocalization),
        MenuItemSlot(w->miSetLanguageFile),
        MenuItemSlot(w->miSetEnglish),      // 45
        MenuItemSlot(w->miSetFrench),
        MenuItemSlot(w->miSetRussian),
        MenuItemSlot(w->miDumpCurrentLanguage),
        MenuItemSlot(w->miSep2),
        MenuItemSlot(w->miExit),            // 50
        ActionSlot(w->acStart),
        ActionSlot(w->acRefresh),
        ActionSlot(w->acScale),
        ActionSlot(w->acShowSettingsForm),
        ActionSlot(w->acCenter),            // 55
        ActionSlot(w->acStepLeft),
        ActionSlot(w->acStepRight),
        ActionSlot(w->acStepUp),
        ActionSlot(w->acStepDown),
        ActionSlot(w->acScreenshot),        // 60
        ActionSlot(w->acAbout),
        ActionSlot(w->acTopLeft),
        TitleSlot(w->pm1),                  // root item of pm1
    };
    // The device and format items of the "Video" menu, while they exist.
    if (!designedOnly)
        for (const QPointer<QAction> &item : w->VideoMenuItems) captionSlots.push_back(MenuItemSlot(item));
    // The run-time items come last, so however many there are, the designed slots keep positions 1
    // to 63. With two such items they take 64 and 65, which a section of 63 lines never reaches.
    return captionSlots;
}

// Position here is the line number in section 4: the first line is the window's title, the fifth
// the menu bar's, the sixteenth miClose.
std::vector<CaptionSlot> SettingsWindowSlots(TFormSettings *w) {
    return {
        TitleSlot(w),
        TitleSlot(w->Panel1),
        GroupBoxSlot(w->GroupBox2),
        GroupBoxSlot(w->GroupBox4),
        TitleSlot(w->menuBar()),            // root item of mm
        MenuSlot(w->miAction),
        MenuItemSlot(w->miSetCurrentProfile),
        MenuItemSlot(w->miLoadProfile),
        MenuItemSlot(w->miSaveProfile),
        MenuItemSlot(w->miLoadSettingsOnly),
        MenuItemSlot(w->miResetSettingsOnly),
        MenuItemSlot(w->miResetProfile),
        MenuItemSlot(w->miBreak1),
        MenuItemSlot(w->miChangeFont),
        MenuItemSlot(w->miAbout),
        MenuItemSlot(w->miClose),
    };
}

}  // namespace

// The window's run-time type picks the table. Null or any other widget gives no slots, so applying
// sets nothing and collecting appends nothing. The settings window has no run-time items, so the
// flag makes no difference to it.
std::vector<CaptionSlot> CaptionSlotsOf(QWidget *window, bool designedOnly) {
    if (auto *main = qobject_cast<TfMain *>(window)) return MainWindowSlots(main, designedOnly);
    if (auto *settings = qobject_cast<TFormSettings *>(window)) return SettingsWindowSlots(settings);
    return {};
}

// The callers number sections from 3 upwards while they walk this list, so its order decides which
// section belongs to which window.
std::vector<QWidget *> LocalizedWindows() { return {fMain, FormSettings}; }

// Surplus lines and surplus slots are both left alone: an empty section returns 0 and changes no
// caption. The count includes slots whose element was deleted meanwhile, as their setters still
// run. Events are handled between reads of the lines, so the list must not change during the call;
// ApplyLanguageText passes a freshly extracted section.
int ApplyCaptions(QWidget *window, const QStringList &lines) {
    // The slots are built once, before any event runs. Items added to the "Video" menu during the
    // loop are not visited, and removed ones keep their place, so the positions do not shift under
    // the index.
    const std::vector<CaptionSlot> captionSlots = CaptionSlotsOf(window);
    int count = 0;
    for (size_t i = 0; i < captionSlots.size() && static_cast<qsizetype>(i) < lines.size(); ++i) {
        // Keep the windows answering while the captions change.
        if (i > 0) QCoreApplication::processEvents();
        captionSlots[i].setCaption(lines[static_cast<qsizetype>(i)]);
        ++count;
    }
    return count;
}

// A deleted element still adds an empty line, which keeps the later lines at their positions.
void CollectCaptions(QWidget *window, QStringList &lines) {
    for (const CaptionSlot &slot : CaptionSlotsOf(window)) lines << slot.caption();
}

// BuildLanguageText relies on this giving the same number of lines whatever devices are present:
// 63 for the main window and 16 for the settings window.
void CollectDesignedCaptions(QWidget *window, QStringList &lines) {
    for (const CaptionSlot &slot : CaptionSlotsOf(window, true)) lines << slot.caption();
}
