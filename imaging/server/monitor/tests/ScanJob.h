#pragma once

// One scan job for tests and benchmarks of QvhImgMonitor: its folder with the scan settings and page
// images, the monitor program (its workers on the fixed-cost pipeline) and a scripted requester
// (qvbuspeer under the scan daemon's program name) that sends the job's messages in order.

#include "../../shared/tests/JpegFixture.h"
#include "../../shared/tests/ScanSettingsFixture.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/PageObjects.h"
#include "qvh/ServerUtils.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace qvh::testjob {

using qv::testing::waitUntil;

constexpr int kWaitMs = 120000;

// This process's environment with the entries of `extra` in place of those of the same names.
inline QStringList environmentWith(const QStringList& extra) {
    QStringList env;
    for (char** e = environ; *e != nullptr; ++e) {
        const QString entry = QString::fromLocal8Bit(*e);
        const QString name = entry.section(u'=', 0, 0) + u'=';
        if (std::none_of(extra.begin(), extra.end(), [&](const QString& x) { return x.startsWith(name); }))
            env << entry;
    }
    return env + extra;
}

// The worker processes of a monitor: the children of any of its threads.
inline std::set<pid_t> childrenOf(pid_t pid) {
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

inline unsigned modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

inline QVariantMap archived(const QVariantMap& dict) {
    return {{"QVBUSPEER_ARCHIVE", kDictionaryArchiveType}, {"DICT", dict}};
}

// The environment of a home of its own, below the test's root: the name table, preferences and
// runtime folder of the programs started with it are theirs alone, so that several servers of one
// mode and their requesters run side by side on the test's bus without meeting.
inline QStringList homeEnvironment(const QString& home) {
    for (const char* folder : {"/.config", "/.local/share", "/.local/state", "/.cache", "/run"})
        QDir().mkpath(home + folder);
    QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {"HOME=" + home,
            "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_STATE_HOME=" + home + "/.local/state",
            "XDG_CACHE_HOME=" + home + "/.cache",
            "XDG_RUNTIME_DIR=" + home + "/run"};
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

    // Workers run the fixed-cost pipeline unless `framework` asks for the framework's own.
    bool startMonitor(const QString& mode = "0", int costMs = 0, const QString& program = QV_IMGMONITOR_PATH,
                      bool framework = false, const QStringList& extraEnvironment = {}) {
        mode_ = mode;
        qv::testing::ChildOptions options;
        options.errors = monitorErrors;
        QDir().mkpath(marks());
        options.environment = environmentWith(
            QStringList{QStringLiteral("QV_IMGPROC_PIPELINE=") + (framework ? "framework" : "fixed"),
                        QStringLiteral("QV_IMGPROC_PIPELINE_COST_MS=%1").arg(costMs),
                        QStringLiteral("QV_IMGPROC_PIPELINE_MARK_DIR=") + marks()} +
            extraEnvironment + home_);
        if (!monitor_.start(program, {mode}, options)) return false;
        return waitUntil([&] { return registeredPid(registerName()) == monitor_.pid(); }, kWaitMs);
    }

    // The monitor and the requester run in `home` (see homeEnvironment), set before either starts.
    void useHome(const QString& home) {
        homeDir_ = home;
        home_ = homeEnvironment(home);
    }
    // The pid of a register name in the job's name table.
    pid_t registeredPid(const QString& name) const {
        if (homeDir_.isEmpty()) return QVXPCService::registeredProcessID(name);
        const QString table = homeDir_ + "/.config/" + qv::kMakerFolderName + u'/' +
                              QVXPCService::nameTableSuiteName() + ".plist";
        return pid_t(qv::plist::readPlist(table).toMap().value(name).toLongLong());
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
        if (mode_ == "1" || mode_ == "3") return "QVXPC_PROCESS_IMGPROCESS_DAZU";
        if (mode_ == "2") return "QVXPC_PROCESS_IMGPROCESS_DB";
        if (mode_ == "5") return "QVXPC_PROCESS_IMGPROCESS_DB2";
        if (mode_ == "7") return "QVXPC_PROCESS_IMGPROCESS_DB3";
        return "QVXPC_PROCESS_IMGPROCESS_SCAN";
    }
    // A recognition-settings file of the home application (mode 3).
    // "OCR Mode" counts from 1 (documents).
    QString writeOCRSettings(int ocrMode = 1, int searchable = 0) const {
        const QString path = dir_ + "/OCRSettings.plist";
        qv::plist::writePlist(path,
                              QVariantMap{{"OCR Mode", ocrMode},
                                          {"Searchable OCR", searchable},
                                          {"Searchable OCR Lang", 10},
                                          {"OCR Lang", 10},
                                          {"Locale Info", 10},
                                          {"Resolution", 200},
                                          {"Title Ressult", true}},
                              qv::plist::Format::Xml);
        return path;
    }

    QString message(const char* id, const char* payloadKey, const QVariant& payload) {
        QVariantMap m{{kEventClassKey, kEventClassSmec}, {kEventIDKey, id}};
        if (payloadKey != nullptr) m.insert(payloadKey, payload);
        const QString path = dir_ + QStringLiteral("/msg%1.plist").arg(++messages_);
        EXPECT_TRUE(qv::plist::writePlist(path, m, qv::plist::Format::Xml));
        return registerName() + u':' + path;
    }
    QString start(const QString& settings = QString()) {
        return message(
            kEvtStart, kKeyStartInfo,
            archived({{SETTINGSPATH, settings.isEmpty() ? settings_ : settings}, {PROCESSID, "@PID@"}}));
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
        qv::testing::ChildOptions options;
        if (!home_.isEmpty()) options.environment = environmentWith(home_);
        requester_ = std::make_unique<qv::testing::BusPeer>(processName, args, QString(), options);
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

    // The monitor has ended, and the requester has recorded everything the monitor sent it: the
    // monitor's last messages may still be on their way into the record when it ends.
    bool monitorEnds() {
        return monitor_.waitForFinished(qv::testing::programBoundMs(kWaitMs)) &&
               (!requester_ || requester_->caughtUp());
    }

    // Where the monitor's log goes: Merged lets the test read it from monitor_.
    qv::testing::ChildErrors monitorErrors = qv::testing::ChildErrors::Shared;
    qv::testing::ChildProcess monitor_;
    std::unique_ptr<qv::testing::BusPeer> requester_;
    QString dir_, settings_, mode_;
    int messages_ = 0;
    QString homeDir_;
    QStringList home_; // the environment of the job's own home, when it has one
};

} // namespace qvh::testjob
