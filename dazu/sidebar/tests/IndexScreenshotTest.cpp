// Pictures of an index list on a virtual X server: a list scrolled into the middle of a section
// with its header pinned and one row under the pointer, light and dark, and the same list in
// Arabic; compared with the goldens in tests/goldens within a tolerance. Skipped without Xvfb.
// QV_UPDATE_GOLDENS=<names> writes the goldens.
#include "dazu/sidebar/QVIndexListVC.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QCursor>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QStyle>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

void setAppearance(bool dark) {
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, dark ? QColor(30, 32, 34) : QColor(Qt::white));
    palette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(QPalette::Base, dark ? QColor(30, 32, 34) : QColor(Qt::white));
    QApplication::setPalette(palette);
}

QString english(const QString& key) {
    if (key == QLatin1String("IDS_IndexData_NoName_Title")) return QStringLiteral("(No name)");
    if (key == QLatin1String("IDS_IndexView_SectionTitle_Other")) return QStringLiteral("Other");
    return key;
}

class IndexListScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("QT_FONT_DPI", "96");
        qputenv("QT_SCALE_FACTOR", "1");
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvdazusidebar_index_screenshot_tests");
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        // The pointer away from the list, so that only the row the test hovers looks hovered.
        QCursor::setPos(QPoint(4000, 4000));
    }
    void TearDown() override {
        setAppearance(false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

TEST_F(IndexListScreenshot, MiddleOfASectionWithItsHeaderPinnedLightDarkAndArabic) {
    struct Case {
        bool arabic, dark;
        const char* golden;
    };
    for (const Case& k : {Case{false, false, "indexlist-light"}, Case{false, true, "indexlist-dark"},
                          Case{true, false, "indexlist-arabic"}}) {
        QLocale::setDefault(k.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                     : QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(k.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        setAppearance(k.dark);
        QVCompanyListVC list({english, [] { return qv::redux::StorePtr<qv::redux::StateDict>(); }});
        list.resize(300, 240);
        list.show();
        QVariantList options;
        for (const char* name : {"Acme Works", "Amber Supply", "Apex Tools", "Arbor Foods", "Atlas Freight",
                                 "Aurora Printing", "Avalon Glass", "Axis Metals",
                                 "Azure Paper Company of the North", "Baker & Sons", "Bright Lane"})
            options << QVariantMap{{"value", name}};
        options << QVariantMap{{"value", ""}};
        QSignalSpy reset(list.viewModel(), &QAbstractItemModel::modelReset);
        list.setCompanyDataSource({{"ERROR_CODE", 0}, {"METAINFO", QVariantMap{{"Company", options}}}});
        ASSERT_TRUE(reset.wait(10000)) << k.golden;
        QVHIndexCollectionView& view = *list.collectionView;
        view.scrollToY(120); // into section A, its first rows above the top
        QApplication::processEvents();
        ASSERT_NE(view.visibleHeader(0), nullptr);
        EXPECT_EQ(view.visibleHeader(0)->y(), 0);
        QVHIndexItemView* hovered = view.visibleItem({0, 6});
        ASSERT_NE(hovered, nullptr);
        QEvent enter(QEvent::Enter);
        hovered->mouseEntered(&enter);
        QApplication::processEvents();
        qv::testing::compareWithGoldenOnceSettled([&] { return list.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), k.golden);
    }
}

} // namespace
