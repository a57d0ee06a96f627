/*
 * Gives scan settings fixed numeric codes and pairs them at compile time with the string keys that
 * belong to them. Template code that knows the enumeration type reaches its rows through the
 * matching traits specialisation, so it can walk or search a setting without a switch for that
 * type. Rows are filled by position: the value first, then up to five strings, with nullptr
 * holding a place that is skipped. Some traits add an identifier, and two declare a titleFor that
 * also takes a control. The custom page size keys differ in pairing with text instead of a number.
 */
#pragma once

// Paper size, feed, continuous-scan, scan-side and document-mode codes.
// Each enumeration lists its cases once, in declaration order, in its descriptor table.

#include "qv/profiles/QVEnumBase.h"

namespace qv::profiles {

// Values 0 to 13 equal their row index in the table, but Custom is 99 and sits in row 14. Do not
// turn an index into a code by casting: 14 would give a value that no enumerator has. Search the
// rows for the value instead.
enum class QVPageSizeCode : qint64 {
    PageSizeCode_Auto = 0,
    PageSizeCode_A4 = 1,
    PageSizeCode_A5 = 2,
    PageSizeCode_A6 = 3,
    PageSizeCode_B5 = 4,
    PageSizeCode_B6 = 5,
    PageSizeCode_PostCard = 6,
    PageSizeCode_BusinessCard = 7,
    PageSizeCode_Letter = 8,
    PageSizeCode_Legal = 9,
    PageSizeCode_AutoECO = 10,
    PageSizeCode_A3 = 11,
    PageSizeCode_B4 = 12,
    PageSizeCode_DoubleLetter = 13,
    PageSizeCode_Custom = 99,
};
template <> struct QVEnumTraits<QVPageSizeCode> {
    // The identifiers in this header are all different from one another. Keep a new one unique as
    // well, since two enumerations with the same number could not be told apart by it.
    static constexpr qint64 identifier = 28;
    // Auto to Legal fill the first and the fifth string. AutoECO, A3, B4 and DoubleLetter have a
    // null first string and carry only the fifth, and Custom sets no string at all. A reader of
    // the first string must therefore expect null: the A3 row, for example, yields nullptr there
    // and "IDS_PAGESZCODE_A3Gannet" in the fifth place. The three nullptr entries between them
    // must stay, or the last key would move into an earlier place.
    static constexpr QVEnumCase<QVPageSizeCode> cases[] = {
        {QVPageSizeCode::PageSizeCode_Auto, "IDS_PAGESZCODE_AUTO", nullptr, nullptr, nullptr,
         "IDS_PAGESZCODE_AUTOMAXAREA"},
        {QVPageSizeCode::PageSizeCode_A4, "IDS_PAGESZCODE_A4", nullptr, nullptr, nullptr,
         "IDS_PAGESZCODE_A4Gannet"},
        {QVPageSizeCode::PageSizeCode_A5, "IDS_PAGESZCODE_A5", nullptr, nullptr, nullptr,
         "IDS_PAGESZCODE_A5Gannet"},
        {QVPageSizeCode::PageSizeCode_A6, "IDS_PAGESZCODE_A6", nullptr, nullptr, nullptr,
         "IDS_PAGESZCODE_A6Gannet"},
        {QVPageSizeCode::PageSizeCode_B5, "IDS_PAGESZCODE_B5", nullptr, nullptr, nullptr,
         "IDS_PAGESZCODE_B5Gannet"},
        {QVPageSizeCode::PageSizeCode_B6, "IDS_PAGESZCODE_B6", nullptr, nullptr, nullptr,
         "IDS_PAGESZCODE_B6Gannet"},
        {QVPageSizeCode::PageSizeCode_PostCard, "IDS_PAGESZCODE_POSTCARD", nullptr, nullptr, nullptr,
         "IDS_PAGESZCODE_POSTCARDGannet"},
        {QVPageSizeCode::PageSizeCode_BusinessCard, "IDS_PAGESZCODE_BUSINESSCARD", nullptr, nullptr, nullptr,
         "IDS_PAGESZCODE_BUSINESSCARDGannet"},
        {QVPageSizeCode::PageSizeCode_Letter, "IDS_PAGESZCODE_LETTER", nullptr, nullptr, nullptr,
         "IDS_PAGESZCODE_LETTERGannet"},
        {QVPageSizeCode::PageSizeCode_Legal, "IDS_PAGESZCODE_LEGAL", nullptr, nullptr, nullptr,
         "IDS_PAGESZCODE_LEGALGannet"},
        {QVPageSizeCode::PageSizeCode_AutoECO, nullptr, nullptr, nullptr, nullptr, "IDS_PAGESZCODE_AUTOECO"},
        {QVPageSizeCode::PageSizeCode_A3, nullptr, nullptr, nullptr, nullptr, "IDS_PAGESZCODE_A3Gannet"},
        {QVPageSizeCode::PageSizeCode_B4, nullptr, nullptr, nullptr, nullptr, "IDS_PAGESZCODE_B4Gannet"},
        {QVPageSizeCode::PageSizeCode_DoubleLetter, nullptr, nullptr, nullptr, nullptr,
         "IDS_PAGESZCODE_DOUBLELETTERGannet"},
        {QVPageSizeCode::PageSizeCode_Custom},
    };
    // The control is passed along with the value because a row can hold two different titles, so a
    // page size alone does not settle which text applies. The result is a raw pointer with no
    // length attached.
    static const char* titleFor(QVPageSizeCode value, qint64 control);
};

// These numbers are not those of QVPageSizeCode, so convert case by case and never cast between
// the two. A3, B4 and DoubleLetter are 11, 12 and 13 there but 18, 19 and 20 here, while Auto is 0
// there and 1 here. Zero names no case in this type.
enum class QVCSPageSizeCode : qint64 {
    CSPageSzCodeAuto = 1,
    CSPageSzCodeDoubleLetter = 20,
    CSPageSzCodeA3 = 18,
    CSPageSzCodeB4 = 19,
};
template <> struct QVEnumTraits<QVCSPageSizeCode> {
    static constexpr qint64 identifier = 20;
    // The rows follow declaration order, not numeric order: the values run 1, 20, 18, 19. A binary
    // search by value would go wrong here, and so would using the value as an index, since 18 lies
    // far beyond the four rows.
    static constexpr QVEnumCase<QVCSPageSizeCode> cases[] = {
        {QVCSPageSizeCode::CSPageSzCodeAuto, "IDS_CS_PAGESZCODE_AUTO"},
        {QVCSPageSizeCode::CSPageSzCodeDoubleLetter, "IDS_CS_PAGESZCODE_DOUBLELETTER"},
        {QVCSPageSizeCode::CSPageSzCodeA3, "IDS_CS_PAGESZCODE_A3"},
        {QVCSPageSizeCode::CSPageSzCodeB4, "IDS_CS_PAGESZCODE_B4"},
    };
};

// CSPageSzCodeAuto is also an enumerator of QVCSPageSizeCode; the scoped types keep the two names
// apart. Both are 1, but A3 is 2 here and 18 there, so a raw number has to be read with the right
// type. The Auto rows also use different keys, the one here ending in AUTO2.
enum class QVCSSepaPageSizeCode : qint64 {
    CSPageSzCodeAuto = 1,
    CSSepaPageSzA3 = 2,
};
template <> struct QVEnumTraits<QVCSSepaPageSizeCode> {
    static constexpr qint64 identifier = 21;
    static constexpr QVEnumCase<QVCSSepaPageSizeCode> cases[] = {
        {QVCSSepaPageSizeCode::CSPageSzCodeAuto, "IDS_CS_PAGESZCODE_AUTO2"},
        {QVCSSepaPageSizeCode::CSSepaPageSzA3, "IDS_CS_SEPAPAGESZ_A3"},
    };
};

// Counting starts at 1, so a value-initialised variable holds 0, which is neither Unite nor Crop.
// Set it explicitly before looking up its row.
enum class QVCSProcessMode : qint64 {
    CSProcessMode_Unite = 1,
    CSProcessMode_Crop = 2,
};
template <> struct QVEnumTraits<QVCSProcessMode> {
    static constexpr qint64 identifier = 19;
    static constexpr QVEnumCase<QVCSProcessMode> cases[] = {
        {QVCSProcessMode::CSProcessMode_Unite, "IDS_CS_PROCUNITE"},
        {QVCSProcessMode::CSProcessMode_Crop, "IDS_CS_PROCCROP"},
    };
};

// Zero is inch, so an unset value reads as inches, not millimetres. This order is the reverse of
// the key enumeration below, where the Mm keys come before the Inch keys.
enum class QVPageSizeUnit : qint64 {
    PageSizeUnit_inch = 0,
    PageSizeUnit_mm = 1,
};
template <> struct QVEnumTraits<QVPageSizeUnit> {
    static constexpr QVEnumCase<QVPageSizeUnit> cases[] = {
        {QVPageSizeUnit::PageSizeUnit_inch},
        {QVPageSizeUnit::PageSizeUnit_mm},
    };
};

// Names the fields of a custom page size record. The enumerators have no explicit numbers, so
// inserting one shifts those after it; the text in the table below is what stays stable. The
// limits come in two blocks of six in the same order, so each Inch key lies six after its Mm
// partner: MinWidthMm is 6 and MinWidthInch is 12.
enum class QVKeyOfCustomPagesizeInfo {
    Unit,
    Width,
    Height,
    CustomPagesizeName,
    DefaultWidthMm,
    DefaultHeightMm,
    MinWidthMm,
    MaxWidthMm,
    MinHeightMm,
    MaxHeightMm,
    DefaultWidthInch,
    DefaultHeightInch,
    MinWidthInch,
    MaxWidthInch,
    MinHeightInch,
    MaxHeightInch
};
// Uses the string form of the traits, in which each case is paired with its text. That text
// repeats the enumerator name exactly, but nothing in the language links the two, so renaming an
// enumerator leaves its string unchanged.
template <> struct QVStringEnumTraits<QVKeyOfCustomPagesizeInfo> {
    static constexpr QVStringEnumCase<QVKeyOfCustomPagesizeInfo> cases[] = {
        {QVKeyOfCustomPagesizeInfo::Unit, "Unit"},
        {QVKeyOfCustomPagesizeInfo::Width, "Width"},
        {QVKeyOfCustomPagesizeInfo::Height, "Height"},
        {QVKeyOfCustomPagesizeInfo::CustomPagesizeName, "CustomPagesizeName"},
        {QVKeyOfCustomPagesizeInfo::DefaultWidthMm, "DefaultWidthMm"},
        {QVKeyOfCustomPagesizeInfo::DefaultHeightMm, "DefaultHeightMm"},
        {QVKeyOfCustomPagesizeInfo::MinWidthMm, "MinWidthMm"},
        {QVKeyOfCustomPagesizeInfo::MaxWidthMm, "MaxWidthMm"},
        {QVKeyOfCustomPagesizeInfo::MinHeightMm, "MinHeightMm"},
        {QVKeyOfCustomPagesizeInfo::MaxHeightMm, "MaxHeightMm"},
        {QVKeyOfCustomPagesizeInfo::DefaultWidthInch, "DefaultWidthInch"},
        {QVKeyOfCustomPagesizeInfo::DefaultHeightInch, "DefaultHeightInch"},
        {QVKeyOfCustomPagesizeInfo::MinWidthInch, "MinWidthInch"},
        {QVKeyOfCustomPagesizeInfo::MaxWidthInch, "MaxWidthInch"},
        {QVKeyOfCustomPagesizeInfo::MinHeightInch, "MinHeightInch"},
        {QVKeyOfCustomPagesizeInfo::MaxHeightInch, "MaxHeightInch"},
    };
};

// Zero is a case of its own, SpecifiedLater, so an unset value cannot be told from a deliberate
// choice to leave the paper type open.
enum class QVPaperType : qint64 {
    PaperType_SpecifiedLater = 0,
    PaperType_CutSheet = 1,
    PaperType_Book = 2,
};
template <> struct QVEnumTraits<QVPaperType> {
    static constexpr qint64 identifier = 46;
    static constexpr QVEnumCase<QVPaperType> cases[] = {
        {QVPaperType::PaperType_SpecifiedLater, "IDS_PAPERTYPE_SPECIFIEDLATER"},
        {QVPaperType::PaperType_CutSheet, "IDS_PAPERTYPE_CUTSHEET"},
        {QVPaperType::PaperType_Book, "IDS_PAPERTYPE_BOOK"},
    };
};

// None is 1, not 0. A value-initialised variable therefore means Length, and testing the raw
// number for zero does not tell whether detection is off; compare with MultifeedDetection_None.
enum class QVMultifeedDetection : qint64 {
    MultifeedDetection_Length = 0,
    MultifeedDetection_None = 1,
    MultifeedDetection_Overlapping = 2,
};
template <> struct QVEnumTraits<QVMultifeedDetection> {
    static constexpr qint64 identifier = 18;
    static constexpr QVEnumCase<QVMultifeedDetection> cases[] = {
        {QVMultifeedDetection::MultifeedDetection_Length, "IDS_MULTIFEED_DETECTION_CHECK_LENGTH"},
        {QVMultifeedDetection::MultifeedDetection_None, "IDS_MULTIFEED_DETECTION_NONE"},
        {QVMultifeedDetection::MultifeedDetection_Overlapping, "IDS_MULTIFEED_DETECTION_CHECK_OVERLAPPING"},
    };
};

// The last two letters give the page order: LR is 1 and goes with "save_left_right", RL is 2 and
// goes with "save_right_left". Swapping the numbers would reverse the meaning of any value already
// held as a number.
enum class QVBookDivideType : qint64 {
    OspreyBookDivideType_OnePage = 0,
    BookDivideType_twoPageLR = 1,
    BookDivideType_twoPageRL = 2,
};
template <> struct QVEnumTraits<QVBookDivideType> {
    static constexpr qint64 identifier = 47;
    // The second string is unused here, and its nullptr keeps the save_ names in the third place.
    // Without it they would land in the second, where QVContinueScanMode and QVButtonDefination
    // hold their SCANVIEW keys.
    static constexpr QVEnumCase<QVBookDivideType> cases[] = {
        {QVBookDivideType::OspreyBookDivideType_OnePage, "IDS_BOOKDIVIDETYPE_ONEPAGE", nullptr,
         "save_onepage"},
        {QVBookDivideType::BookDivideType_twoPageLR, "IDS_BOOKDIVIDETYPE_TWOPAGELR", nullptr,
         "save_left_right"},
        {QVBookDivideType::BookDivideType_twoPageRL, "IDS_BOOKDIVIDETYPE_TWOPAGERL", nullptr,
         "save_right_left"},
    };
};

// Both is a third choice, not a combination of bits: Flat is 0, so or-ing Flat with
// DoublePageSpread gives 1, which is DoublePageSpread again, not 2.
enum class QVContentsCorrectionType : qint64 {
    ContentsCorrectionType_Flat = 0,
    ContentsCorrectionType_DoublePageSpread = 1,
    ContentsCorrectionType_Both = 2,
};
template <> struct QVEnumTraits<QVContentsCorrectionType> {
    static constexpr qint64 identifier = 35;
    static constexpr QVEnumCase<QVContentsCorrectionType> cases[] = {
        {QVContentsCorrectionType::ContentsCorrectionType_Flat, "IDS_CONTENTSCORRECTIONTYPE_FLAT"},
        {QVContentsCorrectionType::ContentsCorrectionType_DoublePageSpread,
         "IDS_CONTENTSCORRECTIONTYPE_DOUBLEPAGESPREAD"},
        {QVContentsCorrectionType::ContentsCorrectionType_Both, "IDS_CONTENTSCORRECTIONTYPE_BOTH"},
    };
};

// Positions start at 1, so the row index is the value minus one: Bottom is 4 and sits in row 3. A
// value of 0 names no position.
enum class QVDUPositionCode : qint64 {
    DUPositionLeft = 1,
    DUPositionRight = 2,
    DUPositionTop = 3,
    DUPositionBottom = 4,
};
template <> struct QVEnumTraits<QVDUPositionCode> {
    static constexpr qint64 identifier = 123;
    // Each row holds two titles for the same position, the plain one first and the ROBIN one in
    // the fifth place. Unlike the page size table, no row here leaves the first title null.
    static constexpr QVEnumCase<QVDUPositionCode> cases[] = {
        {QVDUPositionCode::DUPositionLeft, "IDS_DU_POSITION_LEFT", nullptr, nullptr, nullptr,
         "IDS_DU_POSITION_LEFT_ROBIN"},
        {QVDUPositionCode::DUPositionRight, "IDS_DU_POSITION_RIGHT", nullptr, nullptr, nullptr,
         "IDS_DU_POSITION_RIGHT_ROBIN"},
        {QVDUPositionCode::DUPositionTop, "IDS_DU_POSITION_TOP", nullptr, nullptr, nullptr,
         "IDS_DU_POSITION_TOP_ROBIN"},
        {QVDUPositionCode::DUPositionBottom, "IDS_DU_POSITION_BOTTOM", nullptr, nullptr, nullptr,
         "IDS_DU_POSITION_BOTTOM_ROBIN"},
    };
    // As with page sizes, the value alone does not pick between the two titles of a row, so the
    // caller supplies the control too.
    static const char* titleFor(QVDUPositionCode value, qint64 control);
};

// Manual is followed by two further codes, Manual_On and Manual_Off. Code that asks whether
// scanning is manual has to decide about 2, 3 and 4, as a test for ContinueScan_Manual alone
// matches only 2.
enum class QVContinueScanMode : qint64 {
    ContinueScan_Normal = 0,
    ContinueScan_KeepOn = 1,
    ContinueScan_Manual = 2,
    ContinueScan_Manual_On = 3,
    ContinueScan_Manual_Off = 4,
};
template <> struct QVEnumTraits<QVContinueScanMode> {
    static constexpr qint64 identifier = 16;
    // The third string is not unique: Manual and Manual_On both use "manual", while Manual_Off has
    // "manualnone". A search by that string cannot separate values 2 and 3, and one that stops at
    // the first match returns Manual. The last two rows also repeat their first key in the second
    // place.
    static constexpr QVEnumCase<QVContinueScanMode> cases[] = {
        {QVContinueScanMode::ContinueScan_Normal, "IDS_CONTINUE_NOMAL", "IDS_SCANVIEW_CONTINUE_NOMAL",
         "singlescan", "IDS_CONTINUE_NOMALDESC"},
        {QVContinueScanMode::ContinueScan_KeepOn, "IDS_CONTINUE_KEEPON", "IDS_SCANVIEW_CONTINUE_KEEPON",
         "continuousscan", "IDS_CONTINUE_KEEPONDESC"},
        {QVContinueScanMode::ContinueScan_Manual, "IDS_CONTINUE_MANUAL", "IDS_SCANVIEW_CONTINUE_MANUAL",
         "manual", "IDS_CONTINUE_MANUALDESC"},
        {QVContinueScanMode::ContinueScan_Manual_On, "IDS_R_CONTINUESCAN_MANUAL_ON",
         "IDS_R_CONTINUESCAN_MANUAL_ON", "manual", "IDS_R_CONTINUESCAN_MANUAL_ON_DESC"},
        {QVContinueScanMode::ContinueScan_Manual_Off, "IDS_R_CONTINUESCAN_MANUAL_OFF",
         "IDS_R_CONTINUESCAN_MANUAL_OFF", "manualnone", "IDS_R_CONTINUESCAN_MANUAL_OFF_DESC"},
    };
};

// Covers just the first two modes of QVContinueScanMode, with the same names and numbers. A raw 0
// or 1 means the same in both types, but 2 to 4 can still be cast to this one and then match no
// row.
enum class QVContinueScanForReturnPathMode : qint64 {
    ContinueScan_Normal = 0,
    ContinueScan_KeepOn = 1,
};
template <> struct QVEnumTraits<QVContinueScanForReturnPathMode> {
    static constexpr qint64 identifier = 84;
    // The first three strings of each row equal those in the QVContinueScanMode table; only the
    // fourth, the description key, differs, with CONTINUERP in place of CONTINUE. A change to a
    // shared key has to be made in both tables.
    static constexpr QVEnumCase<QVContinueScanForReturnPathMode> cases[] = {
        {QVContinueScanForReturnPathMode::ContinueScan_Normal, "IDS_CONTINUE_NOMAL",
         "IDS_SCANVIEW_CONTINUE_NOMAL", "singlescan", "IDS_CONTINUERP_NOMALDESC"},
        {QVContinueScanForReturnPathMode::ContinueScan_KeepOn, "IDS_CONTINUE_KEEPON",
         "IDS_SCANVIEW_CONTINUE_KEEPON", "continuousscan", "IDS_CONTINUERP_KEEPONDESC"},
    };
};

enum class QVOspreyContinueScanMode : qint64 {
    OspreyContinueScanMode_Timed = 0,
    OspreyContinueScanMode_PageTurnDetection = 1,
};
template <> struct QVEnumTraits<QVOspreyContinueScanMode> {
    static constexpr qint64 identifier = 11;
    static constexpr QVEnumCase<QVOspreyContinueScanMode> cases[] = {
        {QVOspreyContinueScanMode::OspreyContinueScanMode_Timed, "IDS_CONTINUE_ESCANMODE_TIMED"},
        {QVOspreyContinueScanMode::OspreyContinueScanMode_PageTurnDetection,
         "IDS_CONTINUE_ESCANMODE_PAGETURNDETECTION"},
    };
};

// Duplex is 1 and Simplex is 2, so the number is not a count of sides. Mixed is a separate third
// case, although 3 happens to equal 1 | 2.
enum class QVButtonDefination : qint64 {
    ButtonDefination_Duplex = 1,
    ButtonDefination_Simplex = 2,
    ButtonDefination_Mixed = 3,
};
template <> struct QVEnumTraits<QVButtonDefination> {
    static constexpr qint64 identifier = 53;
    // Mixed gives the same key in the first and second places, whereas the other two rows have a
    // separate SCANVIEW key. The second place is thus filled in every row and needs no fallback to
    // the first.
    static constexpr QVEnumCase<QVButtonDefination> cases[] = {
        {QVButtonDefination::ButtonDefination_Duplex, "IDS_SCANTYPE_DUPLEX", "IDS_SCANVIEW_SCANTYPE_DUPLEX",
         "side_both"},
        {QVButtonDefination::ButtonDefination_Simplex, "IDS_SCANTYPE_SIMPLEX",
         "IDS_SCANVIEW_SCANTYPE_SIMPLEX", "side"},
        {QVButtonDefination::ButtonDefination_Mixed, "IDS_R_AUTO_TAMARACK", "IDS_R_AUTO_TAMARACK",
         "side_mixed"},
    };
};

// A two-state code like the on/off types, but with an identifier and a title for each state, so NO
// has a text of its own instead of standing for an absent choice.
enum class QVEscanMode : qint64 {
    EscanMode_NO = 0,
    EscanMode_YES = 1,
};
template <> struct QVEnumTraits<QVEscanMode> {
    static constexpr qint64 identifier = 23;
    static constexpr QVEnumCase<QVEscanMode> cases[] = {
        {QVEscanMode::EscanMode_NO, "IDS_SCANMODE_COMMON"},
        {QVEscanMode::EscanMode_YES, "IDS_SCANMODE_ESCAN"},
    };
};

// Three document mode types exist, and their numbers overlap without agreeing. Here 1 is Normal,
// while in QVDocumentMode and QVSDKDocumentMode it is ON; 0 is OFF in those two and names no case
// here.
enum class QVDocMode : qint64 {
    QVDocMode_Normal = 1,
    QVDocMode_Low = 2,
    QVDocMode_Middle = 3,
    QVDocMode_High = 4,
};
template <> struct QVEnumTraits<QVDocMode> {
    static constexpr qint64 identifier = 126;
    static constexpr QVEnumCase<QVDocMode> cases[] = {
        {QVDocMode::QVDocMode_Normal, "IDS_DOCMODE_NORMAL"},
        {QVDocMode::QVDocMode_Low, "IDS_DOCMODE_LOW"},
        {QVDocMode::QVDocMode_Middle, "IDS_DOCMODE_MIDDLE"},
        {QVDocMode::QVDocMode_High, "IDS_DOCMODE_HIGH"},
    };
};

enum class QVDocumentMode : qint64 {
    DocumentMode_OFF = 0,
    DocumentMode_ON = 1,
};
template <> struct QVEnumTraits<QVDocumentMode> {
    static constexpr QVEnumCase<QVDocumentMode> cases[] = {
        {QVDocumentMode::DocumentMode_OFF},
        {QVDocumentMode::DocumentMode_ON},
    };
};

// Joins an on/off pair and three levels in one range. Low, Mid and High are 2, 3 and 4, the same
// numbers as in QVDocMode, so only 0 and 1 need translating between the types. A test for
// SDKDocumentMode_ON misses the three levels.
enum class QVSDKDocumentMode : qint64 {
    SDKDocumentMode_OFF = 0,
    SDKDocumentMode_ON = 1,
    SDKDocumentMode_Low = 2,
    SDKDocumentMode_Mid = 3,
    SDKDocumentMode_High = 4,
};
template <> struct QVEnumTraits<QVSDKDocumentMode> {
    static constexpr QVEnumCase<QVSDKDocumentMode> cases[] = {
        {QVSDKDocumentMode::SDKDocumentMode_OFF},  {QVSDKDocumentMode::SDKDocumentMode_ON},
        {QVSDKDocumentMode::SDKDocumentMode_Low},  {QVSDKDocumentMode::SDKDocumentMode_Mid},
        {QVSDKDocumentMode::SDKDocumentMode_High},
    };
};

enum class QVHawthornStyle : qint64 {
    UTurn = 1,
    ReturnPath = 2,
};
// Has titles but no identifier, so having strings in the rows does not imply that the traits can
// be asked for a number.
template <> struct QVEnumTraits<QVHawthornStyle> {
    static constexpr QVEnumCase<QVHawthornStyle> cases[] = {
        {QVHawthornStyle::UTurn, "IDS_TITLE_UTURN_SCANVIEW"},
        {QVHawthornStyle::ReturnPath, "IDS_TITLE_RETURNPATH_SCANVIEW"},
    };
};

// These are plain codes, not bit flags. Or-ing pdf (1) with jpg (2) gives 3, which is vCard. ALL
// is 0, so a test of the form value & SupportFormat_ALL is zero for every input; compare for
// equality instead.
enum class QVSupportFormat : qint64 {
    SupportFormat_ALL = 0,
    SupportFormat_pdf = 1,
    SupportFormat_jpg = 2,
    SupportFormat_vCard = 3,
    SupportFormat_UnicodevCard = 4,
    SupportFormat_ContactXML = 5,
    SupportFormat_ALLAndOffice = 6,
};
template <> struct QVEnumTraits<QVSupportFormat> {
    static constexpr QVEnumCase<QVSupportFormat> cases[] = {
        {QVSupportFormat::SupportFormat_ALL},          {QVSupportFormat::SupportFormat_pdf},
        {QVSupportFormat::SupportFormat_jpg},          {QVSupportFormat::SupportFormat_vCard},
        {QVSupportFormat::SupportFormat_UnicodevCard}, {QVSupportFormat::SupportFormat_ContactXML},
        {QVSupportFormat::SupportFormat_ALLAndOffice},
    };
};

// Nil is 0 and the other codes name one reason each. They cannot be combined: FileFormatSingle
// with ColorMode, 1 | 2, would read as FileFormatSpilt. Codes 4 and 5 name the same two features
// in opposite order and remain separate cases.
enum class QVUnSupport : qint64 {
    QVUnSupport_Nil = 0,
    QVUnSupport_FileFormatSingle = 1,
    QVUnSupport_ColorMode = 2,
    QVUnSupport_FileFormatSpilt = 3,
    QVUnSupport_ExcellentLongPage = 4,
    QVUnSupport_LongPageExcellent = 5,
    QVUnSupport_OfficeFileFormat = 6,
};
template <> struct QVEnumTraits<QVUnSupport> {
    static constexpr QVEnumCase<QVUnSupport> cases[] = {
        {QVUnSupport::QVUnSupport_Nil},
        {QVUnSupport::QVUnSupport_FileFormatSingle},
        {QVUnSupport::QVUnSupport_ColorMode},
        {QVUnSupport::QVUnSupport_FileFormatSpilt},
        {QVUnSupport::QVUnSupport_ExcellentLongPage},
        {QVUnSupport::QVUnSupport_LongPageExcellent},
        {QVUnSupport::QVUnSupport_OfficeFileFormat},
    };
};

enum class QVOspreyStartScanSetting : qint64 {
    OspreyStartScanSetting_OFF = 0,
    OspreyStartScanSetting_ON = 1,
};
template <> struct QVEnumTraits<QVOspreyStartScanSetting> {
    static constexpr QVEnumCase<QVOspreyStartScanSetting> cases[] = {
        {QVOspreyStartScanSetting::OspreyStartScanSetting_OFF},
        {QVOspreyStartScanSetting::OspreyStartScanSetting_ON},
    };
};

// Separate from QVOspreyContinueScanMode, which uses the same two numbers. A raw 1 is ON here but
// PageTurnDetection there, and 0 is OFF here but Timed there.
enum class QVOspreyContinueScanSetting : qint64 {
    OspreyContinueScanSetting_OFF = 0,
    OspreyContinueScanSetting_ON = 1,
};
template <> struct QVEnumTraits<QVOspreyContinueScanSetting> {
    static constexpr QVEnumCase<QVOspreyContinueScanSetting> cases[] = {
        {QVOspreyContinueScanSetting::OspreyContinueScanSetting_OFF},
        {QVOspreyContinueScanSetting::OspreyContinueScanSetting_ON},
    };
};

// Holds only the switch; the kind of correction is in QVContentsCorrectionType. That type has no
// off case, since its 0 is Flat, so one number cannot stand in for the other.
enum class QVContentsCorrectionSetting : qint64 {
    ContentsCorrectionSetting_OFF = 0,
    ContentsCorrectionSetting_ON = 1,
};
template <> struct QVEnumTraits<QVContentsCorrectionSetting> {
    static constexpr QVEnumCase<QVContentsCorrectionSetting> cases[] = {
        {QVContentsCorrectionSetting::ContentsCorrectionSetting_OFF},
        {QVContentsCorrectionSetting::ContentsCorrectionSetting_ON},
    };
};

enum class QVDocumentUnite : qint64 {
    DocumentUnite_OFF = 0,
    DocumentUnite_ON = 1,
};
template <> struct QVEnumTraits<QVDocumentUnite> {
    static constexpr QVEnumCase<QVDocumentUnite> cases[] = {
        {QVDocumentUnite::DocumentUnite_OFF},
        {QVDocumentUnite::DocumentUnite_ON},
    };
};

enum class QVFixedPositionUnite : qint64 {
    FixedPositionUnite_OFF = 0,
    FixedPositionUnite_ON = 1,
};
template <> struct QVEnumTraits<QVFixedPositionUnite> {
    static constexpr QVEnumCase<QVFixedPositionUnite> cases[] = {
        {QVFixedPositionUnite::FixedPositionUnite_OFF},
        {QVFixedPositionUnite::FixedPositionUnite_ON},
    };
};

enum class QVLongPageSizeScan : qint64 {
    LongPageSizeScan_OFF = 0,
    LongPageSizeScan_ON = 1,
};
template <> struct QVEnumTraits<QVLongPageSizeScan> {
    static constexpr QVEnumCase<QVLongPageSizeScan> cases[] = {
        {QVLongPageSizeScan::LongPageSizeScan_OFF},
        {QVLongPageSizeScan::LongPageSizeScan_ON},
    };
};

enum class QVAutoScan : qint64 {
    AutoScan_OFF = 0,
    AutoScan_ON = 1,
};
// In the on/off tables the row index equals the value, OFF in row 0 and ON in row 1. This depends
// on the enumerators staying in numeric order and does not carry over to types that start at 1.
template <> struct QVEnumTraits<QVAutoScan> {
    static constexpr QVEnumCase<QVAutoScan> cases[] = {
        {QVAutoScan::AutoScan_OFF},
        {QVAutoScan::AutoScan_ON},
    };
};

enum class QVRPP : qint64 {
    RPP_OFF = 0,
    RPP_ON = 1,
};
template <> struct QVEnumTraits<QVRPP> {
    static constexpr QVEnumCase<QVRPP> cases[] = {
        {QVRPP::RPP_OFF},
        {QVRPP::RPP_ON},
    };
};

enum class QVBusinessMode : qint64 {
    BusinessMode_OFF = 0,
    BusinessMode_ON = 1,
};
template <> struct QVEnumTraits<QVBusinessMode> {
    static constexpr QVEnumCase<QVBusinessMode> cases[] = {
        {QVBusinessMode::BusinessMode_OFF},
        {QVBusinessMode::BusinessMode_ON},
    };
};

enum class QVWifiModeDR : qint64 {
    NotDRMode = 0,
    DRMode = 1,
};
template <> struct QVEnumTraits<QVWifiModeDR> {
    static constexpr QVEnumCase<QVWifiModeDR> cases[] = {
        {QVWifiModeDR::NotDRMode},
        {QVWifiModeDR::DRMode},
    };
};

// The enumerators begin with NPSupport and end in no and yes, unlike the OFF and ON pairs above,
// so generated or macro-built names that follow the other pattern would not match them.
enum class QVSupportLongPageWithOutLP : qint64 {
    NPSupportLongPageWithOutLP_no = 0,
    NPSupportLongPageWithOutLP_yes = 1,
};
template <> struct QVEnumTraits<QVSupportLongPageWithOutLP> {
    static constexpr QVEnumCase<QVSupportLongPageWithOutLP> cases[] = {
        {QVSupportLongPageWithOutLP::NPSupportLongPageWithOutLP_no},
        {QVSupportLongPageWithOutLP::NPSupportLongPageWithOutLP_yes},
    };
};

} // namespace qv::profiles
