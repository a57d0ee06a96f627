// The meta panel container offscreen: its width settings in the user defaults of a private home, the
// document type in view, the show/hide cycle with a small host and toolbar, the switch to cloud
// mode, and the expand/collapse button.
#include "dazu/mainwindow/QVHMetaViewCtl.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace qv::dazu;
namespace K = MetaViewKey;

namespace {

// The application is created on the first call and is never deleted. argc, the name and argv are
// static because QApplication keeps referring to them for as long as it lives.
QApplication* app() {
    static QApplication* a = [] {
        // The platform has to be chosen before the constructor runs, since QApplication loads its
        // platform plugin there. With offscreen no display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumainwindow_meta_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// This initialiser creates the application before a test body runs, because a QWidget can't be
// constructed without one.
QApplication* const kApp = app();

qv::Defaults* defaults() {
    return qv::Defaults::standard();
}

class MetaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The keys are removed, not set to defaults, so each test starts from the fallbacks in the
        // code: width 326, panel shown. A leftover isQcloud would also start a Host in cloud mode.
        for (const char* key : {K::metaInfosViewPreviousWidth, K::metaInfosViewIsShownKey,
                                K::showOrHideMetaInfosViewIsAnimatedKey, K::MetaViewWidth, K::isQcloud})
            defaults()->remove(key);
        // The lambda reads the member at each call, so a test can change the sidebar kind after
        // its Host has been built.
        QVHMetaViewCtl::sidebarItemType() = [this] { return sidebarType; };
    }
    void TearDown() override {
        // The lambda from SetUp captures the fixture, which dies after this. One without a capture
        // takes its place so that no dangling pointer stays behind in the static hook.
        QVHMetaViewCtl::sidebarItemType() = [] { return 1; };
    }
    // The raw map as stored: the key is the number of the document type as a string, "99" when
    // there is no type.
    QVariantMap widths() { return defaults()->value(K::metaInfosViewPreviousWidth).toMap(); }
    int sidebarType = 1;
};

// The host beside the content list and the toolbar's button, as far as the cycle needs them: the
// toolbar ignores clicks while the divider animates; the host collapses or expands on a change of the
// shown key and, when its animation ends, posts the constraint refresh.
struct Host {
    // The layout makes the panel a child of this window, which then owns it. The raw pointer below
    // is valid as long as the Host.
    QWidget window;
    QVHMetaViewCtl* meta = new QVHMetaViewCtl;
    std::vector<std::optional<DocType>> resizes;
    bool animating = false;
    QMetaObject::Connection observer;

    Host() {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch of 1 lets this neighbour take up the space the panel gives up when it
        // collapses.
        layout->addWidget(new QWidget, 1);
        layout->addWidget(meta);
        meta->setExpandMetaViewHandler([this](std::optional<DocType> t) { resizes.push_back(t); });
        window.resize(1200, 600);
        // The window is the context object, so the connection ends with the Host. Without that, a
        // later change of the defaults would call into a destroyed Host.
        observer =
            QObject::connect(defaults(), &qv::Defaults::valueChanged, &window, [this](const QString& key) {
                if (key != QLatin1String(K::metaInfosViewIsShownKey)) return;
                const bool shown = Defaults::getMetaViewIsShown();
                // Comparing the stored value with the panel's own state means that a value written
                // twice doesn't expand or collapse it twice.
                if (shown && !meta->_isMetaViewShown) meta->expandMetaView();
                if (!shown && meta->_isMetaViewShown) meta->collapseMetaView();
                animating = true;
            });
        window.show();
    }
    // The toolbar's expand/collapse button.
    bool click() {
        // The animated flag serves as the lock. It is set before the shown key because the
        // observer runs inside that second setValue and must find the flag already on.
        if (defaults()->value(K::showOrHideMetaInfosViewIsAnimatedKey).toBool()) return false;
        defaults()->setValue(K::showOrHideMetaInfosViewIsAnimatedKey, true);
        defaults()->setValue(K::metaInfosViewIsShownKey, !Defaults::getMetaViewIsShown());
        return true;
    }
    // The Host doesn't clear the animated flag itself. The toolbar test expects it to be off once
    // this notification has been handled.
    void animationEnds() {
        animating = false;
        qv::NotificationCenter::defaultCenter().post(K::metaInfosViewchangeConstraintKey);
    }
};

} // namespace

TEST_F(MetaTest, StoredWidthsAreClampedAndKeyedByType) {
    // With nothing stored, each type and the missing type fall back to 326.
    for (auto type :
         {std::optional<DocType>(), std::optional(DocType::document), std::optional(DocType::photo),
          std::optional(DocType::businessCard), std::optional(DocType::receipt)})
        EXPECT_EQ(Defaults::getMetaViewWidth(type), 326);
    // The lower limit depends on the type: 100 for a receipt is raised to 250, while 150 for a
    // photo stays. 2000 for a document is cut to 1475.
    Defaults::setMetaViewWidth(100, DocType::receipt);
    Defaults::setMetaViewWidth(2000, DocType::document);
    Defaults::setMetaViewWidth(150, DocType::photo);
    Defaults::setMetaViewWidth(400, std::nullopt);
    EXPECT_EQ(widths(), QVariantMap({{"4", 250.0}, {"1", 1475.0}, {"2", 150.0}, {"99", 400.0}}));
    EXPECT_EQ(Defaults::getMetaViewWidth(DocType::receipt), 250);
    // Entries of other types don't leak over: business cards have none yet and still get the
    // default.
    EXPECT_EQ(Defaults::getMetaViewWidth(DocType::businessCard), 326);

    // Values of the wrong type count as absent.
    defaults()->setValue(K::metaInfosViewPreviousWidth, QVariantMap{{"1", "300"}, {"2", true}});
    EXPECT_EQ(Defaults::getMetaViewWidth(DocType::document), 326);
    EXPECT_EQ(Defaults::getMetaViewWidth(DocType::photo), 326);
    // Here the whole value is no map. Reading falls back to the default, and the next write
    // replaces the value with a fresh map.
    defaults()->setValue(K::metaInfosViewPreviousWidth, QStringLiteral("wide"));
    EXPECT_EQ(Defaults::getMetaViewWidth(DocType::document), 326);
    Defaults::setMetaViewWidth(500, DocType::document);
    EXPECT_EQ(widths(), QVariantMap({{"1", 500.0}}));
}

TEST_F(MetaTest, TheShownKey) {
    // An absent key and the string "no" both read as shown; a stored Bool false hides the panel.
    EXPECT_TRUE(Defaults::getMetaViewIsShown());
    defaults()->setValue(K::metaInfosViewIsShownKey, QStringLiteral("no"));
    EXPECT_TRUE(Defaults::getMetaViewIsShown());
    defaults()->setValue(K::metaInfosViewIsShownKey, false);
    EXPECT_FALSE(Defaults::getMetaViewIsShown());
}

TEST_F(MetaTest, TheTypeInViewAndTheResizeRequests) {
    Host host;
    QVHMetaInfoVC* panel = host.meta->_metaViewCtl;
    ASSERT_TRUE(panel->dataDidUpdateHandler);
    // sidebar, files and docType are the inputs; type is the expected content type, and resize
    // says whether the handler must ask for a new width.
    struct Row {
        const char* what;
        int sidebar;
        int files;
        qint64 docType;
        std::optional<DocType> type;
        bool resize;
    };
    // For sidebar kind 1 the content decides, and just when there is exactly one of a known type.
    // For 18, 20, 22, 23, 25 and 26 the sidebar decides alone: three files of docType 1 under 23
    // still give receipt. 42 and 0 give no type even with one document.
    const Row rows[] = {
        {"two contents, a folder", 1, 2, 4, std::nullopt, false},
        {"one content of type 7", 1, 1, 7, std::nullopt, false},
        {"one business card", 1, 1, 3, DocType::businessCard, true},
        {"no content", 1, 0, 1, std::nullopt, false},
        {"receipts, several selected", 23, 3, 1, DocType::receipt, true},
        {"receipts 22", 22, 0, 0, DocType::receipt, true},
        {"receipts 25", 25, 2, 2, DocType::receipt, true},
        {"documents", 18, 2, 4, DocType::document, true},
        {"business cards", 20, 5, 1, DocType::businessCard, true},
        {"photos", 26, 0, 0, DocType::photo, true},
        {"an item kind outside", 42, 1, 1, std::nullopt, false},
        {"no item kind", 0, 1, 1, std::nullopt, false},
    };
    for (const Row& row : rows) {
        sidebarType = row.sidebar;
        // Empty maps are enough, as the number of files is what varies here.
        panel->_currentfiles = QVariantList(row.files, QVariantMap());
        panel->docType = row.docType;
        host.resizes.clear();
        EXPECT_EQ(host.meta->currentContentType(), row.type) << row.what;
        panel->dataDidUpdateHandler();
        // A known type gives exactly one request carrying that type. Without a type there is no
        // request at all, not one holding nullopt.
        EXPECT_EQ(host.resizes, row.resize ? std::vector{row.type} : std::vector<std::optional<DocType>>())
            << row.what;
    }
}

TEST_F(MetaTest, CloudModeHostsTheCloudPanelAndIgnoresUpdates) {
    Host host;
    // Kind 23 would give receipt in local mode, so the nullopt below comes from cloud mode alone.
    sidebarType = 23;
    defaults()->setValue(K::isQcloud, true);
    EXPECT_TRUE(host.meta->_isQcloudNow);
    EXPECT_EQ(host.meta->_cloudmetaViewCtl->parentWidget(), host.meta);
    // The local panel is detached but still alive, and its handler is removed so that its updates
    // no longer reach the container.
    EXPECT_EQ(host.meta->_metaViewCtl->parentWidget(), nullptr);
    EXPECT_FALSE(host.meta->_metaViewCtl->dataDidUpdateHandler);
    EXPECT_EQ(host.meta->currentContentType(), std::nullopt);
    host.meta->handleDataDidUpdate();
    EXPECT_TRUE(host.resizes.empty());
    // A value that is no Bool is ignored; false goes back to the local panel.
    defaults()->setValue(K::isQcloud, QStringLiteral("false"));
    EXPECT_TRUE(host.meta->_isQcloudNow);
    defaults()->setValue(K::isQcloud, false);
    EXPECT_FALSE(host.meta->_isQcloudNow);
    EXPECT_EQ(host.meta->_metaViewCtl->parentWidget(), host.meta);
    EXPECT_EQ(host.meta->_metaViewCtl->size(), host.meta->size());
    host.meta->handleDataDidUpdate();
    EXPECT_EQ(host.resizes, std::vector{std::optional(DocType::receipt)});
}

TEST_F(MetaTest, LoadingShownOrCollapsed) {
    {
        // The scope destroys this Host before the shown key changes, so its observer can't react
        // to the change.
        Host host;
        EXPECT_TRUE(host.meta->_isMetaViewShown);
        EXPECT_EQ(host.meta->minimumWidth(), 150);
        EXPECT_EQ(host.meta->_maxWidthConstraint, std::nullopt);
        EXPECT_EQ(host.meta->width(), 326);
    }
    defaults()->setValue(K::metaInfosViewIsShownKey, false);
    {
        Host host;
        EXPECT_FALSE(host.meta->_isMetaViewShown);
        // A maximum width of 0 is what keeps the layout from giving the collapsed panel any room.
        EXPECT_EQ(host.meta->maximumWidth(), 0);
        EXPECT_EQ(host.meta->width(), 0);
    }
    defaults()->setValue(K::isQcloud, true);
    Host cloud;
    EXPECT_TRUE(cloud.meta->_isQcloudNow);
}

TEST_F(MetaTest, TheToolbarCycle) {
    Defaults::setMetaViewWidth(400, DocType::receipt);
    const QVariantMap stored = widths();
    Host host;
    // Pending layout work has to finish first, or the width read next might not be the one the
    // collapse saves.
    QApplication::processEvents();
    const int before = host.meta->width();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(host.click());
    EXPECT_FALSE(host.meta->_isMetaViewShown);
    EXPECT_EQ(host.meta->_metaViewWidth, before);
    EXPECT_EQ(defaults()->value(K::MetaViewWidth).toDouble(), before);
    EXPECT_EQ(widths(), stored) << "a toolbar collapse leaves the widths per type";
    // A second click while the divider animates is ignored.
    EXPECT_FALSE(host.click());
    EXPECT_FALSE(Defaults::getMetaViewIsShown());
    host.animationEnds();
    // The panel is held at zero width once the animation has ended; the flag is then off and the
    // next click counts again.
    EXPECT_EQ(host.meta->maximumWidth(), 0);
    EXPECT_EQ(host.meta->width(), 0);
    EXPECT_FALSE(defaults()->value(K::showOrHideMetaInfosViewIsAnimatedKey).toBool());
    ASSERT_TRUE(host.click());
    EXPECT_TRUE(host.meta->_isMetaViewShown);
    // Expanding resets the remembered width to 0 and lifts the maximum, so the panel can grow. The
    // minimum of 150 is checked after the refresh.
    EXPECT_EQ(host.meta->_metaViewWidth, 0);
    EXPECT_EQ(host.meta->maximumWidth(), QWIDGETSIZE_MAX);
    host.animationEnds();
    EXPECT_EQ(host.meta->minimumWidth(), 150);
}

TEST_F(MetaTest, ACollapseFromTheHostStoresTheWidthOfTheType) {
    Host host;
    sidebarType = 18;
    host.meta->resize(500, 400);
    // This call bypasses the toolbar, so the animated flag is off. Unlike the toolbar collapse it
    // also writes the width per type: kind 18 is a document, hence key "1".
    host.meta->collapseMetaView();
    EXPECT_EQ(widths().value("1"), 500.0);
    EXPECT_EQ(defaults()->value(K::MetaViewWidth).toDouble(), 500.0);
}

TEST(ExpandCollapseButton, ADoubleClickActsOnceAndHoverLightens) {
    QWidget window;
    auto* button = new QVHExpandCollapseForMetaInfoButton(&window);
    button->setGeometry(10, 10, 41, 30);
    window.resize(100, 60);
    window.show();
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // A double click as the window system delivers it: press, release, the second press as a
    // double click, release.
    auto send = [&](QEvent::Type type) {
        const QPointF at(20, 15);
        QMouseEvent e(type, at, button->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    };
    // QWidget handles a double click as another press by default, which would make a second click
    // here. The button must count this whole sequence once.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        send(type);
    EXPECT_EQ(clicks.count(), 1);
    // The suppression must not outlast the double click: the next plain press and release count
    // again.
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks.count(), 2);

    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(button->backgroundColor(), QColor(225, 225, 225));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->backgroundColor(), QColor(241, 241, 241));
    EXPECT_TRUE(button->trackingArea);

    // The picture in the centred 25 by 20 rectangle, inside a grey outline.
    QImage picture(25, 20, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255));
    button->setImage(picture);
    const QImage shot = button->grab().toImage();
    // The picture covers x 8 to 32 and y 5 to 24 of the 41 by 30 button, since (41 - 25) / 2 = 8.
    // So x = 20 hits the picture, x = 7 the background just beside it and x = 0 the outline.
    EXPECT_EQ(QColor(shot.pixel(20, 15)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(shot.pixel(7, 15)), QColor(241, 241, 241));
    EXPECT_EQ(QColor(shot.pixel(0, 15)).red(), 175);
}
