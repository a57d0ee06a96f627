/*
 * Decides whether names and paths are acceptable, partly by fixed text rules and partly by trying
 * them on the file system. The name checks build on one another, from file to folder to data
 * conversion. The probing functions make a fresh folder, create and delete a file in it for each
 * text tested, and remove the folder at the end. The temporary locations are only computed as
 * paths, not created.
 */
#include "FileNames.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "register/files/FileUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace qv::reg {

namespace {

// The closing slash makes prefix tests stop at whole path components.
QString withSlash(const QString& p) {
    return p.endsWith(u'/') ? p : p + u'/';
}

// A fresh folder of its own for one probe, so that probes running at once never share one.
QString makeProbeFolder() {
    const std::string parent = qv::paths::joinPath(qv::paths::runtimeDir(), "QuvindraDazu");
    QDir().mkpath(QString::fromStdString(parent));
    return QString::fromStdString(qv::paths::makeTempDir(parent, "probe-"));
}

} // namespace

bool checkFileNameValid(const QString& fileName) {
    return !fileName.isEmpty() && !fileName.contains(u'/') && !fileName.contains(u':') &&
           !fileName.startsWith(u'.');
}

bool checkFolderNameValid(const QString& folderName) {
    return checkFileNameValid(folderName) && !folderName.contains(u'\\');
}

bool checkFileNameValidForDataConvert(const QString& fileName) {
    if (!checkFolderNameValid(fileName)) return false;
    for (const QChar c : {u'?', u'*', u'"', u'<', u'>', u'|'})
        if (fileName.contains(c)) return false;
    return true;
}

// Compares text only, without resolving links or "..". With the slashes added, "/a/b" and "/a/bc"
// are unrelated, while "/a/b" and "/a/b/c" are ParentToChild.
FolderRelationShip getFolderRelationShip(const QString& oldPath, const QString& newPath) {
    const QString o = withSlash(oldPath), n = withSlash(newPath);
    if (o == n) return FolderRelationShip::Equal;
    if (n.startsWith(o)) return FolderRelationShip::ParentToChild;
    if (o.startsWith(n)) return FolderRelationShip::ChildToParent;
    return FolderRelationShip::NONE;
}

bool isUserChildFolder(const QString& path) {
    const QString home = withSlash(QDir::cleanPath(QString::fromStdString(qv::paths::homeDir())));
    const QString p = QDir::cleanPath(path);
    // The size test excludes the home folder itself: "/home/u" has 7 characters against 8 for
    // "/home/u/".
    return p.size() > home.size() && withSlash(p).startsWith(home);
}

bool checkIsSystemCaseSensitive(const QString& folderPath) {
    return FileUtility::checkIsSystemCaseSensitive(folderPath);
}

bool isStringSupportedInFileSystem(const QString& text, const QString& inPath) {
    const QString path = inPath + u'/' + text;
    if (text.isEmpty() || QFileInfo(path).dir().absolutePath() != QDir(inPath).absolutePath() ||
        QFileInfo(path).fileName() != text)
        return false; // names a folder or another place, not one file in the folder
    // The name is really tried: QSaveFile writes under a temporary name and commit() renames it to
    // the wanted one, so a refusal may show only there.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write("tmp") != 3 || !out.commit()) return false;
    return QFile::remove(path);
}

bool hasUnSupportedStringInFileSystem(const QString& text) {
    const QString folder = makeProbeFolder();
    if (folder.isEmpty()) {
        QVLOG_ERROR("createtmpFolder failed");
        // Without a probe folder nothing can be tested, and the text counts as supported.
        return false;
    }
    const bool supported = isStringSupportedInFileSystem(text, folder);
    QDir(folder).removeRecursively();
    return !supported;
}

QString replaceUnSupportedStringInFileSystem(const QString& text) {
    const QString folder = makeProbeFolder();
    if (folder.isEmpty()) {
        QVLOG_ERROR("createtmpFolder failed");
        return text;
    }
    QString out;
    // Goes by code point, not UTF-16 unit, so a character outside the basic plane is tested whole
    // and replaced by a single "_". "a/b" becomes "a_b".
    for (const char32_t scalar : text.toUcs4()) {
        const QString one = QString::fromUcs4(&scalar, 1);
        out += isStringSupportedInFileSystem(one, folder) ? one : QStringLiteral("_");
    }
    QDir(folder).removeRecursively();
    return out;
}

bool isOspreyBookDataPath(const QString& contentId) {
    return QFileInfo(FileUtility::getRawManagedFolderPath(contentId) + QStringLiteral("/1.dat")).isFile();
}

QString Common::getTempFolder() {
    const QString root =
        QString::fromStdString(qv::paths::runtimeDir()) + QStringLiteral("/QuvindraDazu/Temp/");
    // The folder is not reserved: until the caller creates it, a second call returns the same
    // path. With 000 and 001 present the answer ends in 002.
    for (int n = 0;; ++n) {
        const QString path = root + QString::asprintf("%03d", n);
        if (!QFileInfo::exists(path)) return path;
    }
}

QString Common::getOfficeSettingTempPath() {
    return QString::fromStdString(qv::paths::runtimeDir()) +
           QStringLiteral("/TemporaryItems/OfficeSettingForScan/QvhOfficeSettingForScan.plist");
}

bool IsPackageAtPath(const QString&) {
    return false;
}

} // namespace qv::reg
