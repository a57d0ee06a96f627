// Which of the maker's notifications this computer may show: the updater's version, the form of the
// identifier, and the conditions on installed applications, scanners and the country; their order.

#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

bool isExclude(const QString& option) {
    // The option is compared as given: a blank around "exclude" makes it inclusive.
    return option.compare(u"exclude", Qt::CaseInsensitive) == 0;
}

bool matches(const QString& text, const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern)).match(text).hasMatch();
}

void info(const QString& text) {
    RKX_ULOG(RKX_LOG_INFORMATION, text);
}

} // namespace

bool RKXMainController::checkNotificationLocalConditionInfo(const RKXLocalConditionInfo* local) const {
    if (!local) return true; // "Special Support"
    const bool exclude = isExclude(local->lOption);
    if (local->local.isEmpty()) return exclude;
    const QString country =
        (currentCountryCode ? currentCountryCode() : RKXCommon::countryCodeByQCloudInfo()).toLower();
    if (country.isEmpty()) return false;
    for (const QString& piece : local->local.split(u','))
        if (piece.trimmed().toLower() == country) return !exclude;
    return exclude;
}

bool RKXMainController::checkNotificationAPPConditionInfo(const RKXAPPConditionInfo* app) const {
    if (!app) return true;
    const bool exclude = isExclude(app->appOption);
    const bool noId = app->appid.isEmpty();
    const bool noBounds = app->targetMinVersion.isEmpty() && app->targetMaxVersion.isEmpty();
    if (noId && noBounds) return exclude;
    if (noBounds || noId) return false;
    const QString id = app->appid.toLower();
    bool known = false, installed = false;
    const QString lower = kRKXSuitePrefixLower;
    if (id == lower + QStringLiteral(".manual")) {
        known = true;
        installed = RKXCommon::isAppInstalledWithPlistName(lower + QStringLiteral(".Manual.plist"),
                                                           QStringLiteral(""));
    } else if (const int n = getManualIndexInGroup(app->appid); n > 0) {
        known = true;
        installed = RKXCommon::isAppInstalledWithPlistName(RKXManualBundleID(n) + QStringLiteral(".plist"),
                                                           QStringLiteral(""));
    } else if (id == RKXHomeBundleID().toLower()) {
        known = true;
        installed = RKXCommon::installStatusOfDazu() != -1;
    } else if (id == RKXManagerBundleID().toLower() ||
               id == (kRKXMakerPrefix + QStringLiteral(".Nomiro")).toLower() ||
               id == lower + QStringLiteral(".organizer") ||
               id == lower + QStringLiteral(".quvindraconnectapplication") ||
               id == lower + QStringLiteral(".receipt") || id == RKXEvernoteEditionBundleID().toLower()) {
        known = true;
        installed = checkAppHasInstalledByID(app->appid);
    }
    if (!known) return false;
    bool inWindow = false;
    if (installed) {
        const QString version = getLocalVersionInfo(app->appid);
        if (!RKXCommon::checkVersionFormat(version)) return false;
        inWindow = (app->targetMinVersion.isEmpty() ||
                    RKXCommon::compareVersion(app->targetMinVersion, version) <= 0) &&
                   (app->targetMaxVersion.isEmpty() ||
                    RKXCommon::compareVersion(version, app->targetMaxVersion) <= 0);
    }
    return exclude ? !(installed && inWindow) : (installed && inWindow);
}

bool RKXMainController::checkSupportBySerialNoForNotification(
    const QStringList& entries, const QString& storedSerial,
    const std::vector<RKXNotificationConditionInfo*>& owners) const {
    if (entries.isEmpty()) return false;
    const qsizetype last = entries.size() - 1;
    const bool lastHasOption = !entries[last].isNull();
    const RKXNotificationConditionInfo* lastCondition = owners[size_t(last)];
    const bool lastExclusive = lastHasOption && lastCondition->serialConditionInfo &&
                               isExclude(lastCondition->serialConditionInfo->sOption);
    const QString serial = descrambledSerial(storedSerial).toLower();
    auto passes = [&](const RKXNotificationConditionInfo* c) {
        return checkNotificationLocalConditionInfo(c->localConditionInfo.get()) &&
               checkNotificationAPPConditionInfo(c->appConditionInfo.get());
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].isEmpty()) continue;
        if (!serial.startsWith(entries[i].toLower())) continue;
        const RKXNotificationConditionInfo* c = owners[size_t(i)];
        if (c->serialConditionInfo && isExclude(c->serialConditionInfo->sOption)) return false;
        return passes(c);
    }
    if (!lastHasOption) {
        info(
            QStringLiteral("Info:RKXMainController::checkSupportBySerialNoForNotification: Special Support"));
        return true;
    }
    return lastExclusive && passes(lastCondition);
}

bool RKXMainController::checkNotificationConditionInfo(RKXNotificationDetail& item,
                                                       const QStringList& serials) const {
    QStringList entries; // a null text: the condition has no serial part
    std::vector<RKXNotificationConditionInfo*> owners;
    bool serialParts = false;
    const QString id = item.notificationId;
    if (!item.arrNotificationConditionInfo) return false;
    for (const auto& conditionPtr : *item.arrNotificationConditionInfo) {
        RKXNotificationConditionInfo& c = *conditionPtr;
        if (c.appConditionInfo) {
            c.appConditionInfo->appid = c.appConditionInfo->appid.trimmed();
            c.appConditionInfo->targetMinVersion = c.appConditionInfo->targetMinVersion.trimmed();
            c.appConditionInfo->targetMaxVersion = c.appConditionInfo->targetMaxVersion.trimmed();
            const QString appid = c.appConditionInfo->appid;
            if (!appid.isEmpty() && !matches(appid, "^[A-Za-z0-9.]+$")) {
                RKX_ULOG(RKX_LOG_ERROR,
                         QStringLiteral("Error:RKXMainController::checkNotificationConditionInfo: AppID is "
                                        "invalid.Invalid AppID is (%1) Of ItemID (%2) ")
                             .arg(appid, id));
                return false;
            }
        }
        if (c.localConditionInfo) {
            c.localConditionInfo->local = c.localConditionInfo->local.trimmed();
            const QString local = c.localConditionInfo->local;
            if (!local.isEmpty())
                for (const QString& raw : local.split(u',')) {
                    const QString piece = raw.trimmed();
                    if (!piece.isEmpty() && !matches(piece, "^[A-Za-z0-9]{2}$")) {
                        RKX_ULOG(RKX_LOG_ERROR,
                                 QStringLiteral("Error:RKXMainController::checkNotificationConditionInfo: "
                                                "Local is invalid.Invalid Local is (%1) Of ItemID (%2) ")
                                     .arg(local, id));
                        return false;
                    }
                }
        }
        if (c.serialConditionInfo) {
            serialParts = true;
            const QString text = c.serialConditionInfo->serial.trimmed();
            if (text.isEmpty()) {
                entries << QStringLiteral("");
                owners.push_back(&c);
            } else {
                for (const QString& raw : text.split(u',')) {
                    const QString piece = raw.trimmed();
                    if (piece.isEmpty()) {
                        entries << QStringLiteral("");
                    } else if (matches(piece, "^[A-Za-z0-9]+$")) {
                        entries << piece.left(5);
                    } else {
                        RKX_ULOG(RKX_LOG_ERROR,
                                 QStringLiteral("Error:RKXMainController::checkNotificationConditionInfo: "
                                                "SerialNo is invalid.Invalid SerialNo is (%1) Of ItemID "
                                                "(%2) ")
                                     .arg(piece, id));
                        return false;
                    }
                    owners.push_back(&c);
                }
            }
        } else {
            entries << QString();
            owners.push_back(&c);
        }
    }
    auto passes = [&](const RKXNotificationConditionInfo* c) {
        return checkNotificationLocalConditionInfo(c->localConditionInfo.get()) &&
               checkNotificationAPPConditionInfo(c->appConditionInfo.get());
    };
    bool answer = false;
    if (serialParts && !serials.isEmpty()) {
        for (const QString& stored : serials)
            if (checkSupportBySerialNoForNotification(entries, stored, owners)) {
                answer = true;
                break;
            }
    } else if (serialParts) {
        for (qsizetype i = 0; i < entries.size() && !answer; ++i) {
            const RKXNotificationConditionInfo* c = owners[size_t(i)];
            const bool counts = entries[i].isNull() || (entries[i].isEmpty() && c->serialConditionInfo &&
                                                        isExclude(c->serialConditionInfo->sOption));
            if (counts && passes(c)) answer = true;
        }
    } else {
        for (const auto& c : *item.arrNotificationConditionInfo)
            if (passes(c.get())) {
                answer = true;
                break;
            }
    }
    info(QStringLiteral("Info:RKXMainController::checkNotificationConditionInfo: ItemID (%1): %2")
             .arg(id, answer ? QStringLiteral("Support") : QStringLiteral("Not Support")));
    return answer;
}

void RKXMainController::getNeedNotificationDetailFromArray(const RKXNotificationList& items) {
    _notificationDetail.clear();
    const QString updaterVersion = getLocalVersionInfo(RKXUpdaterBundleID());
    if (!RKXCommon::checkVersionFormat(updaterVersion)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getNeedNotificationDetailFromArray: Failed to "
                                "get version of Quvindra OnlineUpdate. Failed Local version of Quvindra "
                                "OnlineUpdate is (%1)")
                     .arg(updaterVersion.isEmpty() ? QStringLiteral("NULL") : updaterVersion));
        return;
    }
    const QStringList serials = _serialNoList;
    for (const auto& itemPtr : items) {
        RKXNotificationDetail& item = *itemPtr;
        if (!item.strOnlineUpdateVersion.isEmpty() &&
            RKXCommon::compareVersion(item.strOnlineUpdateVersion, updaterVersion) > 0) {
            info(QStringLiteral("Info:RKXMainController::getNeedNotificationDetailFromArray: Local "
                                "onlineUpdateVersion is "
                                "not support.Not support Local onlineUpdateVersion is (%1).XML support "
                                "onlineUpdateVersion is (%2) Of ItemID (%3). ")
                     .arg(updaterVersion, item.strOnlineUpdateVersion, item.notificationId));
            continue;
        }
        item.notificationId = item.notificationId.trimmed();
        if (!matches(item.notificationId, "^[0-9]{4}.[0-9]{2}.[0-9]{2}.[0-9]{4}$")) {
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXMainController::getNeedNotificationDetailFromArray: check "
                                    "ItemID Failed.Failed ItemID is (%1)")
                         .arg(item.notificationId));
            continue;
        }
        if (!checkNotificationConditionInfo(item, serials)) continue;
        item.strPubDate = QLocale().toString(item.pubDate.toLocalTime().date(), QLocale::ShortFormat);
        item.priority = item.priority.trimmed();
        _notificationDetail.push_back(itemPtr);
    }
}

bool RKXMainController::itemIdSort(const std::shared_ptr<RKXNotificationDetail>& a,
                                   const std::shared_ptr<RKXNotificationDetail>& b) {
    auto split = [](const QString& id) {
        QStringList parts = id.split(u'.');
        const QString sequence = parts.takeLast();
        return std::pair{parts.join(u'.'), sequence};
    };
    const auto [dateA, seqA] = split(a->notificationId);
    const auto [dateB, seqB] = split(b->notificationId);
    if (dateA == dateB) return seqA < seqB;
    return dateA > dateB;
}
