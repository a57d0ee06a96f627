/*
 * Deletes the quick menu's temporary folders and scan-result plist, and reads or edits single
 * entries in plists. Deletion goes through lstat, unlink and rmdir, so a link met on the way is
 * removed itself and its target is left alone. Missing files count as already deleted.
 */
#include "QQMCommon.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::quickmenu {

namespace {

// False also for a missing path, so an absent temporary folder passes the check in
// deleteTempFiles() and the removals then find nothing to do.
bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Works depth first, since rmdir takes only an empty folder. The first failure ends the walk: it
// is logged once where it happens, and the entries not yet reached stay.
bool removeTree(const QString& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        // Hidden and System add dot files, sockets and broken links to the listing; if one were
        // left out, the rmdir below would fail on a folder that isn't empty.
        const QStringList names =
            QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString& name : names)
            if (!removeTree(path + u'/' + name)) return false;
        if (::rmdir(native.constData()) == 0) return true;
    } else if (::unlink(native.constData()) == 0) { // a link goes itself, never its target
        return true;
    }
    QVLOG_ERROR("delete %s failed: %s", native.constData(), std::strerror(errno));
    return false;
}

} // namespace

QString temporaryItemsFolder() {
    return QDir::tempPath() + QStringLiteral("/TemporaryItems");
}

QString organizerBundleIdentifier() {
    const QVariant v = qv::Defaults::standard()->value(QStringLiteral("OrganizerBundleIdentifier"));
    // A stored value of another type than string is ignored in favour of the built-in identifier.
    return v.typeId() == QMetaType::QString
               ? v.toString()
               : QString::fromLatin1(qv::kSecondPrefix) + QStringLiteral(".Organizer");
}

bool removeFolder(const QString& path) {
    return removeTree(path);
}

void deleteTempFiles(int mode, const QString& entryIdentifier) {
    if (mode != 1 && !entryIdentifier.isEmpty() && entryIdentifier == organizerBundleIdentifier()) return;
    const QString root = temporaryItemsFolder();
    // lstat leaves only the last part of a path unresolved, so with a linked root the removals
    // below would work inside the link's target.
    if (isLink(root)) {
        QVLOG_ERROR("%s is a link: nothing deleted", qPrintable(root));
        return;
    }
    QStringList names{QStringLiteral("ResultFiles"), QStringLiteral("IMFRFiles"), QStringLiteral("CropInfo")};
    if (mode != 1) names.insert(1, QStringLiteral("CardModeFiles"));
    // Results are ignored so that one folder that can't be removed doesn't keep the others.
    for (const QString& name : names)
        removeFolder(root + u'/' + name);
}

int getExAppCloseMode(const QString& settingsPath) {
    QVariantMap settings;
    if (settingsPath.isEmpty() || !QFileInfo(settingsPath).isFile() ||
        loadPlist(settingsPath, &settings) != 0)
        return -1;
    const QVariant code = settings.value(QStringLiteral("ReturnCode"));
    bool ok = false;
    const int value = code.toInt(&ok);
    // Only a non-string value counts: the number 2 gives 2, the text "2" gives -1 although toInt()
    // could convert it.
    return code.isValid() && ok && code.typeId() != QMetaType::QString ? value : -1;
}

void removeSettingFromScanResult(const QString& scanResultPath) {
    QVariantMap result;
    if (scanResultPath.isEmpty() || loadPlist(scanResultPath, &result) != 0) return;
    // toMap() returns a copy, so the changed map has to be inserted again before writing. Without
    // an "AppSetting" the plist isn't rewritten.
    QVariantMap info = result.value(QStringLiteral("INFO")).toMap();
    if (!info.contains(QStringLiteral("AppSetting"))) return;
    info.remove(QStringLiteral("AppSetting"));
    result.insert(QStringLiteral("INFO"), info);
    overwritePlist(scanResultPath, result);
}

int deleteScanResultFiles(const QString& scanResultPath) {
    if (scanResultPath.isEmpty()) {
        QVLOG_NOTICE("scanResultFileUrl is NULL");
        return 0;
    }
    const QByteArray native = QFile::encodeName(scanResultPath);
    struct stat st {};
    // lstat rather than an existence test, so a link whose target is gone is still found and
    // deleted.
    if (::lstat(native.constData(), &st) != 0) {
        QVLOG_NOTICE("Scan result Result file not exist");
        return 0;
    }
    if (::unlink(native.constData()) != 0) return errno;
    return 0;
}

} // namespace qv::quickmenu
