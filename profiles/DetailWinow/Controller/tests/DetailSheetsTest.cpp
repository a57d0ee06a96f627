// The document-unit and custom paper size windows on their own, fed by the slice, and opened from
// the other-options pane as its sheets.
#include "DetailOtherFixture.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/detail/CustomSizeAddPaperWndController.h"
#include "qv/profiles/detail/DocumentUnitWndController.h"
#include "qv/profiles/detail/QVDetailOtherViewController.h"
#include "qv/profiles/store/ProfileStore.h"

#include "dazu/common/UI/QVButtons.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// Publishes a state whose sheet number is the sheet's own and waits for the sheet to take it.
template <class Sheet> void showSheet(Sheet& sheet, const ObjectPtr& object, qint64 deviceType) {
    // A sheet without a window ends this helper before anything is published. The assertion
    // returns only from the helper, so the calling test still goes on.
    ASSERT_TRUE(sheet.sheetWindow());
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = object;
    s.deviceType = deviceType;
    s.sheetWndID = sheet.sheetNumber();
    DetailRecorder::instance().seed(s);
    // Compares pointers, not contents: the sheet has to hold this very object, which lets a test
    // read the sheet's edits through its own pointer afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(sheet.displayObject() == object, 20000);
    // Drops what the setup recorded, so the next take() in a test holds only what its own steps
    // sent.
    DetailRecorder::instance().take();
}

// A rules engine whose interface language is `language`.
std::unique_ptr<NSProfileMethods> engineIn(Languages language) {
    // The default environment is kept except for the language. The caller owns the engine and
    // declares it before the sheet that points to it, so the engine is destroyed last.
    auto env = rules::defaultEnvironment();
    env.localLanguage = [language] { return language; };
    return std::make_unique<NSProfileMethods>(env);
}

} // namespace

// The expected name has the position number in it only when the fixed position is on, and a suffix
// for models 50 and 32. So model 50 with position 4 gives DocumentUnitPosition4_Plover when on,
// while its stored 3 leaves no trace in DocumentUnitPosition_Plover when off.
TEST_F(DetailOther, DocumentUnitPictureNoteAndTitles) {
    struct Row {
        qint64 deviceType, fixed, position;
        const char* picture;
        bool note;
    };
    const Row rows[] = {
        {51, 0, 3, "DocumentUnitPosition", false},
        {50, 0, 3, "DocumentUnitPosition_Plover", false},
        {32, 0, 1, "DocumentUnitPosition_Robin", true},
        {51, 1, 3, "DocumentUnitPosition3", false},
        {50, 1, 4, "DocumentUnitPosition4_Plover", false},
        {32, 1, 2, "DocumentUnitPosition2_Robin", true},
        {51, 1, 9, "", false}, // on, with no position item selected: no picture
    };
    for (const Row& r : rows) {
        DocumentUnitWndController sheet;
        const ObjectPtr o = profileObject(r.deviceType, 0);
        o->FixedPositionUnite->value = r.fixed;
        o->DocumentUnitePosition->value = r.position;
        showSheet(sheet, o, r.deviceType);
        EXPECT_EQ(sheet.pictureName(), QString::fromLatin1(r.picture)) << r.deviceType << "/" << r.fixed;
        EXPECT_EQ(sheet.robinDes->isHidden(), !r.note) << r.deviceType;
        // A zero first character marks the empty name, so the last row expects no pixmap and the
        // others a loaded one. This also catches a name that has no image behind it.
        EXPECT_EQ(sheet.imagePicture->pixmap().isNull(), r.picture[0] == 0) << r.picture;
        // Items are found by tag, not by row. A negative index means the tag is absent and has to
        // end the test before itemText() is asked.
        const int left = indexOfTag(sheet.modePopUpButton, 1);
        ASSERT_GE(left, 0);
        EXPECT_EQ(
            sheet.modePopUpButton->itemText(left),
            localizedString(r.deviceType == 32 ? "IDS_DU_POSITION_LEFT_ROBIN" : "IDS_DU_POSITION_LEFT"));
    }
}

// The popup and the box follow different rules: picking the position already shown sends nothing,
// a new position sends one change, and the box sends on both clicks. Each take() empties the
// recorder, so each size check counts the latest step alone.
TEST_F(DetailOther, DocumentUnitSendsAChangedPositionAndEveryClick) {
    DocumentUnitWndController sheet;
    const ObjectPtr o = profileObject(51, 0);
    o->FixedPositionUnite->value = 1;
    o->DocumentUnitePosition->isEnable = true;
    showSheet(sheet, o, 51);
    pick(sheet.modePopUpButton, 2); // the shown position
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    pick(sheet.modePopUpButton, 4);
    auto sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].change().control, QVControlID::kDocumentUnitePosition);
    EXPECT_EQ(sent[0].change().object->DocumentUnitePosition->value, 4);
    // The box sends on each click, the second one too.
    for (int i = 0; i < 2; ++i) {
        sheet.btnDUEnable->click();
        sent = DetailRecorder::instance().take();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].change().control, QVControlID::kFixedPositionUnite);
    }
}

TEST_F(DetailOther, DocumentUnitOpenedFromThePaneAndCancelledGivesTheObjectBack) {
    for (const bool closeButton : {false, true}) {
        QVDetailOtherViewController pane;
        const ObjectPtr o = profileObject(51, 0);
        o->FixedPositionUnite->value = 1;
        o->DocumentUnitePosition->isEnable = true;
        show(pane, o, 51);
        DocumentUnitWndController* sheet = pane.documentUnitWindow();
        bool changed = false;
        // Queued before documentUnitSettingAction(), which blocks in its modal loop, so the timer
        // fires inside that loop. Started after the call, it would run only once the window was
        // gone. The locals captured by reference are still alive because the call has not
        // returned.
        QTimer::singleShot(0, &pane, [&] {
            // Inside the modal run: the sheet shows the object, a position is changed, then cancelled.
            QTRY_VERIFY_WITH_TIMEOUT(sheet->displayObject() && sheet->window()->isVisible(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(indexOfTag(sheet->modePopUpButton, 3) >= 0, 20000);
            pick(sheet->modePopUpButton, 3);
            QTRY_COMPARE_WITH_TIMEOUT(sheet->displayObject()->DocumentUnitePosition->value, 3, 20000);
            // Reached only when the waits above have passed, so the check after the modal run
            // tells a real change from a callback that gave up early.
            changed = true;
            if (closeButton)
                sheet->window()->close();
            else
                sheet->btnCancel->click();
        });
        pane.documentUnitSettingAction();
        EXPECT_TRUE(changed);
        EXPECT_FALSE(sheet->window()->isVisible());
        const auto sent = DetailRecorder::instance().take();
        // At least the open, the position change and the close. Only the first and the last are
        // pinned down, which leaves room for further actions between them.
        ASSERT_GE(sent.size(), 3);
        EXPECT_EQ(sent.first().type, rawString(DetailProfileActionTypes::SheetWndOpen));
        EXPECT_EQ(sent.first().payload.value<DetailProfileState>().sheetWndID, 7);
        EXPECT_EQ(sent.last().type, rawString(DetailProfileActionTypes::SheetWndClose));
        EXPECT_FALSE(sent.last().payload.value<DetailSheetWndClose>().confirmed);
        // The pane redraws from the slice, which holds the position from before the window.
        QTRY_VERIFY_WITH_TIMEOUT(
            pane.displayObject() != o && pane.displayObject()->DocumentUnitePosition->value == 2, 20000);
    }
}

// A side out of range is replaced by the default on its own: 600 x 200 mm shows 210.0 x 200.0, and
// 8 x 90 inches shows 8.00 x 11.69. A stored size keeps its unit even under a language whose
// default is the other one. Inches are printed with two decimals, millimetres with one.
TEST_F(DetailOther, CustomSizeShowsTheLanguageDefaultOrAValidStoredSize) {
    struct Row {
        Languages language;
        std::optional<QVPageSize> stored;
        qint64 deviceType;
        const char *width, *height;
        qint64 unit;
    };
    QVPageSize outOfRangeMm;
    outOfRangeMm.Unit = 1;
    outOfRangeMm.Width = 600;
    outOfRangeMm.Height = 200;
    QVPageSize outOfRangeInch;
    outOfRangeInch.Unit = 0;
    outOfRangeInch.Width = 8;
    outOfRangeInch.Height = 90;
    QVPageSize valid;
    valid.Unit = 1;
    // 100.25 is exact in binary, so one decimal meets a true tie: half to even gives 100.2, where
    // rounding half up would give 100.3.
    valid.Width = 100.25;
    valid.Height = 150;
    const Row rows[] = {
        {Languages::LAN_EN, std::nullopt, 51, "8.26", "11.69", 0},
        {Languages::LAN_DE, std::nullopt, 51, "210.0", "297.0", 1},
        {Languages::LAN_EN, outOfRangeMm, 51, "210.0", "200.0", 1},
        {Languages::LAN_DE, outOfRangeInch, 17, "8.00", "11.69", 0},
        {Languages::LAN_EN, valid, 51, "100.2", "150.0", 1}, // half to even
    };
    for (const Row& r : rows) {
        const auto engine = engineIn(r.language);
        CustomSizeAddPaperWndController sheet;
        sheet.rulesEngine = engine.get();
        const ObjectPtr o = profileObject(r.deviceType, 0);
        if (r.stored) o->CustomPagesize->content = *r.stored;
        showSheet(sheet, o, r.deviceType);
        EXPECT_EQ(sheet.txtWidth->text(), QString::fromLatin1(r.width)) << int(r.language) << " " << r.width;
        EXPECT_EQ(sheet.txtHeight->text(), QString::fromLatin1(r.height))
            << int(r.language) << " " << r.height;
        EXPECT_EQ(sheet.unitInForce(), r.unit);
        EXPECT_TRUE((r.unit == 0 ? sheet.radioInch : sheet.radioMm)->isChecked());
        EXPECT_FALSE(sheet.txtValildWidth->text().isEmpty());
    }
}

TEST_F(DetailOther, CustomSizeTypedWithADecimalCommaIsStored) {
    const auto engine = engineIn(Languages::LAN_FR);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    CustomSizeAddPaperWndController sheet;
    sheet.rulesEngine = engine.get();
    const ObjectPtr o = profileObject(51, 0);
    showSheet(sheet, o, 51);
    EXPECT_EQ(sheet.txtWidth->text(), QStringLiteral("210,0"));
    sheet.txtWidth->selectAll();
    QTest::keyClicks(sheet.txtWidth, QStringLiteral("215,9"));
    EXPECT_EQ(sheet.txtWidth->text(), QStringLiteral("215,9"));
    sheet.btnOK->click();
    const auto sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 1) << alerts->keys.join(",").toStdString() << " "
                              << sheet.txtWidth->text().toStdString() << " x "
                              << sheet.txtHeight->text().toStdString();
    EXPECT_EQ(sent[0].type, rawString(DetailProfileActionTypes::SheetWndClose));
    EXPECT_TRUE(sent[0].payload.value<DetailSheetWndClose>().confirmed);
    // The content is a variant, and get_if gives null when it holds another type. The test reads
    // its own object here, because the sheet writes the confirmed size into it.
    const auto* stored = std::get_if<QVPageSize>(&o->CustomPagesize->content);
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->Width, 215.9);
    EXPECT_DOUBLE_EQ(stored->Height, 297.0);
    EXPECT_EQ(stored->Unit, 1);
    // The custom item of the page-size list is named after it.
    const auto* list = std::get_if<QList<UIInfo>>(&o->PageSizeCode->content);
    ASSERT_TRUE(list && !list->isEmpty());
    EXPECT_EQ(list->last().value, 99);
    EXPECT_TRUE(alerts->keys.isEmpty());
}

// Inches are cut, not rounded: 210 / 25.4 = 8.2677 shows 8.26, and 297 / 25.4 = 11.6929 shows
// 11.69. Converting the shown 8.26 back would give 209.8, yet 210.0 is expected, so the way back
// cannot rest on the cut text alone.
TEST_F(DetailOther, CustomSizeUnitSwitchTruncatesAndComesBack) {
    const auto engine = engineIn(Languages::LAN_DE);
    CustomSizeAddPaperWndController sheet;
    sheet.rulesEngine = engine.get();
    showSheet(sheet, profileObject(51, 0), 51);
    sheet.radioInch->click();
    EXPECT_EQ(sheet.txtWidth->text(), QStringLiteral("8.26"));
    EXPECT_EQ(sheet.txtHeight->text(), QStringLiteral("11.69"));
    EXPECT_EQ(sheet.unitInForce(), 0);
    sheet.radioMm->click();
    EXPECT_EQ(sheet.txtWidth->text(), QStringLiteral("210.0"));
    EXPECT_EQ(sheet.txtHeight->text(), QStringLiteral("297.0"));
    // A width out of the millimetre range refuses the switch.
    sheet.txtWidth->selectAll();
    QTest::keyClicks(sheet.txtWidth, QStringLiteral("600"));
    sheet.radioInch->click();
    ASSERT_EQ(alerts->keys, QStringList{"IDS_MSG_CUSTOM_SIZE"});
    alerts->answer(true);
    // A refused switch leaves things as they were: the unit stays 1, the check mark returns to
    // millimetres although inches were clicked, and the typed 600 stays in the field.
    EXPECT_EQ(sheet.unitInForce(), 1);
    EXPECT_TRUE(sheet.radioMm->isChecked());
    EXPECT_EQ(sheet.txtWidth->text(), QStringLiteral("600"));
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
}

// A width of 432 mm is within the limit of model 40 and beyond that of 51 and 17. The height is
// left at its default, so the width alone decides.
TEST_F(DetailOther, CustomSizeLimitsByModel) {
    const auto engine = engineIn(Languages::LAN_DE);
    for (const auto& [deviceType, accepted] :
         {std::pair{40, true}, std::pair{51, false}, std::pair{17, false}}) {
        CustomSizeAddPaperWndController sheet;
        sheet.rulesEngine = engine.get();
        const ObjectPtr o = profileObject(deviceType, 0);
        // The alert list is shared by the passes of the loop; emptied here, it can be checked for
        // exactly 0 or 1 below.
        alerts->keys.clear();
        showSheet(sheet, o, deviceType);
        sheet.txtWidth->selectAll();
        QTest::keyClicks(sheet.txtWidth, QStringLiteral("432"));
        sheet.btnOK->click();
        const auto sent = DetailRecorder::instance().take();
        EXPECT_EQ(sent.size(), accepted ? 1 : 0) << deviceType;
        EXPECT_EQ(alerts->keys.size(), accepted ? 0 : 1) << deviceType;
        if (!accepted) alerts->answer(true);
    }
}

TEST_F(DetailOther, TypedNumbersTakeTheLeadingDecimal) {
    // Leading blanks are skipped, a comma counts as the decimal point, and reading stops at the
    // first character that does not fit. So " 12.5mm" gives 12.5, "1e400" stops at the e and gives
    // 1 instead of overflowing, and text without a leading number gives 0.
    const std::pair<const char*, double> rows[] = {{"215,9", 215.9}, {" 12.5mm", 12.5}, {"", 0},
                                                   {"abc", 0},       {"inf", 0},        {"1e400", 1}};
    for (const auto& [typed, value] : rows)
        EXPECT_DOUBLE_EQ(parseTypedNumber(QString::fromLatin1(typed)), value) << typed;
    // With Arabic as the interface language, Arabic-Indic digits are read too: the digits 2, 1, 0,
    // a comma and 5 give 210.5.
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    EXPECT_DOUBLE_EQ(parseTypedNumber(QString::fromUtf8("\u0662\u0661\u0660,\u0665")), 210.5);
}
