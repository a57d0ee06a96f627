// Pictures of the sidebar, 218 points wide, on a virtual X server: a selected folder, a hovered row
// and tag rows in the light and the dark appearance and in Arabic, a row as the drop target, and
// This PC's "Loading" row with its spinner at its first frame; compared with the goldens in
// tests/goldens within a tolerance. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens.
#include "SidebarTestSupport.h"

#include "../../state/tests/FolderFixture.h"

#include "dazu/common/QVWaitingController.h"
#include "dazu/sidebar/QVHFolderListOutlineView.h"

#include "qv/appkit/OutlineAdapter.h"
#include "qv/testing/Goldens.h"

#include <QPalette>
#include <QStyle>

#include <gtest/gtest.h>

using namespace foldertest;
using namespace sidebartest;
using qv::testing::VirtualDisplay;

namespace {

using S = FolderStore::Spec;

// The same table serves the Arabic pictures, so their texts stay English and only the locale and
// the layout direction change. A key without an entry comes back unchanged and would be drawn as
// the raw key.
QString english(const QString& key) {
    static const QHash<QString, QString> texts{
        {"IDS_SidebarItem_Name_ThisPC", "This PC"},
        {"IDS_SidebarItem_Name_Trash", "Trash"},
        {"IDS_SidebarItem_Name_DocType", "Document types"},
        {"IDS_SidebarItem_Name_Tag", "Tags"},
        {"IDS_SidebarItem_Name_RecentlyWatch", "Recently viewed"},
        {"IDS_SidebarItem_Name_History", "History"},
        {"IDS_SidebarItem_Name_Loading", "Loading"},
        {"IDS_SidebarItem_Name_RecentlyScan", "Recently scanned"},
    };
    return texts.value(key, key);
}

// Starts from the style's standard palette and replaces three roles, so every other role keeps the
// style's colour in both appearances.
void setAppearance(bool dark) {
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, dark ? QColor(30, 32, 34) : QColor(Qt::white));
    palette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(QPalette::Text, dark ? QColor(232, 232, 232) : QColor(Qt::black));
    QApplication::setPalette(palette);
}

class SidebarScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before app(), because Qt takes its scaling from the environment while the
        // application starts. Fixed values keep font and pixel sizes independent of the machine.
        qputenv("QT_FONT_DPI", "96");
        qputenv("QT_SCALE_FACTOR", "1");
        // GTEST_SKIP returns from SetUp, so the lines below do not run and neither does the test
        // body.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
    }
    // Palette, locale and layout direction belong to the whole process. show() changes them, so
    // they go back to light, US English and left to right for the tests that follow.
    void TearDown() override {
        setAppearance(false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // The sidebar in the given language and appearance, its folders loaded unless `loading`.
    std::unique_ptr<RecordingSidebar> show(bool arabic, bool dark, bool loading) {
        // Locale, direction and palette are set before the sidebar is built, so its widgets start
        // out with them.
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        setAppearance(dark);
        auto sidebar = std::make_unique<RecordingSidebar>(
            QVHSidebarViewCtl::Environment{english, {}, {}, [] { return qv::redux::StorePtr<StateDict>(); }});
        // What load() prints is captured and dropped, which keeps it out of the test's own output.
        testing::internal::CaptureStdout();
        sidebar->load();
        testing::internal::GetCapturedStdout();
        QVHFolderListOutlineView& v = *sidebar->slidebarView();
        // Nothing may depend on time or on the real pointer: animation is off, the spinner stands
        // still, and the pointer is reported at (-1, -1), outside the view, so no row is hovered
        // by accident.
        v.setAnimated(false);
        v.animatesLoadingRows = false;
        v.pointerSource = [] { return QPoint(-1, -1); };
        v.applyAppearance();
        Tree tree;
        // While loading, the tree stays empty and so does the copy given to the model below; that
        // is what leaves the "Loading" row in place.
        if (!loading) {
            store_ = std::make_unique<FolderStore>();
            store_->add({S("Library", {}, 1, false, false, true, 0), S("Docs", {}, 2, false, false, true, 1),
                         S("Invoices", "Library"), S("Letters", "Docs")});
            tree.apply(T::loadInitState, ActionStatus::Fulfilled, store_->records({"Library", "Docs"}));
            tree.apply(T::loadChidren, ActionStatus::Fulfilled,
                       QVariantList{store_->id("Library"), store_->records({"Invoices"})});
            tree.apply(T::loadChidren, ActionStatus::Fulfilled,
                       QVariantList{store_->id("Docs"), store_->records({"Letters"})});
            // The empty lists tell the tree that Invoices and Letters have been loaded and hold no
            // folders.
            tree.apply(T::loadChidren, ActionStatus::Fulfilled,
                       QVariantList{store_->id("Invoices"), QVariantList()});
            tree.apply(T::loadChidren, ActionStatus::Fulfilled,
                       QVariantList{store_->id("Letters"), QVariantList()});
            // Row 5 of the top level is the tags row. Its children are set directly on the node,
            // and the reload makes the model take them up.
            const SidebarNode tags = sidebar->vm.sidebarTree[5];
            tags->setValue(nodeListVariant({sidebar->custructLabel({{"value", "Travel"}, {"code", "L1"}}),
                                            sidebar->custructLabel({{"value", "Taxes"}, {"code", "L2"}})}),
                           "subFolders");
            sidebar->model()->reloadItem(tags, true);
        }
        sidebar->model()->applyFolderCopy(copyFolderTree(tree.model()));
        // Expanding comes last, since only rows that exist by now can be opened.
        v.expandAll();
        QApplication::processEvents();
        return sidebar;
    }
    // Gives the first row whose shown text equals the name, or -1 when there is none.
    static int rowNamed(QVHFolderListOutlineView& v, const QString& name) {
        for (int r = 0; r < v.outline().numberOfRows(); ++r)
            if (v.outline().itemAtRow(r).data().toString() == name) return r;
        return -1;
    }
    // Pending events are handled first, so that outstanding layout work is done before the view is
    // drawn into the image.
    static QImage picture(RecordingSidebar& sidebar) {
        QApplication::processEvents();
        return sidebar.slidebarView()->grab().toImage();
    }
    // Held by the fixture so that the folders outlive show(); the next show() with folders
    // replaces it.
    std::unique_ptr<FolderStore> store_;
};

} // namespace

TEST_F(SidebarScreenshot, SelectedHoveredAndTagRowsLightDarkAndArabic) {
    struct Case {
        bool arabic, dark;
        const char* golden;
    };
    for (const Case& k : {Case{false, false, "sidebar-light"}, Case{false, true, "sidebar-dark"},
                          Case{true, false, "sidebar-arabic"}}) {
        // The sidebar lives for one round of the loop, so it is gone before the next show()
        // replaces the folder store.
        auto sidebar = show(k.arabic, k.dark, false);
        QVHFolderListOutlineView& v = *sidebar->slidebarView();
        const int selected = rowNamed(v, "Invoices");
        const int hovered = rowNamed(v, "Letters");
        ASSERT_GE(selected, 0);
        ASSERT_GE(hovered, 0);
        ASSERT_GE(rowNamed(v, "Travel"), 0);
        v.setCurrentIndex(v.outline().itemAtRow(selected));
        // The centre of the row's rectangle stands in for the pointer, and updateMouseOver() then
        // finds the row from it. The assertion after it separates a hover that failed from a
        // picture that differs.
        const QPoint over = v.visualRect(v.outline().itemAtRow(hovered)).center();
        v.pointerSource = [over] { return over; };
        v.updateMouseOver();
        ASSERT_EQ(QModelIndex(v.hoveredRow()), v.outline().itemAtRow(hovered));
        qv::testing::compareWithGolden(picture(*sidebar), QStringLiteral(QV_GOLDEN_DIR), k.golden);
    }
}

TEST_F(SidebarScreenshot, DropTargetAndLoadingRow) {
    {
        auto sidebar = show(false, false, false);
        QVHFolderListOutlineView& v = *sidebar->slidebarView();
        v.setDropTarget(v.outline().itemAtRow(rowNamed(v, "Docs")));
        qv::testing::compareWithGolden(picture(*sidebar), QStringLiteral(QV_GOLDEN_DIR),
                                       "sidebar-drop-target");
    }
    // The loading row is drawn in both layout directions; the spinner is checked first, so a row
    // without one fails before any picture is compared.
    for (bool arabic : {false, true}) {
        auto sidebar = show(arabic, false, true);
        QVHFolderListOutlineView& v = *sidebar->slidebarView();
        const int loading = rowNamed(v, "Loading");
        ASSERT_GE(loading, 0);
        ASSERT_TRUE(v.loadingSpinner(v.outline().itemAtRow(loading)));
        qv::testing::compareWithGolden(picture(*sidebar), QStringLiteral(QV_GOLDEN_DIR),
                                       arabic ? "sidebar-loading-arabic" : "sidebar-loading");
    }
}
