// The "Camera Controls" window on the emulated webcam: its rows, greyed
// partners, values that follow the camera, Defaults, and what it keeps.

#include "v4l2/EmulatedCamera.h"

#include "controls/CameraControlsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace {

// Joins a real window to the webcam's controls the way a program would: camera changes go to the
// window through the change handler, and the user's changes come back through onUserSet.
class V4l2ControlsWindow : public EmulatedCameraTest {
protected:
    void SetUp() override {
        EmulatedCameraTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        controls_ = backend_->OpenControls(webcam_);
        controls_->SetChangeHandler([this](bool gone) { window_.CameraChanged(gone); });
        // Kept as "name=value" in the order they happen, so a test can check the sequence and also
        // that nothing was reported twice.
        window_.onUserSet = [this](const QString &name, qint64 value) { userSet_ << QStringLiteral("%1=%2").arg(name).arg(value); };
        window_.SetLanguage(QStringLiteral("Eng"));
        window_.SetControls(controls_.get());
        window_.show();
    }

    void TearDown() override {
        // The window was given a plain pointer, so it lets go of the controls before they are
        // reset and later destroyed.
        window_.SetControls(nullptr);
        if (controls_) controls_->ResetAll();
    }

    template <typename Widget>
    Widget *Find(const QString &name) const {
        // findChild matches the object name and the type together, so a slider asked for as a
        // check box counts as missing. It throws because a fatal ASSERT cannot be used in a
        // function that returns a value.
        Widget *widget = window_.findChild<Widget *>(name);
        if (widget == nullptr) throw std::runtime_error("no widget " + name.toStdString());
        return widget;
    }

    // Declared before window_ on purpose of lifetime: members are destroyed in reverse order, so
    // the window is gone before the controls it points to.
    std::unique_ptr<CameraControls> controls_;
    TfCameraControls window_;
    QStringList userSet_;
};

TEST_F(V4l2ControlsWindow, ShowsEachControlAsItsTypeGroupedAndGreyedAsTheCameraSays) {
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("Camera Controls - Emulated USB Webcam"));
    QStringList groups;
    for (const QGroupBox *group : window_.findChildren<QGroupBox *>()) groups << group->title();
    EXPECT_EQ(groups, QStringList({"Picture", "Camera"}));

    struct Row {
        const char *name;
        const char *widget;   // what the row is made of
        bool enabled;
        const char *shown;    // the value or item it shows
    };
    const Row rows[] = {
        {"brightness", "QSlider", true, "0"},
        {"focus_absolute", "QSlider", false, "0"},
        {"exposure_time_absolute", "QSlider", false, "250"},
        {"white_balance_automatic", "QCheckBox", true, "1"},
        {"power_line_frequency", "QComboBox", true, "50 Hz"},
        {"auto_exposure", "QComboBox", true, "Aperture Priority Mode"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget *widget = Find<QWidget>(row.name);
        // className gives the exact class, so even a subclass of the expected widget would fail
        // here.
        EXPECT_STREQ(widget->metaObject()->className(), row.widget);
        EXPECT_EQ(widget->isEnabled(), row.enabled);
        // Stays empty when the widget is none of the three kinds, and the comparison then fails.
        QString shown;
        if (auto *slider = qobject_cast<QSlider *>(widget)) {
            shown = QString::number(slider->value());
            // A slider row has a second widget, named after the control with ".number" added, and
            // the two must agree.
            EXPECT_EQ(Find<QSpinBox>(QString(row.name) + ".number")->value(), slider->value());
        }
        if (auto *check = qobject_cast<QCheckBox *>(widget)) shown = check->isChecked() ? "1" : "0";
        if (auto *list = qobject_cast<QComboBox *>(widget)) shown = list->currentText();
        EXPECT_EQ(shown, QString(row.shown));
    }
    // The menu's holes are no items.
    auto *autoExposure = Find<QComboBox>("auto_exposure");
    // Fatal, since the item read next needs the list to be filled. The menu's range of 0..3 has
    // four places but only two items.
    ASSERT_EQ(autoExposure->count(), 2);
    EXPECT_EQ(autoExposure->itemText(0), QStringLiteral("Manual Mode"));
    // The slider moves by the control's own step, so an arrow key lands on a value the camera
    // takes unchanged.
    EXPECT_EQ(Find<QSlider>("focus_absolute")->singleStep(), 5);
}

TEST_F(V4l2ControlsWindow, ASwitchedOffPartnerFreesItsControlAndASliderReachesTheCamera) {
    auto *autoExposure = Find<QComboBox>("auto_exposure");
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, hence the
    // explicit emit. Index 0 is the first item, Manual Mode, whose menu value is 1: userSet_ gets
    // "auto_exposure=1".
    autoExposure->setCurrentIndex(0);
    emit autoExposure->activated(0);   // as a user's choice
    EXPECT_TRUE(Find<QSlider>("exposure_time_absolute")->isEnabled());

    Find<QSlider>("exposure_time_absolute")->setValue(700);
    EXPECT_EQ(Control(*controls_, "exposure_time_absolute").value, 700);
    // A value the camera rounds shows as taken.
    Find<QCheckBox>("focus_automatic_continuous")->setChecked(false);
    // The number box passes 33 on, the camera's step of 5 makes it 35, and the slider of the same
    // row has to show that.
    Find<QSpinBox>("focus_absolute.number")->setValue(33);
    EXPECT_EQ(Find<QSlider>("focus_absolute")->value(), 35);
    // Each change appears once and with the value taken: putting the 35 back into the row must not
    // count as another change by the user.
    EXPECT_EQ(userSet_, QStringList({"auto_exposure=1", "exposure_time_absolute=700", "focus_automatic_continuous=0",
                                     "focus_absolute=35"}));
    EXPECT_TRUE(window_.StatusText().isEmpty()) << window_.StatusText().toStdString();
}

TEST_F(V4l2ControlsWindow, FollowsAnotherProgramWithinADisplayFrame) {
    // Taken before the other program runs, as the count already includes whatever the window
    // followed during set-up.
    const int followed = window_.FollowCount();
    ASSERT_EQ(RunV4l2Ctl({"-d", "/dev/video0", "--set-ctrl=brightness=-30", "--set-ctrl=auto_exposure=1"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Find<QSlider>("brightness")->value() == -30; }, 3000));
    ASSERT_TRUE(WaitUntil([&] { return Find<QSlider>("exposure_time_absolute")->isEnabled(); }, 3000));
    EXPECT_EQ(Find<QComboBox>("auto_exposure")->currentText(), QStringLiteral("Manual Mode"));
    // Two changes (and the partner's flags) came in at least one batch, not one follow per event.
    EXPECT_GE(window_.FollowCount(), followed + 1);
    // Moving the widgets to follow the camera must not come back through onUserSet.
    EXPECT_TRUE(userSet_.isEmpty()) << "another program's values are not the user's";
}

TEST_F(V4l2ControlsWindow, ARefusalShowsInTheWindowAndDefaultsPutEverythingBack) {
    bool defaulted = false;
    window_.onDefaults = [&defaulted] { defaulted = true; };
    Find<QSlider>("brightness")->setValue(20);
    Find<QCheckBox>("white_balance_automatic")->setChecked(false);
    // Taken while the partner is off, so the refusal further down is due to the switch made
    // elsewhere and not to this control or its range.
    Find<QSlider>("white_balance_temperature")->setValue(3000);
    // Switched elsewhere meanwhile: the window still shows it free.
    ASSERT_EQ(RunV4l2Ctl({"-d", "/dev/video0", "--set-ctrl=white_balance_automatic=1"}), 0);
    // RunV4l2Ctl blocks without running the event loop, so the slider is still enabled and its
    // change goes as far as the camera's refusal.
    Find<QSlider>("white_balance_temperature")->setValue(3500);
    EXPECT_TRUE(window_.StatusText().contains("automatic mode is on")) << window_.StatusText().toStdString();
    // The refusal also brings the row up to date: it is greyed again.
    EXPECT_FALSE(Find<QSlider>("white_balance_temperature")->isEnabled());

    // click() runs the handlers before it returns, so the results can be read right after it.
    Find<QPushButton>("defaults")->click();
    EXPECT_TRUE(defaulted);
    EXPECT_EQ(Find<QSlider>("brightness")->value(), 0);
    EXPECT_EQ(Control(*controls_, "brightness").value, 0);
    EXPECT_TRUE(Find<QCheckBox>("white_balance_automatic")->isChecked());
}

TEST_F(V4l2ControlsWindow, IsReachedByTheKeyboard) {
    auto *slider = Find<QSlider>("brightness");
    // The focus policy is a set of bits; masking accepts a wider policy, such as strong focus, as
    // long as it includes the Tab key.
    EXPECT_EQ(slider->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(Find<QComboBox>("power_line_frequency")->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // A label's mnemonic target is its control.
    bool labelled = false;
    for (const QLabel *label : window_.findChildren<QLabel *>()) labelled = labelled || label->buddy() == slider;
    EXPECT_TRUE(labelled);
    EXPECT_FALSE(window_.isModal());
}

// A plain TEST without the fixture: it needs neither the emulator nor a camera.
TEST(CameraControlsWindow, SaysWhyItHasNoRows) {
    TfCameraControls window;
    window.SetLanguage(QStringLiteral("Fre"));
    window.SetControls(nullptr);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Aucune caméra n'est choisie."));
    const std::unique_ptr<CameraControls> none = NoCameraControls(QStringLiteral("Virtual Camera 1"));
    window.SetControls(none.get());
    // The sentence comes from the controls object and stays in English, while the title below is
    // in the window's own language.
    EXPECT_EQ(window.StatusText(), QStringLiteral("The camera \"Virtual Camera 1\" has no controls."));
    // With no controls there is nothing to put back.
    EXPECT_FALSE(window.findChild<QPushButton *>("defaults")->isEnabled());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Réglages de la caméra - Virtual Camera 1"));
}

}  // namespace
