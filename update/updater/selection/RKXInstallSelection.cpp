// Which new software applies: the install-support list, systems, dates, what is installed already,
// and the install-expansion conditions on scanners and countries.

#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include <QFileInfo>
#include <QSysInfo>

namespace {

bool isExclude(const QString& option) {
    return option.trimmed().compare(u"exclude", Qt::CaseInsensitive) == 0;
}

bool asciiAlnum(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c.unicode() > 127 || !c.isLetterOrNumber()) return false;
    return true;
}

void info(const QString& text) {
    RKX_ULOG(RKX_LOG_INFORMATION, text);
}

const QString kHomeOCRPackage = kRKXNewerSuitePrefix + QStringLiteral(".DazuOCRPackage004");
const QString kFineReader = QStringLiteral("com.abbyy.FineReader-for-Quvindra");

} // namespace

bool RKXMainController::isSupportSoftForInstall(const QString& id) {
    if (id == kFineReader || id == RKXEvernoteEditionBundleID() || id == kHomeOCRPackage) return true;
    for (int n = 7; n <= 30; ++n)
        if (id == RKXManualBundleID(n)) return true;
    return false;
}

bool RKXMainController::isAppInstall(const QString& id, const QString& appPath) const {
    // The reader edition's tools are not part of this platform's suite: it counts as not installed.
    if (id == kFineReader) return false;
    return !getLocalVersionInfo(id).isNull() && QFileInfo::exists(appPath);
}

bool RKXMainController::checkInstallLocalConditionInfo(const RKXLocalConditionInfo* local) const {
    if (!local) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::checkInstallLocalConditionInfo: LocalCondition "
                                "is NULL, LocalCondition checked Special Support."));
        return true;
    }
    const QString list = local->local.trimmed();
    const bool exclude = isExclude(local->lOption);
    if (list.isEmpty()) return exclude;
    const QString country = currentCountryCode ? currentCountryCode() : RKXCommon::countryCodeByQCloudInfo();
    if (country.isEmpty()) return false;
    for (const QString& part : list.split(u','))
        if (part.trimmed().compare(country, Qt::CaseInsensitive) == 0) return !exclude;
    return exclude;
}

bool RKXMainController::checkSupportBySerialNoForNotInstall(
    const QStringList& prefixes, const QString& storedSerial,
    const std::vector<std::shared_ptr<RKXInstallConditionInfo>>& owners) const {
    const QString serial = descrambledSerial(storedSerial).toLower();
    for (qsizetype i = 0; i < prefixes.size(); ++i) {
        if (prefixes[i].isEmpty()) continue; // a null marker or an empty serial
        if (!serial.startsWith(prefixes[i].toLower())) continue;
        const RKXInstallConditionInfo& condition = *owners[size_t(i)];
        if (condition.serialConditionInfo && isExclude(condition.serialConditionInfo->sOption.toLower())) {
            info(QStringLiteral(
                "Info:RKXMainController::checkSupportBySerialNoForNotInstall: But Option is EXCLUDE"));
            return false;
        }
        return checkInstallLocalConditionInfo(condition.localConditionInfo.get());
    }
    return false;
}

bool RKXMainController::checkInstallExpansionDetailByInstallDetail(const RKXUpdateDetail* item,
                                                                   const QStringList& serials) {
    if (!item || !_installExpansionDetail || _installExpansionDetail->empty()) {
        info(QStringLiteral(
            "Info:RKXMainController::checkInstallExpansionDetailByInstallDetail: installDetail or "
            "expansionDetail  is NULL, LocalCondition checked not Support."));
        return false;
    }
    std::shared_ptr<RKXInstallExpansionDetail> entry;
    for (const auto& e : *_installExpansionDetail)
        if (e->bundleID.compare(item->bundleID, Qt::CaseInsensitive) == 0 &&
            RKXCommon::compareVersion(e->version, item->version) == 0) {
            entry = e;
            break;
        }
    if (!entry) return true; // the document restricts only what it names
    if (!entry->conditions || entry->conditions->empty()) {
        info(QStringLiteral(
            "Info:RKXMainController::checkInstallExpansionDetailByInstallDetail: condition is NULL, "
            "LocalCondition checked not Support."));
        return false;
    }
    QStringList prefixes; // a null text: the condition has no serial condition
    std::vector<std::shared_ptr<RKXInstallConditionInfo>> owners;
    bool serialConditions = false;
    for (const auto& condition : *entry->conditions) {
        if (condition->localConditionInfo) {
            condition->localConditionInfo->local = condition->localConditionInfo->local.trimmed();
            const QString local = condition->localConditionInfo->local;
            if (!local.isEmpty())
                for (const QString& raw : local.split(u',')) {
                    const QString part = raw.trimmed();
                    if (!part.isEmpty() && !(part.size() == 2 && asciiAlnum(part))) {
                        RKX_ULOG(RKX_LOG_ERROR,
                                 QStringLiteral(
                                     "Error:RKXMainController::checkInstallExpansionDetailByInstallDetail: "
                                     "Local is invalid.Invalid Local is (%1) Of bundleID (%2) "
                                     "and version(%3)")
                                     .arg(part, item->bundleID, item->version));
                        return false;
                    }
                }
        }
        if (!condition->serialConditionInfo) {
            prefixes << QString();
            owners.push_back(condition);
            continue;
        }
        serialConditions = true;
        const QString serial = condition->serialConditionInfo->serial.trimmed();
        if (serial.isEmpty()) {
            prefixes << QStringLiteral("");
            owners.push_back(condition);
            continue;
        }
        for (const QString& raw : serial.split(u',')) {
            const QString part = raw.trimmed();
            if (part.isEmpty()) {
                prefixes << QStringLiteral("");
            } else if (asciiAlnum(part)) {
                prefixes << part.left(5);
            } else {
                RKX_ULOG(RKX_LOG_ERROR,
                         QStringLiteral("Error:RKXMainController::checkInstallExpansionDetailByInstallDetail:"
                                        "Xml SerialNo is invalid."));
                return false;
            }
            owners.push_back(condition);
        }
    }
    if (serialConditions && !serials.isEmpty()) {
        for (const QString& stored : serials)
            if (checkSupportBySerialNoForNotInstall(prefixes, stored, owners)) return true;
        return false;
    }
    if (serialConditions) {
        for (qsizetype i = 0; i < prefixes.size(); ++i) {
            const auto& condition = owners[size_t(i)];
            const bool tried =
                prefixes[i].isNull() || (prefixes[i].isEmpty() && condition->serialConditionInfo &&
                                         condition->serialConditionInfo->sOption.toLower() == u"exclude");
            if (tried && checkInstallLocalConditionInfo(condition->localConditionInfo.get())) return true;
        }
        return false;
    }
    for (const auto& condition : *entry->conditions)
        if (checkInstallLocalConditionInfo(condition->localConditionInfo.get())) return true;
    return false;
}

RKXUpdateList RKXMainController::getNeedInstallDetailFromArray(const RKXUpdateList& items) {
    RKXUpdateList result;
    const QString updaterVersion = getLocalVersionInfo(RKXUpdaterBundleID());
    if (!RKXCommon::checkVersionFormat(updaterVersion)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getNeedInstallDetailFromArray: Failed to get "
                                "version of Quvindra OnlineUpdate."));
        return result;
    }
    const QStringList serials = _serialNoList;
    const QDateTime now = currentDate ? currentDate() : QDateTime::currentDateTimeUtc();
    const QString os = currentOSVersion ? currentOSVersion() : QSysInfo::productVersion();
    const QString self = QStringLiteral("Info:RKXMainController::getNeedInstallDetailFromArray: ");
    for (const auto& itemPtr : items) {
        const RKXUpdateDetail& item = *itemPtr;
        const QString id = item.bundleID;
        if (id == RKXUpdaterBundleID()) {
            info(self + QStringLiteral("installsoft is OnlineUpdate. install group can not add."));
            continue;
        }
        if (id == RKXHomeBundleID()) {
            info(self + QStringLiteral("installsoft is Zove. install group can not add."));
            continue;
        }
        if (id == kHomeOCRPackage && (RKXCommon::installStatusOfDazu() == -1 ||
                                      !RKXCommon::checkVersionFormat(getLocalVersionInfo(RKXHomeBundleID()))))
            continue;
        if (!isSupportSoftForInstall(id)) {
            info(self + QStringLiteral("(%1) is not supported for installing.").arg(id));
            continue;
        }
        if (!item.exclude.isNull()) {
            bool excluded = false;
            for (const QString& part : item.exclude.split(u','))
                if (part.trimmed() == os) excluded = true;
            if (excluded) {
                info(self + QStringLiteral("current MAC OS is not support (%1).").arg(id));
                continue;
            }
        }
        if (now >= item.delDate) {
            info(self + QStringLiteral("(%1) has been deleted.").arg(id));
            continue;
        }
        if (!item.onlineUpdateVersion.isNull() &&
            RKXCommon::compareVersion(item.onlineUpdateVersion, updaterVersion) > 0) {
            info(self + QStringLiteral("(%1) needs a newer updater.").arg(id));
            continue;
        }
        if (isAppInstall(id, item.appPath)) {
            info(self + QStringLiteral("(%1) is installed.").arg(id));
            continue;
        }
        if (_installExpansionDetail && !_installExpansionDetail->empty() &&
            !checkInstallExpansionDetailByInstallDetail(&item, serials)) {
            info(self + QStringLiteral("bundleID(%1) condition check failed.").arg(id));
            continue;
        }
        result.push_back(itemPtr);
    }
    for (const auto& item : result) {
        if (!item->relationTo) continue;
        auto& relations = *item->relationTo;
        relations.erase(std::remove_if(relations.begin(), relations.end(),
                                       [&](const std::shared_ptr<RKXRelationInfo>& r) {
                                           const QString installed = getLocalVersionInfo(r->bundleID);
                                           if (!installed.isNull() &&
                                               (!RKXCommon::checkVersionFormat(installed) ||
                                                RKXCommon::compareVersion(installed, r->version) >= 0))
                                               return true;
                                           const auto offered = getUpdateDetail(r->bundleID, result);
                                           return !offered ||
                                                  RKXCommon::compareVersion(offered->version, r->version) < 0;
                                       }),
                        relations.end());
    }
    if (!createRelationTo(result, false)) return result;
    createRelationBy(result);
    for (const auto& item : result) {
        item->relationAndPackageTo = item->relationTo ? *item->relationTo : RKXRelationList();
        item->relationAndPackageBy = item->relationBy;
    }
    return result;
}
