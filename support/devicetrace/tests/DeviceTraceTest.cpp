// The scanner log collector: its command line, exit codes, error texts, serial numbers, summary log
// and archive names as tables, and the program run on a machine without a scanner, with a stand-in
// scan daemon on the private bus that it must stop and start again; its archives are read with tar.

#include "qv/devicetrace/DeviceTrace.h"

#include "NetTestSupport.h"
#include "qv/netsim/NetScannerSim.h"

#include "qv/Paths.h"
#include "qv/launch/Processes.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

using namespace qv::devicetrace;

namespace {

TEST(CommandLine, OptionsAsTheyAreGiven) {
    struct Case {
        QStringList arguments;
        QString current, output, archive;
        bool debug;
        int code;
    } cases[] = {
        {{"x", "-l", "../../out/x.tgz"}, "/a/b/c", "", "/a/out/x.tgz", false, 0},
        {{"x", "-l", "out/x.tgz"}, "/a/b/c", "", "out/x.tgz", false, 0},
        {{"x", "-l", "/abs/x.tgz", "-d"}, "/a", "", "/abs/x.tgz", true, 0},
        {{"x", "-p", "/one/", "-p", "/two/"}, "/a", "/two/", "", false, 0},
        {{"x", "-p", "/one/", "-p"}, "/a", "/one/", "", false, 0},
        {{"x", "-P", "/one/", "-D"}, "/a", "", "", false, 0},
        {{"x", "-p", "a", "-l", "b", "-d"}, "/a", "", "", false, kErrTooManyArguments},
    };
    for (const Case& c : cases) {
        Options o;
        EXPECT_EQ(SetupCommandLineInfo(c.arguments, c.current, &o), c.code)
            << c.arguments.join(' ').toStdString();
        if (c.code) continue;
        EXPECT_EQ(o.outputPath, c.output) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(o.archivePath, c.archive) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(o.debug, c.debug);
    }
}

TEST(Codes, ExitCodesAndFirstFailureTexts) {
    const std::pair<int64_t, int> exits[] = {
        {0, 0},   {-12, -12}, {9, -13},  {901, -13}, {91, -32}, {130, -32}, {4357, -32}, {20, -9},
        {40, -9}, {21, -8},   {30, -11}, {94, -14},  {90, -3},  {98, -10},  {4101, -99}, {0xF0000001, -99}};
    for (const auto& [code, exit] : exits)
        EXPECT_EQ(ExchangeErrorCode(code), exit) << code;

    QString text;
    int64_t first = 0;
    ErrorFunctionName(0, &text, "GetInquiry", &first);
    EXPECT_TRUE(text.isEmpty());
    ErrorFunctionName(91, &text, "GetFlashInfo", &first);
    ErrorFunctionName(90, &text, "GetPRNU", &first);
    EXPECT_EQ(text, "GetFlashInfo = Invalid result code");
    EXPECT_EQ(first, 91);
    EXPECT_EQ(describeCode(0xD0010003), " = Unexpected error(0xd0010003)");
}

TEST(SerialNumbers, AsSupportReadsThem) {
    const auto info = [](uint32_t n, const char* prefix) {
        DeviceInfo d{};
        for (int i = 0; i < 4; ++i)
            d[size_t(i)] = uint8_t(n >> (24 - 8 * i));
        for (int i = 0; prefix && i < 4; ++i)
            d[size_t(6 + i)] = uint8_t(prefix[i]);
        return d;
    };
    EXPECT_EQ(formatSerialNumber(info(0, "ABCD")), "------");
    EXPECT_EQ(formatSerialNumber(info(0x99999999u, "ABCD")), "??????");
    EXPECT_EQ(formatSerialNumber(info(4711, nullptr)), "004711");
    EXPECT_EQ(formatSerialNumber(info(123456, "ABCD")), "ABCD123456");
    EXPECT_EQ(formatSerialNumber(info(1234567, "ABCD")), "ABCDC34567");
    EXPECT_EQ(formatSerialNumber(info(3234567, "ABCD")), "ABCDZ34567");
    EXPECT_EQ(CalculationNewSerialNo(29), "Y");
    EXPECT_TRUE(bIsAUKLETDevice("D2A000001"));
    EXPECT_FALSE(bIsAUKLETDevice("D29000001"));
    EXPECT_TRUE(bIsAUKLETDevice("ZZZ1"));
    EXPECT_FALSE(bIsAUKLETDevice("D2"));
}

TEST(SummaryLog, APassWithoutAScannerAndAHarrierPass) {
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("summary"));
    const QDateTime at(QDate(2024, 1, 5), QTime(9, 30, 12));
    PassValues none;
    none.errorText = "InitUSBConnection = Scanner not found error";
    const QString text =
        QString::fromUtf8(summaryLogText(none, 20, true, {}, folder, at, "/work", "Debian 12"));
    EXPECT_TRUE(text.startsWith("Log collection Start.\r\n\r\nDate = 2024/01/05\r\nTime = 09:30:12\r\n"));
    EXPECT_TRUE(text.contains("  CommandLine = /work/DeviceTracePull\r\n"));
    EXPECT_TRUE(text.contains("Device Interface : Num = 0, ----/----/----/----\r\n"));
    EXPECT_TRUE(text.contains("Execution scanner name = ----\r\nSerial no. = ------\r\n\r\n"));
    EXPECT_FALSE(text.contains("were output"));
    EXPECT_TRUE(
        text.endsWith("Log Collection Error End.\r\n ( error No: 20 )\r\n ( InitUSBConnection = Scanner not "
                      "found error )\r\n------------------------------------------------------------\r\n"));

    // A Harrier's files: the eMMC names, the panic, trace and shading lines, no flash information.
    PassValues harrier;
    harrier.deviceName = "Quvindra Harrier";
    harrier.scannerCount = 1;
    for (const char* file : {"_eMMC.bin", "_Shading_Mode2.bin", "_FlashInfo(SOC).bin", "_MemDump00.bin"})
        QFile(folder + "/Quvindra Harrier" + file).open(QIODevice::WriteOnly);
    const QVariantMap wifi{{"Name", "Harrier-0042"}};
    const QString h =
        QString::fromUtf8(summaryLogText(harrier, 0, false, wifi, folder, at, "/", "Debian 12"));
    EXPECT_TRUE(h.contains("Wifi Interface : Num = 1, Quvindra Harrier/Harrier-0042\r\n"));
    EXPECT_TRUE(h.contains("Find Wifi ScannerList(LocalName) : Num = 1, Harrier-0042\r\n"));
    EXPECT_TRUE(h.contains("EEPROM datas were output (file name = Quvindra Harrier_eMMC.bin).\r\n"));
    EXPECT_TRUE(
        h.contains("Shading_Mode2 Data were output (file name = Quvindra Harrier_Shading_Mode2.bin).\r\n"));
    EXPECT_TRUE(h.contains("This model does not have Flash Information.\r\n"));
    EXPECT_TRUE(h.contains("This model does not have Linux logs(trace).\r\n"));
    EXPECT_FALSE(h.contains("This model does not have Linux Log.\r\n"));
    EXPECT_TRUE(h.contains("Memory Dump 00 (StAdr=0x40100000/Size=0x100000)"));
    EXPECT_TRUE(h.contains("Log Collection Normal End.\r\n"));
    EXPECT_LT(h.toUtf8().size(), 8192);
}

TEST(Archive, MembersAndNames) {
    const QString raven = "Quvindra Raven", log = "Quvindra Raven_20240105_093012.log";
    EXPECT_TRUE(isArchiveMember("Quvindra Raven_ScfLog000.bin", raven, log));
    EXPECT_FALSE(isArchiveMember("Quvindra Raven_ScfLog001.bin", raven, log));
    EXPECT_TRUE(isArchiveMember("Quvindra Raven_ScfBootLog007.bin", raven, log));
    EXPECT_TRUE(isArchiveMember(log, raven, log));
    EXPECT_FALSE(isArchiveMember("Quvindra Robin_Inquiry.bin", raven, log));

    const QDateTime at(QDate(2024, 1, 5), QTime(9, 30, 12));
    const QString existing = QString::fromStdString(qv::testing::makeTempDir("out")) + "/";
    struct Case {
        QString device, log, output, archive, name;
    } cases[] = {
        {"", "NoDevice(Robin)_x.log", "", "", "NoDevice(Robin)_20240105_093012.tgz"},
        {"", "NoDevice(Osprey)_x.log", "", "", "NoDevice(Osprey)_20240105_093012.tgz"},
        {"", "NoDevice(Robin)_Wifi_x.log", "", "", "NoDevice(Robin)_Wifi_20240105_093012.tgz"},
        {raven, log, existing, "", existing + "Quvindra Raven_20240105_093012.tgz"},
        {raven, log, "/no/such/folder/", "", "Quvindra Raven_20240105_093012.tgz"},
        {raven, log, "", "report", "report.tgz"},
        {raven, log, "", "x.zip", "x.tgz"},
        {raven, log, "", "/no/such/folder/x.tgz", "Quvindra Raven_20240105_093012.tgz"},
        {raven, log, "", existing + "named", existing + "named.tgz"},
    };
    for (const Case& c : cases) {
        Options o;
        o.outputPath = c.output;
        o.archivePath = c.archive;
        EXPECT_EQ(archiveName(c.device, c.log, o, at), c.name)
            << c.log.toStdString() << " " << c.archive.toStdString();
    }
}

QStringList tarList(const QString& archive) {
    QProcess tar;
    tar.start("tar", {"-tzf", archive});
    tar.waitForFinished(qv::testing::programBoundMs(30000));
    return QString::fromUtf8(tar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The collector's temporary folders left among the work files (none once it has ended).
QStringList workFolders() {
    return QDir(QString::fromStdString(qv::paths::workDir())).entryList({"DeviceTracePull*"}, QDir::Dirs);
}

class Collector : public ::testing::Test {
protected:
    void SetUp() override {
        out_ = QString::fromStdString(qv::testing::makeTempDir("collection")) + "/";
        // The scan daemon: a stand-in on the bus under the daemon's name, started again through the
        // registry as the daemon would be.
        const QString daemon = qv::testing::busPeerAs("QvhResident");
        registry_ = QString::fromStdString(qv::testing::testRoot()) + "/devicetrace-registry.json";
        QJsonObject entry{{"executable", daemon},
                          {"arguments", QJsonArray{"--name", "QVXPC_PROCESS_DEVICE"}},
                          {"registerName", "QVXPC_PROCESS_DEVICE"}};
        QFile file(registry_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"jp.co.quelt.QvhResident", entry}}).toJson());
    }
    void TearDown() override {
        if (const pid_t again = qv::launch::nameTablePid("QVXPC_PROCESS_DEVICE");
            again > 0 && again != first_) {
            qv::testing::signalOwnProcess(again, SIGTERM);
        }
    }

    // Runs the collector (the shipped build, or the test build on the simulated bus with a scanner
    // of `simulatedModel`) and gives its exit code.
    int run(const QStringList& arguments, const QString& simulatedModel = QString()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_LAUNCH_REGISTRY", registry_);
        if (!simulatedModel.isEmpty() && simulatedModel != "none")
            env.insert("QV_DEVICETRACE_SIMULATED_SCANNER", simulatedModel);
        if (!network_.isEmpty()) env.insert("QV_DEVICETRACE_SIMULATED_NETWORK", network_);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(out_);
        p.start(simulatedModel.isEmpty() ? QV_DEVICETRACE : QV_DEVICETRACE_SIMULATED, arguments);
        EXPECT_TRUE(p.waitForFinished(qv::testing::programBoundMs(120000))) << "the collector did not end";
        return p.exitCode() > 127 ? p.exitCode() - 256 : p.exitCode();
    }

    QString out_, registry_, network_;
    pid_t first_ = 0;
};

TEST_F(Collector, WithoutAScannerEachPassLeavesItsSummaryLogAndTheDaemonRunsAgain) {
    qv::testing::BusPeer daemon("QvhResident", {"--name", "QVXPC_PROCESS_DEVICE"}, QString());
    ASSERT_TRUE(daemon.ready());
    first_ = daemon.pid();

    EXPECT_EQ(run({"-p", out_}), -9);

    // The daemon was stopped, then started again.
    daemon.finish();
    EXPECT_TRUE(qv::testing::waitUntil([&] {
        const pid_t again = qv::launch::nameTablePid("QVXPC_PROCESS_DEVICE");
        return again > 0 && again != first_;
    })) << "the scan daemon was not started again";

    QStringList archives = QDir(out_).entryList({"*.tgz"}, QDir::Files, QDir::Name);
    ASSERT_EQ(archives.size(), 3) << archives.join(", ").toStdString();
    const QStringList beginnings{"NoDevice(Osprey)_2", "NoDevice(Robin)_2", "NoDevice(Robin)_Wifi_2"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(archives[i].startsWith(beginnings[i])) << archives[i].toStdString();
        const QStringList members = tarList(out_ + archives[i]);
        ASSERT_EQ(members.size(), 1) << members.join(", ").toStdString();
        EXPECT_TRUE(members[0].endsWith(".log"));
    }
    EXPECT_TRUE(workFolders().isEmpty()) << workFolders().join(", ").toStdString();
}

TEST_F(Collector, AUsbRavensArchiveHoldsItsFilesInTheMemberListsOrder) {
    run({"-p", out_}, "Quvindra Raven");
    const QStringList archives = QDir(out_).entryList({"Quvindra Raven_2*.tgz"}, QDir::Files, QDir::Name);
    ASSERT_EQ(archives.size(), 1) << QDir(out_).entryList().join(", ").toStdString();
    QStringList expected;
    for (const char* ending :
         {"LinuxLog_data.tgz", "Inquiry.bin", "GetHWStatus.bin", "EEPROM.bin", "EEPROMEX.bin",
          "EEPROMBkup.bin", "FirmVL.bin", "LIFETIME.bin", "FlashInfo(SOC).bin", "ScfDump000.bin",
          "ScfLog000.bin", "MemDump00.bin", "MemDump01.bin", "MemDump02.bin", "MemDump03.bin",
          "MemDump04.bin", "MemDump05.bin", "MemDump06.bin", "PRNU.bin"})
        expected << QStringLiteral("Quvindra Raven_") + ending;
    QStringList members = tarList(out_ + archives[0]);
    ASSERT_FALSE(members.isEmpty());
    // The summary log comes last; the flash logs numbered 001 and 002 are not packed.
    EXPECT_TRUE(members.last().startsWith("Quvindra Raven_2") && members.last().endsWith(".log"))
        << members.last().toStdString();
    members.removeLast();
    EXPECT_EQ(members, expected) << members.join(", ").toStdString();
    EXPECT_TRUE(workFolders().isEmpty()) << workFolders().join(", ").toStdString();
    // The other two passes found no scanner.
    EXPECT_EQ(QDir(out_).entryList({"NoDevice(Osprey)_2*.tgz"}, QDir::Files).size(), 1);
    EXPECT_EQ(QDir(out_).entryList({"NoDevice(Robin)_Wifi_2*.tgz"}, QDir::Files).size(), 1);
}

TEST_F(Collector, ADaemonOfAnotherSessionIsLeftRunning) {
    // A process named as the daemon that is not registered on this session's bus (another session's
    // daemon), and no registry entry for the daemon.
    const QString other = QString::fromStdString(qv::testing::makeTempDir("other")) + "/QvhResident";
    ASSERT_TRUE(QFile::copy("/bin/sleep", other));
    QFile(other).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess running;
    running.start(other, {"600"});
    ASSERT_TRUE(running.waitForStarted());
    QFile file(registry_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{}");
    file.close();
    EXPECT_EQ(run({"-p", out_}), -9);
    EXPECT_EQ(running.state(), QProcess::Running) << "the collector stopped another session's daemon";
    running.kill();
    running.waitForFinished();
}

TEST_F(Collector, ANetworkScannerOfAnUnknownProductIsNotRead) {
    const QString wifiInfo = QString::fromStdString(qv::paths::applicationSupportDir()) +
                             "/Quelt/Quvindra Zove/DeviceTracePullWifiInfo.plist";
    QDir().mkpath(QFileInfo(wifiInfo).absolutePath());
    ASSERT_TRUE(qv::plist::writePlist(
        wifiInfo, QVariantMap{{"ProductID", "Quvindra Kestrel"}, {"Ip", "127.0.0.2"}, {"UseIFVersion", 256}},
        qv::plist::Format::Xml));
    EXPECT_EQ(run({"-p", out_}), -99);
    QFile::remove(wifiInfo);
    const QStringList archives = QDir(out_).entryList({"NoDevice(Robin)_Wifi_2*.tgz"}, QDir::Files);
    ASSERT_EQ(archives.size(), 1) << QDir(out_).entryList().join(", ").toStdString();
    const QStringList members = tarList(out_ + archives[0]);
    ASSERT_EQ(members.size(), 1) << members.join(", ").toStdString();
    EXPECT_TRUE(members[0].endsWith(".log"));
}

// The third pass reads the network scanner the Wi-Fi information names: a Robin of the network
// scanner simulator, whose four records go into the pass's own archive.
TEST_F(Collector, TheThirdPassReadsTheNetworkScanner) {
    const uint16_t reception = nettest::freeUdpPort();
    uint16_t search = nettest::freeUdpPort();
    while (search == reception)
        search = nettest::freeUdpPort();
    qv::netsim::NetScannerSim::Options options;
    options.searchPort = search;
    qv::netsim::NetScannerSim sim(options);
    qv::netsim::Persona robin;
    robin.tcp.inquiryName = "Quvindra Robin  ";
    const int i = sim.addPersona(robin);
    ASSERT_GE(i, 0);
    ASSERT_TRUE(sim.startTcp(i));
    sim.start();
    const qv::netsim::Persona p = sim.persona(i);
    const QString wifiInfo = QString::fromStdString(qv::paths::applicationSupportDir()) +
                             "/Quelt/Quvindra Zove/DeviceTracePullWifiInfo.plist";
    QDir().mkpath(QFileInfo(wifiInfo).absolutePath());
    ASSERT_TRUE(qv::plist::writePlist(wifiInfo,
                                      QVariantMap{{"KeyCode", p.keyCode},
                                                  {"Ip", QString::fromStdString(p.address)},
                                                  {"Port1", QString::number(p.controlPort)},
                                                  {"Port2", QString::number(p.appPort)},
                                                  {"MacAddress", "02:00:00:00:00:01"},
                                                  {"ProductID", "Quvindra Robin  "},
                                                  {"Name", "Office Robin"},
                                                  {"SerialNo", "SIM0000001"},
                                                  {"UseIFVersion", int(p.interfaceVersion)},
                                                  {"DeviceREDMode", 0}},
                                      qv::plist::Format::Xml));
    network_ = QStringLiteral("%1:%2").arg(reception).arg(search);
    EXPECT_EQ(run({"-p", out_}, "none"), -9) << "the USB passes found no scanner";
    network_.clear();
    QFile::remove(wifiInfo);
    const QStringList archives = QDir(out_).entryList({"Quvindra Robin_Wifi_2*.tgz"}, QDir::Files);
    ASSERT_EQ(archives.size(), 1) << QDir(out_).entryList().join(", ").toStdString();
    QStringList members = tarList(out_ + archives[0]);
    ASSERT_FALSE(members.isEmpty());
    EXPECT_TRUE(members.last().startsWith("Quvindra Robin_Wifi_2") && members.last().endsWith(".log"));
    members.removeLast();
    EXPECT_EQ(members, (QStringList{"Quvindra Robin_Inquiry.bin", "Quvindra Robin_GetHWStatus.bin",
                                    "Quvindra Robin_FirmVL.bin"}));
    EXPECT_TRUE(workFolders().isEmpty()) << workFolders().join(", ").toStdString();
}

TEST_F(Collector, TooManyArgumentsWritesNoArchive) {
    EXPECT_EQ(run({"-p", out_, "-l", "x", "-d"}), kErrTooManyArguments);
    EXPECT_TRUE(QDir(out_).entryList({"*.tgz"}, QDir::Files).isEmpty());
}

} // namespace
