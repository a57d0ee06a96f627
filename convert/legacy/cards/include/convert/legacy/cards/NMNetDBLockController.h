#pragma once

// The card product's network lock of a shared store. Here its lock, status and message operations
// answer as for a local store and change nothing: what keeps other processes out of a store folder
// is the advisory lock on ".NMLock.nmlk" of the store controller. (The product's volume tests and
// its lock-owner file are not read by this program.)

#include <QDateTime>
#include <QString>

#include <optional>

namespace qv::convert::cards {

class NMNetDBLockController {
public:
    static void ReleaseGlobal() {}
    static int dbOpenMode();
    static void setDbOpenMode(int mode);
    static int GetNetLockStatus(const QString&) { return 0; }
    static int LockDBForNet(const QString&) { return 10; }
    static int UnLockDBForNet(const QString&) { return 10; }
    static bool DBUpdatedByOtherUser(const QString&) { return false; }
    static bool setUpdateDateInVerTable(const QString&, const QDateTime&) { return true; }
    static std::optional<QDateTime> getUpdateDateInVerTable(const QString&) { return std::nullopt; }
    static int GetDBPathType(const QString&) { return 3; }
    static bool ShowErrorMessageByPathType() { return false; }
    static bool ShowErrorMessageByPathType_BeforeOpen() { return false; }
    // A free folder name beside the path: "<path without extension>.cxdb" (keeping the path's own
    // extension when it is "cxdb" in any case), then "_1" ... "_9999"; nothing when all are taken.
    static std::optional<QString> generateWorkDBPath(const QString& path);
};

} // namespace qv::convert::cards
