// The commands of the main window's "Localization" menu.

#include "app/uMain.h"
#include "localization/Language.h"

void TfMain::miSetLanguageFileClick() { ChooseLanguageFile(); }
void TfMain::miSetEnglishClick() { SetLanguage(QStringLiteral("Eng")); }
void TfMain::miSetFrenchClick() { SetLanguage(QStringLiteral("Fre")); }
void TfMain::miSetRussianClick() { SetLanguage(QStringLiteral("Rus")); }
void TfMain::miDumpCurrentLanguageClick() { DumpCurrentLanguage(); }
