#include "sendto/handoff/HandOffFiles.h"

#include "sendto/handoff/HandOffTypes.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/fs/Fs.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace qv::sendto::handoff {

QString g_dragAppName;
QString g_dragAppTitleName;
QString g_oldPlistPath;
bool g_AppCanTerminate = false;
QStringList g_oldResourceArr;
QString g_oldFoldPath;
QString g_dragTempPath, g_dragScanPath, g_dragEditPath;
QString g_newplistPath;
QStringList g_acceptedOriginals;

namespace {

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool isOfficeName(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("docx") || ext == QLatin1String("xlsx") || ext == QLatin1String("pptx");
}

// A name that can be used as one component in the working folder.
bool isSingleComponent(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(0)) && fs::nameFits(name.toStdString());
}

QString runFolderName(int n) {
    return n < 1000 ? QString::asprintf("%03d", n) : QString::number(n);
}

} // namespace

QString getPrefsPath() {
    const std::string prefs = paths::preferencesDir();
    return prefs.empty() ? QString() : QString::fromStdString(prefs);
}

QString getDragSettingFileName(const QString& appName) {
    const QString prefs = getPrefsPath();
    if (prefs.isEmpty()) return {};
    return prefs + u'/' + QLatin1String(kSuitePrefix) + QStringLiteral(".HandOff") + appName +
           QStringLiteral(".plist");
}

QString getAppSettingPathWithAppName(const QString& appName) {
    const HandOffIdentity* identity = identityForAppName(appName);
    const QString prefs = getPrefsPath();
    if (!identity || prefs.isEmpty()) return {};
    return prefs + u'/' + QLatin1String(kSuitePrefix) + QStringLiteral(".HandOff") +
           QLatin1String(identity->settingName) + QStringLiteral("Setting.plist");
}

bool isFileExist(const QString& path) {
    return !path.isEmpty() && fs::exists(local(path));
}

bool loadPlist(const QString& path, QVariantMap* dictionary) {
    if (path.isEmpty() || !dictionary || !isFileExist(path)) return false;
    const QVariant read = plist::readPlist(path);
    *dictionary = read.typeId() == QMetaType::QVariantMap ? read.toMap() : QVariantMap();
    const QVariant group = dictionary->value(QLatin1String(kSettingsGroup));
    return group.typeId() == QMetaType::QVariantMap &&
           group.toMap().contains(QLatin1String(kDeleteScanFiles));
}

bool resetPlistData(QVariantMap* dictionary) {
    if (!dictionary) return false;
    const QVariant existing = dictionary->value(QLatin1String(kSettingsGroup));
    QVariantMap group = existing.typeId() == QMetaType::QVariantMap ? existing.toMap() : QVariantMap();
    if (!group.contains(QLatin1String(kDeleteScanFiles))) group.insert(QLatin1String(kDeleteScanFiles), true);
    dictionary->insert(QLatin1String(kSettingsGroup), group);
    return true;
}

QString getTempFolderPath(const QString& appName) {
    return QString::fromStdString(paths::workDir()) + QStringLiteral("/TemporaryItems/QueltHandOff") +
           appName;
}

QStringList acceptedFoldersFor(const QString& plistPath) {
    return {QFileInfo(plistPath).absolutePath(), QString::fromStdString(paths::suiteSupportDir()),
            QString::fromStdString(paths::workDir())};
}

bool isAcceptedFile(const QString& path, const QStringList& folders) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty()) return false;
    for (const QString& folder : folders) {
        const QString base = QFileInfo(folder).canonicalFilePath();
        if (!base.isEmpty() && real.startsWith(base + u'/')) return true;
    }
    return false;
}

QStringList getPlistInfo(const QString& plistPath) {
    QStringList result;
    g_oldResourceArr.clear();
    g_acceptedOriginals.clear();
    if (plistPath.isEmpty() || !isFileExist(plistPath)) return result;

    // The run folder is claimed by making it: two helpers started together never share one.
    const QString root = getTempFolderPath(g_dragAppName);
    if (const fs::Error e = fs::makeDirs(local(root), 0700)) {
        QVLOG_ERROR("Create Files Directory Failed");
        return result;
    }
    for (int n = 0;; ++n) {
        const QString candidate = root + u'/' + runFolderName(n);
        if (isFileExist(candidate)) continue;
        if (::mkdir(QFile::encodeName(candidate).constData(), 0700) == 0) {
            g_dragTempPath = candidate;
            break;
        }
        if (errno != EEXIST) {
            QVLOG_ERROR("Create Files Directory Failed");
            return result;
        }
    }
    g_dragScanPath = g_dragTempPath + QStringLiteral("/scanFiles");
    g_dragEditPath = g_dragTempPath + QStringLiteral("/editedFiles");
    if (const fs::Error e = fs::makeDirs(local(g_dragScanPath), 0700)) {
        QVLOG_ERROR("Create Files Directory Failed");
        return result;
    }

    const QVariant read = plist::readPlist(plistPath);
    if (read.typeId() != QMetaType::QVariantMap) return result;
    QVariantMap list = read.toMap();
    const QStringList accepted = acceptedFoldersFor(plistPath);
    QVariantMap contents = list.value(QStringLiteral("CONTENTS")).toMap();
    QVariantList data = contents.value(QStringLiteral("ContentsData")).toList();
    for (qsizetype i = 0;
         i < plist::variantAsInteger(contents.value(QStringLiteral("ContentsCount"))).value_or(0) &&
         i < data.size();
         ++i) {
        QVariantMap content = data[i].toMap();
        QVariantList files = content.value(QStringLiteral("FileDataArray")).toList();
        for (QVariant& f : files) {
            QVariantMap entry = f.toMap();
            const QString original = entry.value(QStringLiteral("FilePath")).toString();
            g_oldResourceArr << original;
            g_oldFoldPath = QFileInfo(original).absolutePath();
            const QString name = QFileInfo(original).fileName();
            if (!isSingleComponent(name) || !isAcceptedFile(original, accepted)) {
                if (isFileExist(original))
                    QVLOG_ERROR("%s is not a file of the scan; it is left out", qUtf8Printable(original));
                continue;
            }
            const QString destination = g_dragScanPath + u'/' + name;
            bool done = isOfficeName(original);
            if (!done) {
                const fs::Error e = fs::copyFile(local(original), local(destination));
                if (e) QVLOG_ERROR("copying %s failed: %s", qUtf8Printable(original), e.message().c_str());
                done = !e;
            }
            if (!done) continue;
            g_acceptedOriginals << original;
            entry.insert(QStringLiteral("FilePath"), destination);
            f = entry;
            result << destination;
        }
        content.insert(QStringLiteral("FileDataArray"), files);
        data[i] = content;
    }
    contents.insert(QStringLiteral("ContentsData"), data);
    list.insert(QStringLiteral("CONTENTS"), contents);
    g_newplistPath = g_dragTempPath + u'/' + QFileInfo(plistPath).fileName();
    writePlistAtomically(g_newplistPath, list);
    return result;
}

QStringList getPlistArr(const QString& plistPath) {
    QStringList out;
    if (plistPath.isEmpty() || !isFileExist(plistPath)) return out;
    const QVariant read = plist::readPlist(plistPath);
    if (read.typeId() != QMetaType::QVariantMap) return out;
    const QVariantMap contents = read.toMap().value(QStringLiteral("CONTENTS")).toMap();
    const qint64 count = plist::variantAsInteger(contents.value(QStringLiteral("ContentsCount"))).value_or(0);
    const QVariantList data = contents.value(QStringLiteral("ContentsData")).toList();
    for (qint64 i = 0; i < count && i < data.size(); ++i)
        for (const QVariant& f : data[i].toMap().value(QStringLiteral("FileDataArray")).toList())
            out << f.toMap().value(QStringLiteral("FilePath")).toString();
    return out;
}

bool writePlistAtomically(const QString& path, const QVariantMap& dictionary) {
    // The preferences folder of a new user may not exist yet.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) fs::makeDirs(local(folder), 0700);
    QString error;
    if (!plist::writePlist(path, dictionary, plist::Format::Xml, &error)) {
        QVLOG_ERROR("writing %s failed: %s", qUtf8Printable(path), qUtf8Printable(error));
        return false;
    }
    return true;
}

QStringList deleteScannedFiles(const QStringList& paths) {
    QStringList failed;
    for (const QString& path : paths) {
        if (!g_acceptedOriginals.contains(path)) {
            if (isFileExist(path)) QVLOG_WARN("%s was not handed over; it stays", qUtf8Printable(path));
            continue;
        }
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue; // already gone
        if (!S_ISREG(st.st_mode)) {
            QVLOG_ERROR("%s is no longer a plain file; it stays", qUtf8Printable(path));
            failed << path;
            continue;
        }
        if (const fs::Error e = fs::removeFile(local(path))) {
            QVLOG_ERROR("deleting %s failed: %s", qUtf8Printable(path), e.message().c_str());
            failed << path;
        }
    }
    return failed;
}

} // namespace qv::sendto::handoff
