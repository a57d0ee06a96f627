// The multi-crop editor as the image-check host drives it: the bundle's principal class over three
// sheets holding 3, 2 and 1 cards, its window controller, paper view and thumbnail strip, and the
// files finishing writes (read back with plistutil and identify).

#include "QVImageCropProcess.h"
#include "QVMCBundle.h"
#include "QVMCCropThumb.h"
#include "QVMCMainWindowController.h"
#include "QVMCPaperView.h"
#include "QVMCStrings.h"

#include "EditorFixture.h"

#include "../../../server/shared/tests/ScanSettingsFixture.h"
#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>

using namespace qv::multicrop;
using namespace editortest;

namespace {

// These tests drive the multi-crop editor without a screen: the fixture draws sheets of cards,
// writes their plists, loads the bundle into a host window and then calls the controller, paper
// view and thumbnail strip directly. Edits live in the sheet handlers' lists until finishing
// writes the plists, so tests look at the handlers while editing and at the files afterwards.
// Alerts and return notifications are recorded by the fixture. Searches, deletions and fades
// complete through the event loop, which is why many checks wait for a condition first.
QApplication* app() {
    // One application serves the whole program, made at the first call and never deleted, since Qt
    // allows a single instance.
    static QApplication* a = [] {
        // The platform is chosen while QApplication is constructed, so the variables have to be
        // set before it.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QV_MULTICROP_NO_MENUS", "1");
        // QApplication keeps a reference to argc and uses argv as long as it lives; locals that
        // end with the lambda would leave it pointing at nothing.
        static int argc = 1;
        static char name[] = "qvpiececutter_editor_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

// Gives standard output followed by standard error, or an empty string when the program does not
// start or is not done after 60 seconds. The exit code is not reported.
QString tool(const QStringList& args) {
    QProcess p;
    p.start(args.first(), args.mid(1));
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// A test usually calls open() and then works through `c` and `pv`. Changes to fileFormat or
// scanMode need another writeSettings() before open(), because the settings file is first written
// in SetUp.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        ::setenv("QV_LIBRARY_DIR", QV_TEST_LIBRARY_DIR, 1);
        dir = QString::fromStdString(qv::testing::makeTempDir("editor"));
        // These preferences outlast a single test. Removing them first makes the first-use message
        // and the checkbox start from the same state each time.
        qv::Defaults prefs("jp.co.quelt.QVImgConfirm");
        for (const char* key : {"Delete finger config", "Delete finger config bak", "first open config"})
            prefs.remove(key);
        // Ownership goes to the presenter's global slot; `alerts` is a plain pointer into it, good
        // until TearDown empties the slot.
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        // Collects what the bundle reports to its host, one entry per notification, so a test can
        // also check that nothing or just one report was sent. The handler uses this fixture, so
        // it has to be removed in TearDown.
        observer = qv::NotificationCenter::defaultCenter().addObserver(
            "Bundle Return Notification", nullptr,
            [this](const qv::Notification& n) { returns << n.userInfo; });
        writeSettings();
    }
    // Writes the settings file the sheets' plists point to, with the fixture's file format and
    // scan mode in each of the four blocks.
    void writeSettings() {
        QVariantMap settings = qvh::fixtures::scanSettingsDict(40, fileFormat);
        for (const char* block :
             {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"}) {
            // A copy of the block; it is put back below for the change to count.
            QVariantMap b = settings.value(block).toMap();
            b.insert("Resolution", 3); // 300 dpi, as the sheets are read
            b.insert("Scan Mode", scanMode);
            settings.insert(block, b);
        }
        ASSERT_TRUE(qv::plist::writePlist(dir + "/ScanSettings.plist", settings, qv::plist::Format::Xml));
    }
    // The bundle goes first, while the host window showing its view still exists. The observer and
    // the alert presenter stay until both are gone, so a notice or alert raised while closing
    // would still find a receiver.
    void TearDown() override {
        bundle.reset();
        delete host;
        qv::NotificationCenter::defaultCenter().removeObserver(observer);
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }

    // The sheets of a job, with `cards` cards each; their plists and the bundle loaded on a host window.
    void open(const std::vector<int>& cards, int launchFlag = 1) {
        for (size_t s = 0; s < cards.size(); ++s) {
            // File names count sheets from 1, while indexes in the tests count from 0: sheet2.jpg
            // belongs to sheets[1].
            const QString image = dir + QString("/sheet%1.jpg").arg(s + 1);
            // Keeps the exact corners of the drawn cards; expectations are computed from them and
            // not from what the editor reports.
            sheets.push_back(makeSheet(image, cards[s]));
            QVariantList records;
            for (const auto& c : sheets.back())
                records << QVariantMap{{"Original Image Path", image}, {"Rect", rectOf(c)}};
            const QVariantMap plist{{"Scanned Settings", dir + "/ScanSettings.plist"},
                                    {"Device Type", 40},
                                    {"Crop Mode", 1},
                                    {"Selected Crop Image Index", 0},
                                    {"Crop Image Info", records}};
            const QString path = dir + QString("/CropInfo_%1.plist").arg(s + 1);
            ASSERT_TRUE(qv::plist::writePlist(path, plist, qv::plist::Format::Xml));
            // A backup beside each plist. Tests of finishing check whether it is removed or left.
            QFile::copy(path, path + ".bak");
            paths << path;
        }
        host = new QMainWindow;
        host->resize(1000, 700);
        bundle = std::make_unique<QVMCBundle>();
        // The order is part of what is tested: info files, then LoadNib, then toolbar, launch flag
        // and language, and the main view last.
        ASSERT_TRUE(bundle->InitWithInfoFiles(paths));
        ASSERT_TRUE(bundle->LoadNib());
        bundle->addToolbar(host);
        bundle->setLaunchFlg(launchFlag);
        bundle->setOCRLangId(1, 0, true);
        QWidget* view = bundle->GetMainView(QSize(1000, 640));
        ASSERT_NE(view, nullptr);
        host->setCentralWidget(view);
        host->show();
        // Waits for the view to show, because the tests turn sheet pixels into view points with
        // its scale and origin.
        ASSERT_TRUE(qv::testing::waitUntil([&] { return view->isVisible(); }));
        c = bundle->controller();
        // Called by hand after showing, so that the layout belongs to the view's present size
        // before any point is computed.
        c->windowDidResize();
        bundle->MainWindowBecomeFirstResponds();
        pv = c->paperView();
    }

    // The view point of a sheet-image pixel.
    QPointF viewPoint(QPointF image) const {
        // Sheet pixels count downwards and view points upwards, so y is turned over before
        // scaling. On a 1754 pixel high sheet, row 1700 lies 54 pixels above the lower edge; at a
        // scale of 0.5 that is 27 points above the origin.
        return pv->offsetOrigin() +
               QPointF(image.x(), pv->getOriginImage().height() - image.y()) * pv->scale();
    }
    // The midpoint of two opposite corners of the card as drawn. It does not follow an area that a
    // test has moved, so tests add their own offset after a drag.
    QPointF centreOf(int sheet, int card) const {
        const auto& k = sheets[size_t(sheet)][size_t(card)];
        return viewPoint((k[0] + k[2]) / 2);
    }
    // Presses, moves in equal steps and releases through the view's own handlers. With four steps
    // the moves stop at a quarter, half, three quarters and the end, as a real pointer would pass
    // between points.
    void drag(QPointF from, QPointF to, int steps = 4) {
        pv->pressAt(from, 1);
        for (int i = 1; i <= steps; ++i)
            pv->dragTo(from + (to - from) * (double(i) / steps));
        pv->releaseAt(to);
    }
    // Reads the plist on disk, so edits that have not been written by finishing do not appear
    // here.
    QVariantList recordsOf(int sheet) const {
        return qv::plist::readPlist(paths.at(sheet)).toMap().value("Crop Image Info").toList();
    }

    // 2 gives JPEG cuts and 1 PDF cuts; read by writeSettings.
    int fileFormat = 2;
    int scanMode = 0;
    QString dir;
    QStringList paths;
    // Indexed by sheet, then card, then corner.
    std::vector<std::vector<std::array<QPointF, 4>>> sheets;
    // Deleted by TearDown. Tests that load a second bundle replace it themselves.
    QMainWindow* host = nullptr;
    std::unique_ptr<QVMCBundle> bundle;
    // This and `pv` come from the bundle and end with it; after a new bundle is made they have to
    // be fetched again.
    QVMCMainWindowController* c = nullptr;
    QVMCPaperView* pv = nullptr;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    QList<QVariantMap> returns;
    qv::ObserverToken observer{};
};

TEST_F(EditorTest, OpensOnTheFirstSheetWithItsAreasAndPageControls) {
    open({3, 2, 1});
    EXPECT_EQ(c->currentPage(), 0);
    ASSERT_EQ(pv->areas().size(), 3u);
    // The field shows pages from 1, while currentPage() counts from 0.
    EXPECT_EQ(c->pageField()->text(), "1");
    EXPECT_FALSE(c->button("startPage")->isEnabled());
    EXPECT_FALSE(c->button("frontPage")->isEnabled());
    EXPECT_TRUE(c->button("nextPage")->isEnabled());
    // Each area lies on its card.
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(QLineF(pv->areas()[size_t(i)]._centerPoint, centreOf(0, i)).length(), 1.5) << i;
    // The bundle's settings are those of the last sheet's handler.
    EXPECT_EQ(bundle->scanSettings(), bundle->handlers().back()->getScamSettingPlist());
    EXPECT_TRUE(g_bHasSSE2);
    // The first-use message, once per user.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !alerts->alerts().isEmpty(); }));
    // The message arrives after opening, hence the wait above. It sets the preference checked
    // next, which keeps it from being shown again.
    EXPECT_EQ(alerts->alerts().last().key, "PAGEDESC");
    EXPECT_TRUE(qv::Defaults("jp.co.quelt.QVImgConfirm").boolValue("first open config"));
}

// Runs through the ways to change the page: text, buttons, wheel and the scroller's knob. The page
// carries over from one step to the next, so the order of the steps matters.
TEST_F(EditorTest, PageFieldCommitsAndNavigation) {
    open({3, 2, 1});
    struct Case {
        // The number is the sheet index after the entry. The job has three sheets, so 0 and 4
        // leave sheet 1 in place. U+0661 is the Arabic-Indic digit one and leads to index 0.
        const char* text;
        int page;
    } cases[] = {{"2/3", 1}, {"2/4", 1}, {"2/", 1}, {"0", 1}, {"4", 1}, {"3", 2}, {"\u0661", 0}};
    for (const Case& k : cases) {
        c->textFieldChangePage(QString::fromUtf8(k.text));
        EXPECT_EQ(c->currentPage(), k.page) << k.text;
        // Whatever was typed, the field ends with the plain number of the current page, so a
        // refused entry does not stay visible.
        EXPECT_EQ(c->pageField()->text(), QString::number(c->currentPage() + 1)) << k.text;
    }
    c->finalPaperBtnClick();
    EXPECT_EQ(c->currentPage(), 2);
    EXPECT_FALSE(c->button("nextPage")->isEnabled());
    c->frontPageBtnClick();
    EXPECT_EQ(c->currentPage(), 1);
    EXPECT_EQ(pv->areas().size(), 2u);
    // The scroller: wheel up is the previous sheet, a horizontal wheel (no vertical part) the next.
    c->scroller()->wheel(120);
    EXPECT_EQ(c->currentPage(), 0);
    // A vertical part of 0 counts as a step forward, not as no movement.
    c->scroller()->wheel(0);
    EXPECT_EQ(c->currentPage(), 1);
    // A knob drag that ends on its own sheet restores its value; one that ends elsewhere selects it.
    const int before = c->scroller()->value();
    // The value is moved by 5 and comes back exactly, so a short slip of the knob does not leave
    // it standing between two sheets.
    c->scroller()->beginKnob();
    c->scroller()->moveKnob(before + 5);
    c->scroller()->endKnob();
    EXPECT_EQ(c->scroller()->value(), before);
    EXPECT_EQ(c->currentPage(), 1);
    c->scroller()->beginKnob();
    c->scroller()->moveKnob(c->scroller()->maximum());
    // The tip names the sheet under the knob while it is still held; the page itself changes at
    // endKnob.
    EXPECT_TRUE(c->pageToolTips()->isVisible());
    EXPECT_EQ(c->pageToolTips()->drawString(), "Page 3 of 3");
    c->scroller()->endKnob();
    EXPECT_EQ(c->currentPage(), 2);
}

TEST_F(EditorTest, PageFormatterRefusesWhatCannotBeAPage) {
    // The limit is 12 pages. Empty text has to be allowed, or the field could not be cleared for
    // typing; a leading zero is refused even where the number would fit. The Arabic-Indic digits
    // obey the same limit: 12 passes, 13 does not.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"", true},   {"0", false},  {"05", false},          {"13", false},
                 {"12", true}, {"1a", false}, {"\u0661\u0662", true}, {"\u0661\u0663", false}};
    for (const Case& k : cases)
        EXPECT_EQ(QVMCTextFormat::isPartialStringValid(QString::fromUtf8(k.text), 12), k.valid) << k.text;
}

TEST_F(EditorTest, OneSheetJobHasNoPageButtons) {
    open({2});
    for (const char* b : {"startPage", "frontPage", "nextPage", "finalPage"})
        EXPECT_FALSE(c->button(b)->isEnabled()) << b;
    // Neither a wheel step nor a page step may leave the single sheet.
    c->scroller()->wheel(-120);
    c->scroller()->stepPart(false);
    EXPECT_EQ(c->currentPage(), 0);
}

TEST_F(EditorTest, MissingSheetImageShowsTheErrorAndKeepsThePreviousSheet) {
    open({3, 2, 1});
    // Removed after opening, so the failure comes when the page changes and the image is read.
    QFile::remove(dir + "/sheet2.jpg");
    c->nextPaperBtnClick();
    EXPECT_EQ(c->currentPage(), 0);
    EXPECT_EQ(alerts->alerts().last().key, "ERR_MSG");
    // The three areas of the first sheet are still shown: the view is not half switched to the
    // sheet that failed.
    EXPECT_EQ(pv->areas().size(), 3u);
}

TEST_F(EditorTest, PressSelectsTheLastAreaHitAndClickingInsideNeverCommits) {
    open({3, 2, 1});
    // Select the second card, move it, and commit by a press outside.
    pv->pressAt(centreOf(0, 1), 1);
    pv->releaseAt(centreOf(0, 1));
    // A press and release without movement selects the area but starts no edit; the following drag
    // does.
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 1);
    drag(centreOf(0, 1), centreOf(0, 1) + QPointF(20, -10));
    // The move stays open as an edit in progress until something commits or cancels it.
    EXPECT_TRUE(pv->checkNowCropIsUpdating());
    pv->pressAt(centreOf(0, 1) + QPointF(20, -10), 1); // inside: no commit
    pv->releaseAt(centreOf(0, 1) + QPointF(20, -10));
    EXPECT_TRUE(pv->checkNowCropIsUpdating());
    pv->pressAt(viewPoint(QPointF(1200, 1700)), 1); // empty paper: commits and cuts
    pv->releaseAt(viewPoint(QPointF(1200, 1700)));
    EXPECT_FALSE(pv->checkNowCropIsUpdating());
    // The commit leaves both a cut file and the edited status in the handler's record.
    const QVariantMap item = c->currentHandler()->getCropInfo().at(1).toMap();
    EXPECT_TRUE(QFileInfo::exists(item.value("Crop Image Path").toString()));
    EXPECT_EQ(item.value("Crop Info Status").toInt(), kCropEdited);
    // The host hears nothing about a successful cut during editing.
    EXPECT_TRUE(returns.isEmpty());
}

TEST_F(EditorTest, RotationHandleOfAnotherAreaDoesNotSelectIt) {
    open({3, 2, 1});
    // The handle lies outside its card, on the sheet. A press there must leave the first area
    // current, as the third one's handle is not in use.
    const QPointF handle = pv->areas()[2]._anglePoint;
    pv->pressAt(handle, 1);
    pv->releaseAt(handle);
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 0);
}

TEST_F(EditorTest, DeleteAsksAndTheNeighbourBecomesCurrent) {
    open({3, 2, 1});
    c->nextPaperBtnClick(); // two areas
    // Makes the first area current; deletion acts on the current area.
    pv->resetCropAreaInAll(0);
    c->deleteBtnClick();
    EXPECT_EQ(alerts->alerts().last().key, "DELETE_INFORMATION");
    // The alert's answer comes through the event loop. A deleted area keeps its place in the list
    // with a new status, so the other indexes do not move.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return pv->areas()[0]._nCropStatus == kCropDeleted; }));
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 1);
    // The last area in use cannot be deleted.
    const int shown = int(alerts->alerts().size());
    c->deleteBtnClick();
    EXPECT_EQ(int(alerts->alerts().size()), shown);
    EXPECT_EQ(pv->areas()[1]._nCropStatus, kCropDetected);
    // Undo can simply set the old status again, because the area was never taken out of the list.
    c->unDo();
    EXPECT_EQ(pv->areas()[0]._nCropStatus, kCropDetected);
}

TEST_F(EditorTest, CornerDraggedOutOfTheImageStaysInside) {
    open({3, 2, 1});
    // In view points y grows upwards, so the sheet's upper edge is the rectangle's bottom(), its
    // larger y. The drag aims 200 points beyond it and beyond the left edge.
    const QRectF image = pv->imageRect();
    // The first card's upper-left corner far beyond the sheet's left and top.
    drag(pv->areas()[0].getUpperLeftPoint(), QPointF(image.left() - 200, image.bottom() + 200));
    for (int i = 0; i < 4; ++i) {
        // The four corners are checked, since moving one corner of a rectangle moves its
        // neighbours too; half a point is left for rounding.
        const QPointF p = pv->areas()[0].boundPoints()[size_t(i)];
        EXPECT_GE(p.x(), image.left() - 0.5) << i;
        EXPECT_LE(p.y(), image.bottom() + 0.5) << i;
    }
}

TEST_F(EditorTest, CancelPutsBackTheCornersAndCutsAgainAfterARecut) {
    open({3, 2, 1});
    const QPointF before = pv->areas()[0]._centerPoint;
    drag(centreOf(0, 0), centreOf(0, 0) + QPointF(15, 15));
    pv->cancelAction();
    EXPECT_LT(QLineF(pv->areas()[0]._centerPoint, before).length(), 1.0);
    EXPECT_FALSE(pv->checkNowCropIsUpdating());
    // Turned (cut at once), then moved and cancelled: back at the turned corners, cut once more.
    c->halfRightBtnClick();
    const QString turned =
        c->currentHandler()->getCropInfo().at(0).toMap().value("Crop Image Path").toString();
    ASSERT_FALSE(turned.isEmpty());
    const QVariantMap turnedRect = c->currentHandler()->getCropInfo().at(0).toMap().value("Rect").toMap();
    drag(centreOf(0, 0), centreOf(0, 0) + QPointF(-10, 10));
    pv->cancelAction();
    // Compared exactly with the turned corners, not with those from before the turn.
    EXPECT_EQ(c->currentHandler()->getCropInfo().at(0).toMap().value("Rect").toMap(), turnedRect);
}

// An area drawn loosely around a card snaps to the card inside it and is cut at the snapped
// rectangle; undo takes the added area away again.
TEST_F(EditorTest, NewAreaSnapsToTheCardInsideAndIsCutThere) {
    open({3, 2, 1});
    // The third area is deleted first; otherwise a press near its card could take hold of it and
    // not begin a new one.
    pv->resetCropAreaInAll(2);
    c->deleteBtnClick();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return pv->areas()[2]._nCropStatus == kCropDeleted; }));
    const auto& k = sheets[0][2];
    // Starts 20 pixels left of and 15 above the card and ends 15 right of and 20 below it, so the
    // drawn frame is loose on each side.
    drag(viewPoint(k[0] + QPointF(-20, -15)), viewPoint(k[2] + QPointF(15, 20)));
    // The deleted area still counts in the list, so the new one has index 3.
    ASSERT_EQ(pv->areas().size(), 4u);
    // The search and the cut go on after the release. Both the snapping flag and the cover must be
    // gone before the result is read; 20 seconds leave room for a slow machine.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !pv->isSnapping() && !c->isMaskViewExist(); }, 20000));
    EXPECT_EQ(pv->areas()[3]._nCropStatus, kCropAdded);
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 3);
    const QVariantMap item = c->currentHandler()->getCropInfo().at(3).toMap();
    EXPECT_EQ(item.value("Crop Info Status").toInt(), kCropAdded);
    const QVariantMap rect = item.value("Rect").toMap();
    const QVariantMap card = rectOf(k);
    // The snapped corners may differ from the drawn card by 6 pixels, less than the 15 to 20 the
    // frame was loose by, so an area that did not snap fails.
    for (auto it = card.begin(); it != card.end(); ++it)
        EXPECT_NEAR(rect.value(it.key()).toDouble(), it.value().toDouble(), 6.0) << it.key().toStdString();
    const QImage cut(item.value("Crop Image Path").toString());
    ASSERT_FALSE(cut.isNull());
    EXPECT_NEAR(cut.width(), 505, 8);
    EXPECT_NEAR(cut.height(), 319, 8);
    // Unlike a deletion, undoing an addition shortens the list again, in the view and in the
    // handler.
    c->unDo();
    EXPECT_EQ(pv->areas().size(), 3u);
    EXPECT_EQ(c->currentHandler()->getCropInfo().size(), 3);
}

// On empty paper the search finds nothing, so the drawn area stays as drawn (pending) until the next
// press outside cuts it.
TEST_F(EditorTest, NewAreaOnEmptyPaperIsCutAtTheNextCommit) {
    open({3, 2, 1});
    // This patch is free of cards: the second ends at row 960 and the third at column 653.
    drag(viewPoint(QPointF(720, 1150)), viewPoint(QPointF(1180, 1650)));
    ASSERT_EQ(pv->areas().size(), 4u);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !pv->isSnapping() && !c->isMaskViewExist(); }, 20000));
    // Nothing was found, so the area keeps the pending status; it is current but cannot be moved
    // earlier in the order yet.
    EXPECT_EQ(pv->areas()[3]._nCropStatus, kCropPending);
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 3);
    EXPECT_FALSE(c->button("upCrop")->isEnabled());
    // Column 1200 is right of the area's edge at 1180, so this press is outside it and commits.
    pv->pressAt(viewPoint(QPointF(1200, 1700)), 1);
    pv->releaseAt(viewPoint(QPointF(1200, 1700)));
    EXPECT_EQ(pv->areas()[3]._nCropStatus, kCropAdded);
    const QVariantMap item = c->currentHandler()->getCropInfo().at(3).toMap();
    EXPECT_EQ(item.value("Crop Info Status").toInt(), kCropAdded);
    const QVariantMap rect = item.value("Rect").toMap();
    // The corners are those of the drag, within 2 pixels for the way from sheet to view and back.
    EXPECT_NEAR(rect.value("left upperX").toDouble(), 720, 2.0);
    EXPECT_NEAR(rect.value("right bottomY").toDouble(), 1650, 2.0);
    EXPECT_TRUE(QFileInfo::exists(item.value("Crop Image Path").toString()));
}

TEST_F(EditorTest, DragsThatMakeNoArea) {
    open({3, 2, 1});
    // The offsets below are in view points with y upwards, so -60 is down on the sheet.
    const QPointF empty = viewPoint(QPointF(1100, 1650));
    drag(empty, empty + QPointF(60, 0));  // straight
    drag(empty, empty + QPointF(0, -60)); // straight
    // Starts 5 points left of the sheet and ends on it; where the drag starts decides.
    const QPointF outside(pv->imageRect().left() - 5, pv->imageRect().center().y());
    drag(outside, outside + QPointF(80, 80)); // starts outside the image
    EXPECT_EQ(pv->areas().size(), 3u);
    // Too small (below one inch at 300 dpi): removed at release.
    drag(empty, empty + QPointF(-20, 20));
    EXPECT_EQ(pv->areas().size(), 3u);
    // The area that was removed at release must not leave a record behind either.
    EXPECT_EQ(c->currentHandler()->getCropInfo().size(), 3);
}

TEST_F(EditorTest, TwentyAreasInUseRefuseAnother) {
    open({1});
    // 19 more records in use, one pending and one deleted that do not count.
    QVariantList list = c->currentHandler()->getCropInfo();
    const QVariantMap first = list.first().toMap();
    for (int i = 0; i < 19; ++i)
        list << first;
    QVariantMap pending = first, deleted = first;
    pending.insert("Crop Info Status", kCropPending);
    deleted.insert("Crop Info Status", kCropDeleted);
    list << pending << deleted;
    c->currentHandler()->setPlistConfig(list, "Crop Image Info");
    // The count is a stored number, so it has to be brought up to date after the list was replaced
    // directly.
    c->currentHandler()->updateUsedCropCount();
    EXPECT_EQ(c->currentHandler()->_nUsedCropCount, 20);
    const QPointF empty = viewPoint(QPointF(900, 1300));
    drag(empty, empty + QPointF(100, -100));
    EXPECT_EQ(alerts->alerts().last().key, "MAX_CROP_NUM");
    // The records were added to the handler alone, so the view still has its one area, and the
    // refused drag adds none.
    EXPECT_EQ(pv->areas().size(), 1u);
}

TEST_F(EditorTest, TenUndoStepsAfterElevenEditsAndANewEditClearsRedo) {
    open({3, 2, 1});
    const QPointF start = pv->areas()[0]._centerPoint;
    // Eleven separate drags of one point each, every one starting where the last ended, so each
    // adds one step to the history.
    for (int i = 1; i <= 11; ++i)
        drag(start + QPointF(i - 1, 0), start + QPointF(i, 0), 1);
    // The history holds ten steps; the eleventh edit pushes out the oldest.
    EXPECT_EQ(pv->unDoArrCount(), 10);
    // One undo more than there are steps: the last finds nothing and must change nothing.
    for (int i = 0; i < 11; ++i)
        c->unDo();
    EXPECT_EQ(pv->unDoArrCount(), 0);
    EXPECT_NEAR(pv->areas()[0]._centerPoint.x(), start.x() + 1, 0.6); // the state after the first edit
    // Ten steps were undone and one is done again, which leaves nine.
    c->reDo();
    EXPECT_EQ(pv->reDoArrCount(), 9);
    // A new edit starts a new line of history, so the steps that could be redone no longer fit and
    // are dropped.
    drag(pv->areas()[0]._centerPoint, pv->areas()[0]._centerPoint + QPointF(3, 3), 1);
    EXPECT_EQ(pv->reDoArrCount(), 0);
}

TEST_F(EditorTest, ReorderUndoMovesBackWithoutANewReorderRecord) {
    open({3, 2, 1});
    pv->resetCropAreaInAll(0);
    // A move that cannot happen leaves no undo step.
    c->upCropBtnClick(true); // the first in use cannot move earlier
    EXPECT_EQ(pv->unDoArrCount(), 0);
    c->downCropBtnClick(true);
    // Reads the handler's present list at each call, so the same index can be compared before and
    // after a move.
    auto rectAt = [&](int i) {
        return c->currentHandler()->getCropInfo().at(i).toMap().value("Rect").toMap();
    };
    // The record changed places with its neighbour and the selection went with it.
    EXPECT_EQ(rectAt(1), rectOf(sheets[0][0]));
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 1);
    EXPECT_EQ(pv->unDoArrCount(), 1);
    c->unDo();
    EXPECT_EQ(rectAt(0), rectOf(sheets[0][0]));
    // Undo carries out the opposite move. If that recorded itself as a new reorder, the count
    // would be 1 here and undo could go back and forth without end.
    EXPECT_EQ(pv->unDoArrCount(), 0);
    EXPECT_EQ(pv->reDoArrCount(), 1);
    c->reDo();
    EXPECT_EQ(rectAt(1), rectOf(sheets[0][0]));
    EXPECT_EQ(pv->unDoArrCount(), 1);
    EXPECT_EQ(pv->reDoArrCount(), 0);
}

TEST_F(EditorTest, ThumbnailStripNumbersAcrossSheetsAndCrossesToTheNext) {
    open({3, 2, 1});
    QVMCCropThumb* strip = c->cropThumb();
    const auto cells = strip->layoutCells(strip->rect());
    // 3 + 2 + 1 areas over three sheets.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[3].sheet, 1);
    EXPECT_EQ(cells[3].crop, 0);
    // Numbers run on across sheets: three areas on the first sheet, so the second sheet's first
    // area is number 4, though its crop index is 0.
    EXPECT_EQ(cells[3].number, 4);
    // Start from the first sheet's last area, so the next one lies on the following sheet.
    pv->resetCropAreaInAll(2);
    strip->gotoNextCrop(kSelectNext);
    EXPECT_EQ(c->currentPage(), 1);
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 0);
    strip->doChangeAtPage(2, 0);
    EXPECT_EQ(c->currentPage(), 2);
    // A right click on a cell of another sheet moves there and shows that area's menu.
    strip->rightClickAt(0, 1, {});
    EXPECT_EQ(c->currentPage(), 0);
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 1);
    EXPECT_EQ(strip->lastMenuTitles(),
              (QStringList{"Rotate Left", "Rotate Right", "Move Earlier", "Move Later", "Delete"}));
    // Two choices within half a second in the detail mode: laid out once, for the second area.
    c->detailedBtnClick();
    // The arguments are area first and sheet second, the reverse of doChangeAtPage. The second
    // call therefore means the third area of the first sheet, whose card is centred at column 400.
    c->selectCropAreaAtThumbView(0, 1, false);
    c->selectCropAreaAtThumbView(2, 0, false);
    ASSERT_TRUE(qv::testing::waitUntil([&] {
        const FourPoints p = pv->getCropFourPoint();
        // The midpoint of two opposite corners must reach that card's column; the first choice, on
        // the second sheet, has its card at 330.
        return std::abs((p.upperLeftX + p.bottomRightX) / 2 - 400) < 2;
    }));
    // The preview keeps its 2:1 shape: 400 x 200 is scaled by 0.4 to 160 x 80.
    EXPECT_EQ(QVMCCropThumb::previewSize(QSize(400, 200)), QSize(160, 80));
}

TEST_F(EditorTest, FinishWritesEveryPlistAndReportsOnce) {
    // The format has to be in the settings file before the bundle loads it.
    fileFormat = 1; // PDF cuts
    writeSettings();
    open({3, 2, 1});
    drag(centreOf(0, 1), centreOf(0, 1) + QPointF(10, 0));
    c->button("finish")->click();
    ASSERT_EQ(returns.size(), 1);
    EXPECT_EQ(returns.first().value("RtnCode").toInt(), 0);
    // The one moved area is enough to report the job as modified.
    EXPECT_EQ(returns.first().value("Modified").toInt(), 1);
    for (int s = 0; s < 3; ++s) {
        const QString xml = tool({"plistutil", "-i", paths.at(s), "-f", "xml"});
        // The status is for the time of editing and is taken out of the saved plist.
        EXPECT_FALSE(xml.contains("Crop Info Status")) << s;
        EXPECT_FALSE(QFileInfo::exists(paths.at(s) + ".bak")) << s;
        for (const QVariant& v : recordsOf(s)) {
            const QString cut = v.toMap().value("Crop Image Path").toString();
            // Checked for each record of the three sheets, also the five areas that were never
            // touched: finishing cuts those that have no file yet.
            ASSERT_TRUE(cut.endsWith(".pdf")) << cut.toStdString();
            EXPECT_TRUE(tool({"qpdf", "--check", cut}).contains("No syntax or stream encoding errors"));
        }
        EXPECT_EQ(recordsOf(s).size(), qsizetype(sheets[size_t(s)].size()));
    }
}

TEST_F(EditorTest, FinishCutsJpegsOfTheirAreasSizeAndResolution) {
    open({3, 2, 1});
    c->doCropAction();
    ASSERT_EQ(returns.size(), 1);
    // Cutting files does not count as a modification; the report speaks of edits to the areas.
    EXPECT_EQ(returns.first().value("Modified").toInt(), 0); // no edits
    for (int s = 0; s < 3; ++s)
        for (const QVariant& v : recordsOf(s)) {
            const QVariantMap item = v.toMap();
            const QString out = tool({"identify", "-units", "PixelsPerInch", "-format", "%w %h %x",
                                      item.value("Crop Image Path").toString()});
            const QStringList f = out.split(' ');
            ASSERT_EQ(f.size(), 3) << out.toStdString();
            EXPECT_NEAR(f[0].toDouble(), 505, 3) << out.toStdString();
            EXPECT_NEAR(f[1].toDouble(), 319, 3) << out.toStdString();
            // The file's resolution is compared with the record's own DPI value, so the plist and
            // the cut must agree.
            EXPECT_NEAR(f[2].toDouble(), item.value("DPI").toDouble(), 1) << out.toStdString();
        }
}

TEST_F(EditorTest, DeleteFingersHandsTheAreasOnAsBookPages) {
    open({3, 2, 1});
    // Setting the state in code does not stand for the user's click, so the handler is called as
    // well.
    c->delFingerCheck()->setChecked(true);
    c->delFingerClick();
    EXPECT_EQ(c->button("finish")->text(), "Next");
    c->doCropAction();
    ASSERT_EQ(returns.size(), 1);
    // The value 3 tells the host that the areas go on as book pages; an ordinary finish gives 0 or
    // 1.
    EXPECT_EQ(returns.first().value("Modified").toInt(), 3);
    // The index starts at 1 and runs through the sheets without a restart, so after six pages the
    // next would be 7.
    int expected = 1;
    for (int s = 0; s < 3; ++s)
        for (const QVariant& v : qv::plist::readPlist(paths.at(s)).toMap().value("Book Image Info").toList())
            EXPECT_EQ(v.toMap().value("Image Index").toInt(), expected++);
    EXPECT_EQ(expected, 7);
    // The backup stays here, unlike after an ordinary finish.
    EXPECT_TRUE(QFileInfo::exists(paths.at(0) + ".bak"));
    EXPECT_EQ(qv::Defaults("jp.co.quelt.QVImgConfirm").integerValue("Delete finger config"), 1);
}

TEST_F(EditorTest, FailingSheetReportsFourAndLaterSheetsKeepTheirPlists) {
    open({3, 2, 1});
    // Keeps the third plist byte for byte, so a rewrite with the same content in another form
    // would be noticed too.
    const QByteArray third = [&] {
        QFile f(paths.at(2));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The second sheet's image goes before finishing: its areas cannot be cut. A cut file no sheet
    // names is left over in the result folder.
    QFile::remove(dir + "/sheet2.jpg");
    const QString stray = dir + "/TemporaryItems/ResultFiles/stray.jpg";
    // No cut has been made yet, so the result folder may not exist.
    QDir().mkpath(QFileInfo(stray).path());
    QFile(stray).open(QIODevice::WriteOnly);
    c->doCropAction();
    ASSERT_EQ(returns.size(), 1);
    // A failed sheet gives 4 at finishing, not the error code of the cut.
    EXPECT_EQ(returns.first().value("RtnCode").toInt(), 4);
    QFile f(paths.at(2));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The work stops at the second sheet: the first is already saved, its backup is gone and its
    // cuts remain, and the third is not touched.
    EXPECT_EQ(f.readAll(), third);
    EXPECT_FALSE(QFileInfo::exists(paths.at(0) + ".bak"));
    // The result folder is cleared of files no record names even though the finish failed.
    EXPECT_FALSE(QFileInfo::exists(stray));
    for (const QVariant& v : recordsOf(0))
        EXPECT_TRUE(QFileInfo::exists(v.toMap().value("Crop Image Path").toString()));
}

TEST_F(EditorTest, DeletedRecordsFilesGoAtFinishAndExistingCutsAreKept) {
    open({3, 2, 1});
    // The first pass makes the cut files and saves their paths, which the second pass then meets
    // as existing cuts.
    c->doCropAction();
    const QVariantList first = recordsOf(0);
    const QString kept = first.at(0).toMap().value("Crop Image Path").toString();
    const QString gone = first.at(2).toMap().value("Crop Image Path").toString();
    // An equal time at the end shows that the file was left alone and not written again with the
    // same content.
    const QDateTime keptTime = QFileInfo(kept).lastModified();
    // A second pass over the saved lists: delete the third area and finish again.
    bundle.reset();
    delete host;
    host = nullptr;
    returns.clear();
    sheets.clear();
    // open() would draw new sheets and write new plists over the saved ones, so the second bundle
    // is loaded by hand from the same paths.
    const QStringList saved = paths;
    paths.clear();
    host = new QMainWindow;
    bundle = std::make_unique<QVMCBundle>();
    ASSERT_TRUE(bundle->InitWithInfoFiles(saved));
    ASSERT_TRUE(bundle->LoadNib());
    host->setCentralWidget(bundle->GetMainView(QSize(1000, 640)));
    host->show();
    // The old pointers ended with the first bundle.
    c = bundle->controller();
    pv = c->paperView();
    paths = saved;
    pv->resetCropAreaInAll(2);
    c->deleteBtnClick();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return pv->areas()[2]._nCropStatus == kCropDeleted; }));
    c->doCropAction();
    // A deleted area's record is dropped when the plist is written; during editing it was just
    // marked.
    EXPECT_EQ(recordsOf(0).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(QFileInfo(kept).lastModified(), keptTime);
}

// A deleted area whose record names files outside the scan's work folder: the finish keeps them.
TEST_F(EditorTest, DeletedRecordsFilesOutsideTheWorkFolderAreKept) {
    const QString other = QString::fromStdString(qv::testing::makeTempDir("other"));
    const QString outside = other + "/mine.jpg";
    QFile(outside).open(QIODevice::WriteOnly);
    // A link inside the work folder that leads out of it. A path through it begins with the work
    // folder's name but names a file elsewhere.
    ASSERT_TRUE(QFile::link(other, dir + "/link"));
    open({3});
    c->doCropAction();
    const QString inside = recordsOf(0).at(1).toMap().value("Crop Image Path").toString();
    ASSERT_TRUE(QFileInfo::exists(inside));
    QVariantMap plist = qv::plist::readPlist(paths.at(0)).toMap();
    QVariantList records = plist.value("Crop Image Info").toList();
    QVariantMap third = records.at(2).toMap();
    // The record now names the same outside file twice, once directly and once through the link,
    // so both forms of the path are put to the test.
    third.insert("Crop Image Path", outside);
    third.insert("Preview Image Path", dir + "/link/mine.jpg");
    records[2] = third;
    plist.insert("Crop Image Info", records);
    ASSERT_TRUE(qv::plist::writePlist(paths.at(0), plist, qv::plist::Format::Xml));
    bundle.reset();
    delete host;
    host = new QMainWindow;
    bundle = std::make_unique<QVMCBundle>();
    ASSERT_TRUE(bundle->InitWithInfoFiles(paths));
    ASSERT_TRUE(bundle->LoadNib());
    host->setCentralWidget(bundle->GetMainView(QSize(1000, 640)));
    host->show();
    c = bundle->controller();
    pv = c->paperView();
    // Two of the three areas go, the one with the outside paths and one with a real cut; the first
    // stays, as the last area in use cannot be deleted.
    for (int area : {2, 1}) {
        pv->resetCropAreaInAll(area);
        c->deleteBtnClick();
        ASSERT_TRUE(
            qv::testing::waitUntil([&] { return pv->areas()[size_t(area)]._nCropStatus == kCropDeleted; }));
    }
    c->doCropAction();
    EXPECT_EQ(recordsOf(0).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(outside));
    // The control: a deleted area's file inside the work folder does go, so keeping the other is
    // not simply a deletion that never ran.
    EXPECT_FALSE(QFileInfo::exists(inside));
}

TEST_F(EditorTest, LaunchFlagThreeRestoresTheCheckboxPreferenceFromItsBackup) {
    qv::Defaults prefs("jp.co.quelt.QVImgConfirm");
    prefs.setValue("Delete finger config", 1);
    prefs.setValue("Delete finger config bak", 0);
    open({1}, 3);
    // The checkbox still shows the stored 1, while the preference itself has gone back to the
    // backup's 0: the value is read before it is restored.
    EXPECT_TRUE(c->delFingerCheck()->isChecked());
    EXPECT_EQ(qv::Defaults("jp.co.quelt.QVImgConfirm").integerValue("Delete finger config"), 0);
}

TEST_F(EditorTest, ScanModeOneDisablesTheCheckboxAndKeepsItsPreference) {
    scanMode = 1;
    // Written again so that the scan mode is in the file before open() loads it.
    writeSettings();
    qv::Defaults prefs("jp.co.quelt.QVImgConfirm");
    prefs.setValue("Delete finger config", 1);
    prefs.setValue("Delete finger config bak", 0);
    open({1});
    EXPECT_FALSE(c->delFingerCheck()->isEnabled());
    EXPECT_FALSE(c->delFingerCheck()->isChecked());
    c->doCropAction();
    ASSERT_EQ(returns.size(), 1);
    // With the checkbox off, the finish is an ordinary one and reports 0, not the 3 of the book
    // pages.
    EXPECT_EQ(returns.first().value("Modified").toInt(), 0);
    EXPECT_EQ(qv::Defaults("jp.co.quelt.QVImgConfirm").integerValue("Delete finger config"), 1);
    // The backup, set to 0 above, now holds the user's 1 as well, so the choice survives a job in
    // which the box could not be used.
    EXPECT_EQ(qv::Defaults("jp.co.quelt.QVImgConfirm").integerValue("Delete finger config bak"), 1);
}

TEST_F(EditorTest, ModeSwitchCommitsAndZoomStopsAtItsEnds) {
    open({3, 2, 1});
    drag(centreOf(0, 0), centreOf(0, 0) + QPointF(5, 5));
    ASSERT_TRUE(pv->checkNowCropIsUpdating());
    c->detailedBtnClick();
    EXPECT_TRUE(c->openDetailed());
    // Changing the mode commits the open edit, and undo is not offered in the detail mode.
    EXPECT_FALSE(pv->checkNowCropIsUpdating());
    EXPECT_FALSE(c->button("undo")->isEnabled());
    // 2 zooms in and 1 zooms out. Ten clicks are more than the range from 0 to 8 has steps, so the
    // end must hold against further clicks.
    for (int i = 0; i < 10; ++i)
        c->changeScaleClick(2);
    EXPECT_EQ(c->zoomRate(), 8);
    EXPECT_FALSE(c->button("zoomIn")->isEnabled());
    for (int i = 0; i < 10; ++i)
        c->changeScaleClick(1);
    EXPECT_EQ(c->zoomRate(), 0);
    EXPECT_FALSE(c->button("zoomOut")->isEnabled());
    // The hand tool pans instead of editing.
    c->changeScaleClick(2);
    c->changeScaleClick(2);
    c->button("handTool")->click();
    const int before = c->scroller()->value();
    const QPointF centre = pv->areas()[0]._centerPoint;
    pv->pressAt(centre, 1);
    pv->dragTo(centre + QPointF(0, 20));
    pv->releaseAt(centre + QPointF(0, 20));
    // Twenty points of dragging upwards move the scroller by the same 20, while the area and the
    // undo history stay as they were.
    EXPECT_EQ(c->scroller()->value(), before + 20);
    EXPECT_EQ(pv->areas()[0]._centerPoint, centre);
    EXPECT_EQ(pv->unDoArrCount(), 0);
    c->allCropBtnClick();
    EXPECT_FALSE(c->openDetailed());
}

TEST_F(EditorTest, FailedCutWhileEditingReportsItsCodeAndKeepsTheCover) {
    open({3, 2, 1});
    drag(centreOf(0, 0), centreOf(0, 0) + QPointF(5, 5));
    // The sheet is still shown, but its file is gone when the cut needs it.
    QFile::remove(dir + "/sheet1.jpg");
    pv->doImageCrop(QPointF(0, 0), false, false);
    ASSERT_EQ(returns.size(), 1);
    // During editing the cut's own error code goes to the host, where finishing would report 4.
    EXPECT_EQ(returns.first().value("RtnCode").toInt(), kCropErrParam);
    EXPECT_EQ(returns.first().value("Modified").toInt(), 1);
    // The cover stays over the editor after the failure, so no further edit can be started on it.
    EXPECT_TRUE(c->isMaskViewExist());
}

TEST_F(EditorTest, RightClicksAndKeys) {
    open({3, 2, 1});
    // Sends the press and the release straight to the paper view, whichever widget has the focus.
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier), release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(pv, &press);
        QApplication::sendEvent(pv, &release);
    };
    // The current area's menu; the undo item only with a history.
    pv->rightClickAt(centreOf(0, 0));
    EXPECT_EQ(pv->lastMenuTitles(),
              (QStringList{"Show in Detail", "Turn Left by Half a Degree", "Turn Right by Half a Degree"}));
    drag(centreOf(0, 0), centreOf(0, 0) + QPointF(6, 0));
    pv->rightClickAt(centreOf(0, 0) + QPointF(6, 0));
    // While an edit is open the menu offers nothing but its cancellation.
    EXPECT_EQ(pv->lastMenuTitles(), QStringList{"Cancel the Change"});
    // Empty paper: no menu, and the edit in progress is cancelled.
    pv->rightClickAt(viewPoint(QPointF(1200, 1700)));
    EXPECT_TRUE(pv->lastMenuTitles().isEmpty());
    EXPECT_FALSE(pv->checkNowCropIsUpdating());
    // Another area under the click becomes current and shows its menu.
    pv->rightClickAt(centreOf(0, 2));
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 2);
    EXPECT_FALSE(pv->lastMenuTitles().isEmpty());
    // Arrows step through the areas in use and stop at the ends; Escape cancels an edit.
    key(Qt::Key_Down);
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 2);
    // Up and Left both step back: from 2 to 1, then to 0.
    key(Qt::Key_Up);
    key(Qt::Key_Left);
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 0);
    const QPointF before = pv->areas()[0]._centerPoint;
    drag(centreOf(0, 0), centreOf(0, 0) + QPointF(9, 9));
    key(Qt::Key_Down); // passed on while the area is updating
    EXPECT_EQ(c->currentHandler()->_nCurrentCropIndex, 0);
    key(Qt::Key_Escape);
    EXPECT_FALSE(pv->checkNowCropIsUpdating());
    EXPECT_LT(QLineF(pv->areas()[0]._centerPoint, before).length(), 1.0);
}

// The paper view on its own: layout, detail zoom and cursors.
TEST(PaperView, LayoutZoomAndCursors) {
    // A widget cannot be made before the application exists, and this test does not use the
    // fixture that sees to it.
    app();
    QVMCPaperView view;
    QImage sheet(2000, 1000, QImage::Format_RGB32);
    sheet.fill(Qt::gray);
    view.setBackImage(sheet, "/sheet.jpg");
    // The view stands alone here, so the test sets the size its scroll area would otherwise
    // provide.
    view._contentSize = QSize(500, 500);
    view.resize(500, 500);
    view.updateScaleAndCropAreaByWindowResized();
    // A 2:1 sheet in a square view fills the width and is centred vertically.
    EXPECT_FLOAT_EQ(view.scale(), 0.25f);
    // 500 / 2000 gives a scale of 0.25; the sheet is then 250 high and leaves 125 above and below.
    EXPECT_EQ(view.imageRect(), QRectF(0, 125, 500, 250));
    // The first detail zoom: level 0 for the whole sheet, 8 for an area that fits at five times the fit.
    struct Zoom {
        FourPoints area;
        float scale;
    } zooms[] = {{{0, 0, 0, 1000, 2000, 1000, 2000, 0}, 0.25f}, {{0, 0, 0, 100, 200, 100, 200, 0}, 1.25f}};
    for (const Zoom& z : zooms) {
        view.set_bOpenDetailed(true);
        // With no scale and no earlier scroll size, upDateScale picks the first zoom for the area
        // instead of going on from an old one.
        view._fDetailedScale = 0;
        view._scrollViewSize = {};
        view.setCropPoint(z.area);
        view.upDateScale();
        // The whole sheet stays at the fit, 0.25. The 200 x 100 area takes five times that, 1.25,
        // and is then 250 x 125, which fits the view.
        EXPECT_FLOAT_EQ(view._fDetailedScale, z.scale);
    }
    // A window resize in the detail mode scales the zoom by the resize ratio, within [fit, 5 x fit].
    view._bWindowDidResize = true;
    // The two sizes are far apart on purpose, so that both ends of the range are reached: 5 x 0.25
    // = 1.25 and 0.25.
    view._scrollViewSize = QSizeF(100, 100);
    view.upDateScale();
    EXPECT_FLOAT_EQ(view._fDetailedScale, 1.25f);
    view._scrollViewSize = QSizeF(5000, 2500);
    view.upDateScale();
    EXPECT_FLOAT_EQ(view._fDetailedScale, 0.25f);
    // Resize cursors follow the area's angle; the rotation handle's never turns.
    struct Cursor {
        int area;
        double angle, expected;
    } cursors[] = {{0, 0.3, 0.3 - M_PI / 4},
                   {3, 0.3, 0.3 + M_PI / 4},
                   {6, 0.3, 0.3},
                   {7, 0.3, 0.3 + M_PI / 2},
                   {8, 0.3, 0}};
    for (const Cursor& c : cursors)
        EXPECT_DOUBLE_EQ(QVMCPaperView::cursorAngleFor(c.area, c.angle), c.expected) << c.area;
    // Cursors are compared by their drawn pictures, since two of them have the same shape value
    // whatever their angle.
    auto picture = [](int area, double angle) {
        return QVMCPaperView::cursorFor(area, angle).pixmap().toImage();
    };
    EXPECT_NE(picture(4, 0), picture(4, M_PI / 3));
    EXPECT_EQ(picture(8, 0), picture(8, M_PI / 3));
    // Handles 4 and 6 share a picture at the same angle.
    EXPECT_EQ(picture(4, 0), picture(6, 0));
    // Outside the handles the ordinary arrow is used, whatever the angle.
    EXPECT_EQ(QVMCPaperView::cursorFor(-1, 1).shape(), Qt::ArrowCursor);
}

TEST_F(EditorTest, PageTipWrapsAt200PointsFadesAndSitsBesideTheScroller) {
    open({3, 2, 1});
    QVMCToolTips* tip = c->pageToolTips();
    // The argument counts from 0, the text from 1.
    c->showToolTips(1);
    EXPECT_EQ(tip->drawString(), "Page 2 of 3");
    // Both positions are taken in the main view's coordinates; the tip has to end left of the
    // scroller and not cover it.
    EXPECT_LT(tip->geometry().right(), c->scroller()->mapTo(c->_rtnview(), QPoint(0, 0)).x());
    const QSizeF one = tip->getTxtSizeForDraw();
    // Twice a long sentence, which takes more than two lines at the greatest width.
    tip->set_drawString(
        QString("A long page description that cannot stay on one line of the tip ").repeated(2));
    const QSizeF wrapped = tip->getTxtSizeForDraw();
    EXPECT_EQ(wrapped.width(), 200);
    EXPECT_GT(wrapped.height(), 2 * one.height());
    c->showToolTips(2);
    EXPECT_TRUE(tip->isVisible());
    // The tip goes away by itself; nothing but the event loop runs in between.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !tip->isVisible(); }, 10000));
}

TEST_F(EditorTest, ThumbnailStripSkipsCellsOutOfSightOnlyAboveTenAreas) {
    // 3 + 3 + 3 + 1 make exactly ten areas, the largest number for which the strip lays out each
    // cell.
    open({3, 3, 3, 1});
    QVMCCropThumb* strip = c->cropThumb();
    const QRect twoCells(0, 0, 240, 450);
    EXPECT_EQ(strip->layoutCells(twoCells).size(), 10u);
    // An eleventh record, added straight to the handler, is enough to make the strip leave out the
    // cells beyond the given rectangle.
    QVariantList list = c->currentHandler()->getCropInfo();
    list << list.first();
    c->currentHandler()->setPlistConfig(list, "Crop Image Info");
    const auto cells = strip->layoutCells(twoCells);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells.back().number, 2);
}

// The help button opens the interface language's help page in the desktop's program for web
// pages; the Arabic interface reads its own texts and page.
TEST_F(EditorTest, HelpOpensThePageOfTheInterfaceLanguage) {
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir().mkpath(data + "/applications") && QDir().mkpath(config));
    const QString record = dir + "/opened.txt";
    const QString recorder = dir + "/browser";
    {
        // The script stands in for a browser and writes down its argument. It writes to a .part
        // file and renames it, so the record appears in one step and the wait below cannot read it
        // half written.
        QFile script(recorder);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            QString("#!/bin/sh\necho \"$1\" >> '%1.part'\nmv '%1.part' '%1'\n").arg(record).toUtf8());
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Registers the script as a program for web pages. Of the two marks in the Exec line,
        // arg() fills %1 with the script's path and leaves %f, where the desktop puts the file to
        // open.
        QFile entry(data + "/applications/qvmchelp.desktop");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(
            QString("[Desktop Entry]\nType=Application\nName=Pages\nExec=%1 %f\nMimeType=text/html;\n")
                .arg(recorder)
                .toUtf8());
        // Makes that entry the default for HTML. The files close at the end of this block, so they
        // are complete before the help button is used.
        QFile defaults(config + "/mimeapps.list");
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write("[Default Applications]\ntext/html=qvmchelp.desktop\n");
    }
    open({1});
    ASSERT_EQ(c->button("help")->toolTip(), "Help");
    QTest::mouseClick(c->button("help"), Qt::LeftButton);
    ASSERT_TRUE(qv::testing::waitUntil([&] { return QFileInfo::exists(record); }));
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(opened.readAll()).trimmed();
    EXPECT_TRUE(page.endsWith("/PieceCutter/Resources/en.lproj/multicrop.html")) << qPrintable(page);
    EXPECT_TRUE(QFile(page).open(QIODevice::ReadOnly));

    // The default locale decides both the help page's folder and the texts, with no restart of the
    // editor.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_TRUE(QVMCMainWindowController::helpPagePath().endsWith("/ar.lproj/multicrop.html"));
    EXPECT_TRUE(QFileInfo(QVMCMainWindowController::helpPagePath()).isFile());
    EXPECT_EQ(mcText("HELP_TOOLTIP"), QString::fromUtf8("\u062a\u0639\u0644\u064a\u0645\u0627\u062a"));
    EXPECT_EQ(mcText("ERR_MSG_BUTTON"), QString::fromUtf8("\u0645\u0648\u0627\u0641\u0642"));
    // The default locale belongs to the whole process and has to go back for other tests; the last
    // check shows that the texts follow at once.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(mcText("ERR_MSG_BUTTON"), "OK");
}

} // namespace
