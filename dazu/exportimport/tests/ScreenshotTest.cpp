// Pictures of the wizard's start page, of the export progress at 3 of 10 and of the import finished
// page with both lists on a virtual X server, in English and Arabic, light and dark, compared with the
// goldens in tests/goldens within a tolerance.
// Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "dazu/exportimport/ViewControllers/QVHCheckDoneViewController.h"
#include "dazu/exportimport/ViewControllers/QVHDataViewController.h"
#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/exportimport/ViewControllers/QVHImportPages.h"
#include "dazu/exportimport/ViewControllers/QVHMoveTypeViewCtl.h"
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/common/QVHProgressIndicator.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/QVFolderDataManager.h"

#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WaitUntil.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

// The focus ring follows the window's activation, which the X server gives when it likes: the
// pictures are taken without it.
QImage grabWithoutFocus(QWidget* w) {
    const auto clear = [w] {
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        for (QWidget* child : w->findChildren<QWidget*>())
            child->clearFocus();
    };
    clear();
    // Layouts, pending paints and deferred deletions settle over a few turns of the loop, more of
    // them on a busy machine.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // An activation that came during those turns gave the window its focus widget back; the
    // picture is drawn at once, with nothing between the clearing and the drawing.
    clear();
    return w->grab().toImage();
}

bool waitUntil(const std::function<bool()>& done) {
    return qv::testing::waitUntil(done, 20000);
}

class WizardScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvdazuexportimport_screenshot_tests");
        qv::testing::useGoldenFont();
        QVHImportOrExportDataWindowCtl::windowStateSender() = [](qint64) {};
        QVProgressForImExportWndCtl::requests() = {[](const QString&, const QString&) {},
                                                   [](const QString&, const QString&) {},
                                                   [](std::function<void()>) {}};
        wizard = QVHImportOrExportDataWindowCtl::shareWndCtl();
    }
    void TearDown() override {
        if (!wizard) return;
        QVProgressForImExportWndCtl::shareWndCtl()->endProgressWindow();
        wizard->close();
        QApplication::setPalette(qv::testing::windowPalette(false));
        QLocale::setDefault(QLocale::c());
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    void setUp(bool arabic, bool dark) {
        // The display's pointer starts in the middle of the screen: off the window, no row or
        // button under it takes the hover look while the picture is taken.
        QCursor::setPos(0, 0);
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QApplication::setPalette(qv::testing::windowPalette(dark));
        wizard->close();
        wizard->openWizard();
        EXPECT_TRUE(waitUntil([&] { return wizard->isVisible(); }));
        wizard->doThemeChange();
    }
    QImage startPage(bool arabic, bool dark) {
        setUp(arabic, dark);
        wizard->moveTypeViewCtrl()->exportCell()->click();
        QApplication::processEvents();
        return grabWithoutFocus(wizard);
    }
    QImage progress(bool dark) {
        setUp(false, dark);
        QVProgressForImExportWndCtl* p = QVProgressForImExportWndCtl::shareWndCtl();
        p->runProgressWindow(1, wizard, QStringLiteral("Quvindra Zove/Bills"),
                             QStringLiteral("/home/user/Exported.qvma"));
        EXPECT_TRUE(waitUntil([&] { return p->isVisible(); }));
        p->setProgressInfo({{QStringLiteral("COMPLETE_COUNT"), 3},
                            {QStringLiteral("TOTAL_COUNT"), 10},
                            {QStringLiteral("REST_TIME"), 125}},
                           QStringLiteral("S-1"));
        EXPECT_TRUE(waitUntil([&] { return p->progressIndicator->doubleValue() == 3; }));
        QApplication::processEvents();
        return grabWithoutFocus(p);
    }
    // The export data page over a home folder and a user folder, the user folder chosen.
    QImage exportWarning() {
        setUp(false, false);
        auto record = [](const char* id, int type, const char* name, const char* path) {
            auto node = std::make_shared<ThreadSafeNSMutableDictionary>(QVariantMap{
                {QStringLiteral("objectId"), QString::fromLatin1(id)},
                {QStringLiteral("folderType"), type},
                {QStringLiteral("name"), QString::fromLatin1(name)},
                {QStringLiteral("isTopLevel"), true},
                {QStringLiteral("isInTrash"), false},
                {QStringLiteral("indexPath"), QUrl::fromLocalFile(QString::fromLatin1(path)).toString()}});
            node->setValue(nodeListVariant({}), QStringLiteral("subFolders"));
            QVFolderDataManager& table = QVFolderDataManager::shared();
            std::lock_guard guard(table.lock);
            table.dicFolderMap.insert(QString::fromLatin1(id), node);
            table.dicRelativeFolderMap.insert(QString::fromLatin1(id), {node});
            return node;
        };
        // The name the application gives This PC from its string table.
        QVFolderDataManager::shared().thisPCFolder->setValue(
            qv::strings::localizedString("IDS_SidebarItem_Name_ThisPC"), QStringLiteral("name"));
        const SidebarNode home = record("home", 1, "Quvindra Zove", "/lib/QZ/");
        const SidebarNode user = record("user", 2, "Scans", "/data/Scans/");
        QVHMoveTypeViewCtl::continueCheck() = [](SelectedActionTag, auto reply, auto) {
            reply({{QStringLiteral("CONTINUE_RESULT"), 0}});
        };
        QVHMoveTypeViewCtl* start = wizard->moveTypeViewCtrl();
        start->exportCell()->click();
        start->btnNextPage()->click();
        QVHDataViewController* data = start->exportPage();
        EXPECT_TRUE(waitUntil([&] { return wizard->currentPage() == data; }));
        QVFoldersModel loaded;
        loaded.foldersModel = {home, user};
        loaded.updateDate = data->tree()->_lastUpdateDate + 1;
        data->tree()->refresh(QVFoldersModel{}, loaded);
        const QModelIndex pc = data->tree()->index(0, 0);
        data->slidebarView->selectionModel()->select(data->tree()->index(1, 0, pc),
                                                     QItemSelectionModel::ClearAndSelect);
        QApplication::processEvents();
        return grabWithoutFocus(wizard);
    }
    // The confirmation page with 5 MB to export and 1 MB free.
    QImage confirmationShortOfSpace() {
        VolumeProbe probe = VolumeProbe::system();
        probe.facts = [](const QString&) { return VolumeFacts{1, 1000000}; };
        QVHImportOrExportDataWindowCtl::volumeProbe() = probe;
        QVHDataViewController* data = wizard->moveTypeViewCtrl()->exportPage();
        data->selectFolderPath = QStringLiteral("Quvindra Zove/Bills");
        data->selectFolderObjID = QStringLiteral("bills");
        data->gotoCheckDoneView(12, 5000);
        QVHCheckDoneViewController* check = data->checkDoneVctrl;
        // The archive path shows the test's own home: a fixed one keeps the picture the same.
        check->txfTargetFolderPath->setText(QStringLiteral("/home/user/Documents/Exported.qvma"));
        QApplication::processEvents();
        QVHImportOrExportDataWindowCtl::volumeProbe() = VolumeProbe::system();
        return grabWithoutFocus(wizard);
    }
    // The import finished page with two contents not imported and one tag skipped.
    QImage importFinished(bool arabic, bool dark) {
        setUp(arabic, dark);
        // The lists and tabs read the base and button roles as well.
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Base, dark ? QColor(30, 30, 30) : QColor(Qt::white));
        palette.setColor(QPalette::Text, dark ? QColor(Qt::white) : QColor(Qt::black));
        palette.setColor(QPalette::Button, dark ? QColor(70, 72, 74) : QColor(236, 236, 236));
        palette.setColor(QPalette::ButtonText, dark ? QColor(Qt::white) : QColor(Qt::black));
        QApplication::setPalette(palette);
        QTemporaryDir dir;
        const QString result = dir.filePath(QStringLiteral("result.plist"));
        EXPECT_TRUE(qv::plist::writePlist(
            result,
            QVariantMap{{QStringLiteral("Contents"), QStringList{QStringLiteral("/Bills/Lease renewal"),
                                                                 QStringLiteral("/Bills/Bakery")}},
                        {QStringLiteral("Tags"), QStringList{QStringLiteral("Work")}}},
            qv::plist::Format::Xml));
        QVHImportFinishedViewCtl* page = wizard->importFinishedVctl();
        EXPECT_TRUE(page->fill(result, false, QStringLiteral("/home/user/Documents/Bills.qvma"),
                               QStringLiteral("Quvindra Zove/Target/Bills")));
        wizard->loadContainerView(page);
        QApplication::processEvents();
        return grabWithoutFocus(wizard);
    }
    QVHImportOrExportDataWindowCtl* wizard = nullptr;
};

} // namespace

TEST_F(WizardScreenshot, StartPageInEnglishAndArabicLightAndDark) {
    struct Case {
        bool arabic, dark;
        const char* golden;
    };
    for (const Case& k : {Case{false, false, "start-page"}, Case{false, true, "start-page-dark"},
                          Case{true, false, "start-page-arabic"}})
        qv::testing::compareWithGolden(startPage(k.arabic, k.dark), QStringLiteral(QV_GOLDEN_DIR), k.golden);
}

TEST_F(WizardScreenshot, ExportProgressLightAndDark) {
    qv::testing::compareWithGolden(progress(false), QStringLiteral(QV_GOLDEN_DIR), "progress-export");
    qv::testing::compareWithGolden(progress(true), QStringLiteral(QV_GOLDEN_DIR), "progress-export-dark");
}

TEST_F(WizardScreenshot, ExportWarningAndConfirmationShortOfSpace) {
    qv::testing::compareWithGolden(exportWarning(), QStringLiteral(QV_GOLDEN_DIR), "export-warning");
    qv::testing::compareWithGolden(confirmationShortOfSpace(), QStringLiteral(QV_GOLDEN_DIR),
                                   "confirmation-no-space");
}

TEST_F(WizardScreenshot, ImportFinishedWithBothListsInEnglishAndArabicLightAndDark) {
    struct Case {
        bool arabic, dark;
        const char* golden;
    };
    for (const Case& k : {Case{false, false, "import-finished"}, Case{false, true, "import-finished-dark"},
                          Case{true, false, "import-finished-arabic"}})
        qv::testing::compareWithGolden(importFinished(k.arabic, k.dark), QStringLiteral(QV_GOLDEN_DIR),
                                       k.golden);
}
