#pragma once

// Scan-mode and image-correction codes of a document type and of a profile.
// Each enumeration lists its cases once, in declaration order, in its descriptor table.

#include "qv/profiles/QVEnumBase.h"

namespace qv::profiles {

enum class QVColorMode : qint64 {
    ColorMode_Auto = 1,
    ColorMode_FullColor = 2,
    ColorMode_WB = 3,
    ColorMode_Gray = 4,
    ColorMode_Mixed = 5,
};
template <> struct QVEnumTraits<QVColorMode> {
    static constexpr qint64 identifier = 26;
    static constexpr QVEnumCase<QVColorMode> cases[] = {
        {QVColorMode::ColorMode_Auto, "IDS_COLMODE_AUTO", "IDS_SCANVIEW_COLMODE_AUTO", "color_AUTO"},
        {QVColorMode::ColorMode_FullColor, "IDS_COLMODE_COLOR", "IDS_SCANVIEW_COLMODE_COLOR", "color"},
        {QVColorMode::ColorMode_WB, "IDS_COLMODE_BLACKANDWHRITE", "IDS_SCANVIEW_COLMODE_BLACKANDWHRITE",
         "mono"},
        {QVColorMode::ColorMode_Gray, "IDS_COLMODE_GRAY", "IDS_SCANVIEW_COLMODE_GRAY", "gray"},
        {QVColorMode::ColorMode_Mixed, "IDS_R_AUTO_TAMARACK", "IDS_R_AUTO_TAMARACK", "color_mixed"},
    };
};

enum class QVResolutions : qint64 {
    Resolutions_Low = 1,
    Resolutions_Normal = 2,
    Resolutions_High = 3,
    Resolutions_VeryHigh = 4,
    Resolutions_Auto = 5,
    Resolutions_Mixed = 6,
};
template <> struct QVEnumTraits<QVResolutions> {
    static constexpr qint64 identifier = 29;
    static constexpr QVEnumCase<QVResolutions> cases[] = {
        {QVResolutions::Resolutions_Low, "IDS_RESOLUTION_SLOW", "IDS_SCANVIEW_RESOLUTION_SLOW", "dpi_nml"},
        {QVResolutions::Resolutions_Normal, "IDS_RESOLUTION_SNORMAL", "IDS_SCANVIEW_RESOLUTION_SNORMAL",
         "dpi_f"},
        {QVResolutions::Resolutions_High, "IDS_RESOLUTION_SHIGH", "IDS_SCANVIEW_RESOLUTION_SHIGH", "dpi_sf"},
        {QVResolutions::Resolutions_VeryHigh, "IDS_RESOLUTION_SVERYHIGH", "IDS_SCANVIEW_RESOLUTION_SVERYHIGH",
         "dpi_ex"},
        {QVResolutions::Resolutions_Auto, "IDS_RESOLUTION_SAUTORESO", "IDS_SCANVIEW_RESOLUTION_SAUTORESO",
         "dpi_AUTO"},
        {QVResolutions::Resolutions_Mixed, "IDS_R_AUTO_TAMARACK", "IDS_R_AUTO_TAMARACK", "dpi_mixed"},
    };
};

enum class QVCompressQtbl : qint64 {
    CompressQTbl1 = 1,
    CompressQTbl2 = 2,
    CompressQTbl3 = 3,
    CompressQTbl4 = 4,
    CompressQTbl5 = 5,
};
template <> struct QVEnumTraits<QVCompressQtbl> {
    static constexpr qint64 identifier = 24;
    static constexpr QVEnumCase<QVCompressQtbl> cases[] = {
        {QVCompressQtbl::CompressQTbl1}, {QVCompressQtbl::CompressQTbl2}, {QVCompressQtbl::CompressQTbl3},
        {QVCompressQtbl::CompressQTbl4}, {QVCompressQtbl::CompressQTbl5},
    };
};

enum class QVMukiHoseiForDuplex : qint64 {
    MukiHoseiOFF = 0,
    MukiHoseiAuto = 1,
    Duplex_MukiHoseiCW90_RL = 5,
    Duplex_MukiHoseiCW90_UD = 2,
    Duplex_MukiHoseiCW180_RL = 3,
    Duplex_MukiHoseiCW180_UD = 6,
    Duplex_MukiHoseiCCW90_RL = 7,
    Duplex_MukiHoseiCCW90_UD = 4,
};
template <> struct QVEnumTraits<QVMukiHoseiForDuplex> {
    static constexpr qint64 identifier = 32;
    static constexpr QVEnumCase<QVMukiHoseiForDuplex> cases[] = {
        {QVMukiHoseiForDuplex::MukiHoseiOFF, "IDS_MUKIHOSEI_OFF", nullptr, "rotate_not"},
        {QVMukiHoseiForDuplex::MukiHoseiAuto, "IDS_MUKIHOSEI_AUTO", nullptr, "rotate_AUTO"},
        {QVMukiHoseiForDuplex::Duplex_MukiHoseiCW90_RL, "IDS_DUPLEX_MUKIHOSE_ICW_90_RL", nullptr,
         "rotate_right90"},
        {QVMukiHoseiForDuplex::Duplex_MukiHoseiCW90_UD, "IDS_DUPLEX_MUKIHOSE_ICW_90_UD", nullptr,
         "rotate_right90"},
        {QVMukiHoseiForDuplex::Duplex_MukiHoseiCW180_RL, "IDS_DUPLEX_MUKIHOSE_ICW_180_RL", nullptr,
         "rotate_180"},
        {QVMukiHoseiForDuplex::Duplex_MukiHoseiCW180_UD, "IDS_DUPLEX_MUKIHOSE_ICW_180_UD", nullptr,
         "rotate_180"},
        {QVMukiHoseiForDuplex::Duplex_MukiHoseiCCW90_RL, "IDS_DUPLEX_MUKIHOSE_ICCW_90_RL", nullptr,
         "rotate_left90"},
        {QVMukiHoseiForDuplex::Duplex_MukiHoseiCCW90_UD, "IDS_DUPLEX_MUKIHOSE_ICCW_90_UD", nullptr,
         "rotate_left90"},
    };
    static const char* titleFor(QVMukiHoseiForDuplex value, qint64 control);
};

enum class QVMukiHoseiForSimplex : qint64 {
    MukiHoseiOFF = 0,
    MukiHoseiAuto = 1,
    MukiHoseiCW90 = 5,
    MukiHoseiCW180 = 3,
    MukiHoseiCCW90 = 7,
};
template <> struct QVEnumTraits<QVMukiHoseiForSimplex> {
    static constexpr qint64 identifier = 65;
    static constexpr QVEnumCase<QVMukiHoseiForSimplex> cases[] = {
        {QVMukiHoseiForSimplex::MukiHoseiOFF, "IDS_MUKIHOSEI_OFF", nullptr, "rotate_not"},
        {QVMukiHoseiForSimplex::MukiHoseiAuto, "IDS_MUKIHOSEI_AUTO", nullptr, "rotate_AUTO"},
        {QVMukiHoseiForSimplex::MukiHoseiCW90, "IDS_MUKIHOSEI_CW90", nullptr, "rotate_right90"},
        {QVMukiHoseiForSimplex::MukiHoseiCW180, "IDS_MUKIHOSEI_CW180", nullptr, "rotate_180"},
        {QVMukiHoseiForSimplex::MukiHoseiCCW90, "IDS_MUKIHOSEI_CCW90", nullptr, "rotate_left90"},
    };
    static const char* titleFor(QVMukiHoseiForSimplex value, qint64 control);
};

enum class QVMMR2 : qint64 {
    MMR2_minus5 = -5,
    MMR2_minus4 = -4,
    MMR2_minus3 = -3,
    MMR2_minus2 = -2,
    MMR2_minus1 = -1,
    MMR2_0 = 0,
    MMR2_plus1 = 1,
    MMR2_plus2 = 2,
    MMR2_plus3 = 3,
    MMR2_plus4 = 4,
    MMR2_plus5 = 5,
};
template <> struct QVEnumTraits<QVMMR2> {
    static constexpr QVEnumCase<QVMMR2> cases[] = {
        {QVMMR2::MMR2_minus5}, {QVMMR2::MMR2_minus4}, {QVMMR2::MMR2_minus3}, {QVMMR2::MMR2_minus2},
        {QVMMR2::MMR2_minus1}, {QVMMR2::MMR2_0},      {QVMMR2::MMR2_plus1},  {QVMMR2::MMR2_plus2},
        {QVMMR2::MMR2_plus3},  {QVMMR2::MMR2_plus4},  {QVMMR2::MMR2_plus5},
    };
};

enum class QVHKatamukiHosei : qint64 {
    KatamukiHosei_OFF = 0,
    KatamukiHosei_ON = 1,
};
template <> struct QVEnumTraits<QVHKatamukiHosei> {
    static constexpr QVEnumCase<QVHKatamukiHosei> cases[] = {
        {QVHKatamukiHosei::KatamukiHosei_OFF},
        {QVHKatamukiHosei::KatamukiHosei_ON},
    };
};

enum class QVSkipBlankPage : qint64 {
    SkipBlankPage_OFF = 0,
    SkipBlankPage_ON = 1,
};
template <> struct QVEnumTraits<QVSkipBlankPage> {
    static constexpr QVEnumCase<QVSkipBlankPage> cases[] = {
        {QVSkipBlankPage::SkipBlankPage_OFF},
        {QVSkipBlankPage::SkipBlankPage_ON},
    };
};

enum class QVReduceBleedThrough : qint64 {
    ReduceBleedThrough_OFF = 0,
    ReduceBleedThrough_ON = 1,
};
template <> struct QVEnumTraits<QVReduceBleedThrough> {
    static constexpr QVEnumCase<QVReduceBleedThrough> cases[] = {
        {QVReduceBleedThrough::ReduceBleedThrough_OFF},
        {QVReduceBleedThrough::ReduceBleedThrough_ON},
    };
};

enum class QVBWBrightnessSetting : qint64 {
    BWBrightnessSetting_OFF = 0,
    BWBrightnessSetting_ON = 1,
};
template <> struct QVEnumTraits<QVBWBrightnessSetting> {
    static constexpr QVEnumCase<QVBWBrightnessSetting> cases[] = {
        {QVBWBrightnessSetting::BWBrightnessSetting_OFF},
        {QVBWBrightnessSetting::BWBrightnessSetting_ON},
    };
};

enum class QVAutoHosei : qint64 {
    AutoHosei_OFF = 0,
    AutoHosei_ON = 1,
};
template <> struct QVEnumTraits<QVAutoHosei> {
    static constexpr QVEnumCase<QVAutoHosei> cases[] = {
        {QVAutoHosei::AutoHosei_OFF},
        {QVAutoHosei::AutoHosei_ON},
    };
};

enum class QVRedEyeHosei : qint64 {
    RedEyeHosei_OFF = 0,
    RedEyeHosei_ON = 1,
};
template <> struct QVEnumTraits<QVRedEyeHosei> {
    static constexpr QVEnumCase<QVRedEyeHosei> cases[] = {
        {QVRedEyeHosei::RedEyeHosei_OFF},
        {QVRedEyeHosei::RedEyeHosei_ON},
    };
};

enum class QVFadingHosei : qint64 {
    FadingHosei_OFF = 0,
    FadingHosei_ON = 1,
};
template <> struct QVEnumTraits<QVFadingHosei> {
    static constexpr QVEnumCase<QVFadingHosei> cases[] = {
        {QVFadingHosei::FadingHosei_OFF},
        {QVFadingHosei::FadingHosei_ON},
    };
};

enum class QVReduceStraightLine : qint64 {
    ReduceStraightLine_OFF = 0,
    ReduceStraightLine_ON = 1,
};
template <> struct QVEnumTraits<QVReduceStraightLine> {
    static constexpr QVEnumCase<QVReduceStraightLine> cases[] = {
        {QVReduceStraightLine::ReduceStraightLine_OFF},
        {QVReduceStraightLine::ReduceStraightLine_ON},
    };
};

enum class QVMulticrop : qint64 {
    Multicrop_OFF = 0,
    Multicrop_ON = 1,
};
template <> struct QVEnumTraits<QVMulticrop> {
    static constexpr QVEnumCase<QVMulticrop> cases[] = {
        {QVMulticrop::Multicrop_OFF},
        {QVMulticrop::Multicrop_ON},
    };
};

enum class QVPreCorrection : qint64 {
    PreCorrection_OFF = 0,
    PreCorrection_ON = 1,
};
template <> struct QVEnumTraits<QVPreCorrection> {
    static constexpr QVEnumCase<QVPreCorrection> cases[] = {
        {QVPreCorrection::PreCorrection_OFF},
        {QVPreCorrection::PreCorrection_ON},
    };
};

enum class QVHighQualityImage : qint64 {
    HighQualityImage_OFF = 0,
    HighQualityImage_ON = 1,
};
template <> struct QVEnumTraits<QVHighQualityImage> {
    static constexpr QVEnumCase<QVHighQualityImage> cases[] = {
        {QVHighQualityImage::HighQualityImage_OFF},
        {QVHighQualityImage::HighQualityImage_ON},
    };
};

enum class QVCheckGlazePaper : qint64 {
    CheckGlazePaper_OFF = 0,
    CheckGlazePaper_ON = 1,
};
template <> struct QVEnumTraits<QVCheckGlazePaper> {
    static constexpr QVEnumCase<QVCheckGlazePaper> cases[] = {
        {QVCheckGlazePaper::CheckGlazePaper_OFF},
        {QVCheckGlazePaper::CheckGlazePaper_ON},
    };
};

enum class QVPaperTiltCorrection : qint64 {
    PaperTiltCorrection_OFF = 0,
    PaperTiltCorrection_ON = 1,
};
template <> struct QVEnumTraits<QVPaperTiltCorrection> {
    static constexpr QVEnumCase<QVPaperTiltCorrection> cases[] = {
        {QVPaperTiltCorrection::PaperTiltCorrection_OFF},
        {QVPaperTiltCorrection::PaperTiltCorrection_ON},
    };
};

} // namespace qv::profiles
