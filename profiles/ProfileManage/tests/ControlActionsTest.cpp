// What one control does to the other controls of its document type.

#include "RulesFixture.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;
using ID = QVControlID;

namespace {

class ControlActions : public RulesTest {
protected:
    qint64 act(ID id, std::optional<qint64> device = std::nullopt, qint64 destination = 0,
               bool withForm = false) {
        return engine().updateForControlAction(id, d, device, destination, d.DocType->value,
                                               withForm ? &o : nullptr, 0);
    }
    QVDisplayObject o;
    QVDisplayModeDetail d;
};

} // namespace

TEST_F(ControlActions, DocumentTypes) {
    d.DocType->value = 4;
    act(ID::kDocType);
    EXPECT_TRUE(d.PDFSearchable->isHidden);
    EXPECT_TRUE(d.TextOCRMethod->isHidden);
    EXPECT_FALSE(d.AutoHosei->isHidden);
    EXPECT_TRUE(d.PaperLagOcr->isHidden);
    env.isShowAIControl = [] { return true; };
    d.DocType->value = 3;
    act(ID::kDocType);
    EXPECT_FALSE(d.TextOCRMethod->isHidden);
    EXPECT_FALSE(d.TypFNUseItem->isHidden);
    EXPECT_TRUE(d.TypFNUseDate->isHidden);
}

TEST_F(ControlActions, ColourModesAndFormats) {
    d.ColorMode->value = 3;
    d.FileFormat->value = 2;
    act(ID::kColorMode);
    EXPECT_EQ(d.FileFormat->value, 1);
    EXPECT_FALSE(d.QTbl->isEnable);
    d.ColorMode->value = 1;
    d.FileFormat->value = 2;
    act(ID::kColorMode);
    EXPECT_FALSE(d.BWBrightnessSetting->isEnable);
    d.FileFormat->value = 7;
    d.BWBrightnessSetting->canSave = true;
    act(ID::kColorMode);
    EXPECT_TRUE(d.BWBrightnessSetting->isEnable);

    // PDF without recognition on a receipt switches searchable PDF off; a photo keeps it.
    d.FileFormat->value = 1;
    d.PaperLagOcr->value = 9999;
    d.PDFSearchable->value = 1;
    d.DocType->value = 3;
    act(ID::kFileFormat);
    EXPECT_EQ(d.PDFSearchable->value, 0);
    d.DocType->value = 4;
    d.PDFSearchable->value = 1;
    act(ID::kFileFormat);
    EXPECT_EQ(d.PDFSearchable->value, 1);
}

TEST_F(ControlActions, PasswordsFollowTheApplication) {
    d.FileFormat->value = 1;
    d.SavePassword2->value = 1;
    auto entry = QSharedPointer<QVDisplayAppObject>::create();
    entry->ApplicationCommand = 10000;
    DisplayAppList list;
    list.append(entry);
    o.ApplicationID->content = list;
    o.ApplicationID->value = 10000;
    act(ID::kFileFormat, std::nullopt, 0, true);
    for (const ControlPtr& c : {d.SavePassword2, d.Password2, d.UseFixedPassword, d.PDFPassword})
        EXPECT_FALSE(c->isEnable);
    entry->ApplicationCommand = 202;
    o.ApplicationID->value = 202;
    act(ID::kFileFormat, std::nullopt, 0, true);
    EXPECT_TRUE(d.UseFixedPassword->isEnable);
    EXPECT_FALSE(d.Password2->isEnable);
    d.SavePassword2->value = 2;
    act(ID::kSavePassword2);
    EXPECT_TRUE(d.Password2->isEnable);
    EXPECT_TRUE(d.PDFPassword->isEnable);
}

TEST_F(ControlActions, ExcellentResolution) {
    d.Resolutions->value = 4;
    EXPECT_EQ(act(ID::kResolutions), 28);
    d.Resolutions->value = 3;
    EXPECT_EQ(act(ID::kResolutions), 0);
    // Harrier, automatic type, manual continuous scan: one detail at the excellent resolution warns
    // about the long page, two do not.
    d.Resolutions->value = 4;
    o.ContinueScan->value = 2;
    auto first = QSharedPointer<QVDisplayModeDetail>::create();
    first->Resolutions->value = 4;
    o.DocDetails = {first};
    EXPECT_EQ(act(ID::kResolutions, 51, 0, true), 43);
    auto second = QSharedPointer<QVDisplayModeDetail>::create();
    second->Resolutions->value = 4;
    o.DocDetails.append(second);
    EXPECT_EQ(act(ID::kResolutions, 51, 0, true), 28);
    o.LongPageSizeScan->value = 1;
    EXPECT_EQ(act(ID::kResolutions, 51, 0, true), 43);
}

TEST_F(ControlActions, AutomaticNamingWithoutRecognition) {
    for (const auto& [type, language] : {std::pair{3, 1000}, {1, 99}}) {
        d.DocType->value = type;
        d.FileNamingMethod->value = 0;
        d.PaperLagOcr->value = 9999;
        d.TypFNUseTime->value = 1;
        act(ID::kFileNamingMethod);
        EXPECT_EQ(d.PaperLagOcr->value, language);
        EXPECT_EQ(d.TypFNUseTime->value, 0);
        EXPECT_EQ(choiceValuesOf(d.TypFNDateFormatUI).size(), 9);
    }
    d.DocType->value = 1;
    d.PaperLagOcr->value = 0;
    EXPECT_EQ(act(ID::kPaperLagOcr), 15);
    d.PaperLagOcr->value = 99;
    EXPECT_EQ(act(ID::kPaperLagOcr), 0);
    EXPECT_EQ(act(ID::kSkipBlankPage), 0);
}

TEST_F(ControlActions, RotationLists) {
    d.DocType->value = 2;
    d.ButtonDefination->value = 1;
    act(ID::kButtonDefination, 32);
    EXPECT_EQ(choiceValuesOf(d.MukiHosei), (QList<qint64>{0, 1, 5, 3, 7})); // the simplex rotations
    d.DocType->value = 1;
    act(ID::kButtonDefination, 19, 4);
    EXPECT_EQ(choiceValuesOf(d.MukiHosei), (QList<qint64>{0, 5, 2, 3, 6, 7, 4})); // no automatic rotation
    d.DocType->value = 4;
    d.ButtonDefination->value = 2;
    act(ID::kButtonDefination, 16);
    const auto entries = std::get<QList<UIInfo>>(d.MukiHosei->content);
    EXPECT_EQ(entries[1].identifier, 87);
    EXPECT_EQ(entries[0].identifier, 65);
}
