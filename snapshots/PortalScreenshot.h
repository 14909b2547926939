#pragma once
// The whole screen on a Wayland desktop, where no client may read it directly:
// the desktop portal takes it and hands back a file.

#include <QImage>

inline constexpr const char *kPortalService = "org.freedesktop.portal.Desktop";

// Asks the portal's Screenshot interface for a non-interactive shot and
// returns its picture. The portal's file is deleted when it is a temporary
// copy (in the temporary folder or the runtime folder), kept otherwise.
// Throws LensoraError, naming the missing service, when there is no portal;
// also when it refuses, fails or does not answer within `timeoutMs` (a
// desktop may first ask the user once).
QImage GrabScreenThroughPortal(int timeoutMs);
