/*
 * Checks two stores of daemon preferences, the keyed values of QVMainConfig and the static
 * UnitConfig. The fixture writes an Info.plist with two bundle identifiers, and each store keeps
 * its values in the defaults domain named by one of them. The tests open the same domain directly,
 * to tell what has really been stored from what is only in the loaded copy.
 */
#include "ConfigTestSupport.h"

#include "QVMainConfig.h"
#include "UnitConfig.h"

#include "qv/defaults/Defaults.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

class MainConfig : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        share = QString::fromStdString(qv::paths::configHome()) + "/share";
        writeRaw(share + "/QvhResident/Info.plist",
                 qv::plist::toPlistData(QVariantMap{{"CFBundleIdentifier", "jp.co.quelt.QvhResident.test"},
                                                    {"CFBundleUniteID", "jp.co.quelt.QvhResident.unite"}},
                                        qv::plist::Format::Xml));
        qputenv("QV_SHARE_DIR", share.toUtf8());
    }
    void TearDown() override {
        // UnitConfig works through static calls, so what it has loaded would carry over into the
        // next test if it stayed open.
        UnitConfig::CloseConfig();
        qunsetenv("QV_SHARE_DIR");
        StoreTest::TearDown();
    }
    QString share;
};

TEST_F(MainConfig, KeyedValuesOfTheDaemonsDomain) {
    QVMainConfig config;
    ASSERT_EQ(config.openConfig(16), 0u);
    // An integer that was never stored reads as -1, and so does the key count, which is not a real
    // key.
    EXPECT_EQ(config.readIntValueForKey(kMainStatusWindowLeft), -1);
    EXPECT_EQ(config.readIntValueForKey(kMainConfigKeyCount), -1);
    // Saving an invalid value leaves the key without a value.
    config.saveObjectConfigValue(QVariant(), kMainSelectDevice);
    EXPECT_FALSE(config.readObjectValueForKey(kMainSelectDevice).isValid());
    config.saveObjectConfigValue("SN-7", kMainSelectDevice);
    config.saveConfigValue(120, kMainStatusWindowTop);
    config.setConfigValue(5, kMainProgressWindowX); // loaded copy only
    // Closing does not write pending changes: "Progress Window X" stays out of the domain, while
    // the two saved values are there.
    config.closeConfig();

    qv::Defaults domain("jp.co.quelt.QvhResident.test");
    EXPECT_EQ(domain.value("SelectDevice"), "SN-7");
    EXPECT_EQ(domain.integerValue("Status window top"), 120);
    EXPECT_FALSE(domain.isStored("Progress Window X"));

    QVMainConfig again;
    ASSERT_EQ(again.openConfig(16), 0u);
    EXPECT_EQ(again.readObjectValueForKey(kMainSelectDevice), "SN-7");
    again.setConfigValue(5, kMainProgressWindowX);
    again.removeObjectConfigValue(kMainSelectDevice);
    // Writes the whole loaded copy, so both the new number and the removal of "SelectDevice" reach
    // the domain only here.
    again.saveConfigToPlist();
    EXPECT_EQ(domain.integerValue("Progress Window X"), 5);
    EXPECT_FALSE(domain.isStored("SelectDevice"));
}

TEST_F(MainConfig, UnitPreferencesAreRepairedOnOpen) {
    qv::Defaults domain("jp.co.quelt.QvhResident.unite");
    // The values 21 and 3 are both replaced by 1 on opening, 777 is kept, and the text "left" is
    // removed because a number is needed.
    ASSERT_TRUE(domain.setValue("Page Size Code", 21));
    ASSERT_TRUE(domain.setValue("Process Mode", 3));
    ASSERT_TRUE(domain.setValue("Position X", 777));
    ASSERT_TRUE(domain.setValue("Position Y", "left"));
    ASSERT_EQ(UnitConfig::OpenConfig(), 0);
    int32_t v = 0;
    UnitConfig::GetConfig(UnitConfig::kPageSizeCode, &v);
    EXPECT_EQ(v, 1);
    UnitConfig::GetConfig(UnitConfig::kProcessMode, &v);
    EXPECT_EQ(v, 1);
    UnitConfig::GetConfig(UnitConfig::kPositionX, &v);
    EXPECT_EQ(v, 777);
    // The last argument is returned when there is no value; without it the result is 0.
    UnitConfig::GetConfig(UnitConfig::kPositionY, &v, 9);
    EXPECT_EQ(v, 9);
    UnitConfig::GetConfig(UnitConfig::kPositionY, &v);
    EXPECT_EQ(v, 0);

    // SetConfig() changes the loaded value, and SaveConfig() with a kind stores just that one.
    UnitConfig::SetConfig(UnitConfig::kPageSizeCode, 19);
    EXPECT_EQ(UnitConfig::SaveConfig(UnitConfig::kPageSizeCode), 0);
    EXPECT_EQ(domain.integerValue("Page Size Code"), 19);
    // The removed "Position Y" stops a whole save at that kind; the values before it are stored.
    UnitConfig::SetConfig(UnitConfig::kProcessMode, 2);
    UnitConfig::SetConfig(UnitConfig::kPositionX, 12);
    EXPECT_EQ(UnitConfig::SaveConfig(), UnitConfig::kUnavailable);
    EXPECT_EQ(domain.integerValue("Process Mode"), 2);
    EXPECT_EQ(domain.integerValue("Position X"), 12);
    // There are five kinds, so 5 has no key string.
    EXPECT_TRUE(UnitConfig::GetKeyString(5).isNull());

    // With every value there, a whole save stores all five.
    UnitConfig::SetConfig(UnitConfig::kPositionY, 34);
    UnitConfig::SetConfig(UnitConfig::kSepaPageSizeCode, 2);
    EXPECT_EQ(UnitConfig::SaveConfig(), 0);
    for (const auto& [key, value] :
         {std::pair{"Process Mode", 2}, std::pair{"Position X", 12}, std::pair{"Position Y", 34},
          std::pair{"Page Size Code", 19}, std::pair{"Sepa Page Size Code", 2}})
        EXPECT_EQ(domain.integerValue(key), value) << key;
}

} // namespace
