/*
 * Builds the web addresses of the manual, troubleshooting and contact pages from region, language
 * and device type, and opens them in the browser. What the functions need to know about the system
 * comes largely through HelpEnvironment, a single shared set of callbacks that helpEnvironment
 * hands out by reference. The address functions only return text or nothing; openAddress is the
 * one place that calls the browser. The support tests answer from the same callbacks whether
 * videos or the FAQ should be offered.
 */
#include "dazu/common/Routes/HelpPages.h"

#include "dazu/common/Routes/HomeSettings.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/DeviceCodes.h"
#include "qv/profiles/Vocabulary.h"

#include <QDesktopServices>
#include <QLocale>

namespace qv::dazu {

namespace {

QString site(const char* key, const char* fallback) {
    QString stored = qv::Defaults::standard()->stringValue(QLatin1String(key));
    if (stored.isEmpty()) stored = QString::fromLatin1(fallback);
    // Callers append paths that begin with a slash, so trailing ones are removed here to avoid a
    // double slash. The fallback passes through the same loop.
    while (stored.endsWith(u'/'))
        stored.chop(1);
    return stored;
}

QString makerSite() {
    return site(HelpSetting::MakerSite, "https://www.quelt.example");
}

HelpEnvironment defaultEnvironment() {
    HelpEnvironment env;
    env.isHomeDelegate = [] { return true; };
    env.managerInstalled = [] { return managerSettingsAvailable(); };
    env.otherDeviceAdded = [] {
        const QVariant v =
            qv::Defaults(QLatin1String(kResidentSettingsSuite)).value(QStringLiteral("isOtherDeciceAdd"));
        // Only a stored boolean true counts; an integer 1 or the text "true" is read as false.
        return v.typeId() == QMetaType::Bool && v.toBool();
    };
    // For helpDeviceType, -1 means no answer, so with these two defaults it moves on to the stored
    // device list.
    env.preferencesDeviceType = [] { return -1; };
    env.profileDeviceType = [] { return -1; };
    env.region = [] {
        const QLocale locale;
        // An undetermined territory becomes an empty string, which the functions below treat as an
        // unknown region.
        return locale.territory() == QLocale::AnyTerritory ? QString()
                                                           : QLocale::territoryToCode(locale.territory());
    };
    env.language = [] {
        const QLocale locale;
        return locale.language() == QLocale::AnyLanguage ? QString()
                                                         : QLocale::languageToCode(locale.language());
    };
    env.firstPreferredLanguage = []() -> std::optional<QString> {
        const QString first = qv::appkit::firstPreferredLanguage();
        if (first.isEmpty()) return std::nullopt;
        return first;
    };
    env.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return env;
}

bool managerInstalled() {
    const HelpEnvironment& env = helpEnvironment();
    return env.isHomeDelegate() && env.managerInstalled();
}

void openAddress(const std::optional<QString>& address) {
    if (!address) return;
    const QUrl url(*address, QUrl::StrictMode);
    // Strict parsing rejects malformed text, and the host test also stops relative addresses,
    // which QUrl itself accepts as valid. Both cases end silently.
    if (url.isValid() && !url.host().isEmpty()) helpEnvironment().openUrl(url);
}

// The manual and the troubleshooting site use different codes for the same region, hence two
// columns: for IT they are "al" and "it", for KR "hn" and "ko".
struct RegionCodes {
    const char* region;
    const char* manual;
    const char* troubleshooting;
};
constexpr RegionCodes kRegions[] = {
    {"JP", "jp", "ja"},    {"US", "en", "en-us"}, {"DE", "de", "de"}, {"ES", "es", "es"},
    {"FR", "fr", "fr"},    {"IT", "al", "it"},    {"PT", "pt", "pt"}, {"RU", "ru", "ru"},
    {"TW", "zt", "zh-tw"}, {"CN", "zh", "zh-cn"}, {"KR", "hn", "ko"}, {"NL", "nl", "nl"},
    {"PL", "pl", "pl"},
};
constexpr const char* kArabicRegions[] = {"AE", "BH", "EG", "IL", "JO", "KW",
                                          "LB", "OM", "QA", "TR", "PS", "SA"};

// Looks in the table first, then in the regions that share "ar". A region in neither list, such as
// GB, gets "en" for the manual and "en-us" for troubleshooting; an unknown region gets an empty
// code.
QString regionCode(bool forTroubleshooting) {
    const QString region = helpEnvironment().region();
    if (region.isEmpty()) {
        QV_LOG_ERROR("not exist Languages info");
        return {};
    }
    for (const RegionCodes& r : kRegions)
        if (region == QLatin1String(r.region))
            return QString::fromLatin1(forTroubleshooting ? r.troubleshooting : r.manual);
    for (const char* arabic : kArabicRegions)
        if (region == QLatin1String(arabic)) return QStringLiteral("ar");
    return forTroubleshooting ? QStringLiteral("en-us") : QStringLiteral("en");
}

std::optional<qv::profiles::QVDeviceType> deviceOf(int raw) {
    return qv::profiles::fromRaw<qv::profiles::QVDeviceType>(raw);
}

} // namespace

// The set is built on first use. Because callers receive a reference, replacing one callback
// changes the answers of the whole set of help functions.
HelpEnvironment& helpEnvironment() {
    static HelpEnvironment env = defaultEnvironment();
    return env;
}

void resetHelpEnvironment() {
    // Assigns into the existing object, so references obtained earlier stay valid and see the
    // defaults again.
    helpEnvironment() = defaultEnvironment();
}

QString manualBase(bool manager) {
    return makerSite() + (manager ? QStringLiteral("/imaging/downloads/manual/qv_webhelpmgr/")
                                  : QStringLiteral("/imaging/downloads/manual/quvindra_help/"));
}

QString troubleshootingBase() {
    return site(HelpSetting::TroubleshootingSite, "https://faq.quelt.example") + QStringLiteral("/hc/");
}

QString getLocalCountry() {
    return regionCode(false);
}
QString getLocalCountryForTB() {
    return regionCode(true);
}

bool isVideoTutoriaSupport() {
    const HelpEnvironment& env = helpEnvironment();
    const QString region = env.region();
    if (region.isEmpty()) {
        QV_LOG_ERROR("not exist countryCode info");
        return false;
    }
    const QString language = env.language();
    if (language.isEmpty()) {
        QV_LOG_ERROR("not exist preferredLang info");
        return false;
    }
    // Region and language must fit together: CA with English is supported, CA with French is not,
    // and regions outside these four are refused whatever the language.
    if (region == QLatin1String("JP")) return language.startsWith(QLatin1String("ja"));
    if (region == QLatin1String("US") || region == QLatin1String("CA") || region == QLatin1String("GB"))
        return language.startsWith(QLatin1String("en"));
    return false;
}

bool isVideoTutoriaSupportForDevice() {
    const HelpEnvironment& env = helpEnvironment();
    if (!env.isHomeDelegate()) return false;
    // A device recorded as added elsewhere is enough, so the home device list is not read in that
    // case.
    if (env.otherDeviceAdded()) return true;
    const auto home = getPreferencesForQuvindraDazuSetting();
    if (!home) return false;
    const QVariant devices = home->value(QLatin1String(HomeSettingsKey::Devices));
    if (devices.typeId() != QMetaType::QVariantList || devices.toList().isEmpty()) return false;
    for (const QVariant& d : devices.toList()) {
        if (d.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap device = d.toMap();
        const QVariant type = device.value(QLatin1String(HomeSettingsKey::DeviceType));
        const QVariant ae = device.value(QLatin1String(HomeSettingsKey::AEDevice));
        const bool isInt = type.typeId() == QMetaType::LongLong || type.typeId() == QMetaType::Int;
        const bool aeIsZero =
            (ae.typeId() == QMetaType::LongLong || ae.typeId() == QMetaType::Int) && ae.toLongLong() == 0;
        // A device is excluded only if its type is Condor and its AEDevice value is not an integer
        // 0; a missing AEDevice therefore excludes it too. A device map without an integer type is
        // not excluded. One device that is not excluded makes the answer true.
        const bool excluded = isInt &&
                              type.toLongLong() == static_cast<qint64>(qv::profiles::QVDeviceType::Condor) &&
                              !aeIsZero;
        if (!excluded) return true;
    }
    return false;
}

bool isFAQSupport() {
    const HelpEnvironment& env = helpEnvironment();
    const QString region = env.region();
    if (region.isEmpty()) {
        QV_LOG_ERROR("not exist countryCode info");
        return false;
    }
    // Reads the first preferred language, not the locale's language as isVideoTutoriaSupport does,
    // so the two tests can disagree on the same system.
    const auto language = env.firstPreferredLanguage();
    return language && region == QLatin1String("JP") && language->startsWith(QLatin1String("ja"));
}

// Sources are tried in a fixed order: the manager, the preferences, the profile, then the first
// device in the home settings. If the manager is installed its answer is final, even when it is
// -1.
int helpDeviceType() {
    const HelpEnvironment& env = helpEnvironment();
    if (!env.isHomeDelegate()) return -1;
    if (env.managerInstalled()) return getDevicetypeFromManager();
    if (const int t = env.preferencesDeviceType(); t != -1) return t;
    if (const int t = env.profileDeviceType(); t != -1) return t;
    const auto home = getPreferencesForQuvindraDazuSetting();
    if (!home) return -1;
    const QVariant devices = home->value(QLatin1String(HomeSettingsKey::Devices));
    if (devices.typeId() != QMetaType::QVariantList || devices.toList().isEmpty()) return -1;
    const QVariant first = devices.toList().first();
    if (first.typeId() != QMetaType::QVariantMap) return -1;
    const QVariant type = first.toMap().value(QLatin1String(HomeSettingsKey::DeviceType));
    if (type.typeId() != QMetaType::LongLong && type.typeId() != QMetaType::Int) return -1;
    return static_cast<int>(type.toLongLong());
}

// Puts the address together as base, country, page, query and fragment. For region US, topic
// "scan", a device whose help name is "x", bOSType set and id "a", the part after the manual base
// is en/pc/topic/scan.html?model=x&os=mac#a.
std::optional<QString> topicAddress(int deviceType, const QString& topicId, int helpType, bool bOSType,
                                    const QString& id) {
    const bool manager = managerInstalled();
    QString helpName = QStringLiteral("harrier");
    if (const auto device = deviceOf(deviceType)) {
        helpName = qv::profiles::getDeviceHelpName(*device);
    } else if (manager) {
        // Only with the manager does an unknown device drop the model from the address. Otherwise
        // an unknown number other than -1 keeps the default help name.
        deviceType = -1;
    }
    // Tested before helpType, so troubleshooting topics get an address for any help type. They use
    // their own country codes and carry no model, system or id.
    if (topicId.contains(QLatin1String("_tb_top")))
        return troubleshootingBase() + getLocalCountryForTB() + QStringLiteral("/p/forward?topicid=") +
               topicId;
    // Other help types have no manual page; openAddress does nothing with the empty result.
    if (helpType != 0) return std::nullopt;
    QString address = manualBase(manager) + getLocalCountry() + u'/';
    const bool top = topicId == QLatin1String("top");
    if (top)
        address += manager ? QStringLiteral("top/index.html") : QStringLiteral("pc/topic/index.html");
    else
        address += (manager ? QStringLiteral("help/webhelpmgr/topic/") : QStringLiteral("pc/topic/")) +
                   topicId + QStringLiteral(".html");
    const bool withModel = deviceType != -1;
    if (withModel) address += QStringLiteral("?model=") + helpName;
    // The separator depends on whether the model has already opened the query. The fragment is
    // added afterwards, since it has to follow the query in a URL.
    if (bOSType) address += withModel ? QStringLiteral("&os=mac") : QStringLiteral("?os=mac");
    if (!id.isEmpty()) address += u'#' + id;
    return address;
}

void openURLInBrowser(int deviceType, const QString& topicId, int helpType, bool bOSType, const QString& id) {
    openAddress(topicAddress(deviceType, topicId, helpType, bOSType, id));
}

void openURLInBrowserByManualHelp() {
    openURLInBrowser(helpDeviceType(), QStringLiteral("top"), 0, false, {});
}

std::optional<QString> troubleshootingAddress() {
    // The device is already named by the topic id, help name plus "_tb_top", so -1 is passed as
    // the device type. Without a known device the region's front page is used.
    if (const auto device = deviceOf(helpDeviceType()))
        return topicAddress(-1, qv::profiles::getDeviceHelpName(*device) + QStringLiteral("_tb_top"), 0,
                            false, {});
    return troubleshootingBase() + getLocalCountryForTB();
}

void openURLInBrowserByViewNormalQuestions() {
    openAddress(troubleshootingAddress());
}

void openURLInBrowserByTopicId(const QString& topicId) {
    // The profile windows' help opener builds the same address for the manual.
    openURLInBrowser(helpDeviceType(), topicId, 0, false, {});
}

// JP is split by preferred language, US and CA have their own sites, and other regions share the
// global page. An unknown region gives no address, so nothing opens.
std::optional<QString> contactAddress() {
    const HelpEnvironment& env = helpEnvironment();
    const QString region = env.region();
    if (region.isEmpty()) {
        QV_LOG_ERROR("not exist Languages info");
        return std::nullopt;
    }
    if (region == QLatin1String("JP")) {
        const auto language = env.firstPreferredLanguage();
        if (language && language->startsWith(QLatin1String("ja")))
            return makerSite() + QStringLiteral("/quvindra/support/chat/");
        return makerSite() + QStringLiteral("/registration/qvseries/after-contact/form.html");
    }
    if (region == QLatin1String("US"))
        return site(HelpSetting::USSupportSite, "https://us.quelt.example") + QStringLiteral("/support");
    if (region == QLatin1String("CA"))
        return site(HelpSetting::CASupportSite, "https://ca.quelt.example") + QStringLiteral("/en/support/");
    // The region only selects an anchor on the shared page: DE adds "#europe", KR adds "#asia",
    // and a region in neither list, such as FR, opens the page at its top.
    QString page = makerSite() + QStringLiteral("/global/scanners/contacts/qv/qv-contact.html");
    static const QStringList europe = {"GB", "DE", "IT", "ES"};
    static const QStringList asia = {"TW", "CN", "KR"};
    if (europe.contains(region))
        page += QStringLiteral("#europe");
    else if (asia.contains(region))
        page += QStringLiteral("#asia");
    return page;
}

void openURLInBrowserByAskForUseMethod() {
    openAddress(contactAddress());
}

} // namespace qv::dazu
