#pragma once

// Inspections of the files the engine is given (kind by extension and content, PDF page count and
// encryption), the system version number, the remaining-time estimate of long work, photo dates
// and the UTF-8 cleaning of texts from other programs.

#include "EngineTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace qv::reg {

struct PdfAttribute {
    int64_t pageCount = 0;
    bool isEncrypted = false;
};
struct PdfAttributeSync {
    int64_t pageCount = 0;
    bool isEncrypted = false;
    bool isLocked = false; // encrypted and not unlocked
};

// "pdf", "jpg" or "jpeg" (any case) whose content is PDF, or JPEG / JPEG 2000; Unknow otherwise.
ImportFileType getFileType(const QString& filePath);
int64_t getPDFPageCount(const QString& filePath);
PdfAttribute getPDFAttribute(const QString& filePath);
PdfAttributeSync getPDFAttributeSync(const QString& filePath);
bool isPDFEncrypted(const QString& filePath);
// The file's type name as the system's type database gives it by name and content.
std::optional<QString> getUniformTypeId(const QString& filePath);

// major × 10000 + minor × 100 of the running system.
int64_t getOSVersionWithoutPatchVersion();
// "12" → 120000, "13.4.1" → 130400; 0 when the text starts with no number.
int64_t versionWithoutPatch(const QString& version);

// Seconds left, at least 1 while work remains; 0 when nothing is known yet.
int64_t getRestTime(int64_t step, int64_t restCount, int64_t totalMsecTime);

std::optional<QDateTime> getPhotoDateFromString(const QString& strDate);
// "yyyy:MM:dd HH:mm:ss": the date given, the time of day of the call.
QString getPhotoDateFromDate(const QDate& date);

std::optional<QString> convertStringWithUTF8(const std::optional<QString>& str);

} // namespace qv::reg
