#pragma once

// Which firmware file a run writes and what its name says: the version and locale of a file name,
// its form, the file's bytes, and the choice among the start file's path, the shipped files and the
// downloads.

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace qv::firmware {

inline constexpr uint32_t kNoFileVersion = 0xFFFFFFFF;

// The version code of a file name: the four characters starting eleven characters before the end
// of the upper-cased last path component, which must end in ".BIN" for the models with binary
// images and in ".MOT" for the others and have a letter as the version's second character;
// kNoFileVersion otherwise. The version text is handed back upper-cased.
uint32_t getFileVersion(const QString& path, int deviceType, QString* version);

// The locale of a file name: the last "_" part before the extension, upper-cased, when it is "JP"
// or "WW"; "JP" in every other case.
QString getLocaleFromFileName(const QString& path);

enum FirmFileForm { kFormBinary = 1, kFormSRecord = 2 };
// The form of a file by its extension (".BIN" or ".MOT", case ignored); false (form untouched) when
// the path has no "/", its name has fewer than five characters or another extension.
bool checkFileType(const QString& path, int* form);

// The whole file, or nothing when it cannot be read.
std::optional<QByteArray> loadSourceFileData(const QString& path);

// What the choice of the firmware file reads.
struct UpdateFileInputs {
    int deviceType = 0;
    QVariantMap startFile; // "UpdateMode", "FirmVer", "FirmPath", "DeviceConnectType"
    QVariantMap
        helperEntry; // the download helper's entry for the run's model ("downLoadStatus", "downLoadPath")
    bool wifiFlag = true;   // the wizard's network route flag
    QString bundledFolder;  // the shipped firmware folder; empty when there is none
    QString downloadFolder; // the firmware download folder; empty when there is none
};

// The firmware file to write, or an empty text when there is none (logged).
QString getUpdateFileName(const UpdateFileInputs& in);
// The sign file of the firmware file: every ".bin" replaced by ".sign"; empty when there is no
// firmware file.
QString getUpdateSignFileName(const UpdateFileInputs& in);

} // namespace qv::firmware
