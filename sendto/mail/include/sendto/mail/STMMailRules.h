#pragma once

// The mail send's limits, name checks and sizes: plain functions over the file list, used by the
// plug-in's entry, its window and its tests.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace qv::sendto::mail {

// Result codes of the plug-in (32-bit, as the send flow passes them up).
inline constexpr uint32_t kResultNoFiles = 0xF0000001u;
inline constexpr int32_t kResultOverLimits = -1309;
inline constexpr uint32_t kNameTooLong = 0xF0010002u;
inline constexpr uint32_t kNameEmpty = 0xF0010003u;
inline constexpr uint32_t kNameSystemSymbol = 0xF0010004u;
inline constexpr uint32_t kCopyRootNotWritable = 0xF0010005u;
inline constexpr uint32_t kNameTooLongOutside = 0xF0010006u;
inline constexpr uint32_t kNoSupportedTool = 0x1000002u;
inline constexpr int32_t kCopyFailed = 273;
inline constexpr int32_t kScriptFailed = -3;
inline constexpr int32_t kNoFilesGiven = -50;

inline constexpr int kMaxFileCount = 999;   // 1000 files or more are refused
inline constexpr int kMaxTotalMiB = 20;     // 20 MiB or more are refused
inline constexpr int kMaxNameLength = 100;  // UTF-16 units, serial reserve included
inline constexpr int kMaxNameOutside = 251; // decomposed units, files kept outside the library

// Sum of the files' byte sizes in whole MiB (rounded down); a file that cannot be read counts 0.
uint64_t getFilesSize(const QStringList& paths);

enum class LimitCheck { Within, TooMany, TooLarge };
LimitCheck checkFileLimits(const QStringList& paths);

// The serial reserve in use for a name check of `fileCount` files (see the source).
int serialReserve(int givenReserve, int fileCount);
// 0, or one of the name codes above.
uint32_t checkFileNameIsAvailable(const QString& name, int givenReserve, int fileCount,
                                  bool notRegisterToHome);
// The message key of a name code (row edit or serial naming) and the number it is formatted with.
QString nameCodeMessageKey(uint32_t code, bool serialNaming);
int nameCodeNumber(uint32_t code);

// The serial number format for a digit-count index: an underscore and index + 1 digits.
QString serialName(const QString& baseName, int number, int digitIndex);

// One file's size in thousands of bytes, -1 when it cannot be read; the total in MB of 10^6 bytes.
int32_t getFileSize(const QString& path);
float totalFileSizeMB(const QStringList& paths);
QString formatTotalSize(float megabytes); // "#,##0.00"

// The first pair of equal display names, or -1.
int firstDuplicateName(const QStringList& displayNames);

// The display name with its extension left out.
QString baseNameOf(const QString& displayName);

} // namespace qv::sendto::mail
