#pragma once

// Profile data for the scanners that take settings as JSON: one zip archive, one compact JSON
// document per entry. Built and read in memory; reading takes only the known entry names and caps
// their size.

#include <QByteArray>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>

namespace qv::config::QVCommonFunc {

// The entries a profile archive may hold, and the largest entry read.
inline constexpr char kProfileEntry[] = "profile.json";
inline constexpr char kInfoEntry[] = "info.json";
inline constexpr int64_t kMaxProfileEntrySize = 4 * 1024 * 1024;

// Each dictionary with a name at the same index becomes an entry. 0, or 0xF0000001.
uint32_t convertProfileDataToZipData(const QVariantList& documents, const QStringList& names,
                                     QByteArray* zip);
// Fills `out` with "profile.json" and "info.json" from the archive; other entries are ignored.
// 0, or 0xF0000001 for a damaged archive, an entry that is too large or not a JSON object.
uint32_t convertZipDataToProfileData(QVariantMap* out, const QByteArray& zip);

} // namespace qv::config::QVCommonFunc
