// Recommendations, favourites and the display lists: one entry's changes carried into its other
// lists, the lists shown for the current scan (eScan mode, document type) and the recommendation
// by the scanned document's type.
#include "sendto/qmsettings/NewQQMPlist.h"
#include "sendto/qmsettings/QQMQVInfo.h"

#include "QMEntries.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <functional>

namespace qv::qmsettings {

// Keeps one application's entries consistent across the in-memory lists and derives the filtered
// lists for display. Entries are value copies inside QVariant containers, so a change is written
// separately into the groups, the recommendations and the favourites, and sameApplication decides
// which copies match. Groups and favourites exist as a shown list and as a fuller ForOrignalValue
// list that saveQMSettingFile merges later. The filters depend on the eScan mode and
// g_SupportDocType. None of these functions calls saveQMSettingFile, so a change reaches the file
// only when that runs.
bool sameApplication(const QVariantMap& a, const QVariantMap& b) {
    if (getIntValueFromDict(a, "Application Type", 0) != getIntValueFromDict(b, "Application Type", 0) ||
        getIntValueFromDict(a, "Application Command", 0) != getIntValueFromDict(b, "Application Command", 0))
        return false;
    const QString first = getStringFromDict(a, "Application Bundle");
    const QString second = getStringFromDict(b, "Application Bundle");
    // Two empty identifiers count as equal; one empty and one filled count as different.
    if (first.isEmpty() || second.isEmpty()) return first.isEmpty() == second.isEmpty();
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

QVariantList listOf(const QVariant& value) {
    // The type is tested first because toList would also convert some other types, such as a
    // string list.
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QString recommendKey(int supportDocType) {
    static const char* const keys[] = {"Document", "Card", "Receipt", "Photo"};
    // Type 3 gives keys[2], "Receipt". Values outside 1 to 4, including the unset -1, give an
    // empty string that callers can test for.
    return supportDocType >= 1 && supportDocType <= 4 ? QString(keys[supportDocType - 1]) : QString();
}

} // namespace qv::qmsettings

using qv::qmsettings::listOf;
using qv::qmsettings::sameApplication;

namespace {

constexpr int kRecommendLimit = 4;
constexpr int kTypeRecommendLimit = 8;

QString suite(const char* rest) {
    return QString(qv::kSuitePrefix) + rest;
}

// The comparison is exact and case-sensitive, unlike the one in sameApplication.
bool isHomeDocumentTarget(const QString& id) {
    for (const char* rest :
         {".QuvindraDazu.document", ".QuvindraDazu.card", ".QuvindraDazu.receipt", ".QuvindraDazu.photo"})
        if (id == suite(rest)) return true;
    return false;
}

// A missing or wrongly typed value becomes an empty map, so later lookups in it fall back to their
// defaults.
QVariantMap mapOf(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// Applies `change` to the groups of `groups` whose index is `groupIndex`.
// An entry of an earlier file without its group number changes every group.
void forGroupLists(QVariantList& groups, int groupIndex, const std::function<void(QVariantList&)>& change) {
    for (QVariant& g : groups) {
        QVariantMap group = g.toMap();
        // A negative groupIndex switches the test off. With a real index, a group that lacks its
        // own number reads as -1 and is skipped.
        if (groupIndex >= 0 && getIntValueFromDict(group, "groupIndex", -1) != groupIndex) continue;
        QVariantList apps = listOf(group.value("AppList"));
        change(apps);
        // toMap and listOf return copies, so the list must go back into the group and the group
        // back into the slot, or the change is lost.
        group.insert("AppList", apps);
        g = group;
    }
}

// One entry's value of `key` into its copies in the groups, the recommendations and the shown
// favourites (`setShowApp`, `setAppLaunchTime`).
void copyIntoLists(const QVariantMap& entry, const QString& key) {
    // These calls only update copies that already exist; an entry that is not a favourite is not
    // added to the favourites here.
    refreshAllAppLists(entry, key);
    refreshRecommendAppLists(entry, key);
    refreshAppList(entry, g_arrFavoriteList, key);
    refreshAppList(entry, g_arrFavoriteListForOrignalValue, key);
}

} // namespace

QString getKeyNameForRecommend() {
    return qv::qmsettings::recommendKey(g_SupportDocType);
}

// Copies a single key and leaves the candidate's other values alone. Only the first match is
// changed, so a list is expected to hold an application once.
void refreshAppList(const QVariantMap& entry, QVariantList& list, const QString& key) {
    for (QVariant& item : list) {
        QVariantMap candidate = item.toMap();
        if (!sameApplication(candidate, entry)) continue;
        candidate.insert(key, entry.value(key));
        item = candidate;
        return;
    }
}

void refreshAllAppLists(const QVariantMap& entry, const QString& key) {
    // The entry spells its key "GroupIndex" while the groups use "groupIndex"; both spellings are
    // needed.
    const int groupIndex = getIntValueFromDict(entry, "GroupIndex", -1);
    auto change = [&](QVariantList& apps) { refreshAppList(entry, apps, key); };
    forGroupLists(g_arrGroupList, groupIndex, change);
    forGroupLists(g_arrGroupListForOrignalValue, groupIndex, change);
}

// Goes through the lists of all stored document types, not just the current one, because the same
// application can be recommended under several.
void refreshRecommendAppLists(const QVariantMap& entry, const QString& key) {
    for (auto it = g_dicRecommendApp.begin(); it != g_dicRecommendApp.end(); ++it) {
        QVariantList list = listOf(it.value());
        refreshAppList(entry, list, key);
        it.value() = list;
    }
}

void removeSameForRecommend(const QVariantMap& entry, QVariantList& list) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (sameApplication(list.at(i).toMap(), entry)) {
            // Returning right after the removal keeps the loop from using an index that has
            // shifted.
            list.removeAt(i);
            return;
        }
}

// Does not look for an older copy, so the caller removes that first. With four entries the new one
// makes five and the last is dropped.
void refreshRecommendAfter(const QVariantMap& entry, QVariantList& list) {
    list.prepend(entry);
    while (list.size() > kRecommendLimit)
        list.removeLast();
}

// Adds without checking for duplicates; setFavorite has removed old copies by then. If the full
// list is empty while the shown one has two entries, only the shown list grows: a full list
// holding just the new entry would make saveQMSettingFile write that one alone.
void refreshFavoriteAppLists(const QVariantMap& entry) {
    if (getIntValueFromDict(entry, "Favorite", 0) != 0) {
        // The full list is only kept when favourites were loaded; without it the shown list is
        // the one written.
        if (!g_arrFavoriteListForOrignalValue.isEmpty() || g_arrFavoriteList.isEmpty())
            g_arrFavoriteListForOrignalValue.prepend(entry);
        g_arrFavoriteList.prepend(entry);
    } else {
        removeSameForRecommend(entry, g_arrFavoriteList);
        removeSameForRecommend(entry, g_arrFavoriteListForOrignalValue);
    }
}

// The entry must already carry the new "Favorite" value, since it is both copied into the other
// lists and used to decide between adding and removing.
void setFavorite(const QVariantMap& entry) {
    refreshAllAppLists(entry, "Favorite");
    refreshRecommendAppLists(entry, "Favorite");
    // A favourite already listed moves to the front instead of standing twice.
    removeSameForRecommend(entry, g_arrFavoriteList);
    removeSameForRecommend(entry, g_arrFavoriteListForOrignalValue);
    refreshFavoriteAppLists(entry);
}

void setShowApp(const QVariantMap& entry) {
    copyIntoLists(entry, "Show app");
}

void setAppLaunchTime(const QVariantMap& entry) {
    copyIntoLists(entry, "Launch Times");
}

// With g_SupportDocType 2 the "Card" list is changed: [A, B, C, D] with C becomes [C, A, B, D],
// and with a new E becomes [E, A, B, C]. Removing the old copy before the limit is applied keeps a
// repeated choice from pushing D out. Without a valid type nothing changes and the result is still
// kQMOk.
int setRecommendApp(const QVariantMap& entry) {
    const QString key = getKeyNameForRecommend();
    if (key.isEmpty()) return kQMOk;
    QVariantList list = listOf(g_dicRecommendApp.value(key));
    removeSameForRecommend(entry, list);
    refreshRecommendAfter(entry, list);
    g_dicRecommendApp.insert(key, list);
    return kQMOk;
}

// Resets the three values in place and keeps which applications are listed and their order. Copies
// in the groups and favourites are not touched.
void resetRecommendAppLists() {
    for (auto it = g_dicRecommendApp.begin(); it != g_dicRecommendApp.end(); ++it) {
        QVariantList list = listOf(it.value());
        for (QVariant& item : list) {
            QVariantMap entry = item.toMap();
            entry.insert("Show app", 1);
            entry.insert("Favorite", 0);
            entry.insert("Launch Times", 3);
            item = entry;
        }
        it.value() = list;
    }
}

// Uses the type passed in rather than g_SupportDocType and applies no eScan filter, unlike
// getRecommendAppListForDazu.
QVariantList getRecommendAppList(int docType) {
    return listOf(g_dicRecommendApp.value(qv::qmsettings::recommendKey(docType)));
}

// ---- reordering after a drag

void mergeShowAppListToAppList(const QVariant&, QVariantList& shown, QVariantList& full) {
    // Contents are replaced first, then the order is applied. Entries of the full list that are
    // not shown keep their slots. Note that both helpers take the full list first, the reverse of
    // this function.
    replaceMemoryAppListByShowAppList(full, shown);
    sortMemoryAppListByShowAppList(full, shown);
}

void refreshApplistAfterDrag(const QVariantList& entries, int groupIndex) {
    for (QVariant& g : g_arrGroupList) {
        QVariantMap group = g.toMap();
        if (getIntValueFromDict(group, "groupIndex", 0) != groupIndex) continue;
        QVariantList apps = listOf(group.value("AppList"));
        // A local copy is needed because sorting removes shown entries that the full list does not
        // have.
        QVariantList shown = entries;
        mergeShowAppListToAppList({}, shown, apps);
        group.insert("AppList", apps);
        g = group;
        return;
    }
}

// Only the shown favourites are reordered here; saveQMSettingFile later carries that order into
// the full list.
void refreshFavoriteApplistAfterDrag(const QVariantList& entries) {
    QVariantList shown = entries;
    mergeShowAppListToAppList({}, shown, g_arrFavoriteList);
}

// Entries and order come from b, and a only decides which stay: a = [X, Y] and b = [Y, Z, X] give
// [Y, X].
QVariantList createOldShowAppList(const QVariantList& a, const QVariantList& b) {
    QVariantList out;
    for (const QVariant& item : b)
        for (const QVariant& candidate : a)
            if (sameApplication(item.toMap(), candidate.toMap())) {
                out << item;
                break;
            }
    return out;
}

void setShowGroupInfo(const QQMGroupInfo& info) {
    for (QVariantList* groups : {&g_arrGroupList, &g_arrGroupListForOrignalValue})
        for (QVariant& g : *groups) {
            QVariantMap group = g.toMap();
            if (getIntValueFromDict(group, "groupIndex", -1) != info.GroupIndex) continue;
            group.insert("Show group", info.Expand);
            group.insert("Show all Apps", info.ShowAllTools);
            // This value lives in memory only; saveQMSettingFile stores just the two show flags
            // and the application list of a group.
            group.insert("bClickShowAll", info.bClickShowAll);
            g = group;
        }
}

// ---- the lists shown for the current scan

bool isAppSupportEScanForPreApp(int command) {
    // 56 and 58 are left out on purpose of the range test, so they count as unsupported.
    return (command >= 51 && command <= 55) || command == 57 || command == 59;
}

// The first rule that decides wins: type 3, then known bundle identifiers, then the command
// number's range. Moving the range tests up would change the result for the home targets.
bool isAppSupportEScan(const QVariantMap& entry) {
    if (getIntValueFromDict(entry, "Application Type", 0) == 3) return true;
    const auto record = appInfoOf(entry);
    QString bundle = getStringFromDict(entry, "Application Bundle");
    // The entry's own identifier has priority and the record only fills a gap. For the command
    // number below it is the other way round: a non-negative number in the record wins.
    if (bundle.isEmpty() && record) bundle = record->szBundleID;
    if (bundle == qv::kHomeAppBundleId || bundle == suite(".QM.Save2Document") ||
        isHomeDocumentTarget(bundle))
        return true;
    const int command = record && record->CommandID >= 0
                            ? record->CommandID
                            : getIntValueFromDict(entry, "Application Command", 0);
    if (command >= 1 && command <= 99) return isAppSupportEScanForPreApp(command);
    if (command >= 100 && command <= 199) return true;
    if ((command >= 200 && command <= 299) || (command >= 400 && command <= 449)) {
        // These two ranges are decided by identifier. Apart from the names listed here, the record
        // must exist and have EscanMode 1 or 2.
        if (bundle.isEmpty()) return false;
        if (bundle == suite(".QuvindraOrganizer") || bundle == suite(".Quvindra.VEZUvo") ||
            bundle == suite(".Quvindra.MobileSendApp"))
            return true;
        if (bundle == suite(".Nomiro")) return false;
        return record && (record->EscanMode == 1 || record->EscanMode == 2);
    }
    // What remains is 300 to 399, which is supported, and numbers such as 0, negatives or 450 and
    // above, which are not.
    return command >= 300 && command <= 399;
}

void createAppListForShowGroup(int mode, QVariantList& groups) {
    if (mode != 1) return;
    for (QVariant& g : groups) {
        QVariantMap group = g.toMap();
        QVariantList apps = listOf(group.value("AppList"));
        // Walking from the end keeps the indexes still to be visited valid after a removal.
        for (qsizetype i = apps.size() - 1; i >= 0; --i)
            if (!isAppSupportEScan(apps.at(i).toMap())) apps.removeAt(i);
        group.insert("AppList", apps);
        g = group;
    }
}

// -1 means no document type is set and nothing is filtered. With type 2, a home target whose
// record says 3 is removed, while records with 2 or 0 stay, as do entries without a record and
// other applications.
void filterSupportDocTypeDazuAppList(QVariantList& list) {
    if (g_SupportDocType == -1) return;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const auto record = appInfoOf(list.at(i).toMap());
        if (record && isHomeDocumentTarget(record->szBundleID) && record->SupportDocType != 0 &&
            record->SupportDocType != g_SupportDocType)
            list.removeAt(i);
    }
}

// Builds a new list and leaves the input as it is. The document type filter applies in every mode,
// the eScan filter only in mode 1.
QVariantList createAppListForShow(int mode, const QVariantList& list) {
    QVariantList out;
    for (const QVariant& item : list)
        if (mode != 1 || isAppSupportEScan(item.toMap())) out << QVariantMap(item.toMap());
    filterSupportDocTypeDazuAppList(out);
    return out;
}

QVariantList getRecommendAppListForDazu() {
    const QString key = getKeyNameForRecommend();
    if (key.isEmpty()) return {};
    QVariantList list = listOf(g_dicRecommendApp.value(key));
    // The filter works on a local copy, so the stored recommendations keep entries that eScan mode
    // hides.
    if (g_iInitMode == 1)
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            if (!isAppSupportEScan(list.at(i).toMap())) list.removeAt(i);
    return list;
}

// ---- recommendation by the scanned document's type

bool filterRecommendApp(const QVariantMap& entry, int mask, const QVariantMap* scanInfo,
                        const QVariantMap* scanResult) {
    // True means the entry is to be left out, so missing scan data or an empty entry excludes it.
    if (!scanInfo || !scanResult || entry.isEmpty()) return true;
    const auto record = appInfoOf(entry);
    const QString bundle = record ? record->szBundleID : getStringFromDict(entry, "Application Bundle");
    // Only this one application can be excluded from here on, and only when the mask contains bit
    // 2, as 2 and 6 do but 4 and 16 do not.
    if (bundle != suite(".Nomiro") || !(mask & 2)) return false;
    const QVariantMap scan = mapOf(scanInfo->value("SCAN"));
    auto flag = [&](const char* key, bool defaultValue) {
        const auto b = qv::plist::variantAsBool(scanResult->value(key));
        return b ? *b : defaultValue;
    };
    // The defaults 99, false and -1 match none of the conditions, so absent values do not exclude
    // the entry.
    return getIntValueFromDict(scan, "ScanMode", 99) == 4 || flag("A3 Scanned", false) ||
           getIntValueFromDict(*scanResult, "Crop Mode", -1) == 2;
}

void getAppByType(QVariantList& out, int mask, const QVariantMap& scanInfo, const QVariantMap& scanResult) {
    for (const QVariant& item : g_arrAppList) {
        // Entries already in out count towards the limit of eight. The result follows the order of
        // g_arrAppList.
        if (out.size() >= kTypeRecommendLimit) return;
        const QVariantMap entry = item.toMap();
        const auto record = appInfoOf(entry);
        // One shared bit is enough: mask 6 accepts a record with Recommend 2 or 4.
        if (!record || !(record->Recommend & mask)) continue;
        if (filterRecommendApp(entry, mask, &scanInfo, &scanResult)) continue;
        out << entry;
    }
}

QVariantList getRecommendAppList(const QString& scanInfoPath, const QString& scanResultPath) {
    QVariantMap info, result;
    // Both files are required; if either fails to load, nothing is recommended.
    if (loadPlist(scanInfoPath, &info) != kQMOk || loadPlist(scanResultPath, &result) != kQMOk) return {};
    const int paper = getIntValueFromDict(mapOf(info.value("SCAN")), "PaperSize", -1);
    const int size = getIntValueFromDict(result, "Result Size", -1);
    const int crop = getIntValueFromDict(result, "Crop Mode", -1);
    auto flag = [&](const char* key, bool defaultValue) {
        const auto b = qv::plist::variantAsBool(result.value(key));
        return b ? *b : defaultValue;
    };
    // PaperSize 7 is enough by itself. PaperSize 0 needs both A3 flags and an explicit false for
    // "A3 Separate", because that one defaults to true.
    int card = 0;
    if (paper == 7)
        card = 2;
    else if (paper == 0 && flag("A3 Scanned", false) && flag("A3 Card", false) && !flag("A3 Separate", true))
        card = 2;
    int mask = card;
    // Crop mode 2 overrides the card result, and the result size counts only without a card.
    // PaperSize 7 with crop 2 gives 16, PaperSize 7 with size 1 stays 2, and PaperSize 3 with size
    // 2 gives 6.
    if (crop == 2)
        mask = 16;
    else if (card == 0 && size == 1)
        mask = 4;
    else if (card == 0 && size == 2)
        mask = 6;
    if (mask == 0) return {};
    QVariantList out;
    getAppByType(out, mask, info, result);
    return out;
}

// Entries at index 0 to 99 are untouched. Later ones stay in the list and only have Show cleared
// in their record; entries without a record are passed over.
void filter100Apps() {
    for (qsizetype i = 100; i < g_arrAppList.size(); ++i)
        if (const auto record = appInfoOf(g_arrAppList.at(i).toMap())) record->Show = false;
}
