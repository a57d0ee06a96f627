#pragma once

// What the scans of earlier runs left in the work folders. Each SCAN message the engine takes is
// kept beside the scan's files until the scan's work folder goes; once the scan daemon has given a
// scan up (it marks the folder), the engine's next start offers again what of the scan it did not
// store: registered again when every file the message names is there, else its PDF files moved to
// the user's documents with a notice naming them. The folders of given-up scans go.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace qv::reg {

// Keeps a copy of a received SCAN content message in its work folder ("RegisterFiles/Received-
// <ContentID>.plist"); nothing for a message without a valid content id or work folder of the suite.
void keepReceivedScanMessage(const QVariantMap& message);

// What the recovery of one start found to do.
struct ScanRecoveryPlan {
    // The SCAN messages to register again, one scan's contents then its closing message, per scan.
    std::vector<QVariantList> scans;
    QStringList offered;        // PDF files moved to the documents folder
    QStringList removedFolders; // work folders removed
    // Per scan of `scans`: its work folder and the scan its mark names.
    std::vector<std::pair<QString, QString>> registering;
};

struct ScanRecoverySteps {
    std::function<bool(const QString& contentID)> isStored;
    // A folder, by the scan its mark names, that is being registered again already (none when
    // empty).
    std::function<bool(const QString& workFolder, const QString& markedScanID)> isBeingRegistered;
    QString documentsFolder; // where the PDF files of a scan that cannot be registered again go
};

// Goes through the marked work folders below `workBase`: folders of cancelled scans and of failed
// scans with nothing left to register go; what can be registered again is returned (its folder goes
// once that registration ends); the PDF files of contents whose files are not all there are moved.
ScanRecoveryPlan recoverEndedScans(const QString& workBase, const ScanRecoverySteps& steps);

// At the engine's start, and whenever the scan daemon says a scan has ended: the recovery with the
// store and the user's documents folder; the notice names the moved files, and the scans to register
// again go to the task controller once no scan is being registered. One pass runs at a time, and a
// folder already handed to a registration of this run is not handed on again.
void offerEndedScans();

} // namespace qv::reg
