/*
 * Builds stored profiles as nested maps for the tests to load or merge. A profile holds common
 * keys beside a "Configs" list with one record for each document type from 1 to 4. Tests start
 * from the defaults, lay common values over them, then pass the result on to change a single
 * record, and read records back by document type. Everything is passed on by value, so variants
 * made from one profile do not affect each other.
 */
#pragma once

// A complete stored profile as the home application writes one: cut sheets, automatic page size,
// documents in colour PDF with recognition, and the application settings a test adds.

#include "QVProfileChk/QVProfileChk.h"

#include <QVariantList>

namespace qv::profilechk::testing {

// The defaults differ by type: documents use file format 1 and the others 2, photos (4) are not
// searchable, and receipts (3) take language code 1000 where the others take 1.
inline QVariantMap storedConfig(int docType) {
    return {{"DocType", docType},
            {"EScanMode", 0},
            {"BW Brightness Setting", 0},
            {"Button Defination", 1},
            {"Color Mode", 1},
            {"Document mode", 0},
            {"File Format", docType == 1 ? 1 : 2},
            {"File Split", 0},
            {"File name head", "Scan"},
            {"File naming method", 1},
            {"Katamuki Hosei", 1},
            {"MMR2", 0},
            {"Muki Hosei", 1},
            {"PDFLagOcr", docType == 3 ? 1000 : 1},
            {"PDFSearchable", docType == 4 ? 0 : 1},
            {"QTbl", 3},
            {"Reduce Bleed Through", 0},
            {"Resolutions", 5},
            {"Skip Blank Page", 1},
            {"Split Page Number", 1},
            {"TypFNUseDate", 1},
            {"TypFNUseTime", 1},
            {"TypFNDateFormat", 0},
            {"File index digits", 3},
            {"Use File index digits", 1},
            {"PaperLagOcr", docType == 3 ? 1000 : 1},
            {"AutoHosei", 0},
            {"RedEyeHosei", 0},
            {"FadingHosei", 0},
            {"SavePassword2", 0},
            {"TextOCRMethod", 3},
            {"DocModeValue", 1}};
}

// Overrides replace whole top-level values and are not checked, so a test can plant a bad value or
// a key the defaults lack. To change something inside a record, use withConfig.
inline QVariantMap storedProfile(const QVariantMap& overrides = {}) {
    QVariantMap p{{"Application ID", 51},
                  {"NotRegisterToDazu", 0},
                  {"Pre Correction", 0},
                  {"Book Divide Type", 0},
                  {"Multi crop", 0},
                  {"Paper Type", 1},
                  {"Document Unite", 0},
                  {"Page Size Code", 0},
                  {"CS Page Size Code", 1},
                  {"CS Process Mode", 1},
                  {"CS Sepa Page Size Code", 1},
                  {"Continue Scan", 0},
                  {"Continue Scan For ReturnPath", 0},
                  {"AutoScan", 0},
                  {"RPP", 0},
                  {"Destination", 0},
                  {"DocType", 0},
                  {"First TimesScan Interval", 4},
                  {"Save Folder", "/tmp"},
                  {"Mixed Paper Size Scan With Multifeed", 2},
                  {"ProfileID", "0123456789abcdef0123456789abcdef"},
                  {"ProfileIcon", "001"},
                  {"Osprey ContinueScan Mode", 0},
                  {"Osprey ContinueScan Setting", 0},
                  {"Osprey StartScan Setting", 0},
                  {"Second TimesScan Interval", 4},
                  {"Setting Name", "Documents"},
                  {"HighQualityImage", 0},
                  {"Dark Mode", 0},
                  {"ReduceStraightLine", 0},
                  {"Contents Correction Setting", 0},
                  {"Contents Correction Type", 1},
                  {"LongPageSizeScan", 0},
                  {"Paper Tilt Correction", 1},
                  {"Fixed Position Unite", 0},
                  {"Document Unite Position", 2},
                  {"UseAISettings", 0}};
    p.insert("Configs", QVariantList{storedConfig(1), storedConfig(2), storedConfig(3), storedConfig(4)});
    // The overrides go in last so that they win over the defaults, including the list of records.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        p.insert(it.key(), it.value());
    return p;
}

// Records are found by their DocType, not by position, and the first match counts. An unknown type
// gives an empty map, whose values then read as empty or 0.
inline QVariantMap configOf(const QVariantMap& profile, int docType) {
    for (const QVariant& c : profile.value("Configs").toList())
        if (c.toMap().value("DocType").toInt() == docType) return c.toMap();
    return {};
}

// Other records stay untouched, and a document type that is not in the list leaves the profile
// unchanged.
inline QVariantMap withConfig(QVariantMap profile, int docType, const QVariantMap& values) {
    QVariantList configs = profile.value("Configs").toList();
    for (QVariant& c : configs) {
        QVariantMap m = c.toMap();
        if (m.value("DocType").toInt() != docType) continue;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            m.insert(it.key(), it.value());
        // toMap gave a copy, so the changed record must be put back into the list, and the list,
        // also a copy, into the profile below. Without either step the change is lost.
        c = m;
    }
    profile.insert("Configs", configs);
    return profile;
}

} // namespace qv::profilechk::testing
