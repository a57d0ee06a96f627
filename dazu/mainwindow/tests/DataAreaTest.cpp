// The main window's data area: the content area beside the metadata panel, the panel's types as the
// split view counts them, and the panel's widths through its own store.
#include "dazu/mainwindow/ContentArea.h"
#include "dazu/mainwindow/QVHFolderListViewCtl.h"

#include "qv/defaults/Defaults.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// Checks that the store's document types and the panel's types map to each other, that the split
// view holds the file list first and the metadata panel second, and that panel widths are stored
// per type. The widgets need a QApplication, so app() makes one on the offscreen platform and kApp
// calls it during static initialisation, before a test body runs. Its argc and argv are static
// because QApplication keeps referring to them.
QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumainwindow_dataarea_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
QApplication* const kApp = app();

} // namespace

TEST(MainWindowDataArea, PanelTypesAreThePanelsOwn) {
    const struct {
        std::optional<DocType> store;
        QVHPanelDocType panel;
    } cases[] = {{DocType::document, QVHPanelDocType::documents},
                 {DocType::photo, QVHPanelDocType::photos},
                 {DocType::businessCard, QVHPanelDocType::businessCards},
                 {DocType::receipt, QVHPanelDocType::receipts},
                 {std::nullopt, QVHPanelDocType::none}};
    // Each pair is checked in both directions; a missing store type and the panel's none stand for
    // each other.
    for (const auto& c : cases) {
        EXPECT_EQ(panelTypeOf(c.store), c.panel);
        EXPECT_EQ(docTypeOf(c.panel), c.store);
    }
    // The raw numbers are pinned as well, so reordering the enumeration fails here.
    EXPECT_EQ(int(QVHPanelDocType::businessCards), 2);
    EXPECT_EQ(int(QVHPanelDocType::receipts), 3);
}

TEST(MainWindowDataArea, TheWindowShowsTheContentAreaBesideThePanel) {
    // With the key gone, the false found below can only have been put there while the split view
    // was built.
    qv::Defaults::standard()->remove("isQcloud");
    QVHFolderListAndDataSplitViewCtl content;
    auto* area = qobject_cast<QVHDataAreaViewCtl*>(content.dataArea());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(qv::Defaults::standard()->value("isQcloud"), QVariant(false)) << "registered at start";
    ASSERT_NE(area->fileListViewCtl(), nullptr);
    ASSERT_NE(area->metaViewCtl(), nullptr);
    QSplitter* split = area->splitViewCtl()->dataDetailInfoSplitView;
    EXPECT_EQ(split->widget(0), area->fileListViewCtl());
    EXPECT_EQ(split->widget(1), area->metaViewCtl());

    // The panel's widths go through its own store, keyed by the store's types.
    QVHMetaViewPanel panel(area->metaViewCtl());
    panel.storeWidth(410, QVHPanelDocType::businessCards);
    EXPECT_EQ(Defaults::getMetaViewWidth(DocType::businessCard), 410);
    EXPECT_EQ(panel.storedWidth(QVHPanelDocType::businessCards), 410);
    // A width belongs to one type: storing 410 for business cards must leave the photo width
    // alone.
    EXPECT_NE(Defaults::getMetaViewWidth(DocType::photo), 410);
}
