// The image-confirmation program after an overhead scan whose profile asks for its pages to be
// cut: the run starts the real program with the scan's crop plists on a private X server, takes
// what it reports as it quits, and finishes the scan, runs it again or fails the scan from that.

#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"

#include "WidgetsEnvironment.h"

// The widgets' application runs on a private X server.
static const bool kOnVirtualDisplay = (
    beforeWidgetsApplication() = [] { qv::testing::VirtualDisplay::shared(); }, true);

#include "ScanRunFixture.h"

#include "ImageConfirmation.h"
#include "QVMainConfig.h"
#include "QVScanCropModeSelectionWndController.h"
#include "ScanModels.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appevents/AppEvents.h"
#include "qv/launch/Launch.h"
#include "qv/workspace/Workspace.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <thread>

using namespace scanrun_test;

namespace {

TEST(ImageConfirmationCodes, ErrorsAndHandlingMethodFollowTheirTables) {
    struct Crop {
        int64_t rtn;
        uint32_t scan;
    };
    for (const Crop& c : {Crop{1, 0xB0010001u}, Crop{5, 0xB0010005u}, Crop{7, 0xB0010007u},
                          Crop{8, 0xB0011008u}, Crop{0x1234, 0xB0011234u}, Crop{0x5234, 0xB0011234u}})
        EXPECT_EQ(cropErrorScanCode(c.rtn), c.scan) << c.rtn;
    struct Combine {
        int64_t result;
        bool byNotification;
        int64_t scan;
    };
    for (const Combine& c : {Combine{-50003, true, -50003}, Combine{-50010, true, -50010},
                             Combine{-50005, true, 0xB0020000 + (-50005 & 0xFFFF)},
                             Combine{-50002, true, 0xB0020000 + (-50002 & 0xFFFF)},
                             Combine{-50003, false, 0xB0020000 + (-50003 & 0xFFFF)}})
        EXPECT_EQ(combineErrorScanCode(c.result, c.byNotification), c.scan) << c.result;
    for (const auto& [paper, method] : {std::pair{0, 1}, {1, 2}, {2, 3}, {3, 0}, {-1, 0}})
        EXPECT_EQ(imageHandleMethod(paper), method) << paper;
}

class ImageConfirmationFromScan : public ScanRunFixture {
protected:
    ImageConfirmationFromScan() : ScanRunFixture(true) {}
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        QApplication::setFont(font);
        ScanRunFixture::SetUp();
        bundleRecord = saveFolder + "/bundle.txt";
        qputenv("QV_LIBRARY_DIR", QV_TEST_BUNDLE_DIR);
        qputenv("QV_TEST_BUNDLE_RECORD", bundleRecord.toUtf8());
        // This test program plays the scan daemon for the program it starts.
        const QString registry = saveFolder + "/registry.json";
        QFile file(registry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QJsonDocument(QJsonObject{{"jp.co.quelt.QvhResident",
                                       QJsonObject{{"executable", QCoreApplication::applicationFilePath()}}}})
                .toJson());
        file.close();
        qputenv("QV_LAUNCH_REGISTRY", registry.toUtf8());
    }
    void TearDown() override {
        if (!run) return;
        if (const qint64 pid = run->imageConfirmProcess(); pid > 0)
            qv::testing::signalOwnProcess(pid_t(pid), SIGTERM);
        ScanRunFixture::TearDown();
    }
    void adjustHooks(QVScanRun::Hooks& hooks) override {
        hooks.imgConfirmProgram = QStringLiteral(QV_IMGCONFIRM_PATH);
        hooks.serveAppEvents = true; // the program's results arrive as an application event
    }

    // An overhead scan of one sheet with the profile's paper type, up to the server's crop report.
    void scanAndReportCrops(int paperType, const QByteArray& bundleMode) {
        qputenv("QV_TEST_BUNDLE_MODE", bundleMode);
        loadSheets(1);
        QVariantMap profile = scanProfile(saveFolder);
        profile["Paper Type"] = paperType;
        run->sendCommondToMonitor(scanCommandCode("Scpf"), &profile);
        ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 3; }, 20000));
        // The server has finished the pages in hand: the page loop ends.
        serverReports("sppp", "smpr", {{"ALLWHITE", false}, {"MULTICROPOVER", false}}, "QVPreviewInfo");
        ASSERT_TRUE(waitUntil([&] { return serverMessages().size() >= 4; }, 20000));
        before = settledScreen();
        // The sheet-fed simulator stands in for the overhead scanner, whose server cuts the pages.
        ctl.m_ucHardWareType = kHwOsprey;
        crop = run->workingPath() + "/CropInfo_1.plist";
        qv::plist::writePlist(crop,
                              QVariantMap{{"Device Type", 40},
                                          {"Scanned Index", 1},
                                          {"Scanned Settings", run->settingsFilePath()},
                                          {"Crop Mode", 1}},
                              qv::plist::Format::Xml);
        serverReports("spec", "smcp", {{"ENDSTATUS", 0}, {"CROPINFO", QStringList{crop}}}, "QVCropInfos");
    }
    QStringList launchFlags() const {
        QStringList flags;
        for (const QString& line : recordLines())
            if (line.startsWith("setLaunchFlg ")) flags << line.mid(13);
        return flags;
    }
    QStringList recordLines() const {
        QFile f(bundleRecord);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The server heard the crop results and the end of the scan.
    bool serverHasCropsAndEnd() const {
        bool crops = false, end = false;
        for (const QVariant& m : serverMessages()) {
            const QVariantMap message = m.toMap();
            if (message.value("EventID") == "smap" &&
                unarchive(message, "smpo", "NSDictionary").value("CROPINFO").toStringList() ==
                    QStringList{crop})
                crops = true;
            if (crops && message.value("EventID") == "smei") end = true;
        }
        return end;
    }
    static bool uniform(const QImage& image) {
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                if (image.pixel(x, y) != first) return false;
        return true;
    }
    // The screen once it has stayed the same for three looks and differs from `unlike`: a window drawn.
    static QImage settledScreen(const QImage& unlike = QImage()) {
        QImage last;
        int same = 0;
        for (int i = 0; i < 400; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const QImage now = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            same = !last.isNull() && now == last ? same + 1 : 0;
            if (same >= 3 && now != unlike && !uniform(now)) return now;
            last = now;
        }
        return last;
    }

    QString bundleRecord, crop;
    QImage before; // the screen before the crop report
};

TEST_F(ImageConfirmationFromScan, ProfileWithCutPagesOpensTheProgramAndItsEndFinishesTheScan) {
    scanAndReportCrops(1, "");
    EXPECT_EQ(run->getImageHandleMethodBySettings(), 2);
    ASSERT_GT(run->imageConfirmProcess(), 0);
    EXPECT_EQ(ui.m_iWindowType.load(), kImgConfirmWindowType);
    EXPECT_TRUE(ctl.isCropWndOpenedBefore());
    // A second start while it runs is refused and leaves it alone.
    const qint64 pid = run->imageConfirmProcess();
    EXPECT_EQ(run->imageConfirmation().launchImgConfirm({crop}, "1"), kImgConfirmRefused);
    EXPECT_EQ(run->imageConfirmProcess(), pid);

    ASSERT_TRUE(waitUntil([&] { return recordLines().contains("MainWindowBecomeFirstResponds"); }, 20000))
        << recordLines().join('\n').toStdString();
    EXPECT_EQ(launchFlags(), QStringList{"1"});
    EXPECT_TRUE(recordLines().contains("InitWithInfoFiles " + crop + "[bak]"))
        << recordLines().join('\n').toStdString();
    qv::testing::compareWithGolden(settledScreen(before), QStringLiteral(QV_GOLDEN_DIR),
                                   "image-confirmation-from-scan");

    // The user ends the program: the scan goes on with the crop results and ends.
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return serverHasCropsAndEnd(); }, 20000));
    EXPECT_EQ(run->imageConfirmProcess(), 0);
    EXPECT_EQ(ui.m_iWindowType.load(), 0);
    EXPECT_EQ(run->lastResult(), 0);
    EXPECT_TRUE(ctl.isCropWndOpenedBefore());
    ui.doWithReceiveXPCMessage(
        {{"ACTION", "SCAN_REGISTER_FINISHED"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}});
    EXPECT_TRUE(waitUntil([&] { return !ctl.isCropWndOpenedBefore(); }, 20000)) << "the scan's end clears it";
}

// The confirmed pages go to a new image-processing server: the scan's server, whose job ended with
// its crop report, is asked to leave when it has not left by itself, and a server started for the
// pages is left alone; one that has ended is started again for them once, however many threads ask
// at the same time.
TEST_F(ImageConfirmationFromScan, TheConfirmedPagesStartTheServerOnlyOnce) {
    scanAndReportCrops(1, "");
    QVOCRProcess& server = run->ocrProcess();
    const pid_t first = server.getMonitorID();
    ASSERT_TRUE(server.isServerAlive());
    auto scanStarts = [&] {
        int n = 0;
        for (const QVariant& m : serverMessages())
            if (m.toMap().value("EventID") == "smsi") ++n;
        return n;
    };
    const qsizetype heardBefore = serverMessages().size();
    std::atomic<int> done{0}, launched{0};
    auto ask = [&] {
        if (run->launchOCRProcessAfterImgConfirm()) ++launched;
        ++done;
    };
    std::thread afterTheReport(ask);
    ASSERT_TRUE(waitUntil([&] { return done == 1; }, 30000));
    afterTheReport.join();
    EXPECT_EQ(launched.load(), 1) << "the scan's server has reported its crops";
    EXPECT_TRUE(server.isServerAlive());
    const pid_t second = server.getMonitorID();
    EXPECT_NE(second, first);
    EXPECT_NE(::kill(first, 0), 0) << "the scan's server was asked to leave";
    // The new server keeps a record of its own.
    EXPECT_TRUE(waitUntil([&] { return serverMessages().size() < heardBefore && scanStarts() == 1; }, 20000))
        << "the new server is told the scan's start";

    std::thread whileRunning(ask);
    ASSERT_TRUE(waitUntil([&] { return done == 2; }, 20000));
    whileRunning.join();
    EXPECT_EQ(launched.load(), 1) << "the server for the confirmed pages runs";
    EXPECT_EQ(server.getMonitorID(), second);

    server.terminateServer();
    ASSERT_TRUE(waitUntil([&] { return !server.isServerAlive(); }, 20000));
    std::thread a(ask), b(ask);
    const bool bothDone = waitUntil([&] { return done == 4; }, 60000);
    a.join();
    b.join();
    ASSERT_TRUE(bothDone);
    EXPECT_EQ(launched.load(), 2);
    EXPECT_TRUE(server.isServerAlive());
    EXPECT_NE(server.getMonitorID(), second);
    ASSERT_TRUE(qv::testing::signalOwnProcess(pid_t(run->imageConfirmProcess()), SIGTERM));
    EXPECT_TRUE(waitUntil([&] { return run->imageConfirmProcess() == 0; }, 20000));
}

TEST_F(ImageConfirmationFromScan, TheRunningProgramOrAnApplicationAskedForComesToTheFront) {
    scanAndReportCrops(1, "");
    const qint64 pid = run->imageConfirmProcess();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitUntil([&] { return recordLines().contains("MainWindowBecomeFirstResponds"); }, 20000))
        << recordLines().join('\n').toStdString();
    // Another window, of this process, is in front.
    QWidget other;
    other.resize(240, 120);
    other.show();
    auto otherInFront = [&] {
        return waitUntil(
            [&] {
                return qv::workspace::activateProcess(::getpid()) &&
                       qv::workspace::frontProcess() == ::getpid();
            },
            10000);
    };
    ASSERT_TRUE(otherInFront());
    // Only while the program is the daemon's window.
    ui.setWindowTypeWhenWindowOpen(12);
    ui.setImageConfirmActive();
    EXPECT_EQ(qv::workspace::frontProcess(), ::getpid());
    ui.setWindowTypeWhenWindowOpen(kImgConfirmWindowType);
    ui.setImageConfirmActive();
    EXPECT_EQ(qv::workspace::frontProcess(), pid);

    // An application asked for by its process id, else by its bundle identifier.
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForFinished(10000));
    const qint64 deadPid = gone.processId() > 0 ? gone.processId() : 999999;
    qv::launch::Registry::shared().setProgram({"jp.co.quelt.test.confirmation", QV_IMGCONFIRM_PATH, {}, {}});
    struct Case {
        QString bundleId;
        qint64 pid;
        bool programInFront;
    };
    for (const Case& c :
         {Case{"", 0, false}, Case{"", pid, true}, Case{"", deadPid, false},
          Case{"jp.co.quelt.test.confirmation", deadPid, true},
          Case{"jp.co.quelt.test.confirmation", 0, true}, Case{"jp.co.quelt.test.none", 0, false}}) {
        ASSERT_TRUE(otherInFront());
        ui.setApplicationActive(c.bundleId, c.pid);
        EXPECT_EQ(qv::workspace::frontProcess(), c.programInFront ? pid : ::getpid())
            << c.bundleId.toStdString() << " " << c.pid;
    }
    ::kill(pid_t(pid), SIGTERM);
}

TEST_F(ImageConfirmationFromScan, ACropErrorItReportsFailsTheScan) {
    scanAndReportCrops(1, "post1=5:0");
    ASSERT_TRUE(waitUntil([&] { return run->lastResult() == int64_t(0xB0010005u); }, 30000))
        << recordLines().join('\n').toStdString();
    EXPECT_EQ(launchFlags(), QStringList{"1"});
    EXPECT_EQ(ui.m_iWindowType.load() == kImgConfirmWindowType, false);
}

TEST_F(ImageConfirmationFromScan, BookCorrectionAskedForRunsItAgainUntilTheCycleEnds) {
    // Book correction asked for from the multi-crop result (3), then the crop step again (2): the
    // third launch ends the cycle and the scan goes on.
    scanAndReportCrops(1, "post1=0:3,post2=0:2,post3=0:0");
    ASSERT_TRUE(waitUntil([&] { return serverHasCropsAndEnd(); }, 30000))
        << recordLines().join('\n').toStdString();
    EXPECT_EQ(launchFlags(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(run->lastResult(), 0);
}

TEST_F(ImageConfirmationFromScan, OnlyTheStartedProgramReportsResults) {
    scanAndReportCrops(1, "");
    const qint64 pid = run->imageConfirmProcess();
    ASSERT_GT(pid, 0);
    // Another process of the user reports a crop error in the program's place.
    using qv::appevents::fourCharCode;
    const QVariantMap forged{
        {"QVPa", qv::plist::archiveRecord("NSDictionary",
                                          {{"EncodeKey", QVariantMap{{"RtnCode", 5}, {"Modified", 0}}}})}};
    qv::appevents::SendResult answer;
    std::atomic<bool> answered{false};
    std::thread sender([&] {
        answer =
            qv::appevents::sendEvent(::getpid(), fourCharCode("QVTC"), fourCharCode("QUIT"), forged, 10000);
        answered = true;
    });
    const bool replied = waitUntil([&] { return answered.load(); }, 20000);
    sender.join();
    ASSERT_TRUE(replied);
    EXPECT_EQ(answer.status, qv::appevents::kNoError) << answer.errorText.toStdString();
    EXPECT_FALSE(answer.reply.contains("QVPa")) << "no reply code for a stranger";
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return serverHasCropsAndEnd(); }, 20000));
    EXPECT_EQ(run->lastResult(), 0) << "the forged crop error was not taken";
}

TEST_F(ImageConfirmationFromScan, AProfileThatLeavesTheCutToTheUserOpensTheCropModeChoice) {
    scanAndReportCrops(0, "");
    EXPECT_EQ(run->getImageHandleMethodBySettings(), 1);
    ASSERT_TRUE(run->cropModeSelectionWindow());
    EXPECT_TRUE(run->cropModeSelectionWindow()->isVisible());
    EXPECT_EQ(ui.m_iWindowType.load(), 12);
    EXPECT_EQ(run->imageConfirmProcess(), 0);
    // Correct hands the pages to the program in the chosen mode (multi-crop by default).
    run->cropModeSelectionWindow()->okAction();
    ASSERT_GT(run->imageConfirmProcess(), 0);
    EXPECT_EQ(ui.m_iWindowType.load(), kImgConfirmWindowType);
    ASSERT_TRUE(waitUntil([&] { return !launchFlags().isEmpty(); }, 20000))
        << recordLines().join('\n').toStdString();
    EXPECT_EQ(launchFlags(), QStringList{"1"});
}

// The choice shows the pages the server cut for each mode from the sheets' crop information, and
// keeps its place in the daemon's main configuration.
TEST_F(ImageConfirmationFromScan, TheCropModeChoiceShowsThePagesOfEachModeWhereItWasLeft) {
    config.mainConfig[qv::config::kMainCropModeWindowWidth] = 900;
    config.mainConfig[qv::config::kMainCropModeWindowHeight] = 700;
    const auto picture = [&](const QString& name) {
        const QString path = saveFolder + '/' + name + ".png";
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_TRUE(image.save(path));
        return path;
    };
    const QVariantMap cut1{{"Crop Image Path", picture("cut1")}, {"Preview Image Path", picture("cut1p")}};
    const QVariantMap cut2{{"Crop Image Path", picture("cut2")}};
    const QVariantMap book{{"Crop Image Path", picture("book")}, {"Preview Image Path", picture("bookp")}};
    scanAndReportCrops(0, "");
    // The server's crop information names the pages of both modes.
    QVariantMap info = qv::plist::readPlist(crop).toMap();
    info["Crop Image Info"] = QVariantList{cut1, cut2};
    info["Book Image Info"] = QVariantList{book};
    qv::plist::writePlist(crop, info, qv::plist::Format::Xml);
    run->cropModeSelectionWindow()->closeWindowNow();
    ASSERT_EQ(run->openCropModeSelectionWindow(), std::optional<int64_t>(0));
    QVScanCropModeSelectionWndController* window = run->cropModeSelectionWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->size(), QSize(900, 700)) << "where it was left";
    EXPECT_EQ(window->pageCountText(), "2");
    ASSERT_EQ(window->thumbnails()->count(), 2);
    EXPECT_EQ(window->thumbnails()->item(0)->data(Qt::UserRole).toString(), saveFolder + "/cut1p.png");
    EXPECT_EQ(window->thumbnails()->item(1)->data(Qt::UserRole).toString(), saveFolder + "/cut2.png");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window->item(kCropModeBook), &press);
    EXPECT_EQ(window->pageCountText(), "1");
    ASSERT_EQ(window->thumbnails()->count(), 1);
    EXPECT_EQ(window->thumbnails()->item(0)->data(Qt::UserRole).toString(), saveFolder + "/bookp.png");
    window->resize(1000, 720);
    window->closeWindowNow();
    EXPECT_EQ(config.mainConfig[qv::config::kMainCropModeWindowWidth].toInt(), 1000);
    EXPECT_EQ(config.mainConfig[qv::config::kMainCropModeWindowHeight].toInt(), 720);
}

TEST_F(ImageConfirmationFromScan, TheEndOfACombineOfCropFilesEndsOrFailsTheScan) {
    struct Case {
        QVariantMap userInfo;
        int64_t result;
    };
    // A scan whose crop step is the user's choice, then the combine's end.
    scanAndReportCrops(0, "");
    const size_t sent = serverMessages().size();
    const Case cases[] = {
        {{{"CombineFilesErrorCode", 0}}, 0},
        {{{"CombineFilesErrorCode", -50003}}, -50003},
        {{{"CombineFilesErrorCode", -50002}}, int64_t(0xB0020000u + (uint32_t(-50002) & 0xFFFFu))},
    };
    for (const Case& c : cases) {
        qv::NotificationCenter::defaultCenter().post("Osprey Finish Combine Files", nullptr, c.userInfo);
        EXPECT_EQ(run->lastResult(), c.result) << c.userInfo.value("CombineFilesErrorCode").toInt();
    }
    // A combine that ended well sends the end of the scan to the server.
    EXPECT_TRUE(waitUntil(
        [&] {
            const QVariantList m = serverMessages();
            for (qsizetype i = qsizetype(sent); i < m.size(); ++i)
                if (m[i].toMap().value("EventID") == "smei") return true;
            return false;
        },
        20000));
}

TEST_F(ImageConfirmationFromScan, TheOverheadStopButtonIsKeptForThePageLoop) {
    EXPECT_FALSE(run->ospreyStopButtonClicked());
    qv::NotificationCenter::defaultCenter().post("Osprey stop button click", nullptr, {});
    EXPECT_TRUE(run->ospreyStopButtonClicked());
}

} // namespace
