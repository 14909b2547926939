#pragma once
// Captions of the commands that have no caption slot (recording, always on
// top), the about window's texts on the update check and the waiting view's text. Language texts address captions by position, and a language file
// must fit every build: so these commands take no slot, and their captions
// come from the built-in language that row 24 names instead, English when
// it names a language file. Nothing here touches a widget.

#include <QString>

enum class UnslottedCaption {
    RecordVideo,
    StopRecording,
    AlwaysOnTop,
    // What the update check sends and when, and how to switch it off: %1 the
    // endpoint, %2 the system's switch file, %3 the "Check for Update" caption.
    UpdateCheckNote,
    // The about window's status line while the automatic checks are off: %1
    // the "Check for Update" caption.
    UpdateChecksOff,
    CameraControls,         // the camera controls' menu item and window title
    ControlsDefaults,       // that window's button that resets every control
    ControlsPictureGroup,   // its groups of controls, as the camera sorts them
    ControlsCameraGroup,
    ControlsOtherGroup,
    ControlsNoCamera,       // the window without a chosen camera
    SavedFile,    // the title after a shot run that wrote one file: %1 its name
    SavedShots,   // ... that wrote several: %1 their number
    WaitingForCamera,   // %1: the camera's name
};

// The caption in the built-in language `languageName` ("Eng", "Fre", "Rus");
// any other name (a language file's path) gives English.
QString UnslottedCaptionText(UnslottedCaption caption, const QString &languageName);
