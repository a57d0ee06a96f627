#pragma once

#include "qv/defaults/StoredPassword.h"

// What the engine reads of the settings other programs keep: the home application's settings and
// a scan's settings; and the cutting of titles for file names.

#include "EngineTypes.h"
#include "FileNames.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace qv::reg {

// <preferences>/jp.co.quelt.QuvindraDazuSetting.plist as a dictionary; absent when missing or unreadable.
std::optional<QVariantMap> getPreferencesForQuvindraDazuSetting();
// The folder plug-in's own settings (<preferences>/jp.co.quelt.Quvindra.Quvindra.DirSavePlugin.plist).
std::optional<QVariantMap> getPreferencesForDirSavePlugin();

int64_t getOCRLanguageFromSettingFile(QVContentType contentType);
DazuFolderType getFolderTypeFromSettingFile();
bool isNeedFeedback();
// The scan settings' "OCR Lang" of the content kind's group; 99 when missing.
int64_t getOCRLanguageFromScanSettingFile(QVContentType contentType, const QString& settingFilePath);

// The content's ScanResultInfo.plist in the store's content folder; absent for an empty
// identifier or an unreadable file.
std::optional<QVariantMap> getScanResultInfo(const QString& contentID);
QString scanResultInfoPath(const QString& contentID);

// The PDF password stored with a scan; "" when there is none. With isNeedDecrypt the stored text
// is deciphered with the suite's stored-password key ("" when that fails).
QString getPswInfo(const QString& settingPath, const std::optional<QString>& contentID, int64_t contentType,
                   bool isNeedDecrypt);
QString getPswInfoWithDic(const std::optional<QVariantMap>& scanSetting,
                          const std::optional<QString>& contentID, int64_t contentType, bool isNeedDecrypt);
// The key passwords are stored under and their decipherment are the defaults layer's.
using qv::aes256Decrypt;
using qv::openStoredPassword;
using qv::storedPasswordKey;
inline constexpr char kStoredPasswordKeySetting[] = "StoredPasswordKey";
QString sharedSettingsDomain();

// The engine's bundle information (Info.plist among its resources).
QString engineBundleInfoPath();
// "RemoveWorkingPath"; true when missing or not a number.
bool needRemoveWorkingPath();
// The home application's version from <QuvindraDazuMainPath>/Contents/info.plist; "0.0.0" when
// it cannot be read.
QString getQvDazuVersion();

} // namespace qv::reg
