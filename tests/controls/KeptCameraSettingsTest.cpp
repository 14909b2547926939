// The values kept per camera in the profile, and the neutral rules for
// fitting and ordering values.

#include "controls/ControlTexts.h"
#include "controls/KeptCameraSettings.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// Checks the value rules behind the camera controls without a window or a camera. Kept settings go
// from Remember through Write into an IniFile and back through Read. The other tests call the free
// functions that merge two lists of settings, fit a value to its control, order settings for
// applying and parse "name=value" text. Expected lists are compared with their order, since the
// place of a setting matters as well as its value.
void PrintTo(const ControlSetting &setting, std::ostream *os) {
    *os << setting.name.toStdString() << '=' << setting.value;
}

TEST(KeptCameraSettings, WritesOnlyChangedValuesPerCameraAndReadsThemBack) {
    KeptCameraSettings kept;
    kept.Remember("Cam A", "brightness", 10);
    kept.Remember("Cam A", "auto_exposure", 1);
    kept.Remember("Cam A", "brightness", 12);   // the first place stays
    // Brackets would break the section header, so they become underscores: "Cam [B]" is written as
    // "Cam _B_".
    kept.Remember("Cam [B]", "gain", 3);
    // The section already holds old=1, which must vanish: Write replaces a camera's section whole
    // and leaves foreign sections alone.
    IniFile ini = IniFile::Parse("[TApplication.fMain]\r\nWidth=300\r\n\r\n[CameraControls Cam A]\r\nold=1\r\n");
    kept.Write(ini);
    EXPECT_EQ(ini.Serialize(),
              QByteArray("[TApplication.fMain]\r\nWidth=300\r\n\r\n[CameraControls Cam A]\r\nbrightness=12\r\n"
                         "auto_exposure=1\r\n\r\n[CameraControls Cam _B_]\r\ngain=3\r\n"));

    KeptCameraSettings read;
    // "zoom=x" has no number and is dropped. The other line is trimmed, its name put in lower case
    // and $10 read as hexadecimal, 16.
    read.Read(IniFile::Parse(ini.Serialize() + "[CameraControls Cam C]\r\nzoom=x\r\n Focus_Absolute = $10\r\n"));
    EXPECT_EQ(read.Of("Cam A"), (std::vector<ControlSetting>{{"brightness", 12}, {"auto_exposure", 1}}));
    EXPECT_EQ(read.Of("Cam C"), (std::vector<ControlSetting>{{"focus_absolute", 16}}));
    EXPECT_TRUE(read.Of("Cam D").empty());

    // Defaults: the camera's section goes.
    read.Forget("Cam A");
    // This text still has the section of Cam A, so Write itself must remove it.
    IniFile again = IniFile::Parse(ini.Serialize());
    read.Write(again);
    EXPECT_FALSE(again.HasSection("CameraControls Cam A"));
    EXPECT_TRUE(again.HasSection("TApplication.fMain"));
}

TEST(KeptCameraSettings, CommandLineValuesGoOnTopOfKeptOnes) {
    // gain is in both lists: it takes the later value 5 but keeps its second place, while
    // zoom_absolute is new and goes last.
    const std::vector<ControlSetting> merged =
        MergeSettings({{"brightness", 1}, {"gain", 2}}, {{"gain", 5}, {"zoom_absolute", 3}});
    EXPECT_EQ(merged, (std::vector<ControlSetting>{{"brightness", 1}, {"gain", 5}, {"zoom_absolute", 3}}));
}

CameraControl Make(CameraControlType type, qint64 minimum, qint64 maximum, qint64 step) {
    CameraControl control;
    control.type = type;
    control.minimum = minimum;
    control.maximum = maximum;
    control.step = step;
    return control;
}

TEST(CameraControlRules, FitsValuesIntoRangeAndStep) {
    struct Case {
        CameraControl control;
        qint64 asked;
        qint64 fitted;
    };
    // Steps count from the minimum, not from 0: range 1 to 10 with step 4 allows 1, 5 and 9. A tie
    // goes up: 5005 lies halfway between 5000 and 5010. For a Boolean, -4 counts as on and is not
    // clamped to 0.
    const Case cases[] = {
        {Make(CameraControlType::Integer, 0, 250, 5), 33, 35},
        {Make(CameraControlType::Integer, 0, 250, 5), 32, 30},
        {Make(CameraControlType::Integer, 0, 250, 5), 252, 250},
        {Make(CameraControlType::Integer, 3, 2047, 1), -9, 3},
        {Make(CameraControlType::Integer, 1, 10, 4), 10, 9},    // past the last step: the last one
        {Make(CameraControlType::Integer, 2800, 6500, 10), 5005, 5010},
        {Make(CameraControlType::Boolean, 0, 1, 1), -4, 1},
        {Make(CameraControlType::Menu, 0, 3, 1), 7, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(FitControlValue(c.control, c.asked), c.fitted);
    }
}

TEST(CameraControlRules, AutomaticModesGoFirstAndTheRestKeepTheirOrder) {
    CameraControl automatic = Make(CameraControlType::Menu, 0, 3, 1);
    automatic.name = "auto_exposure";
    automatic.automatic = true;
    CameraControl manual = Make(CameraControlType::Integer, 3, 2047, 1);
    manual.name = "exposure_time_absolute";
    // The manual control is listed first, so only the automatic flag can move auto_exposure ahead.
    // A camera may refuse an exposure time while its automatic mode is still on. Names without a
    // control, such as "unknown", stay in the list.
    const std::vector<ControlSetting> ordered = OrderForApplying(
        {{"exposure_time_absolute", 100}, {"brightness", 1}, {"auto_exposure", 1}, {"unknown", 2}}, {manual, automatic});
    EXPECT_EQ(ordered, (std::vector<ControlSetting>{
                           {"auto_exposure", 1}, {"exposure_time_absolute", 100}, {"brightness", 1}, {"unknown", 2}}));
}

TEST(ControlTexts, ReadsNameEqualsValue) {
    struct Case {
        const char *text;
        std::optional<ControlSetting> setting;
    };
    // $1F is 1 * 16 + 15 = 31. A missing equals sign, an empty name and an empty or non-numeric
    // value each give no setting, not a 0.
    const Case cases[] = {
        {"brightness=40", ControlSetting{"brightness", 40}},
        {" Auto_Exposure = 1", ControlSetting{"auto_exposure", 1}},
        {"hue=-2000", ControlSetting{"hue", -2000}},
        {"focus_absolute=$1F", ControlSetting{"focus_absolute", 31}},
        {"brightness", std::nullopt},
        {"=4", std::nullopt},
        {"gain=high", std::nullopt},
        {"gain=", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseControlSetting(QString::fromUtf8(c.text)), c.setting);
    }
}

}  // namespace
