/*
 * Supplies, in three languages, the captions that language files do not carry. A caller passes a
 * caption's enumerator and the current language name; the lookup finds the caption's row in a
 * constant table and picks the column for the language. The text comes back with its %1, %2 and %3
 * markers unfilled, so putting in values is left to the caller.
 */
#include "localization/UnslottedCaptions.h"

namespace {

// One caption in its three languages. The pointers refer to string literals, which last as long as
// the program, so nothing is owned or freed here.
struct CaptionRow {
    UnslottedCaption caption;
    const char16_t *english;
    const char16_t *french;
    const char16_t *russian;
};

// The three texts of a row must use the same markers, since the caller fills them without knowing
// which language it got. Their order in the sentence is free: the update note mentions %3 before
// %1. Rows are found by enumerator, so their order does not matter, but a second row for the same
// caption would never be reached.
constexpr CaptionRow kCaptions[] = {
    {UnslottedCaption::RecordVideo, u"Record Video", u"Enregistrer la vidéo", u"Записать видео"},
    {UnslottedCaption::StopRecording, u"Stop Recording", u"Arrêter l'enregistrement", u"Остановить запись"},
    {UnslottedCaption::AlwaysOnTop, u"Always on Top", u"Toujours au premier plan", u"Поверх всех окон"},
    {UnslottedCaption::CameraControls, u"Camera Controls", u"Réglages de la caméra", u"Настройки камеры"},
    {UnslottedCaption::ControlsDefaults, u"Defaults", u"Valeurs par défaut", u"По умолчанию"},
    {UnslottedCaption::ControlsPictureGroup, u"Picture", u"Image", u"Изображение"},
    {UnslottedCaption::ControlsCameraGroup, u"Camera", u"Caméra", u"Камера"},
    {UnslottedCaption::ControlsOtherGroup, u"Other", u"Autres", u"Прочее"},
    {UnslottedCaption::ControlsNoCamera, u"No camera is chosen.", u"Aucune caméra n'est choisie.",
     u"Камера не выбрана."},
    {UnslottedCaption::SavedFile, u"Saved %1", u"Enregistré : %1", u"Сохранено: %1"},
    {UnslottedCaption::SavedShots, u"Saved %1 shots", u"%1 clichés enregistrés", u"Сохранено снимков: %1"},
    {UnslottedCaption::UpdateCheckNote,
     u"UPDATE CHECK: at every start, each time this window opens and on \"%3\", Lensora asks %1 over plain "
     u"HTTP whether a newer version exists. The request carries the program's name, its version and the usage "
     u"counters of the profile (the number of runs and the seconds of use, in all and in the last run); nothing "
     u"else. The file %2 switches the checks at start and in this window off for every user, the line "
     u"UpdateCheck=0 in the [TApplication.FormSettings] section of a profile for that profile.",
     u"VÉRIFICATION DES MISES À JOUR : à chaque démarrage, à chaque ouverture de cette fenêtre et sur « %3 », "
     u"Lensora demande à %1, en HTTP simple, s'il existe une version plus récente. La requête contient le nom du "
     u"programme, sa version et les compteurs d'utilisation du profil (le nombre de démarrages et les secondes "
     u"d'utilisation, au total et lors de la dernière exécution) ; rien d'autre. Le fichier %2 désactive les "
     u"vérifications au démarrage et dans cette fenêtre pour tous les utilisateurs, la ligne UpdateCheck=0 dans "
     u"la section [TApplication.FormSettings] d'un profil pour ce profil.",
     u"ПРОВЕРКА ОБНОВЛЕНИЙ: при каждом запуске, при каждом открытии этого окна и по команде «%3» Lensora "
     u"спрашивает %1 по обычному HTTP, есть ли более новая версия. Запрос содержит имя программы, её версию и "
     u"счётчики использования профиля (число запусков и секунды работы, всего и за последний запуск); больше "
     u"ничего. Файл %2 отключает проверки при запуске и в этом окне для всех пользователей, строка "
     u"UpdateCheck=0 в разделе [TApplication.FormSettings] профиля — для этого профиля."},
    {UnslottedCaption::UpdateChecksOff, u"The automatic update checks are switched off; \"%1\" asks now.",
     u"Les vérifications automatiques sont désactivées ; « %1 » vérifie maintenant.",
     u"Автоматические проверки отключены; «%1» проверяет сейчас."},
    {UnslottedCaption::WaitingForCamera, u"Waiting for the camera \"%1\"\u2026",
     u"En attente de la caméra \u00AB\u00A0%1\u00A0\u00BB\u2026", u"Ожидание камеры \u00AB%1\u00BB\u2026"},
};

}  // namespace

// The name is the stored language parameter, which may be a code or the path of a language file.
// Each call makes a new string, so a caller may change the result freely.
QString UnslottedCaptionText(UnslottedCaption caption, const QString &languageName) {
    for (const CaptionRow &row : kCaptions) {
        if (row.caption != caption) continue;
        // The comparison is exact: "Fre" gives French, while "fre", "Eng", an empty name or a file
        // path all fall through to English.
        const char16_t *text = languageName == u"Fre"   ? row.french
                               : languageName == u"Rus" ? row.russian
                                                        : row.english;
        return QString::fromUtf16(text);
    }
    // Reached only when the table has no row for the caption. An enumerator added without a row
    // still compiles and shows up as an empty caption.
    return QString();
}
