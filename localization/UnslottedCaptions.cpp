/*
 * Looks captions up in a constant table with one row per command and one column per built-in
 * language.
 */
#include "localization/UnslottedCaptions.h"

namespace {

struct CaptionRow {
    UnslottedCaption caption;
    const char16_t *english;
    const char16_t *french;
    const char16_t *russian;
};

constexpr CaptionRow kCaptions[] = {
    {UnslottedCaption::RecordVideo, u"Record Video", u"Enregistrer la vidéo", u"Записать видео"},
    {UnslottedCaption::StopRecording, u"Stop Recording", u"Arrêter l'enregistrement", u"Остановить запись"},
    {UnslottedCaption::AlwaysOnTop, u"Always on Top", u"Toujours au premier plan", u"Поверх всех окон"},
};

}  // namespace

QString UnslottedCaptionText(UnslottedCaption caption, const QString &languageName) {
    for (const CaptionRow &row : kCaptions) {
        if (row.caption != caption) continue;
        // The match is exact: "Fre" gives French, while "fre" or an empty name falls through to
        // English.
        const char16_t *text = languageName == u"Fre"   ? row.french
                               : languageName == u"Rus" ? row.russian
                                                        : row.english;
        return QString::fromUtf16(text);
    }
    // Reached when no row matches, so a new enumerator needs a row in kCaptions or its caption
    // stays empty.
    return QString();
}
