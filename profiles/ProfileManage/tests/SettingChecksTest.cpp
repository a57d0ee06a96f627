// The validity checks: every value outside what the form allows becomes the fixed default, row by row.

#include "RulesFixture.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

using Pick = std::function<ControlPtr(QVDisplayObject&)>;

// The returned pointer refers to the form's own control, so one Pick serves both to write the bad
// value and to read the result.
Pick top(ControlPtr QVDisplayObject::*member) {
    return [member](QVDisplayObject& o) { return o.*member; };
}
// A control of the detail of `docType`.
Pick inDetail(ControlPtr QVDisplayModeDetail::*member, qint64 docType = 1) {
    // The index is the type minus one, which holds only for forms whose details are types 1, 2, 3
    // and 4 in that order, as form() builds them.
    return [member, docType](QVDisplayObject& o) { return (*o.DocDetails[docType - 1]).*member; };
}
// Goes one level deeper, through a settings group such as WordSettings to a control inside it, and
// always in the first detail.
template <class G> Pick group(QSharedPointer<G> QVDisplayModeDetail::*g, ControlPtr G::*member) {
    return [g, member](QVDisplayObject& o) { return (*((*o.DocDetails[0]).*g)).*member; };
}

class SettingChecks : public RulesTest {
protected:
    // The form is complete, with values and choice lists for the model, so that a row spoils a
    // single control and the rest starts from the defaults.
    QSharedPointer<QVDisplayObject> form(qint64 deviceType) {
        return filledForm(deviceType, profileWith({1, 2, 3, 4}));
    }
};

} // namespace

TEST_F(SettingChecks, EveryRowReplacesWhatIsNotAllowed) {
    using O = QVDisplayObject;
    using D = QVDisplayModeDetail;
    // One case: the control, the value written to it and the value expected after the check. Where
    // bad and expected are equal, the row proves that an allowed value is kept.
    struct Row {
        const char* name;
        Pick pick;
        qint64 bad;
        qint64 expected;
        // Rows that name no model run on 16.
        qint64 device = 16;
    };
    // Many rows come in pairs that mark a limit or a difference between models. SplitPageNumber
    // keeps 999 but turns 0 and 1000 into 1; ContinueScan 2 becomes 0 on model 16 and stays 2 on
    // model 51. The default need not be the lowest value: MukiHosei keeps 7 and turns 8 into 1. A
    // control whose default depends on the model or document type needs one row for each case, as
    // QTbl does with 3 for documents and photos and 1 for cards.
    const Row rows[] = {
        {"VIAqCloud", top(&O::VIAqCloud), 2, 0},
        {"DocType", top(&O::DocType), 5, 0},
        {"DocType Osprey", top(&O::DocType), 0, 1, 40},
        {"Destination", top(&O::Destination), 1, 0},
        {"Destination kept", top(&O::Destination), 3, 3},
        {"ContinueScan", top(&O::ContinueScan), 2, 0},
        {"ContinueScan Robin", top(&O::ContinueScan), 3, 1, 32},
        {"ContinueScan Osprey", top(&O::ContinueScan), 9, 1, 40},
        {"ContinueScan Harrier manual", top(&O::ContinueScan), 2, 2, 51},
        {"FirstTimesScanInterval", top(&O::FirstTimesScanInterval), 0, 4},
        {"FirstTimesScanInterval 10", top(&O::FirstTimesScanInterval), 10, 10},
        {"SecondTimesScanInterval", top(&O::SecondTimesScanInterval), 11, 4},
        {"SecondTimesScanInterval 0", top(&O::SecondTimesScanInterval), 0, 0},
        {"OspreyContinueScanMode", top(&O::OspreyContinueScanMode), 2, 0},
        {"PaperType", top(&O::PaperType), 3, 0},
        {"BookDivideType", top(&O::BookDivideType), -1, 0},
        {"Multicrop", top(&O::Multicrop), 2, 1},
        {"PreCorrection", top(&O::PreCorrection), 2, 1},
        {"CheckGlazePaper", top(&O::CheckGlazePaper), 2, 0},
        {"HighQualityImage", top(&O::HighQualityImage), 2, 0},
        {"DarkMode", top(&O::DarkMode), 2, 0},
        {"OspreyStartScanSetting", top(&O::OspreyStartScanSetting), 2, 0},
        {"OspreyContinueScanSetting", top(&O::OspreyContinueScanSetting), 2, 0},
        {"PageSizeCode", top(&O::PageSizeCode), 11, 0},
        {"PageSizeCode Osprey A3", top(&O::PageSizeCode), 11, 11, 40},
        {"ContentsCorrectionSetting", top(&O::ContentsCorrectionSetting), 2, 1},
        {"ContentsCorrectionType", top(&O::ContentsCorrectionType), 3, 1},
        {"ReduceStraightLine", top(&O::ReduceStraightLine), 2, 1},
        {"CSProcessMode", top(&O::CSProcessMode), 3, 1},
        {"CSPageSizeCode", top(&O::CSPageSizeCode), 2, 1},
        {"CSPageSizeCode B4", top(&O::CSPageSizeCode), 19, 19},
        {"CSSepaPageSizeCode", top(&O::CSSepaPageSizeCode), 3, 1},
        {"Multifeed", top(&O::MixedPaperSizeScanwithMultifeed), 2, 0, 23},
        {"Multifeed Plover", top(&O::MixedPaperSizeScanwithMultifeed), 5, 1, 50},
        {"Multifeed others", top(&O::MixedPaperSizeScanwithMultifeed), 5, 2},
        {"DocumentUnite", top(&O::DocumentUnite), 2, 1},
        {"NotRegisterToDazu", top(&O::NotRegisterToDazu), 2, 0},
        {"ContinueScanForReturnPath", top(&O::ContinueScanForReturnPath), 2, 1},
        {"AutoScan", top(&O::AutoScan), 2, 0},
        {"AutoScan Plover", top(&O::AutoScan), 2, 1, 50},
        {"RPP", top(&O::RPP), 2, 0},
        {"RPP Merlin", top(&O::RPP), 2, 1, 52},
        {"LongPageSizeScan", top(&O::LongPageSizeScan), 2, 0},
        {"AutoDataSync", top(&O::AutoDataSync), 2, 0},
        {"PaperTiltCorrection", top(&O::PaperTiltCorrection), 2, 1},
        {"FixedPositionUnite", top(&O::FixedPositionUnite), 2, 0},
        {"DocumentUnitePosition", top(&O::DocumentUnitePosition), 5, 2},
        {"UseAISettings", top(&O::UseAISettings), 2, 0},
        {"MukiHosei", inDetail(&D::MukiHosei), 8, 1},
        {"MukiHosei 7", inDetail(&D::MukiHosei), 7, 7},
        {"FileIndexDigits", inDetail(&D::FileIndexDigits), 7, 3},
        {"UseFileIndexDigits", inDetail(&D::UseFileIndexDigits), 2, 1},
        {"ColorMode", inDetail(&D::ColorMode), 5, 1},
        {"Resolutions", inDetail(&D::Resolutions), 6, 5},
        {"Resolutions Heroni", inDetail(&D::Resolutions), 0, 1, 23},
        {"QTbl document", inDetail(&D::QTbl), 6, 3},
        {"QTbl card", inDetail(&D::QTbl, 2), 6, 1},
        {"QTbl photo", inDetail(&D::QTbl, 4), 0, 3},
        {"EScanMode", inDetail(&D::EScanMode), 2, 0},
        {"FileFormat document", inDetail(&D::FileFormat), 5, 1},
        {"FileFormat receipt", inDetail(&D::FileFormat, 3), 3, 2},
        {"FileFormat Word kept", inDetail(&D::FileFormat), 7, 7},
        {"MMR2", inDetail(&D::MMR2), 6, 0},
        {"MMR2 -5", inDetail(&D::MMR2), -5, -5},
        {"FileNamingMethod photo", inDetail(&D::FileNamingMethod, 4), 0, 1},
        {"FileNamingMethod document", inDetail(&D::FileNamingMethod), 0, 0},
        {"FileNamingMethod 3", inDetail(&D::FileNamingMethod), 3, 0},
        {"TypFNDateFormat", inDetail(&D::TypFNDateFormat), 9, 0},
        {"ButtonDefination", inDetail(&D::ButtonDefination), 3, 1},
        {"ButtonDefination Osprey", inDetail(&D::ButtonDefination), 1, 2, 40},
        {"DocumentMode", inDetail(&D::DocumentMode), 2, 0},
        {"DocModeValue", inDetail(&D::DocModeValue), 5, 1},
        {"SkipBlankPage", inDetail(&D::SkipBlankPage), 2, 1},
        {"ReduceBleedThrough", inDetail(&D::ReduceBleedThrough), 2, 0},
        {"BWBrightnessSetting", inDetail(&D::BWBrightnessSetting), 2, 0},
        {"TypFNUseDate", inDetail(&D::TypFNUseDate), 2, 0},
        {"TypFNUseTime", inDetail(&D::TypFNUseTime), 2, 0},
        {"PDFSearchable", inDetail(&D::PDFSearchable), 2, 0},
        {"PDFSearchable photo", inDetail(&D::PDFSearchable, 4), 1, 0},
        {"PDFSearchable card", inDetail(&D::PDFSearchable, 2), 1, 1},
        {"TextOCRMethod", inDetail(&D::TextOCRMethod), 0, 3},
        {"KatamukiHosei", inDetail(&D::KatamukiHosei), 2, 0},
        {"FileSplit", inDetail(&D::FileSplit), 2, 0},
        {"SplitPageNumber 0", inDetail(&D::SplitPageNumber), 0, 1},
        {"SplitPageNumber 1000", inDetail(&D::SplitPageNumber), 1000, 1},
        {"SplitPageNumber 999", inDetail(&D::SplitPageNumber), 999, 999},
        {"AutoHosei Raven", inDetail(&D::AutoHosei), 2, 0},
        {"AutoHosei Falcon", inDetail(&D::AutoHosei), 2, 1, 17},
        {"RedEyeHosei Osprey", inDetail(&D::RedEyeHosei), 2, 0, 40},
        {"RedEyeHosei Merlin", inDetail(&D::RedEyeHosei), 2, 1, 52},
        {"FadingHosei", inDetail(&D::FadingHosei), 2, 0},
        {"SavePassword2", inDetail(&D::SavePassword2), 3, 0},
        {"UseFixedPassword", inDetail(&D::UseFixedPassword), 2, 0},
        {"WordFileSplit", group(&D::WordSettings, &QVWordSettingsObject::WordFileSplit), 2, 0},
        {"WordSplitPageNumber", group(&D::WordSettings, &QVWordSettingsObject::WordSplitPageNumber), 0, 1},
        {"WordFileSetting", group(&D::WordSettings, &QVWordSettingsObject::WordFileSetting), 2, 0},
        {"WordKeepLines", group(&D::WordSettings, &QVWordSettingsObject::WordKeepLines), 2, 0},
        {"WordKeepTextColor", group(&D::WordSettings, &QVWordSettingsObject::WordKeepTextColor), 2, 1},
        {"WordHighLightError", group(&D::WordSettings, &QVWordSettingsObject::WordHighLightError), 2, 0},
        {"WordKeepImages", group(&D::WordSettings, &QVWordSettingsObject::WordKeepImages), 2, 1},
        {"ExcelFileSplit", group(&D::ExcelSettings, &QVExcelSettingsObject::ExcelFileSplit), 2, 0},
        {"ExcelSplitPageNumber", group(&D::ExcelSettings, &QVExcelSettingsObject::ExcelSplitPageNumber), 1000,
         1},
        {"ExcelFileSetting", group(&D::ExcelSettings, &QVExcelSettingsObject::ExcelFileSetting), 2, 0},
        {"ExcelTableSetting", group(&D::ExcelSettings, &QVExcelSettingsObject::ExcelTableSetting), 2, 0},
        {"PPTFileSplit", group(&D::PowerPointSettings, &QVPowerPointSettingsObject::PPTFileSplit), 2, 0},
        {"PPTSplitPageNumber", group(&D::PowerPointSettings, &QVPowerPointSettingsObject::PPTSplitPageNumber),
         0, 1},
        {"PPTFileSetting", group(&D::PowerPointSettings, &QVPowerPointSettingsObject::PPTFileSetting), 2, 0},
        {"PPTKeepLines", group(&D::PowerPointSettings, &QVPowerPointSettingsObject::PPTKeepLines), 2, 0},
        {"PPTKeepImages", group(&D::PowerPointSettings, &QVPowerPointSettingsObject::PPTKeepImages), 2, 1},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message, since all rows share the same expectation line.
        SCOPED_TRACE(row.name);
        // A new form for each row, so a replaced value cannot hide a failure in a later one.
        auto o = form(row.device);
        row.pick(*o)->value = row.bad;
        // The form and the check must be given the same model, because the choices and the
        // defaults both depend on it.
        engine().checkSettingsValueValid(row.device, *o);
        EXPECT_EQ(row.pick(*o)->value, row.expected);
    }
}

TEST_F(SettingChecks, DateFormatByRegionAndTheRecomputedControls) {
    // The default moves with the region in steps of three: 0, 3 and 6. The table above covers only
    // the fake environment's region 0, where a bad format becomes 0.
    for (const auto& [region, expected] : {std::pair{0, 0}, {1, 3}, {2, 6}}) {
        env.dateFormatRegionCode = [region] { return qint64(region); };
        auto o = form(16);
        // -1 is below every format, so each region has to supply its default.
        o->DocDetails[0]->TypFNDateFormat->value = -1;
        // Matches the 1 passed to getDateFormatForUI below; the format shown depends on the time
        // flag as well as on the date format.
        o->DocDetails[0]->TypFNUseTime->value = 1;
        engine().checkSettingsValueValid(16, *o);
        EXPECT_EQ(o->DocDetails[0]->TypFNDateFormat->value, expected);
        // The expected value comes from the engine's own function, so this proves that the shown
        // format was recomputed from the corrected one, not that the mapping itself is right.
        EXPECT_EQ(o->DocDetails[0]->TypFNDateFormatUI->value,
                  NSProfileMethods::getDateFormatForUI(1, expected));
    }
    // The destination shown is always recomputed.
    const std::tuple<qint64, qint64, qint64> destinations[] = {{0, 0, 4}, {0, 1, 0}, {4, 0, 5}, {3, 0, 3}};
    // Destination 0 is shown as 4, or as 0 when NotRegisterToDazu is 1. Destination 4 is shown as
    // 5, and 3 stays 3.
    for (const auto& [destination, notHome, ui] : destinations) {
        auto o = form(16);
        o->Destination->value = destination;
        o->NotRegisterToDazu->value = notHome;
        // 1 is not among the expected results, so a check that left the old value in place would
        // fail in every row.
        o->DestinationUI->value = 1;
        engine().checkSettingsValueValid(16, *o);
        EXPECT_EQ(o->DestinationUI->value, ui) << destination << " " << notHome;
    }
}

TEST_F(SettingChecks, TextsAreCutWithoutSplittingCharacters) {
    auto o = form(16);
    o->SettingName->strValue = QString(40, 'a');
    // One character over the limit of 1000, so exactly one must go.
    o->Explanation->strValue = QString(1001, 'b');
    // An icon that is not accepted falls back to "001".
    o->ProfileIcon->strValue = QStringLiteral("010");
    // The tilde is replaced by the home folder, which is /home/user in the fake environment.
    o->SaveFolder->strValue = QStringLiteral("~/Scans");
    engine().checkSettingsValueValid(16, *o);
    EXPECT_EQ(o->SettingName->strValue, QString(32, 'a'));
    EXPECT_EQ(o->Explanation->strValue->size(), 1000);
    EXPECT_EQ(o->ProfileIcon->strValue, "001");
    EXPECT_EQ(o->SaveFolder->strValue, "/home/user/Scans");
    // The destination control carries a text besides its number, and that text must be the
    // expanded folder, not the one typed.
    EXPECT_EQ(o->Destination->strValue, "/home/user/Scans");

    o = form(16);
    // Units 32 and 33 are one character: an e with a combining accent.
    o->SettingName->strValue = QString(31, 'a') + QStringLiteral("e\u0301") + "zz";
    engine().checkSettingsValueValid(16, *o);
    // The text is 35 units long. A plain cut at 32 would keep the e and lose its accent, so the
    // cut moves back to 31 and drops the whole character.
    EXPECT_EQ(o->SettingName->strValue, QString(31, 'a'));
}

TEST_F(SettingChecks, FileNameHeads) {
    // The fake environment answers a key with the key itself, which has no space. This text has
    // one, so the network folder case can show the space being replaced.
    env.localString = [](const QString& key) {
        return key == "IDS_FILENAMEHEAD_UNTITLED" ? QStringLiteral("Untitled scan") : key;
    };
    struct Case {
        qint64 destination, notHome, naming;
        // Optional, so that a missing name and an empty one are separate cases; both must end as
        // the default name.
        std::optional<QString> head;
        QString expected;
    };
    // Longer than the limit of 64, so a name that is kept whole can be told from one that is cut.
    const QString longHead(70, 'h');
    // The fields are destination, NotRegisterToDazu, naming method, name before and name after.
    // The second and third rows each change one field of the first, which shows that the cut needs
    // both the home store and naming method 2.
    const Case cases[] = {
        {0, 0, 2, longHead, QString(64, 'h')}, // registered in the home store: cut
        {0, 1, 2, longHead, longHead},         // a folder outside: kept
        {0, 0, 0, longHead, longHead},         // not a custom name: kept
        {0, 0, 2, QString(), "Untitled scan"}, {0, 0, 2, std::nullopt, "Untitled scan"},
        {4, 0, 2, QString(), "Untitled_scan"}, // a network folder takes no spaces
    };
    // Each case gets its own form, and only the first detail's name is set and checked.
    for (const Case& c : cases) {
        auto o = form(16);
        o->Destination->value = c.destination;
        o->NotRegisterToDazu->value = c.notHome;
        o->DocDetails[0]->FileNamingMethod->value = c.naming;
        o->DocDetails[0]->FileNameHead->strValue = c.head;
        engine().checkSettingsValueValid(16, *o);
        EXPECT_EQ(o->DocDetails[0]->FileNameHead->strValue, c.expected);
    }
}

TEST_F(SettingChecks, NonAEReceiptsLoseTheItemsTheyCannotRead) {
    QVConfig receipt = configOf(3);
    // Gives two more items a position. The AE scanner below keeps four items, so the other two
    // come from the record's defaults.
    receipt.TypFNUseItem.Receipt.RefNO = 3;
    receipt.TypFNUseItem.Receipt.DueDate = 4;
    QVProfile p = profileWith({1});
    // The receipt is the second configuration here, so its detail has index 1 and not the index 2
    // it has in form().
    p.Configs.append(receipt);
    // The scanner without AE must drop two of the four items; the one with AE keeps them all.
    for (const auto& [ae, kept] : {std::pair{0, 2}, {1, 4}}) {
        // Has to come before engine(), which passes the stored device to the new engine.
        selectDevice(ae, 50);
        // Runs the whole conversion from profile to form rather than the check alone, so the
        // choice of items is tested as the form receives it.
        auto o = engine().profileST2DisplayObject(50, p, false, false);
        // The content must hold a map here; std::get throws on any other kind and the test fails.
        const auto items = std::get<QVariantMap>(o->DocDetails[1]->TypFNUseItem->content);
        EXPECT_EQ(items["ReceiptUsedItems"].value<QList<UIInfo>>().size(), kept) << ae;
    }
}
