/*
 * Reads loosely typed values strictly: the converters look at the stored type of a QVariant and
 * give nullopt when it is not one they accept, instead of letting Qt convert it. The mode and
 * selection checks build on them to read user defaults, where a missing or wrongly typed entry
 * counts as false. The error accessors take their texts and recovery callbacks from the error's
 * user info in the same tolerant way.
 */
#include "dazu/state/Models.h"
#include "dazu/state/Restricted.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"

namespace qv::dazu {

std::optional<searchWhereType> searchWhereTypeFromRaw(int raw) {
    if (raw < 1 || raw > 8) return std::nullopt;
    return static_cast<searchWhereType>(raw);
}

// A hash is copied into a map entry by entry, so callers handle a single kind.
std::optional<QVariantMap> asStringMap(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantMap) return v.toMap();
    if (v.typeId() == QMetaType::QVariantHash) {
        QVariantMap m;
        const QVariantHash h = v.toHash();
        for (auto it = h.begin(); it != h.end(); ++it)
            m.insert(it.key(), it.value());
        return m;
    }
    return std::nullopt;
}

// One element that is not a QVariantMap, even a hash, refuses the whole list; an empty list is
// accepted.
std::optional<QVariantList> asListOfMaps(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QVariantList list = v.toList();
    // Read through a const view: the list shares its elements with the value and stays so.
    for (const QVariant& e : std::as_const(list))
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return list;
}

// An empty list gives an empty string list, not nullopt, so callers that need entries must check
// for that themselves.
std::optional<QStringList> asStringList(const QVariant& v) {
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant& e : v.toList()) {
        if (e.typeId() != QMetaType::QString) return std::nullopt;
        out << e.toString();
    }
    return out;
}

// The stored type decides, not the value: 3 is accepted, while true, 3.0 and the text "3" give
// nullopt.
std::optional<qint64> asInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return v.toLongLong();
    default:
        return std::nullopt;
    }
}

namespace {
// An integer 1 stored under the key reads as false.
bool storedBool(const char* key) {
    const QVariant v = Defaults::standard()->value(QLatin1String(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}
std::optional<qint64> storedInteger(const QString& key) {
    return asInteger(Defaults::standard()->value(key));
}
} // namespace

bool isDataSync() {
    return storedBool(DefaultsKey::IsDataSync);
}
bool isCloudMode() {
    return storedBool(DefaultsKey::IsCloud);
}

// Both entries must match; an absent one is an empty optional, which never equals a number.
bool isFileListMode() {
    return storedInteger(QStringLiteral("currentIndexListModeTagKey")) == 3 &&
           storedInteger(QLatin1String(DefaultsKey::ViewModeTag)) == 1;
}

bool isSelAfterScanInRecentlyScan() {
    const auto item = asStringMap(Defaults::standard()->value(QStringLiteral("SidebarSelectedItem")));
    if (!item || asInteger(item->value(QStringLiteral("SelectedItemType"))) != 27 ||
        item->value(QStringLiteral("SelectedItemObjID")).toString() !=
            QLatin1String("SidebarItemID_RecentlyScan"))
        return false;
    Defaults settings(QLatin1String(kSuitePrefix) + QStringLiteral(".QuvindraDazuSetting"));
    // The notice must be present and false; when it is absent the answer is false, just as when it
    // is true.
    const QVariant notice = settings.mapValue(QStringLiteral("Common")).value(QStringLiteral("NoticeResult"));
    return notice.typeId() == QMetaType::Bool && !notice.toBool();
}

} // namespace qv::dazu

namespace qv::dazu {

QString QVHError::localizedDescription() const {
    return userInfo_.value(QLatin1String(ErrorInfoKey::NSLocalizedDescriptionKey)).toString();
}

QStringList QVHError::localizedRecoveryOptions() const {
    return userInfo_.value(QLatin1String(ErrorInfoKey::NSLocalizedRecoveryOptionsErrorKey)).toStringList();
}

// Runs the callback at `index` in place and passes it the session. True means that a callback was
// called, not that the recovery worked; a missing list, an index out of range or an empty callback
// gives false.
bool QVHError::attemptRecovery(qsizetype index, const std::optional<QString>& sessionID) const {
    const QVariant v = userInfo_.value(QLatin1String(ErrorInfoKey::NSRecoveryAttempterErrorKey));
    if (v.metaType() != QMetaType::fromType<QVHRecoveryAttempters>()) return false;
    const auto attempters = v.value<QVHRecoveryAttempters>();
    if (!attempters.list || index < 0 || index >= attempters.list->size()) return false;
    const RecoveryAttempter& callback = attempters.list->at(index);
    if (!callback) return false;
    callback(sessionID);
    return true;
}

} // namespace qv::dazu
