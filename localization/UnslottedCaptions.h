#pragma once
// Captions of the commands that have no caption slot (recording, always on
// top). Language texts address captions by position, and a language file
// must fit every build: so these commands take no slot, and their captions
// come from the built-in language that row 24 names instead, English when
// it names a language file. Nothing here touches a widget.

#include <QString>

enum class UnslottedCaption { RecordVideo, StopRecording, AlwaysOnTop };

// The caption in the built-in language `languageName` ("Eng", "Fre", "Rus");
// any other name (a language file's path) gives English.
QString UnslottedCaptionText(UnslottedCaption caption, const QString &languageName);
