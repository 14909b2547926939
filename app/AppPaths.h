#pragma once
// Where the program keeps its own files.

#include <QString>

// The full path of the running executable.
QString ExecutablePath();
// The executable's path with its extension replaced by ".ini": the default
// profile file ("Lensora" gives "Lensora.ini" beside it).
QString DefaultProfileFileName();
