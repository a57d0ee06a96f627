// The server link's messages and its watch, with a stand-in program as the server.

#include "QVOCRProcess.h"

#include "qv/plist/Archive.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>

using namespace qv::resident::scan;

namespace {

struct Recorder {
    std::mutex mutex;
    std::vector<std::pair<int, QVariantMap>> sent;
    QVOCRProcess::Sender sender() {
        return [this](int row, const QVariantMap& m) {
            std::lock_guard lock(mutex);
            sent.emplace_back(row, m);
        };
    }
    std::vector<std::pair<int, QVariantMap>> take() {
        std::lock_guard lock(mutex);
        return std::exchange(sent, {});
    }
};

qv::device::QV_IMAGE_PROCESS_PARAMS page(const char* front, const char* back = "") {
    qv::device::QV_IMAGE_PROCESS_PARAMS p{};
    p.frontUrl = front;
    p.backUrl = back;
    p.resolution = 300;
    return p;
}

QVariantMap pageOf(const QVariantMap& message) {
    return qv::plist::unarchiveRecord(message.value("smpo").toByteArray(), {kScanPageArchiveType})
        .value_or(QVariantMap());
}

// A stand-in server: a program that stays until it is ended.
void launchStandIn(QVOCRProcess& p) {
    p.setProgram("/bin/sleep", {"600"});
    p.setRegisteredCheck([](pid_t) { return true; });
    ASSERT_TRUE(p.launchOCRProcessWithArgument("0"));
}

} // namespace

TEST(OCRProcess, MessagesOfOneScanAndTheirCounter) {
    Recorder r;
    QVOCRProcess p(r.sender());
    launchStandIn(p);
    EXPECT_EQ(p.sendScanPageInfoToQvhImgMonitor(page("", ""), 51), -1) << "no image: nothing, at once";
    EXPECT_EQ(p.sendScanStartToOCRProcess("/w/QvhImgScanSettings.plist", {}), 0);
    EXPECT_EQ(p.sendScanPageInfoToQvhImgMonitor(page("/f1.jpg", "/b1.jpg"), 50), 0);
    EXPECT_EQ(p.sendScanPageInfoToQvhImgMonitor(page("/f2.jpg"), 40), 0);
    EXPECT_EQ(p.sendScanPageInfoToQvhImgMonitor(page("/f3.jpg"), 41), 0);
    EXPECT_EQ(p.sendScanFinishToOCRProcess(1), 0);
    auto sent = r.take();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].first, kRowScanStart);
    EXPECT_EQ(sent[0].second.value("EventID"), "smsi");
    const QVariantMap start =
        qv::plist::unarchiveRecord(sent[0].second.value("smck").toByteArray(), {kScanStartArchiveType})
            .value();
    EXPECT_EQ(start.value("SETTINGSPATH"), "/w/QvhImgScanSettings.plist");
    EXPECT_FALSE(start.contains("PASSWORDS"));
    const QVariantMap first = pageOf(sent[1].second);
    EXPECT_EQ(first.value("FILEINDEX"), 1);
    EXPECT_TRUE(first.contains("READINGMETHOD")) << "type 50";
    EXPECT_TRUE(first.contains("IMAGEPARAMS"));
    EXPECT_EQ(first.value("IMAGEPATHBACK"), "/b1.jpg");
    const QVariantMap second = pageOf(sent[2].second);
    EXPECT_EQ(second.value("FILEINDEX"), 2);
    EXPECT_FALSE(second.contains("READINGMETHOD")) << "type 40";
    EXPECT_TRUE(second.contains("IMAGEPARAMS"));
    EXPECT_FALSE(second.contains("IMAGEPATHBACK"));
    const QVariantMap third = pageOf(sent[3].second);
    EXPECT_FALSE(third.contains("READINGMETHOD")) << "type 41";
    EXPECT_FALSE(third.contains("IMAGEPARAMS"));
    EXPECT_EQ(sent[4].second.value("smok"), 2) << "a cancelled scan";
    EXPECT_EQ(p.getFileIndexForMultiFeed(), 3);

    // The next scan start resets the counter.
    p.sendScanStartToOCRProcess("/w2/QvhImgScanSettings.plist", {{"Document Settings", "pw"}});
    p.sendScanPageInfoToQvhImgMonitor(page("/f.jpg"), 51);
    sent = r.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(pageOf(sent[1].second).value("FILEINDEX"), 1);
    p.terminateServer();
}

TEST(OCRProcess, AFailedLaunchSendsNothingAndPagesDoNotWaitForever) {
    Recorder r;
    QVOCRProcess p(r.sender());
    p.setProgram("/nonexistent/QvhImgMonitor");
    p.setWaitBounds(std::chrono::milliseconds(10000), std::chrono::milliseconds(50));
    EXPECT_FALSE(p.launchOCRProcessWithArgument("0"));
    EXPECT_EQ(p.getMonitorID(), 0);
    EXPECT_EQ(p.sendScanStartToOCRProcess("/s", {}), -1);
    EXPECT_EQ(p.sendScanPageInfoToQvhImgMonitor(page("/f.jpg"), 51), -1);
    EXPECT_EQ(p.sendScanFinishToOCRProcess(0), -1);
    EXPECT_TRUE(r.take().empty());

    // A page while the scan start never comes: given up after the bound.
    QVOCRProcess q(r.sender());
    q.setWaitBounds(std::chrono::milliseconds(10000), std::chrono::milliseconds(50));
    EXPECT_EQ(q.sendScanPageInfoToQvhImgMonitor(page("/f.jpg"), 51), -1);
    EXPECT_TRUE(r.take().empty());
}

TEST(OCRProcess, AServerThatQuitsIsReportedOnce) {
    Recorder r;
    QVOCRProcess p(r.sender());
    std::atomic<int> quits{0};
    p.setQuitHandler([&](pid_t) { ++quits; });
    launchStandIn(p);
    EXPECT_TRUE(p.isServerAlive());
    ::kill(p.getMonitorID(), SIGKILL);
    QDeadlineTimer deadline(20000);
    while (quits.load() == 0 && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(quits.load(), 1);
    EXPECT_FALSE(p.isServerAlive());
    EXPECT_FALSE(p.getOCRProcessThreadActive());
}
