// The help offers and the addresses of the manual, troubleshooting, topic and contact pages.
#include "RoutesTestSupport.h"

#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/Routes/HomeSettings.h"

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// Tests set the inputs with place() and devices(), call a help function and compare its answer or
// the addresses collected in opened. The help environment, the manager flag and the settings
// suites are shared by the whole process, so SetUp starts from a reset environment and TearDown
// removes what a test left behind.
class HelpPages : public ::testing::Test {
protected:
    void SetUp() override {
        resetHelpEnvironment();
        // Records the address instead of starting a browser and reports success. The callback
        // holds this, so it must not outlive the fixture; the reset in TearDown drops it.
        helpEnvironment().openUrl = [this](const QUrl& url) {
            opened.append(url.toString());
            return true;
        };
        place("US", "en", "en-US");
    }
    void TearDown() override {
        resetHelpEnvironment();
        routes_test::removeSuite(kHomeSettingsSuite);
        routes_test::removeSuite(kManagerSettingsSuite);
        managerSettingsAvailable() = false;
    }
    // The callbacks run long after this returns, so they keep their own copies of the strings. A
    // null preferred becomes an empty optional, meaning that there is no preferred language, which
    // is not the same as an empty one.
    static void place(const char* region, const char* language, const char* preferred) {
        const QString r = QString::fromLatin1(region), l = QString::fromLatin1(language);
        const std::optional<QString> p =
            preferred ? std::optional<QString>(QString::fromLatin1(preferred)) : std::nullopt;
        helpEnvironment().region = [r] { return r; };
        helpEnvironment().language = [l] { return l; };
        helpEnvironment().firstPreferredLanguage = [p] { return p; };
    }
    // An empty list still writes a settings file with a Devices key, so devices({}) is a different
    // case from having no settings.
    static void devices(const QVariantList& list) {
        routes_test::writeSuite(kHomeSettingsSuite, QVariantMap{{"Devices", list}});
    }
    // Asks for the base on each call, because a test changes the stored site between two calls.
    static QString manual() { return manualBase(false); }
    QStringList opened;
};

// Without ae the AEDevice key is left out altogether, which the tests treat differently from a
// stored 0.
QVariantMap device(qint64 type, const QVariant& ae = {}) {
    QVariantMap d{{"DeviceType", type}};
    if (ae.isValid()) d.insert(QStringLiteral("AEDevice"), ae);
    return d;
}

} // namespace

// The two offers depend on different inputs. In JP the tutorials follow the language and the FAQ
// follows the first preferred language: "en" with "ja-JP" gives only the FAQ, "ja" with "en-US"
// only the tutorials. Canada has tutorials in English but not in French.
TEST_F(HelpPages, OffersByRegionLanguageAndDevices) {
    struct Case {
        const char* region;
        const char* language;
        const char* preferred;
        bool video;
        bool faq;
    } cases[] = {
        {"JP", "ja", "ja-JP", true, true},  {"JP", "en", "ja-JP", false, true},
        {"JP", "ja", "en-US", true, false}, {"GB", "en", "en-GB", true, false},
        {"CA", "en", "en", true, false},    {"CA", "fr", "fr", false, false},
        {"DE", "de", "de", false, false},   {"", "en", "en", false, false},
        {"US", "", "en", false, false},     {"JP", "ja", nullptr, true, false},
    };
    for (const Case& c : cases) {
        place(c.region, c.language, c.preferred);
        EXPECT_EQ(isVideoTutoriaSupport(), c.video) << c.region << " " << c.language;
        EXPECT_EQ(isFAQSupport(), c.faq) << c.region << " " << c.language;
    }

    // Held at false so that the answers below come from the device list alone.
    helpEnvironment().otherDeviceAdded = [] { return false; };
    EXPECT_FALSE(isVideoTutoriaSupportForDevice()); // no settings
    devices({});
    EXPECT_FALSE(isVideoTutoriaSupportForDevice());
    // Neither an AEDevice of 1 nor a missing one brings the offer for type 19.
    devices({device(19, qint64(1)), device(19)});
    EXPECT_FALSE(isVideoTutoriaSupportForDevice());
    // Adding entries whose AEDevice is zero turns the answer, so a missing key does not count as
    // zero.
    devices({device(19, qint64(1)), device(19, QStringLiteral("0")), device(19, qint64(0))});
    EXPECT_TRUE(isVideoTutoriaSupportForDevice());
    // One entry of another type is enough, and so is an entry without any type in the next case.
    devices({device(19), device(17)});
    EXPECT_TRUE(isVideoTutoriaSupportForDevice());
    devices({device(19), QVariantMap{}});
    EXPECT_TRUE(isVideoTutoriaSupportForDevice());
    devices({device(19)});
    helpEnvironment().otherDeviceAdded = [] { return true; };
    EXPECT_TRUE(isVideoTutoriaSupportForDevice());
    // This outranks the rest: another device is still reported as added, yet the answer turns to
    // false.
    helpEnvironment().isHomeDelegate = [] { return false; };
    EXPECT_FALSE(isVideoTutoriaSupportForDevice());
}

// An address is built from a base, a language folder, the page and an optional query and anchor.
// The language is "en" in each row, so the folder comes from the region: IT gives "al", KR gives
// "hn", and an empty region leaves the folder empty. The topic "top" becomes index.html.
TEST_F(HelpPages, TopicAddresses) {
    const QString tb = troubleshootingBase();
    struct Case {
        const char* region;
        // When set, the other manual base and other paths are used: "top" leads to
        // en/top/index.html without a model, while "scan_jam" lies under help/webhelpmgr and keeps
        // its model.
        bool manager;
        // -1 leaves the model out. A number without a model of its own still gets one: 99 ends in
        // "harrier".
        int device;
        // "robin_tb_top" goes to the troubleshooting site instead, with a folder such as "en-us"
        // or "zh-tw" and the topic as a parameter. The os flag and the anchor set in its US row
        // leave no trace in the address.
        const char* topic;
        int kind;
        // Adds os=mac, joined with "&" after a model and with "?" when there is none, as in the KR
        // row.
        bool os;
        const char* anchor;
        QString expected; // empty: nothing opens
    } cases[] = {
        {"DE", false, 17, "top", 0, false, "", manual() + "de/pc/topic/index.html?model=falcon"},
        {"US", false, -1, "top", 0, false, "", manual() + "en/pc/topic/index.html"},
        {"US", false, 99, "top", 0, false, "", manual() + "en/pc/topic/index.html?model=harrier"},
        {"US", true, 99, "top", 0, false, "", manualBase(true) + "en/top/index.html"},
        {"US", true, 17, "scan_jam", 0, false, "",
         manualBase(true) + "en/help/webhelpmgr/topic/scan_jam.html?model=falcon"},
        {"IT", false, 19, "scan_jam", 0, true, "a1",
         manual() + "al/pc/topic/scan_jam.html?model=condor&os=mac#a1"},
        {"KR", false, -1, "scan_jam", 0, true, "", manual() + "hn/pc/topic/scan_jam.html?os=mac"},
        {"SA", false, 51, "top", 0, false, "", manual() + "ar/pc/topic/index.html?model=harrier"},
        {"BR", false, 52, "top", 0, false, "", manual() + "en/pc/topic/index.html?model=merlin"},
        {"", false, 30, "top", 0, false, "", manual() + "/pc/topic/index.html?model=finch"},
        {"US", false, 32, "robin_tb_top", 0, true, "x", tb + "en-us/p/forward?topicid=robin_tb_top"},
        {"TW", false, 32, "robin_tb_top", 3, false, "", tb + "zh-tw/p/forward?topicid=robin_tb_top"},
        {"US", false, 17, "top", 1, false, "", QString()},
    };
    for (const Case& c : cases) {
        place(c.region, "en", "en");
        managerSettingsAvailable() = c.manager;
        const auto address =
            topicAddress(c.device, QString::fromLatin1(c.topic), c.kind, c.os, QString::fromLatin1(c.anchor));
        // No address and an empty expected text compare equal here, which is how the last row
        // states that nothing opens.
        EXPECT_EQ(address.value_or(QString()), c.expected) << c.region << " " << c.topic;
    }
    EXPECT_EQ(manual(), QStringLiteral("https://www.quelt.example/imaging/downloads/manual/quvindra_help/"));
    // Only the site part is replaced. The stored value ends in a slash, and the path follows
    // without a second one.
    qv::Defaults::standard()->setValue(QLatin1String(HelpSetting::MakerSite),
                                       QStringLiteral("https://help.test.example/"));
    EXPECT_EQ(manual(), QStringLiteral("https://help.test.example/imaging/downloads/manual/quvindra_help/"));
    qv::Defaults::standard()->remove(QLatin1String(HelpSetting::MakerSite));
}

// The sources are stacked from weakest to strongest without clearing the earlier ones, so each new
// answer shows which source wins: the device list, then the profile, then the preferences, then
// the manager's settings.
TEST_F(HelpPages, HelpDeviceTypeAndWhatOpens) {
    EXPECT_EQ(helpDeviceType(), -1);
    // A type stored as text is not converted, so the answer stays -1.
    devices({QVariantMap{{"DeviceType", QStringLiteral("32")}}});
    EXPECT_EQ(helpDeviceType(), -1);
    // The first entry decides: 32 is answered, not 17.
    devices({device(32), device(17)});
    EXPECT_EQ(helpDeviceType(), 32);
    helpEnvironment().profileDeviceType = [] { return 18; };
    EXPECT_EQ(helpDeviceType(), 18);
    helpEnvironment().preferencesDeviceType = [] { return 40; };
    EXPECT_EQ(helpDeviceType(), 40);
    managerSettingsAvailable() = true; // the older manager's answer, whatever it is
    EXPECT_EQ(helpDeviceType(), -1);
    routes_test::writeSuite(kManagerSettingsSuite, QVariantMap{{"Last Connected Devices", qint64(23)}});
    EXPECT_EQ(helpDeviceType(), 23);
    managerSettingsAvailable() = false;
    // The profile and preferences callbacks still answer 18 and 40, but outside the home delegate
    // they are not used.
    helpEnvironment().isHomeDelegate = [] { return false; };
    EXPECT_EQ(helpDeviceType(), -1);
    // Clears the device type callbacks set above. It also drops the recording openUrl from SetUp,
    // which therefore has to be installed again.
    resetHelpEnvironment();
    helpEnvironment().openUrl = [this](const QUrl& url) {
        opened.append(url.toString());
        return true;
    };

    place("US", "en", "en");
    devices({device(32)});
    openURLInBrowserByManualHelp();
    openURLInBrowserByViewNormalQuestions();
    openURLInBrowserByTopicId(QStringLiteral("tb_contents_file_not_found"));
    // With an empty device list the questions lead to the language page of the troubleshooting
    // site, while device 32 above led to a topic of its own.
    devices({});
    place("SA", "ar", "ar");
    openURLInBrowserByViewNormalQuestions();
    // The list is compared in order, one address for each of the four calls. The "tb_" at the
    // start of a topic id does not send it to the troubleshooting site; that page is still in the
    // manual.
    EXPECT_EQ(opened, (QStringList{manual() + "en/pc/topic/index.html?model=robin",
                                   troubleshootingBase() + "en-us/p/forward?topicid=robin_tb_top",
                                   manual() + "en/pc/topic/tb_contents_file_not_found.html?model=robin",
                                   troubleshootingBase() + "ar"}));
}

TEST_F(HelpPages, ContactPageByRegion) {
    struct Case {
        const char* region;
        // It matters in the JP rows: "ja-JP" leads to the chat page, while another language and
        // none at all both lead to the form.
        const char* preferred;
        const char* expected; // after the site; empty: nothing opens
    } cases[] = {
        {"JP", "ja-JP", "https://www.quelt.example/quvindra/support/chat/"},
        {"JP", "en-US", "https://www.quelt.example/registration/qvseries/after-contact/form.html"},
        {"JP", nullptr, "https://www.quelt.example/registration/qvseries/after-contact/form.html"},
        {"US", "en", "https://us.quelt.example/support"},
        {"CA", "en", "https://ca.quelt.example/en/support/"},
        {"GB", "en", "https://www.quelt.example/global/scanners/contacts/qv/qv-contact.html#europe"},
        {"IT", "it", "https://www.quelt.example/global/scanners/contacts/qv/qv-contact.html#europe"},
        {"KR", "ko", "https://www.quelt.example/global/scanners/contacts/qv/qv-contact.html#asia"},
        {"BR", "pt", "https://www.quelt.example/global/scanners/contacts/qv/qv-contact.html"},
        {"", "en", ""},
    };
    for (const Case& c : cases) {
        // opened collects over the whole test, so it is emptied for each row; otherwise the
        // comparison would see the addresses of earlier rows.
        opened.clear();
        place(c.region, "en", c.preferred);
        openURLInBrowserByAskForUseMethod();
        // Looks at the first character of the expected text. An empty one stands for an empty
        // list, meaning that openUrl was not called, and not for a call with an empty address.
        EXPECT_EQ(opened, *c.expected ? QStringList{QString::fromLatin1(c.expected)} : QStringList())
            << c.region;
    }
}
