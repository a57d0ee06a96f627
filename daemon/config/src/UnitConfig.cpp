/*
 * Holds a small set of numbered settings in a table in memory and moves them to and from a
 * preferences domain. OpenConfig has to come first: it creates the table, fills in defaults, lays
 * the stored values over them and verifies the result. Setting and getting then touch only the
 * table until SaveConfig stores it, and CloseConfig drops whatever was not saved. Functions that
 * use the table take the mutex, and the helpers ending in Locked expect it to be held already.
 */
#include "UnitConfig.h"

#include "DaemonBundle.h"

#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QMap>
#include <QVariant>

#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include <unistd.h>

namespace qv::config::UnitConfig {

namespace {

constexpr const char* kKeys[kKindCount] = {"Process Mode", "Position X", "Position Y", "Page Size Code",
                                           "Sepa Page Size Code"};
// Indexed by kind, like kKeys, so both must keep the same order. The page size default 1 is not a
// code validValue accepts, but verifyLocked substitutes 1 as well, so the default survives
// verification.
constexpr int32_t kDefaults[kKindCount] = {1, -1, -1, 1, 1};
constexpr char kDomainKey[] = "CFBundleUniteID";

// One scan at a time uses the table; the lock only keeps a stray second user from tearing it.
std::mutex g_mutex;
// Empty means not open, which differs from an open table that lacks a value.
std::optional<QMap<int, QVariant>> g_table;
QString g_domain;

bool validValue(int kind, int32_t v) {
    switch (kind) {
    case kProcessMode:
        return v == 1 || v == 2;
    case kPageSizeCode:
        return v == 18 || v == 19 || v == 20;
    case kSepaPageSizeCode:
        return v == 1 || v == 2;
    default:
        return true;
    }
}

bool folderAccessible() {
    const std::string folder = qv::paths::preferencesDir();
    return !folder.empty() && ::access(folder.c_str(), R_OK | W_OK) == 0;
}

// The table must exist here and in the other Locked helpers, as they dereference it without a
// test.
void resetLocked() {
    g_table->clear();
    for (int k = 0; k < kKindCount; ++k)
        g_table->insert(k, kDefaults[k]);
}

int32_t readLocked() {
    qv::Defaults domain(g_domain);
    if (!domain.isValid()) return kUnavailable;
    // Only stored keys overwrite the table; the others keep their current value, including one
    // from SetConfig not yet saved. Values go in unchecked, whatever their type.
    for (int k = 0; k < kKindCount; ++k)
        if (domain.isStored(QLatin1String(kKeys[k])))
            g_table->insert(k, domain.value(QLatin1String(kKeys[k])));
    return 0;
}

std::optional<int32_t> asInt32(const QVariant& v) {
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    const qint64 n = v.toLongLong();
    // Checked before narrowing, because a cast would turn 3000000000 into a different number
    // instead of reporting it.
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(n);
}

int32_t verifyLocked() {
    for (int k = 0; k < kKindCount; ++k) {
        if (!g_table->contains(k)) return kUnavailable;
        // A process mode of 3 becomes 1 and a page size of 18 stays. A position has no substitute:
        // one that does not fit, such as 3000000000, is removed, and a later verification or full
        // save then reports kUnavailable for the gap.
        const std::optional<int32_t> v = asInt32(g_table->value(k));
        if (!v) g_table->remove(k);
        if (k == kProcessMode || k == kPageSizeCode || k == kSepaPageSizeCode)
            if (!v || !validValue(k, *v)) g_table->insert(k, 1);
    }
    return 0;
}

int32_t saveLocked(int kind, qv::Defaults& domain) {
    if (!g_table->contains(kind)) return kUnavailable;
    return domain.setValue(QLatin1String(kKeys[kind]), g_table->value(kind)) ? 0 : kUnavailable;
}

} // namespace

int32_t OpenConfig() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Cleared before any check, so a failed reopening leaves the configuration closed instead of
    // showing old values.
    g_table.reset();
    g_domain.clear();
    if (!folderAccessible()) return kNoAccess;
    g_domain = daemonInfoValue(QLatin1String(kDomainKey)).toString();
    if (g_domain.isEmpty()) return kUnavailable;
    g_table.emplace();
    resetLocked();
    // Failing to read or verify is not an error for the caller: the table returns to plain
    // defaults and the result is still 0.
    if (readLocked() != 0 || verifyLocked() != 0) resetLocked();
    return 0;
}

void CloseConfig() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_table.reset();
    g_domain.clear();
}

int32_t ReadConfig() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_table) return kUnavailable;
    return readLocked();
}

int32_t ResetConfig() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Changes the table only; stored values stay until a save. Without a table it does nothing and
    // still returns 0.
    if (g_table) resetLocked();
    return 0;
}

int32_t VerifyValidateConfig() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_table) return kUnavailable;
    return verifyLocked();
}

int32_t SaveConfig() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Tested before the table, so an inaccessible folder is reported even when nothing is open.
    if (!folderAccessible()) return kNoAccess;
    if (!g_table) return kUnavailable;
    qv::Defaults domain(g_domain);
    // The values reach the file in one change, as one synchronisation; before an absent value the
    // earlier ones are still stored.
    QVariantMap values;
    for (int k = 0; k < kKindCount; ++k) {
        if (!g_table->contains(k)) {
            if (!values.isEmpty()) domain.setValues(values);
            return kUnavailable;
        }
        values.insert(QLatin1String(kKeys[k]), g_table->value(k));
    }
    return domain.setValues(values) ? 0 : kUnavailable;
}

int32_t SaveConfig(int kind) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!folderAccessible()) return kNoAccess;
    if (!g_table || kind < 0 || kind >= kKindCount) return kUnavailable;
    qv::Defaults domain(g_domain);
    return saveLocked(kind, domain);
}

void SetConfig(int kind, int32_t value) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_table || kind < 0 || kind >= kKindCount) return;
    // The value is not validated; a process mode of 7 stays until VerifyValidateConfig replaces it
    // with 1.
    g_table->insert(kind, value);
}

int32_t GetConfig(int kind, int32_t* out) {
    return GetConfig(kind, out, 0);
}

// The result is 0 even without a table, so a missing value shows only as the fallback. In the
// two-argument form it looks the same as a stored 0.
int32_t GetConfig(int kind, int32_t* out, int32_t fallback) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::optional<int32_t> v = g_table ? asInt32(g_table->value(kind)) : std::nullopt;
    if (out) *out = v.value_or(fallback);
    return 0;
}

// Verification in OpenConfig takes arrays out and SetConfig inserts only numbers, so an array can
// be found here only after ReadConfig has loaded it again.
QVariant copyArrayForKey(int kind) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_table) return {};
    const QVariant v = g_table->value(kind);
    return v.typeId() == QMetaType::QVariantList ? v : QVariant();
}

QString GetKeyString(int kind) {
    if (kind < 0 || kind >= kKindCount) return QString();
    return QString::fromLatin1(kKeys[kind]);
}

} // namespace qv::config::UnitConfig
