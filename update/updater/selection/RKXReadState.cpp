// The read state of the items against the history of earlier runs, their default check marks with
// the limit of checked entries, and related items checked together.

#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include <QFileInfo>

namespace {

constexpr int kCheckLimit = 100;

struct HistoryRecord {
    QString id, version;
    bool checked = false;
    bool notInstalled = false;
};

std::vector<HistoryRecord> readHistory() {
    RKXPlistCommon plist;
    plist.setFilePath(RKXUpdaterPaths::historyFile());
    std::vector<HistoryRecord> out;
    if (!plist.readPlistFile(false)) return out;
    for (const QVariant& entry : plist.getPlistInfo().toList()) {
        const QVariantMap record = entry.toMap();
        out.push_back({record.value(QStringLiteral("id")).toString(),
                       record.value(QStringLiteral("version")).toString(),
                       record.value(QStringLiteral("checkBoxState")).toBool(),
                       record.value(QStringLiteral("notInstalled")).toLongLong() == 1});
    }
    return out;
}

const HistoryRecord* findRecord(const std::vector<HistoryRecord>& history, const QString& id,
                                const QString& version, bool fromUpdateXML) {
    for (const HistoryRecord& r : history)
        if (r.id == id && r.version == version && r.notInstalled == !fromUpdateXML) return &r;
    return nullptr;
}

int weight(const RKXUpdateDetail& item) {
    return item.moreThanOneArrary.size() >= 2 ? int(item.moreThanOneArrary.size()) : 1;
}

} // namespace

bool RKXMainController::isMajorUpdateDetail(const QString& id) {
    const QString lower = kRKXSuitePrefixLower;
    if (id == RKXUpdaterBundleID() || id == RKXManagerBundleID() ||
        id == kRKXMakerPrefix + QStringLiteral(".Nomiro") || id == lower + QStringLiteral(".Organizer") ||
        id == lower + QStringLiteral(".QuvindraConnectApplication") || id == RKXEvernoteEditionBundleID() ||
        id == lower + QStringLiteral(".Receipt") || id == lower + QStringLiteral(".Manual"))
        return true;
    for (int n = 2; n <= 30; ++n)
        if (id == RKXManualBundleID(n)) return true;
    return false;
}

int RKXMainController::getNeedCheckOnCount(const RKXUpdateDetail& item) const {
    int count = weight(item);
    for (const auto& r : item.relationAndPackageTo)
        if (const auto related = getUpdateDetail(r->bundleID, _updateDetail); related && !related->isUpdate)
            count += weight(*related);
    return count;
}

bool RKXMainController::analyzeReadInfo() {
    bool answer = true;
    if (!_isDownloadUpdateXMLSuc && RKXGlobalData::isSilentStart())
        answer = RKXGlobalData::isRunFromIntegration();
    const std::vector<HistoryRecord> history = readHistory();

    int total = 0;
    for (const auto& item : _updateDetail)
        total += weight(*item);
    const bool limited = total >= kCheckLimit;

    for (const auto& item : _updateDetail) {
        bool read = false;
        if (item->moreThanOneArrary.size() >= 2) {
            read = std::all_of(item->moreThanOneArrary.begin(), item->moreThanOneArrary.end(),
                               [&](const auto& entry) {
                                   return findRecord(history, entry->bundleId, entry->version,
                                                     item->isFromUpdateXML) != nullptr;
                               });
        } else {
            read = findRecord(history, item->bundleID, item->version, item->isFromUpdateXML) != nullptr;
        }
        // The window shows a read item's title in the plain font.
        item->isRead = read;
    }

    int count = 0;
    for (const auto& item : _updateDetail) {
        if (item->isUpdate) continue; // checked with a related item before
        if (const HistoryRecord* r =
                findRecord(history, item->bundleID, item->version, item->isFromUpdateXML)) {
            item->isUpdate = r->checked;
        } else if (!item->isFromUpdateXML) {
            item->isUpdate = false;
            answer = true;
        } else if (isMajorUpdateDetail(item->bundleID)) {
            item->isUpdate = true;
        } else if (item->bundleID == u"com.abbyy.FineReader-for-Quvindra") {
            item->isUpdate = false;
        } else if (item->bundleID == RKXHomeBundleID()) {
            item->isUpdate = true;
        } else {
            item->isUpdate =
                QFileInfo::exists(item->appPath) && !getLocalVersionInfo(item->bundleID).isNull();
        }
        if (limited && item->isUpdate) {
            count += getNeedCheckOnCount(*item);
            if (count >= kCheckLimit) {
                item->isUpdate = false;
                break;
            }
        }
        if (item->isUpdate)
            for (const auto& r : item->relationAndPackageTo)
                if (const auto related = getUpdateDetail(r->bundleID, _updateDetail))
                    related->isUpdate = true;
    }
    return answer;
}
