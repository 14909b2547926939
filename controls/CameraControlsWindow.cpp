#include "controls/CameraControlsWindow.h"

#include "base/LensoraError.h"
#include "localization/UnslottedCaptions.h"
#include "platform/capture/Capture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

int ToInt(qint64 value) { return static_cast<int>(std::clamp<qint64>(value, INT_MIN, INT_MAX)); }

UnslottedCaption GroupCaption(CameraControlClass controlClass) {
    switch (controlClass) {
    case CameraControlClass::User: return UnslottedCaption::ControlsPictureGroup;
    case CameraControlClass::Camera: return UnslottedCaption::ControlsCameraGroup;
    case CameraControlClass::Other: break;
    }
    return UnslottedCaption::ControlsOtherGroup;
}

}  // namespace

TfCameraControls::TfCameraControls(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("fCameraControls"));
    auto *layout = new QVBoxLayout(this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    layout->addWidget(scroll_, 1);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    layout->addWidget(status_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    defaults_ = new QPushButton(this);
    defaults_->setObjectName(QStringLiteral("defaults"));
    buttons->addWidget(defaults_);
    layout->addLayout(buttons);
    connect(defaults_, &QPushButton::clicked, this, &TfCameraControls::Defaults);
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    followTimer_.setSingleShot(true);
    connect(&followTimer_, &QTimer::timeout, this, &TfCameraControls::Follow);
    resize(460, 560);
    SetLanguage(QString());
    Build();
}

void TfCameraControls::SetControls(CameraControls *controls, const QString &emptyText) {
    controls_ = controls;
    emptyText_ = emptyText;
    gone_ = false;
    followTimer_.stop();
    Build();
}

void TfCameraControls::SetLanguage(const QString &languageName) {
    language_ = languageName;
    const QString title = UnslottedCaptionText(UnslottedCaption::CameraControls, language_);
    setWindowTitle(controls_ ? QStringLiteral("%1 - %2").arg(title, controls_->CameraName()) : title);
    defaults_->setText(UnslottedCaptionText(UnslottedCaption::ControlsDefaults, language_));
    for (QGroupBox *group : findChildren<QGroupBox *>()) {
        group->setTitle(UnslottedCaptionText(static_cast<UnslottedCaption>(group->property("caption").toInt()), language_));
    }
    if (!controls_ && emptyText_.isEmpty())
        SetStatus(UnslottedCaptionText(UnslottedCaption::ControlsNoCamera, language_));
}

void TfCameraControls::CameraChanged(bool gone) {
    gone_ = gone_ || gone;
    // Changes come in bursts (a switched automatic mode moves its partners):
    // the rows follow once per display frame.
    if (!followTimer_.isActive()) followTimer_.start(FollowIntervalMs());
}

QString TfCameraControls::StatusText() const { return status_->text(); }

int TfCameraControls::FollowIntervalMs() const {
    const qreal rate = screen() != nullptr ? screen()->refreshRate() : 60.0;
    return rate >= 1.0 ? std::max(1, qRound(1000.0 / rate)) : 16;
}

void TfCameraControls::Build() {
    rows_.clear();
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    const std::vector<CameraControl> none;
    const std::vector<CameraControl> &controls = controls_ ? controls_->Controls() : none;
    for (const CameraControlClass controlClass :
         {CameraControlClass::User, CameraControlClass::Camera, CameraControlClass::Other}) {
        QGroupBox *group = nullptr;
        for (const CameraControl &control : controls) {
            if (control.controlClass != controlClass) continue;
            if (group == nullptr) {
                const UnslottedCaption caption = GroupCaption(controlClass);
                group = new QGroupBox(UnslottedCaptionText(caption, language_), content);
                group->setProperty("caption", static_cast<int>(caption));
                new QFormLayout(group);
                layout->addWidget(group);
            }
            AddRow(group, control);
        }
    }
    layout->addStretch(1);
    scroll_->setWidget(content);   // the old rows go with the old content
    defaults_->setEnabled(!rows_.empty());
    SetLanguage(language_);
    if (controls_ && controls_->Controls().empty()) {
        SetStatus(controls_->NoControlsText());
    } else if (!controls_) {
        SetStatus(emptyText_.isEmpty() ? UnslottedCaptionText(UnslottedCaption::ControlsNoCamera, language_)
                                       : emptyText_);
    } else {
        SetStatus(QString());
    }
}

void TfCameraControls::AddRow(QWidget *group, const CameraControl &control) {
    auto *form = static_cast<QFormLayout *>(group->layout());
    Row row;
    row.name = control.name;
    const QString name = control.name;
    switch (control.type) {
    case CameraControlType::Integer: {
        auto *editor = new QWidget(group);
        auto *line = new QHBoxLayout(editor);
        line->setContentsMargins(0, 0, 0, 0);
        row.slider = new QSlider(Qt::Horizontal, editor);
        row.slider->setObjectName(name);
        row.slider->setRange(ToInt(control.minimum), ToInt(control.maximum));
        row.slider->setSingleStep(ToInt(control.step));
        row.slider->setPageStep(ToInt(std::max<qint64>(control.step, (control.maximum - control.minimum) / 10)));
        row.slider->setFocusPolicy(Qt::StrongFocus);
        row.number = new QSpinBox(editor);
        row.number->setObjectName(name + QStringLiteral(".number"));
        row.number->setRange(ToInt(control.minimum), ToInt(control.maximum));
        row.number->setSingleStep(ToInt(control.step));
        row.number->setKeyboardTracking(false);   // a typed number goes when it is complete
        line->addWidget(row.slider, 1);
        line->addWidget(row.number);
        connect(row.slider, &QSlider::valueChanged, this, [this, name](int value) { UserSet(name, value); });
        connect(row.number, &QSpinBox::valueChanged, this, [this, name](int value) { UserSet(name, value); });
        row.label = new QLabel(control.caption, group);
        row.label->setBuddy(row.slider);
        form->addRow(row.label, editor);
        break;
    }
    case CameraControlType::Boolean:
        row.check = new QCheckBox(control.caption, group);
        row.check->setObjectName(name);
        connect(row.check, &QCheckBox::toggled, this, [this, name](bool on) { UserSet(name, on ? 1 : 0); });
        form->addRow(row.check);
        break;
    case CameraControlType::Menu:
        row.list = new QComboBox(group);
        row.list->setObjectName(name);
        for (const CameraMenuItem &item : control.menu) row.list->addItem(item.caption, item.value);
        connect(row.list, &QComboBox::activated, this, [this, name, list = row.list](int index) {
            UserSet(name, list->itemData(index).toLongLong());
        });
        row.label = new QLabel(control.caption, group);
        row.label->setBuddy(row.list);
        form->addRow(row.label, row.list);
        break;
    case CameraControlType::Button:
        row.button = new QPushButton(control.caption, group);
        row.button->setObjectName(name);
        connect(row.button, &QPushButton::clicked, this, [this, name] { UserSet(name, 0); });
        form->addRow(row.button);
        break;
    }
    ShowRow(row, control);
    rows_.push_back(row);
}

void TfCameraControls::ShowRow(const Row &row, const CameraControl &control) {
    const bool usable = !gone_ && !control.inactive && !control.readOnly;
    const int value = ToInt(control.value);
    if (row.slider) {
        const QSignalBlocker blockSlider(row.slider);
        const QSignalBlocker blockNumber(row.number);
        row.slider->setValue(value);
        row.number->setValue(value);
        row.slider->setEnabled(usable);
        row.number->setEnabled(usable);
    }
    if (row.check) {
        const QSignalBlocker block(row.check);
        row.check->setChecked(value != 0);
        row.check->setEnabled(usable);
    }
    if (row.list) {
        const QSignalBlocker block(row.list);
        row.list->setCurrentIndex(row.list->findData(QVariant::fromValue<qint64>(control.value)));
        row.list->setEnabled(usable);
    }
    if (row.button) row.button->setEnabled(usable);
    if (row.label) row.label->setEnabled(usable);
}

void TfCameraControls::Follow() {
    if (!controls_) return;
    ++followCount_;
    for (const Row &row : rows_) {
        if (const CameraControl *control = controls_->Find(row.name)) ShowRow(row, *control);
    }
    defaults_->setEnabled(!gone_ && !rows_.empty());
    if (gone_) SetStatus(DeviceGoneText(controls_->CameraName()));
}

void TfCameraControls::UserSet(const QString &name, qint64 value) {
    if (!controls_) return;
    try {
        const qint64 taken = controls_->Set(name, value);
        SetStatus(QString());
        if (onUserSet) onUserSet(name, taken);
    } catch (const LensoraError &error) {
        SetStatus(error.text());
    }
    // The row shows what the camera took, and partners their new state, now.
    followTimer_.stop();
    Follow();
}

void TfCameraControls::Defaults() {
    if (!controls_) return;
    try {
        controls_->ResetAll();
        SetStatus(QString());
    } catch (const LensoraError &error) {
        SetStatus(error.text());
    }
    if (onDefaults) onDefaults();
    Follow();
}

void TfCameraControls::closeEvent(QCloseEvent *event) {
    QWidget::closeEvent(event);
    if (onClosed) onClosed();
}

void TfCameraControls::SetStatus(const QString &text) {
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}
