// The host's window on a private X server: where it is put from the stored place, what it stores,
// and how it looks with a bundle in it.

#include "Support.h"

#include "QVMCAppController.h"
#include "QVMCCommonFunc.h"

#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/Goldens.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

using namespace qv::imgconfirm;
using namespace imgconfirmtest;

namespace {

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display = &qv::testing::VirtualDisplay::shared();
        // The application needs the display when it is built. Without one it is not built at all,
        // and SetUp skips each test.
        if (display->ok()) app();
    }
    void SetUp() override {
        if (!display->ok()) GTEST_SKIP() << display->error().toStdString();
        dir = tempDir("window");
        record = dir + "/bundle.txt";
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
        processFinder() = [](const QString&) { return pid_t(0); };
    }

    // Starts a controller as the daemon would, with six arguments including the program name. The
    // quit functions are replaced first, so that closing the window does not end the test process.
    std::unique_ptr<QVMCAppController> launched(const QString& flag) {
        auto c = std::make_unique<QVMCAppController>();
        c->quitApplication = [] {};
        c->forceQuitApplication = [] {};
        c->awakeFromNib();
        c->setLauncherName(kLauncherDaemon);
        useTestBundle(record, "");
        // toolbarFrame takes the first matching line, so the record must hold this launch only.
        QFile::remove(record);
        c->applicationDidFinishLaunching({"QVImgConfirm", dir + "/a.plist", flag, "5", "0", "1"});
        return c;
    }
    // The frame the bundle was given with addToolbar, as "x,y,width,height"; 11 is the length of
    // "addToolbar " with its space. Empty when there was no such call.
    QString toolbarFrame() const {
        for (const QString& line : lines(record))
            if (line.startsWith("addToolbar ")) return line.mid(11);
        return {};
    }
    // With an available area of 1280 x 800 at the origin, a size of 800 x 550 gives
    // "240,125,800,550".
    QString centredDefault(const QSize& size) const {
        QRect r(QPoint(0, 0), size);
        r.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
        return QString("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    // Turns the file into XML with plistutil and searches the text for the group, then the key
    // after it, then the next integer; 9 is the length of "<integer>". Empty when the group or the
    // key is not found.
    QString plistValue(const QString& path, const QString& group, const QString& key) {
        QProcess p;
        p.start("plistutil", {"-i", path, "-f", "xml"});
        p.waitForFinished();
        const QString xml = QString::fromUtf8(p.readAllStandardOutput());
        const qsizetype at = xml.indexOf("<key>" + group + "</key>");
        const qsizetype k = xml.indexOf("<key>" + key + "</key>", at);
        const qsizetype v = xml.indexOf("<integer>", k);
        return at < 0 || k < 0 ? QString() : xml.mid(v + 9, xml.indexOf("</integer>", v) - v - 9);
    }

    static qv::testing::VirtualDisplay* display;
    QString dir, record;
};
qv::testing::VirtualDisplay* WindowTest::display = nullptr;

// Storing moves the top down and shortens the height by the same amount, so the bottom edge stays:
// 200 + 49 = 249 and 700 - 49 = 651. The book group uses 48, so 140 becomes 188 and 800 becomes
// 752.
TEST_F(WindowTest, PlaceIsStoredWithTheHeightOffsetAndRestoredBeforeTheToolbar) {
    {
        auto c = launched("1");
        c->window()->setGeometry(100, 200, 900, 700);
        c->window()->close();
    }
    const QString file = positionFilePath();
    EXPECT_EQ(plistValue(file, "MultiCrop Setting", "xPostion"), "100");
    EXPECT_EQ(plistValue(file, "MultiCrop Setting", "yPostion"), "249");
    EXPECT_EQ(plistValue(file, "MultiCrop Setting", "wndWidth"), "900");
    EXPECT_EQ(plistValue(file, "MultiCrop Setting", "wndHeight"), "651");
    // Restored as stored when the screen holds it (this display is 1280 x 800: 249 + 651 is below it
    // only on a taller screen).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    {
        // Flag 3 reads the place that flag 1 stored, so the two share a group.
        auto again = launched("3");
        EXPECT_EQ(toolbarFrame(),
                  screen.height() >= 900 ? QString("100,249,900,651") : centredDefault({800, 550}));
        again->window()->setGeometry(100, 100, 900, 600);
        again->window()->close();
    }
    auto third = launched("1");
    EXPECT_EQ(toolbarFrame(), "100,149,900,551");
    // The book group is apart, with its own offset.
    auto book = launched("2");
    EXPECT_EQ(toolbarFrame(), centredDefault({810, 575}));
    book->window()->setGeometry(120, 140, 1000, 800);
    book->window()->close();
    EXPECT_EQ(plistValue(file, "Book Setting", "yPostion"), "188");
    EXPECT_EQ(plistValue(file, "Book Setting", "wndHeight"), "752");
    // Storing the book window's place must leave the other group as it was.
    EXPECT_EQ(plistValue(file, "MultiCrop Setting", "yPostion"), "149");
}

// A width that is too small or a place off the screen discards the whole stored frame. A height
// that is too small is only raised to 550, with position and width kept.
TEST_F(WindowTest, StoredPlacesThatDoNotFitGiveTheDefaultFrameCentred) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* name;
        QVariantMap group;
        QString frame;
    } cases[] = {
        {"width below the minimum",
         {{"xPostion", 10}, {"yPostion", 20}, {"wndWidth", 700}, {"wndHeight", 600}},
         centredDefault({800, 550})},
        {"on no screen",
         {{"xPostion", screen.width() + 50}, {"yPostion", 20}, {"wndWidth", 900}, {"wndHeight", 600}},
         centredDefault({800, 550})},
        {"height below the minimum is raised",
         {{"xPostion", 10}, {"yPostion", 20}, {"wndWidth", 900}, {"wndHeight", 100}},
         "10,20,900,550"},
    };
    for (const Case& c : cases) {
        // Written straight into the host's settings before the launch, since the place is read
        // while launching.
        qv::Defaults("jp.co.quelt.QVImgConfirm").setValue("MultiCrop Setting", c.group);
        auto host = launched("1");
        EXPECT_EQ(toolbarFrame(), c.frame) << c.name;
    }
}

// One pixel beyond an edge is accepted and two are not. The first frame reaches one pixel past all
// four sides; the second starts at -2; the third ends at column 1001, while the screen's last is
// 999.
TEST_F(WindowTest, CornersMovedInwardsDecideWhetherAFrameIsOnAScreen) {
    const QRect screen(0, 0, 1000, 800);
    EXPECT_TRUE(QVMCAppController::isWindowInScreen(QRect(-1, -1, 1002, 802), screen));
    EXPECT_FALSE(QVMCAppController::isWindowInScreen(QRect(-2, 0, 500, 500), screen));
    EXPECT_FALSE(QVMCAppController::isWindowInScreen(QRect(600, 0, 402, 500), screen));
}

TEST_F(WindowTest, HostWindowWithABundle) {
    auto c = launched("1");
    // A fixed size keeps the picture independent of the place stored by other tests.
    c->window()->setGeometry(100, 100, 800, 550);
    ASSERT_TRUE(waitUntil([&] { return c->window()->isVisible(); }));
    QCoreApplication::processEvents();
    qv::testing::compareWithGolden(c->window()->grab().toImage(), QV_GOLDEN_DIR, "host-window");
}

} // namespace
