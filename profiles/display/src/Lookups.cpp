/*
 * Turns text keys into integers and scans lists in order for the first entry that matches, so a
 * duplicate further on is not reached. A key that does not parse ends the lookup before the scan,
 * and a miss gives an empty optional or a null pointer. Document type lookups go through
 * docTypeKey, which maps 0 to 1, while the plain find overloads use numericKey unchanged. The
 * exception is once, which keeps a locked set of tokens that lasts as long as the process.
 */
#include "qv/profiles/Lookups.h"

#include <QRegularExpression>

#include <mutex>
#include <set>

namespace qv::profiles {

std::optional<qint64> numericKey(const QString& key) {
    // The pattern is stricter than toLongLong, which skips surrounding spaces: " 1" is refused
    // here.
    static const QRegularExpression kNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!kNumber.match(key).hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 v = key.toLongLong(&ok); // fails beyond int64
    if (!ok) return std::nullopt;
    return v;
}

std::optional<qint64> docTypeKey(const QString& key) {
    auto v = numericKey(key);
    if (v && *v == 0) return 1;
    return v;
}

std::optional<UIInfo> find(const QList<UIInfo>& list, const QString& key) {
    const auto v = numericKey(key);
    if (!v) return std::nullopt;
    for (const UIInfo& info : list)
        if (info.value == *v) return info;
    return std::nullopt;
}

QSharedPointer<QVDisplayAppObject> find(const DisplayAppList& list, const QString& key) {
    const auto v = numericKey(key);
    if (!v) return {};
    for (const auto& app : list)
        if (app && app->ApplicationCommand == *v) return app;
    return {};
}

std::optional<QVConfig> findConfig(const QList<QVConfig>& configs, const QString& key) {
    const auto type = docTypeKey(key);
    if (!type) return std::nullopt;
    for (const QVConfig& c : configs)
        if (c.DocType == *type) return c;
    return std::nullopt;
}

QSharedPointer<QVDisplayModeDetail> findDetail(const DisplayModeDetails& details, const QString& key) {
    const auto type = docTypeKey(key);
    if (!type) return {};
    for (const auto& d : details)
        if (d && d->DocType->value == *type) return d;
    return {};
}

std::optional<qsizetype> deviceIndex(const QList<QVDevice>& devices, const QString& serialNo) {
    for (qsizetype i = 0; i < devices.size(); ++i)
        if (devices[i].DeviceSerialNo == serialNo) return i;
    return std::nullopt;
}

std::optional<QVDevice> findDevice(const QList<QVDevice>& devices, const QString& serialNo) {
    if (auto i = deviceIndex(devices, serialNo)) return devices[*i];
    return std::nullopt;
}

QSharedPointer<ControlModel> contentData(const QList<QSharedPointer<ControlModel>>& models) {
    if (models.isEmpty() || !models.first()) return {};
    const qint64 id = models.first()->identifier;
    // Only the first model's identifier is tested; a listed identifier further back in the list
    // does not count.
    for (QVControlID c : {QVControlID::kContinueScan, QVControlID::kColorMode, QVControlID::kResolutions,
                          QVControlID::kButtonDefination, QVControlID::kContinueScanForReturnPath})
        if (id == rawValue(c)) return models.first();
    return {};
}

void once(const QString& token, const std::function<void()>& block) {
    // Recursive, because the block runs under the lock and may call once itself.
    static std::recursive_mutex mutex;
    static std::set<QString> seen;
    std::lock_guard lock(mutex);
    // The token is recorded before the block runs, so a block that throws is not tried again.
    // Other threads wait here until a running block has finished.
    if (!seen.insert(token).second) return;
    block();
}

} // namespace qv::profiles
