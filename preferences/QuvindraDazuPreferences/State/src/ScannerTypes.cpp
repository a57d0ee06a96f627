/*
 * Translates between scanner types, device types and model names through one table, and reads two
 * status files of the wizard. The table position is the scanner type, which makes the order of its
 * rows part of the contract for all three lookups. The status readers share readStatusFile, and
 * each then checks the types of the values it needs before it answers.
 */
#include "qv/preferences/state/ScannerTypes.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>

#include <array>

namespace qv::preferences {

namespace {

// A row holds no scanner type: the row at index i belongs to type i + 1. Inserting or moving a row
// would renumber the types after it.
struct Model {
    qint64 deviceType;
    const char* name;
};
// In the order of the cloud scanner types 1 to 12.
constexpr std::array<Model, 12> kModels{{{32, "Robin"},
                                         {16, "Raven"},
                                         {17, "Falcon"},
                                         {23, "Heroni"},
                                         {30, "Finch"},
                                         {31, "Finchi"},
                                         {40, "Osprey"},
                                         {18, "Kestrel"},
                                         {19, "Condor"},
                                         {50, "Plover"},
                                         {51, "Harrier"},
                                         {52, "Merlin"}}};
// Also the device type of a real row, "Falcon", so getting it back does not show that the scanner
// type was known.
constexpr qint64 kFallbackDeviceType = 17;

// A status file of the wizard's folder as a dictionary; none (with a line naming the file) when it
// is missing or cannot be read. The file is only read.
struct StatusFile {
    QString path;
    QVariantMap content;
};
// The path comes back with the content because readFirmUpStatusPlist hands it on to its caller.
std::optional<StatusFile> readStatusFile(const char* file) {
    const std::string support = qv::paths::applicationSupportDir();
    if (support.empty()) {
        QVLOG_ERROR("appSupportPath error");
        return std::nullopt;
    }
    const QString path =
        QString::fromStdString(support) + QLatin1String(PATH_QUVINDRA_DAZU_WIZARD) + QLatin1String(file);
    if (!QFileInfo::exists(path)) {
        // The first character of the file constant is skipped in the message, so the constant must
        // not be empty.
        QVLOG_ERROR("Get %s file path failed.", file + 1);
        return std::nullopt;
    }
    QString error;
    const QVariant content = qv::plist::readPlist(path, &error);
    // Covers an unreadable file as well as a readable one whose top level is not a dictionary; in
    // the second case the error text may say nothing.
    if (content.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("the status file %s cannot be read: %s", qUtf8Printable(path), qUtf8Printable(error));
        return std::nullopt;
    }
    return StatusFile{path, content.toMap()};
}

} // namespace

// The name must match exactly, including case: "Finch" gives 5 and "Finchi" gives 6. Zero means no
// match, which is why the types start at 1.
qint64 getQCScannerType(const QString& modelName) {
    for (size_t i = 0; i < kModels.size(); ++i)
        if (modelName == QLatin1String(kModels[i].name)) return qint64(i + 1);
    return 0;
}

qint64 getQCScannerType(qint64 deviceType) {
    for (size_t i = 0; i < kModels.size(); ++i)
        if (kModels[i].deviceType == deviceType) return qint64(i + 1);
    return 0;
}

// Type 8 reads index 7 and gives 18. Types 0 and 13 are outside the table and give the fallback,
// so the range check must come before the index is formed.
qint64 getDeviceType(qint64 scannerType) {
    if (scannerType < 1 || scannerType > qint64(kModels.size())) return kFallbackDeviceType;
    return kModels[size_t(scannerType - 1)].deviceType;
}

bool isDazuSupportDevice(qint64 deviceType) {
    return getQCScannerType(deviceType) != 0;
}

// Returns true with the status file's path when the file names a version and a firmware path and
// that version differs from the given one. The versions are compared as text for equality, so
// neither counts as newer or older.
std::pair<bool, QString> readFirmUpStatusPlist(const QString& firmVer) {
    const auto status = readStatusFile(PLIST_FILE_FIRMUPDATE);
    if (!status) return {false, QString()};
    const QVariant version = status->content.value(QLatin1String(KEY_FIRMVER));
    const QVariant firmware = status->content.value(QLatin1String(KEY_FIRMPATH));
    if (version.typeId() != QMetaType::QString || version.toString().isEmpty() ||
        firmware.typeId() != QMetaType::QString || firmware.toString().isEmpty())
        return {false, QString()};
    // The scanner carries that firmware already.
    if (version.toString() == firmVer) return {false, QString()};
    return {true, status->path};
}

// True just for an integer 0 under the key. A missing file, a missing key or a value of another
// type gives false.
bool isLauchWizardApp() {
    const auto status = readStatusFile(PLIST_FILE_CONNECTWIZARD);
    if (!status) return false;
    const QVariant skip = status->content.value(QLatin1String(KEY_SKIPWIZARD));
    return qv::plist::variantIsInteger(skip) && skip.toLongLong() == 0;
}

} // namespace qv::preferences
