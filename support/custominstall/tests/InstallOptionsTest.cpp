// The customised installation's options as the programs read them at start: the files an
// administrator leaves in the machine-wide folders of the test's private data folder, read back
// through the library's getters.
#include "QVCustomInstallChk/QVCustomInstallChk.h"

#include "qv/Paths.h"
#include "qv/defaults/CloudModeFile.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

class InstallOptions : public ::testing::Test {
protected:
    void SetUp() override {
        root = QString::fromStdString(qv::testing::makeTempDir("install-options"));
        qputenv("XDG_DATA_DIRS", root.toUtf8());
        customize = root + "/Quelt/Quvindra/Zove/Customize";
        config = root + "/Quelt/Quvindra/Zove/Config";
        QDir().mkpath(customize);
        QDir().mkpath(config);
    }
    void TearDown() override { qunsetenv("XDG_DATA_DIRS"); }
    void write(const QString& path, const QVariantMap& content) {
        ASSERT_TRUE(qv::plist::writePlist(path, content, qv::plist::Format::Xml));
    }
    void writeBytes(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString root, customize, config;
};

TEST_F(InstallOptions, WithoutFilesEveryOptionHasItsDefault) {
    EXPECT_EQ(initCustomInstallInfo(), 1);
    EXPECT_EQ(QVCISilentConnect(), 0);
    EXPECT_FALSE(QVCIAccountNoView());
    EXPECT_EQ(QVCIVersionSupplement(), "");
    EXPECT_EQ(QVCIDefaultSettingPath(), "");
    EXPECT_EQ(QVCIProfileManagedType(), 0);
    EXPECT_EQ(QVCISerialNumberType(), 1);
    EXPECT_EQ(QVCIFWUpateType(), 1);
    EXPECT_TRUE(QVCIForceFirmUpdateInfo(50).isEmpty());
    const QVariantMap all = QVCIAllInfo();
    EXPECT_EQ(all.value("SilentConnect").toInt(), 0);
    EXPECT_EQ(all.keys(), (QStringList{"DefaultSetting", "Modify", "QVAccountNoView", "SilentConnect",
                                       "Template", "VersionSupplement"}));
}

TEST_F(InstallOptions, ValuesOfTheWrongTypeOrRangeKeepTheirDefaults) {
    struct Case {
        const char* what;
        QVariantMap settings;
        int silent;
        QString supplement;
    };
    const Case cases[] = {
        {"taken", {{"SilentConnect", 1}, {"VersionSupplement", "Site A"}}, 1, "Site A"},
        {"out of range", {{"SilentConnect", 2}, {"VersionSupplement", QString(25, u'x')}}, 0, ""},
        {"another type", {{"SilentConnect", "1"}, {"VersionSupplement", 7}}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(customize + "/Setting.plist", c.settings);
        EXPECT_EQ(initCustomInstallInfo(), 0);
        EXPECT_EQ(QVCISilentConnect(), c.silent);
        EXPECT_EQ(QVCIVersionSupplement(), c.supplement);
        EXPECT_EQ(QVCIDefaultSettingPath(), customize + "/DefaultSetting.plist");
    }

    write(customize + "/ProfileOption.plist", {{"ProfileManagedType", 1}, {"ProfileReset", 3}});
    write(config + "/QVNetworkAccessSetting.plist", {{"SerialNumber", 0}, {"FWUpdate", 5}});
    initCustomInstallInfo();
    EXPECT_EQ(QVCIProfileManagedType(), 1);
    EXPECT_EQ(QVCIProfileReset(), 0) << "3 is out of range";
    EXPECT_EQ(QVCISerialNumberType(), 0);
    EXPECT_EQ(QVCIFWUpateType(), 1) << "5 is out of range";
}

TEST_F(InstallOptions, AnUnreadableSettingFileIsACustomisedInstallationThatTurnsCloudModeOff) {
    qv::CloudModeFile cloudMode;
    ASSERT_TRUE(cloudMode.create(1));
    ASSERT_TRUE(cloudMode.setReady(true));
    writeBytes(customize + "/Setting.plist", "not a property list");
    EXPECT_EQ(initCustomInstallInfo(), 2);
    EXPECT_EQ(QVCIVersionSupplement(), "Custom");
    EXPECT_EQ(QVCISilentConnect(), 1);
    EXPECT_TRUE(QVCIAccountNoView());
    EXPECT_EQ(cloudMode.mode(), 0) << "local mode";
    EXPECT_EQ(cloudMode.ready(), 1) << "the other key is kept";
}

TEST_F(InstallOptions, AForcedFirmwareUpdateNeedsItsVersionAndAnExistingImage) {
    write(customize + "/Setting.plist", {});
    const QString image = customize + "/firmware.bin";
    writeBytes(image, "image");
    write(customize + "/QueltQvFirmwareUpdate.plist",
          {{"FirmVer", "0H20"}, {"FirmPath", image}, {"DeviceType", 48}});
    initCustomInstallInfo();
    EXPECT_EQ(QVCIForceFirmVersion(17), "0H20") << "type 17 is looked up as 48";
    EXPECT_EQ(QVCIForceFirmVersion(48), "0H20");
    EXPECT_TRUE(QVCIForceFirmUpdateInfo(50).isEmpty());

    write(customize + "/QueltQvFirmwareUpdate.plist",
          {{"FirmVer", "0H20"}, {"FirmPath", customize + "/gone.bin"}, {"DeviceType", 48}});
    initCustomInstallInfo();
    EXPECT_TRUE(QVCIForceFirmUpdateInfo(48).isEmpty()) << "the image is missing";
}

TEST(InstallRegions, TheBlackKestrelIsSoldInTheAmericas) {
    const QLocale before;
    for (const auto& [name, expected] :
         {std::pair{"en_US", true}, {"es_PE", true}, {"de_DE", false}, {"ja_JP", false}}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(QVCIIsBlackKestrelRegion(), expected) << name;
    }
    QLocale::setDefault(before);
    EXPECT_TRUE(QVCIIsAukletSupportRegion());
}

} // namespace
