// The collection view's own commands offscreen: the Space test, the selection and rectangle sent
// to the preview panel, the type button hidden when the pointer left its item, the add-tag popover
// placed on its item and kept there, and the preview open after the encrypted-PDF notice.
#include "CollectionTestSupport.h"

#include "dazu/contentlist/QVHCollectionCommands.h"
#include "dazu/contentlist/QVHEventViewCommands.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"

#include "qv/testing/WidgetApp.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>

namespace qv::dazu {
namespace {

using namespace collectiontest;
namespace N = ContentCommandNotification;

struct Posted {
    QString name;
    QVariantMap userInfo;
};

class EventViewCommands : public ::testing::Test {
protected:
    void SetUp() override {
        qv::testing::testApp("qvdazucontentlist_commands_tests");
        QVHContentCommandServices s;
        s.post = [this](const QString& name, const void*, const QVariantMap& info) {
            posted.push_back({name, info});
        };
        s.mainQueueAsync = [this](std::function<void()> block) { queued.push_back(std::move(block)); };
        s.isDataSync = [this] { return dataSync; };
        s.isHasAIOcrContent = [this](const QVariantList&) { return aiRunning; };
        s.scanToHold = [](const QVariantList&) { return CheckAnswer::Granted; };
        s.checkOS1015ContentAccess = [](const QVariantList&) { return true; };
        s.isShowMsgForPreviewOpenPswPdf = [this](const QVariantList&, std::function<void()> confirmed) {
            noticeConfirmed = std::move(confirmed);
            return pswNotice;
        };
        setContentCommandServices(s);
        // Day 5: a, b, c, d; day 1: e.
        ctl = std::make_unique<QVHSummaryDataViewCtl>(env.environment());
        ctl->setDataSource({content("a", "A", 5), content("b", "B", 5), content("c", "C", 5),
                            content("d", "D", 5), content("e", "E", 1)});
        window.setCentralWidget(new QWidget);
        ctl->view()->setParent(window.centralWidget());
        ctl->view()->setGeometry(0, 0, 500, 700);
        window.resize(500, 700);
        window.show();
        view()->placeNow();
        commands = ctl->contentCommands()->eventViewCommands();
        // Nothing selected (the saved selection of an earlier test put back by the reload).
        view()->setSelectionIndexPaths({});
        posted.clear();
        queued.clear(); // the reload's step for the popover, with none open
    }
    void TearDown() override {
        ctl.reset();
        setContentCommandServices({});
    }
    QVHSummaryAndThumbnailEventView* view() { return ctl->eventView(); }
    std::vector<Posted> named(const char* name) const {
        std::vector<Posted> out;
        for (const Posted& p : posted)
            if (p.name == QLatin1String(name)) out.push_back(p);
        return out;
    }
    QStringList previewIds(const Posted& p) const {
        QStringList ids;
        const QVariantMap object = p.userInfo.value(N::object).toMap();
        for (const QVariant& v : object.value(N::previewData).toList())
            ids << v.toMap().value(QLatin1String(K::objectIdKey)).toString();
        return ids;
    }
    // The view made `height` high and scrolled to its top or its end.
    void shrink(int height, bool toEnd = true) {
        window.resize(500, height);
        ctl->view()->setGeometry(0, 0, 500, height);
        ctl->view()->layout()->activate();
        view()->scrollToY(toEnd ? 1e6 : 0);
    }
    QRectF screenFrame(const QVHIndexPath& path) {
        const QVHCollectionItemRenderer* item = view()->visibleItem(path);
        if (!item) return {};
        return QRectF(QPointF(view()->viewport()->mapToGlobal(item->frame.topLeft().toPoint())),
                      item->frame.size());
    }

    // Made before the window member, also when a test runs alone in its program.
    QApplication& app = qv::testing::testApp("qvdazucontentlist_commands_tests");
    ManualEnvironment env;
    QMainWindow window;
    std::unique_ptr<QVHSummaryDataViewCtl> ctl;
    QVHEventViewCommands* commands = nullptr;
    std::vector<Posted> posted;
    std::deque<std::function<void()>> queued;
    bool dataSync = false, aiRunning = false, pswNotice = false;
    std::function<void()> noticeConfirmed;
};

TEST_F(EventViewCommands, SpaceTogglesUnlessControlOrMetaIsHeld) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool toggles;
    };
    for (const Case& c :
         {Case{Qt::Key_Space, Qt::NoModifier, " ", true}, Case{Qt::Key_Space, Qt::ShiftModifier, " ", true},
          Case{Qt::Key_Space, Qt::AltModifier, " ", true},
          Case{Qt::Key_Space, Qt::ShiftModifier | Qt::AltModifier, " ", true},
          Case{Qt::Key_Space, Qt::ControlModifier, " ", false},
          Case{Qt::Key_Space, Qt::MetaModifier, " ", false},
          Case{Qt::Key_Space, Qt::KeypadModifier, " ", false}, Case{Qt::Key_Space, Qt::NoModifier, "", false},
          Case{Qt::Key_A, Qt::NoModifier, "a", false}}) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(QVHEventViewCommands::isEventToTogglePreviewPanel(&event), c.toggles)
            << c.key << " " << int(c.modifiers);
    }
    EXPECT_FALSE(QVHEventViewCommands::isEventToTogglePreviewPanel(nullptr));
}

TEST_F(EventViewCommands, ThePanelGetsTheSelectionInDisplayOrderWithTheFirstItemsRectangle) {
    // Nothing selected: the empty list and the zero rectangle still go out.
    commands->updateTogglePreview();
    ASSERT_EQ(named(N::UpdateTogglePreviewPanel).size(), 1u);
    Posted p = named(N::UpdateTogglePreviewPanel).front();
    EXPECT_TRUE(previewIds(p).isEmpty());
    EXPECT_EQ(p.userInfo.value(N::object).toMap().value(N::rect).toRectF(), QRectF());

    // (1, 0) then (0, 3): sent as (0, 3), (1, 0), with the rectangle of (0, 3); every selection change
    // sends it.
    posted.clear();
    view()->setSelectionIndexPaths({{0, 1}, {3, 0}});
    ASSERT_FALSE(named(N::UpdateTogglePreviewPanel).empty());
    p = named(N::UpdateTogglePreviewPanel).back();
    EXPECT_EQ(previewIds(p), (QStringList{"d", "e"}));
    const QRectF expected = screenFrame({3, 0});
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(p.userInfo.value(N::object).toMap().value(N::rect).toRectF(), expected);

    // The first selected item scrolled out of sight: the zero rectangle, all the contents.
    shrink(160, false);
    ASSERT_EQ(view()->visibleItem({3, 0}), nullptr);
    posted.clear();
    commands->updateTogglePreview();
    p = named(N::UpdateTogglePreviewPanel).front();
    EXPECT_EQ(previewIds(p), (QStringList{"d", "e"}));
    EXPECT_EQ(p.userInfo.value(N::object).toMap().value(N::rect).toRectF(), QRectF());

    // The toggle: nothing in the data-sync view or while AI recognition runs.
    for (bool sync : {true, false}) {
        dataSync = sync;
        aiRunning = !sync;
        posted.clear();
        commands->openTogglePreview();
        EXPECT_TRUE(posted.empty());
    }
    aiRunning = false;
    commands->openTogglePreview();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted.back().name, N::OpenTogglePreviewPanel);

    // An empty data source sends nothing.
    ctl->setDataSource({});
    posted.clear();
    commands->updateTogglePreview();
    EXPECT_TRUE(posted.empty());
}

TEST_F(EventViewCommands, TheTypeButtonHidesOnlyWhenTheEventLiesOutsideTheItem) {
    QVHCollectionItemRenderer* item = view()->visibleItem({0, 0});
    ASSERT_NE(item, nullptr);
    QToolButton button(view()->viewport());
    button.show();
    item->typeChangeBtn = &button;
    auto at = [&](QPointF viewportPoint) {
        const QPointF global = view()->viewport()->mapToGlobal(viewportPoint);
        const QMouseEvent move(QEvent::MouseMove, viewportPoint, global, Qt::NoButton, Qt::NoButton,
                               Qt::NoModifier);
        commands->hideTypeChangeBtn({0, 0}, &move);
    };
    at(item->frame.center());
    EXPECT_TRUE(button.isVisible());
    at(item->frame.topLeft());
    EXPECT_TRUE(button.isVisible());
    // The far edges lie outside.
    at(QPointF(item->frame.right(), item->frame.center().y()));
    EXPECT_FALSE(button.isVisible());
    button.show();
    commands->hideTypeChangeBtn({9, 9}, nullptr); // out of bounds
    EXPECT_TRUE(button.isVisible());
    item->typeChangeBtn = nullptr;
}

TEST_F(EventViewCommands, TheAddTagPopoverIsPlacedOnItsItemAndFollowsIt) {
    // Two or no items: nothing.
    for (const QList<QVHIndexPath>& paths : {QList<QVHIndexPath>{}, QList<QVHIndexPath>{{0, 0}, {1, 0}}}) {
        view()->setSelectionIndexPaths(paths);
        posted.clear();
        commands->addTag();
        EXPECT_TRUE(named(N::AddLabelTokenNotification).empty());
        EXPECT_FALSE(view()->records.isTagViewShow);
    }
    view()->setSelectionIndexPaths({{1, 0}});
    posted.clear();
    commands->addTag();
    ASSERT_EQ(named(N::AddLabelTokenNotification).size(), 1u);
    const QVariantMap info = named(N::AddLabelTokenNotification).front().userInfo;
    QVHCollectionItemRenderer* item = view()->visibleItem({1, 0});
    ASSERT_NE(item, nullptr);
    const QRectF bounds(view()->viewport()->mapTo(window.centralWidget(), item->frame.topLeft().toPoint()),
                        item->frame.size());
    EXPECT_EQ(info.value(N::Bounds).toRectF(), bounds);
    EXPECT_EQ(info.value(N::ContentView).value<QObject*>(), window.centralWidget());
    EXPECT_EQ(info.value(N::LabelView).value<QObject*>(), view());
    EXPECT_TRUE(info.value(N::IsFromFileListView).toBool());
    EXPECT_EQ(info.value(N::fileObjects).toStringList(), QStringList{"b"});
    EXPECT_TRUE(view()->records.isTagViewShow);

    // Moved after a reload that restored the selection: the new place; scrolled out of sight: the
    // zero rectangle.
    posted.clear();
    ctl->reloadServices.moveLabel();
    EXPECT_TRUE(posted.empty());
    ASSERT_EQ(queued.size(), 1u);
    queued.front()();
    queued.clear();
    ASSERT_EQ(named(N::MoveLabelTokenNotification).size(), 1u);
    EXPECT_EQ(named(N::MoveLabelTokenNotification).front().userInfo.value(N::rect).toRectF(), bounds);
    shrink(130);
    ASSERT_EQ(view()->visibleItem({1, 0}), nullptr);
    posted.clear();
    commands->moveLabelToken();
    ASSERT_EQ(named(N::MoveLabelTokenNotification).size(), 1u);
    EXPECT_EQ(named(N::MoveLabelTokenNotification).front().userInfo.value(N::rect).toRectF(), QRectF());

    // A popover closed before the queued block runs: nothing.
    commands->moveLabel();
    view()->records.isTagViewShow = false;
    posted.clear();
    for (auto& block : queued)
        block();
    EXPECT_TRUE(posted.empty());
}

TEST_F(EventViewCommands, OpeningWaitsForTheNoticeAndNothingReachesAGoneView) {
    view()->setSelectionIndexPaths({{0, 1}, {1, 0}});
    posted.clear();
    commands->openFiles();
    ASSERT_EQ(named(N::PreviewOpenFiles).size(), 1u);
    QStringList ids;
    for (const QVariant& v : named(N::PreviewOpenFiles).front().userInfo.value(N::object).toList())
        ids << v.toMap().value(QLatin1String(K::objectIdKey)).toString();
    EXPECT_EQ(ids, (QStringList{"b", "e"}));

    // With the notice: posted, queued, once confirmed.
    pswNotice = true;
    posted.clear();
    commands->openFiles();
    EXPECT_TRUE(posted.empty());
    ASSERT_TRUE(noticeConfirmed);
    noticeConfirmed();
    ASSERT_EQ(queued.size(), 1u);
    queued.front()();
    queued.clear();
    EXPECT_EQ(named(N::PreviewOpenFiles).size(), 1u);

    // Confirmed after the view went away, or its queued block run then: nothing.
    commands->openFiles();
    std::function<void()> late = noticeConfirmed;
    commands->openFiles();
    noticeConfirmed();
    ctl.reset();
    posted.clear();
    late();
    for (auto& block : queued)
        block();
    EXPECT_TRUE(posted.empty());
}

} // namespace
} // namespace qv::dazu
