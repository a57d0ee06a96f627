// Which profile-level controls are shown and enabled, by scanner model, application and the values of
// the other controls.

#include "RulesFixture.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// Each check builds a form from a profile, runs the display pass over it and reads the isHidden
// and isEnable flags that result. Hidden and disabled are separate answers, so a control can be
// shown and still be disabled.
class Visibility : public RulesTest {
protected:
    QSharedPointer<QVDisplayObject> pass(const QVProfile& p, qint64 device,
                                         const std::function<void(QVDisplayObject&)>& prepare = {}) {
        auto o = engine().profileST2DisplayObject(device, p, false, false);
        // The hook runs after the form is built and before the pass, so it can set what the
        // profile has no field for, such as canSave, and the pass still sees it. An empty function
        // is skipped.
        if (prepare) prepare(*o);
        engine().updateDisplayObjectControlsDisplay(*o, device, p);
        return o;
    }
};

} // namespace

TEST_F(Visibility, LabelsAndTheOverheadScannerChain) {
    QVProfile p = profileWith({1});
    p.NotRegisterToDazu = 1;
    EXPECT_TRUE(pass(p, 40)->Labels->isHidden);
    p.NotRegisterToDazu = 0;
    EXPECT_FALSE(pass(p, 40)->Labels->isHidden);
    // Continuous scan off disables the whole chain even when every link could be saved.
    p.ContinueScan = 0;
    // The first link is on in the profile, so only ContinueScan 0 can be what disables the links
    // after it; with 1 and the same link they come back.
    p.OspreyContinueScanSetting = 1;
    auto o = pass(p, 40);
    EXPECT_FALSE(o->OspreyContinueScanSetting->isEnable);
    EXPECT_FALSE(o->OspreyContinueScanMode->isEnable);
    EXPECT_FALSE(o->SecondTimesScanInterval->isEnable);
    p.ContinueScan = 1;
    o = pass(p, 40);
    EXPECT_TRUE(o->OspreyContinueScanMode->isEnable);
    EXPECT_TRUE(o->SecondTimesScanInterval->isEnable);
}

TEST_F(Visibility, PaperTypeAndPageSizes) {
    QVProfile p = profileWith({1});
    p.PaperType = 1;
    p.PageSizeCode = 10;
    // The scan mode is set on the form's first detail, and its value 1 is what disables the
    // correction below even though the paper type is 1.
    auto o = pass(p, 40, [](QVDisplayObject& o) { o.DocDetails[0]->EScanMode->value = 1; });
    EXPECT_TRUE(o->Multicrop->isEnable);
    EXPECT_FALSE(o->PreCorrection->isEnable); // v-ozav
    EXPECT_FALSE(o->BookDivideType->isEnable);
    p.PaperType = 2;
    o = pass(p, 40);
    EXPECT_FALSE(o->CustomPagesize->isEnable);
    EXPECT_TRUE(o->PageSizeCode->isEnable);
    // The same profile gives the opposite answer on model 51: paper type 2 blocks the custom size
    // only on the overhead scanner, 40.
    EXPECT_TRUE(pass(p, 51)->CustomPagesize->isEnable);
}

TEST_F(Visibility, ApplicationsThatDecideTheDestination) {
    // The columns are the application, then whether destination and application stay enabled. 402
    // locks both, 403 neither, while 412 and 401 fix the destination but still let the user pick
    // another application.
    const std::tuple<qint64, bool, bool> cases[] = {
        {402, false, false}, {403, true, true}, {412, false, true}, {401, false, true}};
    for (const auto& [app, destination, application] : cases) {
        QVProfile p = profileWith({1});
        p.ApplicationID = app;
        const auto o = pass(p, 16);
        EXPECT_EQ(o->DestinationUI->isEnable, destination) << app;
        EXPECT_EQ(o->ApplicationID->isEnable, application) << app;
    }
}

TEST_F(Visibility, HarrierAndMerlin) {
    QVProfile p = profileWith({1, 2});
    p.ContinueScan = 2;
    // Continuous scan is disabled only when neither it nor DocumentUnite can be saved; with just
    // the first locked, as in the next pass, it stays enabled.
    auto o = pass(p, 51, [](QVDisplayObject& o) {
        o.ContinueScan->canSave = false;
        o.DocumentUnite->canSave = false;
    });
    EXPECT_FALSE(o->ContinueScan->isEnable);
    o = pass(p, 51, [](QVDisplayObject& o) { o.ContinueScan->canSave = false; });
    EXPECT_TRUE(o->ContinueScan->isEnable);
    EXPECT_FALSE(o->LongPageSizeScan->isEnable); // manual continuous scan, no highest resolution
    EXPECT_FALSE(o->LongPageSizeScan->isHidden);
    // One detail at the highest resolution, 4, is enough, here the card's. It stops counting when
    // that control cannot be saved, as the check after it shows.
    p.Configs[1].Resolutions = 4;
    EXPECT_TRUE(pass(p, 51)->LongPageSizeScan->isEnable);
    EXPECT_FALSE(pass(p, 51, [](QVDisplayObject& o) {
                     o.DocDetails[1]->Resolutions->canSave = false;
                 })->LongPageSizeScan->isEnable);
    // Tilt correction: a folder on Harrier or Merlin only, and not with the automatic size.
    EXPECT_TRUE(
        pass(p, 52, [](QVDisplayObject& o) { o.Destination->value = 1; })->PaperTiltCorrection->isHidden);
    // With destination 0 the control appears on model 52 but stays disabled, which separates the
    // destination rule from the page-size rule.
    p.Destination = 0;
    o = pass(p, 52);
    EXPECT_FALSE(o->PaperTiltCorrection->isHidden);
    EXPECT_FALSE(o->PaperTiltCorrection->isEnable);
    EXPECT_TRUE(o->AutoDataSync->isHidden);
}

TEST_F(Visibility, DarkModeFollowsColourAndVOzav) {
    QVProfile p = profileWith({1, 2});
    // Colour mode 4 in the second detail alone is enough to disable dark mode, though the first
    // has 2; with 2 in both it is enabled.
    p.Configs[0].ColorMode = 2;
    p.Configs[1].ColorMode = 4;
    auto o = pass(p, 16);
    EXPECT_FALSE(o->DarkMode->isEnable);
    p.Configs[1].ColorMode = 2;
    EXPECT_TRUE(pass(p, 16)->DarkMode->isEnable);
    p.DocType = 3; // no receipt detail: both conditions hold
    p.Configs[1].ColorMode = 4;
    EXPECT_TRUE(pass(p, 16)->DarkMode->isEnable);
    // A locked dark mode is left as it was.
    o = pass(p, 16, [](QVDisplayObject& o) {
        o.DarkMode->canSave = false;
        o.DarkMode->isEnable = false;
    });
    EXPECT_FALSE(o->DarkMode->isEnable);
}

TEST_F(Visibility, AISettingsAndTheFixedPosition) {
    // The AI control also depends on this environment hook; with it on, the document type alone
    // decides between the two checks below.
    env.isShowAIControl = [] { return true; };
    QVProfile p = profileWith({1, 4});
    EXPECT_FALSE(pass(p, 16)->UseAISettings->isHidden);
    p.DocType = 4;
    EXPECT_TRUE(pass(p, 16)->UseAISettings->isHidden);
    p.FixedPositionUnite = 1;
    auto o = engine().profileST2DisplayObject(16, p, false, false);
    o->DocumentUnitePosition->canSave = false;
    // The two passes disagree on purpose: the setting check enables the position because
    // FixedPositionUnite is 1, then the display pass disables it because it cannot be saved. The
    // last one to run wins, so their order matters.
    engine().updateDisplayObjectWithSettingCheck(*o, 16);
    EXPECT_TRUE(o->DocumentUnitePosition->isEnable);
    engine().updateDisplayObjectControlsDisplay(*o, 16, p);
    EXPECT_FALSE(o->DocumentUnitePosition->isEnable);
}

TEST_F(Visibility, DocumentTypeControls) {
    QVProfile p = profileWith({1, 2, 4});
    p.PaperType = 2;
    p.DarkMode = 1;
    p.Configs[0].FileNamingMethod = 2;
    p.Configs[0].SavePassword2 = 1;
    p.Configs[1].FileFormat = 2;
    p.Configs[2].ColorMode = 3;
    // An empty head is replaced during the pass by the untitled name, which the check on strValue
    // expects.
    auto o = pass(p, 40, [](QVDisplayObject& o) { o.DocDetails[0]->FileNameHead->strValue = QString(); });
    // These references belong to the form held by o and must not be used once o is assigned again;
    // the second half therefore goes through o each time.
    const auto& doc = *o->DocDetails[0];
    const auto& card = *o->DocDetails[1];
    const auto& photo = *o->DocDetails[2];
    EXPECT_FALSE(doc.MukiHosei->isEnable); // a book on the overhead scanner
    EXPECT_FALSE(doc.DocumentMode->isEnable);
    EXPECT_FALSE(doc.ReduceBleedThrough->isEnable);
    EXPECT_TRUE(doc.FileNameHead->isEnable);
    EXPECT_FALSE(doc.TypFNDateFormat->isEnable);
    EXPECT_TRUE(doc.UseFixedPassword->isEnable);
    // SavePassword2 is 1 in this profile, so the second password is disabled while the
    // fixed-password switch stays enabled.
    EXPECT_FALSE(doc.Password2->isEnable);
    EXPECT_EQ(doc.FileNameHead->strValue, "IDS_FILENAMEHEAD_UNTITLED");
    EXPECT_TRUE(doc.FileIndexDigits->isHidden); // registered in the home store
    EXPECT_FALSE(doc.PDFSearchable->isHidden);
    EXPECT_TRUE(doc.PDFLagOcr->isHidden);
    EXPECT_FALSE(doc.SavePassword2->isHidden);
    EXPECT_FALSE(card.TypFNUseItem->isHidden);
    EXPECT_TRUE(card.TypFNUseDate->isHidden);
    EXPECT_TRUE(card.TypFNUseItem->isEnable);
    // JPEG chosen among several formats only disables searchable PDF; it is hidden when JPEG is
    // the only format offered, as the second form shows.
    EXPECT_FALSE(card.PDFSearchable->isEnable);
    EXPECT_TRUE(card.SavePassword2->isHidden);
    EXPECT_TRUE(photo.PaperLagOcr->isHidden);
    EXPECT_FALSE(photo.AutoHosei->isHidden);
    EXPECT_FALSE(photo.QTbl->isEnable); // black and white
    EXPECT_FALSE(card.BWBrightnessSetting->isEnable);

    // A single JPEG choice hides the searchable controls; a locked "no recognition" disables searchable PDF.
    o = pass(p, 16, [](QVDisplayObject& o) {
        o.DocDetails[1]->FileFormat->content = uiInfos<QVFileFormat>(27, {2});
        o.DocDetails[0]->FileFormat->value = 1;
        o.DocDetails[0]->PaperLagOcr->value = 9999;
        // The lock matters: while recognition can still be changed, turning on searchable PDF
        // could bring it back, but a locked 9999 leaves no way to do so.
        o.DocDetails[0]->PaperLagOcr->canSave = false;
        o.Destination->value = 2;
    });
    EXPECT_TRUE(o->DocDetails[1]->PDFSearchable->isHidden);
    EXPECT_TRUE(o->DocDetails[1]->FileSplit->isHidden);
    EXPECT_FALSE(o->DocDetails[0]->PDFSearchable->isEnable);
    EXPECT_FALSE(o->DocDetails[0]->PDFLagOcr->isHidden);
    // Paper type is still 2, but the model is now 16, so the book rule of the overhead scanner no
    // longer applies.
    EXPECT_TRUE(o->DocDetails[0]->MukiHosei->isEnable);
}
