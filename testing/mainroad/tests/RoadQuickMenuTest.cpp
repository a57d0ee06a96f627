// A profile that sends its scans to the quick menu, through the real scan daemon in its no-device
// mode and the real engine: the button's scan is stored, the quick menu (a qvfakehelper stand-in of
// the launch registry) starts with the scan's two start files, and its close ends the scan.
#include "RoadPrograms.h"

#include "QVMonitorConfigController.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/testing/TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <unistd.h>

namespace qv::mainroad {
namespace {

class RoadQuickMenu : public RoadPrograms {
protected:
    QString dir = QString::fromStdString(qv::testing::makeTempDir("roadqm"));
    QString record = dir + "/record.txt";
    QString go = dir + "/go";

    // The quick menu's stand-in, under a name of its own, in a launch registry of the test's.
    QString registry() {
        const QString exe = dir + "/RoadQuickMenu";
        if (::link(QV_FAKEHELPER_PATH, QFile::encodeName(exe).constData()) != 0)
            QFile::copy(QStringLiteral(QV_FAKEHELPER_PATH), exe);
        const QString script = dir + "/script.plist";
        qv::plist::writePlist(script,
                              QVariantList{QVariantMap{{"waitFor", go}}, QVariantMap{{"post", "QMClose"}},
                                           QVariantMap{{"exit", 0}}},
                              qv::plist::Format::Xml);
        const QJsonObject entries{
            {QString::fromLatin1(qv::kSuitePrefix) + ".ActionPicker",
             QJsonObject{{"executable", exe},
                         {"arguments", QJsonArray{"--record", record, "--notify-script", script}}}}};
        const QString file = dir + "/registry.json";
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(entries).toJson());
        return file;
    }
    // The arguments the stand-in was started with, once it is recorded.
    QStringList started() {
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
        while (std::chrono::steady_clock::now() < end && daemon->running()) {
            QFile f(record);
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray& l : f.readAll().split('\n'))
                    if (l.startsWith("RoadQuickMenu\t")) return QString::fromUtf8(l).split('\t').mid(1);
            readOutputs(100);
        }
        return {};
    }
};

TEST_F(RoadQuickMenu, TheButtonsScanReachesTheQuickMenuAndItsCloseEndsIt) {
    copySamplePages();
    startPrograms({}, {"QV_LAUNCH_REGISTRY=" + registry()});
    if (IsSkipped()) return;
    // The user's profiles send their scans to the quick menu: the daemon starts again on them.
    ASSERT_TRUE(daemon->quit(15000));
    {
        auto* settings = qv::config::QVMonitorConfigController::shareInstance();
        QVariantList profiles = settings->getProfiles();
        ASSERT_FALSE(profiles.isEmpty()) << "the daemon stored no profile";
        for (QVariant& p : profiles) {
            QVariantMap m = p.toMap();
            m.insert("Application ID", 10000);
            p = m;
        }
        settings->setProfiles(profiles);
        ASSERT_EQ(settings->saveConfig(), 0);
        qv::config::QVMonitorConfigController::deallocInstance();
    }
    daemon = std::make_unique<Program>("QvhResident", environment);
    ASSERT_TRUE(daemon->started());
    ASSERT_TRUE(daemon->waitForLine("no-device mode's scanner .* is connected", kStartBoundMs))
        << daemon->output().constData();

    pressButton();
    const QStringList args = started();
    ASSERT_EQ(args.size(), 2) << daemon->output().constData() << engine->output().constData();
    EXPECT_TRUE(args[0].endsWith("/ScanInfoForQM.plist"));
    EXPECT_TRUE(args[1].endsWith("/ScanResultForQM.plist"));
    const QVariantMap info = readWithPlistutil(args[0]);
    EXPECT_EQ(info.value("ScanMode").toInt(), 5);
    EXPECT_EQ(info.value("LastContent").toInt(), 1);
    const QVariantMap summary = readWithPlistutil(args[1]);
    EXPECT_EQ(summary.value("DocType").toMap().value("DocumentCount").toInt(), 1);
    // Stored before the quick menu shows it.
    EXPECT_EQ(contents(), 1);

    // The close ends the scan: the engine removes the start files with it, and the daemon its work.
    QFile(go).open(QIODevice::WriteOnly);
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(qv::testing::programBoundMs(kScanBoundMs));
    while (std::chrono::steady_clock::now() < end && QFileInfo::exists(args[0]))
        readOutputs(100);
    EXPECT_FALSE(QFileInfo::exists(args[0])) << engine->output().constData();
    EXPECT_TRUE(engine->running());
    EXPECT_TRUE(daemon->running());
    EXPECT_EQ(contents(), 1);
}

} // namespace
} // namespace qv::mainroad
