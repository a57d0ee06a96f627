// Pictures of the stacked detail tables on a virtual X server, compared with the goldens in
// tests/goldens within a tolerance: two tables in light and dark with a hovered and a selected row
// and their drawn cells, and the same in Arabic. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes
// the goldens.
#include "FileListTableSupport.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using namespace tabletest;
using qv::testing::VirtualDisplay;

class FileListTableScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("QT_FONT_DPI", "96");
        qputenv("QT_SCALE_FACTOR", "1");
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvdazucontentlist_table_screenshot_tests");
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        QCursor::setPos(QPoint(4000, 4000));
    }
    void TearDown() override {
        QApplication::setPalette(qv::testing::windowPalette(false));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

TEST_F(FileListTableScreenshot, StackedTablesLightDarkAndArabic) {
    struct Case {
        bool dark, arabic;
        const char* golden;
    };
    for (const Case& c : {Case{false, false, "table-light"}, Case{true, false, "table-dark"},
                          Case{false, true, "table-arabic"}}) {
        SCOPED_TRACE(c.golden);
        QApplication::setPalette(qv::testing::windowPalette(c.dark));
        QApplication::setLayoutDirection(c.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QVHStackScrollView stack;
        TableHost documents(tableContents(4)), cards({tableContent(10, 0, true), tableContent(11, 1),
                                                      tableContent(12, 2), tableContent(13, 101)});
        std::optional<QPoint> pointer;
        QVHFileListTableView* pointerTable = nullptr;
        for (TableHost* h : {&documents, &cards}) {
            h->table.services().isDataSync = [] { return false; };
            h->table.services().pointer = [&pointer, &pointerTable,
                                           t = &h->table]() -> std::optional<QPoint> {
                if (!pointer || t != pointerTable) return QPoint(-10000, -10000);
                return t->viewport()->mapToGlobal(*pointer);
            };
            h->table.setFullHeight(true);
            stack.addTable(&h->table);
        }
        pointerTable = &documents.table;
        stack.resize(400, 300);
        stack.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
        // (selectRow looks for a column at the viewport's far edge, which columns narrower than a
        // right-to-left view do not reach.)
        auto select = [](QVHFileListTableView& t, int row) {
            t.selectionModel()->select(t.model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        };
        select(documents.table, 1);
        select(cards.table, 0);
        pointer = QPoint(80, documents.table.rowViewportPosition(2) + 10);
        documents.table.updateMouseOver();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        // The sync button's wait picture turns: the picture is taken with the still one.
        for (TableHost* h : {&documents, &cards})
            for (int row = 0; row < 4; ++row)
                if (auto* sync = static_cast<ImageChangeCellView_sync*>(h->table.cellAt(row, 3)))
                    sync->syncButton.image = buttonPicture(QColor(93, 176, 217));
        const QImage shot = stack.grab().toImage();
        qv::testing::compareWithGolden(shot, QStringLiteral(QV_GOLDEN_DIR), c.golden);
    }
}

} // namespace
} // namespace qv::dazu
