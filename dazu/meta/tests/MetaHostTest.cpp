// The meta-information panel's host offscreen, driven by scripted selections: which items show, the
// open/closed states per section in the user defaults, the stored preview heights and the divider's
// limits, the floating header while the details scroll, the keyboard chain, and the headers.
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoHeaderVC.h"
#include "dazu/meta/QVHMetaInfoTableBaseVC.h"
#include "dazu/meta/QVHMetaInfoVC.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/Helpers/QVHMaskView.h"
#include "qv/defaults/Defaults.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace qv::dazu;
using Id = QVHMetaInfoVC::StoryboardId;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumeta_host_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
QApplication* const kApp = app();

qv::Defaults* defaults() {
    return qv::Defaults::standard();
}

bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QVariantMap content(qint64 type, int n = 1) {
    return {{"docType", type}, {"objectId", QStringLiteral("x-qvstore://s/Content/p%1").arg(n)}};
}

void select(const QVariantList& files) {
    qv::NotificationCenter::defaultCenter().post(QStringLiteral("MetaViewUpdate"), nullptr,
                                                 {{"object", files}});
}

// The window: a content view beside the panel.
struct Window {
    QWidget window;
    QLineEdit* contentView = new QLineEdit(&window);
    QVHMetaInfoVC* host = new QVHMetaInfoVC(&window);
    explicit Window(int height = 700) {
        window.resize(520, height);
        contentView->setGeometry(0, 0, 200, 20);
        host->setGeometry(200, 0, 320, height);
        host->contentViewProvider = [this] { return contentView; };
        window.show();
        QCoreApplication::processEvents();
    }
    QVHMetaInfoStackItemContainer* item(Id id) { return host->body(id)->stackItemContainer(); }
    QWidget* header(Id id) { return item(id)->header->viewController(); }
    bool shown(Id id) { return !header(id)->isHidden() && !host->body(id)->isHidden(); }
    double divider() { return host->metaInfoSplitView->dividerPosition(); }
    void click(Id id) { item(id)->header->discloseButton()->click(); }
    bool settled() {
        if (host->metaInfoSplitView->isAnimating()) return false;
        for (auto& [id, body] : host->vcs)
            if (body->isAnimatingHeight()) return false;
        return true;
    }
};

class MetaHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {"MetaInfoPreviewHeight", "metaview_doctypeitem", "Basic Information", "View",
                                "Label Information", "isDataSync"})
            defaults()->remove(QLatin1String(key));
        QVHMetaInfoVC::bodyFactory() = standIns;
    }
    static inline std::function<QVHMetaInfoBodyBaseVC*(Id)> standIns = QVHMetaInfoVC::bodyFactory();
};

constexpr Id kAll[] = {Id::previewVC,   Id::baseInfoVC,    Id::docInfoVC, Id::cardInfoVC,
                       Id::photoInfoVC, Id::receiptInfoVC, Id::TagInfoVC};

} // namespace

TEST_F(MetaHostTest, StartsHiddenUnderTheMaskAndComposesSelections) {
    Window w;
    for (Id id : kAll)
        EXPECT_FALSE(w.shown(id)) << QVHMetaInfoVC::rawValue(id).toStdString();
    auto* mask = qvhMaskView(w.host);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->text.value_or(QString()), QStringLiteral("IDS_Meta_NofileSelected"));
    EXPECT_EQ(mask->geometry(), w.host->rect());
    EXPECT_EQ(w.divider(), 250);
    EXPECT_EQ(QVHMetaInfoVC::storyboardId(QStringLiteral("MetaInfo_ReceiptVC")), Id::receiptInfoVC);
    EXPECT_EQ(QVHMetaInfoVC::storyboardId(QStringLiteral("MetaInfo_Receipt")), std::nullopt);

    // One receipt: preview, basic information, the receipt pane and tags, in this order; no mask.
    select({content(4)});
    EXPECT_FALSE(qvhMaskView(w.host));
    for (Id id : kAll)
        EXPECT_EQ(w.shown(id), id == Id::previewVC || id == Id::baseInfoVC || id == Id::receiptInfoVC ||
                                   id == Id::TagInfoVC)
            << QVHMetaInfoVC::rawValue(id).toStdString();
    EXPECT_EQ(w.host->docType, 4);
    EXPECT_EQ(w.host->currentContentType(), 4);

    // A document and a photo: preview and basic information only, no type.
    select({content(1, 1), content(2, 2)});
    for (Id id : kAll)
        EXPECT_EQ(w.shown(id), id == Id::previewVC || id == Id::baseInfoVC)
            << QVHMetaInfoVC::rawValue(id).toStdString();
    EXPECT_EQ(w.host->docType, -1);
    EXPECT_EQ(w.divider(), 250);

    // Nothing, or something that is no array of contents, brings the mask back and hides everything.
    for (const QVariant& nothing : {QVariant(QVariantList()), QVariant(QStringLiteral("x")),
                                    QVariant(QVariantList{QStringLiteral("x")})}) {
        select({content(1)});
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("MetaViewUpdate"), nullptr,
                                                     {{"object", nothing}});
        EXPECT_TRUE(qvhMaskView(w.host));
        for (Id id : kAll)
            EXPECT_FALSE(w.shown(id));
        EXPECT_TRUE(w.host->_currentfiles.isEmpty());
    }
}

TEST_F(MetaHostTest, TypePanesShareTheirStateAndMixedSelectionsStoreNothing) {
    Window w;
    int updates = 0;
    w.host->dataDidUpdateHandler = [&] { ++updates; };
    select({content(1)});
    EXPECT_EQ(updates, 1);
    w.click(Id::docInfoVC);
    ASSERT_TRUE(waitUntil([&] { return w.settled(); }));
    EXPECT_EQ(defaults()->value(QStringLiteral("metaview_doctypeitem")), QVariant(1));
    EXPECT_EQ(w.host->body(Id::docInfoVC)->height(), 0);

    // The receipt pane reads the same section: it opens closed.
    select({content(4)});
    EXPECT_EQ(w.item(Id::receiptInfoVC)->state, DisclosureState::closed);
    EXPECT_EQ(w.host->body(Id::receiptInfoVC)->height(), 0);
    EXPECT_FALSE(w.item(Id::receiptInfoVC)->header->discloseButton()->isChecked());

    // Closing basic information with one document stores 1; with a mixed selection only the button
    // changes.
    select({content(1)});
    w.click(Id::baseInfoVC);
    ASSERT_TRUE(waitUntil([&] { return w.settled(); }));
    EXPECT_EQ(defaults()->value(QStringLiteral("Basic Information")), QVariant(1));
    defaults()->remove(QStringLiteral("Basic Information"));
    defaults()->remove(QStringLiteral("MetaInfoPreviewHeight"));
    select({content(1, 1), content(2, 2)});
    EXPECT_FALSE(defaults()->contains(QStringLiteral("MetaInfoPreviewHeight")));
    EXPECT_EQ(w.item(Id::baseInfoVC)->state, DisclosureState::open); // no state read for no type
    w.click(Id::baseInfoVC);
    ASSERT_TRUE(waitUntil([&] { return w.settled(); }));
    EXPECT_FALSE(w.item(Id::baseInfoVC)->header->discloseButton()->isChecked());
    EXPECT_FALSE(defaults()->contains(QStringLiteral("Basic Information")));

    // The tag pane's height: a closed pane keeps its visible height and opens at the new one.
    auto* tags = qobject_cast<QVHTagInfoViewCtl*>(w.host->body(Id::TagInfoVC));
    ASSERT_TRUE(tags);
    w.click(Id::TagInfoVC);
    ASSERT_TRUE(waitUntil([&] { return w.settled(); }));
    tags->adjustConstraint(100);
    EXPECT_EQ(tags->height(), 0);
    w.click(Id::TagInfoVC);
    ASSERT_TRUE(waitUntil([&] { return w.settled(); }));
    EXPECT_EQ(tags->height(), 100);
    tags->adjustConstraint(60);
    EXPECT_EQ(tags->height(), 60);

    // A stored value other than the integer 1 counts as open.
    defaults()->setValue(QStringLiteral("metaview_doctypeitem"), QStringLiteral("1"));
    select({content(3)});
    EXPECT_EQ(w.item(Id::cardInfoVC)->state, DisclosureState::open);
}

TEST_F(MetaHostTest, PreviewHeightsPerTypeAndTheDividersLimits) {
    Window w;
    select({content(1)});
    w.host->metaInfoSplitView->setPosition(400, false);
    ASSERT_EQ(w.divider(), 400);
    EXPECT_EQ(MetaInfoDefaults::getPreviewHeight(1), 400);

    // Closing keeps the header only and remembers 400; a drag cannot open it.
    w.click(Id::previewVC);
    ASSERT_TRUE(waitUntil([&] { return w.settled(); }));
    EXPECT_EQ(w.item(Id::previewVC)->state, DisclosureState::closed);
    EXPECT_EQ(w.divider(), QVHMetaInfoHeaderVC::kHeight);
    EXPECT_EQ(defaults()->value(QStringLiteral("View")), QVariant(1));
    w.host->metaInfoSplitView->dividerDragged(320, 1);
    EXPECT_EQ(w.divider(), QVHMetaInfoHeaderVC::kHeight);
    EXPECT_EQ(MetaInfoDefaults::getPreviewHeight(1), 400);

    w.click(Id::previewVC);
    ASSERT_TRUE(
        waitUntil([&] { return w.settled() && w.item(Id::previewVC)->state == DisclosureState::open; }));
    EXPECT_EQ(w.divider(), 400);

    // Open, a drag stays between 250 and 106 above the bottom.
    w.host->metaInfoSplitView->dividerDragged(100, 1);
    EXPECT_EQ(w.divider(), 250);
    w.host->metaInfoSplitView->dividerDragged(690, 1);
    EXPECT_EQ(w.divider(), 700 - 1 - 106);

    // Stored heights below 250 count as 250; mistyped entries as absent.
    MetaInfoDefaults::setPreviewHeight(100, 2);
    EXPECT_EQ(defaults()->value(QStringLiteral("MetaInfoPreviewHeight")).toMap().value("2").toDouble(), 250);
    defaults()->setValue(QStringLiteral("MetaInfoPreviewHeight"), QVariantMap{{"3", QStringLiteral("500")}});
    EXPECT_EQ(MetaInfoDefaults::getPreviewHeight(3), 250);
    EXPECT_EQ(MetaInfoDefaults::getPreviewHeight(std::nullopt), 250);

    // A smaller window keeps 106 points of details below the divider.
    w.host->metaInfoSplitView->setPosition(500, false);
    w.host->resize(320, 450);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.divider(), 450 - 1 - 106);
    EXPECT_GE(w.host->detailsScrollView->height(), 106);
}

namespace {
// Stand-ins with tall bodies, so that the details scroll well past each item.
QVHMetaInfoBodyBaseVC* tallBodies(Id id) {
    if (id == Id::previewVC) return new QVHInformationThumbnailViewCtl;
    const QString section = id == Id::baseInfoVC  ? QStringLiteral("Basic Information")
                            : id == Id::TagInfoVC ? QStringLiteral("Label Information")
                                                  : QStringLiteral("metaview_doctypeitem");
    return new QVHMetaInfoStandInBodyVC(QVHMetaInfoVC::rawValue(id), section,
                                        {{QStringLiteral("row"), {}, false}},
                                        id == Id::TagInfoVC ? 600 : 300);
}
} // namespace

TEST_F(MetaHostTest, TheHeaderScrolledPastFloatsAtTheTop) {
    QVHMetaInfoVC::bodyFactory() = tallBodies;
    Window w(600);
    select({content(4)});
    QCoreApplication::processEvents();
    QScrollBar* bar = w.host->detailsScrollView->verticalScrollBar();
    QWidget* receiptHeader = w.header(Id::receiptInfoVC);
    QWidget* receipt = w.host->body(Id::receiptInfoVC);
    ASSERT_EQ(receiptHeader->y(), 30 + 300);
    QVHMetaInfoStackItemHeader* floating = w.item(Id::receiptInfoVC)->floatingHeader;
    ASSERT_TRUE(floating);

    // Tabbing onto a show/hide button scrolls its header into view.
    w.window.activateWindow();
    QCoreApplication::processEvents();
    w.item(Id::TagInfoVC)->header->discloseButton()->setFocus(Qt::TabFocusReason);
    QWidget* tagHeader = w.header(Id::TagInfoVC);
    ASSERT_TRUE(waitUntil([&] {
        return bar->value() <= tagHeader->y() &&
               bar->value() + w.host->detailsScrollView->viewport()->height() >=
                   tagHeader->y() + tagHeader->height();
    }));
    bar->setValue(0);

    bar->setValue(receiptHeader->y() + 5);
    EXPECT_TRUE(floating->isFloating());
    EXPECT_EQ(floating->viewController()->parentWidget(), w.host->detailsScrollView);
    EXPECT_EQ(floating->viewController()->width(), w.host->detailsScrollView->viewport()->width());
    EXPECT_EQ(w.host->vcContainsFloatingHeader(w.host->stackDetailsVCs()), receipt);

    // The copy's button closes and opens the receipt pane like the real header.
    floating->discloseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return w.settled(); }));
    EXPECT_EQ(w.item(Id::receiptInfoVC)->state, DisclosureState::closed);
    EXPECT_FALSE(floating->discloseButton()->isChecked());
    floating->discloseButton()->click();
    ASSERT_TRUE(waitUntil([&] { return w.settled(); }));
    EXPECT_EQ(w.item(Id::receiptInfoVC)->state, DisclosureState::open);
    QCoreApplication::processEvents();

    // The body scrolled past: gone; back into the body: again; the real header back: gone.
    bar->setValue(receipt->y() + receipt->height() - 20);
    EXPECT_FALSE(floating->isFloating());
    EXPECT_EQ(floating->viewController()->parentWidget(), nullptr);
    bar->setValue(receiptHeader->y() + 40);
    EXPECT_TRUE(floating->isFloating());
    bar->setValue(receiptHeader->y() - 10);
    EXPECT_FALSE(floating->isFloating());

    // A hidden item's copy goes at the next scroll.
    bar->setValue(receiptHeader->y() + 40);
    ASSERT_TRUE(floating->isFloating());
    select({content(1)});
    ASSERT_TRUE(waitUntil([&] { return !floating->isFloating(); }));
    w.host->removeFloatingView();
}

TEST_F(MetaHostTest, TabRunsThroughPreviewHeadersAndBodiesInOneRebuildPerTurn) {
    Window w;
    // The views that take Tab from `from` on, as the chain has them, up to and including `to`.
    auto tabsFrom = [](QWidget* from, QWidget* to) {
        QWidgetList views{from};
        for (QWidget* next = from->nextInFocusChain(); next != from && views.last() != to;
             next = next->nextInFocusChain())
            if (next->focusPolicy() & Qt::TabFocus) views << next;
        return views;
    };
    auto fields = [](QWidget* body) {
        QWidgetList views;
        for (QWidget* field : body->findChildren<QWidget*>())
            if ((qobject_cast<QLineEdit*>(field) || qobject_cast<QVHBasicInfoDoctypePopup*>(field) ||
                 qobject_cast<QAbstractSpinBox*>(field) || qobject_cast<QPlainTextEdit*>(field)) &&
                (field->focusPolicy() & Qt::TabFocus))
                views << field;
        return views;
    };
    // Before a selection the basic pane has no rows, so nothing of it takes Tab.
    w.host->modifyKeyViewChain();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fields(w.host->body(Id::baseInfoVC)).isEmpty());

    select({content(4)});
    const int before = w.host->keyViewChainRebuilds();
    for (int i = 0; i < 5; ++i)
        w.host->modifyKeyViewChain();
    w.host->detailsScrollView->verticalScrollBar()->setValue(3);
    w.host->stackDetails->updateGeometry();
    QCoreApplication::processEvents();
    // Replaced cells go on the event loop's next turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.host->keyViewChainRebuilds(), before + 1);

    QWidgetList expected{w.host->previewVC()->imageView, w.host->detailsScrollView};
    for (Id id :
         {Id::baseInfoVC, Id::docInfoVC, Id::cardInfoVC, Id::photoInfoVC, Id::receiptInfoVC, Id::TagInfoVC})
        expected << w.header(id) << w.item(id)->header->discloseButton() << fields(w.host->body(id));
    expected << w.contentView;
    const QWidgetList tabbed = tabsFrom(w.host->previewVC()->imageView, w.contentView);
    auto names = [](const QWidgetList& list) {
        std::string out;
        for (QWidget* v : list)
            out += std::string(v->metaObject()->className()) + " ";
        return out;
    };
    EXPECT_EQ(tabbed, expected) << names(tabbed) << "\n" << names(expected);

    // Real Tab presses skip the hidden items: receipt header, its button, its first field.
    w.window.activateWindow();
    w.header(Id::receiptInfoVC)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == w.header(Id::receiptInfoVC); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.item(Id::receiptInfoVC)->header->discloseButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(w.host->body(Id::receiptInfoVC)->isAncestorOf(QApplication::focusWidget()));
}

// A header whose text the string table lacks is drawn without a title; the program goes on.
TEST_F(MetaHostTest, AHeaderWithoutItsTextIsMadeWithAnEmptyTitle) {
    QVHMetaInfoHeaderVC header(QString(), QStringLiteral("basicInfoVC"));
    EXPECT_TRUE(header.headerTextField->text().isEmpty());
    EXPECT_EQ(header.height(), QVHMetaInfoHeaderVC::kHeight);
}

TEST_F(MetaHostTest, HeadersRecolourTogetherAndTheFloatingViewPlacesItsText) {
    Window w;
    select({content(4)});
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(50, 52, 54));
    dark.setColor(QPalette::WindowText, Qt::white);
    QApplication::setPalette(dark);
    QCoreApplication::processEvents();
    for (Id id : kAll)
        EXPECT_EQ(static_cast<QVHMetaInfoHeaderVC*>(w.header(id))->backgroundColor(), QColor(46, 48, 51));
    QApplication::setPalette(light);
    QCoreApplication::processEvents();
    for (Id id : kAll)
        EXPECT_EQ(static_cast<QVHMetaInfoHeaderVC*>(w.header(id))->backgroundColor(), QColor(225, 225, 225));

    // The preview header's zoom buttons: tooltips, state changes, actions reaching the preview.
    auto* preview = static_cast<QVHMetaInfoHeaderPreviewVC*>(w.header(Id::previewVC));
    EXPECT_EQ(preview->zoomToFit->toolTip(), QStringLiteral("IDS_Meta_ImgButton_FullDisPlay"));
    w.host->previewVC()->updateZoomButtonState(false, true);
    w.host->previewVC()->updateZoomButtonState(std::nullopt, std::nullopt);
    EXPECT_FALSE(preview->zoomToFit->isEnabled());
    EXPECT_TRUE(preview->zoomToFitWidth->isEnabled());
    // Without a page on screen the zoom changes nothing, and the fit box's buttons say so.
    ASSERT_TRUE(preview->zoomButtons);
    EXPECT_EQ(preview->zoomButtons->_btnHVjuest, preview->zoomToFit);
    EXPECT_EQ(preview->zoomButtons->_btnHjuest, preview->zoomToFitWidth);
    preview->zoomToFitWidth->click();
    EXPECT_FALSE(w.host->previewVC()->EqualWidthModel);
    EXPECT_FALSE(preview->zoomToFit->isEnabled());
    EXPECT_FALSE(preview->zoomToFitWidth->isEnabled());
    // The box lies at the header's trailing end, before the show/hide button, in its colour.
    EXPECT_EQ(preview->zoomButtons->background, preview->backgroundColor());
    EXPECT_EQ(preview->zoomButtons->geometry().right() + 1,
              preview->width() - preview->showHideButton->width() - 10);

    QVHFloatingHeaderView view;
    view.resize(200, 30);
    EXPECT_EQ(view.textRect(), std::nullopt);
    view.text = QStringLiteral("Receipt");
    const QRectF centred = *view.textRect();
    EXPECT_LE(std::abs(centred.left() - (200 - centred.right())), 1.0);
    EXPECT_EQ(centred.left(), std::floor(centred.left()));
    EXPECT_LE(std::abs(centred.top() - (30 - centred.bottom())), 1.0);
    view.leftX = 12;
    EXPECT_EQ(view.textRect()->left(), 12);
    EXPECT_EQ(view.textRect()->top(), centred.top());
}

// Every pane's table lies in its table scroll view: a vertical wheel over it scrolls the panel, a
// horizontal one does not; the panel is its outer view and tells once when a resize of it ends.
TEST_F(MetaHostTest, TablesLieInTheirScrollViewsAndTheEndOfAResizeIsTold) {
    Window w(420);
    select({content(4)});
    auto* pane = qobject_cast<QVHMetaInfoTableBaseVC*>(w.host->body(Id::receiptInfoVC));
    ASSERT_TRUE(pane);
    ASSERT_TRUE(waitUntil([&] { return w.shown(Id::receiptInfoVC) && w.settled(); }));
    ASSERT_TRUE(pane->tableScrollView);
    EXPECT_EQ(pane->tableScrollView->widget(), pane->tableView);
    for (Id id : {Id::baseInfoVC, Id::receiptInfoVC})
        EXPECT_TRUE(qobject_cast<QVHMetaInfoTableBaseVC*>(w.host->body(id))->tableScrollView->isVisible());
    QScrollBar* panel = w.host->detailsScrollView->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return panel->maximum() > 0; })) << w.host->stackDetails->height();
    panel->setValue(0);
    QWidget* viewport = pane->tableScrollView->viewport();
    const QPointF at(viewport->width() / 2.0, 4);
    auto wheel = [&](QPoint delta) {
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };
    wheel(QPoint(-120, 0));
    EXPECT_EQ(panel->value(), 0);
    wheel(QPoint(0, -120));
    EXPECT_GT(panel->value(), 0);

    int told = 0;
    auto& centre = qv::NotificationCenter::defaultCenter();
    const auto token = centre.addObserver(QStringLiteral("UpdateInformationDisplay"), nullptr,
                                          [&](const qv::Notification&) { ++told; });
    EXPECT_TRUE(qobject_cast<QVHMetaInfoView*>(w.host));
    for (int h = 400; h > 380; --h)
        w.host->resize(320, h);
    ASSERT_TRUE(waitUntil([&] { return told >= 1; }));
    QTest::qWait(2 * QVHMetaInfoView::kResizeEndMs);
    EXPECT_EQ(told, 1);
    centre.removeObserver(token);
}
