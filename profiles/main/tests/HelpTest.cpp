// Web-help addresses: the two sites, the help areas, languages, models and parameters.
#include "qv/profiles/main/QVHelp.h"

#include "qv/defaults/Defaults.h"
#include "qv/profiles/Vocabulary.h"

#include <gtest/gtest.h>

using namespace qv::profiles;

namespace {

// Checks the web addresses QVHelp builds and opens, with a hook that records each address instead
// of starting a browser. SetUp stores both site bases in the shared defaults and installs lambdas
// that read the fixture's olderManager and language, so a test steers the next call by assigning a
// member. Opened addresses collect in `opened` in call order, while the urlText calls return
// theirs directly. TearDown replaces the hooks because they capture the fixture, which does not
// outlive its test.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* defaults = qv::Defaults::standard();
        // One base ends in a slash and the other does not, yet M and T expect a single slash after
        // each host, so both spellings are covered.
        defaults->setValue(QVHelp::kManualBaseKey, "https://manual.example/");
        defaults->setValue(QVHelp::kTroubleshootingBaseKey, "https://help.example");
        // The defaults are shared and TearDown does not restore them. Without this removal the
        // "linux" stored by a later test could leak into the cases that expect os=mac.
        defaults->remove(QVHelp::kOSParameterKey);
        QVHelp::setEnvironment(
            {[this] { return olderManager; }, [this](const QString& url) { opened << url; }});
        profileEnvironment().localLanguage = [this] { return language; };
    }
    void TearDown() override {
        QVHelp::setEnvironment({});
        resetProfileEnvironment();
    }
    bool olderManager = false;
    Languages language = Languages::LAN_EN;
    QStringList opened;
};

const QString M = "https://manual.example/imaging/downloads/manual/";
const QString T = "https://help.example/hc/";

TEST_F(HelpTest, TheExampleAddresses) {
    const auto condor = static_cast<qint64>(QVDeviceType::Condor);
    ASSERT_EQ(getDeviceHelpName(QVDeviceType::Condor), "condor");
    // The condor device type adds model=condor here, while the -1 in the next call leaves the
    // model out on the manual site. A tb_ topic goes to the troubleshooting site, which names
    // harrier even for -1.
    QVHelp::openURLInBrowser(condor, rawValue(Topic::TOP), 0, true, "", "");
    QVHelp::openURLInBrowser(-1, "ope_screen_scan", 0, false, "", "");
    QVHelp::openURLInBrowser(-1, rawValue(Topic::SCAN_SKEW), 0, false, "", "");
    // The hook reads this member when called, so the change takes effect without another
    // setEnvironment.
    olderManager = true;
    QVHelp::openURLInBrowser(99, "ope_setting_ocr", 0, false, "", "");
    EXPECT_EQ(opened, (QStringList{M + "quvindra_help/en/pc/topic/index.html?model=condor&os=mac",
                                   M + "quvindra_help/en/pc/topic/ope_screen_scan.html",
                                   T + "en-us/p/forward?topicid=tb_scan_skew&model=harrier&kind=pc",
                                   M + "qv_webhelpmgr/en/help/webhelpmgr/topic/ope_setting_ocr.html"}));
}

TEST_F(HelpTest, LanguagesModelsAndParameters) {
    struct Case {
        Languages language;
        bool olderManager;
        qint64 deviceType;
        QString topic;
        bool os;
        QString id, from;
        QString expected;
    };
    // Japanese is "jp" on the manual site but "ja" on the troubleshooting site. Device type 99
    // yields model=harrier, except with the older manager, whose address carries no model.
    const std::vector<Case> cases = {
        {Languages::LAN_JA, false, -1, "ope_screen_main", false, "", "",
         M + "quvindra_help/jp/pc/topic/ope_screen_main.html"},
        {Languages::LAN_JA, false, -1, "tb_wifi_pc", false, "", "",
         T + "ja/p/forward?topicid=tb_wifi_pc&model=harrier&kind=pc"},
        {Languages::LAN_FR, false, -1, "tb_wifi_pc", true, "", "",
         T + "fr/p/forward?topicid=tb_wifi_pc&model=harrier&kind=pc&os=mac"},
        {Languages::LAN_FR, false, -1, "top", true, "", "",
         M + "quvindra_help/fr/pc/topic/index.html?os=mac"},
        {Languages::LAN_ZT, false, 99, "top", false, "", "",
         M + "quvindra_help/zt/pc/topic/index.html?model=harrier"},
        {Languages::LAN_EN, true, 99, "top", false, "", "", M + "qv_webhelpmgr/en/top/index.html"},
        {Languages::LAN_EN, false, -1, "ope_x", false, "part2", "scan",
         M + "quvindra_help/en/pc/topic/ope_x.html#part2&from=scan"},
    };
    for (const Case& c : cases) {
        // Each row is compared with a one-element list, so an address left from the previous row
        // would fail it.
        opened.clear();
        language = c.language;
        olderManager = c.olderManager;
        QVHelp::openURLInBrowser(c.deviceType, c.topic, 0, c.os, c.id, c.from);
        EXPECT_EQ(opened, QStringList{c.expected}) << qPrintable(c.expected);
    }
}

TEST_F(HelpTest, TheOperatingSystemParameterIsASetting) {
    qv::Defaults::standard()->setValue(QVHelp::kOSParameterKey, "linux");
    EXPECT_EQ(QVHelp::urlText(-1, "top", 0, true, "", ""),
              M + "quvindra_help/en/pc/topic/index.html?os=linux");
}

TEST_F(HelpTest, ByScannerAndOtherHelpTypes) {
    // With no scanner name the troubleshooting address keeps an empty "model=" and drops "#s"; the
    // manual address below omits the model instead and appends the suffix unchanged.
    EXPECT_EQ(QVHelp::urlTextByScanner("", "tb_scan_skew", 0, "#s"),
              T + "en-us/p/forward?topicid=tb_scan_skew&model=&kind=pc");
    EXPECT_EQ(QVHelp::urlTextByScanner("kestrel", "ope_screen_scan", 0, "#s"),
              M + "quvindra_help/en/pc/topic/ope_screen_scan.html?model=kestrel#s");
    EXPECT_EQ(QVHelp::urlTextByScanner("", "top", 0, ""), M + "quvindra_help/en/pc/topic/index.html");
    // Only the troubleshooting site serves another help type.
    QVHelp::openURLInBrowser(-1, "ope_screen_scan", 1, false, "", "");
    QVHelp::openURLInBrowserByScanner("kestrel", "ope_screen_scan", 1, "");
    EXPECT_TRUE(opened.isEmpty());
    QVHelp::openURLInBrowser(-1, "tb_scan_skew", 1, false, "", "");
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(topicFromRaw("tb_scan_skew"), Topic::SCAN_SKEW);
    EXPECT_FALSE(topicFromRaw("TB_SCAN_SKEW"));
}

} // namespace
