/*
 * Builds the addresses of help pages and opens them in the browser. A button's topic becomes a
 * text, which is joined with the language and the scanner model into an https URL and handed on
 * only if that URL is not empty. The language is looked up afresh for each address, through a
 * source function that can be replaced at run time, so a source has to be set before the first
 * address that should use it.
 */
#include "qv/wizard/Help.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/main/QVHelp.h"

#include <QUrl>
#include <QUrlQuery>

namespace qv::wizard {

namespace {

constexpr const char* kTopicTexts[] = {
#define QV_WIZARD_HELP_TOPIC_TEXT(name, text) text,
    QV_WIZARD_HELP_TOPICS(QV_WIZARD_HELP_TOPIC_TEXT)
#undef QV_WIZARD_HELP_TOPIC_TEXT
};

// Indexed by the integer value of ClickOriginID, so the entries must stay in the order of that
// enum.
constexpr const char* kOrigins[] = {"QVDazu101", "QVDazu121", "QVDazu102",
                                    "QVDazu124", "QVDazu103", "QVDazu104"};

// A base address ending in "/", on https only.
std::optional<QUrl> httpsBase(const QString& text) {
    // StrictMode makes malformed text invalid instead of letting Qt repair it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        QVLOG_ERROR("The help site is not an https address: %s", qUtf8Printable(text));
        return std::nullopt;
    }
    return url;
}

} // namespace

QString rawValue(Topic topic) {
    return QLatin1String(kTopicTexts[static_cast<int>(topic)]);
}

QString rawValue(ClickOriginID origin) {
    return QLatin1String(kOrigins[static_cast<int>(origin)]);
}

// Returns an empty string, not a partial address, for a non-zero helpType, an unusable base, a
// refused topic or an invalid result. With base path /a, topic tb_x, deviceType -1 and nothing
// else set, the path is /a/, the language code and /p/forward, and the query is
// topicid=tb_x&kind=pc.
QString QVHelp::urlText(qint64 deviceType, const QString& topicId, qint64 helpType, bool bOSType,
                        const QString& id, const QString& clickOrigin) {
    if (helpType != 0) return {};
    const auto type = fromRaw<DeviceType>(deviceType);
    // Only -1 leaves the model out of the query, so another number that matches no DeviceType
    // still sends model=falcon.
    const QString model = type ? getDeviceName(*type) : QStringLiteral("falcon");
    const bool troubleshooting = topicId.startsWith(QLatin1String("tb_"));
    const Languages language = getLocalLanguage();
    const auto base = httpsBase(troubleshooting ? qv::profiles::QVHelp::troubleshootingBaseUrl()
                                                : qv::profiles::QVHelp::manualBaseUrl());
    if (!base) return {};

    // The topic and the values go into the address as its own path segment and query items, so that
    // no text of theirs can add a segment or a parameter.
    QString path = base->path();
    // httpsBase hands the path back as it was given; without this slash the first added segment
    // would be glued to the last one of the base.
    if (!path.endsWith(u'/')) path += u'/';
    QUrlQuery query;
    const bool withModel = deviceType != -1;
    if (troubleshooting) {
        path += languageCodeForTb(language) + QStringLiteral("/p/forward");
        query.addQueryItem(QStringLiteral("topicid"), topicId);
        if (withModel) query.addQueryItem(QStringLiteral("model"), model);
        query.addQueryItem(QStringLiteral("kind"), QStringLiteral("pc"));
    } else {
        // Here the topic becomes a file name, so an empty one or one with a slash is refused; in
        // the branch above it is just a query value.
        if (topicId.isEmpty() || topicId.contains(u'/')) return {};
        path += QStringLiteral("quvindra_help/") + languageCode(language) + QStringLiteral("/pc/topic/");
        // With a model, top leads to index.html; with deviceType -1 it leads to top.html.
        if (topicId == QLatin1String("top") && withModel) {
            path += QStringLiteral("index.html");
        } else {
            path += topicId + QStringLiteral(".html");
        }
        if (withModel) query.addQueryItem(QStringLiteral("model"), model);
    }
    if (bOSType) query.addQueryItem(QStringLiteral("os"), QLatin1String(kOSMarker));
    if (!clickOrigin.isEmpty()) query.addQueryItem(QStringLiteral("from"), clickOrigin);

    QUrl url = *base;
    url.setPath(path);
    // A null string removes the query altogether, so no lone question mark is left at the end.
    url.setQuery(query.isEmpty() ? QString() : query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!id.isEmpty()) url.setFragment(id);
    if (!url.isValid()) return {};
    return url.toString(QUrl::FullyEncoded);
}

void QVHelp::openURLInBrowser(qint64 deviceType, const QString& topicId, qint64 helpType, bool bOSType,
                              const QString& id, const QString& clickOrigin) {
    const QString url = urlText(deviceType, topicId, helpType, bOSType, id, clickOrigin);
    if (!url.isEmpty()) qv::profiles::QVHelp::openAddress(url);
}

void openHelpForTopic(helpIconButtonTopic topic, qint64 deviceType) {
    switch (topic) {
    case helpIconButtonTopic::open_lcd_window:
        QVHelp::openURLInBrowser(deviceType, rawValue(Topic::OPEN_LCD_WINDOW), 0, true, {}, {});
        break;
    case helpIconButtonTopic::tb_connect_cannot:
        QVHelp::openURLInBrowser(deviceType, rawValue(Topic::TB_CONNECT_CANNOT), 0, false, {}, {});
        break;
    case helpIconButtonTopic::noErrorTopic:
        QVHelp::openURLInBrowser(deviceType, rawValue(Topic::TOP), 0, false, {}, {});
        break;
    }
}

// The first table matches case-sensitive prefixes, so "fr-CA" gives LAN_FR. The second needs the
// whole text but ignores case: "DE" gives LAN_DE, while "de-AT" matches nothing and falls through
// to English.
Languages languageForLocalization(const QString& localization) {
    if (localization.isEmpty()) return Languages::LAN_EN;
    struct Prefix {
        const char* text;
        Languages language;
    };
    for (const Prefix& p :
         {Prefix{"en", Languages::LAN_EN}, Prefix{"fr", Languages::LAN_FR}, Prefix{"pt", Languages::LAN_PT},
          Prefix{"ru", Languages::LAN_RU}, Prefix{"ko", Languages::LAN_KO}, Prefix{"ja", Languages::LAN_JA}})
        if (localization.startsWith(QLatin1String(p.text))) return p.language;
    for (const Prefix& p :
         {Prefix{"de", Languages::LAN_DE}, Prefix{"it", Languages::LAN_IT}, Prefix{"es", Languages::LAN_ES},
          Prefix{"zh-Hans", Languages::LAN_ZH}, Prefix{"zh-Hant", Languages::LAN_ZT},
          Prefix{"nl", Languages::LAN_NL}, Prefix{"pl", Languages::LAN_PL}, Prefix{"ar", Languages::LAN_AR}})
        if (localization.compare(QLatin1String(p.text), Qt::CaseInsensitive) == 0) return p.language;
    return Languages::LAN_EN;
}

namespace {
std::function<QString()>& localizationSource() {
    static std::function<QString()> source;
    return source;
}
} // namespace

void setPreferredLocalizationSource(std::function<QString()> source) {
    localizationSource() = std::move(source);
}

Languages getLocalLanguage() {
    // An unset std::function tests false, which selects the profile's preference instead.
    const auto& source = localizationSource();
    return languageForLocalization(source ? source() : qv::profiles::firstPreferredLocalization());
}

std::optional<QString> getCurrentLanguage() {
    const QString first = qv::appkit::firstPreferredLanguage();
    if (first.isEmpty()) return std::nullopt;
    return first;
}

} // namespace qv::wizard
