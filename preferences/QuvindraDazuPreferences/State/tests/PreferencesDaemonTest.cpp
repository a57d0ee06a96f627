// The preferences actions against the real scan daemon in its no-device mode on a private bus:
// the opening fills the slice from what the daemon sends, and settings saved one by one are in the
// daemon's setting file after both have started again. This program carries the home application's
// file name, which is how the daemon tells that the home application runs.

#include "PlistutilRead.h"
#include "QVMonitorConfigController.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesMainReducer.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ChildProcess.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qv::preferences;
using qv::profiles::ProfileStore;
using qv::testing::waitUntil;
using Creator = PreferencesMainActionCreator;

namespace {

constexpr char kStandIn[] = "NODEV000052";
// A starting daemon may be held for many seconds on a loaded machine.
constexpr int kDaemonWaitMs = 60000;

QString settingPath() {
    return qv::config::QVMonitorConfigController::getQVDazuSettingFilePath();
}

class Daemon {
public:
    bool start() {
        if (!process.start(QStringLiteral(QVH_RESIDENT_PATH), {})) return false;
        return waitUntil(
            [&] { return QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE") == process.pid(); },
            kDaemonWaitMs);
    }
    bool stop() {
        process.terminate(10000);
        return !process.running();
    }
    ~Daemon() { process.kill(); }
    qv::testing::ChildProcess process;
};

QVariantMap slice() {
    const auto state = ProfileStore::shared()->currentState();
    return state ? state->value(kPreferenceCommonKey).toMap() : QVariantMap{};
}

PreWndActionParam request() {
    return slice().value(PREFERENCESINFO_KEY_PREFERENCES_STATUS).value<PreWndActionParam>();
}

// Opens the window through the daemon and waits for the open request in the slice.
bool open(qint64 page) {
    const QString before = slice().value(PREFERENCESINFO_KEY_OPENFROMMENU).toMap().value("id").toString();
    ProfileStore::shared()->dispatch(Creator::initAction(page, true));
    return waitUntil(
        [&] {
            const QVariantMap s = slice();
            return s.value(PREFERENCESINFO_KEY_OPENFROMMENU).toMap().value("id").toString() != before &&
                   request().action == PreWndAction::open && request().param == page;
        },
        kDaemonWaitMs);
}

class PreferencesDaemon : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("QVH_RESIDENT_USB", "off");
        const QString self = QVXPCService::executablePathOfPid(::getpid());
        qputenv("QV_PROGRAM_DIRS", qgetenv("QV_PROGRAM_DIRS") + ':' + QFileInfo(self).path().toUtf8());
        int code = -1;
        qv::dazu::qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
        const QString testMode = QString::fromStdString(qv::testing::makeTempDir("nodev"));
        ASSERT_TRUE(qv::plist::writePlist(testMode + "/QueltQvTestMode.plist",
                                          QVariantMap{{"NoDeviceMode", 1}, {"SerialNo", kStandIn}},
                                          qv::plist::Format::Xml));
        qputenv("QVH_TEST_MODE_DIR", testMode.toUtf8());
        registerPreferencesReducer();
    }
};

} // namespace

TEST_F(PreferencesDaemon, OpeningAndSavesRoundTripThroughTheDaemonsFile) {
    QFile::remove(settingPath());
    {
        Daemon daemon;
        ASSERT_TRUE(daemon.start());
        // The no-device scanner has been connected and recorded.
        ASSERT_TRUE(waitUntil(
            [] {
                for (const QVariant& d :
                     qv::plist::readPlist(settingPath()).toMap().value("Devices").toList())
                    if (d.toMap().value("DeviceSerialNo") == kStandIn) return true;
                return false;
            },
            kDaemonWaitMs));

        ASSERT_TRUE(open(1));
        const QVariantMap s = slice();
        const auto devices = qv::profiles::devicesFrom(s.value(PREFERENCESINFO_KEY_DEVICES));
        ASSERT_TRUE(devices);
        EXPECT_EQ(devices->size(), 1);
        EXPECT_EQ(getLastSelectDevice().DeviceSerialNo, kStandIn);
        EXPECT_EQ(s.value(PREFERENCESINFO_KEY_ACTIVATE_DEVICE).toString(), kStandIn);
        EXPECT_TRUE(qv::profiles::comSettingFrom(s.value(PREFERENCESINFO_KEY_COMMON)));
        EXPECT_TRUE(qv::profiles::profilesFrom(s.value(PREFERENCESINFO_KEY_PROFILES)));
        EXPECT_EQ(s.value(PREFERENCESINFO_KEY_OPENFROMMENU).toMap().value("fromMenu"), true);
        EXPECT_TRUE(qv::profiles::ProfileStoreFlags::bPreOpen);

        // One setting, then a save with a new reception port: each reaches the slice once the
        // daemon has accepted it.
        ProfileStore::shared()->dispatch(Creator::changeCommonData("AutoStart", 1, 0));
        ASSERT_TRUE(
            waitUntil([] { return qv::profiles::comSettingFrom(slice().value("Common"))->AutoStart == 1; },
                      kDaemonWaitMs));
        ProfileStore::shared()->dispatch(
            Creator::saveAction(53231, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                qv::profiles::SyncFromVC::preferenceMain, std::nullopt, std::nullopt));
        ASSERT_TRUE(waitUntil(
            [] {
                return qv::plist::readPlist(settingPath())
                           .toMap()
                           .value("Common")
                           .toMap()
                           .value("Reception Port") == 53231;
            },
            kDaemonWaitMs));
        ASSERT_TRUE(daemon.stop());
    }
    const QVariantMap file = readWithPlistutil(settingPath());
    EXPECT_EQ(file.value("Common").toMap().value("AutoStart").toInt(), 1);
    EXPECT_EQ(file.value("Common").toMap().value("Reception Port").toInt(), 53231);

    // Started again, the daemon sends the saved settings at the next opening.
    Daemon again;
    ASSERT_TRUE(again.start());
    // The slice is set back to the defaults first.
    const qv::profiles::QVComSetting blank;
    ProfileStore::shared()->dispatch(Creator::updateCommonSetting(blank));
    ASSERT_TRUE(open(3));
    const auto common = qv::profiles::comSettingFrom(slice().value(PREFERENCESINFO_KEY_COMMON));
    ASSERT_TRUE(common);
    EXPECT_EQ(common->AutoStart, 1);
    EXPECT_EQ(common->ReceptionPort, 53231);
}

TEST_F(PreferencesDaemon, ADamagedSettingFileIsKeptAsideAndTheWindowOpensWithTheDefaults) {
    // A property list that is no setting file: an array.
    const QVariantList damaged{QStringLiteral("not"), QStringLiteral("settings")};
    ASSERT_TRUE(qv::plist::writePlist(settingPath(), damaged, qv::plist::Format::Xml));
    const QFileInfo file(settingPath());
    Daemon daemon;
    ASSERT_TRUE(daemon.start());
    ASSERT_TRUE(open(0));
    const auto common = qv::profiles::comSettingFrom(slice().value(PREFERENCESINFO_KEY_COMMON));
    ASSERT_TRUE(common);
    EXPECT_EQ(common->ReceptionPort, qv::profiles::QVComSetting().ReceptionPort);
    // The damaged file is kept beside the new one as it was.
    const QStringList kept =
        file.dir().entryList({file.completeBaseName() + "2*." + file.suffix()}, QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), 1) << qUtf8Printable(file.dir().entryList().join(", "));
    qv::testing::ChildProcess p;
    ASSERT_TRUE(p.start("plistutil", {"-i", file.dir().filePath(kept.first()), "-f", "xml", "-o", "-"}));
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(qv::plist::fromPlistData(p.takeOutput()), QVariant(damaged));
}

TEST_F(PreferencesDaemon, PageSettingsReachTheDaemonsFile) {
    QFile::remove(settingPath());
    {
        Daemon daemon;
        ASSERT_TRUE(daemon.start());
        ASSERT_TRUE(open(2));
        const auto common = [] { return qv::profiles::comSettingFrom(slice().value("Common")); };
        // The OCR page's languages and currency, the custom code's window, the taxes and the
        // user-support page's title switches, each as its page sends it.
        qv::profiles::QVOCRLang lang;
        lang.Document = 10;
        lang.Card = 12;
        lang.Receipt = 1003;
        ProfileStore::shared()->dispatch(Creator::changeCommonData("OCRLang", QVariant::fromValue(lang), 0));
        ASSERT_TRUE(waitUntil([&] { return common()->OCRLang.Receipt == 1003; }, kDaemonWaitMs));
        qv::profiles::QVReceiptSetting receipt;
        receipt.CustomCurrency = "ABC";
        receipt.DefaultCurrency = "CUS";
        ProfileStore::shared()->dispatch(
            Creator::changeCustomCurrency("ReceiptSetting", QVariant::fromValue(receipt)));
        ASSERT_TRUE(
            waitUntil([&] { return common()->ReceiptSetting.CustomCurrency == "ABC"; }, kDaemonWaitMs));
        qv::profiles::QVComSetting titles = *common();
        titles.TitleAutoHosei = titles.ShowTitleAutoHoseiMsg = 0;
        qv::profiles::QVTaxSettings vat;
        vat.TaxName = " vat";
        titles.TaxSettings = {vat};
        ProfileStore::shared()->dispatch(Creator::changeCommon(titles));
        ASSERT_TRUE(waitUntil(
            [] {
                return qv::plist::readPlist(settingPath())
                           .toMap()
                           .value("Common")
                           .toMap()
                           .value("TitleAutoHosei") == 0;
            },
            kDaemonWaitMs));
        // What an application's settings left behind, as the Application page stores it, over the
        // settings the slice holds once the save before reached it.
        ASSERT_TRUE(waitUntil([&] { return common()->TitleAutoHosei == 0; }, kDaemonWaitMs));
        ProfileStore::shared()->dispatch(
            Creator::changeExtensionAppSettingsforDazu({{"FileFormat", 2}}, "jp.co.quelt.TestSendTo"));
        ASSERT_TRUE(waitUntil(
            [&] { return common()->ExtensionAppSettingsforDazu.contains("jp.co.quelt.TestSendTo"); },
            kDaemonWaitMs));
        ASSERT_TRUE(daemon.stop());
    }
    const QVariantMap file = readWithPlistutil(settingPath()).value("Common").toMap();
    EXPECT_EQ(file.value("OCRLang").toMap().value("Document").toInt(), 10);
    EXPECT_EQ(file.value("OCRLang").toMap().value("Card").toInt(), 12);
    EXPECT_EQ(file.value("OCRLang").toMap().value("Receipt").toInt(), 1003);
    EXPECT_EQ(file.value("ReceiptSetting").toMap().value("Custom Currency").toString(), "ABC");
    EXPECT_EQ(file.value("ReceiptSetting").toMap().value("Default Currency").toString(), "CUS");
    EXPECT_EQ(file.value("TitleAutoHosei").toInt(), 0);
    EXPECT_EQ(file.value("ShowTitleAutoHoseiMsg").toInt(), 0);
    EXPECT_EQ(file.value("TaxSettings").toList().value(0).toMap().value("TaxName").toString(), " vat");
    EXPECT_EQ(file.value("Extension App Settings for Zove")
                  .toMap()
                  .value("jp.co.quelt.TestSendTo")
                  .toMap()
                  .value("FileFormat")
                  .toInt(),
              2);

    // Started again, the daemon sends them back at the next opening.
    Daemon again;
    ASSERT_TRUE(again.start());
    ProfileStore::shared()->dispatch(Creator::updateCommonSetting(qv::profiles::QVComSetting{}));
    ASSERT_TRUE(open(2));
    const auto back = qv::profiles::comSettingFrom(slice().value(PREFERENCESINFO_KEY_COMMON));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->OCRLang.Card, 12);
    EXPECT_EQ(back->ReceiptSetting.CustomCurrency, "ABC");
    EXPECT_EQ(back->TitleAutoHosei, 0);
}

TEST_F(PreferencesDaemon, CustomApplicationsAndTheUserNameCheckAreAnswered) {
    QFile::remove(settingPath());
    {
        Daemon daemon;
        ASSERT_TRUE(daemon.start());
        qv::profiles::QVCustomApplication app;
        app.ApplicationName = "Sketch pad";
        app.ApplicationLocation = "/usr/share/applications/sketchpad.desktop";
        app.ApplicationCommand = 100;
        app.SupportFormat = 1;
        std::optional<qint64> added, checked;
        qv::profiles::QVTaskController::shared().XPCProfileAppAdd(
            {app}, 100, [&](qint64 code) { added = code; }, [](const auto&) {});
        qv::profiles::QVTaskController::shared().XPCUserNameCheck(
            "Robin", [&](qint64 code) { checked = code; }, [](const auto&) {});
        ASSERT_TRUE(waitUntil([&] { return added && checked; }, kDaemonWaitMs));
        EXPECT_EQ(*added, 0);
        // Without a panel scanner no name is taken.
        EXPECT_EQ(*checked, 0);
        ASSERT_TRUE(daemon.stop());
    }
    const QVariantMap file = readWithPlistutil(settingPath()).value("Common").toMap();
    const QVariantList apps = file.value("Application List").toList();
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0].toMap().value("Application Name").toString(), "Sketch pad");
    EXPECT_EQ(apps[0].toMap().value("Application Command").toInt(), 100);
    EXPECT_EQ(file.value("Custom App Index").toInt(), 100);
}

TEST_F(PreferencesDaemon, ScannerDetailPowerTimesAndDeletionReachTheDaemon) {
    QFile::remove(settingPath());
    Daemon daemon;
    ASSERT_TRUE(daemon.start());
    ASSERT_TRUE(waitUntil(
        [] {
            for (const QVariant& d : qv::plist::readPlist(settingPath()).toMap().value("Devices").toList())
                if (d.toMap().value("DeviceSerialNo") == kStandIn) return true;
            return false;
        },
        kDaemonWaitMs));
    ASSERT_TRUE(open(1));

    // The stand-in scanner's details come from the daemon's detail row.
    ProfileStore::shared()->dispatch(Creator::getDeviceDetailInfo(kStandIn));
    ASSERT_TRUE(waitUntil(
        [] {
            const QVariant d = slice().value(PREFERENCESINFO_KEY_DEVICEINFO);
            return d.userType() == qMetaTypeId<qv::profiles::QVDeviceInfo>() &&
                   d.value<qv::profiles::QVDeviceInfo>().DeviceSerialNo == kStandIn;
        },
        kDaemonWaitMs));

    // A device's power times are stored by the save-device row.
    auto devices = qv::profiles::devicesFrom(slice().value(PREFERENCESINFO_KEY_DEVICES));
    ASSERT_TRUE(devices && devices->size() == 1);
    qv::profiles::QVDevice changed = devices->first();
    changed.PowerOffTime = 120;
    ProfileStore::shared()->dispatch(Creator::changeAutoSleepWaitTime(changed));
    ASSERT_TRUE(waitUntil(
        [] {
            for (const QVariant& d : qv::plist::readPlist(settingPath()).toMap().value("Devices").toList())
                if (d.toMap().value("DeviceSerialNo") == kStandIn)
                    return d.toMap().value("PowerOffTime").toInt() == 120 ||
                           d.toMap().value("Power Off Time").toInt() == 120;
            return false;
        },
        kDaemonWaitMs));

    // The attached stand-in takes the counter reset, a scanner that is not attached is refused; the
    // update button's check cannot reach the service that knows the newest firmware.
    std::optional<qint64> reset, other, firmware;
    auto& tasks = qv::profiles::QVTaskController::shared();
    tasks.XPCDeviceExpendReset(
        kStandIn, 1, [&](qint64 code) { reset = code; }, [](const auto&) {});
    tasks.XPCDeviceExpendReset(
        "NOTATTACHED1", 2, [&](qint64 code) { other = code; }, [](const auto&) {});
    tasks.XPCFirmUpdate(
        kStandIn, [&](qint64 code) { firmware = code; }, [](const auto&) {});
    ASSERT_TRUE(waitUntil([&] { return reset && other && firmware; }, kDaemonWaitMs));
    EXPECT_EQ(*reset, 0);
    EXPECT_EQ(*other, 22);
    EXPECT_EQ(*firmware, 0x30001);

    // Deleting the scanner takes it out of the slice and of the daemon's file.
    ProfileStore::shared()->dispatch(Creator::deviceDelete(kStandIn));
    ASSERT_TRUE(waitUntil(
        [] {
            const auto now = qv::profiles::devicesFrom(slice().value(PREFERENCESINFO_KEY_DEVICES));
            return now && now->isEmpty();
        },
        kDaemonWaitMs));
    ASSERT_TRUE(daemon.stop());
    const QVariantMap file = readWithPlistutil(settingPath());
    for (const QVariant& d : file.value("Devices").toList())
        EXPECT_NE(d.toMap().value("DeviceSerialNo"), kStandIn);
}
