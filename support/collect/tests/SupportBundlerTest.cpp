// The support collector run as a program in the test's own home: the codes it prints, the log
// export through a scripted journal reader (which prints the arguments it was given and an image
// server's page-decision line), the device log in its group folder, and the listing file.
#include "qv/Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

constexpr char kDecisionLine[] =
    "[NOTICE] PageDecisions.cpp[88] logDecisions: page decisions, front: turn 90, skew 1.25, crop box 10 12 "
    "2480 3508, blank no, script 8, language 8, colour mode black and white";

struct Outcome {
    QString printed;
    int exitCode = -1;
};

class Collector : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        collection_ = scratch_.path() + "/QuvindraDazu20261231090000";
        ASSERT_TRUE(QDir().mkpath(collection_));
        // The scripted journal reader: its arguments one a line into a file, a decision line out.
        reader_ = scratch_.path() + "/journalctl";
        QFile script(reader_);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '") +
                     QFile::encodeName(scratch_.path()) + "/reader-arguments'\nprintf '%s\\n' '" +
                     kDecisionLine + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    Outcome run(const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_JOURNALCTL", reader_);
        p.setProcessEnvironment(env);
        p.start(QV_TEST_COLLECTOR, arguments);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {QString::fromUtf8(p.readAllStandardOutput()), p.exitCode()};
    }

    static QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    void setLogLevel(int level) {
        const QString dir = QString::fromStdString(qv::paths::suiteSupportDir());
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile f(dir + "/QVLog.plist");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                           "\t<key>LogLevel</key>\n\t<integer>") +
                QByteArray::number(level) + "</integer>\n</dict>\n</plist>\n");
    }

    QTemporaryDir scratch_;
    QString collection_, reader_;
};

TEST_F(Collector, CollectionModeExportsTheSuitesLogWithThePageDecisions) {
    const QString logs = QString::fromStdString(qv::paths::logsDir());
    ASSERT_TRUE(QDir().mkpath(logs));
    QFile device(logs + "/DeviceLog.log");
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.write("device log\n");
    device.close();

    // Level in force 4: information lines too; without settings, notices and above.
    for (const auto& [level, priority] : {std::pair{4, "--priority=info"}, std::pair{0, "--priority=notice"},
                                          std::pair{5, "--priority=debug"}}) {
        if (level)
            setLogLevel(level);
        else
            QFile::remove(QString::fromStdString(qv::paths::suiteSupportDir()) + "/QVLog.plist");
        const QString collection = collection_ + QString::number(level);
        ASSERT_TRUE(QDir().mkpath(collection));
        const Outcome out = run({collection, "1", "NoDeviceTrace"});
        EXPECT_EQ(out.printed, "0");
        EXPECT_EQ(out.exitCode, 0);
        EXPECT_TRUE(read(collection + "/Quvindra Zove.log").contains("page decisions, front: turn 90"));
        const QStringList arguments = read(scratch_.path() + "/reader-arguments").split('\n');
        EXPECT_TRUE(arguments.contains(priority)) << level << " " << arguments.join(' ').toStdString();
        for (const char* program : {"SYSLOG_IDENTIFIER=QvhImgProc", "SYSLOG_IDENTIFIER=QvhResident",
                                    "SYSLOG_IDENTIFIER=QuvindraDazuMain"})
            EXPECT_TRUE(arguments.contains(program)) << program;
        EXPECT_TRUE(std::any_of(arguments.begin(), arguments.end(),
                                [](const QString& a) { return a.startsWith("--since="); }));
        EXPECT_EQ(read(collection + "/Quvindra Logs/Manager/DeviceLog.log"), "device log\n");
    }
}

TEST_F(Collector, ListingModeWritesTheListingFile) {
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    ASSERT_TRUE(QDir().mkpath(prefs));
    QFile settings(prefs + "/jp.co.quelt.QvhResident.plist");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    const Outcome out = run({collection_, "0"});
    EXPECT_EQ(out.printed, "0");
    const QString listing = read(collection_ + "/Quvindra_LS_Permission_List.txt");
    EXPECT_TRUE(listing.startsWith("[QuvindraDazu Plist]:\n\n")) << listing.left(200).toStdString();
    EXPECT_TRUE(listing.contains("jp.co.quelt.QvhResident.plist"));
    EXPECT_TRUE(listing.contains("[Work Folders for Quvindra]:"));
    EXPECT_TRUE(listing.contains("Locked Files:\n[QuvindraDazu Plist]:\nNo Locked Files.\n"));
    EXPECT_FALSE(QFile::exists(collection_ + "/Quvindra Zove.log")); // listing mode exports no log
}

TEST_F(Collector, BadArgumentsAndFailuresGiveTheirCodes) {
    const Outcome none = run({});
    EXPECT_EQ(none.printed, "-50");

    const Outcome missing = run({scratch_.path() + "/no such folder", "1", "NoDeviceTrace"});
    EXPECT_EQ(missing.printed, "-50");

    // A file where the group folder's copy goes: the copy fails and the folder is removed.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(qv::paths::logsDir())));
    QFile device(QString::fromStdString(qv::paths::logsDir()) + "/DeviceLog.log");
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.close();
    ASSERT_TRUE(QDir().mkpath(collection_ + "/Quvindra Logs/Manager/DeviceLog.log"));
    const Outcome failed = run({collection_, "1", "NoDeviceTrace"});
    EXPECT_EQ(failed.printed, "-43");
    EXPECT_FALSE(QFileInfo::exists(collection_));
}

} // namespace
