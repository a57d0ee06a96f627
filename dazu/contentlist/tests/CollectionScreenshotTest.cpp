// Pictures of the collection views on a virtual X server, compared with the goldens in
// tests/goldens within a tolerance: the summary list scrolled into a section with its header pinned
// and a hovered, a selected and a processing row; the grid at 70, 100 and 150 per cent; the grid in
// Arabic; the summary in the dark appearance. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the
// goldens.
#include "CollectionTestSupport.h"

#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/contentlist/QVHThumbnailLoader.h"
#include "dazu/contentlist/QVHThumbnailViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QCursor>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using namespace collectiontest;
using qv::testing::VirtualDisplay;

// Gives the few texts that show in the pictures. Any other key comes back unchanged, so a text
// missing here appears in a picture as its key.
QString english(const QString& key) {
    if (key == QLatin1String("IDS_State_Recogning")) return QStringLiteral("Recognizing...");
    if (key == QLatin1String("IDS_SectionTitle_DateNotExist")) return QStringLiteral("No date");
    if (key == QLatin1String("IDS_SectionTitle_LatestScan")) return QStringLiteral("Latest scans");
    return key;
}

// Fixes whatever would change pixels from one machine to another: font, scale, style, palette,
// locale and pointer. Each test then builds its own controller and hands it to shoot, which
// returns the picture to compare.
class CollectionScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt reads both variables while the application starts, so they have to be set before
        // testApp.
        qputenv("QT_FONT_DPI", "96");
        qputenv("QT_SCALE_FACTOR", "1");
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvdazucontentlist_collection_screenshot_tests");
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        routesLocalizer() = english;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Parks the real cursor far from the views, so that it hovers over nothing while a picture
        // is taken.
        QCursor::setPos(QPoint(4000, 4000));
        const QColor colours[] = {QColor(214, 90, 80), QColor(80, 140, 214), QColor(96, 170, 110),
                                  QColor(220, 180, 70)};
        // Odd pages are landscape and even ones portrait, so the goldens cover both ways of
        // fitting a picture into its area.
        for (int i = 0; i < 4; ++i) {
            pictures << dir.filePath(QStringLiteral("page%1.jpg").arg(i));
            ASSERT_TRUE(writePicture(pictures.last(), colours[i], i % 2 ? QSize(400, 300) : QSize(300, 400)));
        }
    }
    // Puts back the light palette and the English locale, which apply to the whole process and
    // would otherwise carry over from a dark or Arabic case.
    void TearDown() override {
        setAppearance(false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    static void setAppearance(bool dark) { QApplication::setPalette(qv::testing::windowPalette(dark)); }
    // Items 0 to 4 fall on day 12 and the rest on day 11, which gives two dates to group by. Item
    // 3 is the unfinished one, every third item from 0 is a favourite, and the four pictures
    // repeat.
    QVariantList contents(int n) const {
        QVariantList list;
        for (int i = 0; i < n; ++i) {
            const qint64 status = i == 3 ? 0 : db::QVContentProcessStatus::finished;
            list << content(QStringLiteral("c%1").arg(i),
                            QStringLiteral("Invoice %1 for the quarter").arg(i + 1), i < 5 ? 12 : 11,
                            pictures[i % 4], status, i % 3 == 0);
        }
        return list;
    }
    // Shows the view, waits for its pictures and takes its picture.
    QImage shoot(QVHCollectionViewCtl& ctl, const QSize& size, const std::function<void()>& arrange) {
        // No selection saved by an earlier picture is restored.
        QVHSelectionDefaults::shared().setIds(QLatin1String(GroupingDefaultsKey::SelectedContens), {});
        // Set before arrange supplies the contents, so that their pictures are requested from the
        // loader this method can wait for.
        ctl.eventView()->setThumbnailLoader(&loader);
        ctl.view()->resize(size);
        ctl.view()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ctl.view()));
        // Runs once the window is exposed at its final size, because scrolling and pointer
        // positions depend on the layout.
        arrange();
        // A loaded picture may need the event loop to reach the view, and its arrival may start
        // more work, so waiting and event handling take turns.
        for (int round = 0; round < 3; ++round) {
            loader.waitForDone();
            QApplication::processEvents();
        }
        return ctl.view()->grab().toImage();
    }
    ManualEnvironment env;
    QTemporaryDir dir;
    QStringList pictures;
    // Lives in the fixture so that it outlasts the controllers, which are locals of the tests and
    // whose views point to it.
    QVHThumbnailLoader loader;
};

TEST_F(CollectionScreenshot, SummaryWithAPinnedHeaderLightAndDark) {
    for (bool dark : {false, true}) {
        setAppearance(dark);
        QVHSummaryDataViewCtl ctl(env.environment());
        // Begins outside the viewport and is captured by reference, so moving it inside the
        // arrange step is enough to hover over a row.
        QPoint pointer(-100, -100);
        ctl.eventView()->pointerSource = [&] { return ctl.eventView()->viewport()->mapToGlobal(pointer); };
        const QImage shot = shoot(ctl, QSize(420, 320), [&] {
            ctl.setDataSource(contents(8));
            QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
            // An index path is the item, then the section: this selects the third content, next to
            // the processing one, which is item 3.
            view.setSelectionIndexPaths({{2, 0}});
            view.scrollToY(150); // into the first section, its header pinned
            pointer = QPoint(200, 200);
            view.placeNow();
        });
        // After scrolling by 150 an ordinary header would have left the top edge. A frame still at
        // 0 proves the pinning before the pixels are compared.
        ASSERT_EQ(ctl.eventView()->visibleHeaders().front().frame.top(), 0);
        qv::testing::compareWithGolden(shot, QStringLiteral(QV_GOLDEN_DIR),
                                       dark ? "summary-dark" : "summary-light");
    }
}

TEST_F(CollectionScreenshot, GridAtThreeSizesAndInArabic) {
    struct Case {
        double value;
        bool arabic;
        const char* golden;
    };
    // The Arabic case has the same size as grid-100, so those two goldens differ only through the
    // locale. Each round sets its locale before it builds the controller.
    for (const Case& c : {Case{70, false, "grid-70"}, Case{100, false, "grid-100"},
                          Case{150, false, "grid-150"}, Case{100, true, "grid-arabic"}}) {
        QLocale::setDefault(c.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                     : QLocale(QLocale::English, QLocale::UnitedStates));
        // Reading gives the size of the case and writing is dropped, so no saved size can
        // influence a picture.
        QVHThumbnailViewCtl::SizeStore store{[&] { return QVariant(c.value); }, [](double) {}};
        QVHThumbnailViewCtl ctl(env.environment(), store);
        const QImage shot = shoot(ctl, QSize(460, 400), [&] { ctl.setDataSource(contents(9)); });
        qv::testing::compareWithGolden(shot, QStringLiteral(QV_GOLDEN_DIR), c.golden);
    }
}

} // namespace
} // namespace qv::dazu
