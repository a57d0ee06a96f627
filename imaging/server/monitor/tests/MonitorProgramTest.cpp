// QvhImgMonitor as a program: started in its modes on a private bus, fed by a scripted requester
// (qvbuspeer under the scan daemon's program name), with its real workers on the fixed-cost pipeline
// unless a test asks for the framework's.

#include "ScanJob.h"

#include "OcrResultStore/OcrResultStore.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/pagegen/PageGen.h"
#include "qv/pagegen/SheetHalves.h"
#include "qvh/CropInfo.h"

#include <QStandardPaths>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace qvh;
using namespace qvh::testjob;
using qv::testing::waitUntil;

TEST(MonitorProgram, UnknownModesEndAtOnce) {
    for (const QStringList& args : {QStringList{"4"}, QStringList{"8"}, QStringList{}}) {
        qv::testing::ChildProcess p;
        ASSERT_TRUE(p.start(QV_IMGMONITOR_PATH, args));
        ASSERT_TRUE(p.waitForFinished(qv::testing::programBoundMs(kWaitMs)));
        EXPECT_NE(p.exitCode(), 0);
    }
    EXPECT_EQ(QVXPCService::registeredProcessID("QVXPC_PROCESS_IMGPROCESS_SCAN"), 0);
}

TEST(MonitorProgram, EveryModeStartsOnlyForItsRequester) {
    struct Requester {
        const char* process;
        const char* name;
    };
    const Requester daemon{"QvhResident", "QVXPC_PROCESS_DEVICE"};
    const Requester home{"QuvindraDazuMain", "QVXPC_PROCESS_DAZU"};
    const Requester engine{"QvhRegister", "QVXPC_PROCESS_DBREGISTE"};
    struct Case {
        const char* mode;
        Requester allowed;
        Requester other;
    };
    const Case cases[] = {{"0", daemon, home},  {"1", home, daemon}, {"2", engine, daemon},
                          {"3", home, engine},  {"5", engine, home}, {"6", daemon, engine},
                          {"7", engine, daemon}};
    for (const Case& c : cases) {
        for (bool allowed : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << (allowed ? " allowed" : " other"));
            ScanJob job;
            ASSERT_TRUE(job.startMonitor(c.mode));
            const Requester& r = allowed ? c.allowed : c.other;
            const QString settings = QString(c.mode) == "3" ? job.writeOCRSettings() : QString();
            job.startRequester({job.start(settings)}, r.process, r.name);
            if (allowed) {
                // The job runs with its pool until the requester cancels it by leaving.
                ASSERT_TRUE(waitUntil([&] { return !childrenOf(job.monitor_.pid()).empty(); }, kWaitMs));
                job.requester_->stop();
            }
            // Another requester's start builds no job: the monitor ends while that requester is still there.
            ASSERT_TRUE(job.monitorEnds());
            EXPECT_EQ(job.monitor_.exitCode(), 0);
        }
    }
}

// A field of what pdfinfo tells of a document ("Pages", "Creator"), empty when it cannot read it.
QByteArray pdfInfoField(const QString& path, const QByteArray& field) {
    qv::testing::ChildProcess info;
    if (!info.start("pdfinfo", {path}) || !info.waitForFinished(kWaitMs) || info.exitCode() != 0) return {};
    for (const QByteArray& line : info.takeOutput().split('\n'))
        if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed();
    return {};
}

int pdfPages(const QString& path) {
    const QByteArray pages = pdfInfoField(path, "Pages");
    return pages.isEmpty() ? -1 : pages.toInt();
}

bool toolAccepts(const QString& tool, const QStringList& args) {
    qv::testing::ChildProcess p;
    return p.start(tool, args, {std::nullopt, qv::testing::ChildErrors::Discarded}) &&
           p.waitForFinished(kWaitMs) && p.exitCode() == 0;
}

TEST(MonitorProgram, ScanGivesSplitDocumentsWithTheirRegistrationFiles) {
    struct Case {
        int format;
        int split;
        std::vector<int> pagesPerFile; // one registration file per document
    };
    const Case cases[] = {{1, 0, {3}}, {1, 2, {2, 1}}, {2, 0, {1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " split " << c.split);
        ScanJob job(c.format, 3, c.split);
        ASSERT_TRUE(job.startMonitor("0"));
        job.startRequester({job.start(), job.page(1), job.page(2), job.page(3), job.end(1)});
        ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
        ASSERT_TRUE(job.monitorEnds());
        EXPECT_EQ(job.monitor_.exitCode(), 0);
        const QList<QVariantMap> infos = job.endInfos();
        const qsizetype documents = c.format == 2 ? 1 : qsizetype(c.pagesPerFile.size());
        ASSERT_EQ(infos.size(), documents + 1);
        EXPECT_EQ(infos.last().value(SENDCONTENTCOUNT).toInt(), documents);
        std::vector<int> pages;
        for (const QVariantMap& info : infos.mid(0, documents)) {
            const QString path = info.value(PAGERESULTPATH).toString();
            EXPECT_TRUE(path.contains("/RegisterFiles/Register000")) << path.toStdString();
            EXPECT_EQ(modeOf(path), 0600u);
            EXPECT_TRUE(toolAccepts("plistutil", {"-i", path, "-o", "/dev/null"}));
            const QVariantMap reg = qv::plist::readPlist(path).toMap();
            EXPECT_EQ(reg.value("ScanFormat").toInt(), c.format);
            EXPECT_EQ(reg.value("ProfileSetting").toString(), job.settings_);
            for (const QVariant& v : reg.value("ScanDataArray").toList()) {
                const QVariantMap item = v.toMap();
                const QString file = item.value("ImgPath").toString();
                EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
                EXPECT_FALSE(item.value("RawDataArray").toList().isEmpty());
                if (c.format == 1) {
                    EXPECT_TRUE(toolAccepts("qpdf", {"--check", file}));
                    // The scanner model's comment names the document's creator.
                    EXPECT_TRUE(pdfInfoField(file, "Creator").startsWith("Quvindra Zove #"))
                        << pdfInfoField(file, "Creator").constData();
                    pages.push_back(pdfPages(file));
                    EXPECT_EQ(item.value("TotalPage").toInt(), pages.back());
                } else {
                    EXPECT_TRUE(file.endsWith(".jpg"));
                    pages.push_back(item.value("TotalPage").toInt());
                }
            }
        }
        EXPECT_EQ(pages, c.pagesPerFile);
    }
}

TEST(MonitorProgram, PoolGrowsToFourAndNoFurther) {
    ScanJob job(2, 6);
    ASSERT_TRUE(job.startMonitor("0", 1500));
    job.startRequester({job.start(), job.page(1), job.page(2), job.page(3), job.page(4), job.page(5),
                        job.page(6), job.end(1)});
    size_t most = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            most = std::max(most, childrenOf(job.monitor_.pid()).size());
            return job.lastPageReported();
        },
        kWaitMs * 2));
    EXPECT_EQ(most, 4u);
    ASSERT_EQ(job.registrations().size(), 1);
    EXPECT_EQ(job.registrations().first().value("ScanDataArray").toList().size(), 6);
    ASSERT_TRUE(job.monitorEnds());
}

// Kills the worker that has the job's one page in work, then its relaunched successor once it has it
// again: the given-up page stops the output with its code, and the job ends.
void killTheWorkerWithThePageTwice(ScanJob& job) {
    std::set<pid_t> killed;
    for (int round = 0; round < 2; ++round) {
        pid_t worker = 0;
        ASSERT_TRUE(waitUntil([&] { return (worker = job.workerWithPage(killed)) != 0; }, kWaitMs)) << round;
        ::kill(worker, SIGKILL);
        killed.insert(worker);
    }
    ASSERT_TRUE(job.monitorEnds());
    const QList<QVariantMap> infos = job.endInfos();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos.first().value(ENDSTATUS).toInt(), int(kErrPageGivenUp));
}

TEST(MonitorProgram, AWorkerKilledTwiceGivesUpItsPage) {
    ScanJob job(2, 1);
    ASSERT_TRUE(job.startMonitor("0", 600000)); // the page never finishes by itself
    job.startRequester({job.start(), job.page(1), job.end(1)});
    killTheWorkerWithThePageTwice(job);
    EXPECT_FALSE(job.lastPageReported());
}

// A page that ends every worker it reaches before the worker can answer its hand-over is still a
// page in work: after the second relaunch it is given up and the job ends with its code.
TEST(MonitorProgram, APageThatEndsItsWorkerOnArrivalIsGivenUp) {
    ScanJob job(2, 1);
    ASSERT_TRUE(job.startMonitor("0", 0, QV_IMGMONITOR_PATH, false, {"QV_IMGPROC_PIPELINE_DIE_ON_PAGE=1"}));
    job.startRequester({job.start(), job.page(1), job.end(1)});
    ASSERT_TRUE(job.monitorEnds());
    const QList<QVariantMap> infos = job.endInfos();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos.first().value(ENDSTATUS).toInt(), int(kErrPageGivenUp));
    EXPECT_FALSE(job.lastPageReported());
}

TEST(MonitorProgram, ADeadRequesterCancelsTheJob) {
    ScanJob job(2, 1);
    ASSERT_TRUE(job.startMonitor("0", 600000));
    job.startRequester({job.start(), job.page(1)});
    ASSERT_TRUE(waitUntil([&] { return !childrenOf(job.monitor_.pid()).empty(); }, kWaitMs));
    job.requester_->stop();
    ASSERT_TRUE(job.monitorEnds());
    EXPECT_EQ(job.monitor_.exitCode(), 0);
}

// A requester that leaves before its start message leaves no server behind: the server serves
// the process registered under its requester's name, by whatever way that process goes.
TEST(MonitorProgram, AServerWhoseRequesterLeavesBeforeTheStartEnds) {
    for (const char* mode : {"0", "2"}) {
        SCOPED_TRACE(mode);
        ScanJob job;
        ASSERT_TRUE(job.startMonitor(mode));
        if (QString(mode) == "2")
            job.startRequester({}, "QvhRegister", "QVXPC_PROCESS_DBREGISTE");
        else
            job.startRequester({});
        // Registered, then gone without a word.
        job.requester_->stop();
        ASSERT_TRUE(job.monitorEnds());
        EXPECT_EQ(job.monitor_.exitCode(), 0);
    }
}

// A job whose start was lost on the way: its pages or its end come with no start before them. The
// server ends while the requester is still there, so that the requester's scan ends with the error
// of a server that has gone instead of waiting for ever.
TEST(MonitorProgram, AJobMessageWithoutItsStartEndsTheServer) {
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        ScanJob job(2, 1);
        ASSERT_TRUE(job.startMonitor("0"));
        const QString first = kind == 0 ? job.page(1) : job.end(kind == 1 ? 1 : 3);
        job.startRequester({first, job.page(2)});
        ASSERT_TRUE(job.monitorEnds());
        EXPECT_EQ(job.monitor_.exitCode(), 0);
        EXPECT_TRUE(job.endInfos().isEmpty());
        job.requester_->stop();
    }
}

TEST(MonitorProgram, FinishFlagKeepsTheJobAndCancelEndsIt) {
    {
        ScanJob job(2, 2);
        ASSERT_TRUE(job.startMonitor("0"));
        // Code 3 only marks the pages so far: the second page is still taken and the job ends normally.
        job.startRequester({job.start(), job.page(1), job.end(3), job.page(2), job.end(1)});
        ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
        ASSERT_EQ(job.registrations().size(), 1);
        EXPECT_EQ(job.registrations().first().value("ScanDataArray").toList().size(), 2);
        ASSERT_TRUE(job.monitorEnds());
    }
    {
        ScanJob job(2, 1);
        ASSERT_TRUE(job.startMonitor("0", 600000));
        job.startRequester({job.start(), job.page(1), job.end(2)});
        ASSERT_TRUE(job.monitorEnds());
        EXPECT_FALSE(job.lastPageReported());
    }
}

// A copy of the monitor beside a stand-in of its worker (a shell script), in the test's program
// folder: a copy anywhere else is no program of the suite, and its registration counts for nobody.
// The folder, or empty when it cannot be made.
QString monitorWithStandInWorker(const QByteArray& script) {
    const QString bin = QString::fromStdString(qv::testing::testRoot()) + "/bin";
    QDir().mkpath(bin);
    QFile::remove(bin + "/QvhImgMonitor");
    if (!QFile::copy(QV_IMGMONITOR_PATH, bin + "/QvhImgMonitor")) return {};
    QFile::setPermissions(bin + "/QvhImgMonitor", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile worker(bin + "/QvhImgProc");
    if (!worker.open(QIODevice::WriteOnly | QIODevice::Truncate) || worker.write(script) != script.size())
        return {};
    worker.close();
    worker.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return bin;
}

TEST(MonitorProgram, AWorkerHungAtStartTimesOut) {
    const QString bin = monitorWithStandInWorker("#!/bin/sh\nexec sleep 300\n");
    ASSERT_FALSE(bin.isEmpty());
    QDir().mkpath(QFileInfo(monitorPreferencePath()).path());
    ASSERT_TRUE(qv::plist::writePlist(monitorPreferencePath(), QVariantMap{{"WorkerStartTimeout", 1}},
                                      qv::plist::Format::Xml));

    ScanJob job(2, 1);
    ASSERT_TRUE(job.startMonitor("0", 0, bin + "/QvhImgMonitor"));
    job.startRequester({job.start(), job.page(1)});
    ASSERT_TRUE(waitUntil([&] { return !job.endInfos().isEmpty(); }, kWaitMs));
    EXPECT_EQ(job.endInfos().first().value(ENDSTATUS).toInt(), int(kErrNoWorker));
    ASSERT_TRUE(job.monitorEnds());
    QFile::remove(monitorPreferencePath());
    QFile::remove(bin + "/QvhImgProc");
    QFile::remove(bin + "/QvhImgMonitor");
}

// A worker that fails at its start for a cause that may pass (ended by a signal, as the system ends
// a process when memory runs short; or unable to take its name on the bus) is started again, and the
// scan stores every page; one that cannot start (it ends with an error of its own) is not, and the
// scan ends without a worker. Each failed start is logged with its reason.
TEST(MonitorProgram, AWorkerStartThatMayPassIsMadeAgain) {
    struct Case {
        const char* failures;         // the shell command of the n-th start, for the first starts
        int fewestStarts, mostStarts; // starts made in all (the pool grows with the pages)
        int status;                   // of the scan
        std::vector<const char*> logged;
    };
    const Case cases[] = {
        {"1) kill -KILL $$ ;; 2) exit 75 ;;",
         3,
         6,
         0,
         {"was ended by signal 9", "could not take its name on the bus", "the worker started at attempt 3"}},
        {"*) exit 1 ;;",
         1,
         1,
         int(kErrNoWorker),
         {"ended with status 1 while it started", "launchTaskProcess Failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        const QString bin =
            monitorWithStandInWorker(QByteArray("#!/bin/sh\n"
                                                "echo start >> \"$0.starts\"; n=$(wc -l < \"$0.starts\")\n"
                                                "case $n in ") +
                                     c.failures + " esac\nexec " QV_IMGPROC_PATH " \"$@\"\n");
        ASSERT_FALSE(bin.isEmpty());
        QFile::remove(bin + "/QvhImgProc.starts");
        ScanJob job(1, 2);
        job.monitorErrors = qv::testing::ChildErrors::Merged;
        ASSERT_TRUE(job.startMonitor("0", 0, bin + "/QvhImgMonitor"));
        job.startRequester({job.start(), job.page(1), job.page(2), job.end(1)});
        ASSERT_TRUE(job.monitorEnds());
        const QString log = QString::fromUtf8(job.monitor_.takeOutput());
        QFile starts(bin + "/QvhImgProc.starts");
        ASSERT_TRUE(starts.open(QIODevice::ReadOnly));
        const int made = int(starts.readAll().count('\n'));
        EXPECT_GE(made, c.fewestStarts);
        EXPECT_LE(made, c.mostStarts);
        for (const char* line : c.logged)
            EXPECT_TRUE(log.contains(line)) << line << "\n" << log.toStdString();
        const QList<QVariantMap> infos = job.endInfos();
        ASSERT_FALSE(infos.isEmpty());
        EXPECT_EQ(infos.last().value(ENDSTATUS).toInt(), c.status);
        if (c.status == 0) {
            ASSERT_EQ(job.registrations().size(), 1);
            const QVariantList stored = job.registrations().first().value("ScanDataArray").toList();
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(pdfPages(stored.first().toMap().value("ImgPath").toString()), 2);
        }
    }
}

TEST(MonitorProgram, StoredContentsAreReportedPerContent) {
    ScanJob job(2, 1);
    ASSERT_TRUE(job.startMonitor("2"));
    const QString settings = job.writeOCRSettings();
    auto content = [&](const QString& image) {
        return job.message(kEvtPageObj, kKeyPageObj,
                           archived({{IMAGEINFOS, QVariantList{QVariantMap{{IMAGEPATH, image}}}},
                                     {SETTINGSPATH, settings}}));
    };
    job.startRequester(
        {job.start(), content(job.dir_ + "/raw1.jpg"), content(job.dir_ + "/missing.jpg"), job.end(1)},
        "QvhRegister", "QVXPC_PROCESS_DBREGISTE");
    ASSERT_TRUE(job.monitorEnds());
    const QList<QVariantMap> infos = job.endInfos();
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos[0].value(ENDSTATUS).toInt(), 0);
    EXPECT_EQ(uint32_t(infos[1].value(ENDSTATUS).toLongLong()), 0xF0000001u);
}

// Runs `job` on each of `roads` threads, `runs` times, each road in a home of its own: the servers
// and requesters of the roads run side by side, as several users' scans share one busy machine.
// The job's scan has `pages` pages in the file format `format`.
void onRoadsSideBySide(int roads, int runs, int format, int pages,
                       const std::function<void(ScanJob&, int road, int run)>& job) {
    std::vector<std::thread> threads;
    for (int road = 0; road < roads; ++road)
        threads.emplace_back([&job, road, runs, format, pages] {
            const QString home = QString::fromStdString(qv::testing::makeTempDir("road"));
            for (int run = 0; run < runs; ++run) {
                ScanJob one(format, pages);
                one.useHome(home);
                job(one, road, run);
                if (::testing::Test::HasFatalFailure()) return;
            }
        });
    for (std::thread& t : threads)
        t.join();
}

// The requester's end follows its last content at once: the server still reports every content it
// took before it ends, run after run.
TEST(MonitorProgram, EveryContentIsReportedWhenTheEndFollowsAtOnce) {
    onRoadsSideBySide(4, 25, 2, 1, [](ScanJob& job, int road, int run) {
        SCOPED_TRACE(testing::Message() << "road " << road << ", run " << run);
        ASSERT_TRUE(job.startMonitor("2"));
        const QString settings = job.writeOCRSettings();
        auto content = [&] {
            return job.message(
                kEvtPageObj, kKeyPageObj,
                archived({{IMAGEINFOS, QVariantList{QVariantMap{{IMAGEPATH, job.dir_ + "/raw1.jpg"}}}},
                          {SETTINGSPATH, settings}}));
        };
        job.startRequester({job.start(), content(), content(), job.end(1)}, "QvhRegister",
                           "QVXPC_PROCESS_DBREGISTE");
        ASSERT_TRUE(job.monitorEnds());
        const QList<QVariantMap> infos = job.endInfos();
        ASSERT_EQ(infos.size(), 2);
        for (const QVariantMap& info : infos)
            EXPECT_EQ(info.value(ENDSTATUS).toInt(), 0);
    });
}

// Scans on four roads at once, one after another on each: every server starts its worker, under
// the load of the others' starts and pages, and every page of every scan is stored.
TEST(MonitorProgram, ScansOnFourRoadsAtOnceStoreEveryPage) {
    onRoadsSideBySide(4, 50, 1, 2, [](ScanJob& job, int road, int run) {
        SCOPED_TRACE(testing::Message() << "road " << road << ", scan " << run);
        ASSERT_TRUE(job.startMonitor("0"));
        job.startRequester({job.start(), job.page(1), job.page(2), job.end(1)});
        ASSERT_TRUE(job.monitorEnds());
        EXPECT_EQ(job.monitor_.exitCode(), 0);
        const QList<QVariantMap> infos = job.endInfos();
        ASSERT_EQ(infos.size(), 2);
        for (const QVariantMap& info : infos)
            ASSERT_EQ(info.value(ENDSTATUS).toInt(), 0);
        ASSERT_EQ(job.registrations().size(), 1);
        const QVariantList stored = job.registrations().first().value("ScanDataArray").toList();
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(pdfPages(stored.first().toMap().value("ImgPath").toString()), 2);
    });
}

QString pdfText(const QString& path) {
    qv::testing::ChildProcess p;
    if (!p.start("pdftotext", {"-layout", path, "-"}) || !p.waitForFinished(kWaitMs)) return {};
    return QString::fromUtf8(p.takeOutput());
}

// The PDF files of a finished job's registration files.
QStringList resultPDFs(const ScanJob& job) {
    QStringList out;
    for (const QVariantMap& reg : job.registrations())
        for (const QVariant& v : reg.value("ScanDataArray").toList())
            out << v.toMap().value("ImgPath").toString();
    return out;
}

// Scans two pages with the started monitor; the one PDF made of them, checked with qpdf and poppler (empty
// after a failed check).
QString scanTwoPagesIntoOnePDF(ScanJob& job) {
    job.startRequester({job.start(), job.page(1), job.page(2), job.end(1)});
    EXPECT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
    EXPECT_TRUE(job.monitorEnds());
    const QStringList pdfs = resultPDFs(job);
    EXPECT_EQ(pdfs.size(), 1);
    if (pdfs.size() != 1) return {};
    EXPECT_TRUE(toolAccepts("qpdf", {"--check", pdfs[0]}));
    EXPECT_EQ(pdfPages(pdfs[0]), 2);
    return pdfs[0];
}

// An OCR result file of one line, written by the suite's result-file library.
bool writeOCRResult(const QString& path, int rotation) {
    std::wstring text = L"Quarterly report";
    _OcrLineResults line{};
    line.rect = _OcrRect{10, 20, 150, 40};
    line.text = text.data();
    line.fontsize = 8 * 20;
    _OcrBlockResults block{};
    block.rect = line.rect;
    block.lineCount = 1;
    block.arrayLineResults = &line;
    _OcrPageResults page{};
    page.rect = _OcrRect{0, 0, 160, 220};
    page.resolution = 200;
    page.rotation = rotation;
    page.blockCount = 1;
    page.arrayBlockResults = &block;
    // Opened by its path: the image framework's stand-in of the library has the same name.
    void* library = dlopen(OCRRESULTSTORE_LIB, RTLD_NOW | RTLD_LOCAL);
    auto* save = library != nullptr
                     ? reinterpret_cast<decltype(&SaveOCRResultFile)>(dlsym(library, "SaveOCRResultFile"))
                     : nullptr;
    const bool saved = save != nullptr && save(&page, QFile::encodeName(path).constData()) == 0;
    if (library != nullptr) dlclose(library);
    return saved;
}

bool writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Starts the monitor with workers whose every page has the OCR result file `ocr`, read through the
// suite's own result-file library.
bool startWithOCRResult(ScanJob& job, const QString& mode, const QString& ocr) {
    return job.startMonitor(mode, 0, QV_IMGMONITOR_PATH, false,
                            {"QV_IMGPROC_PIPELINE_OCR_RESULT=" + ocr,
                             QStringLiteral("QV_OCR_RESULT_LIBRARY=") + OCRRESULTSTORE_LIB});
}

TEST(MonitorProgram, SearchablePagesCarryTheTextOfTheirOCRResults) {
    struct Case {
        const char* what;
        int rotation; // -1: a file the library cannot read
        bool text;
    };
    const Case cases[] = {
        {"results", 0, true}, {"results of a turned page", 1, false}, {"unreadable", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanJob job(1, 2);
        const QString ocr = job.dir_ + "/face.ocr";
        ASSERT_TRUE(c.rotation >= 0 ? writeOCRResult(ocr, c.rotation) : writeText(ocr, "ocr\n"));
        ASSERT_TRUE(startWithOCRResult(job, "0", ocr));
        const QString pdf = scanTwoPagesIntoOnePDF(job);
        EXPECT_EQ(pdfText(pdf).count("Quarterly report"), c.text ? 2 : 0);
    }
}

TEST(MonitorProgram, WorkersRunTheFrameworkPipelineByDefault) {
    ScanJob job(1, 2);
    qv::pagegen::PageLayout layout;
    layout.dpi = 200;
    layout.widthPx = 1654;
    layout.heightPx = 2339;
    layout.lineCount = 20;
    const std::optional<qv::pagegen::Page> text = qv::pagegen::render(layout);
    ASSERT_TRUE(text.has_value());
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(
            qv::pagegen::writeJpeg(*text, QStringLiteral("%1/raw%2.jpg").arg(job.dir_).arg(i).toStdString()));
    ASSERT_TRUE(job.startMonitor("0", 0, QV_IMGMONITOR_PATH, true));
    job.startRequester({job.start(), job.page(1), job.page(2), job.end(1)});
    ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
    ASSERT_TRUE(job.monitorEnds());
    const QStringList pdfs = resultPDFs(job);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(toolAccepts("qpdf", {"--check", pdfs[0]}));
    EXPECT_EQ(pdfPages(pdfs[0]), 2);
    // The framework's recognition left its result file for each searchable page.
    for (int i = 1; i <= 2; ++i)
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral("%1/FaceOcrRetFile%2_%2.tsv").arg(job.dir_).arg(i)));
}

// A copy of the suite's library folder whose base OCR package lacks the language of handler id
// `languageId`: an installation without that language's package.
QString libraryWithout(const QString& dir, int languageId) {
    const QString lib = QFileInfo(QStringLiteral(OCRRESULTSTORE_LIB)).absolutePath();
    const QString copy = dir + "/lib";
    const QString package = "/PlugIns/OCRPackage.bundle/Contents";
    EXPECT_TRUE(QDir().mkpath(copy + package + "/Resources"));
    for (const QString& entry : QDir(lib).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry == "PlugIns") continue;
        EXPECT_TRUE(QFile::link(lib + u'/' + entry, copy + u'/' + entry));
    }
    EXPECT_TRUE(QFile::copy(lib + package + "/Info.plist", copy + package + "/Info.plist"));
    QVariantMap description = qv::plist::readPlist(lib + package + "/Resources/OCRPackage.plist").toMap();
    QVariantList languages;
    for (const QVariant& l : description.value("languages").toList())
        if (l.toMap().value("languageID").toInt() != languageId) languages << l;
    EXPECT_LT(languages.size(), description.value("languages").toList().size());
    description.insert("languages", languages);
    EXPECT_TRUE(qv::plist::writePlist(copy + package + "/Resources/OCRPackage.plist", description,
                                      qv::plist::Format::Xml));
    return copy;
}

// A page whose profile asks for German is read with the German package when it is installed, and
// in English, the language every installation has, when it is not: the umlauts and the sharp s are
// only read with the German data.
TEST(MonitorProgram, ALanguageIsReadWithItsPackageAndInEnglishWithoutIt) {
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "German installed" : "German not installed");
        ScanJob job(1, 1);
        QVariantMap settings = fixtures::scanSettingsDict(16, 1);
        QVariantMap document = settings.value("Document Settings").toMap();
        document["OCR Lang"] = 11;
        document["Searchable OCR Lang"] = 11;
        settings["Document Settings"] = document;
        ASSERT_TRUE(qv::plist::writePlist(job.settings_, settings, qv::plist::Format::Xml));
        qv::pagegen::PageLayout layout;
        layout.dpi = 200;
        layout.widthPx = 1654;
        layout.heightPx = 2339;
        layout.fontPt = 14;
        layout.givenLines = {"Die größte Straße führt über die Brücken.",
                             "Müller läuft schnell über die Wiese.", "Schöne Grüße aus München und Köln."};
        const std::optional<qv::pagegen::Page> page = qv::pagegen::render(layout);
        ASSERT_TRUE(page.has_value());
        ASSERT_TRUE(qv::pagegen::writeJpeg(*page, (job.dir_ + "/raw1.jpg").toStdString()));
        const QStringList environment =
            installed ? QStringList{} : QStringList{"QV_LIBRARY_DIR=" + libraryWithout(job.dir_, 11)};
        ASSERT_TRUE(job.startMonitor("0", 0, QV_IMGMONITOR_PATH, true, environment));
        job.startRequester({job.start(), job.page(1), job.end(1)});
        ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
        ASSERT_TRUE(job.monitorEnds());
        const QStringList pdfs = resultPDFs(job);
        ASSERT_EQ(pdfs.size(), 1);
        const QString text = pdfText(pdfs[0]);
        EXPECT_TRUE(text.contains("schnell")) << text.toStdString();
        const qsizetype german = text.count(u'ü') + text.count(u'ß') + text.count(u'ö');
        if (installed) {
            EXPECT_GE(german, 6) << text.toStdString();
        } else {
            EXPECT_EQ(german, 0) << text.toStdString();
        }
    }
}

// A stored PDF of `pages` image pages whose text layer reads "Stale words".
bool writeStoredPDF(const QString& path, int pages) {
    const QByteArray jpeg = fixtures::makeJpeg(160, 220);
    std::wstring text = L"Stale words";
    _OcrLineResults line{};
    line.rect = _OcrRect{10, 60, 150, 80};
    line.text = text.data();
    line.fontsize = 8 * 20;
    _OcrBlockResults block{};
    block.lineCount = 1;
    block.arrayLineResults = &line;
    QvPDFContextRef pdf = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &pdf) != 0) return false;
    bool ok = true;
    for (int i = 0; i < pages; ++i) {
        _OcrPageResults ocr{};
        ocr.blockCount = 1;
        ocr.arrayBlockResults = &block;
        QvImageRef image = QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()));
        ok = ok && image != nullptr &&
             QvSvcPDFAddImageWithQuartz(pdf, image, &ocr, 10, 200, 200, QvRect{0, 0, 57.6, 79.2}) == 0;
        if (image != nullptr) QvImageRelease(image);
    }
    char* kept = nullptr;
    ok = QvSvcPDFSavePDFWithQuartzStatus(&pdf, &kept) == 0 && ok;
    if (kept != nullptr) QvSvcPDFFreeData(kept);
    return ok;
}

TEST(MonitorProgram, StoredContentsGiveTheirTextAndASearchableCopy) {
    ScanJob job(2, 1);
    const QString ocr = job.dir_ + "/page.ocr";
    ASSERT_TRUE(writeOCRResult(ocr, 0));
    const QString stored = job.dir_ + "/stored.pdf";
    ASSERT_TRUE(writeStoredPDF(stored, 2));
    // Text of an earlier run stays: the text file is only appended to.
    const QString textFile = job.dir_ + "/Text.txt";
    ASSERT_TRUE(writeText(textFile, "Earlier\n"));
    ASSERT_TRUE(startWithOCRResult(job, "2", ocr));
    const QString settings = job.writeOCRSettings(1, 1); // documents, searchable
    auto content = [&](const QString& image) {
        return job.message(kEvtPageObj, kKeyPageObj,
                           archived({{IMAGEINFOS, QVariantList{QVariantMap{{IMAGEPATH, image}}}},
                                     {SETTINGSPATH, settings}}));
    };
    job.startRequester({job.start(), content(stored), content(job.dir_ + "/raw1.jpg"), job.end(1)},
                       "QvhRegister", "QVXPC_PROCESS_DBREGISTE");
    ASSERT_TRUE(job.monitorEnds());
    const QList<QVariantMap> infos = job.endInfos();
    ASSERT_EQ(infos.size(), 2);
    for (const QVariantMap& info : infos) {
        EXPECT_EQ(info.value(ENDSTATUS).toInt(), 0);
        EXPECT_EQ(info.value(TEXTFILE).toString(), textFile);
    }
    // The PDF gets its searchable copy with the new text in place of the old; the JPEG gets none.
    const QString searchable = infos[0].value(SEARCHABLEPDFFILE).toString();
    EXPECT_EQ(searchable, job.dir_ + "/SearchablePDF.pdf");
    EXPECT_FALSE(infos[1].contains(SEARCHABLEPDFFILE));
    EXPECT_TRUE(toolAccepts("qpdf", {"--check", searchable}));
    EXPECT_EQ(pdfPages(searchable), 2);
    const QString text = pdfText(searchable);
    EXPECT_EQ(text.count("Quarterly report"), 2) << text.toStdString();
    EXPECT_EQ(text.count("Stale words"), 0) << text.toStdString();
    QFile f(textFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "Earlier\nQuarterly report\nQuarterly report\nQuarterly report\n");
}

// The suite's stored-password form of `password`: AES-256 (ECB, PKCS#7) hexadecimal text.
QString storedPassword(const QString& password, const QString& key) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const QByteArray k = key.toUtf8().left(32), in = password.toUtf8();
    QByteArray out(in.size() + 32, '\0');
    int n = 0, m = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, reinterpret_cast<const unsigned char*>(k.constData()),
                       nullptr);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(in.constData()), int(in.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    return QString::fromLatin1(out.left(n + m).toHex());
}

TEST(MonitorProgram, PasswordDocumentsOpenOnlyWithTheirPassword) {
    const QString key = "0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(qv::Defaults(QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraShared"))
                    .setValue("StoredPasswordKey", key));
    struct Case {
        const char* what;
        int savePassword;   // 2 stored, 1 asked for during the job
        const char* stored; // the stored (2) or answered (1) text; null: "Secret1" enciphered
        bool protectedFile; // else the job fails with 0x110001 and registers nothing
    };
    const Case cases[] = {{"stored", 2, nullptr, true},
                          {"stored, undecipherable", 2, "zz", false},
                          {"answered", 1, nullptr, true},
                          {"answered, undecipherable", 1, "zz", false},
                          {"answer empty (cancelled)", 1, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanJob job(1, 2);
        QVariantMap dict = fixtures::scanSettingsDict(16, 1);
        QVariantMap document = dict.value("Document Settings").toMap();
        const QString hex = c.stored != nullptr ? QString(c.stored) : storedPassword("Secret1", key);
        document.insert("SavePassword", c.savePassword);
        if (c.savePassword == 2) document.insert("Password", hex);
        dict.insert("Document Settings", document);
        ASSERT_TRUE(qv::plist::writePlist(job.settings_, dict, qv::plist::Format::Xml));
        ASSERT_TRUE(job.startMonitor("0"));
        QStringList sends{job.start()};
        if (c.savePassword == 1)
            sends << job.message(kEvtPassword, kKeyPassword, archived({{PASSWORD, hex}}));
        sends << job.page(1) << job.page(2) << job.end(1);
        job.startRequester(sends);
        ASSERT_TRUE(job.monitorEnds());
        const QStringList pdfs = resultPDFs(job);
        if (!c.protectedFile) {
            EXPECT_TRUE(pdfs.isEmpty());
            bool failed = false;
            for (const QVariantMap& info : job.endInfos())
                failed = failed || info.value(ENDSTATUS).toInt() == 0x110001;
            EXPECT_TRUE(failed);
            continue;
        }
        ASSERT_EQ(pdfs.size(), 1);
        EXPECT_EQ(modeOf(pdfs[0]), 0600u);
        EXPECT_TRUE(toolAccepts("qpdf", {"--requires-password", pdfs[0]}));
        EXPECT_FALSE(toolAccepts("qpdf", {"--check", pdfs[0]}));
        EXPECT_FALSE(toolAccepts("qpdf", {"--password=", "--check", pdfs[0]}));
        EXPECT_TRUE(toolAccepts("qpdf", {"--password=Secret1", "--check", pdfs[0]}));
        EXPECT_EQ(pdfPages(pdfs[0]), -1); // pdfinfo without the password
    }
}

TEST(MonitorProgram, RedoTakesThePagesOfTheEarlierRegistrationFiles) {
    struct Case {
        const char* what;
        bool brokenSecondEntry; // lacks "A3INFO"
    };
    for (const Case& c : {Case{"complete", false}, Case{"an entry without A3INFO", true}}) {
        SCOPED_TRACE(c.what);
        ScanJob job(1, 2);
        QDir().mkpath(job.dir_ + "/RegisterFiles");
        auto raw = [&](int i) {
            QVariantMap params{{"RESOLUTION", 200}, {"PAPERLENGTH", 220}, {"IMAGEPARAMS", QVariantMap()}};
            if (!(c.brokenSecondEntry && i == 2)) params.insert("A3INFO", QVariantMap{{"A3UNITEORDER", 0}});
            return QVariantMap{{"RawImgPathFront", job.dir_ + QStringLiteral("/raw%1.jpg").arg(i)},
                               {"RawSheetNum", i},
                               {"ParamFromScan", params}};
        };
        const QVariantMap reg{
            {"ScanDataArray", QVariantList{QVariantMap{{"ImgPath", job.dir_ + "/old.pdf"},
                                                       {"RawDataArray", QVariantList{raw(1), raw(2)}}}}}};
        ASSERT_TRUE(qv::plist::writePlist(job.dir_ + "/RegisterFiles/Register0001.plist", reg,
                                          qv::plist::Format::Xml));
        ASSERT_TRUE(job.startMonitor("7"));
        job.startRequester({job.start()}, "QvhRegister", "QVXPC_PROCESS_DBREGISTE");
        ASSERT_TRUE(job.monitorEnds());
        const QList<QVariantMap> infos = job.endInfos();
        ASSERT_FALSE(infos.isEmpty());
        if (c.brokenSecondEntry) {
            EXPECT_EQ(infos.first().value(ENDSTATUS).toInt(), 0x110005);
            continue;
        }
        const QStringList pdfs = resultPDFs(job);
        ASSERT_EQ(pdfs.size(), 1);
        EXPECT_TRUE(pdfs[0].contains("/RedoImgProcess/")) << pdfs[0].toStdString();
        EXPECT_EQ(pdfPages(pdfs[0]), 2);
    }
}

namespace {

// The decoded payloads of the requester's received messages of one event.
QList<QVariantMap> payloads(const ScanJob& job, const char* eventId, const char* payloadKey) {
    QList<QVariantMap> out;
    for (const QVariant& r : job.requester_->records()) {
        const QVariantMap m = r.toMap();
        if (m.value(kEventIDKey).toString() == eventId)
            out << unarchiveDictionary(m.value(payloadKey).toByteArray())
                       .value_or(QVariantMap{{"UNDECODABLE", true}});
    }
    return out;
}

// A page message with a back side.
QString twoSidedPage(ScanJob& job, int i) {
    return job.message(kEvtPageObj, kKeyPageObj,
                       archived({{FILEINDEX, i},
                                 {PAGEINDEX, i},
                                 {"RESOLUTION", 200},
                                 {"IMAGEPATHFACE", job.dir_ + QStringLiteral("/raw%1.jpg").arg(i)},
                                 {"IMAGEPATHBACK", job.dir_ + QStringLiteral("/raw%1.jpg").arg(i)}}));
}

void writeSettings(const ScanJob& job, const QVariantMap& dict) {
    ASSERT_TRUE(qv::plist::writePlist(job.settings_, dict, qv::plist::Format::Xml));
}

} // namespace

// The scan window learns of each page: status reports with running notice ids whenever the counts change,
// one acknowledgement per sheet, and the preview file with the latest page images.
TEST(MonitorProgram, AScanReportsItsProgressAndKeepsThePreviewFile) {
    ScanJob job(1, 3);
    ASSERT_TRUE(job.startMonitor("0"));
    job.startRequester({job.start(), job.page(1), twoSidedPage(job, 2), job.page(3), job.end(1)});
    ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
    ASSERT_TRUE(job.monitorEnds());

    const QList<QVariantMap> status = payloads(job, kEvtScanStatus, kKeyScanStatus);
    ASSERT_FALSE(status.isEmpty());
    for (qsizetype i = 0; i < status.size(); ++i)
        EXPECT_EQ(status[i].value(NOTICEID).toInt(), i);
    // No two reports in a row say the same.
    auto withoutId = [](QVariantMap m) {
        m.remove(NOTICEID);
        return m;
    };
    for (qsizetype i = 1; i < status.size(); ++i)
        EXPECT_NE(withoutId(status[i]), withoutId(status[i - 1])) << i;
    // The two-sided sheet counts two pages.
    EXPECT_EQ(status.last().value(PAGECOUNT).toInt(), 4);
    EXPECT_EQ(status.last().value(PAPERCOUNT).toInt(), 3);
    EXPECT_EQ(status.last().value(PREIMGFRONTPATH).toString(), job.dir_ + "/raw3.jpg");
    EXPECT_EQ(status.last().value(PREIMGBACKPATH).toString(), "");

    const QList<QVariantMap> pages = payloads(job, kEvtOnePageOK, kKeyOnePage);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pages[i].value(FILEINDEX).toInt(), i + 1);

    const QString previewFile = job.dir_ + "/PreviewFile.plist";
    EXPECT_TRUE(toolAccepts("plistutil", {"-i", previewFile, "-o", "/dev/null"}));
    EXPECT_EQ(modeOf(previewFile), 0600u);
    const QVariantMap preview = qv::plist::readPlist(previewFile).toMap();
    EXPECT_EQ(preview.value("TOTALPAGECNT").toInt(), 4);
    EXPECT_EQ(preview.value("PAGELASTFRONT").toMap(),
              (QVariantMap{{"PAGEPATH", job.dir_ + "/raw3.jpg"}, {"PAGEBLANK", false}}));
    EXPECT_EQ(preview.value("PAGELASTFBACK").toMap(), (QVariantMap{{"PAGEPATH", ""}, {"PAGEBLANK", true}}));
}

// The overhead scanner's cuts that the user confirms first: one crop-information file per raw shot,
// reported at the end as the job's last message, and no documents.
TEST(MonitorProgram, OverheadScansAwaitingConfirmationGiveTheirCropInformation) {
    struct Case {
        const char* what;
        int paperType, bookMode, confirm;
        bool twoSided;
        uint32_t cropMode;
        std::vector<int> bookPositions; // of each file's book entries, in file order
        int cropEntries;
    };
    const Case cases[] = {
        {"books and flat pages kept apart", 0, 0, 0, false, 0, {0}, 1},
        {"book pages, left page first", 2, 1, 1, true, 3, {1, 2}, 0},
        {"flat pages", 1, 0, 1, false, 0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanJob job(1, 2);
        QVariantMap dict = fixtures::scanSettingsDict(40, 1);
        dict.insert("Paper Type", c.paperType);
        dict.insert("Book Mode", c.bookMode);
        dict.insert("Confirm Mode", c.confirm);
        writeSettings(job, dict);
        ASSERT_TRUE(job.startMonitor("0"));
        auto page = [&](int i) { return c.twoSided ? twoSidedPage(job, i) : job.page(i); };
        job.startRequester({job.start(), page(1), page(2), job.end(1)});
        ASSERT_TRUE(job.monitorEnds());

        EXPECT_TRUE(job.endInfos().isEmpty());
        const QList<QVariantMap> crop = payloads(job, kEvtCropInfo, kKeyCropInfo);
        ASSERT_EQ(crop.size(), 1);
        EXPECT_EQ(crop[0].value(ENDSTATUS).toInt(), 0);
        const QStringList files = crop[0].value(CROPINFO).toStringList();
        ASSERT_EQ(files, (QStringList{job.dir_ + "/CropInfo/raw1.plist", job.dir_ + "/CropInfo/raw2.plist"}));
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(toolAccepts("plistutil", {"-i", files[i], "-o", "/dev/null"}));
            const std::optional<CropInfoPlist> p = CropInfoPlist::initWithContentOfFile(files[i]);
            ASSERT_TRUE(p.has_value());
            EXPECT_EQ(p->u32DeviceType, 40u);
            EXPECT_EQ(p->u32ScannedIndex, uint32_t(i + 1));
            EXPECT_EQ(p->strScanSettingPath, job.settings_);
            EXPECT_EQ(p->u32CropMode, c.cropMode);
            EXPECT_TRUE(p->bIsValid);
            EXPECT_TRUE(p->bFace);
            std::vector<int> positions;
            for (const BookImageInfo& b : p->arrBookImageInfo) {
                positions.push_back(b.u8ImagePositionType);
                EXPECT_EQ(b.strOrgImagePath, job.dir_ + QStringLiteral("/raw%1.jpg").arg(i + 1));
            }
            EXPECT_EQ(positions, c.bookPositions);
            ASSERT_EQ(int(p->arrCropImageInfo.size()), c.cropEntries);
            if (c.cropEntries > 0) {
                EXPECT_EQ(p->arrCropImageInfo[0].strOrgImagePath,
                          job.dir_ + QStringLiteral("/raw%1.jpg").arg(i + 1));
            }
            // The viewers and editors read the same file: its settings and originals lie in the scan's
            // work folder; written back, only the format's keys remain.
            const std::optional<CropInfoPlist> viewer =
                CropInfoPlist::initWithContentOfFile(files[i], CropInfoForm::Viewer);
            ASSERT_TRUE(viewer.has_value());
            EXPECT_EQ(viewer->arrBookImageInfo.size(), p->arrBookImageInfo.size());
            const QString back = job.dir_ + QStringLiteral("/viewer%1.plist").arg(i + 1);
            ASSERT_TRUE(viewer->writeToPath(back));
            EXPECT_TRUE(toolAccepts("plistutil", {"-i", back, "-o", "/dev/null"}));
            const QVariantMap written = qv::plist::readPlist(back).toMap();
            for (const char* list : {"Crop Image Info", "Book Image Info", "Cut Image Info"})
                for (const QVariant& entry : written.value(list).toList())
                    EXPECT_FALSE(entry.toMap().contains("DPI") || entry.toMap().contains("Raw Image Path"));
        }
        const QVariantMap preview = qv::plist::readPlist(job.dir_ + "/PreviewFile.plist").toMap();
        EXPECT_TRUE(preview.value("PAGEFOROsprey").toMap().contains("PAGEBOOK"));
        if (c.paperType == 0) {
            EXPECT_EQ(preview.value("TOTALPAGECNTBOOK").toInt(), 2);
        }
    }
}

TEST(MonitorProgram, ACancelledOverheadScanSendsNoCropInformation) {
    ScanJob job(1, 1);
    QVariantMap dict = fixtures::scanSettingsDict(40, 1);
    dict.insert("Paper Type", 0);
    writeSettings(job, dict);
    ASSERT_TRUE(job.startMonitor("0", 600000));
    job.startRequester({job.start(), job.page(1), job.end(2)});
    ASSERT_TRUE(job.monitorEnds());
    EXPECT_TRUE(payloads(job, kEvtCropInfo, kKeyCropInfo).isEmpty());
}

// Overhead pages made into documents at once: each page object gets its crop-information file beside
// the documents, named in its registration entry.
TEST(MonitorProgram, OverheadDocumentsCarryTheirCropInformation) {
    ScanJob job(1, 2);
    QVariantMap dict = fixtures::scanSettingsDict(40, 1);
    dict.insert("Paper Type", 1);
    dict.insert("Multi Crop", 1); // nothing is cut from these pages: each stays whole
    writeSettings(job, dict);
    ASSERT_TRUE(job.startMonitor("0"));
    scanTwoPagesIntoOnePDF(job);
    for (int i = 1; i <= 2; ++i) {
        const QString file = job.dir_ + QStringLiteral("/CropInfo/raw%1.plist").arg(i);
        const std::optional<CropInfoPlist> p = CropInfoPlist::initWithContentOfFile(file);
        ASSERT_TRUE(p.has_value()) << file.toStdString();
        EXPECT_EQ(p->u32CropMode, 1u);
        ASSERT_EQ(p->arrCropImageInfo.size(), 1u);
        EXPECT_TRUE(p->arrBookImageInfo.empty());
    }
    const QList<QVariantMap> regs = job.registrations();
    ASSERT_EQ(regs.size(), 1);
    QStringList named;
    for (const QVariant& item : regs[0].value("ScanDataArray").toList())
        for (const QVariant& raw : item.toMap().value("RawDataArray").toList())
            named << raw.toMap().value("CropInfoPath").toString();
    EXPECT_TRUE(named.contains(job.dir_ + "/CropInfo/raw1.plist")) << named.join(", ").toStdString();
}

// The overhead scanner's pieces the user confirmed: each crop-information file read back gives its
// page objects in file order (a two-page spread both its pages, the left page first unless the spread
// reads from the right; each cut document one page object), whose text the workers recognise before
// they become documents. The pieces are JPEG files, or one-page PDF files each (as the scan makes them
// for PDF output).
TEST(MonitorProgram, ConfirmedOverheadPiecesBecomeDocuments) {
    struct Case {
        int format;
        uint32_t spreadMode; // 3: left page first, 4: right page first
        bool pdfPieces;
    };
    const QString img2pdf = QStandardPaths::findExecutable("img2pdf");
    for (const Case c : {Case{1, 3, false}, Case{2, 4, false}, Case{1, 3, true}}) {
        SCOPED_TRACE(c.format == 1 ? (c.pdfPieces ? "PDF of PDF pieces" : "PDF") : "JPEG");
        if (c.pdfPieces && img2pdf.isEmpty()) {
            ADD_FAILURE() << "img2pdf is not installed";
            continue;
        }
        const int format = c.format;
        ScanJob job(format, 0);
        writeSettings(job, fixtures::scanSettingsDict(40, format));
        const QByteArray jpeg = fixtures::makeJpeg(160, 220);
        auto image = [&](const QString& name) {
            const QString path = job.dir_ + u'/' + name + QStringLiteral(".jpg");
            EXPECT_TRUE(writeText(path, jpeg));
            // The pieces and the pages of a spread (not their previews and shots) as one-page PDFs.
            if (!c.pdfPieces || name.endsWith(QLatin1String("-preview")) ||
                name.endsWith(QLatin1String("-raw")))
                return path;
            const QString pdf = job.dir_ + u'/' + name + QStringLiteral(".pdf");
            EXPECT_TRUE(toolAccepts(img2pdf, {path, "-o", pdf}));
            return pdf;
        };
        auto cropInfo = [&](const QString& name, uint32_t mode) {
            CropInfoPlist p;
            p.u32DeviceType = 40;
            p.u32CropMode = mode;
            p.strPlistFilePath = job.dir_ + u'/' + name + QStringLiteral(".plist");
            p.strScanSettingPath = job.settings_;
            return p;
        };
        // A spread whose right page comes first in the file.
        CropInfoPlist spread = cropInfo("spread", c.spreadMode);
        const QString raw = image("spread-raw");
        spread.addBookImageInfo(image("right"), image("right-preview"), false, 2, raw, raw, 200, "", "", 0);
        spread.addBookImageInfo(image("left"), image("left-preview"), false, 1, raw, raw, 200, "", "", 1);
        CropInfoPlist cuts = cropInfo("cuts", 5);
        for (const char* name : {"cut1", "cut2"}) {
            CutImageInfo cut;
            cut.strCropImagePath = image(name);
            cut.strOrgImagePath = raw;
            cut.DPI = 200;
            cuts.arrCutImageInfo.push_back(cut);
        }
        // A one-page book file without its page is skipped, as is a file that is not there.
        CropInfoPlist empty = cropInfo("empty", 2);
        for (const CropInfoPlist* p : {&spread, &cuts, &empty})
            ASSERT_TRUE(p->writeToPath(p->strPlistFilePath));

        const QString ocr = job.dir_ + "/page.ocr";
        ASSERT_TRUE(writeOCRResult(ocr, 0));
        ASSERT_TRUE(startWithOCRResult(job, "6", ocr));
        // Two confirmations: the pieces of the second find their pages after those of the first.
        auto confirmed = [&](const QStringList& files) {
            return job.message(kEvtPageObj, kKeyPageObj, archived({{CROPINFO, files}}));
        };
        job.startRequester({job.start(), confirmed({spread.strPlistFilePath, empty.strPlistFilePath}),
                            confirmed({job.dir_ + "/missing.plist", cuts.strPlistFilePath}), job.end(1)});
        ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
        ASSERT_TRUE(job.monitorEnds());

        const QString kind = c.pdfPieces ? QStringLiteral(".pdf") : QStringLiteral(".jpg");
        QStringList pieces{job.dir_ + "/left" + kind, job.dir_ + "/right" + kind, job.dir_ + "/cut1" + kind,
                           job.dir_ + "/cut2" + kind};
        if (c.spreadMode == 4) pieces.swapItemsAt(0, 1);
        const QStringList files = resultPDFs(job);
        if (format == 2) {
            EXPECT_EQ(files, pieces);
            continue;
        }
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(toolAccepts("qpdf", {"--check", files[0]}));
        EXPECT_EQ(pdfPages(files[0]), 4);
        EXPECT_EQ(modeOf(files[0]), 0600u);
        EXPECT_EQ(pdfText(files[0]).count("Quarterly report"), 4);
        // The pieces' pictures stay where their crop-information files name them; a one-page PDF is
        // taken into the document as the scan's own pages are.
        for (const QString& piece : pieces)
            EXPECT_EQ(QFileInfo::exists(piece), !c.pdfPieces) << piece.toStdString();
    }
}

// A multi-fed sheet waits for the user: once the requester asks for what has arrived, the scan window
// shows both its sides; a kept sheet becomes output, a discarded one leaves the pages before it on show.
TEST(MonitorProgram, AMultiFedSheetWaitsForTheUsersDecision) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "discarded");
        ScanJob job(1, 2);
        ASSERT_TRUE(job.startMonitor("0"));
        const QString multiFed = job.message(kEvtPageObj, kKeyPageObj,
                                             archived({{FILEINDEX, 2},
                                                       {PAGEINDEX, 2},
                                                       {"RESOLUTION", 200},
                                                       {"MFEED", 1},
                                                       {"IMAGEPATHFACE", job.dir_ + "/raw2.jpg"},
                                                       {"IMAGEPATHBACK", job.dir_ + "/raw2.jpg"}}));
        // The decision and the end go out once the preview information has come.
        const QString decision = job.message(kEvtMultiFeed, kKeyMultiFeed,
                                             archived({{FILEINDEX, 2}, {PAGEINDEX, 2}, {SAVEMFEED, keep}}));
        const QString end = job.end(1);
        QStringList args{"--name", "QVXPC_PROCESS_DEVICE"};
        for (const QString& s : {job.start(), job.page(1), multiFed, job.end(3)})
            args << "--send-file" << s;
        for (const QString& s : {decision, end})
            args << "--on"
                 << QStringLiteral("*[EventID=%1] sendfile %2")
                        .arg(kEvtPreview, QString(s).replace(u':', u' '));
        job.requester_ = std::make_unique<qv::testing::BusPeer>("QvhResident", args, QString());
        ASSERT_TRUE(job.requester_->ready());
        ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
        ASSERT_TRUE(job.monitorEnds());

        const QList<QVariantMap> previews = payloads(job, kEvtPreview, kKeyPreview);
        ASSERT_EQ(previews.size(), 1);
        const QStringList pdfs = resultPDFs(job);
        ASSERT_EQ(pdfs.size(), 1);
        EXPECT_EQ(pdfPages(pdfs[0]), keep ? 3 : 1);
        const QList<QVariantMap> status = payloads(job, kEvtScanStatus, kKeyScanStatus);
        ASSERT_FALSE(status.isEmpty());
        EXPECT_EQ(status.last().value(PAPERCOUNT).toInt(), keep ? 2 : 1);
        const QString shown = job.dir_ + (keep ? "/raw2.jpg" : "/raw1.jpg");
        EXPECT_EQ(status.last().value(PREIMGFRONTPATH).toString(), shown);

        const QString previewFile = job.dir_ + "/PreviewFile.plist";
        EXPECT_TRUE(toolAccepts("plistutil", {"-i", previewFile, "-o", "/dev/null"}));
        const QVariantMap preview = qv::plist::readPlist(previewFile).toMap();
        if (keep) {
            EXPECT_EQ(preview.value("PAGELASTFRONT").toMap().value("PAGEPATH").toString(), shown);
            EXPECT_EQ(preview.value("TOTALPAGECNT").toInt(), 3);
        } else {
            // The sheet's two sides as they were on show, with their rotation.
            const QVariantMap side{
                {"PAGEPATH", job.dir_ + "/raw2.jpg"}, {"PAGEBLANK", false}, {"PAGEROTATEDDIR", 0}};
            EXPECT_EQ(preview.value("PAGEMULTIFEEDFRONT").toMap(), side);
            EXPECT_EQ(preview.value("PAGEMULTIFEEDBACK").toMap(), side);
            EXPECT_EQ(preview.value("TOTALPAGECNT").toInt(), 1);
        }
    }
}

// A confirmed piece whose recognition worker dies twice fails its page, and the job ends with the code.
TEST(MonitorProgram, AConfirmedPieceWhoseWorkerIsKilledTwiceFails) {
    ScanJob job(1, 1);
    writeSettings(job, fixtures::scanSettingsDict(40, 1));
    CropInfoPlist cuts;
    cuts.u32DeviceType = 40;
    cuts.u32CropMode = 5;
    cuts.strPlistFilePath = job.dir_ + "/cuts.plist";
    cuts.strScanSettingPath = job.settings_;
    CutImageInfo cut;
    cut.strCropImagePath = cut.strOrgImagePath = job.dir_ + "/raw1.jpg";
    cut.DPI = 200;
    cuts.arrCutImageInfo.push_back(cut);
    ASSERT_TRUE(cuts.writeToPath(cuts.strPlistFilePath));
    ASSERT_TRUE(job.startMonitor("6", 600000)); // the recognition never finishes by itself
    job.startRequester(
        {job.start(),
         job.message(kEvtPageObj, kKeyPageObj, archived({{CROPINFO, QStringList{cuts.strPlistFilePath}}})),
         job.end(1)});
    killTheWorkerWithThePageTwice(job);
}

namespace {

// Settings of a mobile model scanning A3 pages one half at a time.
QVariantMap halvesSettings(const QVariantMap& changes) {
    QVariantMap dict = fixtures::scanSettingsDict(31, 1);
    dict.insert("Page Size", 0x8001);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        dict.insert(it.key(), it.value());
    return dict;
}

// A carrier sheet's half with its unite order.
QString carrierHalf(ScanJob& job, int i, int order) {
    return job.message(kEvtPageObj, kKeyPageObj,
                       archived({{FILEINDEX, i},
                                 {PAGEINDEX, i},
                                 {"RESOLUTION", 200},
                                 {"UNITEIMAGE", 1},
                                 {"CSTYPEFACE", 1},
                                 {"A3INFO", QVariantMap{{"A3UNITEORDER", order}}},
                                 {"IMAGEPATHFACE", job.dir_ + QStringLiteral("/raw%1.jpg").arg(i)}}));
}

// The requester sends `sends`, then `afterPreview` once the preview information has come.
void startRequesterWithPreviewStep(ScanJob& job, const QStringList& sends, const QStringList& afterPreview) {
    QStringList args{"--name", "QVXPC_PROCESS_DEVICE"};
    for (const QString& s : sends)
        args << "--send-file" << s;
    for (const QString& s : afterPreview)
        args << "--on"
             << QStringLiteral("*[EventID=%1] sendfile %2").arg(kEvtPreview, QString(s).replace(u':', u' '));
    job.requester_ = std::make_unique<qv::testing::BusPeer>("QvhResident", args, QString());
    ASSERT_TRUE(job.requester_->ready());
}

} // namespace

// The two halves of a carrier sheet become one two-sided page: one sheet of paper, two pages.
TEST(MonitorProgram, CarrierSheetHalvesBecomeOneTwoSidedPage) {
    ScanJob job(1, 2);
    writeSettings(job, halvesSettings({{"A3 Process Mode", 1}}));
    ASSERT_TRUE(job.startMonitor("0"));
    job.startRequester({job.start(), carrierHalf(job, 1, 1), carrierHalf(job, 2, 2), job.end(1)});
    ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
    ASSERT_TRUE(job.monitorEnds());

    const QStringList pdfs = resultPDFs(job);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(pdfPages(pdfs[0]), 2);
    // The first half is acknowledged when it is held, without counting; the pair counts one sheet.
    const QList<QVariantMap> pages = payloads(job, kEvtOnePageOK, kKeyOnePage);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].value(FILEINDEX).toInt(), 1);
    EXPECT_TRUE(pages[0].value(PAPERCOUNTDONTADD).toBool());
    EXPECT_EQ(pages[1].value(FILEINDEX).toInt(), 2);
    EXPECT_FALSE(pages[1].value(PAPERCOUNTDONTADD).toBool());
    const QList<QVariantMap> status = payloads(job, kEvtScanStatus, kKeyScanStatus);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().value(PAGECOUNT).toInt(), 2);
    EXPECT_EQ(status.last().value(PAPERCOUNT).toInt(), 1);
    EXPECT_EQ(status.last().value(PREIMGFRONTPATH).toString(), job.dir_ + "/raw1.jpg");
    EXPECT_EQ(status.last().value(PREIMGBACKPATH).toString(), job.dir_ + "/raw2.jpg");
}

// A first half shown while the requester asks for what has arrived, whose second half never comes:
// once the scan has ended it is stored as a page of its own and counts as a sheet.
TEST(MonitorProgram, AHalfWithoutItsPartnerIsShownThenStoredAlone) {
    ScanJob job(1, 1);
    writeSettings(job, halvesSettings({{"A3 Process Mode", 1}}));
    ASSERT_TRUE(job.startMonitor("0"));
    startRequesterWithPreviewStep(job, {job.start(), carrierHalf(job, 1, 1), job.end(3)}, {job.end(1)});
    ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
    ASSERT_TRUE(job.monitorEnds());

    // Shown once while it waited (the preview file shows the stored page by now).
    EXPECT_EQ(payloads(job, kEvtPreview, kKeyPreview).size(), 1);

    const QStringList pdfs = resultPDFs(job);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(pdfPages(pdfs[0]), 1);
    const QList<QVariantMap> infos = job.endInfos();
    ASSERT_FALSE(infos.isEmpty());
    EXPECT_EQ(infos.last().value(ENDSTATUS).toInt(), 0);
    const QList<QVariantMap> status = payloads(job, kEvtScanStatus, kKeyScanStatus);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().value(PAPERCOUNT).toInt(), 1);
}

// A second half that is no such half, or the same half again, stops the scan with its code.
TEST(MonitorProgram, AWrongSecondHalfStopsTheScan) {
    for (const bool sameHalf : {true, false}) {
        SCOPED_TRACE(sameHalf ? "the same half again" : "an ordinary page");
        ScanJob job(1, 2);
        writeSettings(job, halvesSettings({{"A3 Process Mode", 1}}));
        ASSERT_TRUE(job.startMonitor("0"));
        job.startRequester({job.start(), carrierHalf(job, 1, 1),
                            sameHalf ? carrierHalf(job, 2, 1) : job.page(2), job.end(1)});
        ASSERT_TRUE(waitUntil([&] { return !job.endInfos().isEmpty(); }, kWaitMs));
        ASSERT_TRUE(job.monitorEnds());
        const QList<QVariantMap> infos = job.endInfos();
        ASSERT_EQ(infos.size(), 1);
        EXPECT_FALSE(infos[0].value(LASTPAGE).toBool());
        EXPECT_EQ(infos[0].value(ENDSTATUS).toInt(),
                  sameHalf ? int(kErrCarrierSameOrder) : int(kErrCarrierHalfAlone));
        EXPECT_TRUE(resultPDFs(job).isEmpty());
    }
}

// Pages scanned for the automatic merge that the framework does not judge to be a pair each go on as a
// page of their own, the last one once the scan has ended; each counts as a sheet.
TEST(MonitorProgram, PagesThatAreNoMergePairGoOnTheirOwn) {
    ScanJob job(1, 3);
    writeSettings(job, halvesSettings({{"A3 Auto Merge", 1}}));
    ASSERT_TRUE(job.startMonitor("0"));
    job.startRequester({job.start(), job.page(1), job.page(2), job.page(3), job.end(1)});
    ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
    ASSERT_TRUE(job.monitorEnds());

    const QStringList pdfs = resultPDFs(job);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(pdfPages(pdfs[0]), 3);
    const QList<QVariantMap> pages = payloads(job, kEvtOnePageOK, kKeyOnePage);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pages[i].value(FILEINDEX).toInt(), i + 1);
    const QList<QVariantMap> status = payloads(job, kEvtScanStatus, kKeyScanStatus);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last().value(PAPERCOUNT).toInt(), 3);
    EXPECT_EQ(status.last().value(PAGECOUNT).toInt(), 3);
}

namespace {

// The two sides of a generated sheet's halves as the job's first two pages, at 200 dpi.
bool writeHalves(ScanJob& job, bool unrelated) {
    qv::pagegen::SheetHalvesLayout layout;
    layout.dpi = 200;
    layout.seed = unrelated ? 62 : 81;
    layout.unrelated = unrelated;
    std::string error;
    const std::optional<qv::pagegen::SheetHalves> halves = qv::pagegen::renderSheetHalves(layout, &error);
    EXPECT_TRUE(halves.has_value()) << error;
    if (!halves) return false;
    const std::string stem = (job.dir_ + "/sheet").toStdString();
    EXPECT_TRUE(qv::pagegen::writeSheetHalves(*halves, stem, &error)) << error;
    return QFile::rename(job.dir_ + "/sheet-1.jpg", job.dir_ + "/raw1.jpg") &&
           QFile::rename(job.dir_ + "/sheet-2.jpg", job.dir_ + "/raw2.jpg");
}

// Width and height of the first page of a PDF in millimetres, from pdfinfo.
std::pair<double, double> pageSizeMm(const QString& pdf) {
    const QList<QByteArray> size = pdfInfoField(pdf, "Page size").split(' ');
    if (size.size() < 3) return {0, 0};
    return {size[0].toDouble() * 25.4 / 72, size[2].toDouble() * 25.4 / 72};
}

} // namespace

// A mobile model's automatic merge with the image framework: the two halves of one A3 sheet become one
// page of the sheet's size, and sides of two different sheets stay two pages.
TEST(MonitorProgram, TheHalvesOfOneSheetBecomeOnePageOfTheSheetsSize) {
    for (const bool unrelated : {false, true}) {
        SCOPED_TRACE(unrelated ? "sides of different sheets" : "halves of one sheet");
        ScanJob job(1, 0);
        ASSERT_TRUE(writeHalves(job, unrelated));
        writeSettings(job, halvesSettings({{"A3 Auto Merge", 1}}));
        ASSERT_TRUE(job.startMonitor("0", 0, QV_IMGMONITOR_PATH, true));
        job.startRequester({job.start(), job.page(1), job.page(2), job.end(1)});
        ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
        ASSERT_TRUE(job.monitorEnds());

        const QStringList pdfs = resultPDFs(job);
        ASSERT_EQ(pdfs.size(), 1);
        EXPECT_TRUE(toolAccepts("qpdf", {"--check", pdfs[0]}));
        if (unrelated) {
            EXPECT_EQ(pdfPages(pdfs[0]), 2);
            continue;
        }
        EXPECT_EQ(pdfPages(pdfs[0]), 1);
        const auto [w, h] = pageSizeMm(pdfs[0]);
        EXPECT_NEAR(w, 420, 420 * 0.02);
        EXPECT_NEAR(h, 297, 297 * 0.02);
    }
}

// Business cards of the forcing model scanned one side at a time: the window shows each card's first
// side, then both, and a split of one card per document takes the card's two sides.
TEST(MonitorProgram, CardsScannedSideBySideAreShownAndSplitPerCard) {
    ScanJob job(1, 4);
    QVariantMap card = fixtures::imageParamDict(1, 1);
    card.insert("Scan Mode", 1);
    writeSettings(job, halvesSettings({{"Device Type", 32},
                                       {"Document Mode", 2},
                                       {"A3 Auto Merge", 1},
                                       {"Force A3 Auto Merge", 0},
                                       {"Card Settings", card}}));
    ASSERT_TRUE(job.startMonitor("0"));
    job.startRequester({job.start(), job.page(1), job.page(2), job.page(3), job.page(4), job.end(1)});
    ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
    ASSERT_TRUE(job.monitorEnds());

    const QStringList pdfs = resultPDFs(job);
    ASSERT_EQ(pdfs.size(), 2);
    for (const QString& pdf : pdfs)
        EXPECT_EQ(pdfPages(pdf), 2);
    const QVariantMap preview = qv::plist::readPlist(job.dir_ + "/PreviewFile.plist").toMap();
    EXPECT_EQ(preview.value("FORCEDOUBLEFACE").toInt(), 2);
    EXPECT_EQ(preview.value("PAGELASTFRONT").toMap().value("PAGEPATH").toString(), job.dir_ + "/raw3.jpg");
    EXPECT_EQ(preview.value("PAGELASTFBACK").toMap().value("PAGEPATH").toString(), job.dir_ + "/raw4.jpg");
    EXPECT_EQ(preview.value("TOTALPAGECNT").toInt(), 4);
    // Every side is acknowledged, none counted here.
    const QList<QVariantMap> pages = payloads(job, kEvtOnePageOK, kKeyOnePage);
    ASSERT_EQ(pages.size(), 4);
    for (const QVariantMap& p : pages)
        EXPECT_TRUE(p.value(PAPERCOUNTDONTADD).toBool());
}

// The user skips the back of a card held for its other side: the card goes on without it, shown
// complete with an empty back.
TEST(MonitorProgram, ASkippedBackCompletesTheHeldCard) {
    ScanJob job(1, 1);
    QVariantMap card = fixtures::imageParamDict(1);
    card.insert("Scan Mode", 1);
    writeSettings(job, halvesSettings({{"Device Type", 32},
                                       {"Document Mode", 2},
                                       {"A3 Auto Merge", 1},
                                       {"Force A3 Auto Merge", 0},
                                       {"Card Settings", card}}));
    ASSERT_TRUE(job.startMonitor("0"));
    startRequesterWithPreviewStep(job, {job.start(), job.page(1), job.end(3)},
                                  {job.message(kEvtBackImageSkip, nullptr, {}), job.end(1)});
    ASSERT_TRUE(waitUntil([&] { return job.lastPageReported(); }, kWaitMs));
    ASSERT_TRUE(job.monitorEnds());

    const QStringList pdfs = resultPDFs(job);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(pdfPages(pdfs[0]), 1);
    const QVariantMap preview = qv::plist::readPlist(job.dir_ + "/PreviewFile.plist").toMap();
    EXPECT_EQ(preview.value("FORCEDOUBLEFACE").toInt(), 2);
    EXPECT_EQ(preview.value("PAGELASTFRONT").toMap().value("PAGEPATH").toString(), job.dir_ + "/raw1.jpg");
    EXPECT_EQ(preview.value("PAGELASTFBACK").toMap(), (QVariantMap{{"PAGEPATH", ""}, {"PAGEBLANK", true}}));
}
