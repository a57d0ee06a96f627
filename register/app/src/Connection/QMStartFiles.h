#pragma once

// The two start files of the quick menu, written into the scan's hand-over folder: the scan's
// information as the engine received it ("ScanInfoForQM.plist", the first launch argument) and a
// summary of the scan computed from its action records ("ScanResultForQM.plist", the second).

#include "TaskInfoScan.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace qv::reg {

// The keys of the summary.
namespace ScanResultForQMKeyName {
inline constexpr const char DeviceType[] = "DeviceType";
inline constexpr const char OspreyMode[] = "OspreyMode";
inline constexpr const char FirstContentDocType[] = "FirstContentDocType";
inline constexpr const char NotRegisterToDazu[] = "NotRegisterToDazu";
inline constexpr const char DocType[] = "DocType";
inline constexpr const char DocumentCount[] = "DocumentCount";
inline constexpr const char CardCount[] = "CardCount";
inline constexpr const char ReceiptCount[] = "ReceiptCount";
inline constexpr const char PhotoCount[] = "PhotoCount";
inline constexpr const char FileType[] = "FileType";
inline constexpr const char HasJPGFile[] = "HasJPGFile";
inline constexpr const char HasPDFFile[] = "HasPDFFile";
inline constexpr const char MaxFileSizeKB[] = "MaxFileSizeKB";
inline constexpr const char DeviceSerial[] = "DeviceSerial";
inline constexpr const char AEDevice[] = "AEDevice";
inline constexpr const char IsShowAI[] = "IsShowAI";
inline constexpr const char IsUseAI[] = "IsUseAI";
} // namespace ScanResultForQMKeyName

// The eleven entries of the summary.
QVariantMap scanResultForQM(const std::vector<ActionInfoScanPtr>& actionInfoList);
// Each writes its file into the folder (made when missing) atomically; its path, or none.
std::optional<QString> writeScanInfoFileForQM(const QString& saveFolder, const QVariantMap& scanInfo);
std::optional<QString> writeScanResultFileForQM(const QString& saveFolder,
                                                const std::vector<ActionInfoScanPtr>& actionInfoList);

} // namespace qv::reg
