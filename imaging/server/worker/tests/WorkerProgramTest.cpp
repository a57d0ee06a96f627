// QvhImgProc as a program: this test is its parent, so that it plays the server on a private bus,
// hands pages to the real worker on the fixed-cost pipeline and collects what comes back.

#include "../../shared/tests/JpegFixture.h"
#include "../../shared/tests/ScanSettingsFixture.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/PageObjects.h"

#include "qv/appevents/AppEvents.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace ae = qv::appevents;
using namespace qvh;
using qv::testing::waitUntil;

namespace {

constexpr int kWaitMs = 60000;

QStringList environmentWith(const QStringList& extra) {
    QStringList env;
    for (char** e = environ; *e != nullptr; ++e)
        env << QString::fromLocal8Bit(*e);
    return env + extra;
}

// Resident size of a process in KiB, from /proc; -1 when it cannot be read.
long residentKiB(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// One worker started by this test, with the scan job's settings file and one raw page.
class WorkerJob {
public:
    explicit WorkerJob(int fileFormat) {
        dir_ = QString::fromStdString(qv::testing::makeTempDir("worker"));
        settings_ = dir_ + "/QvhImgScanSettings.plist";
        EXPECT_TRUE(qv::plist::writePlist(settings_, fixtures::scanSettingsDict(16, fileFormat),
                                          qv::plist::Format::Xml));
        raw_ = dir_ + "/raw.jpg";
        QFile f(raw_);
        f.open(QIODevice::WriteOnly);
        f.write(fixtures::makeJpeg(160, 220));
        ae::installHandler(
            kAEClassSmpc, kAEReturnPage,
            [this](const ae::Event& e) {
                auto page = QvhImagePageObject::initWithData(
                    e.parameters.value(kAEParamPageObj).toByteArray(), Side::Server);
                std::lock_guard lock(mutex_);
                returned_.push_back(page);
                return QVariantMap();
            },
            ae::Delivery::ReceiverThread);
    }
    ~WorkerJob() { ae::removeHandler(kAEClassSmpc, kAEReturnPage); }

    bool start() {
        qv::testing::ChildOptions options;
        options.environment = environmentWith({"QV_IMGPROC_PIPELINE=fixed", "QV_IMGPROC_PIPELINE_COST_MS=0"});
        if (!worker_.start(QV_IMGPROC_PATH, {kModeScan, settings_}, options)) return false;
        return waitUntil(
            [&] {
                const ae::SendResult r = ae::sendEvent(worker_.pid(), kAEClassSmpc, kAECheckStart, {}, 2000);
                return r.status == ae::kNoError && r.reply.value(kAEParamStartOK).toInt() == 1;
            },
            kWaitMs);
    }

    bool send(int fileIndex) {
        QvhImagePageObject page;
        page.nFileIndex = fileIndex;
        page.nImageIndex = fileIndex;
        page.resolution = 200;
        page.pageInfoFace = QvhPageInfo();
        page.pageInfoFace->rawImagePath = raw_;
        const ae::SendResult r = ae::sendEvent(worker_.pid(), kAEClassSmpc, kAEAddPage,
                                               {{kAEParamPageObj, page.encodeData()}}, kWaitMs);
        return r.status == ae::kNoError;
    }

    // Sends pages first .. last and waits until all of them have come back.
    bool run(int first, int last) {
        for (int i = first; i <= last; ++i)
            if (!send(i)) return false;
        return waitUntil([&] { return returnedCount() >= size_t(last); }, kWaitMs);
    }

    size_t returnedCount() {
        std::lock_guard lock(mutex_);
        return returned_.size();
    }
    std::vector<std::shared_ptr<QvhImagePageObject>> returned() {
        std::lock_guard lock(mutex_);
        return returned_;
    }

    void end() {
        ae::sendEvent(worker_.pid(), kAEClassSmpc, kAEEnd, {{kAEParamEndFlag, kEndNormal}}, kWaitMs);
    }

    qv::testing::ChildProcess worker_;
    QString dir_, settings_, raw_;

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<QvhImagePageObject>> returned_;
};

} // namespace

// The resident size after 1,000 one-page PDF files stays within a small bound of the size after 100:
// nothing of a saved document is kept in the worker.
TEST(WorkerProgram, ThousandPDFFilesKeepTheWorkersMemoryFlat) {
    WorkerJob job(1);
    ASSERT_TRUE(job.start());
    ASSERT_TRUE(job.run(1, 100));
    const long after100 = residentKiB(job.worker_.pid());
    ASSERT_TRUE(job.run(101, 1000));
    const long after1000 = residentKiB(job.worker_.pid());
    ASSERT_GT(after100, 0);
    ASSERT_GT(after1000, 0);
    // A document's writing record alone (offsets, page list, buffered output) would add several MiB
    // over 900 documents; allocator noise stays well under 4 MiB.
    printf("RSS %ld %ld\n", after100, after1000);
    EXPECT_LT(after1000 - after100, 4096) << after100 << " KiB after 100, " << after1000 << " KiB after 1000";

    const auto pages = job.returned();
    ASSERT_EQ(pages.size(), 1000u);
    size_t pdfs = 0;
    for (const auto& p : pages) {
        EXPECT_EQ(p->nProcErr, 0);
        if (p->pageInfoFace && p->pageInfoFace->cropImagePath.endsWith(".pdf") &&
            QFile::exists(p->pageInfoFace->cropImagePath))
            ++pdfs;
    }
    EXPECT_EQ(pdfs, 1000u);
    job.end();
    EXPECT_TRUE(job.worker_.waitForFinished(kWaitMs));
}
