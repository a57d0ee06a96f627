// What a profile-level control does to the rest of the form, the destination above all.

#include "RulesFixture.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;
using ID = QVControlID;

namespace {

class FormActions : public RulesTest {
protected:
    static QSharedPointer<QVDisplayObject> form(std::initializer_list<qint64> types) {
        return bareForm(types);
    }
    void act(ID id, QVDisplayObject& o, std::optional<qint64> device = std::nullopt) {
        engine().updateDisplayObjectForControlAction(id, o, device);
    }
};

} // namespace

TEST_F(FormActions, IdentifiersWithoutRuleChangeNothing) {
    auto o = form({1, 2});
    o->DocDetails[0]->ColorMode->value = 3;
    const auto before = o->copy();
    for (ID id : {ID::kColorMode, ID::kSettingName, ID::kFileFormat})
        act(id, *o, 51);
    EXPECT_TRUE(o->isEqual(before.data()));
}

TEST_F(FormActions, ScanFlowSwitches) {
    auto o = form({1});
    // The fixed-position switch decides even for a control the application locked.
    o->DocumentUnitePosition->canSave = false;
    o->DocumentUnitePosition->isEnable = false;
    o->FixedPositionUnite->value = 1;
    act(ID::kFixedPositionUnite, *o);
    EXPECT_TRUE(o->DocumentUnitePosition->isEnable);

    o->OspreyContinueScanSetting->value = 1;
    o->OspreyContinueScanMode->value = 1;
    act(ID::kOspreyContinueScanSetting, *o);
    EXPECT_TRUE(o->OspreyContinueScanMode->isEnable);
    EXPECT_FALSE(o->SecondTimesScanInterval->isEnable);
    o->OspreyContinueScanSetting->value = 0;
    act(ID::kOspreyContinueScanSetting, *o);
    EXPECT_FALSE(o->OspreyContinueScanMode->isEnable);

    // Dark mode switched on but not enabled counts as off.
    o->DarkMode->value = 1;
    o->DarkMode->isEnable = false;
    act(ID::kDarkMode, *o);
    EXPECT_TRUE(o->DocDetails[0]->DocumentMode->isEnable);
    o->DarkMode->isEnable = true;
    act(ID::kDarkMode, *o);
    EXPECT_FALSE(o->DocDetails[0]->DocumentMode->isEnable);
    EXPECT_FALSE(o->DocDetails[0]->ReduceBleedThrough->isEnable);
}

TEST_F(FormActions, LongPageOfTheContinuousScanRule) {
    struct Row {
        std::optional<qint64> device;
        qint64 docType, continueScan;
        bool detailAtHighest, hidden, enabled;
    };
    const Row rows[] = {
        {51, 0, 2, true, false, true},   {51, 0, 2, false, false, false},
        {51, 0, 0, false, false, true},  {52, 1, 2, true, false, true},
        {52, 1, 3, false, false, false}, {std::nullopt, 0, 2, true, true, true},
    };
    for (const Row& r : rows) {
        auto o = form({1, 4});
        o->DocType->value = r.docType;
        o->ContinueScan->value = r.continueScan;
        o->DocDetails[r.docType == 0 ? 1 : 0]->Resolutions->value = r.detailAtHighest ? 4 : 3;
        act(ID::kContinueScan, *o, r.device);
        EXPECT_EQ(o->LongPageSizeScan->isHidden, r.hidden) << r.docType << " " << r.continueScan;
        EXPECT_EQ(o->LongPageSizeScan->isEnable, r.enabled) << r.docType << " " << r.continueScan;
    }
}

TEST_F(FormActions, PageSizeAndPaperType) {
    auto o = form({1});
    o->Destination->value = 1;
    o->PageSizeCode->value = 0;
    act(ID::kPageSizeCode, *o, 51);
    EXPECT_EQ(choiceValuesOf(o->ContinueScan), (QList<qint64>{0, 1}));
    o->Destination->value = 0;
    act(ID::kPageSizeCode, *o, 51);
    EXPECT_EQ(choiceValuesOf(o->ContinueScan), (QList<qint64>{0, 1, 4, 3}));
    o->ContinueScan->content = {};
    act(ID::kPageSizeCode, *o);
    EXPECT_TRUE(choiceValuesOf(o->ContinueScan).isEmpty());

    // From cut sheet to book: B5 is not on the short list, the automatic economy size is.
    for (auto [size, after] : {std::pair{4, 0}, std::pair{10, 10}}) {
        o->PaperType->value = 1;
        o->PageSizeCode->value = size;
        act(ID::kPaperType, *o);
        EXPECT_EQ(o->PageSizeCode->value, size);
        o->PaperType->value = 2;
        act(ID::kPaperType, *o);
        EXPECT_EQ(o->PageSizeCode->value, after);
        EXPECT_EQ(choiceValuesOf(o->PageSizeCode), (QList<qint64>{0, 10}));
        EXPECT_FALSE(o->DocDetails[0]->MukiHosei->isEnable);
    }
}

TEST_F(FormActions, ArtificialIntelligenceSettings) {
    env.isShowAIControl = [] { return true; };
    const QList<UIInfo> all{UIInfo(54, 1, QStringLiteral("one")), UIInfo(54, 2, QStringLiteral("two"))};
    env.cloudOCRLanguages = [all] { return all; };
    auto o = form({3, 4});
    o->Destination->value = 3;
    o->UseAISettings->value = 1;
    o->DocDetails[1]->PaperLagOcr->content = all;
    act(ID::kUseAISettings, *o);
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->PaperLagOcr), (QList<qint64>{1000}));
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->Resolutions), (QList<qint64>{5, 1, 2, 3}));
    EXPECT_EQ(choiceValuesOf(o->DocDetails[1]->PaperLagOcr), (QList<qint64>{1, 2}));
    o->UseAISettings->value = 0;
    o->Destination->value = 0;
    act(ID::kUseAISettings, *o);
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->Resolutions), (QList<qint64>{5, 1, 2, 3, 4}));
    EXPECT_FALSE(o->DocDetails[0]->TextOCRMethod->isEnable);
    // Without the AI controls nothing changes.
    env.isShowAIControl = [] { return false; };
    o->UseAISettings->value = 1;
    act(ID::kUseAISettings, *o);
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->Resolutions), (QList<qint64>{5, 1, 2, 3, 4}));
}

TEST_F(FormActions, DestinationAtProfileLevel) {
    for (qint64 dest : {0, 1, 2, 3, 4}) {
        for (qint64 notRegister : {0, 1}) {
            auto o = form({1, 4});
            o->Destination->value = dest;
            o->NotRegisterToDazu->value = notRegister;
            o->AutoDataSync->isHidden = false;
            act(ID::kDestination, *o, 52);
            EXPECT_EQ(o->AutoDataSync->isHidden, dest != 1) << dest;
            if (dest == 0) {
                EXPECT_EQ(o->Labels->isHidden, notRegister == 1);
                for (const auto& d : o->DocDetails) {
                    EXPECT_EQ(d->FileIndexDigits->isHidden, notRegister == 0);
                    EXPECT_EQ(d->UseFileIndexDigits->isHidden, notRegister == 0);
                }
            }
        }
    }

    // The cloud service decides the AI switch on the document type before it resets it.
    env.isShowAIControl = [] { return true; };
    auto o = form({4});
    o->Destination->value = 3;
    o->DocType->value = 4;
    act(ID::kDestination, *o, 52);
    EXPECT_EQ(o->DocType->value, 0);
    EXPECT_TRUE(o->UseAISettings->isHidden);
    EXPECT_TRUE(o->DestinationUI->isHidden);

    // No scanner: every model-specific outcome is the one of other models.
    o = form({1});
    o->Destination->value = 0;
    act(ID::kDestination, *o);
    EXPECT_TRUE(o->LongPageSizeScan->isHidden);
    EXPECT_TRUE(o->PaperTiltCorrection->isHidden);
}

TEST_F(FormActions, NetworkFolderOfTheModels) {
    selectDevice(0, 51);
    auto o = form({1});
    o->Destination->value = 4;
    o->ReduceStraightLine->isHidden = true;
    act(ID::kDestination, *o, 51);
    EXPECT_EQ(choiceValuesOf(o->PageSizeCode), (QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(choiceValuesOf(o->ContinueScan), (QList<qint64>{0, 1, 4}));
    const auto& keepOn = std::get<QList<UIInfo>>(o->ContinueScan->content)[1];
    EXPECT_EQ(keepOn.desc, QStringLiteral("IDS_CONTINUE_KEEPONDESCTAMARACK"));
    EXPECT_FALSE(o->ReduceStraightLine->isHidden);
    EXPECT_FALSE(o->DocType->isEnable);
    EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->Resolutions), (QList<qint64>{5, 1, 2, 3}));

    // Condor: the v-ozav switch of a document on a network folder by the firmware's four-character code.
    struct Row {
        const char* firmware;
        bool enabled;
    };
    for (const Row& r : {Row{"0Q99", false}, Row{"0R00", true}, Row{"1A00", true}, Row{"0r01", true},
                         Row{"", false}, Row{"0R", false}}) {
        env.deviceFirmwareVersion = [f = QString::fromLatin1(r.firmware)] { return f; };
        o = form({1, 2});
        o->Destination->value = 4;
        act(ID::kDestination, *o, 19);
        EXPECT_EQ(o->DocDetails[0]->EScanMode->isEnable, r.enabled) << r.firmware;
        EXPECT_TRUE(o->DocDetails[0]->PaperLagOcr->isHidden);
        EXPECT_TRUE(o->DocDetails[0]->PDFSearchable->isHidden);
    }

    // Rotation choices on a network folder lose the automatic one: four for simplex, seven for duplex.
    for (auto [button, count] : {std::pair{2, 4}, std::pair{1, 7}}) {
        o = form({1});
        o->Destination->value = 4;
        o->DocDetails[0]->ButtonDefination->value = button;
        act(ID::kDestination, *o, 19);
        EXPECT_EQ(choiceValuesOf(o->DocDetails[0]->MukiHosei).size(), count);
        EXPECT_FALSE(choiceValuesOf(o->DocDetails[0]->MukiHosei).contains(1));
    }
}

TEST_F(FormActions, PasswordsOnlyForFolderPDF) {
    auto o = form({1, 2});
    o->DocDetails[1]->FileFormat->value = 2;
    o->DocDetails[0]->FileFormat->value = 1;
    act(ID::kDestination, *o, 52);
    EXPECT_FALSE(o->DocDetails[0]->PDFPassword->isHidden);
    EXPECT_TRUE(o->DocDetails[1]->PDFPassword->isHidden);
    o->Destination->value = 2;
    act(ID::kDestination, *o, 52);
    EXPECT_TRUE(o->DocDetails[0]->UseFixedPassword->isHidden);
    EXPECT_FALSE(o->DocDetails[0]->PDFLagOcr->isHidden);
}
