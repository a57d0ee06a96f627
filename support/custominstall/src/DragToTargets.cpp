// Applications by bundle identifier and the drag-to helpers' targets.
#include "QVCustomInstallChk/QVCustomInstallChk.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/workspace/Workspace.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The outside services' public entry pages.
constexpr char kNotionAddress[] = "https://www.notion.so/";
constexpr char kOfficeStartPage[] = "https://www.office.com/";

// One row of the target table. An empty settingKey means the target has no named entry in the
// settings, and a null bundleId means no client application is looked up for it.
struct Target {
    int identifier;
    const char* settingKey;
    const char* bundleId;
};

const Target kTargets[] = {
    {kDragToTeams, "Teams", "com.microsoft.teams2"},
    {kDragToSlack, "", "com.tinyspeck.slackmacgap"},
    {kDragToAnyApp, "", nullptr},
    {kDragToOneNote, "OneNote", "com.microsoft.onenote.mac"},
    {kDragToSharePointOnline, "SharePointOnline", nullptr},
    {kDragToNotion, "Notion", nullptr},
};

// The result points into the static table, so it is never freed; it is null for an unknown
// identifier, which callers must test.
const Target* targetOf(int identifier) {
    for (const Target& t : kTargets)
        if (t.identifier == identifier) return &t;
    return nullptr;
}

// Inside the user's trash or a volume's trash folder.
bool isInTrash(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString userTrash = QString::fromStdString(qv::paths::dataHome()) + "/Trash";
    // The slash is added before comparing so that a sibling folder such as Trash2 does not match.
    if (absolute == userTrash || absolute.startsWith(userTrash + u'/')) return true;
    // Looks at every part of the path, since a volume keeps its trash at its own root, under names
    // such as .Trash-1000.
    for (const QString& part : absolute.split(u'/', Qt::SkipEmptyParts))
        if (part.startsWith(".Trash")) return true;
    return false;
}

// An executable file or a desktop entry.
bool isApplicationPath(const QString& path) {
    const QFileInfo info(path);
    // Folders usually carry the execute bit too, so they are ruled out first.
    if (!info.isFile()) return false;
    return info.isExecutable() || info.suffix() == QLatin1String("desktop");
}

// Gives an empty string when the file, its dictionary or a launchURL of string type is missing;
// isAppExist then turns to the start page.
QString sharePointLaunchAddress() {
    const QString file = QString::fromStdString(qv::paths::preferencesDir()) + u'/' + qv::kSuitePrefix +
                         ".HandOffSharePointOnlineSetting.plist";
    if (!QFileInfo(file).isFile()) return {};
    const QVariant settings = qv::plist::readPlist(file).toMap().value("Quvindra Settings");
    if (settings.typeId() != QMetaType::QVariantMap) return {};
    const QVariant address = settings.toMap().value("launchURL");
    return address.typeId() == QMetaType::QString ? address.toString() : QString();
}

} // namespace

QString getApplicationPath(const QString& bundleId) {
    if (bundleId.isEmpty()) return {};
    QString path;
    // The registry wins: the desktop entry is tried only for an identifier the registry does not
    // know, not when the registered program turns out to be in the trash.
    if (const auto program = qv::launch::Registry::shared().program(bundleId))
        path = program->executable;
    else if (const auto app = qv::workspace::applicationForDesktopId((bundleId + ".desktop").toStdString()))
        path = QString::fromStdString(app->executable.empty() ? app->desktopFile : app->executable);
    if (path.isEmpty() || isInTrash(path)) return {};
    return path;
}

QString getClientAppPath(int identifier) {
    const Target* target = targetOf(identifier);
    return target && target->bundleId ? getApplicationPath(target->bundleId) : QString();
}

QString dragSettingPath() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) + "/Customize/QVDragToLaunch.plist";
}

// An absent file is normal and passes silently; one that is there but holds no dictionary is
// logged.
QVariantMap getDragSetting() {
    const QString path = dragSettingPath();
    if (!QFileInfo(path).isFile()) return {};
    QString error;
    const QVariant value = qv::plist::readPlist(path, &error);
    if (value.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("The drag-to settings %s cannot be read: %s", qPrintable(path), qPrintable(error));
        return {};
    }
    return value.toMap();
}

bool isAppExist(int identifier, int* kind, QString* location, int* customFlag) {
    const Target* target = targetOf(identifier);
    const QString key = target ? QString::fromLatin1(target->settingKey) : QString();
    // Fills the outputs that are not null. A null where sets the kind alone and leaves the
    // caller's location as it was.
    auto answer = [&](int k, const QString* where) {
        if (kind) *kind = k;
        if (location && where) *location = *where;
    };
    // The user's own choice of the target first.
    const QVariant chosen = getDragSetting().value(key);
    if (chosen.typeId() == QMetaType::QVariantMap) {
        const QVariantMap entry = chosen.toMap();
        // A choice counts only if it is complete: type 1 needs a non-empty url, type 0 an appPath
        // that is an application now. Otherwise the code goes on to the built-in fallbacks as if
        // nothing had been chosen.
        const auto launchType = qv::plist::variantAsInteger(entry.value("launchType"));
        const QVariant url = entry.value("url"), appPath = entry.value("appPath");
        if (launchType && *launchType == 1 && url.typeId() == QMetaType::QString &&
            !url.toString().isEmpty()) {
            const QString where = url.toString();
            answer(kDragToWeb, &where);
            // Nothing here ever writes 0, so a caller must set the flag to 0 before the call to
            // tell the cases apart.
            if (customFlag) *customFlag = 1;
            return true;
        }
        if (launchType && *launchType == 0 && appPath.typeId() == QMetaType::QString &&
            isApplicationPath(appPath.toString())) {
            const QString where = appPath.toString();
            answer(kDragToApplication, &where);
            if (customFlag) *customFlag = 1;
            return true;
        }
    }
    // These two depend on an installed application. The kind is set to application even when none
    // is found and the answer is false.
    if (identifier == kDragToTeams || identifier == kDragToOneNote) {
        const QString installed = getClientAppPath(identifier);
        answer(kDragToApplication, installed.isEmpty() ? nullptr : &installed);
        return !installed.isEmpty();
    }
    QString where;
    if (identifier == kDragToNotion) {
        where = kNotionAddress;
    } else if (identifier == kDragToSharePointOnline) {
        where = sharePointLaunchAddress();
        if (where.isEmpty()) where = sharePointStartPage();
    }
    // Web targets count as reachable without a check. A target with no fallback address still
    // answers true and leaves the location alone.
    answer(kDragToWeb, where.isEmpty() ? nullptr : &where);
    return true;
}

QString sharePointStartPage() {
    return QString::fromLatin1(kOfficeStartPage);
}
