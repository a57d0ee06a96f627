// The scanner record: its value map, profile list and what its dictionary leaves out.

#include "qv/profiles/Device.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::profiles::testing::LogCapture;

TEST(Device, LoadRulesAndValueMap) {
    QVDevice fresh;
    EXPECT_EQ(fresh.load({}), fresh);
    EXPECT_TRUE(fresh.load({{"CurrentProfileID", "p"}}).CurrentProfileID.isEmpty());
    EXPECT_EQ(fresh.load({{"Current Profile ID", "p"}}).CurrentProfileID, "p");
    const struct {
        const char* key;
        qint64 value, expected;
    } cases[] = {{"PowerOffTime", 90, 240}, {"PowerOffTime", 20, 20}, {"BatteryPowerOffTime", 2, 5},
                 {"PowerOff", 2, 1},        {"FirmCategory", 3, 0},   {"DeviceType", 99, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(fresh.load({{c.key, c.value}}).value(c.key).toLongLong(), c.expected) << c.key;

    LogCapture log;
    EXPECT_EQ(fresh.load({{"PowerOffTime", "90"}}).PowerOffTime, 240);
    EXPECT_EQ(log.at(1).size(), 1);
    EXPECT_TRUE(fresh.load({{"Profiles", QVariantMap{{"ID", "p1"}}}}).Profiles.isEmpty());
    EXPECT_EQ(log.at(1).size(), 1); // a single dictionary in place of the list: no line
    const QVDevice listed = fresh.load({{"Profiles", QVariantList{QVariantMap{{"ID", "p1"}}}}});
    ASSERT_EQ(listed.Profiles.size(), 1);
    EXPECT_EQ(listed.Profiles[0].LCDDisplay, 1);
    QVDevice d;
    d.setValue("p", "Current Profile ID");
    EXPECT_TRUE(log.at(1).last().contains("Unsupport the key name.[Current Profile ID]"));
    EXPECT_EQ(QVDevice::checkValueMap().size(), 4);
    EXPECT_EQ(QVSelectDevice::from({{"DeviceSerialNo", "S1"}}).State, 3);
}

TEST(Device, DictionaryAndEquality) {
    QVDevice d;
    d.Ip = "192.168.0.2";
    d.Profiles = {QVProfileSimple()};
    const QVariantMap dict = d.toDict();
    EXPECT_EQ(dict.size(), 22);
    EXPECT_FALSE(dict.contains("Ip"));
    EXPECT_TRUE(dict.contains("Current Profile ID"));
    EXPECT_EQ(dict.value("Profiles").toList()[0].toMap(),
              (QVariantMap{{"ID", ""}, {"LCDDisplay", qint64(1)}}));
    EXPECT_EQ(dict.value("CreateDate").typeId(), QMetaType::QDateTime);
    QVDevice other = d;
    other.Ip = "10.0.0.1";
    other.WifiDisableMode = 1;
    EXPECT_EQ(other, d);
    other.FirmwareVersion = "0G01";
    EXPECT_FALSE(other == d);
    EXPECT_EQ(QVDevice().load(dict).toDict(), dict);
}
