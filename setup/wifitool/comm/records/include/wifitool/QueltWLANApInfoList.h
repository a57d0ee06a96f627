#pragma once

// The rows of the access-point table of the Wi-Fi page: one per access point the scanner sees, one
// for the scanner's configured network when it does not see it, and a last one for a network typed
// in by hand; with the row the scanner is set to and the row of the strongest access point.

#include "wifitool/QueltUSBLists.h"
#include "wifitool/QueltUSBScannerInfo.h"

#include <QList>
#include <QString>

#include <cstdint>

class QueltWLANApInfo {
public:
    QString theESSID;
    QString theSeqType;
    QString theEncType;
    int64_t theSignalLevel = 0;
    int64_t theSignalDSP = 0;
    // The access point's index in the scanner's list; kConfiguredRow for the scanner's configured
    // network it does not see, kManualRow for the row of a network typed in by hand.
    int64_t theUSBAPInfoListIndex = 0;

    static constexpr int64_t kConfiguredRow = -1;
    static constexpr int64_t kManualRow = -2;

    static QueltWLANApInfo WLANApInfoWithESSID(const QString& essid, const QString& seqType,
                                               const QString& encType, int64_t signalLevel, int64_t signalDsp,
                                               int64_t index);
};

class QueltWLANApInfoList {
public:
    QList<QueltWLANApInfo> theWLANApInfoList;
    // The row the scanner is set to; -1 when none.
    int64_t theSettingApIndex = -1;
    // The row of the strongest access point above -80 dBm; 0 when there is none.
    int64_t theTopSignalApIndex = 0;
    // The row selected on the page; starts at the strongest.
    int64_t theSelectApIndex = 0;

    int64_t theCount() const { return theWLANApInfoList.size(); }
    // The row, or none for an index outside the table.
    const QueltWLANApInfo* objectAtIndex(int64_t index) const;

    // The table of the scanner's list and its current settings. The scanner's network is looked for
    // only below functional version 3 or for a scanner of the Hawthorn family.
    static QueltWLANApInfoList WLANApInfoListWithUSBAPInfo(const QueltUSBAPInfoList& list,
                                                           const QueltUSBScannerInfo& scanner);
};
