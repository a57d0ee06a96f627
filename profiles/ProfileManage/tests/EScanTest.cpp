// The v-ozav mode: where it is offered, what it narrows and locks in a document type and in the whole
// form, and what switching it off gives back.

#include "RulesFixture.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

class EScan : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        env.regionCode = [] { return QStringLiteral("JP"); };
    }
    QSharedPointer<QVDisplayObject> form(const QVProfile& p, qint64 device = 16) {
        return engine().profileST2DisplayObject(device, p, false, false);
    }
};

} // namespace

TEST_F(EScan, OfferedOnlyInJapanAndNeverOnFinchi) {
    EXPECT_TRUE(engine().eScanModeSupportCheck(16));
    EXPECT_FALSE(engine().eScanModeSupportCheck(31));
    env.regionCode = [] { return QStringLiteral("US"); };
    EXPECT_FALSE(engine().eScanModeSupportCheck(16));
    env.regionCode = [] { return QString(); };
    EXPECT_FALSE(engine().eScanModeSupportCheck(16));
}

TEST_F(EScan, OnNarrowsAndLocksOffGivesBack) {
    QVProfile p = profileWith({1, 4});
    p.DocType = 4;
    p.Configs[1].Resolutions = 4;
    p.Configs[1].ColorMode = 3;
    p.Configs[1].AutoHosei = 1;
    auto o = form(p);
    auto& photo = *o->DocDetails[1];
    photo.EScanMode->value = 1;
    EXPECT_EQ(engine().updateForEScan(16, 4, *o, p).errCode, 0);
    EXPECT_EQ(photo.Resolutions->value, 2);
    EXPECT_EQ(photo.ColorMode->value, 2);
    EXPECT_EQ(choiceValuesOf(photo.Resolutions), (QList<qint64>{2, 3}));
    EXPECT_EQ(choiceValuesOf(photo.ColorMode), (QList<qint64>{2, 4}));
    EXPECT_EQ(choiceValuesOf(photo.QTbl), (QList<qint64>{1, 2, 3}));
    for (const ControlPtr& c : {photo.AutoHosei, photo.RedEyeHosei, photo.FadingHosei, photo.DocumentMode,
                                photo.ReduceBleedThrough, photo.BWBrightnessSetting, photo.MMR2}) {
        EXPECT_FALSE(c->isEnable);
    }
    EXPECT_EQ(photo.AutoHosei->value, 0);
    // The whole form: carrier-sheet sizes without the automatic one, pre-correction and dark mode off.
    EXPECT_EQ(choiceValuesOf(o->CSPageSizeCode), (QList<qint64>{18, 19, 20}));
    EXPECT_EQ(o->CSPageSizeCode->value, 18);
    EXPECT_EQ(o->CSSepaPageSizeCode->value, 2);
    EXPECT_FALSE(o->PreCorrection->isEnable);

    photo.EScanMode->value = 0;
    engine().updateForEScan(16, 4, *o, p);
    EXPECT_EQ(choiceValuesOf(photo.Resolutions), (QList<qint64>{5, 1, 2, 3, 4}));
    EXPECT_TRUE(photo.AutoHosei->isEnable);
    EXPECT_EQ(photo.AutoHosei->value, 0); // re-enabled only
    EXPECT_EQ(choiceValuesOf(o->CSPageSizeCode), (QList<qint64>{1, 18, 19, 20}));
    EXPECT_TRUE(o->CSSepaPageSizeCode->isEnable);
}

TEST_F(EScan, OneDetailIsEnoughForTheAutomaticType) {
    QVProfile p = profileWith({1, 2, 3, 4});
    p.Configs[2].EScanMode = 1;
    p.CSPageSizeCode = 1;
    auto o = form(p);
    EXPECT_EQ(choiceValuesOf(o->CSPageSizeCode), (QList<qint64>{18, 19, 20}));
    EXPECT_EQ(o->CSPageSizeCode->value, 18);
    EXPECT_EQ(choiceValuesOf(o->DocDetails[2]->Resolutions), (QList<qint64>{2, 3}));
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->Resolutions), (QList<qint64>{5, 1, 2, 3, 4}));
    // Outside Japan the stored switch is turned off.
    env.regionCode = [] { return QStringLiteral("US"); };
    EXPECT_EQ(form(p)->DocDetails[2]->EScanMode->value, 0);
}

TEST_F(EScan, NetworkFoldersNeverOfferTheHighestResolution) {
    QVProfile p = profileWith({1});
    p.Destination = 4;
    auto o = form(p, 19);
    engine().updateDocDetailForEScan(*o, *o->DocDetails[0], false);
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->Resolutions), (QList<qint64>{5, 1, 2, 3}));
}

TEST_F(EScan, HarrierLocksTheLongPageWithManualContinuousScan) {
    QVProfile p = profileWith({1});
    p.DocType = 1;
    p.ContinueScan = 2;
    auto o = form(p, 51);
    o->DocDetails[0]->EScanMode->value = 1;
    engine().updateForEScan(51, 1, *o, p);
    EXPECT_EQ(o->LongPageSizeScan->value, 1);
    EXPECT_FALSE(o->LongPageSizeScan->isEnable);
    EXPECT_EQ(o->ReduceStraightLine->value, 0);
}
