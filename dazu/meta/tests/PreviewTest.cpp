// The panel's preview offscreen: the image view's layout in both fit modes, its box and the region
// it gives in page pixels, the navigator's box; the preview pane over fixture files (several
// contents, no page, icons, damaged files, a kept fit width), its pages and navigator, the opening
// on a double click and the field menus of cards and receipts.
#include "dazu/meta/QVHInformationThumbnailViewCtl.h"

#include "dazu/common/Helpers/QVHMaskView.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/Modules/OCR/QVHOcrController.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHSelectionChecks.h"

#include "PageFiles.h"
#include "QVDispatch/NotificationCenter.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/FakeRegionOcr.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace qv::dazu;
using namespace qv::dazu::pagefiles;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumeta_preview_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void drag(QWidget* w, QPoint from, QPoint to) {
    sendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Made before the fixtures' widgets.
struct WithApp {
    WithApp() { app(); }
};

// The pane side of the image view, scripted.
struct Delegate : QVHInfoImageViewDelegate {
    bool recognition = true;
    int opens = 0;
    bool dragging = false;
    int navigatorUpdates = 0;
    bool giveMenu = true;
    QWidget* navigator = nullptr;
    void openFiles() override { ++opens; }
    bool isRecognition() override { return recognition; }
    void setDragRecognize(bool d) override { dragging = d; }
    void updatePageNavigatorState() override { ++navigatorUpdates; }
    QMenu* getRecognitionMeun() override {
        if (!giveMenu) return nullptr;
        auto* menu = new QMenu;
        menu->addAction(QStringLiteral("Company"));
        return menu;
    }
    QWidget* pageNavigatorView() const override { return navigator; }
};

class ImageViewTest : public ::testing::Test, WithApp {
protected:
    void SetUp() override {
        app();
        scroll.resize(300, 400);
        view = new QVHInfoImageView;
        scroll.setWidget(view);
        view->delegate = &delegate;
        scroll.show();
        page = QImage(248, 351, QImage::Format_RGB32);
        page.fill(Qt::white);
    }
    QVHPreviewScrollView scroll;
    QVHInfoImageView* view = nullptr;
    Delegate delegate;
    QImage page;
    const QSizeF a4{2480, 3508};
};

} // namespace

TEST_F(ImageViewTest, LayoutInBothFitModes) {
    using F = QVHInfoImageView::FitMode;
    using T = QVHInfoImageView::ImageType;
    // An image without width lays out like none: the view fills the scroll area, no image place.
    view->initState(page, QSizeF(0, 100), F::fitWidth, 0, T::normalImage);
    EXPECT_EQ(view->size(), scroll.size());
    EXPECT_FALSE(view->currentImageRect());

    // The whole A4 page inside the view, 20 points free around the taller side.
    view->initState(page, a4, F::contain, 40, T::normalImage);
    EXPECT_EQ(view->size(), scroll.size());
    EXPECT_EQ(*view->currentImageRect(), QRect(23, 20, 254, 360));

    // As wide as the view: taller than the view, so it scrolls, and the view is as tall as the page
    // plus the margin.
    view->initState(page, a4, F::fitWidth, 40, T::normalImage);
    const int scroller =
        scroll.hasOverlayScrollers() ? 0 : scroll.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width = 300 - scroller;
    EXPECT_EQ(view->width(), width);
    EXPECT_EQ(view->height(), int(std::ceil(width / 2480.0 * 3508 + 40)));
    EXPECT_NE(scroll.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->currentImageRect()->topLeft(), QPoint(0, 0));
    EXPECT_EQ(view->currentImageRect()->width(), width);

    // A wide page that fits: no scroll bar, centred above the margin.
    view->initState(page, QSizeF(3000, 1000), F::fitWidth, 40, T::normalImage);
    EXPECT_EQ(scroll.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->size(), scroll.size());
    EXPECT_EQ(*view->currentImageRect(), QRect(0, 130, 300, 100));

    // The same mode again changes nothing; another one lays out anew and animates.
    QSignalSpy changed(view, &QVHInfoImageView::fitModeChanged);
    view->changeFitMode(F::fitWidth);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(view->isAnimating());
    view->changeFitMode(F::contain);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(view->isAnimating());
    EXPECT_EQ(*view->currentImageRect(), QRect(20, 157, 260, 86));
}

TEST_F(ImageViewTest, BoxGivesTheRegionInPagePixels) {
    using F = QVHInfoImageView::FitMode;
    using T = QVHInfoImageView::ImageType;
    view->initState(page, a4, F::contain, 0, T::normalImage);
    ASSERT_EQ(*view->currentImageRect(), QRect(23, 20, 254, 360));

    // A drag of one pixel leaves no box and no menu.
    drag(view, {100, 100}, {101, 101});
    EXPECT_FALSE(view->isBoxShown());
    EXPECT_FALSE(view->draggingRect());
    EXPECT_FALSE(view->shownMenu());
    EXPECT_FALSE(delegate.dragging);

    // A box past the image is clipped to it; its region reaches the page's corner exactly.
    sendMouse(view, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, {290, 395}, Qt::LeftButton);
    EXPECT_TRUE(delegate.dragging);
    EXPECT_TRUE(view->isBoxShown());
    EXPECT_EQ(*view->finalRedBoxRect(), QRect(100, 100, 177, 280));
    sendMouse(view, QEvent::MouseButtonRelease, {290, 395}, Qt::NoButton);
    EXPECT_FALSE(delegate.dragging);
    EXPECT_EQ(*view->draggingRect(), QRect(751, 779, 1729, 2729));
    ASSERT_TRUE(view->shownMenu());
    // Closing the menu takes the box away; the region stays for the chosen field.
    view->shownMenu()->hide();
    EXPECT_FALSE(view->isBoxShown());
    EXPECT_EQ(*view->draggingRect(), QRect(751, 779, 1729, 2729));

    // At the full width the same page scale holds: the top left quarter of the view's image.
    view->initState(page, a4, F::fitWidth, 0, T::normalImage);
    const QRect image = *view->currentImageRect();
    drag(view, {0, 0}, {image.width() / 2, image.width() / 2});
    const QRect region = *view->draggingRect();
    EXPECT_EQ(region.topLeft(), QPoint(0, 0));
    EXPECT_NEAR(region.width(), 1240, 2480.0 / image.width() + 1);
    ASSERT_TRUE(view->shownMenu());
    view->shownMenu()->hide();

    // Without recognition, or from outside the image, no box is drawn.
    delegate.recognition = false;
    drag(view, {10, 10}, {100, 100});
    EXPECT_FALSE(view->isBoxShown());
    delegate.recognition = true;
    view->initState(page, a4, F::contain, 0, T::normalImage);
    drag(view, {5, 5}, {100, 100});
    EXPECT_FALSE(view->isBoxShown());
    EXPECT_FALSE(view->shownMenu() && view->shownMenu()->isVisible());
}

TEST_F(ImageViewTest, DoubleClickCursorAndNavigator) {
    using F = QVHInfoImageView::FitMode;
    using T = QVHInfoImageView::ImageType;
    view->initState(page, a4, F::contain, 0, T::normalImage);
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(150, 200));
    EXPECT_EQ(delegate.opens, 1);

    // The crosshair leaves out the navigator's box: above, left, right and below it.
    QVHPageNavigatorView navigator(&scroll);
    navigator.setGeometry(80, 300, 140, 26);
    navigator.show();
    delegate.navigator = &navigator;
    const QList<QRect> areas = view->cursorRects();
    ASSERT_EQ(areas.size(), 4);
    const QRect box(80, 300, 140, 26);
    for (const QRect& area : areas)
        EXPECT_FALSE(area.intersects(box)) << area.x() << "," << area.y();
    view->canUpdateCursorRect = false;
    EXPECT_TRUE(view->cursorRects().isEmpty());

    // A press on the navigator stays there: nothing reaches the widget below.
    struct Counter : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } under;
    QVHPageNavigatorView onTop(&under);
    onTop.resize(50, 20);
    QTest::mousePress(&onTop, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(under.presses, 0);
}

namespace {

class PreviewTest : public ::testing::Test, WithApp {
protected:
    void SetUp() override {
        app();
        clearModes();
        pane.resize(300, 400);
        pane.QWidget::show();
        pane.updateZoomButtonState = [this](std::optional<bool> a, std::optional<bool> b) { zoom = {a, b}; };
        ASSERT_TRUE(writeFile(dir.filePath("a.jpg"), jpegOf(80, 60, Qt::blue)));
        ASSERT_TRUE(writeFile(dir.filePath("b.jpg"), jpegOf(60, 80, Qt::red)));
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("p%1.jpg").arg(i)),
                                  jpegOf(40, 60, QColor::fromHsv(i * 60, 255, 255), "Quvindra Zove 1.0")));
    }
    void TearDown() override { clearModes(); }
    static void clearModes() {
        qv::Defaults::standard()->remove(QLatin1String(MainWindowDefaultsKey::isDataSync));
    }
    bool select(const QVariantList& files) {
        QSignalSpy updated(&pane, &QVHInformationThumbnailViewCtl::imageUpdated);
        pane.Refresh(files);
        return updated.count() > 0 || updated.wait(30000);
    }
    QVariantMap file(const QString& name, int type = 2, const QString& id = QStringLiteral("c1")) {
        const QString path = dir.filePath(name);
        return {{"contentId", id},
                {"objectId", "x-qvstore://s/Content/" + id},
                {"fileType", type},
                {"fullPath", path},
                {"fileSize", QFileInfo(path).size()},
                {"fileModifiedDate", QFileInfo(path).lastModified()}};
    }
    // A business card of `pages` collection pages.
    QVariantMap collection(int pages, qint64 status = 0x80000000LL) {
        QVariantList documents;
        for (int i = 0; i < pages; ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            documents << QVariantMap{{"fullPath", path},
                                     {"fileSize", QFileInfo(path).size()},
                                     {"fileModifiedDate", QFileInfo(path).lastModified()}};
        }
        return {{"contentId", "card"},
                {"objectId", "x-qvstore://s/Content/card"},
                {"docType", 3},
                {"fileType", 3},
                {"documents", documents},
                {"totalPages", pages},
                {"processStatus", status},
                {"isInTrash", false}};
    }
    void enter() {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&pane, &event);
    }
    QRgb centre() const {
        const QImage shown = pane.shownImage();
        return shown.pixel(shown.width() / 2, shown.height() / 2);
    }
    using S = QVHInformationThumbnailViewCtl::ShowImageType;
    QTemporaryDir dir;
    QVHInformationThumbnailViewCtl pane;
    std::pair<std::optional<bool>, std::optional<bool>> zoom;
};

} // namespace

TEST_F(PreviewTest, WhatEachSelectionShows) {
    using T = QVHInfoImageView::ImageType;
    struct Case {
        const char* name;
        std::function<QVariantList()> files;
        S state;
        T imageType;
    };
    ASSERT_TRUE(writeOtherPdf(dir.filePath("other.pdf"), 2));
    ASSERT_EQ(QProcess::execute("qpdf", {"--encrypt", "user", "owner", "256", "--", dir.filePath("other.pdf"),
                                         dir.filePath("locked.pdf")}),
              0);
    ASSERT_TRUE(writeSuitePdf(dir.filePath("suite.pdf")));
    // A TIFF's header is enough to tell its type.
    ASSERT_TRUE(
        writeFile(dir.filePath("scan.tif"), QByteArray("II*\x00\x08\x00\x00\x00", 8) + QByteArray(64, 0)));
    ASSERT_TRUE(writeFile(dir.filePath("cut.jpg"), jpegOf(80, 60).left(60)));
    const QList<Case> cases{
        {"two contents",
         [&] {
             return QVariantList{file("a.jpg"), file("b.jpg", 2, "c2")};
         },
         S::DamagedImage, T::specifiedIcon},
        {"a JPEG", [&] { return QVariantList{file("a.jpg")}; }, S::NormalImage, T::normalImage},
        {"the suite's PDF", [&] { return QVariantList{file("suite.pdf", 1, "s")}; }, S::NormalImage,
         T::normalImage},
        {"another writer's PDF", [&] { return QVariantList{file("other.pdf", 1, "o")}; }, S::NormalImage,
         T::normalImage},
        {"a locked PDF", [&] { return QVariantList{file("locked.pdf", 1, "l")}; }, S::IconImage, T::fileIcon},
        {"a TIFF", [&] { return QVariantList{file("scan.tif", 4, "t")}; }, S::IconImage, T::fileIcon},
        {"a missing file", [&] { return QVariantList{file("gone.jpg", 2, "g")}; }, S::DamagedImage,
         T::specifiedIcon},
        {"a cut-off JPEG", [&] { return QVariantList{file("cut.jpg", 2, "x")}; }, S::DamagedImage,
         T::specifiedIcon},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(select(c.files())) << c.name;
        EXPECT_EQ(pane.showImageType, c.state) << c.name;
        EXPECT_EQ(pane.imageView->imageType(), c.imageType) << c.name;
        EXPECT_FALSE(pane.imageView->image().isNull()) << c.name;
        const bool normal = c.state == S::NormalImage;
        EXPECT_EQ(zoom.first, false) << c.name;
        EXPECT_EQ(zoom.second, normal) << c.name;
        EXPECT_FALSE(pane.pageNavigator->isVisible()) << c.name;
    }
    // The suite's PDF shows its embedded page; the region is measured on it.
    ASSERT_TRUE(select({file("suite.pdf", 1, "s")}));
    EXPECT_EQ(pane.imageView->originalImageSize(), QSizeF(600, 840));

    // No page file: the note over the pane, gone with the next content.
    ASSERT_TRUE(select({QVariantMap{{"contentId", "n"}, {"fileType", 2}}}));
    EXPECT_EQ(pane.showImageType, S::NoImage);
    ASSERT_TRUE(qvhMaskView(&pane));
    EXPECT_EQ(qvhMaskView(&pane)->text, pane.NoIamgeStr);
    ASSERT_TRUE(select({file("a.jpg")}));
    EXPECT_FALSE(qvhMaskView(&pane));

    // Nothing selected: nothing shown, both zooms off.
    pane.Refresh({});
    EXPECT_EQ(pane.showImageType, S::LoadingState);
    EXPECT_EQ(zoom, std::make_pair(std::optional<bool>(false), std::optional<bool>(false)));
}

TEST_F(PreviewTest, FitWidthIsKeptAndZoomsOnlyAPage) {
    // No page: the zooms change nothing.
    pane.zoomImage(1);
    EXPECT_FALSE(pane.EqualWidthModel);
    ASSERT_TRUE(select({file("a.jpg")}));
    pane.zoomImage(1);
    EXPECT_TRUE(pane.EqualWidthModel);
    EXPECT_EQ(pane.imageView->fitMode(), QVHInfoImageView::FitMode::fitWidth);
    EXPECT_EQ(zoom, std::make_pair(std::optional<bool>(true), std::optional<bool>(false)));
    // Another content comes in fit width as well, with the zoom to fit the one offered.
    ASSERT_TRUE(select({file("b.jpg", 2, "c2")}));
    EXPECT_EQ(pane.imageView->fitMode(), QVHInfoImageView::FitMode::fitWidth);
    EXPECT_EQ(zoom, std::make_pair(std::optional<bool>(true), std::optional<bool>(false)));
    pane.zoomImage(0);
    EXPECT_EQ(pane.imageView->fitMode(), QVHInfoImageView::FitMode::contain);
}

TEST_F(PreviewTest, PagesAndTheNavigator) {
    ASSERT_TRUE(select({collection(5)}));
    EXPECT_EQ(pane.imageInfoModel()->countPage, 5);
    // Only under the pointer.
    QEvent away(QEvent::Leave);
    QApplication::sendEvent(&pane, &away);
    EXPECT_FALSE(pane.pageNavigator->isVisible());
    enter();
    ASSERT_TRUE(pane.pageNavigator->isVisible());
    EXPECT_EQ(pane.pageInfoLabel->text(), QStringLiteral("1 / 5"));
    EXPECT_FALSE(pane.leftPageBtn->isEnabled());
    EXPECT_TRUE(pane.rightPageBtn->isEnabled());
    const QRgb first = centre();

    // Two quick clicks: only the last page is shown.
    QSignalSpy updated(&pane, &QVHInformationThumbnailViewCtl::imageUpdated);
    pane.rightPageBtn->click();
    pane.rightPageBtn->click();
    ASSERT_TRUE(updated.wait(30000));
    pane.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(pane.imageInfoModel()->curPage, 2);
    EXPECT_EQ(pane.pageInfoLabel->text(), QStringLiteral("3 / 5"));
    EXPECT_TRUE(pane.leftPageBtn->isEnabled() && pane.rightPageBtn->isEnabled());
    EXPECT_NE(centre(), first);
    const QRgb third = centre();
    EXPECT_TRUE(qGreen(third) > 200 && qRed(third) < 60) << "page 3's green";

    // An unchanged refresh leaves everything as it is, with no loading in between.
    pane.Refresh({collection(5)});
    EXPECT_EQ(pane.showImageType, S::NormalImage);
    EXPECT_EQ(pane.imageInfoModel()->curPage, 2);
    // A changed content keeps its page; with only two pages it starts on the first.
    ASSERT_TRUE(select({collection(5, 0x80000001LL)}));
    EXPECT_EQ(pane.imageInfoModel()->curPage, 2);
    ASSERT_TRUE(select({collection(2)}));
    EXPECT_EQ(pane.imageInfoModel()->curPage, 0);
    EXPECT_EQ(pane.pageInfoLabel->text(), QStringLiteral("1 / 2"));
    pane.rightPageBtn->click();
    ASSERT_TRUE(updated.wait(30000));
    EXPECT_TRUE(pane.leftPageBtn->isEnabled());
    EXPECT_FALSE(pane.rightPageBtn->isEnabled());

    // Never while a box is dragged, in the data-sync view or once the pointer left.
    pane.setDragRecognize(true);
    EXPECT_FALSE(pane.pageNavigator->isVisible());
    pane.setDragRecognize(false);
    EXPECT_TRUE(pane.pageNavigator->isVisible());
    qv::Defaults::standard()->setValue(QLatin1String(MainWindowDefaultsKey::isDataSync), true);
    pane.updatePageNavigatorState();
    EXPECT_FALSE(pane.pageNavigator->isVisible());
    clearModes();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&pane, &leave);
    EXPECT_FALSE(pane.pageNavigator->isVisible());

    // One page: no navigator at all.
    ASSERT_TRUE(select({collection(1)}));
    enter();
    EXPECT_FALSE(pane.pageNavigator->isVisible());

    // Arabic: the locale's digits.
    const QLocale kept;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    ASSERT_TRUE(select({collection(5, 0x80000001LL)}));
    EXPECT_EQ(pane.pageLabelText(), QStringLiteral("\u0661 / \u0665"));
    QLocale::setDefault(kept);
}

TEST_F(PreviewTest, OpeningOnADoubleClick) {
    CommandContext saved = commandContext();
    QStringList alerts;
    bool scanning = false;
    QStringList held;
    commandContext().isScanning = [&] { return scanning; };
    commandContext().askScanToHeld = [&](QStringList& out, bool, int) {
        out = held;
        return CheckAnswer::Granted;
    };
    commandContext().mainWindow = [this]() -> QObject* { return &pane; };
    commandContext().showAlert = [&](QObject*, const QString& message, const QStringList&,
                                     const QList<std::function<void()>>&) { alerts << message; };
    QList<QVariantList> opened;
    auto observer = qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("PreviewOpenFiles"), nullptr,
        [&](const qv::Notification& n) { opened << n.userInfo.value(QStringLiteral("object")).toList(); });

    ASSERT_TRUE(select({file("a.jpg")}));
    QTest::mouseDClick(pane.imageView, Qt::LeftButton, {}, QPoint(150, 200));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().toMap().value("contentId"), "c1");

    // Held by a scan-to application: the alert instead.
    scanning = true;
    held = {QStringLiteral("c1")};
    QTest::mouseDClick(pane.imageView, Qt::LeftButton, {}, QPoint(150, 200));
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first(), routesLocalizer()(QStringLiteral("IDS_Scan_Edit_Failed")));

    // Two contents open nothing.
    scanning = false;
    ASSERT_TRUE(select({file("a.jpg"), file("b.jpg", 2, "c2")}));
    pane.openFiles();
    EXPECT_EQ(opened.size(), 1);
    qv::NotificationCenter::defaultCenter().removeObserver(observer);
    setCommandContext(saved);
}

TEST_F(PreviewTest, WhereABoxMayBeDrawnAndItsMenus) {
    ASSERT_TRUE(select({collection(2)}));
    EXPECT_TRUE(pane.isRecognition());
    struct Case {
        const char* name;
        QString key;
        QVariant value;
    };
    // Trash, unfinished work, syncing: no box.
    for (const Case& c : QList<Case>{{"in the trash", "isInTrash", true},
                                     {"work not finished", "processStatus", qint64(0x80000040LL)},
                                     {"syncing", "reserveInteger1", 1}}) {
        QVariantMap content = collection(2);
        content.insert(c.key, c.value);
        content.insert("contentId", QString::fromLatin1(c.name));
        ASSERT_TRUE(select({content})) << c.name;
        EXPECT_FALSE(pane.isRecognition()) << c.name;
    }
    // A JPEG of another program, and the data-sync view: none either.
    QVariantMap foreign = file("a.jpg", 2, "f");
    foreign.insert("docType", 3);
    foreign.insert("processStatus", qint64(0x80000000LL));
    foreign.insert("isInTrash", false);
    ASSERT_TRUE(select({foreign}));
    EXPECT_FALSE(pane.isRecognition());

    // The card menu: twelve fields, name first.
    ASSERT_TRUE(select({collection(2)}));
    std::unique_ptr<QMenu> card(pane.getRecognitionMeun());
    ASSERT_TRUE(card);
    ASSERT_EQ(card->actions().size(), 12);
    EXPECT_EQ(card->actions().first()->data().toInt(), 0);
    EXPECT_EQ(card->actions().last()->data().toInt(), 11);

    // Receipts: 8 fields; with invoices 12 for an invoice, 10 for a receipt, also without a status.
    int shown = 0;
    auto tagsOf = [&](QVariantMap content) {
        content.insert("contentId", QStringLiteral("r%1").arg(++shown));
        EXPECT_TRUE(select({content}));
        std::unique_ptr<QMenu> menu(pane.getRecognitionMeun());
        QList<int> tags;
        if (menu)
            for (QAction* a : menu->actions())
                tags << a->data().toInt();
        return tags;
    };
    QVariantMap receipt = collection(2);
    receipt.insert("docType", 4);
    const auto kept = QVHInformationThumbnailViewCtl::isCondorEZRAdd();
    bool invoices = false;
    QVHInformationThumbnailViewCtl::isCondorEZRAdd() = [&] { return invoices; };
    EXPECT_EQ(tagsOf(receipt), (QList<int>{12, 13, 14, 15, 16, 17, 18, 19}));
    invoices = true;
    receipt.insert("reserveInteger0", 1);
    EXPECT_EQ(tagsOf(receipt), (QList<int>{12, 13, 20, 22, 23, 14, 15, 16, 17, 21, 18, 19}));
    receipt.insert("reserveInteger0", 0);
    EXPECT_EQ(tagsOf(receipt).size(), 10);
    receipt.remove("reserveInteger0");
    EXPECT_EQ(tagsOf(receipt).size(), 10);
    QVHInformationThumbnailViewCtl::isCondorEZRAdd() = kept;

    EXPECT_EQ(recognitionItemKey(1), QStringLiteral("company"));
    EXPECT_EQ(recognitionItemKey(24), std::nullopt);
}

namespace {

template <class F> F fakeFunction(const char* file, const char* name) {
    void* handle =
        ::dlopen((QStringLiteral(QV_REGIONOCR_FAKES_DIR "/") + QLatin1String(file)).toUtf8().constData(),
                 RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << ::dlerror();
    auto f = handle ? reinterpret_cast<F>(::dlsym(handle, name)) : nullptr;
    EXPECT_NE(f, nullptr) << name;
    return f;
}

} // namespace

// A box on a card page read through the region controller (against the stand-in framework) into the
// company: the panes hear which field is read, the pane is masked meanwhile, and the value is stored
// as read from an area. An answer for a page the user has left is dropped.
TEST_F(PreviewTest, ABoxIsReadIntoTheChosenField) {
    ::setenv("QV_LIBRARY_DIR", QV_REGIONOCR_FAKES_DIR, 1);
    const auto reset = fakeFunction<FakeImgFrmwkResetFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_Reset");
    const auto addLine = fakeFunction<FakeImgFrmwkAddLineFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_AddLine");
    const auto lastCall =
        fakeFunction<FakeImgFrmwkLastCallFn>("libQvSvcImgFrmwk.so", "FakeImgFrmwk_LastCall");
    ASSERT_TRUE(reset && addLine && lastCall);
    reset();
    const QList<uint> company = QStringLiteral("Quelt Works").toUcs4();
    addLine(0, 1, reinterpret_cast<const uint32_t*>(company.constData()), int32_t(company.size()),
            int32_t(company.size()));

    QList<QVariantMap> states;
    auto observer = qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("RecognizeState"), nullptr, [&](const qv::Notification& n) { states << n.userInfo; });
    QList<std::pair<QStringList, QVariantMap>> edits;
    const auto sender = QVHInformationThumbnailViewCtl::regionEditSender();
    QVHInformationThumbnailViewCtl::regionEditSender() = [&](const QStringList& ids,
                                                             const QVariantMap& meta) {
        edits.append({ids, meta});
    };

    ASSERT_TRUE(select({collection(2)}));
    ASSERT_TRUE(pane.isRecognition());
    QVHInfoImageView* view = pane.imageView;
    const QRect image = *view->currentImageRect();
    drag(view, image.topLeft() + QPoint(2, 2), image.center());
    ASSERT_TRUE(view->shownMenu());
    const std::optional<QRect> region = view->draggingRect();
    ASSERT_TRUE(region);
    QAction* chosen = nullptr;
    for (QAction* a : view->shownMenu()->actions())
        if (a->data().toInt() == 1) chosen = a;
    ASSERT_TRUE(chosen);
    QSignalSpy ended(&pane, &QVHInformationThumbnailViewCtl::recognitionEnded);
    view->shownMenu()->hide();
    chosen->trigger();
    // Masked while it runs, the window under the busy sheet; a second box cannot be drawn meanwhile.
    ASSERT_TRUE(qvhMaskView(&pane));
    EXPECT_NE(QVHSpinProgressIndicator::shared().currentToken(&pane), 0u);
    EXPECT_FALSE(pane.isRecognition());
    ASSERT_TRUE(ended.count() > 0 || ended.wait(30000));
    EXPECT_FALSE(qvhMaskView(&pane));
    EXPECT_EQ(QVHSpinProgressIndicator::shared().currentToken(&pane), 0u);

    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[0].value("object").toLongLong(), 3);
    EXPECT_EQ(states[0].value("isRecognizing"), true);
    EXPECT_EQ(states[0].value("itemKey"), "company");
    EXPECT_EQ(states[1].value("isRecognizing"), false);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0].first, QStringList{"x-qvstore://s/Content/card"});
    EXPECT_EQ(edits[0].second.value("BusinessCard").toMap().value("company"), "Quelt Works");
    FakeAreaCall call{};
    lastCall(&call);
    EXPECT_EQ(QString::fromUtf8(call.path), dir.filePath("p0.jpg"));
    EXPECT_EQ(call.pageNo, 0);
    EXPECT_EQ(call.left, region->left());
    EXPECT_EQ(call.top, region->top());

    // The user turns the page before the answer comes: nothing is stored.
    drag(view, image.topLeft() + QPoint(2, 2), image.center());
    ASSERT_TRUE(view->shownMenu());
    view->shownMenu()->hide();
    pane.recognitionAction(1);
    pane.rightBtnAction();
    ASSERT_TRUE(ended.count() > 1 || ended.wait(30000));
    EXPECT_EQ(edits.size(), 1);
    EXPECT_FALSE(qvhMaskView(&pane));

    // Page 3 of the suite's PDF is sent as page 3; the OCR language 9999 takes the card's default of
    // the home settings.
    qv::Defaults home{QString::fromLatin1(kHomeSettingsSuite)};
    home.setValue(QStringLiteral("Common"), QVariantMap{{"OCRLang", QVariantMap{{"Card", 7}}}});
    EXPECT_EQ(QVHInformationThumbnailViewCtl::getLocalLangCodeByDocType(3), 7);
    EXPECT_EQ(QVHInformationThumbnailViewCtl::getLocalLangCodeByDocType(4), std::nullopt);
    ASSERT_TRUE(writeSuitePdf(dir.filePath("three.pdf"), 3));
    QVariantMap pdf = file("three.pdf", 1, "pdf");
    pdf.insert("docType", 3);
    pdf.insert("totalPages", 3);
    pdf.insert("ocrLanguage", "9999");
    pdf.insert("processStatus", qint64(0x80000000LL));
    pdf.insert("isInTrash", false);
    ASSERT_TRUE(select({pdf}));
    for (int turn = 0; turn < 2; ++turn) {
        QSignalSpy shown(&pane, &QVHInformationThumbnailViewCtl::imageUpdated);
        pane.rightBtnAction();
        ASSERT_TRUE(shown.wait(30000));
    }
    ASSERT_TRUE(pane.isRecognition());
    const QRect pdfImage = *view->currentImageRect();
    drag(view, pdfImage.topLeft() + QPoint(2, 2), pdfImage.center());
    ASSERT_TRUE(view->shownMenu());
    view->shownMenu()->hide();
    pane.recognitionAction(1);
    ASSERT_TRUE(ended.count() > 2 || ended.wait(30000));
    FakeAreaCall onPage3{};
    lastCall(&onPage3);
    EXPECT_EQ(onPage3.pageNo, 3);
    QVHOcrPageInfo byDefault;
    byDefault.docType = qv::db::DocType::bussinessCard;
    byDefault.path = dir.filePath("three.pdf");
    byDefault.pageNo = 3;
    byDefault.whichItem = qv::db::ItemKey::companyKey;
    byDefault.recognizeRect = QRectF(10, 10, 50, 50);
    byDefault.ocrLanguage = 7;
    QVHOcrController::_reRecognizeDetails(byDefault);
    FakeAreaCall direct{};
    lastCall(&direct);
    EXPECT_EQ(onPage3.ocrLanguage, direct.ocrLanguage);
    home.remove(QStringLiteral("Common"));

    QVHInformationThumbnailViewCtl::regionEditSender() = sender;
    qv::NotificationCenter::defaultCenter().removeObserver(observer);
}
