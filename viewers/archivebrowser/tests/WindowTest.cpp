/*
 * Drives the viewer's window as a user would, with mouse clicks, key presses and drags, and checks
 * what it shows and what it writes. Most tests build a stored content on disk, load its plists
 * into a data controller and open a window on that controller. Toolbar actions then change the
 * controller's pages, whose stored and new image paths tell whether a page is erased, undone or
 * redone. Others check the window's frame placement and the reading of a hand-over archive without
 * opening a window. Sheets and message boxes block their caller, so timers started beforehand
 * answer them.
 */
#include "ArchiveBrowserWindow.h"
#include "HandOver.h"
#include "HandOverFixture.h"
#include "RenameSheet.h"
#include "StoredContent.h"

#include "QVHExchangeData/QVHContentInfo.h"
#include "QVHExchangeData/QVHSendInfo.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qvh/CropInfo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace qv::archivebrowser {
namespace {

// Mean grey from 0 (black) to 255 (white). A file that cannot be read gives a null image and 0 /
// 0, which is NaN, so a comparison with it fails instead of passing by chance.
double meanGrey(const QString& path) {
    const QImage image = QImage(path).convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += image.constScanLine(y)[x];
    return sum / (image.width() * image.height());
}

// One QApplication serves all tests of the process. Each test uses a content id of its own, so
// that their stored folders stay apart.
class ArchiveBrowserWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_LIBRARY_DIR", QV_TEST_LIBRARY_DIR, 1);
        // QApplication keeps references to argc and argv, so they have to live as long as it does,
        // beyond this call.
        static int argc = 1;
        static char name[] = "qvarchivebrowser_window_tests";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    static QString writeSendInfo(const QString& id, const QString& results,
                                 const QString& from = QStringLiteral("jp.co.quelt.QuvindraDazu")) {
        return writeHandOverArchive(id, results, from);
    }
    // The first two letters of the id form a folder level: "AB12" lies in raw/AB/AB12.
    static QString rawFolder(const QString& id) { return storedContentFolder(id); }
    // Presses the toolbar button of the named action, or triggers the action when the toolbar has
    // no button for it. A missing or disabled action is a failure, but the assertion leaves only
    // this helper and the test goes on.
    static void click(QMainWindow& window, const char* action) {
        QAction* a = window.findChild<QAction*>(QLatin1String(action));
        ASSERT_TRUE(a) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        QToolBar* bar = window.findChild<QToolBar*>("toolbar");
        QWidget* button = bar ? bar->widgetForAction(a) : nullptr;
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            a->trigger();
    }
};

// A frame is kept only if one screen holds it whole. Otherwise it is cut to the first screen's
// size and centred there: an 800 x 600 frame lands at ((1920 - 800) / 2, (1080 - 600) / 2) = (560,
// 240). With nothing saved the default of 1000 x 700 is centred the same way, at (460, 190).
TEST_F(ArchiveBrowserWindowTest, SavedFramesPartlyOffEveryScreenAreCentred) {
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        QRect saved;
        QRect placed;
    };
    const Case cases[] = {
        {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
        {QRect(2000, 50, 800, 600), QRect(2000, 50, 800, 600)},   // whole on the second screen
        {QRect(1500, 100, 800, 600), QRect(560, 240, 800, 600)},  // across both
        {QRect(-300, -200, 800, 600), QRect(560, 240, 800, 600)}, // off the left edge
        {QRect(0, 0, 2500, 1500), QRect(0, 0, 1920, 1080)},       // larger than any screen
        {QRect(), QRect(460, 190, 1000, 700)},                    // nothing saved
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveBrowserWindow::placeFrame(c.saved, screens, QSize(1000, 700)), c.placed)
            << c.saved.x();
}

TEST_F(ArchiveBrowserWindowTest, DarkAppearanceAfterASwitch) {
    StoredContent content(rawFolder("GH78"));
    content.addPage("1", 1);
    OVDataController data(QString::fromStdString(qv::paths::cacheHome()) + "/ArchiveBrowser");
    ASSERT_EQ(data.loadPlists(OVDataController::plistsInFolder(content.folder()),
                              LauncherKind::HomeApplication, content.folder()),
              0);
    ArchiveBrowserWindow window(data, QString::fromStdString(qv::paths::workDir()) + "/results-dark");
    QListWidget* thumbnails = window.findChild<QListWidget*>("thumbnails");
    EXPECT_EQ(thumbnails->palette().color(QPalette::Base), QColor(224, 224, 224));
    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    // Only the window's own palette changes here. The list has to follow within this call, since
    // no event loop runs before the next check.
    window.setPalette(dark);
    EXPECT_EQ(thumbnails->palette().color(QPalette::Base), QColor(43, 45, 47));
}

TEST_F(ArchiveBrowserWindowTest, HandOverNamesTheStoredContentAndIsRefusedFromElsewhere) {
    const QString results = QString::fromStdString(qv::paths::workDir()) + "/results-hand";
    const std::optional<HandOver> h = readHandOver(writeSendInfo("CD34", results));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->contentFolder, rawFolder("CD34"));
    // The archive stores the results folder with a slash at its end, which cleanPath removes
    // before the comparison.
    EXPECT_EQ(QDir::cleanPath(h->resultsFolder), results);
    // Refused although the sender is the right one: an id of one letter is too short for the
    // two-letter folder level.
    EXPECT_FALSE(readHandOver(writeSendInfo("C", results)));
    // A well-formed archive from any sender other than the home application is refused.
    EXPECT_FALSE(readHandOver(writeSendInfo("EF56", results, "jp.co.quelt.Other")));
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath("SendInfo.archive");
    // The same archive that was accepted above is refused once it lies outside the editor folder,
    // so its place counts as well as its content.
    QFile::copy(writeSendInfo("CD34", results), outside);
    EXPECT_FALSE(readHandOver(outside));
}

// A page zoomed beyond the pane follows a drag with the left button; one that fits does not move.
TEST_F(ArchiveBrowserWindowTest, ZoomedPagesPanWithTheMouse) {
    StoredContent content(rawFolder("PN09"));
    // Much larger than the 800 x 600 window, so the page starts scaled down and has room to be
    // zoomed in.
    content.addPage("1", 1, 3, "jpg", QSize(2400, 1800));
    OVDataController data(QString::fromStdString(qv::paths::cacheHome()) + "/ArchiveBrowser");
    ASSERT_EQ(data.loadPlists(OVDataController::plistsInFolder(content.folder()),
                              LauncherKind::HomeApplication, content.folder()),
              0);
    ArchiveBrowserWindow window(data, QString::fromStdString(qv::paths::workDir()) + "/results-pan");
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QLabel* page = window.findChild<QLabel*>("page");
    QScrollArea* pane = window.findChild<QScrollArea*>();
    ASSERT_TRUE(page && pane);
    // Points of the pane, which stays where it is while the page under the mouse moves.
    const auto drag = [page, pane](QPoint from, QPoint to) {
        // The point is mapped to the page anew for each event. The page moves under the mouse
        // during a drag, so positions worked out in advance would give wrong distances.
        const auto send = [page, pane](QEvent::Type type, QPoint at, Qt::MouseButton button,
                                       Qt::MouseButtons held) {
            const QPoint global = pane->viewport()->mapToGlobal(at);
            // As in real Qt events, a press names its button and lists it as held, a move names
            // none but lists it, and a release names it and no longer lists it.
            QMouseEvent e(type, QPointF(page->mapFromGlobal(global)), QPointF(global), button, held,
                          Qt::NoModifier);
            QApplication::sendEvent(page, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(page->cursor().shape(), Qt::ClosedHandCursor);
        // The stop halfway shows that several moves add up to the whole distance and that none is
        // counted twice.
        send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(page->cursor().shape(), Qt::OpenHandCursor);
    };
    EXPECT_EQ(page->cursor().shape(), Qt::OpenHandCursor);
    // The fitted page leaves nothing to scroll, so the cursor changes but both bars stay at 0.
    drag({100, 100}, {40, 60});
    EXPECT_EQ(pane->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(pane->verticalScrollBar()->value(), 0);
    // Zoomed in until the page is larger than the pane both ways.
    for (int i = 0; i < 9 && (page->pixmap().width() < pane->viewport()->width() + 100 ||
                              page->pixmap().height() < pane->viewport()->height() + 100);
         ++i)
        click(window, "zoomIn");
    // A scroll bar stops at its maximum, so the ranges have to exceed the 60 and 40 pixels of the
    // next drag before it starts.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return pane->horizontalScrollBar()->maximum() > 60 && pane->verticalScrollBar()->maximum() > 40;
        },
        60000));
    // Dragging 60 left and 40 up moves the view by as much the other way, from 0 to 60 and 40.
    drag({200, 200}, {140, 160});
    EXPECT_EQ(pane->horizontalScrollBar()->value(), 60);
    EXPECT_EQ(pane->verticalScrollBar()->value(), 40);
    // 30 right and 20 down takes the bars from 60 and 40 back to 30 and 20.
    drag({140, 160}, {170, 180}); // back towards the origin
    EXPECT_EQ(pane->horizontalScrollBar()->value(), 30);
    EXPECT_EQ(pane->verticalScrollBar()->value(), 20);
}

// The name sheet: what the user types is checked, shown again after each refusal, and an existing
// other file is replaced only when the user says so.
TEST_F(ArchiveBrowserWindowTest, NameSheetRefusesBadNamesAndAsksBeforeReplacing) {
    StoredContent content(rawFolder("NM11"));
    content.addPage("1", 1);
    content.addPage("2", 2);
    OVDataController data(QString::fromStdString(qv::paths::cacheHome()) + "/ArchiveBrowser");
    ASSERT_EQ(data.loadPlists(OVDataController::plistsInFolder(content.folder()),
                              LauncherKind::HomeApplication, content.folder()),
              0);
    ArchiveBrowserWindow window(data, QString::fromStdString(qv::paths::workDir()) + "/results-names");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The presenter shows nothing, records each alert and answers with button 1, so the question
    // about replacing a file is declined.
    auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 1); // "Cancel"
    // Ownership passes on in the next line. This pointer stays good until the presenter is
    // replaced at the end of the test.
    qv::appkit::RecordingAlertPresenter* alerts = presenter.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(presenter));

    // Each time the sheet is up, the next step types into it and presses a button.
    std::vector<std::function<void(OVRenameResultFileNameWindowController&)>> steps;
    QStringList shown;
    // userWantToSaveAs returns only when the sheet is done, so the steps have to run from a timer
    // while it waits.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        OVRenameResultFileNameWindowController* sheet = window.renameSheet();
        // Ticks that find no visible sheet or no step left do nothing.
        if (!sheet || !sheet->isVisible() || steps.empty()) return;
        // Noted before the step types, so it is the text with which the sheet came up.
        shown << sheet->field()->text();
        // A copy, because the erase in the next line destroys the element in the list.
        auto step = steps.front();
        steps.erase(steps.begin());
        step(*sheet);
    });
    driver.start();
    const auto type = [](const QString& text) {
        // The text is captured by value, as the step runs long after type() has returned.
        return [text](OVRenameResultFileNameWindowController& sheet) {
            // With everything selected, typing and insert() both replace the old text.
            sheet.field()->selectAll();
            bool ascii = true;
            for (QChar c : text)
                ascii = ascii && c.unicode() < 128;
            // Simulated key clicks cover plain ASCII only; the ideographic space U+3000 has to be
            // inserted.
            if (ascii)
                QTest::keyClicks(sheet.field(), text);
            else
                sheet.field()->insert(text); // as an input method would
            EXPECT_EQ(sheet.field()->text(), text);
            QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
        };
    };
    const QString orig = content.folder() + "/1.jpg";
    QString chosen;
    // A leading dot, a name of blanks only and a colon are refused. "2" would replace the other
    // page's 2.jpg and is declined at the question, and "fresh" is accepted. That makes five steps
    // and four alerts.
    steps = {type(".hidden"), type(QString::fromUtf8("\u3000 \u3000")), type("a:b"), type("2"),
             type("fresh")};
    ASSERT_TRUE(window.userWantToSaveAs(&chosen, orig));
    // The sheet handles the name without its suffix; the suffix of the original file is added to
    // the result.
    EXPECT_EQ(chosen, "fresh.jpg");
    QStringList keys;
    for (const auto& a : alerts->alerts())
        keys << a.key;
    EXPECT_EQ(keys, QStringList({"IDS_MSG_ERROR_ResultFileNameContainInvalidChar_TITLE",
                                 "IDS_MSG_ERROR_ResultFileNameNotCorrect_TITLE",
                                 "IDS_MSG_ERROR_ResultFileNameContainInvalidChar_TITLE",
                                 "IDS_MSG_REQUEST_OverwriteFile_TITLE"}));
    // The refused name comes back in the sheet; ":" typed is shown as typed.
    EXPECT_EQ(shown, QStringList({"1", ".hidden", QString::fromUtf8("\u3000 \u3000"), "a:b", "2"}));
    // The question names the full path with its suffix, though only "2" was typed.
    EXPECT_TRUE(alerts->alerts().last().title.contains(content.folder() + "/2.jpg"));

    // The unchanged name needs no question; Cancel gives up.
    steps = {[](OVRenameResultFileNameWindowController& sheet) {
        QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    }};
    ASSERT_TRUE(window.userWantToSaveAs(&chosen, orig));
    EXPECT_EQ(chosen, "1.jpg");
    // Still the four alerts from before: 1.jpg exists, but it is the page's own file.
    EXPECT_EQ(alerts->alerts().size(), 4);
    steps = {[](OVRenameResultFileNameWindowController& sheet) {
        QTest::mouseClick(sheet.findChild<QPushButton*>("cancel"), Qt::LeftButton);
    }};
    EXPECT_FALSE(window.userWantToSaveAs(&chosen, orig));

    // A name field for "1.jpg" holds 251 characters: a paste past them is refused whole.
    steps = {[](OVRenameResultFileNameWindowController& sheet) {
        QLineEdit* field = sheet.field();
        field->setText(QString(250, u'n'));
        // Puts the cursor at the end with nothing selected, so the paste adds to the text instead
        // of replacing it.
        field->end(false);
        QApplication::clipboard()->setText("xy");
        field->paste();
        // 250 + 2 would be 252, one too many, and not even the first letter is taken. The single
        // "x" below fits exactly.
        EXPECT_EQ(field->text().size(), 250);
        QApplication::clipboard()->setText("x");
        field->paste();
        EXPECT_EQ(field->text().size(), 251);
        QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    }};
    ASSERT_TRUE(window.userWantToSaveAs(&chosen, orig));
    // 251 characters and ".jpg" make 255, the usual limit for a file name on Linux.
    EXPECT_EQ(chosen, QString(250, u'n') + "x.jpg");
    // Shows that the last sheet really came up and ran its step.
    EXPECT_TRUE(steps.empty());
    // Destroys the recording presenter, so `alerts` must not be used after this.
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}

TEST_F(ArchiveBrowserWindowTest, TwoSelectedPagesAreErasedUndoneRedoneAndSaved) {
    const QString id = "AB12";
    StoredContent content(rawFolder(id));
    const QStringList plists{content.addPage("1", 1), content.addPage("2", 2), content.addPage("3", 3)};
    const QString results = QString::fromStdString(qv::paths::workDir()) + "/results";
    const std::optional<HandOver> h = readHandOver(writeSendInfo(id, results));
    ASSERT_TRUE(h);
    OVDataController data(QString::fromStdString(qv::paths::cacheHome()) + "/ArchiveBrowser");
    ASSERT_EQ(data.loadPlists(OVDataController::plistsInFolder(h->contentFolder),
                              LauncherKind::HomeApplication, h->contentFolder),
              0);
    // Kept from before the erasing, to compare the page's paths and greys with later.
    const QString stored0 = data.pages()[0].strCropImagePath;
    ArchiveBrowserWindow window(data, h->resultsFolder);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QListWidget* thumbnails = window.findChild<QListWidget*>("thumbnails");
    ASSERT_TRUE(thumbnails);
    ASSERT_EQ(thumbnails->count(), 3);
    // Nothing has changed yet, so there is nothing to save.
    EXPECT_FALSE(window.findChild<QAction*>("saveAndQuit")->isEnabled());
    // The first page is fitted; one zoom step out shows it smaller.
    QLabel* page = window.findChild<QLabel*>("page");
    const int fitted = page->pixmap().width();
    EXPECT_GT(fitted, 0);
    click(window, "zoomOut");
    EXPECT_LT(page->pixmap().width(), fitted);

    // Pages 1 and 3 selected with real clicks.
    QTest::mouseClick(thumbnails->viewport(), Qt::LeftButton, {},
                      thumbnails->visualItemRect(thumbnails->item(0)).center());
    // The control key adds page 3 to the selection; a plain click would drop page 1. Page 3 is
    // clicked last and becomes the shown one.
    QTest::mouseClick(thumbnails->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      thumbnails->visualItemRect(thumbnails->item(2)).center());
    ASSERT_EQ(thumbnails->selectedItems().size(), 2);
    // The shown page (the last clicked) has the stronger border of the two selected.
    const QImage shot = thumbnails->viewport()->grab().toImage();
    auto borderColour = [&](int row) {
        const QRect r = thumbnails->visualItemRect(thumbnails->item(row));
        // One pixel in from the left edge at half height lies on the border, clear of the picture.
        return shot.pixelColor(r.left() + 1, r.center().y());
    };
    EXPECT_EQ(borderColour(2), QColor(0, 100, 251));
    EXPECT_EQ(borderColour(0), QColor(119, 186, 232));
    EXPECT_NE(borderColour(1), QColor(119, 186, 232));
    click(window, "execute");
    const QString erased0 = data.pages()[0].strNewCropImagePath;
    EXPECT_NE(erased0, stored0);
    // A page outside the selection keeps its stored image as its new one.
    EXPECT_EQ(data.pages()[1].strNewCropImagePath, data.pages()[1].strCropImagePath);
    EXPECT_GT(meanGrey(erased0), meanGrey(stored0));
    click(window, "undo");
    // Undo points the page back at its stored image.
    EXPECT_EQ(data.pages()[0].strNewCropImagePath, stored0);
    window.findChild<QAction*>("redo")->trigger();
    // Redo returns to the very file that the first run wrote, not to a newly made one.
    EXPECT_EQ(data.pages()[0].strNewCropImagePath, erased0);

    // Escape is the close button's key: with unsaved pages it asks first; Cancel keeps the window.
    QString asked;
    // The box blocks the key press below until it is answered, so the answer is queued first and
    // runs inside the box's own event loop. If no box comes up, `asked` stays empty and the check
    // fails.
    QTimer::singleShot(0, &window, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->windowTitle();
            box->button(QMessageBox::Cancel)->click();
        }
    });
    QTest::keyClick(thumbnails, Qt::Key_Escape);
    EXPECT_EQ(asked, "Do you want to save the pages before quitting?");
    EXPECT_TRUE(window.isVisible());

    click(window, "saveAndQuit");
    EXPECT_FALSE(window.isVisible());
    // All three pages are written, including page 2, which was never erased.
    EXPECT_EQ(QDir(results + "/resultFile").entryList(QDir::Files).size(), 3);
    EXPECT_EQ(QDir(results + "/thumbnail").entryList(QDir::Files).size(), 3);
    EXPECT_EQ(QDir(results + "/raw").entryList({"*.plist"}, QDir::Files).size(), 3);
    EXPECT_GT(meanGrey(results + "/resultFile/1.jpg"), meanGrey(stored0));
    // Page 2 was not erased, so its saved copy has to match the stored page within one grey level.
    EXPECT_NEAR(meanGrey(results + "/resultFile/2_1.jpg"), meanGrey(data.pages()[1].strCropImagePath), 1.0);
    // Read before the cleanup, which is expected to remove this folder.
    const QString temp = data.temporaryFolder();
    data.cleanupBeforeTerminate();
    EXPECT_FALSE(QFileInfo::exists(temp));
}

} // namespace
} // namespace qv::archivebrowser
