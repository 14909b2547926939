#include "localization/Language.h"

#include "app/ParamAccess.h"

// The language texts arrive with the localization subsystem; until then the
// program speaks its built-in English and only keeps row 24 sound.
void SetLanguage(const QString &name) {
    const bool known = name == u"Eng" || name == u"Fre" || name == u"Rus";
    SetParamText(24, known ? name : QStringLiteral("Eng"));
}

void DumpCurrentLanguage() {}

void LoadEnglishIntoWorkingBuffer() {}
