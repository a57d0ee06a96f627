#include "dazu/common/Routes/SupportApps.h"

#include "qv/workspace/Workspace.h"

#include <QCollator>
#include <QDir>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace qv::dazu {

namespace {

QString fromStd(const std::string& s) {
    return QString::fromStdString(s);
}

AppInfo describe(const qv::workspace::Application& app) {
    AppInfo info;
    info.appName = fromStd(app.name);
    info.appPath = fromStd(app.executable);
    info.appBundleID = fromStd(app.desktopId);
    return info;
}

void sortByName(QList<AppInfo>& apps) {
    QCollator collator;
    std::stable_sort(apps.begin(), apps.end(), [&](const AppInfo& a, const AppInfo& b) {
        const int byName = collator.compare(a.appName, b.appName);
        if (byName != 0) return byName < 0;
        // The higher version first.
        return collator.compare(a.appVersion, b.appVersion) > 0;
    });
}

// The user's trash folder.
QString trashFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Trash");
}

QList<AppInfo> withoutTrash(QList<AppInfo> apps) {
    apps.removeIf([&](const AppInfo& a) { return isInUserTrash(a.appPath); });
    return apps;
}

} // namespace

bool isInUserTrash(const QString& path) {
    const QString trash = trashFolder();
    if (trash.isEmpty() || path.isEmpty()) return false;
    const QString clean = QDir::cleanPath(path);
    return clean == trash || clean.startsWith(trash + QLatin1Char('/'));
}

AppInfo setAppInfoWith(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    const auto app = qv::workspace::applicationAt(QFile::encodeName(url.toLocalFile()).toStdString());
    return app ? describe(*app) : AppInfo{};
}

QList<AppInfo> getSupportAppsWith(const QUrl& fileUrl) {
    if (!fileUrl.isLocalFile()) return {};
    const std::string mime = QMimeDatabase().mimeTypeForFile(fileUrl.toLocalFile()).name().toStdString();
    const auto all = qv::workspace::applicationsForType(mime);
    const auto fallback = qv::workspace::defaultApplicationForType(mime);
    if (all.empty() || !fallback) return {};
    QList<AppInfo> sorted;
    for (const auto& app : all)
        sorted << describe(app);
    sortByName(sorted);
    sorted.prepend(describe(*fallback));
    // Duplicates go by desktop id: the default's second occurrence, and any entry seen before.
    QList<AppInfo> kept;
    QSet<QString> seen;
    for (const AppInfo& app : std::as_const(sorted)) {
        if (seen.contains(app.appBundleID)) continue;
        seen.insert(app.appBundleID);
        kept << app;
    }
    QHash<QString, int> names;
    for (const AppInfo& app : std::as_const(kept))
        ++names[app.appName];
    for (AppInfo& app : kept) {
        app.isOnly = names.value(app.appName) == 1;
        app.openFileUrl = fileUrl;
    }
    return withoutTrash(kept);
}

QList<AppInfo> getSupportAppsWith(const QString& fileUTI, const QUrl&) {
    const auto mime = qv::workspace::mimeForTypeIdentifier(fileUTI.toStdString());
    if (!mime) return {};
    const auto handlers = qv::workspace::applicationsForType(*mime);
    if (handlers.empty()) return {};
    const auto fallback = qv::workspace::defaultApplicationForType(*mime);
    QList<AppInfo> apps;
    for (const auto& app : handlers)
        if (!fallback || app.desktopId != fallback->desktopId) apps << describe(app);
    sortByName(apps);
    if (fallback) apps.prepend(describe(*fallback));
    return withoutTrash(apps);
}

} // namespace qv::dazu
