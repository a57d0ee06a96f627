/*
 * Builds the plist dictionary that describes a finished scan and writes it to the caller's path or
 * to a newly created temporary file; it also merges settings into an extension application's
 * preferences file and claims numbered settings folders. The dictionary is assembled in memory
 * from the profile before any file is touched. File names from callers pass one bare-name check
 * before they are joined to a folder. The resolution functions form a chain: a removal mask
 * becomes a list of codes, the list may be narrowed to v-ozav codes, and one code is picked from
 * it.
 */
#include "ExtAppFiles.h"

#include "ResidentUtils.h"

#include "QVApplicationProfileController.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::resident {

namespace {

// A missing key and a value that does not convert to a number both give 0, so callers cannot tell
// either from a stored 0.
int valueOf(const QVariantMap& map, const char* key) {
    return map.value(QLatin1String(key)).toInt();
}

// Sets each target key to the value of its source key (0 when missing).
void copyKeys(QVariantMap& out, const QVariantMap& from,
              std::initializer_list<std::pair<const char*, const char*>> keys) {
    for (const auto& [target, source] : keys)
        out.insert(QLatin1String(target), valueOf(from, source));
}

bool inList(int id, std::initializer_list<int> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The order of the tests matters: 50 to 52 are taken out first, so the second test sees only 30
// and up. For example, 29 and 51 give 1, 35 gives 2, and 45 and 53 give 3.
int scannerType(int hw) {
    if (hw < 30 || (hw >= 50 && hw <= 52)) return 1;
    if (hw <= 39) return 2;
    return 3;
}

// Translates one settings group of the profile into result-file keys. An empty group still yields
// every key, with Duplex 0, ScanMode 99, ColorMode 1, FileFormat 1 and 0 for the copied ones.
QVariantMap documentTypeKeys(const QVariantMap& group) {
    const int resolution = valueOf(group, "Resolutions");
    const int color = valueOf(group, "Color Mode");
    // Values outside the known set fall to a default instead of being passed on: resolution 5 or a
    // missing one becomes 99, colour 4 becomes 5, and colours other than 2, 3 and 4 become 1.
    QVariantMap out{
        {QStringLiteral("Duplex"), valueOf(group, "Button Defination") == 1 ? 1 : 0},
        {QStringLiteral("ScanMode"), resolution >= 1 && resolution <= 4 ? resolution : 99},
        {QStringLiteral("ColorMode"), color == 2 || color == 3 ? color : (color == 4 ? 5 : 1)},
        {QStringLiteral("FileFormat"), valueOf(group, "File Format") == 2 ? 0 : 1},
    };
    copyKeys(out, group,
             {
                 {"ColorConv", "Document mode"},
                 {"MonoBrightness", "MMR2"},
                 {"ContentsDeskew", "Katamuki Hosei"},
                 {"BlankCheck", "Skip Blank Page"},
                 {"DirCorrection", "Muki Hosei"},
                 {"ReduceBT", "Reduce Bleed Through"},
                 {"FileSize", "QTbl"},
                 {"ScanType", "EScanMode"},
             });
    return out;
}

bool writeXml(const QString& path, const QVariantMap& map) {
    return qv::plist::writePlist(path, map, qv::plist::Format::Xml);
}

// A new "ScanResult_<yyyyMMddHHmmss>[_NNN].plist" in the extension temporary folder, created
// exclusively so that two scans of one second never share a file.
QString newTemporaryResultFile(const QByteArray& data) {
    const std::string runtime = qv::paths::runtimeDir();
    if (runtime.empty()) return {};
    const QString folder =
        QString::fromStdString(runtime) + QStringLiteral("/Quelt/Quvindra/Quvindra Manager/Extension/temp");
    if (GenerateFolderAsPath(folder) != 0) return {};
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    for (int n = 0; n < 1000; ++n) {
        const QString name =
            n == 0 ? QStringLiteral("ScanResult_%1.plist").arg(stamp)
                   : QStringLiteral("ScanResult_%1_%2.plist").arg(stamp).arg(n, 3, 10, QLatin1Char('0'));
        const QString path = folder + u'/' + name;
        // O_EXCL makes the existence test and the creation one step, so a second process cannot
        // take the same name in between. Mode 0600 keeps the file private to the user.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Only a taken name is worth another number; other errors, such as a missing permission,
        // would most likely repeat for each name.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return {};
        qsizetype done = 0;
        // write may accept fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from the count already written.
        while (done < data.size()) {
            const ssize_t w = ::write(fd, data.constData() + done, size_t(data.size() - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += w;
        }
        ::close(fd);
        // Only a complete file is handed out; a partly written one is removed so that no reader
        // finds a truncated plist.
        if (done == data.size()) return path;
        ::unlink(QFile::encodeName(path).constData());
        return {};
    }
    // Reached when the plain name and the suffixes _001 to _999 are all taken within one second's
    // stamp.
    return {};
}

} // namespace

// Builds an INFO section about the device and the launching application, then four scan sections,
// one for each document type. Only SCAN also carries the profile-wide paper and book keys.
QVariantMap scanResultDictionary(const ScanResultInput& in) {
    const QVariantMap& p = in.profile;
    QVariantMap info{{QStringLiteral("FileDesc"), QStringLiteral("QUELTFILELISTFORMAT")},
                     {QStringLiteral("Version"), QStringLiteral("1.0")}};
    if (!in.appSettingPath.isEmpty()) info.insert(QStringLiteral("AppSetting"), in.appSettingPath);
    const int app = valueOf(p, "Application ID");
    info.insert(QStringLiteral("LaunchMode"), app == 9999 || app == 10000 ? 1 : 0);
    if (!in.scannerName.isEmpty()) info.insert(QStringLiteral("ScannerName"), in.scannerName);
    info.insert(QStringLiteral("ScannerType"), scannerType(in.hardwareType));
    info.insert(QStringLiteral("TotalPaperCount"), in.totalPaperCount);
    // The callback can change state outside this function, so it is called at one place only;
    // without a callback the count is 0.
    info.insert(QStringLiteral("TotalPageCount"), in.totalPageCount ? in.totalPageCount() : 0);
    // The two application tests overlap without being equal: 202 gets a ProfileID although it is
    // outside this range, 403 to 406 get a ProfileID but no device keys, and 200 gets the device
    // keys but no ProfileID.
    const bool suiteApp = app == 9999 || app == 10000 || (app >= 401 && app <= 412);
    const QString profileId = p.value(QStringLiteral("ProfileID")).toString();
    if ((suiteApp || app == 202) && !profileId.isEmpty()) info.insert(QStringLiteral("ProfileID"), profileId);
    if (inList(app, {200, 202, 401, 402, 9999, 10000}) || (app >= 407 && app <= 412)) {
        info.insert(QStringLiteral("AEDevice"), in.aeDevice);
        info.insert(QStringLiteral("ConnectMode"), in.connectMode);
    }

    static const char* const groups[] = {"Document Settings", "Card Settings", "Receipt Settings",
                                         "Photo Settings"};
    static const char* const sections[] = {"SCAN", "SCANCARD", "SCANRECEIPT", "SCANPHOTO"};
    QVariantMap scan;
    const int paper = valueOf(p, "Page Size Code");
    // Codes 10 to 13 move up by one in the result file, so 10 is written as 11; other codes stay
    // as they are.
    scan.insert(QStringLiteral("PaperSize"), paper >= 10 && paper <= 13 ? paper + 1 : paper);
    switch (valueOf(p, "Paper Type")) {
    case 2:
        scan.insert(QStringLiteral("Book"), 1);
        break;
    case 1:
        scan.insert(QStringLiteral("Book"), 0);
        break;
    // A profile without a paper type also lands here, since a missing value reads as 0. Book
    // correction wins when both corrections are on, and with neither the Book key is left out.
    case 0:
        if (in.bookPreCorrection == 1)
            scan.insert(QStringLiteral("Book"), 2);
        else if (in.multiPreCorrection == 1)
            scan.insert(QStringLiteral("Book"), 3);
        break;
    default:
        break;
    }
    copyKeys(scan, p,
             {
                 {"MultiCrop", "Multi crop"},
                 {"BookDivideType", "Book Divide Type"},
                 {"AutoComposite", "Document Unite"},
                 {"ContentCorrection", "Contents Correction Setting"},
                 {"DarkMode", "Dark Mode"},
                 {"DocMode", "DocType"},
                 {"ReduceStraightLine", "ReduceStraightLine"},
             });

    QVariantMap out{{QStringLiteral("INFO"), info}};
    for (int type = 0; type < 4; ++type) {
        // The paper and book keys seed the first section only. The two key sets have no name in
        // common, so the inserts below overwrite nothing.
        QVariantMap section = type == 0 ? scan : QVariantMap();
        const QVariantMap keys = documentTypeKeys(p.value(QLatin1String(groups[type])).toMap());
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
            section.insert(it.key(), it.value());
        out.insert(QLatin1String(sections[type]), section);
    }
    return out;
}

int createScanResultFile(QString* path, const ScanResultInput& input) {
    if (!path) return kExtAppFileFailure;
    // Built before the target is examined, so the page-count callback runs even when the write
    // then fails.
    const QVariantMap result = scanResultDictionary(input);
    const QFileInfo target(*path);
    // An existing folder commits the call to the caller's path: a failure there is reported and
    // does not fall back to the temporary folder. An empty path goes straight to the temporary
    // file.
    if (!path->isEmpty() && target.absoluteDir().exists()) {
        if (!QFileInfo(target.absolutePath()).isWritable() || !writeXml(*path, result)) {
            QVLOG_ERROR("cannot write the scan result file in %s", qUtf8Printable(target.absolutePath()));
            return kExtAppFileFailure;
        }
        return 0;
    }
    const QString made = newTemporaryResultFile(qv::plist::toPlistData(result, qv::plist::Format::Xml));
    if (made.isEmpty()) {
        QVLOG_ERROR("cannot write the scan result file in the temporary folder");
        return kExtAppFileFailure;
    }
    *path = made;
    return 0;
}

// Guards names that are joined to a folder, so that they cannot lead out of it. NUL is refused as
// well, because system calls would end the name there.
bool isBareFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != u"." &&
           name != u"..";
}

QString appSettingsRoot() {
    const std::string support = qv::paths::applicationSupportDir();
    if (support.empty()) return {};
    return QString::fromStdString(support) + QStringLiteral("/Quelt/Quvindra/Quvindra Zove/AppSettings");
}

QString takeUnusedAppSettingsFolder() {
    const QString root = appSettingsRoot();
    if (root.isEmpty() || GenerateFolderAsPath(root) != 0) return {};
    // mkdir both tests and claims a number, so two callers cannot get the same folder. If 00001
    // and 00002 exist, 00003 is made; an error other than an existing name ends the search.
    for (int n = 1; n <= 99999; ++n) {
        const QString name = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
        if (::mkdir(QFile::encodeName(root + u'/' + name).constData(), 0700) == 0) return name;
        if (errno != EEXIST) return {};
    }
    return {};
}

// Builds the path only; neither the folder nor the file is checked for existence or created.
QString appSettingFilePath(const QString& appSettingsFolder, const QString& bundleId) {
    if (!isBareFileName(appSettingsFolder) || !isBareFileName(bundleId)) return {};
    const QString root = appSettingsRoot();
    if (root.isEmpty()) return {};
    return root + u'/' + appSettingsFolder + u'/' + bundleId + QStringLiteral(".AppSettings.plist");
}

int supportedInterfaceVersion() {
    const QString home = qv::config::ExtAppEnvironment::system().homeApplicationFolder();
    const QVariant version = home.isEmpty()
                                 ? QVariant()
                                 : qv::plist::readPlist(home + QStringLiteral("/Contents/Info.plist"))
                                       .toMap()
                                       .value(QStringLiteral("SupportIFVersion"));
    // A missing home folder, file or key leaves an invalid variant, whose conversion fails like
    // that of a non-numeric value; all of these give 10.
    bool ok = false;
    const int v = version.toInt(&ok);
    return ok ? v : 10;
}

bool isNeedUpdateProgram(const QVariantMap* appProfile, int supportedVersion) {
    if (!appProfile) return supportedVersion <= 0;
    const QVariant version =
        appProfile->value(QStringLiteral("Info")).toMap().value(QStringLiteral("IFVersion"));
    if (!version.isValid()) return supportedVersion <= 0;
    // Equal versions need no update: with 10 supported, a profile asking for 10 gives false and
    // one asking for 11 gives true.
    return supportedVersion < version.toLongLong();
}

bool extAppTakesSettings(const QVariantMap& extAppProfile, const QVariantMap& extAppInfo) {
    const bool typeOne = extAppInfo.value(QStringLiteral("Application Type")).toInt() == 1;
    const QString settingFile = extAppProfile.value(QStringLiteral("settingFile")).toString();
    // An application of another type qualifies only by naming a settings file; the bundle tests
    // below apply to both kinds.
    if (!typeOne && settingFile.isEmpty()) return false;
    const QString bundle = extAppInfo.value(QStringLiteral("Application Bundle")).toString();
    if (bundle.isEmpty()) return false;
    for (const char* program :
         {"HandOffSharePointOnline", "HandOffTeams", "HandOffApp", "HandOffOneNote", "HandOffNotion"})
        if (bundle == QLatin1String(qv::kSuitePrefix) + u'.' + QLatin1String(program)) return false;
    return true;
}

int writeExtAppSettingFile(const QString& settingFile, const QVariantMap& quvindraSettings) {
    if (!isBareFileName(settingFile)) {
        QVLOG_WARN("setting file name %s refused: not a bare file name", qUtf8Printable(settingFile));
        // The unsigned constant does not fit a signed int and arrives as -1073741823, so callers
        // must compare with the same cast.
        return int(kExtAppPathUnavailable);
    }
    const std::string prefs = qv::paths::preferencesDir();
    if (prefs.empty() || GenerateFolderAsPath(QString::fromStdString(prefs)) != 0)
        return int(kExtAppPathUnavailable);
    const QString path = QString::fromStdString(prefs) + u'/' + settingFile;
    // The file is read first so that keys written by others survive. Content that is missing or is
    // not a dictionary starts as an empty map, and the file then holds just the two keys set here.
    const QVariant existing = qv::plist::readPlist(path);
    QVariantMap settings = existing.typeId() == QMetaType::QVariantMap ? existing.toMap() : QVariantMap();
    settings.insert(QStringLiteral("Quvindra Settings"), quvindraSettings);
    settings.insert(QStringLiteral("LaunchMode"), qint32(4));
    return writeXml(path, settings) ? 0 : kExtAppFileFailure;
}

// ---- v-ozav mode and resolution codes

QVariantList getResolutionCodeArrayByRemoveScanMode(int mask) {
    QVariantList codes;
    if (mask >= 31) {
        QVLOG_WARN("para iRemoveScanMode is not correct.");
        return codes;
    }
    if (!(mask & 1)) codes << 5;
    for (int code = 1; code <= 4; ++code)
        if (!(mask & (1 << code))) codes << code;
    return codes;
}

// Filters the general list and keeps its order, so 2 comes before 3 when both remain.
QVariantList getResolutionCodeArrayByRemoveScanModeForEScan(int mask) {
    QVariantList codes;
    for (const QVariant& c : getResolutionCodeArrayByRemoveScanMode(mask))
        if (isResolutionCodeSupportEScan(c.toInt())) codes << c;
    return codes;
}

namespace {
// The wanted code is used if it is still allowed, otherwise the first in the list; the fallback
// serves only an empty list.
int useResolution(const QVariantList& codes, int wanted, int fallback) {
    if (codes.isEmpty()) return fallback;
    return codes.contains(wanted) ? wanted : codes.first().toInt();
}
} // namespace

int getUseResolutionCodeByConfig(int mask, int wanted) {
    // A mask of 31 leaves no code: the list's own check logs it.
    if (mask > 31) {
        QVLOG_WARN("para iRemoveScanMode is not correct.");
        return 5;
    }
    // With mask 0 a wanted 3 is kept and a wanted 9 becomes 5. With mask 1 code 5 is gone, so a
    // wanted 5 becomes 1.
    return useResolution(getResolutionCodeArrayByRemoveScanMode(mask), wanted, 5);
}

int getUseResolutionCodeByConfigForEScan(int mask, int wanted) {
    if (mask > 31) {
        QVLOG_WARN("para iRemoveScanMode is not correct.");
        return 2;
    }
    // Mask 4 removes code 2, so a wanted 2 becomes 3. Mask 12 removes both usable codes, so the
    // fallback 2 is returned.
    return useResolution(getResolutionCodeArrayByRemoveScanModeForEScan(mask), wanted, 2);
}

bool isResolutionCodeSupportEScan(int code) {
    return code == 2 || code == 3;
}

bool isAppSupportEScanForPreApp(int applicationId) {
    return (applicationId >= 51 && applicationId <= 55) || applicationId == 57;
}

// Application 0 and ids 100 to 199 qualify without a lookup. Ids 200 to 299 depend on the
// callback, and without one they do not qualify; ids outside these ranges are refused.
bool checkAppWhetherSupportEScan(int applicationId,
                                 const std::function<std::pair<QString, int>(int)>& extAppOf) {
    if (applicationId == 0 || (applicationId >= 100 && applicationId <= 199)) return true;
    if (applicationId < 200 || applicationId > 299 || !extAppOf) return false;
    const auto [bundle, eScanMode] = extAppOf(applicationId);
    const QString prefix = QLatin1String(qv::kSuitePrefix) + u'.';
    // These suite programs qualify by bundle identifier whatever mode their profile names; the
    // others need mode 1.
    for (const char* app : {"QuvindraOrganizer", "Quvindra.PrintSendApp", "Quvindra.MobileSendApp"})
        if (!bundle.isEmpty() && bundle == prefix + QLatin1String(app)) return true;
    return eScanMode == 1;
}

} // namespace qv::resident
