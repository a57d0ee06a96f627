/*
 * Builds the nested map of a valid settings file: scan-wide values outside, and four per-kind
 * dictionaries inside that the same helper fills. A test takes the map, overrides or removes the
 * few keys it is about and writes the result out as a plist, so each case states just its
 * difference from a reading that succeeds.
 */
#pragma once

// A complete scan-settings dictionary as the scan daemon writes it, for tests.

#include <QVariantMap>

namespace qvh::fixtures {

// Optional keys such as RedEyeCorrection are left out on purpose of the defaults: tests add them
// when they need them.
inline QVariantMap imageParamDict(int fileFormat, int split = 0) {
    return {{"File Format", fileFormat},
            {"File Split", split},
            {"CompressQTbl", 389},
            {"Scan Mode", 1},
            {"Color Mode", 1},
            {"Resolution", 1},
            {"Mono Level", 0},
            {"Katamuki hosei", 1},
            {"Muki hosei", -1},
            {"Blank Skip", 1},
            {"Bleed Through", 0},
            {"Moji Kukiri", 0},
            {"Searchable", true},
            {"Searchable OCR Lang", 10},
            {"Get Title", 0},
            {"Scan Date Format", 0},
            {"Custom Title", "Scan"},
            {"OCR Lang", 10},
            {"Escan", false}};
}

// All four kinds get the same format and split; a test that needs one to differ replaces that
// entry. Value types matter as much as keys, since a Device Type given as text fails the reading.
inline QVariantMap scanSettingsDict(int deviceType = 16, int fileFormat = 1, int split = 0) {
    return {{"Device Type", deviceType},
            {"Confirm Mode", 0},
            {"Device Serial", "A01TEST"},
            {"Log Mode", 0},
            {"Delete File Mode", 0},
            {"Log Image Mode", 0},
            {"Save Folder", "/tmp"},
            {"Application", "Zove"},
            {"Dark Mode", 0},
            {"Connect Mode", 0},
            {"Lang ID", 10},
            {"Best Depth Function", 0},
            {"Long Paper Crop", 0},
            {"Document Mode", 1},
            {"Page Size", 0},
            {"Custom Paper Size Height", 297.0},
            {"Custom Paper Size Width", 210.0},
            {"A3 Process Mode", 0},
            {"A3 Page Size Composit", 0},
            {"A3 Page Size Crop", 0},
            {"A3 Auto Merge", 0},
            {"Book Mode", 0},
            {"Multi Crop", 0},
            {"Paper Type", 1},
            {"Locale Info", 10},
            {"Document Settings", imageParamDict(fileFormat, split)},
            {"Card Settings", imageParamDict(fileFormat, split)},
            {"Receipt Settings", imageParamDict(fileFormat, split)},
            {"Photo Settings", imageParamDict(fileFormat, split)},
            {"Remove Streak", 0},
            {"Contents Correct", 0}};
}

} // namespace qvh::fixtures
