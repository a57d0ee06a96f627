/*
 * Answers the wizard's questions about the machine and its region: Wi-Fi and Bluetooth state,
 * system version, and which video or support page fits. The page functions take region and
 * language as arguments, start from a site that the defaults can override, and return an empty
 * string unless the result is an https address. The argument-free supportInquiryUrl fills in the
 * system's own values and feeds the one that opens the browser.
 */
#include "qv/wizard/SystemQueries.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/bluetooth/Bluetooth.h"
#include "qv/defaults/Defaults.h"
#include "qv/preferences/state/ScannerTypes.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/wlan/Wlan.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <mutex>

namespace qv::wizard {

namespace {

// Reads digits up to the first other character, so "04abc" gives 4 and "abc" gives 0. The limit is
// tested before multiplying: the largest value let through, 214748363, becomes at most 2147483639,
// which still fits in int32_t.
int32_t leadingNumber(const QString& component) {
    int32_t value = 0;
    for (const QChar c : component) {
        if (c < u'0' || c > u'9' || value > 214748363) break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString site(const char* key, const char* fallback) {
    QString host = qv::Defaults::standard()->stringValue(QLatin1String(key));
    if (host.isEmpty()) host = QLatin1String(fallback);
    // The callers append paths that begin with a slash, so trailing ones are removed to avoid a
    // double slash.
    while (host.endsWith(u'/'))
        host.chop(1);
    return host;
}

} // namespace

QVShowVideo isDisplayVideo(const QString& region, const QString& language) {
    if (region.isEmpty()) {
        QVLOG_ERROR("not exist countryCode info");
        return QVShowVideo::NoDisPlayVideo;
    }
    if (language.isEmpty()) {
        QVLOG_ERROR("not exist preferredLang info");
        return QVShowVideo::NoDisPlayVideo;
    }
    // Region and language must agree: "US" with "en-GB" shows the video, "US" with "fr" or "JP"
    // with "en" does not.
    const bool japanese = region == QLatin1String("JP") && language.startsWith(QLatin1String("ja"));
    const bool english =
        QSet<QString>{"US", "CA", "GB"}.contains(region) && language.startsWith(QLatin1String("en"));
    return japanese || english ? QVShowVideo::DisPalyVideo : QVShowVideo::NoDisPlayVideo;
}

// Chooses a page but does not ask isDisplayVideo whether one should be shown: every region and
// language pair other than JP with Japanese gets the English page. modelKey is the name of the
// query parameter and deviceCode its value, so an empty code leaves the parameter out.
QString tutorialVideoUrl(const QString& region, const QString& language, const QString& deviceCode,
                         const QString& modelKey) {
    if (region.isEmpty()) {
        QVLOG_ERROR("not exist countryCode info");
        return {};
    }
    if (language.isEmpty()) {
        QVLOG_ERROR("not exist preferredLang info");
        return {};
    }
    const QUrl base(site(kMainSiteKey, "https://www.quelt.example"), QUrl::StrictMode);
    if (!base.isValid() || base.scheme() != QLatin1String("https") || base.host().isEmpty()) {
        QVLOG_ERROR("The video site is not an https address: %s", qUtf8Printable(base.toString()));
        return {};
    }
    const bool japanese = region == QLatin1String("JP") && language.startsWith(QLatin1String("ja"));
    QUrl url = base;
    url.setPath(base.path() + (japanese ? QStringLiteral("/quvindra/r/video/video_jp.html")
                                        : QStringLiteral("/quvindra/r/video/video_en.html")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), QStringLiteral("200"));
    if (!deviceCode.isEmpty()) query.addQueryItem(modelKey, deviceCode);
    url.setQuery(query);
    return url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
}

QString getSSIDInfo() {
    const qv::wlan::WifiState wifi = qv::wlan::wifiState();
    // An empty name therefore stands for no interface, a radio that is off or a missing network
    // name alike; getCurrentWLANState tells the first two from the last.
    if (!wifi.hasInterface || !wifi.poweredOn) return {};
    return wifi.ssid.trimmed();
}

QString getPcSsid() {
    const QString name = getSSIDInfo();
    return name.isEmpty() ? QStringLiteral("-") : name;
}

bool getCurrentWLANState() {
    const qv::wlan::WifiState wifi = qv::wlan::wifiState();
    return wifi.hasInterface && wifi.poweredOn;
}

QString versionIdFromOsRelease(const QByteArray& osRelease) {
    for (const QByteArray& raw : osRelease.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("VERSION_ID=")) continue;
        QByteArray value = line.mid(int(sizeof("VERSION_ID=") - 1));
        // The size check keeps a lone quote from being taken as both the opening and the closing
        // one. VERSION_ID="22.04" gives 22.04, and so does the form without quotes.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return QString::fromUtf8(value);
    }
    return QStringLiteral("0.0");
}

// Only the first two components count and a missing second one is 0: "22.04" gives {22, 4},
// "10.15.7" gives {10, 15} and "12" gives {12, 0}.
std::pair<int32_t, int32_t> productVersionFromText(const QString& text) {
    const QStringList parts = text.split(u'.');
    if (text.isEmpty() || parts.isEmpty()) return {0, 0};
    if (parts.size() == 1) return {leadingNumber(parts[0]), 0};
    return {leadingNumber(parts[0]), leadingNumber(parts[1])};
}

std::pair<int32_t, int32_t> getNewOSProductVersion() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        // The first file that opens decides, even if it holds no VERSION_ID; the result is then
        // {0, 0} and the second path isn't tried. The read is capped at 64 KiB.
        if (file.open(QIODevice::ReadOnly))
            return productVersionFromText(versionIdFromOsRelease(file.read(64 * 1024)));
    }
    QVLOG_WARN("The system names no version.");
    return {0, 0};
}

bool checkBluetoothIsOnByCommand() {
    // An adapter state that can't be determined counts as off.
    return qv::bluetooth::adapterPowered().value_or(false);
}

int64_t getQCScannerType(int64_t deviceType) {
    return qv::preferences::getQCScannerType(qint64(deviceType));
}

QString supportInquiryUrl() {
    const QLocale locale;
    // Without a territory the region stays empty, which the other overload logs and answers with
    // an empty address.
    const QString region = locale.territory() == QLocale::AnyTerritory
                               ? QString()
                               : QLocale::territoryToCode(locale.territory());
    return supportInquiryUrl(region, qv::appkit::firstPreferredLanguage());
}

QString supportInquiryUrl(const QString& region, const QString& firstLanguage) {
    if (region.isEmpty()) {
        QVLOG_ERROR("not exist Languages info");
        return {};
    }
    const QString main = site(kMainSiteKey, "https://www.quelt.example");
    const QString contact = main + QStringLiteral("/global/scanners/contacts/qv/qv-contact.html");
    QString text;
    if (region == QLatin1String("JP")) {
        text = firstLanguage.startsWith(QLatin1String("ja"))
                   ? main + QStringLiteral("/quvindra/support/chat/")
                   : main + QStringLiteral("/registration/qvseries/after-contact/form.html");
    } else if (region == QLatin1String("US")) {
        text = site(kUSSiteKey, "https://us.quelt.example") + QStringLiteral("/support");
    } else if (region == QLatin1String("CA")) {
        text = site(kCASiteKey, "https://ca.quelt.example") + QStringLiteral("/en/support/");
    } else if (QSet<QString>{"GB", "DE", "IT", "ES"}.contains(region)) {
        // The marker is plain text at this point; parsing the text as a QUrl below turns it into
        // the fragment.
        text = contact + QStringLiteral("#europe");
    } else if (QSet<QString>{"TW", "CN", "KR"}.contains(region)) {
        text = contact + QStringLiteral("#asia");
    } else {
        text = contact;
    }
    const QUrl url(text, QUrl::StrictMode);
    // The site may come from the defaults, so the finished address is checked here, before a
    // caller can open it.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        QVLOG_ERROR("The support page's site is not an https address: %s", qUtf8Printable(text));
        return {};
    }
    return url.toString();
}

void openURLInBrowserByAskForUseMethod() {
    const QString url = supportInquiryUrl();
    if (!url.isEmpty()) qv::profiles::QVHelp::openAddress(url);
}

// Runs a block once per token for the life of the process. The mutex is held while the block runs,
// so other callers wait until it has finished, and the block must not call dispatchOnce itself, as
// std::mutex can't be locked twice by one thread.
void dispatchOnce(const QString& token, const std::function<void()>& block) {
    static std::mutex mutex;
    static QSet<QString> tokens;
    std::lock_guard lock(mutex);
    if (tokens.contains(token)) return;
    // The token is marked before the block runs, so it stays used up even if the block is empty or
    // throws.
    tokens.insert(token);
    if (block) block();
}

} // namespace qv::wizard
