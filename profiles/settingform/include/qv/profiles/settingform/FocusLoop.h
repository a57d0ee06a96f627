#pragma once

// The keyboard focus loop of a profile window showing the settings form: the controls in reading
// order for the configuration on show, closed through the window's list and buttons. The loop is
// given as control names; the window maps them to its widgets and chains them.

#include <QStringList>

namespace qv::profiles::settingform {

struct KeyLoopInput {
    bool editWindow = false;
    // The full loop: add window with the icon button enabled, edit window with a profile of the user
    // and the icon button shown; in both, the wait cover hidden.
    bool full = true;
    qint64 docType = 1;
    qint64 nAutoDocType = 1;
    bool aiShown = false;
    bool segmentSelected = true; // Auto: a tab of the scan-setting bar is on
    qint64 destination = 0;
    qint64 notRegisterToDazu = 0;
    bool dataSyncShown = true;
    QString externalService;
    qint64 deviceType = 0;
};

// The loop from the window's list back to it (the list not repeated at the end). A name "|" marks a
// control with no programmed next one (Auto with no tab selected).
QStringList keyLoopNames(const KeyLoopInput& in);

} // namespace qv::profiles::settingform
