#pragma once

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

int64_t getOCRLanguageFromSettingFile(QVContentType contentType);
DazuFolderType getFolderTypeFromSettingFile();
bool isNeedFeedback();
// The scan settings' "OCR Lang" of the content kind's group; 99 when missing.
int64_t getOCRLanguageFromScanSettingFile(QVContentType contentType, const QString& settingFilePath);

} // namespace qv::reg
