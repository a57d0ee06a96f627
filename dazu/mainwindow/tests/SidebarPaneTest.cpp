// The sidebar pane and its container offscreen, with stand-in sidebars that count their searches: the
// first start, the switches of the two view modes as the state table gives them (through the
// defaults' change signal), the strip collapsing and expanding around its animation, the width, the
// status bar and the divider through resizes, defaults of the wrong type, and the real document
// sidebar in the pane.
#include "WindowTestSupport.h"
#include "dazu/mainwindow/QVHFolderListViewCtl.h"
#include "dazu/mainwindow/QVHMainWndBottomViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/sidebar/FixedSidebarViewCtl.h"

#include "qv/defaults/Defaults.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSignalBlocker>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

using namespace qv::dazu;
using window_test::standIns;
using window_test::waitUntil;

namespace {

// Widgets can only be built once a QApplication exists, so the fixture's SetUp and the plain test
// at the end both call this first.
QApplication& app() {
    return qv::testing::testApp("qvdazumainwindow_window_tests");
}

qv::Defaults* defaults() {
    return qv::Defaults::standard();
}

// The cast is unchecked, so this is valid only for a kind whose factory came from standIns().
// Tests that put real sidebars in the pane compare class names instead. A kind that has not been
// made yet stays null.
StandInSidebar* standIn(QVHFolderListViewCtl& pane, SidebarKind kind) {
    return static_cast<StandInSidebar*>(pane.sidebar(kind));
}

// A sidebar that was never made counts as zero searches, which lets the state table ask for the
// data-sync count in rows that never show that sidebar.
int searches(QVHFolderListViewCtl& pane, SidebarKind kind) {
    auto* s = standIn(pane, kind);
    return s ? s->searches : 0;
}

// The slot is used without a null check, so the pane must have made its inquiry sidebar before
// this is called.
QWidget* strip(QVHFolderListViewCtl& pane) {
    return pane.sidebar(SidebarKind::inquiry)->view();
}

// Turns a slot into text so that a failed comparison prints which sidebar was shown. It casts like
// standIn and has the same precondition; a null slot gives "none".
const char* kindName(SidebarSlot* slot) {
    if (!slot) return "none";
    switch (static_cast<StandInSidebar*>(slot)->kind) {
    case SidebarKind::document:
        return "document";
    case SidebarKind::cloud:
        return "cloud";
    case SidebarKind::dataSync:
        return "dataSync";
    case SidebarKind::inquiry:
        break;
    }
    return "inquiry";
}

class SidebarPane : public ::testing::Test {
protected:
    // The defaults are one store shared by the tests in this process, so values left by an earlier
    // test are removed first. The strip state and the width get no registered value, so a pane
    // loaded right after this finds them absent and falls back to its own: expanded and 218 wide.
    void SetUp() override {
        app();
        for (const char* k :
             {"isQcloud", "isDataSync", "IsInquirySidebarExpanded", "sidebarViewWidth", "SelectedContens"})
            defaults()->remove(QString::fromLatin1(k));
        defaults()->registerDefaults(
            {{"isQcloud", false}, {"isDataSync", false}, {"SelectedContens", QVariantList()}});
    }
    // The size is set before viewDidLoad and the pane shown after it. The view modes and the strip
    // state are read from the defaults while loading, so a test has to write them before calling
    // this.
    std::unique_ptr<QVHFolderListViewCtl> load(QSize size = {218, 600}) {
        auto pane = std::make_unique<QVHFolderListViewCtl>(standIns());
        pane->resize(size);
        pane->viewDidLoad();
        pane->show();
        return pane;
    }
    // Writes a view mode and waits for the pane to take it in.
    static void write(QVHFolderListViewCtl& pane, const char* key, const QVariant& value) {
        // The flag is set by a change of any key, so nothing else should be written while this
        // waits.
        bool seen = false;
        // Queued, so the flag is set from the event loop and not inside setValue. The pane was
        // connected earlier, so its own handling of the same signal has come first by the time the
        // wait ends.
        auto c = QObject::connect(
            defaults(), &qv::Defaults::valueChanged, &pane, [&](const QString&) { seen = true; },
            Qt::QueuedConnection);
        defaults()->setValue(QString::fromLatin1(key), value);
        EXPECT_TRUE(waitUntil([&] { return seen; }));
        // The lambda refers to the local flag, so it must be disconnected before this function
        // returns; a later write would otherwise set a variable that is gone.
        QObject::disconnect(c);
    }
};

} // namespace

TEST_F(SidebarPane, FirstStartInTheContainer) {
    QVHFolderListAndDataSplitViewCtl container(standIns());
    container.resize(1024, 700);
    container.show();
    QCoreApplication::processEvents();
    QVHFolderListViewCtl& pane = *container.folderListViewCtl();
    EXPECT_STREQ(kindName(pane.shown()), "document");
    EXPECT_EQ(searches(pane, SidebarKind::document), 0);
    EXPECT_EQ(pane.width(), 218);
    // The strip sits at the foot and the document sidebar fills the rest, so the two heights add
    // up to the pane's without a gap or an overlap.
    EXPECT_EQ(strip(pane)->geometry(), QRect(0, pane.height() - 103, 218, 103));
    // The scrolling part is 2 less than the strip, here 101 of 103 and 26 of 28 when collapsed.
    EXPECT_EQ(pane.sidebar(SidebarKind::inquiry)->scrollSidebarView()->height(), 101);
    EXPECT_EQ(pane.shown()->view()->geometry(), QRect(0, 0, 218, pane.height() - 103));
    EXPECT_EQ(pane.sidebar(SidebarKind::cloud), nullptr) << "no sidebar is made before it is needed";

    // The status bar stays 22 high across the foot; the divider is grabbed 5 points either side.
    for (const QSize& size : {QSize(1024, 700), QSize(1400, 900), QSize(700, 400)}) {
        container.resize(size);
        QCoreApplication::processEvents();
        // At 700 by 400, for example, the splitter is 378 high and the status bar starts at y 378.
        EXPECT_EQ(container.bottomViewCtl()->geometry(), QRect(0, size.height() - 22, size.width(), 22));
        EXPECT_EQ(container.SideBarDataSplitView->geometry(), QRect(0, 0, size.width(), size.height() - 22));
    }
    EXPECT_EQ(container.SideBarDataSplitView->handleWidth(), 11);
    EXPECT_EQ(QVHFolderListAndDataSplitViewCtl::effectiveRect(QRect(218, 0, 1, 500)), QRect(213, 0, 11, 500));
    const QSplitterHandle* handle = container.SideBarDataSplitView->handle(1);
    EXPECT_EQ(handle->width(), 11);
    // QRect::right() is left + width - 1, the last column inside the pane, so the + 1 gives the
    // column where the handle has to begin.
    EXPECT_EQ(handle->geometry().left(), pane.geometry().right() + 1);

    // The width is kept when the pane's view goes.
    container.SideBarDataSplitView->setSizes({300, 700});
    // Called by hand, since the container is still on screen. It stores the width under the key
    // from which a new container takes its starting width.
    pane.viewWillDisappear();
    EXPECT_EQ(defaults()->integerValue("sidebarViewWidth"), 300);
}

TEST_F(SidebarPane, SwitchesFollowTheStateTable) {
    struct Case {
        const char* name;
        bool qcloud, dataSync; // at load
        // Null in the rows that only test loading; nothing is written then and otherAfter is not
        // used.
        const char* key;       // then written
        bool value;
        bool otherAfter; // the other mode's value, written before the change
        const char* shown;
        // Counted from the making of the pane, load included. Data-sync searches whenever it comes
        // to be shown, even at load; the document sidebar searches only when the pane returns to
        // it.
        int documentSearches, dataSyncSearches;
        // The stored selection is emptied just in the rows where the data-sync sidebar was shown
        // and gives way to another. qcloudNow follows the sidebar on show and not the stored
        // value: in "data-sync from cloud" isQcloud is still true, yet false is expected.
        bool emptied, qcloudNow;
    };
    // The mode that is switched on wins. When one is switched off, the other's value decides:
    // "cloud left for data-sync" loads cloud, sets isDataSync quietly, then writes isQcloud false
    // and ends on data-sync with one search. "data-sync left, cloud already shown" writes the
    // false that isDataSync already holds, so it relies on the change signal being sent for an
    // equal value too.
    const Case cases[] = {
        {"load cloud", true, false, nullptr, false, false, "cloud", 0, 0, false, true},
        {"load data-sync", false, true, nullptr, false, false, "dataSync", 0, 1, false, false},
        {"load document", false, false, nullptr, false, false, "document", 0, 0, false, false},
        {"cloud from document", false, false, "isQcloud", true, false, "cloud", 0, 0, false, true},
        {"cloud from data-sync", false, true, "isQcloud", true, true, "cloud", 0, 1, true, true},
        {"cloud left for data-sync", true, false, "isQcloud", false, true, "dataSync", 0, 1, false, false},
        {"cloud left for document", true, false, "isQcloud", false, false, "document", 1, 0, false, false},
        {"data-sync from cloud", true, false, "isDataSync", true, true, "dataSync", 0, 1, false, false},
        {"data-sync from document", false, false, "isDataSync", true, false, "dataSync", 0, 1, false, false},
        {"data-sync left for cloud", false, true, "isDataSync", false, true, "cloud", 0, 1, true, true},
        {"data-sync left, cloud already shown", true, false, "isDataSync", false, true, "cloud", 0, 0, false,
         true},
        {"data-sync left for document", false, true, "isDataSync", false, false, "document", 1, 1, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row's pane is gone by now, so these writes switch nothing and only set what
        // the next load reads.
        defaults()->setValue("isQcloud", c.qcloud);
        defaults()->setValue("isDataSync", c.dataSync);
        // Filled again for each row, since some rows empty it and an empty list at the start would
        // hide whether the switch did so.
        defaults()->setValue("SelectedContens", QVariantList{"x-qvstore://s/Content/p1"});
        auto pane = load();
        if (c.key) {
            const char* other = QByteArray(c.key) == "isQcloud" ? "isDataSync" : "isQcloud";
            {
                // Set quietly: only the change under test is reported.
                const QSignalBlocker quiet(defaults());
                defaults()->setValue(QString::fromLatin1(other), c.otherAfter);
            }
            write(*pane, c.key, c.value);
            // write returns as soon as its flag is set; this pass delivers events that the switch
            // itself may have posted.
            QCoreApplication::processEvents();
        }
        EXPECT_STREQ(kindName(pane->shown()), c.shown);
        EXPECT_EQ(searches(*pane, SidebarKind::document), c.documentSearches);
        EXPECT_EQ(searches(*pane, SidebarKind::dataSync), c.dataSyncSearches);
        EXPECT_EQ(defaults()->listValue("SelectedContens").isEmpty(), c.emptied);
        EXPECT_EQ(pane->isQcloudNow(), c.qcloudNow);
        // Kinds this row never needed are null and are passed over.
        for (SidebarKind kind : {SidebarKind::document, SidebarKind::cloud, SidebarKind::dataSync})
            if (SidebarSlot* s = pane->sidebar(kind); s && s != pane->shown()) {
                EXPECT_FALSE(s->view()->isVisible()) << "only the shown sidebar is in the pane";
            }
        // Qt keeps sibling widgets in stacking order, so the last child is the topmost. A sidebar
        // newly put into the pane would otherwise cover the strip.
        EXPECT_EQ(pane->children().last(), strip(*pane)) << "the strip lies on top";
    }
}

TEST_F(SidebarPane, CloudReportedAgainOnlyPutsTheStripBack) {
    defaults()->setValue("isQcloud", true);
    auto pane = load();
    SidebarSlot* cloud = pane->shown();
    // Sent to the bottom first, so that being raised again can be seen in the order of the
    // children.
    strip(*pane)->lower();
    // Called directly and not through the defaults, so the effect is there when the call returns.
    pane->observeValue("isQcloud", true);
    EXPECT_EQ(pane->shown(), cloud);
    EXPECT_EQ(pane->children().last(), strip(*pane));
    // Reports without a Boolean and other keys are ignored, strip and all.
    strip(*pane)->lower();
    // A string, an integer and an empty variant could all be converted to a Boolean, but only a
    // real one counts. The last pair has a proper Boolean under a key that is no view mode.
    for (const auto& [key, value] : {std::pair<QString, QVariant>{"isQcloud", QString("false")},
                                     {"isDataSync", 1},
                                     {"isDataSync", QVariant()},
                                     {"SelectedContens", false}})
        pane->observeValue(key, value);
    EXPECT_EQ(pane->shown(), cloud);
    // The strip is still where lower() left it, so the ignored reports did not even raise it.
    EXPECT_NE(pane->children().last(), strip(*pane));
}

TEST_F(SidebarPane, EachSidebarIsMadeOnce) {
    auto pane = load();
    for (int round = 0; round < 4; ++round) {
        write(*pane, "isQcloud", true);
        write(*pane, "isQcloud", false);
        write(*pane, "isDataSync", true);
        write(*pane, "isDataSync", false);
    }
    // After sixteen switches the count is still one, so a hidden sidebar is kept and shown again,
    // not built anew.
    for (SidebarKind kind :
         {SidebarKind::document, SidebarKind::cloud, SidebarKind::dataSync, SidebarKind::inquiry})
        EXPECT_EQ(pane->made(kind), 1);
    EXPECT_STREQ(kindName(pane->shown()), "document");
}

TEST_F(SidebarPane, StripCollapsesAtOnceAndExpandsAfterTheAnimation) {
    auto pane = load();
    auto* inquiry = standIn(*pane, SidebarKind::inquiry);
    QWidget* sidebar = pane->shown()->view();
    const int h = pane->height();
    ASSERT_EQ(sidebar->height(), h - 103);

    bool finished = false;
    // Connected before the first collapse so that the end of the animation cannot be missed; the
    // same connection serves the expansion below.
    QObject::connect(pane.get(), &QVHFolderListViewCtl::animationFinished, [&] { finished = true; });
    inquiry->collapse();
    // No events have been processed since collapse(), so this height was set within the call. In
    // the pane 600 high it goes from 497 to 572.
    EXPECT_EQ(sidebar->height(), h - 28) << "the sidebar takes the 75 points at once";
    // The fallback is true, so false can only come from a value that was really stored.
    EXPECT_FALSE(defaults()->boolValue("IsInquirySidebarExpanded", true));
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(strip(*pane)->geometry(), QRect(0, h - 28, pane->width(), 28));
    EXPECT_EQ(inquiry->scrollSidebarView()->height(), 26);
    EXPECT_EQ(sidebar->height(), h - 28);

    // Reset before expanding, or the wait below would end at once on the first animation's signal.
    finished = false;
    inquiry->expand();
    // The sidebar gives up its 75 points only at the end; shrinking at once would leave a gap
    // above a strip that is still growing.
    EXPECT_EQ(sidebar->height(), h - 28) << "the sidebar keeps the room while the strip grows";
    EXPECT_TRUE(defaults()->boolValue("IsInquirySidebarExpanded"));
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_EQ(sidebar->height(), h - 103);
    EXPECT_EQ(strip(*pane)->geometry(), QRect(0, h - 103, pane->width(), 103));
    EXPECT_EQ(inquiry->scrollSidebarView()->height(), 101);

    // A pane loaded collapsed starts at 28; a resize keeps the shares.
    defaults()->setValue("IsInquirySidebarExpanded", false);
    auto collapsed = load();
    EXPECT_EQ(strip(*collapsed)->height(), 28);
    // The strip keeps its 28 and the sidebar takes all the added height: at 800 it is 772 high and
    // the strip starts at y 772.
    collapsed->resize(250, 800);
    EXPECT_EQ(collapsed->shown()->view()->geometry(), QRect(0, 0, 250, 800 - 28));
    EXPECT_EQ(strip(*collapsed)->geometry(), QRect(0, 800 - 28, 250, 28));
}

TEST_F(SidebarPane, DefaultsOfTheWrongTypeReadAsDefaults) {
    // A text, the integer 0 or no value at all leaves the strip expanded; only a real false
    // collapses it. For the width, the text "300" and the Boolean true give 218, while whole and
    // floating numbers are both taken.
    for (const auto& [expanded, width, strip, paneWidth] :
         {std::tuple{QVariant(QString("no")), QVariant(QString("300")), 103, 218},
          std::tuple{QVariant(0), QVariant(true), 103, 218},
          std::tuple{QVariant(false), QVariant(260.0), 28, 260},
          std::tuple{QVariant(), QVariant(240), 103, 240}}) {
        defaults()->setValue("IsInquirySidebarExpanded", expanded);
        defaults()->setValue("sidebarViewWidth", width);
        QVHFolderListAndDataSplitViewCtl container(standIns());
        container.resize(1024, 700);
        container.show();
        QCoreApplication::processEvents();
        QVHFolderListViewCtl& pane = *container.folderListViewCtl();
        // The loop's strip is the expected height and hides the helper of that name, so the view
        // is fetched in full here.
        EXPECT_EQ(pane.sidebar(SidebarKind::inquiry)->view()->height(), strip);
        EXPECT_EQ(pane.width(), paneWidth);
    }
}

TEST_F(SidebarPane, TheDocumentSidebarFitsThePane) {
    SidebarFactories factories = standIns();
    factories.document = sidebarFactories().document;
    QVHFolderListViewCtl pane(factories);
    pane.resize(218, 600);
    pane.viewDidLoad();
    pane.show();
    QCoreApplication::processEvents();
    ASSERT_NE(pane.shown(), nullptr);
    // The QByteArray makes this a comparison of the text and not of two pointers.
    EXPECT_EQ(pane.shown()->view()->metaObject()->className(), QByteArray("qv::dazu::QVHSidebarViewCtl"));
    EXPECT_EQ(pane.shown()->view()->geometry(), QRect(0, 0, 218, 600 - 103));
    pane.shown()->searchSelectedItem(); // no row selected: nothing to search, nothing breaks
    // A round trip through cloud hides the real sidebar and has to bring it back visible.
    write(pane, "isQcloud", true);
    write(pane, "isQcloud", false);
    EXPECT_TRUE(pane.shown()->view()->isVisible());
}

// The pane as the program makes it: the real sidebars of every kind, the data-sync one searching its
// selected row when the pane switches to it, the inquiry strip its own outline.
TEST_F(SidebarPane, TheProgramsPaneHoldsTheRealSidebars) {
    QVHFolderListViewCtl pane;
    pane.resize(218, 600);
    pane.viewDidLoad();
    pane.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.sidebar(SidebarKind::inquiry)->view()->metaObject()->className(),
              QByteArray("qv::dazu::QVHInquirySidebarViewCtrl"));
    ASSERT_NE(pane.sidebar(SidebarKind::inquiry)->scrollSidebarView(), nullptr);
    EXPECT_NE(pane.sidebar(SidebarKind::inquiry)->outlineSender(), nullptr);
    write(pane, "isDataSync", true);
    ASSERT_NE(pane.shown(), nullptr);
    EXPECT_EQ(pane.shown()->view()->metaObject()->className(),
              QByteArray("qv::dazu::QVHSidebarViewCtl_DataSync"));
    EXPECT_TRUE(pane.shown()->view()->isVisible());
    // isDataSync stays true from here on, so cloud takes precedence while both are set, and
    // leaving it below leads back to data-sync and not to the document sidebar.
    write(pane, "isQcloud", true);
    EXPECT_EQ(pane.shown()->view()->metaObject()->className(),
              QByteArray("qv::dazu::QVHSidebarViewCtl_QVCloud"));
    write(pane, "isQcloud", false);
    EXPECT_EQ(pane.shown()->view()->metaObject()->className(),
              QByteArray("qv::dazu::QVHSidebarViewCtl_DataSync"));
    write(pane, "isDataSync", false);
    EXPECT_EQ(pane.shown()->view()->metaObject()->className(), QByteArray("qv::dazu::QVHSidebarViewCtl"));
}

// The rows of the fixed sidebars the program's pane makes show the application's texts of their keys,
// never the keys themselves.
TEST_F(SidebarPane, TheFixedSidebarsShowTheApplicationsTexts) {
    // The localizer is shared by the whole process, so it is kept here and put back at the end for
    // the tests that follow.
    const auto kept = routesLocalizer();
    // The prefix marks every text that went through the localizer. It is installed before the pane
    // is made, so that no row can take its text from the old one.
    routesLocalizer() = [](const QString& key) { return QStringLiteral("text of ") + key; };
    QVHFolderListViewCtl pane;
    pane.resize(218, 600);
    pane.viewDidLoad();
    pane.show();
    for (const auto& [kind, key, value] :
         {std::tuple{"data-sync", "isDataSync", true}, std::tuple{"cloud", "isQcloud", true}}) {
        SCOPED_TRACE(kind);
        write(pane, key, value);
        // Unlike the static casts above, this gives null when the shown sidebar is of another
        // class.
        auto* sidebar = qobject_cast<FixedSidebarViewCtl*>(pane.shown()->view());
        ASSERT_NE(sidebar, nullptr);
        sidebar->loadViewIfNeeded();
        QStringList rows;
        // A std::function and not a plain lambda, because the walk calls itself for the children
        // of each row. Only column 0 is read, and rows without text are left out.
        const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < sidebar->model()->rowCount(parent); ++r) {
                const QModelIndex index = sidebar->model()->index(r, 0, parent);
                if (const QString text = index.data(Qt::DisplayRole).toString(); !text.isEmpty())
                    rows << text;
                walk(index);
            }
        };
        walk(QModelIndex());
        // Without this an empty model would pass, as the loop below would have nothing to check.
        EXPECT_GE(rows.size(), 2);
        for (const QString& text : rows)
            if (text.contains(QLatin1String("IDS_")))
                EXPECT_TRUE(text.startsWith(QLatin1String("text of "))) << text.toStdString() << " is a key";
    }
    routesLocalizer() = kept;
}

TEST(SmallViews, SeparatorAndGroupHeaderColours) {
    app();
    struct Case {
        bool dark;
        QColor line, border, fill;
    };
    // Per appearance: the separator's line, then the header's border and its fill as seen over
    // white.
    for (const Case& c : {Case{false, QColor(212, 212, 212), QColor(177, 212, 235), QColor(240, 247, 251)},
                          Case{true, QColor(102, 102, 102), QColor(Qt::darkGray), QColor(46, 48, 51)}}) {
        QApplication::setPalette(qv::testing::windowPalette(c.dark));
        QVHSeparatorView line;
        line.resize(20, 1);
        // grab() paints the widget into a pixmap, so none of these views has to be shown.
        EXPECT_EQ(line.grab().toImage().pixelColor(10, 0), c.line);
        // The header over white: the half-transparent tint blends with it in the light appearance.
        QWidget back;
        // The white has to be really painted, or the header's tint would blend with whatever the
        // grab starts from.
        back.setAutoFillBackground(true);
        QPalette white;
        white.setColor(QPalette::Window, Qt::white);
        back.setPalette(white);
        back.resize(40, 20);
        auto* header = new QVHFileListGroupHeaderContainerView(&back);
        header->resize(40, 20);
        const QImage shot = back.grab().toImage();
        EXPECT_EQ(shot.pixelColor(0, 10), c.border);
        EXPECT_EQ(shot.pixelColor(1, 10), c.border) << "the border is 2 wide";
        const QColor inside = shot.pixelColor(20, 10);
        // Blending rounds each channel, so the fill may be off by one, while the opaque border has
        // to match exactly.
        EXPECT_NEAR(inside.red(), c.fill.red(), 1);
        EXPECT_NEAR(inside.green(), c.fill.green(), 1);
        EXPECT_NEAR(inside.blue(), c.fill.blue(), 1);
    }
    // The palette belongs to the application and not to this test, so the light one is put back.
    QApplication::setPalette(qv::testing::windowPalette(false));
}
