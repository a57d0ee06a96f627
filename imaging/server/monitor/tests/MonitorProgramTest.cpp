// QvhImgMonitor as a program: started in its modes on a private bus, fed by a scripted requester
// (qvbuspeer under the scan daemon's program name), with its real workers on the fixed-cost pipeline.

#include "../../shared/tests/JpegFixture.h"
#include "../../shared/tests/ScanSettingsFixture.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/PageObjects.h"
#include "qvh/ServerUtils.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

using namespace qvh;
using qv::testing::waitUntil;

namespace {

constexpr int kWaitMs = 30000;

QStringList environmentWith(const QStringList& extra) {
    QStringList env;
    for (char** e = environ; *e != nullptr; ++e)
        env << QString::fromLocal8Bit(*e);
    return env + extra;
}

// The worker processes of a monitor: the children of any of its threads.
std::set<pid_t> childrenOf(pid_t pid) {
    std::set<pid_t> out;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(base + u'/' + task + QStringLiteral("/children"));
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& p : f.readAll().split(' '))
            if (p.trimmed().toInt() > 0) out.insert(p.trimmed().toInt());
    }
    return out;
}

unsigned modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

QVariantMap archived(const QVariantMap& dict) {
    return {{"QVBUSPEER_ARCHIVE", kDictionaryArchiveType}, {"DICT", dict}};
}

// One scan job: its folder with the settings file and page images, the monitor and the requester.
class ScanJob {
public:
    explicit ScanJob(int fileFormat = 1, int pages = 3, int split = 0) {
        dir_ = QString::fromStdString(qv::testing::makeTempDir("job"));
        settings_ = dir_ + "/QvhImgScanSettings.plist";
        EXPECT_TRUE(qv::plist::writePlist(settings_, fixtures::scanSettingsDict(16, fileFormat, split),
                                          qv::plist::Format::Xml));
        const QByteArray jpeg = fixtures::makeJpeg(160, 220);
        for (int i = 1; i <= pages; ++i) {
            QFile f(dir_ + QStringLiteral("/raw%1.jpg").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write(jpeg);
        }
    }

    bool startMonitor(const QString& mode = "0", int costMs = 0,
                      const QString& program = QV_IMGMONITOR_PATH) {
        mode_ = mode;
        qv::testing::ChildOptions options;
        QDir().mkpath(marks());
        options.environment = environmentWith({QStringLiteral("QV_IMGPROC_PIPELINE_COST_MS=%1").arg(costMs),
                                               QStringLiteral("QV_IMGPROC_PIPELINE_MARK_DIR=") + marks()});
        if (!monitor_.start(program, {mode}, options)) return false;
        return waitUntil([&] { return QVXPCService::registeredProcessID(registerName()) == monitor_.pid(); },
                         kWaitMs);
    }

    // Where workers mark the pages they have in work.
    QString marks() const { return dir_ + "/marks"; }
    // A worker that has a page in work, other than those in `skip`; 0 when none yet.
    pid_t workerWithPage(const std::set<pid_t>& skip) const {
        for (const QString& name : QDir(marks()).entryList(QDir::Files)) {
            const pid_t pid = name.toInt();
            if (pid > 0 && !skip.count(pid)) return pid;
        }
        return 0;
    }

    QString registerName() const {
        return mode_ == "1" || mode_ == "3" ? "QVXPC_PROCESS_IMGPROCESS_DAZU"
                                            : "QVXPC_PROCESS_IMGPROCESS_SCAN";
    }

    QString message(const char* id, const char* payloadKey, const QVariant& payload) {
        QVariantMap m{{kEventClassKey, kEventClassSmec}, {kEventIDKey, id}};
        if (payloadKey != nullptr) m.insert(payloadKey, payload);
        const QString path = dir_ + QStringLiteral("/msg%1.plist").arg(++messages_);
        EXPECT_TRUE(qv::plist::writePlist(path, m, qv::plist::Format::Xml));
        return registerName() + u':' + path;
    }
    QString start() {
        return message(kEvtStart, kKeyStartInfo, archived({{SETTINGSPATH, settings_}, {PROCESSID, "@PID@"}}));
    }
    QString page(int i) {
        return message(kEvtPageObj, kKeyPageObj,
                       archived({{FILEINDEX, i},
                                 {PAGEINDEX, i},
                                 {"RESOLUTION", 200},
                                 {"IMAGEPATHFACE", dir_ + QStringLiteral("/raw%1.jpg").arg(i)}}));
    }
    QString end(int code) { return message(kEvtEndImg, kKeyEndCode, code); }

    // The requester, registered as the scan daemon, sending `sends` in order.
    void startRequester(const QStringList& sends, const QString& processName = "QvhResident",
                        const QString& name = "QVXPC_PROCESS_DEVICE") {
        QStringList args{"--name", name};
        for (const QString& s : sends)
            args << "--send-file" << s;
        requester_ = std::make_unique<qv::testing::BusPeer>(processName, args, QString());
        ASSERT_TRUE(requester_->ready());
    }

    // The end information received so far, decoded.
    QList<QVariantMap> endInfos() const {
        QList<QVariantMap> out;
        for (const QVariant& r : requester_->records()) {
            const QVariantMap m = r.toMap();
            if (m.value(kEventIDKey).toString() != kEvtEndInfo) continue;
            out << unarchiveDictionary(m.value(kKeyEndInfo).toByteArray())
                       .value_or(QVariantMap{{"UNDECODABLE", true}});
        }
        return out;
    }
    bool lastPageReported() const {
        for (const QVariantMap& m : endInfos())
            if (m.value(LASTPAGE).toBool()) return true;
        return false;
    }

    // The registration files reported, read back.
    QList<QVariantMap> registrations() const {
        QList<QVariantMap> out;
        for (const QVariantMap& info : endInfos())
            if (info.contains(PAGERESULTPATH))
                out << qv::plist::readPlist(info.value(PAGERESULTPATH).toString()).toMap();
        return out;
    }

    bool monitorEnds() { return monitor_.waitForFinished(kWaitMs); }

    qv::testing::ChildProcess monitor_;
    std::unique_ptr<qv::testing::BusPeer> requester_;
    QString dir_, settings_, mode_;
    int messages_ = 0;
};

} // namespace

TEST(MonitorProgram, UnknownModesEndAtOnce) {
    for (const QStringList& args : {QStringList{"4"}, QStringList{"8"}, QStringList{}}) {
        qv::testing::ChildProcess p;
        ASSERT_TRUE(p.start(QV_IMGMONITOR_PATH, args));
        ASSERT_TRUE(p.waitForFinished(kWaitMs));
        EXPECT_NE(p.exitCode(), 0);
    }
    EXPECT_EQ(QVXPCService::registeredProcessID("QVXPC_PROCESS_IMGPROCESS_SCAN"), 0);
}

TEST(MonitorProgram, StartFromAnotherRequesterBuildsNoServer) {
    ScanJob job;
    ASSERT_TRUE(job.startMonitor("0"));
    job.startRequester({job.start()}, "QuvindraDazuMain", "QVXPC_PROCESS_DAZU");
    ASSERT_TRUE(job.monitorEnds());
    EXPECT_TRUE(childrenOf(job.monitor_.pid()).empty());
    EXPECT_FALSE(QFileInfo::exists(job.dir_ + "/ResultFiles"));
}

int pdfPages(const QString& path) {
    qv::testing::ChildProcess info;
    if (!info.start("pdfinfo", {path}) || !info.waitForFinished(kWaitMs) || info.exitCode() != 0) return -1;
    for (const QByteArray& line : info.takeOutput().split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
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

TEST(MonitorProgram, AWorkerKilledTwiceGivesUpItsPage) {
    ScanJob job(2, 1);
    ASSERT_TRUE(job.startMonitor("0", 600000)); // the page never finishes by itself
    job.startRequester({job.start(), job.page(1), job.end(1)});
    std::set<pid_t> killed;
    for (int round = 0; round < 2; ++round) {
        pid_t worker = 0;
        ASSERT_TRUE(waitUntil([&] { return (worker = job.workerWithPage(killed)) != 0; }, kWaitMs)) << round;
        ::kill(worker, SIGKILL);
        killed.insert(worker);
    }
    // The given-up page stops the output with its code, and the job ends.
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

TEST(MonitorProgram, AWorkerHungAtStartTimesOut) {
    // A copy of the monitor beside a worker that never answers.
    const QString bin = QString::fromStdString(qv::testing::makeTempDir("bin"));
    ASSERT_TRUE(QFile::copy(QV_IMGMONITOR_PATH, bin + "/QvhImgMonitor"));
    QFile::setPermissions(bin + "/QvhImgMonitor", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile hung(bin + "/QvhImgProc");
    ASSERT_TRUE(hung.open(QIODevice::WriteOnly));
    hung.write("#!/bin/sh\nexec sleep 300\n");
    hung.close();
    hung.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
}
