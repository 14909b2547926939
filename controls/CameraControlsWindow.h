#pragma once
// The "Camera Controls" window: every control of the chosen camera, grouped
// as the camera sorts them, a slider with its number for integers, a check
// box for switches, a list for menus, a button for buttons. A control whose
// automatic partner is on is greyed until the partner is switched off.
// Values follow the camera (its own changes and other programs') at most
// once per display frame; "Defaults" puts every control back. Non-modal: the
// live view goes on, and a refusal shows in the window's status line, never
// in a message box.
//
// The window shows a CameraControls it does not own; the main window gives
// it one (or none) and tells it of the camera's changes.

#include "platform/capture/CameraControls.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QVBoxLayout;

class TfCameraControls : public QWidget {
    Q_OBJECT
public:
    explicit TfCameraControls(QWidget *parent = nullptr);

    // Shows the rows of `controls` (null: `emptyText`, or the "no camera"
    // caption when empty). The controls must stay alive until the next call.
    void SetControls(CameraControls *controls, const QString &emptyText = QString());

    // Captions in the built-in language `languageName` (row 24; a language
    // file's path gives English). Control captions are the driver's.
    void SetLanguage(const QString &languageName);

    // The camera told of changes (`gone`: it was unplugged). The rows follow
    // with the next display frame, several changes at once.
    void CameraChanged(bool gone);

    // A value the user set and the camera took; `Defaults` after the defaults.
    std::function<void(const QString &name, qint64 value)> onUserSet;
    std::function<void()> onDefaults;
    // The window was closed (its controls may go).
    std::function<void()> onClosed;

    // The line under the rows: the last refusal or why there are no rows.
    QString StatusText() const;
    // How often the rows followed the camera so far.
    int FollowCount() const { return followCount_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Row {
        QString name;
        QLabel *label = nullptr;
        QSlider *slider = nullptr;
        QSpinBox *number = nullptr;
        QCheckBox *check = nullptr;
        QComboBox *list = nullptr;
        QPushButton *button = nullptr;
    };

    void Build();
    void AddRow(QWidget *group, const CameraControl &control);
    void Follow();
    void ShowRow(const Row &row, const CameraControl &control);
    void UserSet(const QString &name, qint64 value);
    void Defaults();
    void SetStatus(const QString &text);
    int FollowIntervalMs() const;

    CameraControls *controls_ = nullptr;
    QString emptyText_;
    QString language_;
    bool gone_ = false;
    std::vector<Row> rows_;
    QScrollArea *scroll_ = nullptr;
    QLabel *status_ = nullptr;
    QPushButton *defaults_ = nullptr;
    QTimer followTimer_;
    int followCount_ = 0;
};
