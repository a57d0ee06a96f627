#pragma once

#include <QList>
#include <QString>

#include <functional>

#include <sys/types.h>

class QWidget;

// Start-up of a program that shows the scan window: the profile window factory gets its controller.

namespace qv::profiles {

// What the program tells the scan window about the programs it starts: the processes of the helper
// programs started last (their end uncovers the window), how the set-up wizard starts, how the home
// window comes to the front, how the preferences open, whether a profile was just added and which
// window is the home window (the tutorial's last step stands over it).
struct ScanWindowPrograms {
    std::function<QList<pid_t>()> launchedHelperPids;
    std::function<void(const QString& mode, QWidget* window)> launchWizard;
    std::function<void()> showHomeWindow;
    std::function<void()> openPreferences;
    // A profile was just added from the home window and its tip is still to show; the tip showed.
    std::function<bool()> newProfileAdded;
    std::function<void()> newProfileAddedShown;
    std::function<QWidget*()> homeWindow;
};
void installScanWindows(const ScanWindowPrograms& programs = {});

} // namespace qv::profiles
