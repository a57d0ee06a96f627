// The code tables, from the edge cases of each group: codes that exist and codes that do not, titles
// by control and the operations beyond the tables.

#include "qv/profiles/Limits.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Vocabulary.h"

#include <gtest/gtest.h>

#include "qv/testing/TestEnv.h"

using namespace qv::profiles;

namespace {

// raw -> expected case (nullopt: no case)
template <class E> void expectCodes(std::initializer_list<std::pair<qint64, std::optional<E>>> cases) {
    for (const auto& [raw, expected] : cases) {
        // EXPECT_EQ does not stop the loop, so several codes of one table can fail in a single
        // run. The trace adds the raw code to each failure message.
        SCOPED_TRACE(raw);
        EXPECT_EQ(fromRaw<E>(raw), expected);
    }
}

// The fold over the comma operator calls one lambda for each type in the pack, from left to right.
// A type passes only with two cases, 0 in first place and 1 in second, so reordering the cases or
// adding a third fails here.
template <class... E> void expectOnOff() {
    (
        [] {
            EXPECT_EQ(rawValue(enumCases<E>()[0].value), 0);
            EXPECT_EQ(rawValue(enumCases<E>()[1].value), 1);
            EXPECT_EQ(enumCases<E>().size(), 2u);
            // An empty optional reads as false. 2 is the first number past the two cases and must
            // not fall back to either of them.
            EXPECT_FALSE(fromRaw<E>(2));
        }(),
        ...);
}

// A std::string must not be built from a null pointer. Rows that expect no title hold nullptr, and
// this turns both sides into text that can be compared and printed.
std::string str(const char* key) {
    return key ? key : "<none>";
}

} // namespace

TEST(Codes, ScanModeAndImageCorrection) {
    // In both of these tables 0 is not a case, so a zero value gives nullopt and not a default
    // mode.
    expectCodes<QVColorMode>({{0, std::nullopt}, {5, QVColorMode::ColorMode_Mixed}});
    expectCodes<QVResolutions>({{0, std::nullopt}, {6, QVResolutions::Resolutions_Mixed}});
    expectCodes<QVCompressQtbl>({{6, std::nullopt}, {3, QVCompressQtbl::CompressQTbl3}});
    // Duplex has two codes for CW90, 2 for UD and 5 for RL.
    expectCodes<QVMukiHoseiForDuplex>({{5, QVMukiHoseiForDuplex::Duplex_MukiHoseiCW90_RL},
                                       {2, QVMukiHoseiForDuplex::Duplex_MukiHoseiCW90_UD},
                                       {8, std::nullopt}});
    // The simplex codes are not interchangeable with the duplex ones: raw 2 is CW90_UD in the
    // duplex table and no case at all here.
    expectCodes<QVMukiHoseiForSimplex>({{2, std::nullopt},
                                        {4, std::nullopt},
                                        {6, std::nullopt},
                                        {7, QVMukiHoseiForSimplex::MukiHoseiCCW90}});
    // These codes are signed and run from -5 to 5 with 0 as a real case. 6 and -6 are the nearest
    // values outside on each side.
    expectCodes<QVMMR2>(
        {{-5, QVMMR2::MMR2_minus5}, {0, QVMMR2::MMR2_0}, {6, std::nullopt}, {-6, std::nullopt}});
    EXPECT_EQ(rawValue(QVMMR2::MMR2_plus5), 5);
    // List equality is ordered, so this fixes the ascending sequence as well as the eleven values.
    EXPECT_EQ(MMR2_VALUES(), (QList<qint64>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5}));
    expectOnOff<QVHKatamukiHosei, QVSkipBlankPage, QVReduceBleedThrough, QVBWBrightnessSetting, QVAutoHosei,
                QVRedEyeHosei, QVFadingHosei, QVReduceStraightLine, QVMulticrop, QVPreCorrection,
                QVHighQualityImage, QVCheckGlazePaper, QVPaperTiltCorrection>();

    // Only Auto's title depends on the control, and only for the photo control 87.
    const struct {
        qint64 control;
        const char* expected;
    } autoTitles[] = {{87, "IDS_MUKIHOSEI_AUTOFORPHOTO"},
                      {32, "IDS_MUKIHOSEI_AUTO"},
                      {65, "IDS_MUKIHOSEI_AUTO"},
                      {0, "IDS_MUKIHOSEI_AUTO"}};
    for (const auto& c : autoTitles) {
        // Both enums go through the same rows, so a change to the Auto title of one that is not
        // made in the other fails here.
        EXPECT_STREQ(title(QVMukiHoseiForDuplex::MukiHoseiAuto, c.control), c.expected);
        EXPECT_STREQ(title(QVMukiHoseiForSimplex::MukiHoseiAuto, c.control), c.expected);
    }
    // Control 87 changes Auto alone: OFF keeps its usual key there.
    EXPECT_STREQ(title(QVMukiHoseiForDuplex::MukiHoseiOFF, 87), "IDS_MUKIHOSEI_OFF");
    // Without a control the duplex Auto has no title key, and a caller must be ready for a null
    // pointer.
    EXPECT_EQ(title(QVMukiHoseiForDuplex::MukiHoseiAuto), nullptr);
    // The record for the simplex Auto still carries the plain title when no control is given.
    EXPECT_EQ(toUIInfo(QVMukiHoseiForSimplex::MukiHoseiAuto).title, localizedString("IDS_MUKIHOSEI_AUTO"));

    // The second number is the raw code, 3 for CompressQTbl3. The record has no title, so the
    // remaining fields stay at their defaults.
    EXPECT_EQ(toUIInfo(QVCompressQtbl::CompressQTbl3), UIInfo(24, 3));
    // The whole record is compared. The expected texts also pass through localizedString, so the
    // check does not depend on the wording of the translation.
    EXPECT_EQ(toUIInfo(QVColorMode::ColorMode_Gray),
              UIInfo(26, 4, localizedString("IDS_COLMODE_GRAY"), localizedString("IDS_SCANVIEW_COLMODE_GRAY"),
                     QString("gray")));
    // The mixed resolution and the short title of the mixed colour mode share one key, so changing
    // that text changes both.
    EXPECT_STREQ(title(QVResolutions::Resolutions_Mixed), "IDS_R_AUTO_TAMARACK");
    EXPECT_STREQ(simpleTitle(QVColorMode::ColorMode_Mixed), "IDS_R_AUTO_TAMARACK");
}

TEST(Codes, PaperFeedAndContinuousScan) {
    // 99 is a case although the numbers are not continuous: 14 lies in a gap and 100 is just past
    // Custom.
    expectCodes<QVPageSizeCode>(
        {{99, QVPageSizeCode::PageSizeCode_Custom}, {14, std::nullopt}, {100, std::nullopt}});
    const struct {
        QVPageSizeCode code;
        qint64 control;
        const char* expected;
    } titles[] = {
        {QVPageSizeCode::PageSizeCode_A3, 28, nullptr},
        {QVPageSizeCode::PageSizeCode_A3, 64, "IDS_PAGESZCODE_A3Gannet"},
        {QVPageSizeCode::PageSizeCode_A3, 40, nullptr},
        {QVPageSizeCode::PageSizeCode_Custom, 64, nullptr},
        {QVPageSizeCode::PageSizeCode_Auto, 64, "IDS_PAGESZCODE_AUTOMAXAREA"},
        {QVPageSizeCode::PageSizeCode_A4, 28, "IDS_PAGESZCODE_A4"},
    };
    // A title depends on the code and the control together. A3 has a key at control 64 but none at
    // 28 or 40, while A4 has one at 28. Custom has none even at 64.
    for (const auto& t : titles) {
        SCOPED_TRACE(t.control);
        EXPECT_EQ(str(title(t.code, t.control)), str(t.expected));
    }
    expectCodes<QVCSPageSizeCode>({{20, QVCSPageSizeCode::CSPageSzCodeDoubleLetter}, {2, std::nullopt}});
    expectCodes<QVCSSepaPageSizeCode>({{0, std::nullopt}, {1, QVCSSepaPageSizeCode::CSPageSzCodeAuto}});
    expectCodes<QVPageSizeUnit>({{0, QVPageSizeUnit::PageSizeUnit_inch}});
    // String codes are matched exactly, including upper and lower case, so the all-lowercase
    // spelling below finds no case.
    EXPECT_EQ(fromRawString<QVKeyOfCustomPagesizeInfo>("MaxHeightInch"),
              QVKeyOfCustomPagesizeInfo::MaxHeightInch);
    EXPECT_FALSE(fromRawString<QVKeyOfCustomPagesizeInfo>("maxheightinch"));
    EXPECT_FALSE(fromRawString<QVKeyOfCustomPagesizeInfo>(""));
    // None is stored as 1, so "no detection" must not be written or tested as 0.
    expectCodes<QVMultifeedDetection>({{1, QVMultifeedDetection::MultifeedDetection_None}});

    // The Robin variant: by device type 32 and by the truth value.
    EXPECT_STREQ(title(QVDUPositionCode::DUPositionTop, qint64(32)), "IDS_DU_POSITION_TOP_ROBIN");
    EXPECT_STREQ(title(QVDUPositionCode::DUPositionTop, qint64(123)), "IDS_DU_POSITION_TOP");
    EXPECT_STREQ(title(QVDUPositionCode::DUPositionTop, true), "IDS_DU_POSITION_TOP_ROBIN");
    EXPECT_EQ(toUIInfo(QVDUPositionCode::DUPositionLeft).title, localizedString("IDS_DU_POSITION_LEFT"));
    expectCodes<QVDUPositionCode>({{0, std::nullopt}});
    expectCodes<QVDocMode>({{0, std::nullopt}});
    expectCodes<QVButtonDefination>({{0, std::nullopt}});
    // Here 0 is a real case, OFF, unlike the three tables just above, where 0 is no case.
    expectCodes<QVSDKDocumentMode>({{0, QVSDKDocumentMode::SDKDocumentMode_OFF}});
    expectCodes<QVHawthornStyle>({{0, std::nullopt}, {2, QVHawthornStyle::ReturnPath}});
    EXPECT_STREQ(titleForScanViewHawthorn(QVHawthornStyle::UTurn), "IDS_TITLE_UTURN_SCANVIEW");
    // The last text is a longer description, separate from the title and the scan view title. It
    // is part of the comparison too.
    EXPECT_EQ(toUIInfo(QVContinueScanForReturnPathMode::ContinueScan_KeepOn),
              UIInfo(84, 1, localizedString("IDS_CONTINUE_KEEPON"),
                     localizedString("IDS_SCANVIEW_CONTINUE_KEEPON"), QString("continuousscan"),
                     localizedString("IDS_CONTINUERP_KEEPONDESC")));
    EXPECT_STREQ(imageIcon(QVContinueScanMode::ContinueScan_Manual_Off), "manualnone");
    expectOnOff<QVOspreyStartScanSetting, QVOspreyContinueScanSetting, QVContentsCorrectionSetting,
                QVDocumentUnite, QVFixedPositionUnite, QVLongPageSizeScan, QVAutoScan, QVRPP, QVBusinessMode,
                QVWifiModeDR, QVSupportLongPageWithOutLP, QVDocumentMode>();
}

TEST(Codes, FileFormatLanguagesAndFileNaming) {
    // The end marker 311 is an ordinary case for fromRaw, so a caller that converts raw codes can
    // receive it. 303 and 5 are no cases.
    expectCodes<QVPDFLagValues>(
        {{303, std::nullopt}, {5, std::nullopt}, {311, QVPDFLagValues::PDFLagOcr_LanguageEnd}});
    // numValue is a separate numbering from the raw code: the end marker has raw 311 but number 0.
    EXPECT_EQ(numValue(QVPDFLagValues::PDFLagOcr_LanguageEnd), 0);
    EXPECT_EQ(numValue(QVPDFLagValues::PDFLagOcr_TURKISH), 25);
    expectCodes<QVFileFormat>({{0, std::nullopt}, {1, QVFileFormat::FileFormat_PDF}});
    EXPECT_EQ(rawValue(QVFileFormat::FileFormat_PowerPoint), 9);
    EXPECT_EQ(toUIInfo(QVFileFormat::FileFormat_Word).title, QString("Word(*.docx)"));
    // NOTOCR sits far from the other codes at 9999, so the codes cannot be walked as one
    // continuous range.
    expectCodes<QVOCRLagsForReceipt>({{1017, std::nullopt}, {9999, QVOCRLagsForReceipt::NOTOCR}});
    EXPECT_EQ(numValue(QVOCRLagsForReceipt::JAPNESE), 58);
    expectCodes<QVClassificationType>({{1, std::nullopt}, {5, QVClassificationType::Unclassified}});
    // Case matters in both string tables, but the convention differs: countries are upper case
    // ("US") and languages lower case ("zh-tw").
    EXPECT_FALSE(fromRawString<QVContryCode>("us"));
    EXPECT_EQ(fromRawString<QVContryCode>("US"), QVContryCode::AMERICA);
    EXPECT_FALSE(fromRawString<QVLanguageCode>("zh-CN"));
    EXPECT_EQ(fromRawString<QVLanguageCode>("zh-tw"), QVLanguageCode::CHINESE_T);
    EXPECT_STREQ(imageIcon(QVOCRLagValues::OCR_SE), "SV");
    // The two functions return different spellings for different uses. The template form is
    // "zh_TW" with an underscore, while the QVLanguageCode string is "zh-tw", so one cannot stand
    // in for the other.
    EXPECT_EQ(languageCode(Languages::LAN_KO), "hn");
    EXPECT_EQ(templateLanguageCode(Languages::LAN_ZT), "zh_TW");

    // The Japanese date characters only for a Japanese interface in a year-month-day region.
    const struct {
        Languages language;
        qint64 region;
        const char* date;
        const char* withTime;
    } moji[] = {
        {Languages::LAN_JA, 0, "IDS_DATEFORMAT_YYYYMMDDWITHMOJI", "IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHMOJI"},
        {Languages::LAN_JA, 1, "IDS_DATEFORMAT_YYYYMMDDWITHUNDERLINE",
         "IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHUNDERLINE"},
        {Languages::LAN_EN, 0, "IDS_DATEFORMAT_YYYYMMDDWITHUNDERLINE",
         "IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHUNDERLINE"},
        {Languages::LAN_ZH, 0, "IDS_DATEFORMAT_YYYYMMDDWITHUNDERLINE",
         "IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHUNDERLINE"},
    };
    for (const auto& m : moji) {
        // The counter starts again for each row and shows whether title asked for the region at
        // all.
        int regionAsked = 0;
        // Both hooks capture locals of this loop by reference. They are replaced on each pass and
        // must be reset after the loop, before anything else calls them, or they would refer to
        // variables that no longer exist.
        profileEnvironment().localLanguage = [&] { return m.language; };
        profileEnvironment().dateFormatRegionCode = [&] {
            ++regionAsked;
            return m.region;
        };
        const auto third = QVTypFNDateFormat::DateFormat_yyyyMMddwithUnderlineOrMoji;
        // The control decides between date and date with time: 60 gives the date key and 66 the
        // key with HHMMSS. The UI enum has a case of its own for the time form and is asked with
        // control 80.
        EXPECT_STREQ(title(third, 60), m.date);
        EXPECT_STREQ(title(third, 66), m.withTime);
        EXPECT_STREQ(title(QVTypFNDateFormatUI::DateFormatUI_yyyyMMddHHMMsswithUnderlineOrMoji, 80),
                     m.withTime);
        // The day-month-year format keeps its underline key in all four rows, whatever the hooks
        // return.
        EXPECT_STREQ(title(QVTypFNDateFormat::DateFormat_ddMMyyyywithUnderline, 60),
                     "IDS_DATEFORMAT_DDMMYYYYWITHUNDERLINE");
        EXPECT_EQ(title(third, 5), nullptr);
        // The language is tested first, and the region is looked up only for Japanese. With LAN_EN
        // and region 0 the counter stays 0, although that region would allow the Japanese
        // characters.
        if (m.language != Languages::LAN_JA) {
            EXPECT_EQ(regionAsked, 0);
        }
    }
    // Puts the default hooks back before the document type checks below, which read the same
    // shared environment.
    resetProfileEnvironment();

    // Document types: titles by control, the AE receipt and the list selectors.
    EXPECT_EQ(title(QVDocType::DocType_Photo, qint64(5)), nullptr);
    // title gives null for Photo at control 5, yet the record for the same control with selector 0
    // has the simple title. The record is therefore not just a wrapper around that title call.
    EXPECT_EQ(toUIInfo(QVDocType::DocType_Photo, 5, 0),
              UIInfo(5, 4, localizedString("IDS_DOCTYPE_PHOTO_SIMPLE")));
    EXPECT_STREQ(title(QVDocType::DocType_Receipt, qint64(22)), "IDS_DOCTYPE_RECEIPT");
    EXPECT_STREQ(title(QVDocType::DocType_Receipt, qint64(68)), "IDS_DOCTYPE_RECEIPT_SIMPLE");
    // From here until the reset the device reports itself as AE, which changes the receipt keys
    // returned by title.
    profileEnvironment().deviceIsAE = [] { return qint64(1); };
    EXPECT_STREQ(title(QVDocType::DocType_Receipt, qint64(22)), "IDS_DOCTYPERECEIPTAE");
    EXPECT_STREQ(title(QVDocType::DocType_Receipt, true), "IDS_DOCTYPERECEIPTAE_SIMPLE");
    // The explicit flag wins over the hook: with false the ordinary key is returned although
    // deviceIsAE still gives 1.
    EXPECT_STREQ(titleForAE(QVDocType::DocType_Receipt, false), "IDS_DOCTYPE_RECEIPT");
    // Selectors 2 and 1 also give the ordinary receipt titles while the hook still says AE.
    EXPECT_EQ(toUIInfo(QVDocType::DocType_Receipt, 22, 2).title, localizedString("IDS_DOCTYPE_RECEIPT"));
    EXPECT_EQ(toUIInfo(QVDocType::DocType_Receipt, 68, 1).title,
              localizedString("IDS_DOCTYPE_RECEIPT_SIMPLE"));
    resetProfileEnvironment();
    EXPECT_STREQ(imageIconForSegment(QVDocType::DocType_BusinessCard), "scan_bisinesscard");

    // The store's photo is 2, the profile's 4.
    EXPECT_EQ(toQVDocType(*fromRaw<DocType>(2)), QVDocType::DocType_Photo);
    EXPECT_EQ(rawValue(*toStoreDocType(QVDocType::DocType_Photo)), 2);
    // Auto has no counterpart in the store, so the conversion returns an optional that callers
    // have to check.
    EXPECT_FALSE(toStoreDocType(QVDocType::DocType_Auto));
    expectCodes<DocType>({{0, std::nullopt}, {5, std::nullopt}});

    EXPECT_EQ(currencySimpleTitle(QVCurrencyType::Currency_Separate), "");
    EXPECT_EQ(currencySimpleTitle(QVCurrencyType::Currency_CUSTOM), "CUS");
    EXPECT_EQ(currencyTitle(QVCurrencyType::Currency_Auto), "");
}

TEST(Codes, OfficeOptions) {
    expectOnOff<QVWordFileSplit, QVWordFileSetting, QVWordKeepLines, QVWordKeepTextColor,
                QVWordHighLightError, QVWordKeepImages, QVExcelFileSplit, QVExcelFileSetting,
                QVExcelTableSetting, QVPPTFileSplit, QVPPTFileSetting, QVPPTKeepLines, QVPPTKeepImages>();
    // High is 0 and not the largest number, so a greater raw value does not mean better quality.
    expectCodes<QVWordImageQuality>({{3, std::nullopt}, {0, QVWordImageQuality::WordImageQuality_High}});
    // Word and PPT use the same wording for low quality. The identifier, 121 for PPT, belongs to
    // the record and is checked apart from the title.
    EXPECT_EQ(toUIInfo(QVWordImageQuality::WordImageQuality_Low).title,
              toUIInfo(QVPPTImageQuality::PPTImageQuality_Low).title);
    EXPECT_EQ(toUIInfo(QVPPTImageQuality::PPTImageQuality_Low).identifier, 121);
}

TEST(Codes, DestinationsApplicationsAndTemplates) {
    // The same name has different numbers in the two enums, 4 in QVDestination and 5 in
    // QVDestinationUI. Raw 5 is no case of QVDestination, so a UI number passed there finds
    // nothing.
    EXPECT_EQ(rawValue(QVDestination::Destination_NetworkFolder), 4);
    EXPECT_EQ(rawValue(QVDestinationUI::Destination_NetworkFolder), 5);
    expectCodes<QVDestination>({{5, std::nullopt}});
    expectCodes<QVCloudAppCommand>({{304, std::nullopt}, {306, QVCloudAppCommand::iCloud}});
    // 406 and 413 are no cases, while 407, right after the first of them, is one.
    expectCodes<QVHandOffAppCommand>(
        {{406, std::nullopt}, {413, std::nullopt}, {407, QVHandOffAppCommand::Team}});
    expectCodes<QVTemplates>({{36, std::nullopt}, {12, QVTemplates::Scan2PhotoAlbum}});
    // Bundle identifiers are compared with their case: only the spelling with the capital A
    // matches.
    EXPECT_EQ(fromRawString<QVPredefineAppBundleID>("com.adobe.acrobat"), std::nullopt);
    EXPECT_EQ(fromRawString<QVPredefineAppBundleID>("com.adobe.Acrobat"),
              QVPredefineAppBundleID::BundleID_AcrobatOld);
    EXPECT_EQ(rawString(QVApplicationNameForLog::AppName_GoogleDrive), "Google Drive");
    EXPECT_EQ(rawString(QVCloudAppBundleID::iCloud), "iCloud Drive");
    EXPECT_EQ(rawString(QVApplicationBundle::AppBundle_ScanToEmail), "jp.co.quelt.Quvindra.ZODAvu");
    EXPECT_EQ(rawString(QVApplicationBundle::AppBundle_ScanToQVDazu), "jp.co.quelt.ScanToQVDazu");
    EXPECT_EQ(applicationBundleFromRaw("jp.co.quelt.QBOBridge"), QVApplicationBundle::AppBundle_QBOBridge);
    // The settings key is looked up by the bundle's raw string, so the two tables must keep the
    // same text for an application.
    EXPECT_EQ(keyNameOfExtAppSettingsFromRaw(rawString(QVApplicationBundle::AppBundle_PrintSendLauncher)),
              QVKeyNameOfExtAppSettings::PrintSendLauncher);
    // Both names hold one value, so code that compares template ids cannot tell them apart.
    EXPECT_EQ(TemplateID_DirSavePlugin, TemplateID_SF);

    // Taking the setting reads and clears it in one step: after setting 1, take returns 1 and the
    // next read gives 0. A second taker would therefore miss it.
    setSharePointShowSetting(1);
    EXPECT_EQ(takeSharePointShowSetting(), 1);
    EXPECT_EQ(sharePointShowSetting(), 0);
}

TEST(Codes, ScannerModelsAndStates) {
    expectCodes<QVDeviceType>({{24, std::nullopt}, {0, std::nullopt}, {52, QVDeviceType::Merlin}});
    expectCodes<QVDeviceStatus>({{0, std::nullopt}});
    expectCodes<BatteryStatus>({{7, std::nullopt}, {1, BatteryStatus::BatteryNoElectricity}});
    // Finchi borrows the Finch icon but keeps its own display name, so neither can be derived from
    // the other.
    EXPECT_EQ(getDeviceIconNameForPre(QVDeviceType::Finchi), "icn_Finch_s");
    EXPECT_EQ(getDeviceIconNameForPre(QVDeviceType::Heroni), "icn_Heron_s");
    EXPECT_EQ(getDeviceName(QVDeviceType::Finchi), "Quvindra Finchi");
    EXPECT_EQ(getDeviceHelpName(QVDeviceType::Falcon), "falcon");
    EXPECT_EQ(getDeviceNameForVideoTutorial(QVDeviceType::Finch), "");
    EXPECT_EQ(getDeviceNameForVideoTutorial(QVDeviceType::Merlin).size(), 3);
    // With this hook true, Kestrel and Merlin get the "_b" icons. Condor is unaffected, so the
    // suffix is chosen by model and not added to all names.
    profileEnvironment().isBlackKestrelRegion = [] { return true; };
    EXPECT_EQ(getDeviceIconNameForPre(QVDeviceType::Kestrel), "icn_Kestrel_b_s");
    EXPECT_EQ(getDeviceIconNameForPre(QVDeviceType::Merlin), "icn_Merlin_b_s");
    EXPECT_EQ(getDeviceIconNameForPre(QVDeviceType::Condor), "icn_Condor_s");
    resetProfileEnvironment();
    // This overload judges the locale it is given, so it is tested after the reset and needs no
    // hook.
    EXPECT_TRUE(isBlackKestrelRegion(QLocale("es_MX")));
    EXPECT_FALSE(isBlackKestrelRegion(QLocale("en_GB")));
    EXPECT_FALSE(isBlackKestrelRegion(QLocale::c()));
    // Two different states share one description, so the text cannot be mapped back to a state.
    EXPECT_EQ(getStateDescription(QVDeviceStatus::InUsing), getStateDescription(QVDeviceStatus::SingleState));
    EXPECT_EQ(getStateDescription(QVDeviceStatus::DisConnect), localizedString("IDS_SCANVIEW_DISSCANABLE"));
    EXPECT_EQ(toUIInfo(BatteryLaunchMode::kBatteryLaunchModeClick),
              UIInfo(26, 1, localizedString("IDS_LAUNCHMODE_CLICK")));
}

TEST(Codes, ManagementStatesAndErrors) {
    expectCodes<QVSettingErrorCode>({{0, std::nullopt}, {54, QVSettingErrorCode::errCPSPServiceChangeForAI}});
    // The codes continue after a wide gap: 4099 is 0x1003 and a case, while 4098, one below, is
    // not.
    expectCodes<QVManagerErrorCode>(
        {{9, std::nullopt}, {4098, std::nullopt}, {4099, QVManagerErrorCode::configSaveErrForNP}});
    // Negative numbers are real codes in this table: -3 is a case and -4 is not.
    expectCodes<QVCertRegisterErrorCode>(
        {{-3, QVCertRegisterErrorCode::QV_CERT_FILE_SIZE_OUT_OF_RANG}, {-4, std::nullopt}});
    expectCodes<UIErrorCode>({{-12, UIErrorCode::invalidCustomPagesize}});
    expectCodes<CloudSettingState>({{6, std::nullopt}, {512, CloudSettingState::NoProfile}});
    // -1 is a case here, so it cannot serve as a "not found" value. An unknown code is reported by
    // nullopt.
    expectCodes<DelProfileErrorState>({{-1, DelProfileErrorState::Default}, {2, std::nullopt}});
    expectCodes<QVHProgressWndTypeForDataSync>(
        {{-1, QVHProgressWndTypeForDataSync::unknown}, {2, std::nullopt}});
    expectCodes<QVUIErrorCode>({{96, std::nullopt}, {100, QVUIErrorCode::selectDocumentModeChange}});
    expectCodes<QVEnvErrorCode>({{66, std::nullopt}, {107, QVEnvErrorCode::sameTax}});
    // The stored string differs from the name of the case in one capital letter, so the string
    // must not be built from the name.
    EXPECT_FALSE(fromRawString<SearchType>("receipt_Receipt"));
    EXPECT_EQ(fromRawString<SearchType>("receipt_receipt"), SearchType::receipt_Receipt);
    EXPECT_EQ(rawString(QVKey_ExportInfo_Common::CustomAppList), "Application List");
    EXPECT_EQ(rawString(DetailProfileActionTypes::OspreyActionChange),
              "##QVReduxKit-DetailWindow-OspreyActionChange##");
    EXPECT_EQ(ErrorAlertMessage(QVAccountCheckError::NoError), "");
    EXPECT_EQ(ErrorAlertMessage(QVAccountCheckError::PlistError),
              localizedString("IDS_MSG_ACCOUNTCHECK_PLISTERROR"));
    EXPECT_EQ(WarningMessage(QVCloudSettingStage::AccountSetting),
              localizedString("IDS_MSG_CLOUDSETTING_ACCOUNTINFO_REQUIRED"));
    // 0x1022 is 4130 in decimal. The code member holds the number itself and not the enum.
    EXPECT_EQ(QVProfileError::managerError(QVManagerErrorCode::authErrForNP).code, 0x1022);
}

TEST(Limits, RangesStringsAndExportSpace) {
    // The first interval must be at least 1, whereas the second may be 0.
    EXPECT_FALSE(isFirstTimesScanIntervalValid(0));
    EXPECT_TRUE(isFirstTimesScanIntervalValid(1));
    EXPECT_TRUE(isSecondTimesScanIntervalValid(0));
    // Both intervals share the upper limit: 10 is still accepted and 11 is refused.
    for (qint64 v : {10, 11}) {
        EXPECT_EQ(isFirstTimesScanIntervalValid(v), v == 10);
        EXPECT_EQ(isSecondTimesScanIntervalValid(v), v == 10);
    }
    EXPECT_TRUE(isSplitPageNumberValid(999));
    EXPECT_FALSE(isSplitPageNumberValid(1000));
    EXPECT_FALSE(isSplitPageNumberValid(0));
    EXPECT_STREQ(DEFAULT_WIDTH_INCH_SIMP, "8.26");
    EXPECT_STREQ(MAX_HEIGHT_INCH_Gannet, "11.81");
    // The limit is 10 * 1024 * 1024 = 10485760 bytes and is inclusive: exactly that much is
    // enough, one byte less is not.
    EXPECT_TRUE(isEnoughForProfileExport(10485760));
    EXPECT_FALSE(isEnoughForProfileExport(10485759));
    const auto free = volumeFreeBytes(QString::fromStdString(qv::testing::makeTempDir("vol")));
    // ASSERT ends the test here when there is no value, because the next line dereferences the
    // optional.
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0u);
    // A folder that does not exist gives an empty optional and not 0, so a failed query stays
    // distinct from a full volume.
    EXPECT_FALSE(volumeFreeBytes("/nonexistent/folder"));
}
