// The values the cloud requests carry about this computer and its user, and the text digest.
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"

#include "QVLog/QVLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QLocale>
#include <QStringConverter>
#include <QSysInfo>

#include <unistd.h>

namespace qv::cloud {

// Uses the real user id, so uid 1000 gives "S-1-22-1-1000". `getuid` cannot fail, hence this
// implementation always returns a value, although callers still handle the empty case.
std::optional<QString> QVDazuQCloudUtil::getSid() {
    // Unix users' identifiers in the security-identifier form: one fixed text per uid.
    return QStringLiteral("S-1-22-1-%1").arg(static_cast<qulonglong>(::getuid()));
}

// The value sent as the model name is the computer's host name.
QString QVDazuQCloudUtil::getModelName() {
    return QSysInfo::machineHostName();
}

QString QVDazuQCloudUtil::threePartVersion(const QString& versionId) {
    QStringList parts = versionId.trimmed().split(u'.', Qt::SkipEmptyParts);
    QStringList numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const qulonglong n = part.toULongLong(&ok);
        // Stops instead of skipping, so a later number cannot slide into an earlier place:
        // "12.x.5" gives "12.0.0", not "12.5.0".
        if (!ok) break;
        // Formatting the number again drops leading zeros, so "22.04" ends as "22.4.0".
        numbers << QString::number(n);
        if (numbers.size() == 3) break;
    }
    while (numbers.size() < 3)
        numbers << QStringLiteral("0");
    return numbers.join(u'.');
}

QString QVDazuQCloudUtil::getOSVersion() {
    return threePartVersion(QSysInfo::productVersion());
}

QString QVDazuQCloudUtil::languageCodeFor(const std::optional<QString>& firstLanguage) {
    const QString code = firstLanguage.value_or(QString());
    // Covers no value, empty text and a single letter, all returned unchanged.
    if (code.size() < 2) return code;
    // Both Chinese scripts have to be tested before the two-letter cut below, which would turn
    // either into "zh".
    if (code.startsWith(QLatin1String(GETSYSTEMLOCALE_CHINESE_HANS)))
        return QLatin1String(GETSYSTEMLOCALE_CHINESE_CN);
    if (code.startsWith(QLatin1String(GETSYSTEMLOCALE_CHINESE_HANT)))
        return QLatin1String(GETSYSTEMLOCALE_CHINESE_TW);
    return code.left(2);
}

QString QVDazuQCloudUtil::systemLocaleFor(const std::optional<QString>& firstLanguage,
                                          const QString& region) {
    // A locale needs both halves; without a language or a region the result is empty, with no
    // default.
    if (!firstLanguage || region.isEmpty()) {
        QV_LOG_ERROR("not exist Languages info");
        return {};
    }
    // "en-US" with region "US" gives "en_US"; "zh-Hant-TW" with "TW" gives "zh-tw_TW".
    return languageCodeFor(firstLanguage) + u'_' + region;
}

namespace {
std::optional<QString> firstPreferredLanguage() {
    const QStringList languages = QLocale().uiLanguages();
    if (languages.isEmpty()) return std::nullopt;
    return languages.first();
}

QString currentRegion() {
    const QLocale locale;
    // The empty text makes `systemLocaleFor` report failure.
    if (locale.territory() == QLocale::AnyTerritory) return {};
    return QLocale::territoryToCode(locale.territory());
}
} // namespace

// Falls back to "en" when no language is known, whereas `getSystemlocale` then returns empty text.
QString QVDazuQCloudUtil::getSystemLanguages() {
    const std::optional<QString> first = firstPreferredLanguage();
    if (!first) {
        QV_LOG_ERROR("not exist Languages info");
        return QStringLiteral("en");
    }
    return languageCodeFor(first);
}

QString QVDazuQCloudUtil::getSystemlocale() {
    return systemLocaleFor(firstPreferredLanguage(), currentRegion());
}

// Uses the local time zone; the fixed eight digits sort as text in date order.
QString QVDazuQCloudUtil::getToday() {
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

QString QVDazuQCloudUtil::getApplicationShortVersion() {
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) QV_LOG_ERROR("not exist ShortVersion info");
    return version;
}

// Kinds 0 to 2 are the normal sets and 3 to 5 their test counterparts: "EU" gives 2, or 5 with the
// test flag. An unreadable or non-text country counts as kind 0.
int QVDazuQCloudUtil::getCertificate(int useTestCertification) {
    const auto country = getQCloudInfoPlist(QLatin1String(QCLOUDINFO_KEY_COUNTRYINFO));
    int kind = 0;
    if (country && country->typeId() == QMetaType::QString) {
        if (country->toString() == QLatin1String(UTIL_GETCERTIFICATION_COUNTRY_US))
            kind = 1;
        else if (country->toString() == QLatin1String(UTIL_GETCERTIFICATION_COUNTRY_EU))
            kind = 2;
    }
    return useTestCertification != 0 ? kind + 3 : kind;
}

QString QVDazuQCloudUtil::formattingAccountID(const QString& accountID) {
    QString id = accountID;
    return id.remove(u'-');
}

QString QVDazuQCloudUtil::getQcloudModuleNotifiy() {
    const QString open =
        QLatin1String(kSuitePrefix) + QLatin1String(MONITORING_NOTIFICATION_NAME_SOCKETOPEN_SUFFIX);
    const QString close =
        QLatin1String(kSuitePrefix) + QLatin1String(MONITORING_NOTIFICATION_NAME_SOCKETCLOSE_SUFFIX);
    bool anySwitch = false;
    for (const char* key : {QCLOUDINFO_KEY_NOTIFYSCANDATAFINISH, QCLOUDINFO_KEY_NOTIFYSCANDATAREGISTER,
                            QCLOUDINFO_KEY_NOTIFYSCANDATASAVE, QCLOUDINFO_KEY_NOTIFYSCANERROR}) {
        const auto value = getQCloudInfoPlist(QLatin1String(key));
        // One unreadable switch decides for SocketClose at once, even if an earlier switch was
        // true.
        if (!value || value->typeId() != QMetaType::Bool) return close;
        anySwitch = anySwitch || value->toBool();
    }
    const auto use = getQCloudInfoPlist(QLatin1String(QCLOUDINFO_KEY_USEQCLOUD));
    if (!use || use->typeId() != QMetaType::Bool || !use->toBool()) return close;
    return anySwitch ? open : close;
}

std::optional<QString> hmac_sha512(const QString& text) {
    auto encode = QStringEncoder(QStringConverter::Utf8);
    // Naming `QByteArray` makes the conversion run here; the encoder returns a lazy object, and
    // the error test below is meaningful only after it has run.
    const QByteArray bytes = encode(text);
    if (encode.hasError()) {
        QV_LOG_ERROR("HMAC-SHA512 conversion failed");
        return std::nullopt;
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toHex());
}

} // namespace qv::cloud
