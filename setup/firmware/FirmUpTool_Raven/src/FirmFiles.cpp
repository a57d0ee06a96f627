/*
 * Chooses the firmware image for a scanner and reads what its name tells. getUpdateFileName weighs
 * the start file's entries, the bundled images, the download helper's result and the download
 * folder, and answers a path; getUpdateSignFileName derives the sign file's path from that answer.
 * The other functions take a path and give its version code, locale, form or bytes. No state is
 * kept between calls, and failures come back as return values: an empty path, kNoFileVersion,
 * false or nullopt.
 */
#include "qv/firmware/FirmFiles.h"

#include "qv/firmware/FirmCommon.h"
#include "qv/plist/QtPlist.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace qv::firmware {

namespace {

// Decides the extension getFileVersion accepts: ".BIN" for these models, ".MOT" for every other
// type.
bool binaryImageModel(int type) {
    switch (type) {
    case kDevRaven:
    case kDevKestrel:
    case kDevCondor:
    case kDevRobin:
    case kDevFalcon:
    case kDevPlover:
    case kDevHarrier:
    case kDevMerlin:
        return true;
    default:
        return false;
    }
}

QString lastComponent(const QString& path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// A missing key gives 0, so a start file without "UpdateMode" goes through the search, and one
// without "DeviceConnectType" counts as USB.
int integerOf(const QVariantMap& map, const char* key) {
    return int(qv::plist::variantAsInteger(map.value(QLatin1String(key))).value_or(0));
}

// The type is tested first because toString() would also turn a number into text.
QString textOf(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

constexpr char kShippedHarrier[] = "Harrier_0V00.bin";
constexpr char kShippedPlover[] = "Plover_0M00_JP.bin";
constexpr char kShippedRobin[] = "Robin-1_BF00.bin";

QString shipped(const UpdateFileInputs& in, const char* name) {
    if (in.bundledFolder.isEmpty()) return QString();
    QString folder = in.bundledFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QLatin1String(name);
}

bool exists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

uint32_t getFileVersion(const QString& path, int deviceType, QString* version) {
    const QString name = lastComponent(path).toUpper();
    if (name.size() < 9) return kNoFileVersion;
    const QLatin1String extension(binaryImageModel(deviceType) ? ".BIN" : ".MOT");
    if (!name.endsWith(extension)) return kNoFileVersion;
    // The version starts eleven characters before the end; a shorter name has none.
    if (name.size() < 11) return kNoFileVersion;
    // Eleven covers the version (4), a suffix such as "_JP" (3) and the extension (4):
    // "PLOVER_0M00_JP.BIN" has 18 characters, so the four from index 7 are "0M00".
    const QString v = name.mid(name.size() - 11, 4);
    // Written before the checks below, so the text can be set although kNoFileVersion is returned.
    if (version) *version = v;
    const QChar second = v.at(1);
    if (second < QLatin1Char('A') || second > QLatin1Char('Z')) return kNoFileVersion;
    uint32_t code = 0;
    // One byte per character, the first highest: "0M00" becomes 0x304D3030. A character above 0xFF
    // would spill into its neighbour's byte.
    for (const QChar c : v) {
        if (c.unicode() > 0xFF) return kNoFileVersion;
        code = code << 8 | c.unicode();
    }
    return code;
}

QString getLocaleFromFileName(const QString& path) {
    const QString base = QFileInfo(lastComponent(path)).completeBaseName();
    const int underscore = base.lastIndexOf(QLatin1Char('_'));
    if (underscore >= 0) {
        const QString last = base.mid(underscore + 1).toUpper();
        if (last == QLatin1String("JP") || last == QLatin1String("WW")) return last;
    }
    // Reached without a known suffix too: "Harrier_0V00.bin" ends in "0V00" and counts as "JP".
    return QStringLiteral("JP");
}

// Needs a path with a slash; a bare file name is refused. `form` is written only on success.
bool checkFileType(const QString& path, int* form) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return false;
    const QString name = path.mid(slash + 1);
    if (name.size() < 5) return false;
    const QString extension = name.right(4).toUpper();
    int found = 0;
    if (extension == QLatin1String(".BIN")) found = kFormBinary;
    if (extension == QLatin1String(".MOT")) found = kFormSRecord;
    if (!found) return false;
    if (form) *form = found;
    return true;
}

// An empty file gives an empty array, not nullopt, so callers must test the two apart.
std::optional<QByteArray> loadSourceFileData(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return data;
}

QString getUpdateFileName(const UpdateFileInputs& in) {
    const int mode = integerOf(in.startFile, "UpdateMode");
    const QString firmPath = textOf(in.startFile, "FirmPath");
    const QString firmVer = textOf(in.startFile, "FirmVer");
    const bool usb = integerOf(in.startFile, "DeviceConnectType") == 0 || !in.wifiFlag;
    const int type = in.deviceType;

    // Modes 1 and 2 take the start file's path as it stands, without testing that the file exists.
    if (mode == 1 || mode == 2) return firmPath;
    // Mode 3 never falls back to a download: other models, or no bundled folder, give an empty
    // path.
    if (mode == 3) {
        QString path;
        if (type == kDevPlover) path = shipped(in, kShippedPlover);
        if (type == kDevRobin) path = shipped(in, kShippedRobin);
        if (type == kDevHarrier) path = shipped(in, kShippedHarrier);
        if (!path.isEmpty() && type != kDevHarrier) FIRMLOG(0, "getUpdateFileName: update from local file");
        return path;
    }
    // A bundled image is used only when "FirmVer" names its version and the file is there;
    // otherwise the search goes on below.
    if (type == kDevPlover && usb && firmVer == QLatin1String("0M00") &&
        exists(shipped(in, kShippedPlover))) {
        FIRMLOG(0, "getUpdateFileName: update from local file");
        return shipped(in, kShippedPlover);
    }
    if (type == kDevRobin && usb && firmVer == QLatin1String("BF00") && exists(shipped(in, kShippedRobin))) {
        FIRMLOG(0, "getUpdateFileName: update from local file");
        return shipped(in, kShippedRobin);
    }
    if (type == kDevHarrier && firmVer == QLatin1String("0V00") && exists(shipped(in, kShippedHarrier)))
        return shipped(in, kShippedHarrier);
    // If the helper's status is not 2 or its file is gone, the download folder decides.
    if ((type == kDevHarrier || type == kDevMerlin) && integerOf(in.helperEntry, "downLoadStatus") == 2) {
        const QString downloaded = textOf(in.helperEntry, "downLoadPath");
        if (exists(downloaded)) return downloaded;
    }
    if (in.downloadFolder.isEmpty()) {
        FIRMLOG(kFirmErrGeneral, "Application Support Folder Not Found");
        return QString();
    }
    const QString name = lastComponent(firmPath);
    if (name.isEmpty()) return QString();
    // Only the name of "FirmPath" is kept, and the file's existence is not tested here.
    return in.downloadFolder + QLatin1Char('/') + name;
}

QString getUpdateSignFileName(const UpdateFileInputs& in) {
    QString path = getUpdateFileName(in);
    if (path.isEmpty()) return QString();
    return path.replace(QLatin1String(".bin"), QLatin1String(".sign"), Qt::CaseSensitive);
}

} // namespace qv::firmware
