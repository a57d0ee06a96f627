// The update decision against the simulated scanner's versions, and the download record that says
// whether the firmware file must be fetched again.

#include "RavenFixture.h"

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/QVFirmController.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cstring>

using namespace qv;
using namespace qv::device;
using namespace qv::firmware;
using namespace qv::scannersim;

namespace {

struct Decision : fwtest::Raven {
    std::unique_ptr<QVFirmController> ctl;
    QString downloads;

    void prepare(int type, SimConfig cfg, const char* scannerVersion) {
        open(cfg, type);
        std::vector<uint8_t> version(96, 0);
        std::memcpy(version.data(), scannerVersion, 4);
        flash->setVersionReply(version);
        ctl = std::make_unique<QVFirmController>(type, &clock);
        ctl->setRavenDevCtl(dev.get());
        downloads = QString::fromStdString(qv::testing::makeTempDir("dl"));
    }
    void start(const QString& firmPath, const char* firmVer, int mode) {
        UpdateFileInputs in;
        in.deviceType = ctl->deviceType();
        in.startFile = {{QStringLiteral("UpdateMode"), mode},
                        {QStringLiteral("FirmPath"), firmPath},
                        {QStringLiteral("FirmVer"), QString::fromLatin1(firmVer)}};
        in.downloadFolder = downloads;
        ctl->setUpdateFileInputs(in);
    }
};

} // namespace

TEST_F(Decision, VersionsAndFileNames) {
    prepare(16, config(), "0M01");
    const QString server = QStringLiteral("https://firm.example.test/");
    const struct {
        const char* file;
        const char* firmVer;
        int result;
    } cases[] = {
        {"Raven_0M01_JP.bin", "0m01", -2}, // the same version, another case
        {"Raven_0M02_JP.bin", "0M02", 0},   {"Raven_0M00_JP.bin", "0M00", -2}, // the scanner's is newer
        {"Falcon_0M02_JP.bin", "0M02", -1},                                    // a file for another model
        {"Raven_0M02_JP.bin", "", -1},
    };
    for (const auto& c : cases) {
        start(server + QLatin1String(c.file), c.firmVer, 0);
        EXPECT_EQ(ctl->canUpdate(), c.result) << c.file << " " << c.firmVer;
    }
    // The tool-wide forced mode updates at any version.
    start(server + QStringLiteral("Raven_0M01_JP.bin"), "0M01", 0);
    ctl->setUpdateMode(1);
    EXPECT_EQ(ctl->canUpdate(), 0);
}

TEST_F(Decision, FalconInModeTwoUpdatesAtEqualVersions) {
    prepare(48, config(0x159F, "Quvindra Falcon "), "0A05");
    start(downloads + QStringLiteral("/Falcon_0A05_JP.bin"), "0A05", 2);
    EXPECT_EQ(ctl->canUpdate(), 0);
    start(downloads + QStringLiteral("/Falcon_0A05_JP.bin"), "0A05", 0);
    EXPECT_EQ(ctl->canUpdate(), -2);
}

TEST_F(Decision, DownloadRecordFreshness) {
    prepare(16, config(), "0M00");
    const QString record = QString::fromStdString(qv::testing::makeTempDir("rec")) +
                           QStringLiteral("/QueltQvFirmwareUpdate.plist");
    ctl->setDownloadRecordPath(record);
    start(QStringLiteral("https://firm.example.test/Raven_0M01_JP.bin"), "0M01", 0);
    const QString file = downloads + QStringLiteral("/Raven_0M01_JP.bin");
    auto writeFirmware = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'x'));
    };
    // No record: a file lying there is not trusted.
    writeFirmware();
    EXPECT_TRUE(ctl->firmWareDownloadCheck());
    EXPECT_FALSE(QFileInfo::exists(file));

    writeFirmware();
    QDate today(2031, 3, 10);
    ctl->setToday([&] { return today; });
    ASSERT_TRUE(ctl->savefirmDownloadDate());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(record).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QVariantMap entry = qv::plist::readPlist(record).toMap().value(QStringLiteral("16")).toMap();
    EXPECT_EQ(entry.value(QStringLiteral("DownloadDate")).toString(), QStringLiteral("2031/03/10"));
    EXPECT_EQ(entry.value(QStringLiteral("FileSize")).toString(), QStringLiteral("1000"));
    EXPECT_EQ(entry.value(QStringLiteral("Locale")).toString(), QStringLiteral("JP"));

    today = QDate(2031, 3, 15); // five days on: kept
    EXPECT_FALSE(ctl->firmWareDownloadCheck());
    EXPECT_TRUE(QFileInfo::exists(file));
    today = QDate(2031, 3, 16); // six: fetched again
    EXPECT_TRUE(ctl->firmWareDownloadCheck());
    EXPECT_FALSE(QFileInfo::exists(file));

    // A file one byte off what was recorded is fetched again.
    today = QDate(2031, 3, 10);
    writeFirmware();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("y");
    }
    EXPECT_TRUE(ctl->firmWareDownloadCheck());
    EXPECT_FALSE(QFileInfo::exists(file));

    // Forced and shipped-file modes never download.
    start(QStringLiteral("https://firm.example.test/Raven_0M01_JP.bin"), "0M01", 1);
    EXPECT_FALSE(ctl->firmWareDownloadCheck());
}
