// Web-help addresses of the online manual and the troubleshooting help centre.
#include "qv/profiles/main/QVHelp.h"

#include "qv/defaults/Defaults.h"
#include "qv/profiles/DeviceCodes.h"
#include "qv/profiles/QVEnumBase.h"
#include "qv/profiles/Vocabulary.h"

#include <QHash>
#include <QProcess>
#include <QUrl>

#include <mutex>

namespace qv::profiles {

namespace {

constexpr const char* kTopicTexts[] = {
#define QV_HELP_TOPIC_TEXT(name, text) text,
    QV_HELP_TOPIC_CASES(QV_HELP_TOPIC_TEXT)
#undef QV_HELP_TOPIC_TEXT
};

std::mutex environmentMutex;
QVHelp::Environment& environment() {
    static QVHelp::Environment e;
    return e;
}

QVHelp::Environment current() {
    std::lock_guard lock(environmentMutex);
    return environment();
}

bool newManagerInstalled() {
    const auto e = current();
    return e.isNewManagerInstalled && e.isNewManagerInstalled();
}

QString setting(const char* key, const char* fallback) {
    QString value = qv::Defaults::standard()->stringValue(QLatin1String(key));
    if (value.isEmpty()) value = QLatin1String(fallback);
    return value;
}
// A site host without its closing "/".
QString site(const char* key, const char* fallback) {
    QString host = setting(key, fallback);
    while (host.endsWith(u'/'))
        host.chop(1);
    return host;
}
QString manualBase() {
    return site(QVHelp::kManualBaseKey, "https://www.quelt.example") +
           QStringLiteral("/imaging/downloads/manual/");
}
QString troubleshootingBase() {
    return site(QVHelp::kTroubleshootingBaseKey, "https://faq.quelt.example") + QStringLiteral("/hc/");
}
QString osParameter() {
    return setting(QVHelp::kOSParameterKey, "mac");
}

QString language() {
    const auto& local = profileEnvironment().localLanguage;
    return languageCode(local ? local() : Languages::LAN_EN);
}

QString troubleshootingLanguage(const QString& code) {
    static const QHash<QString, QString> table{{"jp", "ja"}, {"en", "en-us"}, {"al", "it"},
                                               {"hn", "ko"}, {"zh", "zh-cn"}, {"zt", "zh-tw"}};
    return table.value(code, code);
}

struct Area {
    const char* path;
    const char* topicFolder;
    const char* top;
    const char* topWithModel;
};
Area area(bool olderManager) {
    if (olderManager)
        return {"qv_webhelpmgr/", "help/webhelpmgr/topic/", "top/index.html", "top/index.html?model="};
    return {"quvindra_help/", "pc/topic/", "pc/topic/index.html", "pc/topic/index.html?model="};
}

// The manual address of a topic, with or without a model.
QString manualAddress(const QString& topicId, const std::optional<QString>& model, bool olderManager) {
    const Area a = area(olderManager);
    QString url = manualBase() + QLatin1String(a.path) + language() + u'/';
    if (topicId == QLatin1String("top"))
        url += model ? QLatin1String(a.topWithModel) + *model : QString::fromLatin1(a.top);
    else
        url += QLatin1String(a.topicFolder) + topicId +
               (model ? QStringLiteral(".html?model=") + *model : QStringLiteral(".html"));
    return url;
}

QString troubleshootingAddress(const QString& topicId, const QString& model) {
    return troubleshootingBase() + troubleshootingLanguage(language()) +
           QStringLiteral("/p/forward?topicid=") + topicId + QStringLiteral("&model=") + model +
           QStringLiteral("&kind=pc");
}

} // namespace

QString rawValue(Topic topic) {
    return QLatin1String(kTopicTexts[static_cast<int>(topic)]);
}

std::optional<Topic> topicFromRaw(const QString& text) {
    for (size_t i = 0; i < std::size(kTopicTexts); ++i)
        if (text == QLatin1String(kTopicTexts[i])) return static_cast<Topic>(i);
    return std::nullopt;
}

QString QVHelp::urlText(qint64 deviceType, const QString& topicId, qint64 helpType, bool bOSType,
                        const QString& id, const QString& fromView) {
    const bool older = newManagerInstalled();
    const auto type = fromRaw<QVDeviceType>(deviceType);
    const QString model = type ? getDeviceHelpName(*type) : QStringLiteral("harrier");
    const bool withModel = deviceType != -1 && !(!type && older);
    QString url;
    if (topicId.startsWith(QLatin1String("tb_"))) {
        url = troubleshootingAddress(topicId, model);
        if (bOSType) url += QStringLiteral("&os=") + osParameter();
    } else {
        if (helpType != 0) return {};
        url = manualAddress(topicId, withModel ? std::optional(model) : std::nullopt, older);
        if (bOSType) url += (withModel ? QStringLiteral("&os=") : QStringLiteral("?os=")) + osParameter();
    }
    if (!id.isEmpty()) url += u'#' + id;
    if (!fromView.isEmpty()) url += QStringLiteral("&from=") + fromView;
    return url;
}

QString QVHelp::urlTextByScanner(const QString& scanner, const QString& topicId, qint64 helpType,
                                 const QString& sect) {
    const bool older = newManagerInstalled();
    if (topicId.startsWith(QLatin1String("tb_"))) return troubleshootingAddress(topicId, scanner);
    if (helpType != 0) return {};
    return manualAddress(topicId, scanner.isEmpty() ? std::nullopt : std::optional(scanner), older) + sect;
}

void QVHelp::openURLInBrowser(qint64 deviceType, const QString& topicId, qint64 helpType, bool bOSType,
                              const QString& id, const QString& fromView) {
    QVHelp::openAddress(urlText(deviceType, topicId, helpType, bOSType, id, fromView));
}

void QVHelp::openURLInBrowserByScanner(const QString& scanner, const QString& topicId, qint64 helpType,
                                       const QString& sect) {
    QVHelp::openAddress(urlTextByScanner(scanner, topicId, helpType, sect));
}

QString QVHelp::manualBaseUrl() {
    return manualBase();
}

QString QVHelp::troubleshootingBaseUrl() {
    return troubleshootingBase();
}

void QVHelp::openAddress(const QString& text) {
    if (text.isEmpty()) return;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return;
    const auto e = current();
    if (e.open)
        e.open(url.toString());
    else
        QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString()});
}

void QVHelp::setEnvironment(Environment e) {
    std::lock_guard lock(environmentMutex);
    environment() = std::move(e);
}

} // namespace qv::profiles
