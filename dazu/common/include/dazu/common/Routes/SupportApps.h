#pragma once

// The applications that can open a content, for the "Open With" submenu: the default application
// first (the menu labels it and puts a separator after it), the others by name, duplicates (by
// desktop id) and applications whose program lies in the user's trash left out. Desktop entries carry
// no version: `appVersion` stays empty, and two entries with one display name both get `isOnly` false,
// so the menu tells them apart by their desktop id.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace qv::dazu {

struct AppInfo {
    bool isOnly = true;
    QString appName;
    // The program's path.
    QString appPath;
    QString appVersion;
    std::optional<QUrl> openFileUrl;
    // The desktop id.
    QString appBundleID;
    bool operator==(const AppInfo&) const = default;
};

// Whether a path lies in the user's trash folder (applications there are never offered).
bool isInUserTrash(const QString& path);
// The application of a desktop entry's URL; empty fields for a URL that names none.
AppInfo setAppInfoWith(const QUrl& url);
// For a file: every application for its type, the default first; empty without a default.
QList<AppInfo> getSupportAppsWith(const QUrl& fileUrl);
// For a stored type identifier: the handlers of its type, the default first.
QList<AppInfo> getSupportAppsWith(const QString& fileUTI, const QUrl& fileUrl);

} // namespace qv::dazu
