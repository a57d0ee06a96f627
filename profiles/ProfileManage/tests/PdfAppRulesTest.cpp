// The PDF rules of the chosen application and the controls each scanner model shows.

#include "RulesFixture.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// Adds forms that carry one chosen application to the shared fixture, so a test can change the
// application, destination or model on the same form and run a single rule again.
class PdfAppRules : public RulesTest {
protected:
    // Appends one detail per configuration, so DocDetails[0] to DocDetails[3] hold document types
    // 1 to 4 and the tests index by type minus one. Unlike filledForm it never fills the choice
    // lists; a test that needs a list puts one in itself. A null app leaves ApplicationID as the
    // engine set it.
    QSharedPointer<QVDisplayObject> formWith(const QSharedPointer<QVDisplayAppObject>& app) {
        QVProfile p = profileWith({1, 2, 3, 4});
        auto o = QSharedPointer<QVDisplayObject>::create();
        for (const QVConfig& c : p.Configs) {
            o->DocDetails.append(QSharedPointer<QVDisplayModeDetail>::create());
            o->DocDetails.last()->DocType->value = c.DocType;
        }
        engine().setDisplayObjectControlsValue(p, *o, 16);
        if (app) use(*o, app);
        return o;
    }
    // Replaces the whole list with one entry and selects it by its command. Writing another
    // command to ApplicationID afterwards leaves a value that matches no entry, which some tests
    // do on purpose.
    static void use(QVDisplayObject& o, const QSharedPointer<QVDisplayAppObject>& entry) {
        DisplayAppList list;
        list.append(entry);
        o.ApplicationID->content = list;
        o.ApplicationID->value = entry->ApplicationCommand;
    }
    // Scan mode support is on by default, so a test about its absence must turn it off itself.
    static QSharedPointer<QVDisplayAppObject> app(qint64 command, const QString& bundle = {},
                                                  qint64 type = 2) {
        auto a = QSharedPointer<QVDisplayAppObject>::create();
        a->ApplicationCommand = command;
        a->ApplicationBundle = bundle;
        a->ApplicationType = type;
        a->beScanModeSupport = true;
        return a;
    }
};

} // namespace

// The values sit on both sides of each edge: 307 is accepted and 308 is not, 406 is not and 407
// is, 412 is and 413 is not, 9999 is not and 10000 is.
TEST(OfficeFormats, ApplicationsThatTakeOfficeFiles) {
    for (qint64 yes : {0, 202, 300, 307, 407, 412, 10000})
        EXPECT_TRUE(NSProfileMethods::isOnlyOfficeFileFormatSupportAppChk(yes)) << yes;
    for (qint64 no : {1, 308, 406, 413, 9999})
        EXPECT_FALSE(NSProfileMethods::isOnlyOfficeFileFormatSupportAppChk(no)) << no;
}

TEST_F(PdfAppRules, PasswordControlsFollowTheApplication) {
    auto o = formWith(app(206, rawString(QVApplicationBundle::AppBundle_SearchablePDF)));
    // Starts from 2 so that the 0 expected below can only come from the rule.
    for (const auto& d : o->DocDetails)
        d->SavePassword2->value = 2;
    engine().updatePDFPasswordByApp(*o);
    for (const auto& d : o->DocDetails) {
        EXPECT_EQ(d->SavePassword2->value, 0);
        for (const ControlPtr& c : {d->SavePassword2, d->Password2, d->UseFixedPassword, d->PDFPassword})
            EXPECT_FALSE(c->isEnable);
    }
    // Back to a folder application: the switch follows canSave, the fields stay off without a fixed password.
    use(*o, app(202));
    // Only the second detail is locked, so the first one shows that canSave is judged per detail.
    o->DocDetails[1]->SavePassword2->canSave = false;
    engine().updatePDFPasswordByApp(*o);
    EXPECT_TRUE(o->DocDetails[0]->SavePassword2->isEnable);
    EXPECT_FALSE(o->DocDetails[1]->SavePassword2->isEnable);
    EXPECT_FALSE(o->DocDetails[0]->Password2->isEnable);
    // The first pass cleared SavePassword2 to 0, so both switches are set here; with the two at 1
    // the password fields are expected to open.
    o->DocDetails[0]->SavePassword2->value = 1;
    o->DocDetails[0]->UseFixedPassword->value = 1;
    engine().updatePDFPasswordByApp(*o);
    EXPECT_TRUE(o->DocDetails[0]->Password2->isEnable);
    EXPECT_TRUE(o->DocDetails[0]->PDFPassword->isEnable);
    // The quick menu takes no password either; without an entry nothing changes.
    use(*o, app(9999));
    engine().updatePDFPasswordByApp(*o);
    EXPECT_FALSE(o->DocDetails[0]->Password2->isEnable);
    // The list still holds only command 9999, so 55 finds no entry. The 1 written to SavePassword2
    // must survive, where the first pass turned a 2 into 0.
    o->ApplicationID->value = 55;
    o->DocDetails[0]->SavePassword2->value = 1;
    engine().updatePDFPasswordByApp(*o);
    EXPECT_EQ(o->DocDetails[0]->SavePassword2->value, 1);
}

TEST_F(PdfAppRules, SearchablePDFByDestinationModelAndFormat) {
    auto o = formWith(nullptr);
    o->Destination->value = 4;
    // Each tuple is the model, the answer to npSupportSearchPDF and whether the switch shows. With
    // destination 4 it takes both model 51 and support 1. One form serves all three rows, so the
    // second row must hide again what the first one showed.
    for (const auto& [device, support, shown] : {std::tuple{51, 1, true}, {51, 0, false}, {19, 1, false}}) {
        // Must be replaced before engine() is called, because each call builds a new engine from
        // env.
        env.npSupportSearchPDF = [support] { return qint64(support); };
        engine().updatePDFSearchAbleByApp(*o, device);
        EXPECT_EQ(!o->DocDetails[0]->PDFSearchable->isHidden, shown) << device << support;
        EXPECT_TRUE(o->DocDetails[0]->TextOCRMethod->isHidden);
        EXPECT_TRUE(o->DocDetails[2]->PDFSearchable->isHidden);
        EXPECT_TRUE(o->DocDetails[3]->PDFSearchable->isHidden);
    }
    o->Destination->value = 0;
    // With format 2 the receipt's switch is visible but disabled, while the card's stays enabled,
    // so hiding and disabling have to be checked apart.
    o->DocDetails[2]->FileFormat->value = 2;
    engine().updatePDFSearchAbleByApp(*o, 16);
    EXPECT_FALSE(o->DocDetails[2]->PDFSearchable->isHidden);
    EXPECT_FALSE(o->DocDetails[2]->PDFSearchable->isEnable);
    EXPECT_TRUE(o->DocDetails[1]->PDFSearchable->isEnable);
    EXPECT_TRUE(o->DocDetails[1]->TextOCRMethod->isHidden);
    // Starts from a new form, so nothing set above carries over. The application and the AI answer
    // change together, and TextOCRMethod appears while PDFSearchable is disabled.
    o = formWith(app(406, rawString(QVApplicationBundle::AppBundle_NSearchablePDF)));
    env.isShowAIControl = [] { return true; };
    engine().updatePDFSearchAbleByApp(*o, 16);
    EXPECT_FALSE(o->DocDetails[1]->PDFSearchable->isEnable);
    EXPECT_FALSE(o->DocDetails[1]->TextOCRMethod->isHidden);
    EXPECT_FALSE(o->DocDetails[0]->TextOCRMethod->isHidden);
}

TEST_F(PdfAppRules, NotRegisteredByAnOutsideExtension) {
    auto outside = app(403, "com.example.outside", 3);
    outside->bNotRegisterToDazu = true;
    auto o = formWith(outside);
    EXPECT_FALSE(engine().isNotRegisterToDazuCheck(*o));
    // The switch alone decides here: with canSave on the check gives false, with it off true.
    o->NotRegisterToDazu->canSave = false;
    EXPECT_TRUE(engine().isNotRegisterToDazuCheck(*o));
    // The switch is still locked, yet destination 2 turns the answer back to false.
    o->Destination->value = 2;
    EXPECT_FALSE(engine().isNotRegisterToDazuCheck(*o));
    o->Destination->value = 0;
    // A second way to true: the switch may be changed and stands at 1, but the folder cannot be
    // saved.
    o->NotRegisterToDazu->canSave = true;
    o->NotRegisterToDazu->value = 1;
    o->SaveFolder->canSave = false;
    EXPECT_TRUE(engine().isNotRegisterToDazuCheck(*o));
}

TEST_F(PdfAppRules, ControlsEachModelHides) {
    using O = QVDisplayObject;
    // Hidden (1) or shown (0): DocumentUnite, PaperType (overhead), CSProcessMode (carrier sheet),
    // MixedPaperSizeScanwithMultifeed, ReduceStraightLine, AutoScan, RPP, PaperTiltCorrection, DocModeValue.
    const std::vector<ControlPtr O::*> columns{
        &O::DocumentUnite,      &O::PaperType, &O::CSProcessMode, &O::MixedPaperSizeScanwithMultifeed,
        &O::ReduceStraightLine, &O::AutoScan,  &O::RPP,           &O::PaperTiltCorrection};
    // Row 40, for example, hides everything but PaperType, and row 50 hides only PaperType,
    // PaperTiltCorrection and DocModeValue. A new model needs nine numbers in the order given
    // above.
    const std::pair<qint64, std::array<int, 9>> rows[] = {
        {16, {1, 1, 0, 0, 1, 1, 1, 1, 1}}, {17, {0, 1, 0, 0, 0, 1, 1, 1, 1}},
        {19, {0, 1, 0, 0, 0, 1, 1, 1, 1}}, {18, {1, 1, 0, 0, 0, 1, 1, 1, 1}},
        {23, {1, 1, 1, 0, 1, 1, 1, 1, 1}}, {30, {1, 1, 0, 1, 1, 1, 1, 1, 1}},
        {31, {0, 1, 0, 1, 1, 1, 1, 1, 1}}, {32, {0, 1, 0, 1, 1, 1, 1, 1, 1}},
        {40, {1, 0, 1, 1, 1, 1, 1, 1, 1}}, {50, {0, 1, 0, 0, 0, 0, 0, 1, 1}},
        {51, {1, 1, 0, 0, 0, 1, 0, 0, 0}}, {52, {1, 1, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const auto& [device, hidden] : rows) {
        // A new form for each row keeps the hidden flags of one model out of the next.
        auto o = formWith(nullptr);
        engine().setControlsisHiddenByDeviceType(*o, device);
        for (size_t i = 0; i < columns.size(); ++i)
            EXPECT_EQ(((*o).*columns[i])->isHidden, hidden[i] == 1) << device << " column " << i;
        // The ninth number is read apart from the loop because DocModeValue belongs to the detail,
        // not to QVDisplayObject, and so cannot stand in columns.
        EXPECT_EQ(o->DocDetails[0]->DocModeValue->isHidden, hidden[8] == 1) << device;
        EXPECT_EQ(o->DocDetails[0]->SkipBlankPage->isHidden, device == 40) << device;
        EXPECT_EQ(o->ContinueScanForReturnPath->isHidden, device != 50) << device;
        EXPECT_TRUE(o->DocDetails[0]->EScanMode->isHidden); // no region "JP"
    }
}

TEST_F(PdfAppRules, LongPageAndVOzavVisibility) {
    // Without this region EScanMode would be hidden on every model, as the table test above
    // expects, and the checks on it below would say nothing.
    env.regionCode = [] { return QStringLiteral("JP"); };
    auto o = formWith(app(202));
    o->Destination->value = 4;
    env.supportLongPage = [] { return qint64(0); };
    engine().setControlsisHiddenByDeviceType(*o, 51);
    EXPECT_TRUE(o->LongPageSizeScan->isHidden);
    EXPECT_FALSE(o->DocDetails[0]->EScanMode->isHidden);
    // Only the destination changes: model 51 with the same support answer of 0 hides the long page
    // switch at destination 4 and shows it at 0.
    o->Destination->value = 0;
    engine().setControlsisHiddenByDeviceType(*o, 51);
    EXPECT_FALSE(o->LongPageSizeScan->isHidden);
    // Other models: only an AE scanner with a folder, and not with manual continuous scan.
    selectDevice(1);
    o->ContinueScan->value = 2;
    engine().setControlsisHiddenByDeviceType(*o, 17);
    EXPECT_TRUE(o->LongPageSizeScan->isHidden);
    o->ContinueScan->value = 0;
    engine().setControlsisHiddenByDeviceType(*o, 17);
    EXPECT_FALSE(o->LongPageSizeScan->isHidden);
    // An application that cannot take v-ozav scans hides the switch; Finchi has none.
    auto noVOzav = app(202);
    noVOzav->beScanModeSupport = false;
    use(*o, noVOzav);
    engine().setControlsisHiddenByDeviceType(*o, 17);
    EXPECT_TRUE(o->DocDetails[0]->EScanMode->isHidden);
    // Command 0 no longer selects the entry without scan mode support, so the switch hidden on
    // model 31 is due to the model.
    o->ApplicationID->value = 0;
    engine().setControlsisHiddenByDeviceType(*o, 31);
    EXPECT_TRUE(o->DocDetails[0]->EScanMode->isHidden);
}

TEST_F(PdfAppRules, LockedListsMarkWhatTheScanWindowLeavesOut) {
    auto o = formWith(nullptr);
    auto& d = *o->DocDetails[0];
    d.ColorMode->content = uiInfos<QVColorMode>(26, {1, 2, 4, 3});
    // With the control locked on 4, the choices 1, 2 and 3 must be marked and 4 left unmarked.
    // Resolutions is not locked here and serves as the counterpart with no marks.
    d.ColorMode->value = 4;
    d.ColorMode->canSave = false;
    d.Resolutions->content = uiInfos<QVResolutions>(29, {5, 1});
    engine().updateisHiddenForScanSetting(*o);
    for (const UIInfo& i : std::get<QList<UIInfo>>(d.ColorMode->content))
        EXPECT_EQ(i.isHiddenForScanSetting, i.value != 4) << i.value;
    for (const UIInfo& i : std::get<QList<UIInfo>>(d.Resolutions->content))
        EXPECT_FALSE(i.isHiddenForScanSetting);
}
