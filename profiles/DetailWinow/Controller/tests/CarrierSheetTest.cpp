// The carrier-sheet window on its own, fed by the slice, and opened from the other-options pane.
#include "DetailOtherFixture.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/detail/CarrierSheetWindowController.h"
#include "qv/profiles/detail/QVDetailOtherViewController.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include "dazu/common/UI/QVButtons.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// Starts from a fresh state, so a test's slice differs from an empty one in these three fields
// alone. `sheet` is the number of the sheet said to be open; the carrier sheet answers to 1.
DetailProfileState sheetState(const ObjectPtr& object, qint64 deviceType, qint64 sheet) {
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = object;
    s.deviceType = deviceType;
    s.sheetWndID = sheet;
    return s;
}

// Pop-up items titled by the texts of their keys, as the rules engine gives them.
QList<UIInfo> texts(std::initializer_list<std::pair<qint64, const char*>> list) {
    // Each entry becomes an item whose tag is the number and whose title is the localized text, so
    // {2, "IDS_CS_PROCCROP"} can later be picked with tag 2 whatever the language.
    QList<UIInfo> out;
    for (const auto& [v, key] : list)
        out << UIInfo(0, v, localizedString(QString::fromLatin1(key)));
    return out;
}

// A carrier-sheet object of `deviceType` in `mode` with both modes and every size offered.
ObjectPtr carrierObject(qint64 deviceType, qint64 mode) {
    // The rules engine makes the object, then its carrier fields are overwritten, so the lists
    // offered are the same for every model and only `deviceType` and `mode` vary.
    const ObjectPtr o = profileObject(deviceType, 0);
    o->CSProcessMode->value = mode;
    o->CSProcessMode->content = texts({{1, "IDS_CS_PROCUNITE"}, {2, "IDS_CS_PROCCROP"}});
    // The sizes for unite mode (four items) and for crop mode (two items) are separate fields. The
    // different lengths let a test tell from the item count alone which list filled the size
    // pop-up.
    o->CSPageSizeCode->value = 1;
    o->CSPageSizeCode->content = texts({{1, "IDS_CS_PAGESZCODE_AUTO"},
                                        {2, "IDS_CS_PAGESZCODE_DOUBLELETTER"},
                                        {3, "IDS_CS_PAGESZCODE_A3"},
                                        {4, "IDS_CS_PAGESZCODE_B4"}});
    o->CSSepaPageSizeCode->value = 2;
    o->CSSepaPageSizeCode->content = texts({{1, "IDS_CS_PAGESZCODE_AUTO2"}, {2, "IDS_CS_SEPAPAGESZ_A3"}});
    // The list holds copies of the pointers, not of the fields, so the flags are set on the object
    // itself.
    for (const auto& m : {o->CSProcessMode, o->CSPageSizeCode, o->CSSepaPageSizeCode}) {
        m->isEnable = true;
        m->isHidden = false;
    }
    return o;
}

// Seeds the slice with sheet number 1 and returns once the window shows this very object. A failed
// check leaves only this helper, not the test that called it.
void showCarrier(CarrierSheetWindowController& sheet, const ObjectPtr& object, qint64 deviceType) {
    ASSERT_TRUE(sheet.sheetWindow());
    DetailRecorder::instance().seed(sheetState(object, deviceType, 1));
    // Compares pointers, not contents: a window still showing an equal object from an earlier seed
    // does not end the wait.
    QTRY_VERIFY_WITH_TIMEOUT(sheet.displayObject() == object, 20000);
    // Empties the recorder, so the next take() gives only what the test itself caused.
    DetailRecorder::instance().take();
}

QPalette sheetPalette() {
    QPalette p = qv::testing::windowPalette(false);
    p.setColor(QPalette::Base, Qt::white);
    return p;
}

} // namespace

// Checks each model and mode pair against its picture, description and size list. For example,
// {31, 2} is crop mode, so it expects the crop text and the two separate-page sizes, while {30, 1}
// is unite mode and expects four.
TEST_F(DetailOther, CarrierSheetPicturesTextsAndSizesByModeAndModel) {
    struct Row {
        qint64 deviceType, mode;
        const char *picture, *text;
        qint64 sizeItems;
    };
    const Row rows[] = {
        {31, 2, "CarrierSheetSprtFinch", "IDS_TITLE_MODEDESCCROP", 2},
        {30, 1, "CarrierSheetUnitFinch", "IDS_TITLE_MODEDESCUNITE", 4},
        {50, 1, "CarrierSheetUnit_Plover", "IDS_TITLE_MODEDESCUNITE", 4},
        {50, 2, "CarrierSheetSprt_Plover", "IDS_TITLE_MODEDESCCROP", 2},
        {19, 1, "CarrierSheetUnit", "IDS_TITLE_MODEDESCUNITE", 4},
        {19, 2, "CarrierSheetSprt", "IDS_TITLE_MODEDESCCROP", 2},
    };
    for (const Row& r : rows) {
        // A new window for each row. The slice still holds the previous row's object at this
        // point, which is why showCarrier waits for the new pointer.
        CarrierSheetWindowController sheet;
        showCarrier(sheet, carrierObject(r.deviceType, r.mode), r.deviceType);
        EXPECT_EQ(sheet.shownPicture(), QString::fromLatin1(r.picture)) << r.deviceType << "/" << r.mode;
        // The name alone would match even if no image had been loaded for it.
        EXPECT_FALSE(sheet.imagePicture->pixmap().isNull()) << r.picture;
        EXPECT_EQ(sheet.txtDetail->text(), localizedString(r.text));
        EXPECT_EQ(sheet.popImageSize->count(), r.sizeItems);
        EXPECT_EQ(itemTag(sheet.popMode, sheet.popMode->currentIndex()), r.mode);
    }
}

// The states seeded here differ from the shown one in model and mode as well as sheet number, so a
// window that wrongly took one in would show another object and another picture.
TEST_F(DetailOther, CarrierSheetFollowsOnlyItsOwnSheetNumber) {
    CarrierSheetWindowController sheet;
    const ObjectPtr shown = carrierObject(19, 1);
    showCarrier(sheet, shown, 19);
    for (const qint64 other : {0, 2, 7}) {
        DetailRecorder::instance().seed(sheetState(carrierObject(31, 2), 31, other));
        // Used for its wait, not its result: the store finishes first, then processEvents lets the
        // window react. Without both, the checks could pass merely because the state had not
        // arrived yet.
        DetailRecorder::instance().take();
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet.displayObject(), shown) << other;
        EXPECT_EQ(sheet.shownPicture(), QStringLiteral("CarrierSheetUnit")) << other;
    }
}

// Covers which picks send an action, under which control, and that the new value travels in a copy
// of the object.
TEST_F(DetailOther, CarrierSheetSendsChangedChoicesAsCopies) {
    CarrierSheetWindowController sheet;
    const ObjectPtr o = carrierObject(19, 1);
    showCarrier(sheet, o, 19);
    // The shown mode and, in unite mode, the shown size send nothing.
    pick(sheet.popMode, 1);
    pick(sheet.popImageSize, 1);
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    pick(sheet.popImageSize, 3);
    auto sent = DetailRecorder::instance().take();
    // Must stop the test on a mismatch, since the lines below index into the list.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].change().control, QVControlID::kCSPageSizeCode);
    EXPECT_EQ(sent[0].change().object->CSPageSizeCode->value, 3);
    // The slice's object is not edited in place: only what the slice publishes shows.
    EXPECT_EQ(o->CSPageSizeCode->value, 1);
    // The real reducer applies the recorded action too, so the window ends up showing the sent
    // copy in place of `o`.
    QTRY_VERIFY_WITH_TIMEOUT(sheet.displayObject() != o, 20000);

    // A new window and object put the mode back to 1. The first window is still alive and follows
    // the same slice, yet one pick must still give exactly one action.
    CarrierSheetWindowController crop;
    showCarrier(crop, carrierObject(19, 1), 19);
    pick(crop.popMode, 2);
    sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].change().control, QVControlID::kCSProcessMode);
    EXPECT_EQ(sent[0].change().object->CSProcessMode->value, 2);

    // In crop mode every size is sent, the shown one too.
    CarrierSheetWindowController cropped;
    showCarrier(cropped, carrierObject(19, 2), 19);
    // The order matters: 2 is the size carrierObject starts with, so picking it first tests
    // resending the shown size. After 1 had been picked, 2 would be an ordinary change.
    for (const qint64 size : {2, 1}) {
        pick(cropped.popImageSize, size);
        sent = DetailRecorder::instance().take();
        ASSERT_EQ(sent.size(), 1) << size;
        EXPECT_EQ(sent[0].change().control, QVControlID::kCSSepaPageSizeCode);
        EXPECT_EQ(sent[0].change().object->CSSepaPageSizeCode->value, size);
    }
}

// Runs the whole round from the pane: open the sheet, change unite to crop, close it in one of
// four ways, then check the actions sent and the mode the pane is left with.
TEST_F(DetailOther, CarrierSheetFromThePaneClosesByKeyButtonOrTitleBar) {
    // Return is OK, Escape and the title bar are Cancel; each ends the modal run after the close
    // action was sent.
    enum class Close { returnKey, escapeKey, titleBar, okButton };
    struct Row {
        Close how;
        bool confirmed;
    };
    for (const Row r : {Row{Close::returnKey, true}, Row{Close::escapeKey, false},
                        Row{Close::titleBar, false}, Row{Close::okButton, true}}) {
        QVDetailOtherViewController pane;
        const ObjectPtr o = carrierObject(51, 1);
        // show() also empties the recorder, so the first action found after the run is the one
        // that opened the sheet.
        show(pane, o, 51);
        CarrierSheetWindowController* sheet = pane.carrierSheetWindow();
        bool visibleAtClose = false;
        bool closed = false;
        // Holds all the steps done while the sheet is up, because the call that opens it returns
        // only after it closes. It is a lambda of its own because a failed QTRY check returns from
        // the enclosing function, which here leaves `closed` false.
        const auto closeTheSheet = [&] {
            // The sheet must show an object other than the pane's and have both modes filled in;
            // picking from a pop-up not yet filled would find no item.
            QTRY_VERIFY_WITH_TIMEOUT(sheet->window()->isVisible() && sheet->displayObject() != o &&
                                         sheet->popMode->count() == 2,
                                     20000);
            pick(sheet->popMode, 2);
            // Waits for the choice to come back through the slice. Only when the mode has really
            // gone from 1 to 2 can keeping it and restoring it be told apart.
            QTRY_COMPARE_WITH_TIMEOUT(sheet->displayObject()->CSProcessMode->value, 2, 20000);
            // Noted now, since the window is hidden by the time the outer checks run.
            visibleAtClose = sheet->window()->isVisible();
            QWidget* w = sheet->window();
            // Return and Escape are shortcuts of the sheet's window, which only the active window
            // takes: the sheet asks to be activated as it shows, and the X server grants it later.
            QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), 20000);
            switch (r.how) {
            case Close::returnKey:
                sheet->btnOK->setFocus();
                QTest::keyClick(w, Qt::Key_Return);
                break;
            case Close::escapeKey:
                QTest::keyClick(w, Qt::Key_Escape);
                break;
            case Close::titleBar:
                w->close();
                break;
            case Close::okButton:
                sheet->btnOK->click();
                break;
            }
            closed = true;
        };
        // A check that fails on the way still ends the modal run, so that the test fails, not hangs.
        QTimer::singleShot(0, &pane, [&] {
            closeTheSheet();
            // Reached with `closed` false when a wait above timed out.
            if (!closed) sheet->window()->close();
        });
        // Blocks in a nested event loop, which is what fires the timer, so the timer has to be set
        // before this call.
        pane.b_A3SettingAction();
        EXPECT_TRUE(closed);
        EXPECT_TRUE(visibleAtClose);
        EXPECT_FALSE(sheet->window()->isVisible());
        EXPECT_FALSE(sheet->isRunning());
        const auto sent = DetailRecorder::instance().take();
        // Opening, the mode change and closing make at least three; further actions between them
        // are allowed. It also guards first() and last(), which need a list that is not empty.
        ASSERT_GE(sent.size(), 3);
        EXPECT_EQ(sent.first().type, rawString(DetailProfileActionTypes::SheetWndOpen));
        EXPECT_EQ(sent.first().payload.value<DetailProfileState>().sheetWndID, 1);
        EXPECT_EQ(sent.last().type, rawString(DetailProfileActionTypes::SheetWndClose));
        // Checking the last entry also shows that nothing more was sent once the sheet had closed.
        EXPECT_EQ(sent.last().payload.value<DetailSheetWndClose>().confirmed, r.confirmed);
        // OK keeps crop mode; Cancel gives the pane the unite mode it had.
        QTRY_VERIFY_WITH_TIMEOUT(pane.displayObject() != o &&
                                     pane.displayObject()->CSProcessMode->value == (r.confirmed ? 2 : 1),
                                 20000);
    }
}

// Compares unite mode, crop mode and crop mode in Arabic with stored images.
TEST_F(DetailOther, CarrierSheetScreenshots) {
    struct Shot {
        const char* name;
        qint64 mode;
        bool arabic;
    };
    for (const Shot& s : {Shot{"detail-carrier-unite", 1, false}, Shot{"detail-carrier-crop", 2, false},
                          Shot{"detail-carrier-crop-arabic", 2, true}}) {
        // Set before the controller is made, so its texts are built in this language. The flag is
        // captured by value because the function stays in the shared environment after this pass
        // of the loop.
        profileEnvironment().localLanguage = [arabic = s.arabic] {
            return arabic ? Languages::LAN_AR : Languages::LAN_EN;
        };
        CarrierSheetWindowController sheet;
        QWidget* w = sheet.sheetWindow();
        w->setPalette(sheetPalette());
        const ObjectPtr o = carrierObject(19, s.mode);
        w->show();
        DetailRecorder::instance().seed(sheetState(o, 19, 1));
        QTRY_VERIFY_WITH_TIMEOUT(sheet.displayObject() == o, 20000);
        QTest::qWait(10);
        // Takes a function, not an image, so each call grabs the window as it looks at that
        // moment.
        qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); }, QV_GOLDEN_DIR, s.name);
        w->hide();
    }
    resetProfileEnvironment();
}
