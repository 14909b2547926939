#pragma once
// The caption slots of the two localized windows: their caption-bearing
// elements in walk order (the window, then everything it owns in creation
// order). Language texts address captions by these positions only, so the
// tables here are what keeps language files of one build fitting the next.
//
// Commands added since (recording, always on top) get no slot, and no slot
// may ever be added, moved or taken away: the walk skips them as it skips the
// elements that have none, so every slot and the run-time device and format
// items keep their positions, and language files and dumps keep their 147
// lines. Their captions come from UnslottedCaptions.h.

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

struct CaptionSlot {
    std::function<QString()> caption;
    std::function<void(const QString &)> setCaption;
};

// The main window's 63 designed slots, then (unless `designedOnly`) the
// device and format items of its "Video" menu in creation order; the settings
// window's 16 slots. An element deleted meanwhile reads as empty and ignores
// writes. Setting an action's slot leaves the menu items bound to it alone.
std::vector<CaptionSlot> CaptionSlotsOf(QWidget *window, bool designedOnly = false);

// The localized windows in order: the main window, then the settings window.
std::vector<QWidget *> LocalizedWindows();

// Sets slot i to line i while both last, letting the event loop handle waiting
// events before each element after the window; returns the number set.
int ApplyCaptions(QWidget *window, const QStringList &lines);
// Appends every slot's current caption to `lines`.
void CollectCaptions(QWidget *window, QStringList &lines);
// The same for the designed slots only, without the run-time device and
// format items, which no language text carries.
void CollectDesignedCaptions(QWidget *window, QStringList &lines);
