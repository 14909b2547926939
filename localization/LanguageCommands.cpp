// The commands of the main window's "Localization" menu.

#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "controls/CameraControlsWindow.h"
#include "localization/Language.h"
#include "localization/UnslottedCaptions.h"

#include <QAction>

void TfMain::miSetLanguageFileClick() { ChooseLanguageFile(); }
void TfMain::miSetEnglishClick() { SetLanguage(QStringLiteral("Eng")); }
void TfMain::miSetFrenchClick() { SetLanguage(QStringLiteral("Fre")); }
void TfMain::miSetRussianClick() { SetLanguage(QStringLiteral("Rus")); }
void TfMain::miDumpCurrentLanguageClick() { DumpCurrentLanguage(); }

// SetLanguage and LoadLanguageFile call this after storing Row::Language, because the captions
// below are looked up by that parameter; called earlier, it would show the previous language.
// After a language file is loaded the parameter holds its path, which matches no code, so these
// captions are English.
void TfMain::SetUnslottedCaptions() {
    SetRecordCaption();
    SetMenuItemCaption(miAlwaysOnTop, UnslottedCaptionText(UnslottedCaption::AlwaysOnTop, GetParamText(Row::Language)));
    // This call leaves menu items alone, so miCameraControls gets the same text separately.
    SetActionCaptionAlone(acCameraControls,
                          UnslottedCaptionText(UnslottedCaption::CameraControls, GetParamText(Row::Language)));
    SetMenuItemCaption(miCameraControls,
                       UnslottedCaptionText(UnslottedCaption::CameraControls, GetParamText(Row::Language)));
    if (CameraControlsWindow) CameraControlsWindow->SetLanguage(GetParamText(Row::Language));
    ShowWaitingText();
}
