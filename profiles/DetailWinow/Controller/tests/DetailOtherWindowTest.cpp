// The other-options window as the entry controller drives it: made by the profile window factory,
// opened on the slice the common reducer seeds, sized for the scanner and destination, and ended by
// OK and Cancel as window actions to the opener; and the pictures of its panes and of the
// custom-size window.
#include "DetailOtherFixture.h"

#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/detail/CustomSizeAddPaperWndController.h"
#include "qv/profiles/detail/DocumentUnitWndController.h"
#include "qv/profiles/detail/QVDetailFeedOptionForHawthornController.h"
#include "qv/profiles/detail/QVDetailOtherSettingsWndController.h"
#include "qv/profiles/detail/QVDetailOtherViewController.h"
#include "qv/profiles/detail/QVDetailSettingsWndController.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVReduxKit/Action.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

// The window's controller as the entry controller gets it from the factory.
std::unique_ptr<QVDetailOtherSettingsWndController> makeWindow() {
    // installDetailWindows runs before the factory is asked for a controller.
    installDetailWindows();
    QVDetailOtherWndController* made =
        QVProfileWindowFactory::makeController<QVDetailOtherWndController>(nullptr);
    auto* real = qobject_cast<QVDetailOtherSettingsWndController*>(made);
    // A null cast fails the test here but does not stop it. The object the factory made is then
    // deleted through its base pointer, and the caller gets an empty pointer, which each test
    // checks with ASSERT_TRUE before using it.
    EXPECT_TRUE(real);
    if (!real) delete made;
    return std::unique_ptr<QVDetailOtherSettingsWndController>(real);
}

// Opens the window from the edit window as the entry controller does: the open action, then
// prepareShowWindow with its parameter, then the application-modal show.
void openFromEdit(QVDetailOtherSettingsWndController& c, const ObjectPtr& object, qint64 deviceType,
                  const QString& param) {
    DetailRecorder::instance();
    auto& common = CommonStandIn::instance();
    {
        // The guard ends with this block, so the lock is already released when the open action is
        // dispatched below. The seed has to be complete by then, because that action is what opens
        // the window's slice.
        std::lock_guard guard(common.lock);
        common.seed = DetailProfileState::fresh();
        common.seed.displayObject = object;
        common.seed.deviceType = deviceType;
    }
    WndActionParam open;
    open.openID = QVProfileWndID::DetailOther;
    open.closeID = QVProfileWndID::none;
    // The opener is named here as the active window. The OK test waits for this same id to come
    // back as activeID in the action the window sends.
    open.activeID = QVProfileWndID::EditProfile;
    open.action = QVProfileWndAction::open;
    open.modal = true;
    open.param = param;
    ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        QString::fromLatin1(ProfileActionType::WndAction), "ProfileCommon", QVariant::fromValue(open)));
    // Drops what the opening itself recorded, so that a later take() returns what the window sent.
    common.take();
    c.prepareShowWindow(param);
    QWidget* w = c.window();
    // In a helper this assertion leaves the helper and not the test; the test carries on with the
    // failure recorded.
    ASSERT_TRUE(w);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
}

// Base is forced to white on top of the test window palette. The golden pictures were compared
// with these colours, so a change here shows in each of them.
QPalette panePalette() {
    QPalette p = qv::testing::windowPalette(false);
    p.setColor(QPalette::Base, Qt::white);
    return p;
}

} // namespace

// Opens one window per row and checks its height, which pane sits in the scroll view and, for the
// Hawthorn pane, which tab is selected. Device type 51 shows that the destination alone can change
// the height: 448 for destination 0 and 358 for destination 2.
TEST_F(DetailOther, WindowSizeAndPaneByModelAndDestination) {
    struct Row {
        qint64 deviceType, destination;
        const char* param;
        int height;
        bool hawthorn;
        const char* tab; // the Hawthorn tab shown
    };
    const Row rows[] = {
        {50, 0, "1", 580, true, "1"}, {50, 0, "0", 580, true, "0"}, {51, 2, "0", 358, false, ""},
        {51, 0, "0", 448, false, ""}, {17, 3, "0", 258, false, ""}, {17, 4, "0", 258, false, ""},
        {17, 1, "0", 448, false, ""}, {40, 0, "0", 698, false, ""},
    };
    for (const Row& r : rows) {
        auto c = makeWindow();
        ASSERT_TRUE(c);
        // A fixed screen area keeps the heights independent of the display the test runs on. The
        // tallest row needs 698 and so fits into 1000 without being cut.
        c->availableGeometry = [] { return QRect(0, 0, 1280, 1000); };
        openFromEdit(*c, profileObject(r.deviceType, r.destination), r.deviceType,
                     QString::fromLatin1(r.param));
        EXPECT_EQ(c->window()->height(), r.height) << r.deviceType << "/" << r.destination;
        QWidget* shown = c->scrollView()->widget();
        EXPECT_EQ(shown == c->hawthornView(), r.hawthorn);
        if (r.hawthorn) {
            // The state reaches the pane some time after the dispatch, so both the object and the
            // tab are polled and not read once. The tab's identifier is expected to equal the
            // parameter string the window was opened with.
            QTRY_COMPARE_WITH_TIMEOUT(c->hawthornView()->displayObject()->Destination->value, 0, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(
                c->hawthornView()->tabViewForHawthorn->selectedTabViewItem()->identifier().toString(),
                QString::fromLatin1(r.tab), 20000);
        } else {
            EXPECT_EQ(shown, c->otherView());
        }
        // QRect::bottom() is the last row inside the rectangle, so 579 in a window 580 high means
        // that the detail view ends exactly at the window's lower edge.
        EXPECT_EQ(c->detailView()->geometry().bottom(), r.height - 1);
        c->close();
    }
    // One reducer for the slice, whoever registered it first.
    EXPECT_EQ(ProfileStore::registry().installedReducerKeys().count(QStringLiteral("DetailWindow")), 1);
}

// The same device type and destination need 698 in the size table above. With 600 available the
// window takes 600, and the scroll view gives up the difference while the detail view keeps its
// place below it.
TEST_F(DetailOther, WindowOnAShortScreenFillsItAndShowsTheTop) {
    auto c = makeWindow();
    ASSERT_TRUE(c);
    c->availableGeometry = [] { return QRect(0, 25, 1280, 600); };
    openFromEdit(*c, profileObject(40, 0), 40, "0");
    EXPECT_EQ(c->window()->height(), 600);
    EXPECT_EQ(c->scrollView()->height(), 600 - c->detailView()->height());
    // Adding 1 to bottom() gives the first row below the scroll view, so equality with the detail
    // view's y means neither a gap nor an overlap.
    EXPECT_EQ(c->scrollView()->geometry().bottom() + 1, c->detailView()->y());
    // The pane keeps its full 620, more than the scroll view can show in a 600 high window.
    // Waiting for that height comes first, since a scroll position checked earlier could be 0
    // merely because there was nothing to scroll.
    QTRY_COMPARE_WITH_TIMEOUT(c->otherView()->height(), 620, 20000);
    c->windowUpdate();
    EXPECT_EQ(c->scrollView()->verticalScrollBar()->value(), 0);
    c->close();
}

TEST_F(DetailOther, WindowOkAndCancelReachTheOpenerAsWindowActions) {
    auto c = makeWindow();
    ASSERT_TRUE(c);
    openFromEdit(*c, profileObject(51, 0), 51, "0");
    auto& common = CommonStandIn::instance();
    // The window learns its opener from the slice on the GUI thread.
    auto* ok = c->window()->findChild<qv::dazu::QVColorButton*>("btnOk");
    auto* cancel = c->window()->findChild<qv::dazu::QVColorButton*>("btnCancel");
    ASSERT_TRUE(ok && cancel);
    QList<WndActionParam> sent;
    // Clicks OK again on each poll until an action names the edit window as opener. Earlier clicks
    // may send actions without it, which is why the last one is examined, and a click that the
    // button ignores leaves the list empty and counts as not yet.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            ok->click();
            sent = common.take();
            return !sent.isEmpty() && sent.last().activeID == QVProfileWndID::EditProfile;
        }(),
        20000);
    EXPECT_EQ(sent.last().action, QVProfileWndAction::save);
    EXPECT_EQ(sent.last().closeID, QVProfileWndID::DetailOther);
    EXPECT_EQ(sent.last().openID, QVProfileWndID::none);
    EXPECT_TRUE(sent.last().modal);
    QTest::qWait(120); // the buttons take no second click within 0.1 s
    cancel->click();
    // take() emptied the record on the last OK poll, so the single action found here comes from
    // the Cancel click alone.
    sent = common.take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].action, QVProfileWndAction::close);
    // The close button is Cancel; the window stays for the entry controller to close.
    c->window()->close();
    sent = common.take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].action, QVProfileWndAction::close);
    // Closing the window from outside sends the close action but leaves the window on screen. It
    // goes away when the controller's own close() is called, as the next two lines show.
    EXPECT_TRUE(c->window()->isVisible());
    c->close();
    EXPECT_FALSE(c->window()->isVisible());
}

TEST_F(DetailOther, WindowWorkedWithKeysAndClicks) {
    auto c = makeWindow();
    ASSERT_TRUE(c);
    c->availableGeometry = [] { return QRect(0, 0, 1280, 1000); };
    openFromEdit(*c, profileObject(40, 2), 40, "0");
    QVDetailOtherViewController* pane = c->otherView();
    QTRY_COMPARE_WITH_TIMEOUT(pane->deviceType(), 40, 20000);
    // Clears what opening and the first drawing recorded, so the counts below belong to the key
    // presses and the click.
    DetailRecorder::instance().take();
    // A typed interval.
    pane->txtTimeScanStartScanTime->setFocus();
    // Selecting the old text makes the typed 7 replace it. Without this the digit would be added
    // to the old number and the value would not be 7.
    pane->txtTimeScanStartScanTime->selectAll();
    QTest::keyClick(pane->txtTimeScanStartScanTime, Qt::Key_7);
    auto sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].change().object->FirstTimesScanInterval->value, 7);
    // The action has been checked already; this waits for the pane's own object to hold the 7 as
    // well, so the next step starts from a settled state.
    QTRY_COMPARE_WITH_TIMEOUT(pane->displayObject()->FirstTimesScanInterval->value, 7, 20000);
    // A pop-up moved with the keyboard.
    const qint64 before = pane->displayObject()->BookDivideType->value;
    // The old value was copied as a plain number before the key press, so a later write to the
    // shared object cannot change what it is compared with. The test asks for a different value,
    // not a given one, because the next item depends on the pop-up's content.
    pane->popSaveOpenOsprey->setFocus();
    QTest::keyClick(pane->popSaveOpenOsprey, Qt::Key_Down);
    sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].change().control, QVControlID::kBookDivideType);
    EXPECT_NE(sent[0].change().object->BookDivideType->value, before);
    // A click on a check box.
    QTest::mouseClick(pane->chkGlazePaper, Qt::LeftButton, {}, QPoint(8, pane->chkGlazePaper->height() / 2));
    EXPECT_EQ(DetailRecorder::instance().take().size(), 1);
    c->close();
}

TEST_F(DetailOther, Screenshots) {
    struct Shot {
        const char* name;
        qint64 deviceType, destination;
        bool arabic;
    };
    const Shot shots[] = {
        {"detail-other-osprey", 40, 2, false},
        {"detail-other-harrier", 51, 0, false},
        {"detail-other-network-folder", 51, 4, false},
        {"detail-other-harrier-arabic", 51, 0, true},
    };
    for (const Shot& s : shots) {
        // Nothing in this loop puts the language back, so the Arabic shot has to stay last; a row
        // added after it would be drawn in Arabic too. The language is set before the pane is
        // constructed.
        if (s.arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        QVDetailOtherViewController pane;
        pane.setPalette(panePalette());
        pane.setAutoFillBackground(true);
        show(pane, profileObject(s.deviceType, s.destination), s.deviceType);
        QTest::qWait(10);
        qv::testing::compareWithGoldenOnceSettled([&] { return pane.grab().toImage(); }, QV_GOLDEN_DIR,
                                                  s.name);
    }
    for (const bool arabic : {false, true}) {
        // English is set explicitly here because the previous loop ended in Arabic. The flag is
        // captured by value, so the function stays valid after the loop variable is gone.
        profileEnvironment().localLanguage = [arabic] {
            return arabic ? Languages::LAN_AR : Languages::LAN_EN;
        };
        QVDetailFeedOptionForHawthornController pane;
        pane.setPalette(panePalette());
        pane.setAutoFillBackground(true);
        // Chosen before the state is shown, so that the picture is taken with this tab's view.
        pane.hawthornViewId = QStringLiteral("1");
        show(pane, profileObject(50, 0), 50);
        QTest::qWait(10);
        qv::testing::compareWithGoldenOnceSettled([&] { return pane.grab().toImage(); }, QV_GOLDEN_DIR,
                                                  arabic ? "detail-hawthorn-arabic" : "detail-hawthorn");
    }
    {
        // Takes back the Arabic that the loop above left in the environment, before the sheet is
        // built.
        resetProfileEnvironment();
        DocumentUnitWndController sheet;
        QWidget* w = sheet.sheetWindow();
        w->setPalette(panePalette());
        DetailProfileState st = DetailProfileState::fresh();
        const ObjectPtr o = profileObject(32, 0);
        o->FixedPositionUnite->value = 1;
        o->DocumentUnitePosition->value = 1;
        o->DocumentUnitePosition->isEnable = true;
        st.displayObject = o;
        st.deviceType = 32;
        // The seeded state names a sheet by number: 7 for this window and 3 for the custom-size
        // window below.
        st.sheetWndID = 7;
        w->show();
        DetailRecorder::instance().seed(st);
        // Compares pointers, so it passes when this very object has arrived and not merely one
        // with equal values.
        QTRY_VERIFY_WITH_TIMEOUT(sheet.displayObject() == o, 20000);
        QTest::qWait(10);
        qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); }, QV_GOLDEN_DIR,
                                                  "detail-document-unit");
        w->hide();
    }
    for (const bool arabic : {false, true}) {
        profileEnvironment().localLanguage = [arabic] {
            return arabic ? Languages::LAN_AR : Languages::LAN_EN;
        };
        auto env = rules::defaultEnvironment();
        // The rules engine gets its own environment with German, while the window takes its
        // language from the profile environment set above. The two are independent, so both
        // pictures are made with the same engine language.
        env.localLanguage = [] { return Languages::LAN_DE; };
        NSProfileMethods engine(env);
        CustomSizeAddPaperWndController sheet;
        // The sheet holds a plain pointer to the engine. The engine is declared first and is
        // therefore destroyed after the sheet; swapping the declarations would leave the pointer
        // dangling during the sheet's destruction.
        sheet.rulesEngine = &engine;
        QWidget* w = sheet.sheetWindow();
        w->setPalette(panePalette());
        DetailProfileState st = DetailProfileState::fresh();
        const ObjectPtr o = profileObject(51, 0);
        st.displayObject = o;
        st.deviceType = 51;
        st.sheetWndID = 3;
        w->show();
        DetailRecorder::instance().seed(st);
        QTRY_VERIFY_WITH_TIMEOUT(sheet.displayObject() == o, 20000);
        QTest::qWait(10);
        qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); }, QV_GOLDEN_DIR,
                                                  arabic ? "detail-custom-size-arabic"
                                                         : "detail-custom-size");
        w->hide();
    }
}
