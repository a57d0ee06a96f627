// The scan-option window on its own, fed by the slice, and opened from the scan-mode pane as its
// sheet: its rows by model and destination, its notices, the slider and the undo of Cancel.
#include "DetailOtherFixture.h"

#include "qv/profiles/FixedNames.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/detail/QVDetailScanModeViewController.h"
#include "qv/profiles/detail/ScanModeSheetWindowController.h"
#include "qv/profiles/store/ProfileStore.h"

#include "dazu/common/UI/QVButtons.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WaitUntil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// A failed ASSERT leaves only the function it stands in, so this fits void functions and test
// bodies alone. The bool() lets a condition be a pointer or a number, and the text of the
// condition is printed when the wait runs out.
#define WAIT_FOR(cond) ASSERT_TRUE(qv::testing::waitUntil([&] { return bool(cond); }, 20000)) << #cond

// Starts from a fresh state and sets sheetWndID to 2, the same number the pane's SheetWndOpen
// payload is expected to carry further down.
DetailProfileState sheetState(const ObjectPtr& object, qint64 deviceType) {
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = object;
    s.deviceType = deviceType;
    s.sheetWndID = 2;
    return s;
}

// Hands out the detail held by the object, not a copy, so writing through the result changes the
// object itself. The slider test relies on that to prepare its values. Callers use the result
// unchecked, so the object must hold a detail for "1".
QSharedPointer<QVDisplayModeDetail> documentOf(const ObjectPtr& o) {
    return findDetail(o->DocDetails, QStringLiteral("1"));
}

// Shows the window for a profile of `deviceType` saving to `destination`.
void showFor(ScanModeSheetWindowController& sheet, const ObjectPtr& o, qint64 deviceType) {
    // Comes first because the window is used unchecked below.
    ASSERT_TRUE(sheet.sheetWindow());
    sheet.prepareShowWindow(QVariant());
    sheet.window()->show();
    DetailRecorder::instance().seed(sheetState(o, deviceType));
    // The object reaches the window through the seeded state, so wait until the window holds this
    // very object before touching any control.
    WAIT_FOR(sheet.displayObject() == o);
    // Drops whatever was sent while opening, so that the next take() yields only what the test
    // itself causes.
    DetailRecorder::instance().take();
}

// Keeps the order of sending and leaves out other action types, so a count of 1 means one change,
// not one action in all.
QList<DetailActionChange> changes(const QList<Sent>& sent) {
    QList<DetailActionChange> out;
    for (const Sent& s : sent)
        if (s.type == rawString(DetailProfileActionTypes::ActionChange))
            out << s.payload.value<DetailActionChange>();
    return out;
}

} // namespace

// Positions here count upward from the bottom, so a row further down has the smaller y. The height
// minus bleedY is 119 in each row (162 - 43, 202 - 83, 402 - 283): the bleed-through row keeps its
// distance from the top while the window grows for the rows beneath it.
TEST_F(DetailOther, ScanOptionRowsByModelAndDestination) {
    struct Row {
        qint64 deviceType, destination;
        int height;
        double bleedY;
        bool brightness, documentMode, slant, levels;
    };
    // Model 19 with destination 0 shows no levels, yet expects the same 402 as model 52 with all
    // its rows.
    const Row rows[] = {
        {51, 4, 162, 43, false, false, false, false}, {19, 4, 162, 43, false, false, false, false},
        {51, 2, 202, 83, false, true, false, true},   {51, 3, 202, 83, false, true, false, true},
        {52, 2, 402, 283, true, true, true, true},    {19, 0, 402, 283, true, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.deviceType) + "/" + std::to_string(r.destination));
        ScanModeSheetWindowController sheet;
        const ObjectPtr o = profileObject(r.deviceType, r.destination);
        showFor(sheet, o, r.deviceType);
        EXPECT_EQ(sheet.windowHeight(), r.height);
        EXPECT_EQ(sheet.contentGeometry().y(sheet.bodyView), 56);
        // topLeft() is the corner with the smaller y, which on this upward scale is the lower left
        // of the row.
        EXPECT_EQ(sheet.bodyGeometry().frame(sheet.chkBleedThrough).topLeft(), QPointF(30, r.bleedY));
        EXPECT_TRUE(sheet.chkBleedThrough->isVisibleTo(sheet.window()));
        EXPECT_EQ(sheet.chkBrightnessSetting->isVisibleTo(sheet.window()), r.brightness);
        EXPECT_EQ(sheet.boxMM2view->isVisibleTo(sheet.window()), r.brightness);
        EXPECT_EQ(sheet.chkCheckTxtOnly->isVisibleTo(sheet.window()), r.documentMode);
        EXPECT_EQ(sheet.chkKataMuki->isVisibleTo(sheet.window()), r.slant);
        EXPECT_EQ(sheet.popbtnDocMode->isVisibleTo(sheet.window()), r.levels);
        EXPECT_EQ(sheet.imgDocModeview->isVisibleTo(sheet.window()), r.levels);
        const PaneGeometry& g = sheet.bodyGeometry();
        if (r.documentMode) {
            // Each row 8 below the one above it; the document-mode levels indented by 20.
            const QWidget* above =
                r.brightness ? static_cast<QWidget*>(sheet.boxMM2view) : sheet.chkBleedThrough;
            // The row above is the slider box when brightness is shown, otherwise the
            // bleed-through box. For 51/2 that makes y equal to 83 - 8 - the row's own height.
            EXPECT_EQ(g.y(sheet.chkCheckTxtOnly), g.y(above) - 8 - g.height(sheet.chkCheckTxtOnly));
        }
        if (r.levels) {
            EXPECT_EQ(g.x(sheet.popbtnDocMode), g.x(sheet.chkCheckTxtOnly) + 20);
            EXPECT_EQ(g.y(sheet.popbtnDocMode),
                      g.y(sheet.chkCheckTxtOnly) - 8 - g.height(sheet.popbtnDocMode));
            // The slant row is measured from the levels pop-up, so its place is checked only where
            // both are shown.
            if (r.slant)
                EXPECT_EQ(g.y(sheet.chkKataMuki), g.y(sheet.popbtnDocMode) - 8 - g.height(sheet.chkKataMuki));
        }
        // The buttons stay 12 from the bottom whatever the height of the window.
        EXPECT_EQ(sheet.contentGeometry().y(sheet.btnOK), 12);
    }
}

TEST_F(DetailOther, ScanOptionNoticesAndChanges) {
    const QString key = QLatin1String(PROFILE_KEY_BSHOWMSGAGAINFORDOCMODE);
    // The setting outlives a window, so a 1 left from before would silence the document-mode
    // message expected below.
    qv::Defaults::standard()->remove(key);
    ScanModeSheetWindowController sheet;
    const ObjectPtr o = profileObject(51, 0);
    showFor(sheet, o, 51);

    // Bleed-through on: its notice, and the change is sent all the same, on a copy.
    ASSERT_TRUE(sheet.chkBleedThrough->isEnabled());
    const bool bleedOn = sheet.chkBleedThrough->isChecked();
    // The profile may open with the box on. Switch it off first and discard that change, so that
    // the click under test surely turns it on.
    if (bleedOn) {
        sheet.chkBleedThrough->click();
        WAIT_FOR(!documentOf(sheet.displayObject())->ReduceBleedThrough->value);
        DetailRecorder::instance().take();
    }
    const qsizetype before = alerts->keys.size();
    sheet.chkBleedThrough->click();
    auto sent = changes(DetailRecorder::instance().take());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].control, QVControlID::kReduceBleedThrough);
    // The opening object must stay untouched, since Cancel has to give it back.
    EXPECT_NE(sent[0].object, o);
    EXPECT_EQ(documentOf(sent[0].object)->ReduceBleedThrough->value, 1);
    EXPECT_EQ(sent[0].docType, 1);
    ASSERT_EQ(alerts->keys.size(), before + 1);
    EXPECT_EQ(alerts->keys.last(), "IDS_MSG_BLEED_THROUGH_MSG");
    // The change has to come back to the window before the next click, which should start from the
    // new value.
    WAIT_FOR(documentOf(sheet.displayObject())->ReduceBleedThrough->value == 1);
    // Off: no notice.
    sheet.chkBleedThrough->click();
    EXPECT_EQ(changes(DetailRecorder::instance().take()).size(), 1);
    EXPECT_EQ(alerts->keys.size(), before + 1);

    // Document mode on for the Harrier: its message with the box that stops it for good.
    WAIT_FOR(sheet.chkCheckTxtOnly->isEnabled());
    if (sheet.chkCheckTxtOnly->isChecked()) {
        sheet.chkCheckTxtOnly->click();
        WAIT_FOR(!documentOf(sheet.displayObject())->DocumentMode->value);
    }
    DetailRecorder::instance().take();
    sheet.chkCheckTxtOnly->click();
    EXPECT_EQ(changes(DetailRecorder::instance().take()).size(), 1);
    ASSERT_EQ(alerts->keys.last(), "IDS_MSG_SELECT_DOCMODE_WITHOUTNORMAL");
    ASSERT_TRUE(alerts->accessories.last());
    auto* never = alerts->accessories.last()->findChild<QCheckBox*>();
    ASSERT_TRUE(never);
    EXPECT_FALSE(never->isChecked());
    never->click();
    // The message has already been recorded when its box is clicked, so the click itself must
    // store the setting.
    EXPECT_EQ(qv::Defaults::standard()->value(key).toLongLong(), 1);
    // Off and on again with the setting stored: the count of messages must stay as it is here.
    const qsizetype shown = alerts->keys.size();
    WAIT_FOR(documentOf(sheet.displayObject())->DocumentMode->value == 1);
    sheet.chkCheckTxtOnly->click();
    WAIT_FOR(!documentOf(sheet.displayObject())->DocumentMode->value);
    sheet.chkCheckTxtOnly->click();
    DetailRecorder::instance().take();
    EXPECT_EQ(alerts->keys.size(), shown);

    // The level pop-up sends only a change of level.
    WAIT_FOR(documentOf(sheet.displayObject())->DocumentMode->value == 1 && sheet.popbtnDocMode->isEnabled());
    const qint64 level = documentOf(sheet.displayObject())->DocModeValue->value;
    pick(sheet.popbtnDocMode, level);
    EXPECT_TRUE(changes(DetailRecorder::instance().take()).isEmpty());
    // Picks a level that surely differs from the current one: 3 if it is 2, otherwise 2.
    pick(sheet.popbtnDocMode, level == 2 ? 3 : 2);
    sent = changes(DetailRecorder::instance().take());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].control, QVControlID::kDocMode);

    // Another model never shows the document-mode message.
    qv::Defaults::standard()->remove(key);
    ScanModeSheetWindowController other;
    const ObjectPtr o19 = profileObject(19, 0);
    showFor(other, o19, 19);
    const qsizetype before19 = alerts->keys.size();
    if (!other.chkCheckTxtOnly->isChecked()) other.chkCheckTxtOnly->click();
    DetailRecorder::instance().take();
    EXPECT_EQ(alerts->keys.size(), before19);
    qv::Defaults::standard()->remove(key);
}

TEST_F(DetailOther, ScanOptionSliderByKeysAndMirrored) {
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        if (arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        ScanModeSheetWindowController sheet;
        const ObjectPtr o = profileObject(19, 0);
        // Written into the object before the window receives it, so the slider opens enabled and
        // at 2.
        documentOf(o)->BWBrightnessSetting->value = 1;
        documentOf(o)->MMR2->isEnable = true;
        documentOf(o)->MMR2->value = 2;
        showFor(sheet, o, 19);
        // Mirroring flips the sign of the slider, not of the stored value: 2 is shown as -2.
        EXPECT_EQ(sheet.sliderMM2->value(), arabic ? -2 : 2);
        sheet.sliderMM2->setFocus();
        // One step right adds 1 to the slider: 2 becomes 3, while mirrored -2 becomes -1, which is
        // sent as 1.
        QTest::keyClick(sheet.sliderMM2, Qt::Key_Right);
        auto sent = changes(DetailRecorder::instance().take());
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].control, QVControlID::kMMR2);
        // The right arrow moves the knob right: brighter on the left-to-right scale, darker mirrored.
        EXPECT_EQ(documentOf(sent[0].object)->MMR2->value, arabic ? 1 : 3);
        if (arabic) {
            // Mirrored once: a second layout leaves every row where the first put it.
            const QRect okBefore = sheet.btnOK->geometry();
            const QRect bleedBefore = sheet.chkBleedThrough->geometry();
            sheet.setControlPosition();
            EXPECT_EQ(sheet.btnOK->geometry(), okBefore);
            EXPECT_EQ(sheet.chkBleedThrough->geometry(), bleedBefore);
            // Shows that the layout really was mirrored; unchanged positions alone would also hold
            // for an unmirrored one.
            EXPECT_GT(bleedBefore.x(), sheet.bodyView->width() / 2);
        }
        // The language belongs to the shared environment and would otherwise carry over into later
        // tests.
        resetProfileEnvironment();
    }
}

TEST_F(DetailOther, ScanOptionFromThePaneCancelGivesTheOpeningObjectBack) {
    for (const bool closeButton : {false, true}) {
        SCOPED_TRACE(closeButton);
        QVDetailScanModeViewController pane;
        const ObjectPtr o = profileObject(19, 0);
        const qint64 kept = documentOf(o)->ReduceBleedThrough->value;
        show(pane, o, 19);
        ScanModeSheetWindowController* sheet = pane.scanModeSheet();
        bool changed = false;
        // optionAction() does not return until the sheet ends, so the clicks are queued beforehand
        // and run inside its event loop. The locals captured by reference outlive the run for the
        // same reason.
        QTimer::singleShot(0, &pane, [&] {
            // Inside the modal run: two changes, then Cancel (also when the window never showed).
            const auto opened = sheet->displayObject();
            // The sheet may still hold an earlier object, so being visible is not enough; it must
            // also have received a new one.
            if (qv::testing::waitUntil(
                    [&] { return sheet->window()->isVisible() && sheet->displayObject() != opened; },
                    20000)) {
                const auto first = sheet->displayObject();
                sheet->chkBleedThrough->click();
                // Lets the first change come back, so that the second click builds on it.
                qv::testing::waitUntil([&] { return sheet->displayObject() != first; }, 20000);
                sheet->chkKataMuki->click();
                changed = true;
            }
            // Reached even when the wait above fails, because otherwise the modal run would never
            // end.
            if (closeButton)
                sheet->window()->close();
            else
                sheet->btnCancel->click();
        });
        pane.optionAction();
        // Carries the outcome of the queued steps out to the test.
        ASSERT_TRUE(changed);
        EXPECT_FALSE(sheet->window()->isVisible());
        const auto sent = DetailRecorder::instance().take();
        ASSERT_GE(sent.size(), 3);
        EXPECT_EQ(sent.first().type, rawString(DetailProfileActionTypes::SheetWndOpen));
        EXPECT_EQ(sent.first().payload.value<DetailProfileState>().sheetWndID, 2);
        EXPECT_EQ(sent.last().type, rawString(DetailProfileActionTypes::SheetWndClose));
        EXPECT_FALSE(sent.last().payload.value<DetailSheetWndClose>().confirmed);
        // The pane ends with another object than the one it began with, but equal in content, and
        // with the bleed-through value from before the click.
        WAIT_FOR(pane.displayObject() != o &&
                 documentOf(pane.displayObject())->ReduceBleedThrough->value == kept);
        EXPECT_TRUE(pane.displayObject()->isEqual(o.get()));
    }
}

TEST_F(DetailOther, ScanOptionScreenshots) {
    struct Shot {
        qint64 deviceType, destination;
        bool arabic;
        const char* name;
    };
    // The last two shots share model and destination, so they differ only by the language.
    for (const Shot& s :
         {Shot{19, 4, false, "scan-option-network-folder"}, Shot{52, 0, false, "scan-option-merlin"},
          Shot{52, 0, true, "scan-option-merlin-arabic"}}) {
        if (s.arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        ScanModeSheetWindowController sheet;
        showFor(sheet, profileObject(s.deviceType, s.destination), s.deviceType);
        // Runs the event loop briefly so that pending layout and painting can happen before the
        // first grab.
        QTest::qWait(10);
        qv::testing::compareWithGoldenOnceSettled([&] { return sheet.window()->grab().toImage(); },
                                                  QV_GOLDEN_DIR, s.name);
        resetProfileEnvironment();
    }
}
