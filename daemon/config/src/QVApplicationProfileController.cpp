#include "QVApplicationProfileController.h"

#include "ConfigKeys.h"
#include "QVMonitorConfigController.h"

#include "qv/SuiteIdentifiers.h"

namespace qv::config {

namespace {

constexpr char kBundleKey[] = "Application Bundle";
constexpr char kCommandKey[] = "Application Command";
constexpr int kNullBundleCommand = 200;
constexpr int kCandidateCount = kLastFreeExtAppCommand - kFirstFreeExtAppCommand + 1;

enum class Prefix { Older, None, Suite };
struct FixedCommand {
    Prefix prefix;
    const char* tail;
    int command;
};
// The older products' prefix is the suite's second prefix.
constexpr FixedCommand kFixedCommands[] = {
    {Prefix::Older, ".Quvindra.ZODAvu", 200},
    {Prefix::Older, ".Quvindra.VEZUvo", 201},
    {Prefix::Older, ".Quvindra.DirSaveLauncher", 202},
    {Prefix::None, "com.abbyy.FineReader for Quvindra.WordBridge", 203},
    {Prefix::None, "com.abbyy.FineReader for Quvindra.ExcelBridge", 204},
    {Prefix::None, "com.abbyy.FineReader for Quvindra.PowerPointBridge", 205},
    {Prefix::None, "com.abbyy.FineReader for Quvindra", 206},
    {Prefix::Suite, ".ScanToQVDazu", 401},
    {Prefix::Suite, ".QBOBridge", 402},
    {Prefix::Suite, ".WordBridge", 403},
    {Prefix::Suite, ".ExcelBridge", 404},
    {Prefix::Suite, ".PowerPointBridge", 405},
    {Prefix::Suite, ".HandOffTeams", 407},
    {Prefix::Suite, ".HandOffSlack", 408},
    {Prefix::Suite, ".HandOffApp", 409},
    {Prefix::Suite, ".HandOffOneNote", 410},
    {Prefix::Suite, ".HandOffSharePointOnline", 411},
    {Prefix::Suite, ".HandOffNotion", 412},
};

QString identifierOf(const FixedCommand& fixed) {
    switch (fixed.prefix) {
    case Prefix::Older:
        return str(qv::kShortPrefix) + str(fixed.tail);
    case Prefix::Suite:
        return str(qv::kSuitePrefix) + str(fixed.tail);
    case Prefix::None:
        return str(fixed.tail);
    }
    return QString();
}

} // namespace

void QVApplicationProfileController::setExtAppListData(const QVariantList& list) {
    m_list.clear();
    for (const QVariant& e : list)
        if (e.typeId() == QMetaType::QVariantMap) m_list.append(e);
    m_validCount = int(m_list.size());
}

QVariantMap QVApplicationProfileController::getExtAppWithBundleID(const QString& bundleId) const {
    for (const QVariant& e : m_list)
        if (e.toMap().value(str(kBundleKey)).toString() == bundleId) return e.toMap();
    return {};
}

QVariantMap QVApplicationProfileController::getExtAppWithApplicationID(int command) const {
    for (const QVariant& e : m_list)
        if (storedInteger(e.toMap().value(str(kCommandKey))) == command) return e.toMap();
    return {};
}

void QVApplicationProfileController::removeExtAppWithBundleID(const QString& bundleId) {
    for (qsizetype i = 0; i < m_list.size(); ++i)
        if (m_list.at(i).toMap().value(str(kBundleKey)).toString() == bundleId) {
            m_list.removeAt(i);
            if (i < m_validCount) --m_validCount;
            return;
        }
}

int QVApplicationProfileController::getExtAppValidCommandByBundleID(const QString& bundleId) const {
    if (bundleId.isNull()) return kNullBundleCommand;
    for (const FixedCommand& fixed : kFixedCommands)
        if (identifierOf(fixed) == bundleId) return fixed.command;
    if (const auto own = storedInteger(getExtAppWithBundleID(bundleId).value(str(kCommandKey))))
        return int(*own);
    return getNextExtAppCommand(m_index);
}

int QVApplicationProfileController::getNextExtAppCommand(int current) const {
    int candidate = current;
    for (int tried = 0; tried < kCandidateCount; ++tried) {
        candidate = candidate < kFirstFreeExtAppCommand - 1 || candidate > kLastFreeExtAppCommand - 1
                        ? kFirstFreeExtAppCommand
                        : candidate + 1;
        if (getExtAppWithApplicationID(candidate).isEmpty()) return candidate;
    }
    return kFirstFreeExtAppCommand;
}

void QVApplicationProfileController::setExtAppIndexData(int index) {
    if (index <= kFirstFreeExtAppCommand - 1 && m_index > kFirstFreeExtAppCommand - 1) return;
    m_index = index;
}

void QVApplicationProfileController::addExtAppToExtAppList(const QVariantMap& record) {
    const QString bundle = record.value(str(kBundleKey)).toString();
    const int command = getExtAppValidCommandByBundleID(bundle);
    removeExtAppWithBundleID(bundle);
    setExtAppIndexData(command);
    QVariantMap entry = record;
    entry.insert(str(kCommandKey), command);
    if (m_validCount <= m_list.size())
        m_list.insert(m_validCount, entry);
    else
        m_list.append(entry);
    ++m_validCount;
}

} // namespace qv::config
