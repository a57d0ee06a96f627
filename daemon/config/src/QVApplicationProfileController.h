#pragma once

// The send-to (extension) applications that profiles may hand scanned files to, each with a stable
// command id: fixed ids for the suite's own and the known outside tools, 207-299 for the rest.

#include "QVApplicationProfile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace qv::config {

// Keys of an entry of the send-to application list.
namespace extapp {
inline constexpr char kBundle[] = "Application Bundle";
inline constexpr char kCommand[] = "Application Command";
inline constexpr char kLocation[] = "Application Location";
inline constexpr char kPlistLocation[] = "Application Plist Location";
inline constexpr char kPlistInstallLocation[] = "Application Plist Install Location";
inline constexpr char kType[] = "Application Type";
} // namespace extapp

inline constexpr int kFirstFreeExtAppCommand = 207;
inline constexpr int kLastFreeExtAppCommand = 299;
// At most this many applications of the older manager's Extension folders join in one refresh.
inline constexpr int kMaxAutoAddedExtApps = 50;

// Where the controller finds applications. Every member has a working default; tests replace them.
struct ExtAppEnvironment {
    // The home application's folder; empty when it cannot be found (the list is then kept).
    std::function<QString()> homeApplicationFolder;
    // The folder of the outside OCR suite's tools; empty when it is not installed.
    std::function<QString()> outsideOcrToolsFolder;
    // The older manager's Extension folders, computer-wide and the user's.
    std::function<QString()> computerExtensionFolder;
    std::function<QString()> userExtensionFolder;
    // The installed application of a bundle identifier (empty when none), and the bundle
    // identifier of the application at a path (empty when there is none there).
    std::function<QString(const QString&)> applicationPathForBundle;
    std::function<QString(const QString&)> bundleIdentifierAtPath;
    static ExtAppEnvironment system();
};

class QVApplicationProfileController {
public:
    QVApplicationProfileController();
    explicit QVApplicationProfileController(ExtAppEnvironment environment);

    // Rebuilds the list from the applications found now; entries not found again are dropped,
    // and every remaining entry's settings file is opened.
    void refresh();
    bool addExternAppByID(const QString& bundleId, const QString& path, const QString& plistPath,
                          bool isFullPath);
    bool addExternAppWithCheckByID(const QString& bundleId, const QString& path,
                                   const QStringList& plistPaths, const QList<bool>& fullPaths);
    bool setExtensionAppListByID(const QString& bundleId, const QString& path, const QString& plistPath,
                                 bool isFullPath);
    bool createExtAppURLByBundleID(const QString& bundleId, const QString& appPath, const QString& plistPath,
                                   QString* outAppURL, bool isFullPath) const;
    void autoAddExtApp();
    void arrangeUserPlists();
    void departExtApps(const QVariantList& apps, QVariantList* oldApps, QVariantList* newApps) const;
    // The opened settings file of an entry; null when it has none.
    const QVApplicationProfile* applicationProfile(const QString& bundleId) const;

    // The list as the store keeps it ("Extension App List") and its index ("Extern App Index").
    void setExtAppListData(const QVariantList& list);
    QVariantList extAppListData() const { return m_list; }
    int extAppIndex() const { return m_index; }
    void setExtAppIndex(int index) { m_index = index; }
    int validExtAppCount() const { return m_validCount; }
    void setValidExtAppCount(int count) { m_validCount = count; }

    QVariantMap getExtAppWithBundleID(const QString& bundleId) const;
    QVariantMap getExtAppWithApplicationID(int command) const;
    void removeExtAppWithBundleID(const QString& bundleId);
    // The fixed id of a known bundle, else the entry's own, else the next free one.
    int getExtAppValidCommandByBundleID(const QString& bundleId) const;
    // The first free id after `current` (207 after 206 or 299); 207 once all 93 are taken.
    int getNextExtAppCommand(int current) const;
    // A value of 206 or less never lowers an index above 206.
    void setExtAppIndexData(int index);
    // Gives the record its command and puts it at the end of the valid part of the list.
    void addExtAppToExtAppList(const QVariantMap& record);

private:
    QVariantList scanExtensionFolder(const QString& folder, bool userFolder);

    ExtAppEnvironment m_env;
    QHash<QString, QVApplicationProfile> m_profiles; // by bundle identifier
    QVariantList m_list;
    int m_index = 0;
    int m_validCount = 0;
};

} // namespace qv::config
