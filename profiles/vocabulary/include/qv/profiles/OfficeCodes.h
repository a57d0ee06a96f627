/*
 * Defines the Office conversion options as 64-bit integer codes and gives each enumeration a
 * QVEnumTraits specialisation, so template code can reach an option's cases from its type alone.
 * The on/off options hold just the value in their rows, while the two image quality options add a
 * string key for each case and a numeric identifier. The tables are constexpr, so they are fixed
 * at compile time and need no set-up call. A specialisation must be visible before code first uses
 * the traits of its type, and placing it directly under the enumeration keeps that order.
 */
#pragma once

// Office-document conversion option codes.
// Each enumeration lists its cases once, in declaration order, in its descriptor table.

#include "qv/profiles/QVEnumBase.h"

namespace qv::profiles {

// OFF is 0, so a value-initialised option is OFF. A scoped enumeration does not convert to bool by
// itself: compare with WordFileSplit_ON, or cast to qint64 first. The same holds for the other
// on/off types below.
enum class QVWordFileSplit : qint64 {
    WordFileSplit_OFF = 0,
    WordFileSplit_ON = 1,
};
template <> struct QVEnumTraits<QVWordFileSplit> {
    // The array takes its length from the rows. An enumerator added above without a row here still
    // builds but is absent from the table, so change the two together.
    static constexpr QVEnumCase<QVWordFileSplit> cases[] = {
        {QVWordFileSplit::WordFileSplit_OFF},
        {QVWordFileSplit::WordFileSplit_ON},
    };
};

enum class QVWordFileSetting : qint64 {
    WordFileSetting_OFF = 0,
    WordFileSetting_ON = 1,
};
template <> struct QVEnumTraits<QVWordFileSetting> {
    static constexpr QVEnumCase<QVWordFileSetting> cases[] = {
        {QVWordFileSetting::WordFileSetting_OFF},
        {QVWordFileSetting::WordFileSetting_ON},
    };
};

enum class QVWordKeepLines : qint64 {
    WordKeepLines_OFF = 0,
    WordKeepLines_ON = 1,
};
template <> struct QVEnumTraits<QVWordKeepLines> {
    static constexpr QVEnumCase<QVWordKeepLines> cases[] = {
        {QVWordKeepLines::WordKeepLines_OFF},
        {QVWordKeepLines::WordKeepLines_ON},
    };
};

enum class QVWordKeepTextColor : qint64 {
    WordKeepTextColor_OFF = 0,
    WordKeepTextColor_ON = 1,
};
template <> struct QVEnumTraits<QVWordKeepTextColor> {
    static constexpr QVEnumCase<QVWordKeepTextColor> cases[] = {
        {QVWordKeepTextColor::WordKeepTextColor_OFF},
        {QVWordKeepTextColor::WordKeepTextColor_ON},
    };
};

enum class QVWordHighLightError : qint64 {
    WordHighLightError_OFF = 0,
    WordHighLightError_ON = 1,
};
template <> struct QVEnumTraits<QVWordHighLightError> {
    static constexpr QVEnumCase<QVWordHighLightError> cases[] = {
        {QVWordHighLightError::WordHighLightError_OFF},
        {QVWordHighLightError::WordHighLightError_ON},
    };
};

enum class QVWordKeepImages : qint64 {
    WordKeepImages_OFF = 0,
    WordKeepImages_ON = 1,
};
template <> struct QVEnumTraits<QVWordKeepImages> {
    static constexpr QVEnumCase<QVWordKeepImages> cases[] = {
        {QVWordKeepImages::WordKeepImages_OFF},
        {QVWordKeepImages::WordKeepImages_ON},
    };
};

enum class QVExcelFileSplit : qint64 {
    ExcelFileSplit_OFF = 0,
    ExcelFileSplit_ON = 1,
};
// The on/off traits declare no identifier, and an explicit specialisation takes nothing over from
// the primary template. Code that names QVEnumTraits<QVExcelFileSplit>::identifier therefore does
// not build.
template <> struct QVEnumTraits<QVExcelFileSplit> {
    static constexpr QVEnumCase<QVExcelFileSplit> cases[] = {
        {QVExcelFileSplit::ExcelFileSplit_OFF},
        {QVExcelFileSplit::ExcelFileSplit_ON},
    };
};

enum class QVExcelFileSetting : qint64 {
    ExcelFileSetting_OFF = 0,
    ExcelFileSetting_ON = 1,
};
template <> struct QVEnumTraits<QVExcelFileSetting> {
    static constexpr QVEnumCase<QVExcelFileSetting> cases[] = {
        {QVExcelFileSetting::ExcelFileSetting_OFF},
        {QVExcelFileSetting::ExcelFileSetting_ON},
    };
};

enum class QVExcelTableSetting : qint64 {
    ExcelTableSetting_OFF = 0,
    ExcelTableSetting_ON = 1,
};
template <> struct QVEnumTraits<QVExcelTableSetting> {
    static constexpr QVEnumCase<QVExcelTableSetting> cases[] = {
        {QVExcelTableSetting::ExcelTableSetting_OFF},
        {QVExcelTableSetting::ExcelTableSetting_ON},
    };
};

enum class QVPPTFileSplit : qint64 {
    PPTFileSplit_OFF = 0,
    PPTFileSplit_ON = 1,
};
template <> struct QVEnumTraits<QVPPTFileSplit> {
    static constexpr QVEnumCase<QVPPTFileSplit> cases[] = {
        {QVPPTFileSplit::PPTFileSplit_OFF},
        {QVPPTFileSplit::PPTFileSplit_ON},
    };
};

enum class QVPPTFileSetting : qint64 {
    PPTFileSetting_OFF = 0,
    PPTFileSetting_ON = 1,
};
template <> struct QVEnumTraits<QVPPTFileSetting> {
    static constexpr QVEnumCase<QVPPTFileSetting> cases[] = {
        {QVPPTFileSetting::PPTFileSetting_OFF},
        {QVPPTFileSetting::PPTFileSetting_ON},
    };
};

// The numbers match QVWordKeepLines, but the types are distinct, so a Word option cannot be
// assigned to or compared with this one without a cast.
enum class QVPPTKeepLines : qint64 {
    PPTKeepLines_OFF = 0,
    PPTKeepLines_ON = 1,
};
template <> struct QVEnumTraits<QVPPTKeepLines> {
    static constexpr QVEnumCase<QVPPTKeepLines> cases[] = {
        {QVPPTKeepLines::PPTKeepLines_OFF},
        {QVPPTKeepLines::PPTKeepLines_ON},
    };
};

enum class QVPPTKeepImages : qint64 {
    PPTKeepImages_OFF = 0,
    PPTKeepImages_ON = 1,
};
template <> struct QVEnumTraits<QVPPTKeepImages> {
    static constexpr QVEnumCase<QVPPTKeepImages> cases[] = {
        {QVPPTKeepImages::PPTKeepImages_OFF},
        {QVPPTKeepImages::PPTKeepImages_ON},
    };
};

// The numbers rise as quality falls, from High at 0 to Low at 2. A test such as quality >=
// WordImageQuality_Middle therefore selects Middle and Low, not High.
enum class QVWordImageQuality : qint64 {
    WordImageQuality_High = 0,
    WordImageQuality_Middle = 1,
    WordImageQuality_Low = 2,
};
template <> struct QVEnumTraits<QVWordImageQuality> {
    static constexpr qint64 identifier = 109;
    static constexpr QVEnumCase<QVWordImageQuality> cases[] = {
        {QVWordImageQuality::WordImageQuality_High, "IDS_R_OFFICEIMAGEQUALITY_HIGH"},
        {QVWordImageQuality::WordImageQuality_Middle, "IDS_R_OFFICEIMAGEQUALITY_MIDDLE"},
        {QVWordImageQuality::WordImageQuality_Low, "IDS_R_OFFICEIMAGEQUALITY_LOW"},
    };
};

enum class QVPPTImageQuality : qint64 {
    PPTImageQuality_High = 0,
    PPTImageQuality_Middle = 1,
    PPTImageQuality_Low = 2,
};
template <> struct QVEnumTraits<QVPPTImageQuality> {
    static constexpr qint64 identifier = 121;
    // These are the same three string keys as in the Word table. A renamed key has to change in
    // both, and a key alone does not tell which option it came from; the identifiers, 109 and 121,
    // do differ.
    static constexpr QVEnumCase<QVPPTImageQuality> cases[] = {
        {QVPPTImageQuality::PPTImageQuality_High, "IDS_R_OFFICEIMAGEQUALITY_HIGH"},
        {QVPPTImageQuality::PPTImageQuality_Middle, "IDS_R_OFFICEIMAGEQUALITY_MIDDLE"},
        {QVPPTImageQuality::PPTImageQuality_Low, "IDS_R_OFFICEIMAGEQUALITY_LOW"},
    };
};

} // namespace qv::profiles
