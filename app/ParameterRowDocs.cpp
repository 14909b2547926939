/*
 * Holds the documentation text of the parameter rows, checks its order while compiling and exports
 * it as kParameterRowDocs. The header row has no entry, so an index is one less than its row
 * number: kDocs[0] describes Row::Device (1) and kDocs[24] describes Row::Id (25). A row added to
 * the Row enum needs its entry at the same place here.
 */
#include "app/ParameterRowDocs.h"

namespace {
// clang-format off
constexpr std::array<ParameterRowDoc, kParameterRowCount - 1> kDocs = {{
    {Row::Device, "the camera, by its name as Menu > Video and `-list_devices` show it", "text; empty: none chosen"},
    {Row::Format, "the camera's format, a text as `-list_devices` prints it under the camera", "text; empty: the largest format that reaches 15 fps"},
    {Row::Scale, "size of the picture against the camera's frame (Ctrl+0..Ctrl+9)", "integer, percent; 0 fits the picture to the window"},
    {Row::Step, "distance of one Ctrl+arrow move", "integer, pixels"},
    {Row::VideoX, "left edge of the picture inside the window (Ctrl+Left, Ctrl+Right)", "integer, pixels"},
    {Row::VideoY, "top edge of the picture inside the window (Ctrl+Up, Ctrl+Down)", "integer, pixels"},
    {Row::WindowWidth, "width of the main window, recorded when it changes", "integer, pixels"},
    {Row::WindowHeight, "height of the main window, recorded when it changes", "integer, pixels"},
    {Row::WindowX, "left edge of the main window on the screen, recorded when it moves", "integer, pixels"},
    {Row::WindowY, "top edge of the main window on the screen, recorded when it moves", "integer, pixels"},
    {Row::AutoStart, "start the live view whenever the settings are applied (start-up, profile load)", "1 yes, other values no"},
    {Row::Flip, "mirroring of the picture", "0 none, 1 horizontally, 2 vertically, 3 both"},
    {Row::JpegQuality, "JPEG quality of snapshots", "1..100; less is 1, more is 100"},
    {Row::ShotFormat, "file format of snapshots", "0 BMP, 1 JPEG, 2 PNG; other values BMP"},
    {Row::CaptureMode, "what a snapshot takes", "0 the camera frame, 1 what the window shows, 2 the whole screen, 3 the camera frame at the size shown"},
    {Row::Borders, "border of the main window", "1 a sizeable border, other values none"},
    {Row::MenuMode, "menus of the main window; in modes 2 and 3 a click on the picture opens the popup menu", "0 none, 1 main menu, 2 popup menu, 3 both"},
    {Row::DateTimeFormat, "date-time format of the stamp in file names (see the stamp syntax)", "text"},
    {Row::FileMask, "file mask of snapshots and recordings: every `*` becomes the stamp", "text; without `*`: the program's name, `_` and the stamp"},
    {Row::ShotCount, "shots taken by one snapshot command (F6)", "integer, count"},
    {Row::ShotDelayMs, "pause before each shot of one command", "integer, milliseconds"},
    {Row::BufferShots, "hold every shot of one command in memory and write them after the last", "0 no, other values yes"},
    {Row::FormatListing, "which formats Menu > Video lists", "0 all, 1 no VideoInfo2 (interlaced), 2 no VideoInfo (progressive)"},
    {Row::Language, "language of the captions", "`Eng`, `Rus`, `Fre` or the path of a language file"},
    {Row::Id, "free text, read by nothing", "text"},
}};
// clang-format on

static_assert(
    [] {
        // Index 2, for example, must hold Row::Scale, which is 3. Two swapped entries stop the
        // build, and so does a forgotten one: the array keeps its 25 places, the last is filled
        // with zeros, and row 0 never equals i + 1. An entry too many is already refused by the
        // array's size.
        for (std::size_t i = 0; i < kDocs.size(); ++i)
            if (kDocs[i].row != static_cast<int>(i) + 1) return false;
        return true;
    }(),
    "one entry per row, in the table's order");
}  // namespace

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be private to this file. The copy is made from a constexpr array, so it is
// ready before any dynamic initialisation that might read it.
const std::array<ParameterRowDoc, kParameterRowCount - 1> kParameterRowDocs = kDocs;

