// The v4l2 controls of the emulated webcam: the list as the window shows it,
// setting each type, clamping and rounding, automatic partners, changes by
// another program, defaults.

#include "v4l2/EmulatedCamera.h"

#include "base/LensoraError.h"

namespace {

// Each test gets the webcam's controls opened afresh. The values themselves live in the emulator
// and outlast the test, so a test may change what it likes as long as TearDown can put it back.
class V4l2Controls : public EmulatedCameraTest {
protected:
    void SetUp() override {
        EmulatedCameraTest::SetUp();
        // A skip or a failed ASSERT only returns from the base's SetUp, so it has to be asked for
        // here; going on would open controls with webcam_ possibly still -1.
        if (IsSkipped() || HasFatalFailure()) return;
        controls_ = backend_->OpenControls(webcam_);
        controls_->SetChangeHandler([this](bool gone) {
            ++changes_;
            gone_ = gone;
        });
    }

    void TearDown() override {
        // The emulator keeps its values for the next test.
        if (controls_) controls_->ResetAll();
    }

    // Looks the control up anew on each call, so a test sees the value held now and not a copy
    // from before a Set. An unknown name throws, which googletest reports as a failure.
    const CameraControl &Get(const QString &name) const { return Control(*controls_, name); }

    // The red level of the black bar (bottom right) of the newest frame.
    int BlackBarLevel() const {
        const QImage &frame = backend_.lastFrame;
        // Both factors keep the sample well inside the bar at any size: in a 640 x 480 frame it is
        // the pixel at 600, 360. A frame must have arrived first, so the test waits for one before
        // it calls this.
        return qRed(frame.pixel(frame.width() * 15 / 16, frame.height() * 3 / 4));
    }

    std::unique_ptr<CameraControls> controls_;
    int changes_ = 0;
    bool gone_ = false;
};

const char *TypeText(CameraControlType type) {
    switch (type) {
    case CameraControlType::Integer: return "int";
    case CameraControlType::Boolean: return "bool";
    case CameraControlType::Menu: return "menu";
    case CameraControlType::Button: return "button";
    }
    // Reached only by a value that is none of the four types; the "?" then shows up in the
    // compared line.
    return "?";
}

// One line per control: what the window needs to draw it.
QString Describe(const CameraControl &control) {
    // The parts are class, name, type, minimum..maximum/step, =value and (default). "user
    // white_balance_temperature int 2800..6500/10 =4600 (4600)" is a range of 2800 to 6500 in
    // steps of 10, at its default of 4600.
    QString line = QStringLiteral("%1 %2 %3 %4..%5/%6 =%7 (%8)")
                       .arg(control.controlClass == CameraControlClass::Camera ? "camera" : "user")
                       .arg(control.name)
                       .arg(TypeText(control.type))
                       .arg(control.minimum)
                       .arg(control.maximum)
                       .arg(control.step)
                       .arg(control.value)
                       .arg(control.defaultValue);
    for (const CameraMenuItem &item : control.menu) line += QStringLiteral(" [%1:%2]").arg(item.value).arg(item.caption);
    // The flags come after the menu items and in this fixed order; the expected lines below depend
    // on both.
    if (control.inactive) line += " inactive";
    if (control.readOnly) line += " read-only";
    if (control.automatic) line += " automatic";
    return line;
}

TEST_F(V4l2Controls, ListsEveryControlWithItsRangeMenuAndFlags) {
    QStringList lines;
    for (const CameraControl &control : controls_->Controls()) lines << Describe(control);
    // The whole list is compared, so a control that is missing, added or in another place fails as
    // well. The three inactive ones are those whose automatic partner is on by default.
    EXPECT_EQ(lines, QStringList({
        "user brightness int -64..64/1 =0 (0)",
        "user contrast int 0..95/1 =32 (32)",
        "user saturation int 0..100/1 =64 (64)",
        "user hue int -2000..2000/1 =0 (0)",
        "user white_balance_automatic bool 0..1/1 =1 (1) automatic",
        "user gamma int 100..300/1 =100 (100)",
        "user gain int 0..255/1 =0 (0)",
        "user power_line_frequency menu 0..2/1 =1 (1) [0:Disabled] [1:50 Hz] [2:60 Hz]",
        "user white_balance_temperature int 2800..6500/10 =4600 (4600) inactive",
        "user sharpness int 0..7/1 =2 (2)",
        "user backlight_compensation int 0..2/1 =1 (1)",
        // The holes at 0 and 2 are no items.
        "camera auto_exposure menu 0..3/1 =3 (3) [1:Manual Mode] [3:Aperture Priority Mode] automatic",
        "camera exposure_time_absolute int 3..2047/1 =250 (250) inactive",
        "camera exposure_dynamic_framerate bool 0..1/1 =0 (0)",
        "camera focus_absolute int 0..250/5 =0 (0) inactive",
        "camera focus_automatic_continuous bool 0..1/1 =1 (1) automatic",
    }));
    EXPECT_EQ(Get("exposure_time_absolute").caption, QStringLiteral("Exposure Time, Absolute"));
    EXPECT_TRUE(controls_->NoControlsText().isEmpty());
}

TEST_F(V4l2Controls, SetsEachTypeAndTheBrightnessShowsInTheNextFrames) {
    const auto &formats = backend_->Devices()[static_cast<std::size_t>(webcam_)].formats;
    int yuyv = -1;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Both the sub type and the width must match, since the webcam offers 640 x 480 as MJPG
        // too.
        if (formats[i].subType == "YUY2" && formats[i].width == 640) yuyv = static_cast<int>(i);
    }
    backend_->Start(webcam_, yuyv);
    ASSERT_TRUE(backend_.WaitForNextFrame());
    const int dark = BlackBarLevel();
    EXPECT_NEAR(dark, 16, 4);

    EXPECT_EQ(controls_->Set("brightness", 40), 40);
    // Buffers the camera had filled before are still on their way.
    int frames = 0;
    // The threshold lies between the old and the new level: from 16 it is 46, which old frames
    // stay under and a frame at 56 passes. The limit of 6 ends the loop when the change never
    // shows.
    while (BlackBarLevel() < dark + 30 && frames < 6) {
        ASSERT_TRUE(backend_.WaitForNextFrame());
        ++frames;
    }
    // Brightness 40 lifts the bar by as many levels: 16 + 40 = 56.
    EXPECT_NEAR(BlackBarLevel(), 56, 4) << "after " << frames << " frames";
    EXPECT_LE(frames, 4);

    EXPECT_EQ(controls_->Set("exposure_dynamic_framerate", 7), 1);   // a boolean takes 0 or 1
    EXPECT_EQ(Get("exposure_dynamic_framerate").value, 1);
    EXPECT_EQ(controls_->Set("power_line_frequency", 2), 2);
    EXPECT_EQ(Get("power_line_frequency").value, 2);
    EXPECT_EQ(backend_.errors, QStringList());
    backend_->Stop();
}

TEST_F(V4l2Controls, ClampsAndRoundsToTheStep) {
    // Both partners go off first, because focus_absolute and white_balance_temperature are refused
    // while they are inactive.
    controls_->Set("focus_automatic_continuous", 0);
    controls_->Set("white_balance_automatic", 0);
    struct Case {
        const char *name;
        qint64 asked;
        qint64 taken;
    };
    // Values go to the nearest step, then stay in range: with a step of 5, 33 becomes 35 and 32
    // becomes 30, while 251 ends at the maximum of 250. A menu value beyond the range is clamped
    // as well: 9 becomes 2.
    const Case cases[] = {
        {"contrast", 500, 95},          {"brightness", -100, -64},         {"brightness", 64, 64},
        {"focus_absolute", 33, 35},     {"focus_absolute", 32, 30},        {"focus_absolute", 251, 250},
        {"white_balance_temperature", 5004, 5000}, {"white_balance_temperature", 1000, 2800},
        {"power_line_frequency", 9, 2}, {"hue", -2001, -2000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.asked));
        // The returned value and the one in the list are checked separately, as callers may rely
        // on either.
        EXPECT_EQ(controls_->Set(c.name, c.asked), c.taken);
        EXPECT_EQ(Get(c.name).value, c.taken);
    }
}

TEST_F(V4l2Controls, AnInactiveControlIsRefusedUntilItsAutomaticPartnerIsOff) {
    ASSERT_TRUE(Get("exposure_time_absolute").inactive);
    try {
        controls_->Set("exposure_time_absolute", 100);
        FAIL() << "an inactive control was set";
    } catch (const LensoraError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("The control \"Exposure Time, Absolute\" of the camera \"Emulated "
                                               "USB Webcam\" cannot be set while its automatic mode is on."));
    }
    // The refusal must leave the old value alone, not just report an error.
    EXPECT_EQ(Get("exposure_time_absolute").value, 250);

    // Manual mode frees it at once, without waiting for the camera's event.
    controls_->Set("auto_exposure", 1);
    EXPECT_FALSE(Get("exposure_time_absolute").inactive);
    EXPECT_EQ(controls_->Set("exposure_time_absolute", 100), 100);
    // And the automatic mode greys it again.
    controls_->Set("auto_exposure", 3);
    EXPECT_TRUE(Get("exposure_time_absolute").inactive);
}

TEST_F(V4l2Controls, RefusesMenuHolesUnknownNamesAndKeepsTheValue) {
    struct Case {
        const char *name;
        qint64 value;
        const char *text;
    };
    // 0 and 2 lie within the menu's range of 0..3, so clamping does not catch them; they are
    // refused because no item has that value.
    const Case cases[] = {
        {"auto_exposure", 2, "The control \"Auto Exposure\" of the camera \"Emulated USB Webcam\" has no item 2."},
        {"auto_exposure", 0, "The control \"Auto Exposure\" of the camera \"Emulated USB Webcam\" has no item 0."},
        {"zoom_absolute", 1, "The camera \"Emulated USB Webcam\" has no control \"zoom_absolute\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            controls_->Set(c.name, c.value);
            // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test.
            ADD_FAILURE() << "taken";
        } catch (const LensoraError &error) {
            EXPECT_EQ(error.text(), QString::fromUtf8(c.text));
        }
    }
    EXPECT_EQ(Get("auto_exposure").value, 3);
}

TEST_F(V4l2Controls, FollowsAValueAnotherProgramSets) {
    ASSERT_EQ(RunV4l2Ctl({"-d", "/dev/video0", "--set-ctrl=brightness=17"}), 0);
    // v4l2-ctl may end before its change is known here, so the value is waited for, with a limit,
    // and not read at once.
    ASSERT_TRUE(WaitUntil([&] { return Get("brightness").value == 17; }, 3000));
    EXPECT_GE(changes_, 1);
    EXPECT_FALSE(gone_);
    // A partner switched elsewhere frees its manual control here too.
    const int before = changes_;
    ASSERT_EQ(RunV4l2Ctl({"-d", "/dev/video0", "--set-ctrl=focus_automatic_continuous=0"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Get("focus_absolute").inactive; }, 3000));
    EXPECT_GT(changes_, before);
}

// Were auto_exposure put back to 3 first, the exposure time would be inactive and its 900 would
// stay; the same holds for the focus and its partner.
TEST_F(V4l2Controls, DefaultsPutManualValuesBackBeforeTheAutomaticModes) {
    controls_->Set("auto_exposure", 1);
    controls_->Set("exposure_time_absolute", 900);
    controls_->Set("brightness", -20);
    controls_->Set("focus_automatic_continuous", 0);
    controls_->Set("focus_absolute", 100);
    controls_->ResetAll();
    // The exposure time went back while manual mode still let it.
    for (const char *name : {"auto_exposure", "exposure_time_absolute", "brightness", "focus_automatic_continuous",
                             "focus_absolute"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Get(name).value, Get(name).defaultValue);
    }
    // Checked once more after Refresh: the 900 must not come back, nor the control be freed.
    controls_->Refresh();
    EXPECT_EQ(Get("exposure_time_absolute").value, 250);
    EXPECT_TRUE(Get("exposure_time_absolute").inactive);
}


}  // namespace
