// QvhImgProc as a program: this test is its parent, so that it plays the server on a private bus,
// hands pages to the real worker on the fixed-cost pipeline and collects what comes back.

#include "../../shared/tests/JpegFixture.h"
#include "../../shared/tests/ScanSettingsFixture.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/PageObjects.h"
#include "qvh/ServerUtils.h"

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include "qv/appevents/AppEvents.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/TestEnv.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <cstdio>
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
    explicit WorkerJob(int fileFormat, QString kind = kModeScan) : kind_(std::move(kind)) {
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
                const QByteArray data = e.parameters.value(kAEParamPageObj).toByteArray();
                std::lock_guard lock(mutex_);
                if (archivedObjectType(data) == 1)
                    returnedOCR_.push_back(QvhOCRPageObject::initWithData(data));
                else
                    returned_.push_back(QvhImagePageObject::initWithData(data, Side::Server));
                return QVariantMap();
            },
            ae::Delivery::ReceiverThread);
    }
    ~WorkerJob() { ae::removeHandler(kAEClassSmpc, kAEReturnPage); }

    // The fixed-cost pipeline unless `framework`; `ocrResult` is its prepared OCR result file.
    // `errors`: where the worker's log lines go; `extra`: further environment.
    bool start(bool framework = false, const QString& ocrResult = QString(),
               qv::testing::ChildErrors errors = qv::testing::ChildErrors::Shared,
               const QStringList& extra = {}) {
        qv::testing::ChildOptions options;
        options.errors = errors;
        options.environment = environmentWith(
            QStringList{QStringLiteral("QV_IMGPROC_PIPELINE=") + (framework ? "framework" : "fixed"),
                        "QV_IMGPROC_PIPELINE_COST_MS=0", "QV_IMGPROC_PIPELINE_OCR_RESULT=" + ocrResult} +
            extra);
        if (!worker_.start(QV_IMGPROC_PATH, {kind_, settings_}, options)) return false;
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
        const ae::SendResult r =
            ae::sendEvent(worker_.pid(), kAEClassSmpc, kAEAddPage, {{kAEParamPageObj, page.encodeData()}},
                          qv::testing::programBoundMs(kWaitMs));
        return r.status == ae::kNoError;
    }

    // Sends pages first .. last and waits until all of them have come back.
    bool run(int first, int last) {
        for (int i = first; i <= last; ++i)
            if (!send(i)) return false;
        return waitUntil([&] { return returnedCount() >= size_t(last); }, kWaitMs);
    }

    bool sendOCR(const QvhOCRPageObject& page) {
        const ae::SendResult r =
            ae::sendEvent(worker_.pid(), kAEClassSmpc, kAEAddPage, {{kAEParamPageObj, page.encodeData()}},
                          qv::testing::programBoundMs(kWaitMs));
        return r.status == ae::kNoError;
    }
    // A recognition page of this job's folder.
    QvhOCRPageObject ocrPage(const QString& image, int contentsIndex, int fileIndex) const {
        QvhOCRPageObject page;
        page.imagePath = image;
        page.nContentsIndex = contentsIndex;
        page.nFileIndex = fileIndex;
        page.OCRMode = 0;
        page.OCRLang = page.searchableOCRLang = page.localeInfo = 10;
        page.Resolution = 200;
        page.bSearchable = true;
        page.bGetMeta = true;
        page.workingPath = dir_;
        return page;
    }
    std::vector<std::shared_ptr<QvhOCRPageObject>> returnedOCR() {
        std::lock_guard lock(mutex_);
        return returnedOCR_;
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
        ae::sendEvent(worker_.pid(), kAEClassSmpc, kAEEnd, {{kAEParamEndFlag, kEndNormal}},
                      qv::testing::programBoundMs(kWaitMs));
    }

    qv::testing::ChildProcess worker_;
    QString kind_, dir_, settings_, raw_;

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<QvhImagePageObject>> returned_;
    std::vector<std::shared_ptr<QvhOCRPageObject>> returnedOCR_;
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
    // Keeping each saved document's writing record whole (about 4.5 KiB for these pages) adds some 4 MiB
    // over 900 documents. The sanitizers keep freed memory resident (and shadow what is used), so the bound
    // holds only in a build without them.
    std::printf("resident size: %ld KiB after 100 documents, %ld KiB after 1000\n", after100, after1000);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(after1000 - after100, 2048);
#endif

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
    EXPECT_TRUE(job.worker_.waitForFinished(qv::testing::programBoundMs(kWaitMs)));
}

namespace {

// A two-page PDF of the job's raw page, written with the PDF maker.
bool writeTwoPagePDF(const QString& path, const QString& jpegPath) {
    QFile f(jpegPath);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray jpeg = f.readAll();
    QvPDFContextRef pdf = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &pdf) != 0) return false;
    QvImageRef image = QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()));
    bool ok = image != nullptr;
    for (int i = 0; ok && i < 2; ++i)
        ok = QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 0, 200, 200, QvRect{0, 0, 57.6, 79.2}) == 0;
    if (image != nullptr) QvImageRelease(image);
    QvSvcPDFSavePDFWithQuartz(&pdf);
    return ok && QFileInfo::exists(path);
}

} // namespace

// Stored pages are recognised one by one: a JPEG and the pages of a PDF come back with their OCR result
// files named by content and page; the server's warm-up page in the temporary folder is analysed but
// neither returned nor left behind.
TEST(WorkerProgram, RecognitionReturnsEachPageWithItsResultFiles) {
    WorkerJob job(1, kModeDB);
    const QString prepared = job.dir_ + "/prepared.ocr";
    {
        QFile f(prepared);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("prepared result");
    }
    const QString pdf = job.dir_ + "/stored.pdf";
    ASSERT_TRUE(writeTwoPagePDF(pdf, job.raw_));
    ASSERT_TRUE(job.start(false, prepared));

    QString temp;
    ASSERT_EQ(GetTempFolder(&temp), 0);
    QvhOCRPageObject warmUp = job.ocrPage(job.raw_, 7, 0);
    warmUp.workingPath = temp;
    ASSERT_TRUE(job.sendOCR(warmUp));
    ASSERT_TRUE(job.sendOCR(job.ocrPage(job.raw_, 1, 0)));
    ASSERT_TRUE(job.sendOCR(job.ocrPage(pdf, 2, 0)));
    ASSERT_TRUE(job.sendOCR(job.ocrPage(pdf, 2, 1)));
    ASSERT_TRUE(waitUntil([&] { return job.returnedOCR().size() >= 3; }, kWaitMs));
    job.end();
    ASSERT_TRUE(job.worker_.waitForFinished(qv::testing::programBoundMs(kWaitMs)));

    const auto pages = job.returnedOCR();
    ASSERT_EQ(pages.size(), 3u);
    const char* names[] = {"/OcrRet0001_0000.tsv", "/OcrRet0002_0000.tsv", "/OcrRet0002_0001.tsv"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i]->nProcErr, 0);
        EXPECT_EQ(pages[i]->titleInfoPath, job.dir_ + names[i]);
        EXPECT_TRUE(QFileInfo::exists(pages[i]->titleInfoPath));
        EXPECT_EQ(pages[i]->nLang, 10);
        EXPECT_TRUE(pages[i]->metaInfoPath.isEmpty()); // the fixed analysis writes no title file
    }
    EXPECT_FALSE(QFileInfo::exists(temp + "/OcrRet0007_0000.tsv"));
}

// A page the run cannot load is returned with 0x110001, and the worker then ends without waiting for
// the server.
TEST(WorkerProgram, AnUnreadablePageIsReturnedFailedAndEndsTheWorker) {
    struct Case {
        const char* what;
        int fileIndex;
        bool pdf;
        const char* password;
    };
    const Case cases[] = {{"page index equal to the page count", 2, true, ""},
                          {"missing image", 0, false, ""},
                          {"password that does not unlock the file", 0, true, "wrong"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkerJob job(1, kModeDB2);
        const QString pdf = job.dir_ + "/stored.pdf";
        ASSERT_TRUE(writeTwoPagePDF(pdf, job.raw_));
        if (*c.password != 0) {
            qv::testing::ChildProcess qpdf;
            ASSERT_TRUE(qpdf.start("qpdf", {"--encrypt", "right", "owner", "256", "--", pdf, pdf + ".enc"}));
            ASSERT_TRUE(qpdf.waitForFinished(kWaitMs));
            ASSERT_TRUE(QFile::remove(pdf) && QFile::rename(pdf + ".enc", pdf));
        }
        ASSERT_TRUE(job.start(false, QString()));
        QvhOCRPageObject page = job.ocrPage(c.pdf ? pdf : job.dir_ + "/missing.jpg", 1, c.fileIndex);
        page.pdfPassword = c.password;
        ASSERT_TRUE(job.sendOCR(page));
        // Never taken; the worker may have ended before it arrives, when the send itself fails.
        job.sendOCR(job.ocrPage(job.raw_, 2, 0));
        ASSERT_TRUE(job.worker_.waitForFinished(qv::testing::programBoundMs(kWaitMs)));
        const auto pages = job.returnedOCR();
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0]->nProcErr, kErrPageGivenUp);
    }
}

// A worker whose server ended before the worker could watch it (its parent is not the server that
// names itself) ends at once instead of waiting for pages nobody sends.
TEST(WorkerProgram, AWorkerWhoseServerIsGoneEndsAtOnce) {
    WorkerJob job(1);
    qv::testing::ChildOptions options;
    options.environment = environmentWith({QStringLiteral("QVH_IMG_SERVER_PID=1")});
    ASSERT_TRUE(job.worker_.start(QV_IMGPROC_PATH, {job.kind_, job.settings_}, options));
    ASSERT_TRUE(job.worker_.waitForFinished(qv::testing::programBoundMs(kWaitMs)));
    EXPECT_EQ(job.worker_.exitCode(), 1);
}

// A worker whose name on the bus is still held (by a process of the same pid that has ended, whose
// connection the bus has not let go of yet) cannot be reached by its server: it says why and ends
// with the status that tells its server to start another.
TEST(WorkerProgram, AWorkerWhoseBusNameIsHeldEndsForAnotherStart) {
    WorkerJob job(1);
    qv::testing::ChildOptions options;
    options.errors = qv::testing::ChildErrors::Merged;
    // The shell stops itself, so that the name of its pid, which the worker takes over, is held first.
    ASSERT_TRUE(job.worker_.start(
        "/bin/sh", {"-c", "kill -STOP $$; exec \"$0\" \"$@\"", QV_IMGPROC_PATH, job.kind_, job.settings_},
        options));
    const pid_t pid = job.worker_.pid();
    auto stopped = [pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray text = stat.readAll();
        return text.mid(text.lastIndexOf(')') + 2, 1) == "T";
    };
    ASSERT_TRUE(waitUntil(stopped, kWaitMs));
    QDBusConnection holder =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("worker-name-holder"));
    ASSERT_TRUE(holder.registerService(ae::busNameForPid(pid)));
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(job.worker_.waitForFinished(qv::testing::programBoundMs(kWaitMs)));
    EXPECT_EQ(job.worker_.exitCode(), kWorkerExitNotOnBus);
    const QString log = QString::fromUtf8(job.worker_.takeOutput());
    EXPECT_TRUE(log.contains("cannot take its name on the bus")) << log.toStdString();
    holder.unregisterService(ae::busNameForPid(pid));
    QDBusConnection::disconnectFromBus(QStringLiteral("worker-name-holder"));
}

// A side the framework's pipeline cannot process (its recognition fails: the framework loads the
// stand-in of the OCR wrapper, told to fail) is stored as it was scanned: the page comes back whole
// with its one-page PDF, the side's image unchanged in it, and the worker's log names the stage that
// failed.
TEST(WorkerProgram, ASideThePipelineCannotProcessIsStoredAsScanned) {
    WorkerJob job(1);
    {
        QFile f(job.raw_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(fixtures::makeJpeg(400, 560, 230));
    }
    ASSERT_TRUE(job.start(true, QString(), qv::testing::ChildErrors::Merged,
                          {"QV_LIBRARY_DIR=" QV_STAND_INS_DIR, "QV_STUB_FAIL=wrpGetLayoutAndAllText"}));
    ASSERT_TRUE(job.run(1, 1));
    job.end();
    ASSERT_TRUE(job.worker_.waitForFinished(qv::testing::programBoundMs(kWaitMs)));
    const QString log = QString::fromUtf8(job.worker_.takeOutput());
    const auto pages = job.returned();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->nProcErr, 0);
    ASSERT_TRUE(pages[0]->pageInfoFace);
    const QString pdf = pages[0]->pageInfoFace->cropImagePath;
    ASSERT_TRUE(pdf.endsWith(".pdf") && QFileInfo::exists(pdf)) << pdf.toStdString() << "\n"
                                                                << log.toStdString();
    qv::testing::ChildProcess list;
    ASSERT_TRUE(list.start("pdfimages", {"-list", pdf}));
    ASSERT_TRUE(list.waitForFinished(kWaitMs));
    const QString images = QString::fromUtf8(list.takeOutput());
    EXPECT_TRUE(images.contains(QRegularExpression("\\s400\\s+560\\s+gray\\s+1\\s+8\\s+jpeg")))
        << images.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression("page 1_1 is stored as scanned, because its .+ failed")))
        << log.toStdString();
}
