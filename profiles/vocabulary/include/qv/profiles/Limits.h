/*
 * Holds text lengths, number ranges, page-size limits and the free-space threshold as compile-time
 * constants, with small constexpr predicates that test a number against them. The interval and
 * page checks go through inRange, so both ends of a range are allowed. For an export,
 * volumeFreeBytes yields an optional byte count, which has to hold a value before it can be passed
 * to isEnoughForProfileExport.
 */
#pragma once

// Limits and defaults shared by the profile windows, the rules engine and profile export.

#include <QString>

#include <cstdint>
#include <optional>

namespace qv::profiles {

// Longest text of each profile field.
inline constexpr qint64 MAXLENGTH_SETTINGNAME = 32;
inline constexpr qint64 MAXLENGTH_EXPLANATION = 1000;
inline constexpr qint64 MAXLENGTH_FILENAMEHEAD = 64;
inline constexpr qint64 MAXLENGTH_FILENAMEHEADFORNOTREGISTERTOHOME = 251;
// One less than the limit above, so a head of 251 passes there and is too long here; the two
// limits cannot be exchanged.
inline constexpr qint64 MAXLENGTH_OFFICEFILENAMEHEADFORNOTREGISTERTOHOME = 250;
inline constexpr qint64 MAXLENGTH_SAVEFOLDERPATH = 180;
inline constexpr qint64 MAXLENGTH_USERNAME = 63;
inline constexpr qint64 MAXLENGTH_PASSWORD = 64;
inline constexpr qint64 MAXLENGTH_DOMAIN = 63;
inline constexpr qint64 MAXLENGTH_SAVEFOLDERPATHFORNP = 384;
inline constexpr qint64 MAXLENGTH_FILENAMEHEADFORNP = 40;
inline constexpr qint64 MAXLENGTH_FOLDERPATHFORNP = 201;
inline constexpr qint64 MAXLENGTH_SERVERHOSTFORNP = 64;

// Ranges (inclusive) and defaults of profile numbers.
inline constexpr qint64 MINVALUE_FIRSTTIMESSCANINTERVAL = 1;
inline constexpr qint64 MAXVALUE_FIRSTTIMESSCANINTERVAL = 10;
inline constexpr qint64 DEFAULT_VALUE_FIRSTTIMESSCANINTERVAL = 4;
// The second interval may be 0 while the first starts at 1, so 0 passes
// isSecondTimesScanIntervalValid and fails isFirstTimesScanIntervalValid.
inline constexpr qint64 MINVALUE_SECONDTIMESSCANINTERVAL = 0;
inline constexpr qint64 MAXVALUE_SECONDTIMESSCANINTERVAL = 10;
inline constexpr qint64 DEFAULT_VALUE_SECONDTIMESSCANINTERVAL = 4;
inline constexpr qint64 MINVALUE_SPLITPAGENUMBER = 1;
inline constexpr qint64 MAXVALUE_SPLITPAGENUMBER = 999;
inline constexpr qint64 DEFAULT_VALUE_SPLITPAGENUMBER = 1;

// Gives false for each value if minimum is greater than maximum, because no number can meet both
// conditions.
constexpr bool inRange(qint64 value, qint64 minimum, qint64 maximum) {
    return value >= minimum && value <= maximum;
}
constexpr bool isFirstTimesScanIntervalValid(qint64 v) {
    return inRange(v, MINVALUE_FIRSTTIMESSCANINTERVAL, MAXVALUE_FIRSTTIMESSCANINTERVAL);
}
constexpr bool isSecondTimesScanIntervalValid(qint64 v) {
    return inRange(v, MINVALUE_SECONDTIMESSCANINTERVAL, MAXVALUE_SECONDTIMESSCANINTERVAL);
}
// 1 and 999 pass, 0 and 1000 do not.
constexpr bool isSplitPageNumberValid(qint64 v) {
    return inRange(v, MINVALUE_SPLITPAGENUMBER, MAXVALUE_SPLITPAGENUMBER);
}

// Custom page-size limits, as decimal strings (the values of the limit dictionaries).
inline constexpr const char DEFAULT_WIDTH_MM_Gannet[] = "297";
// Millimetre and inch limits are separate, shortened texts, not exact conversions: 210 mm is about
// 8.268 inches but stands as 8.26, and 17 inches is 431.8 mm against 432. Check a size against the
// limits of its own unit.
inline constexpr const char DEFAULT_HEIGHT_MM_Gannet[] = "210";
inline constexpr const char MIN_WIDTH_MM_Gannet[] = "25.4";
inline constexpr const char MAX_WIDTH_MM_Gannet[] = "432";
inline constexpr const char MIN_HEIGHT_MM_Gannet[] = "25.4";
inline constexpr const char MAX_HEIGHT_MM_Gannet[] = "300";
inline constexpr const char DEFAULT_WIDTH_INCH_Gannet[] = "11.69";
inline constexpr const char DEFAULT_HEIGHT_INCH_Gannet[] = "8.26";
inline constexpr const char MIN_WIDTH_INCH_Gannet[] = "1";
inline constexpr const char MAX_WIDTH_INCH_Gannet[] = "17";
inline constexpr const char MIN_HEIGHT_INCH_Gannet[] = "1";
inline constexpr const char MAX_HEIGHT_INCH_Gannet[] = "11.81";

// The defaults are upright here, 210 by 297, where the Gannet ones lie sideways, 297 by 210.
inline constexpr const char DEFAULT_WIDTH_MM_SIMP[] = "210";
inline constexpr const char DEFAULT_HEIGHT_MM_SIMP[] = "297";
inline constexpr const char MIN_WIDTH_MM_SIMP[] = "25.4";
inline constexpr const char MAX_WIDTH_MM_SIMP[] = "216";
inline constexpr const char MIN_HEIGHT_MM_SIMP[] = "25.4";
inline constexpr const char MAX_HEIGHT_MM_SIMP[] = "360";
inline constexpr const char DEFAULT_WIDTH_INCH_SIMP[] = "8.26";
inline constexpr const char DEFAULT_HEIGHT_INCH_SIMP[] = "11.69";
inline constexpr const char MIN_WIDTH_INCH_SIMP[] = "1";
inline constexpr const char MAX_WIDTH_INCH_SIMP[] = "8.5";
inline constexpr const char MIN_HEIGHT_INCH_SIMP[] = "1";
inline constexpr const char MAX_HEIGHT_INCH_SIMP[] = "14.17";

// Differs from the SIMP set only in the minimums: 50.8 mm or 2 inches in place of 25.4 mm or 1
// inch.
inline constexpr const char DEFAULT_WIDTH_MM_DUP[] = "210";
inline constexpr const char DEFAULT_HEIGHT_MM_DUP[] = "297";
inline constexpr const char MIN_WIDTH_MM_DUP[] = "50.8";
inline constexpr const char MAX_WIDTH_MM_DUP[] = "216";
inline constexpr const char MIN_HEIGHT_MM_DUP[] = "50.8";
inline constexpr const char MAX_HEIGHT_MM_DUP[] = "360";
inline constexpr const char DEFAULT_WIDTH_INCH_DUP[] = "8.26";
inline constexpr const char DEFAULT_HEIGHT_INCH_DUP[] = "11.69";
inline constexpr const char MIN_WIDTH_INCH_DUP[] = "2";
inline constexpr const char MAX_WIDTH_INCH_DUP[] = "8.5";
inline constexpr const char MIN_HEIGHT_INCH_DUP[] = "2";
inline constexpr const char MAX_HEIGHT_INCH_DUP[] = "14.17";

// Free space, in MiB, the volume of a profile export or import needs.
inline constexpr qint64 MINFREESIZE_PROFILEEXPORT = 10;
inline constexpr qint64 CurrentProfileVersion = 7;
inline constexpr qint64 AIProfileVersion = 8;
inline constexpr qint64 TUTORIAL_ALL_COUNT = 6;
inline constexpr qint64 TUTORIAL_ALL_COUNT_NEW = 7;

// Whether `freeBytes` is enough for a profile export.
constexpr bool isEnoughForProfileExport(std::uint64_t freeBytes) {
    // The threshold is 10 * 1048576 = 10485760 bytes, and exactly that many is enough. The cast
    // comes before the multiplication, so both sides of the comparison are unsigned 64-bit
    // numbers.
    return freeBytes >= std::uint64_t(MINFREESIZE_PROFILEEXPORT) * 1048576u;
}
// The bytes an unprivileged user may still write on the volume of `path`, or nothing when the
// volume cannot be asked.
std::optional<std::uint64_t> volumeFreeBytes(const QString& path);

} // namespace qv::profiles
