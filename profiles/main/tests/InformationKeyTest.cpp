// The message keys: 82 cases, each matched only by its exact raw value.
#include "qv/profiles/main/InformationKey.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::dazu::caseCount;
using qv::dazu::fromRawValue;
using qv::dazu::rawValue;

// Checks that each InformationKey turns into a raw text and back into itself, and that no two keys
// share a text. A table then pins chosen texts, such as "State" for DeviceState, and a last loop
// checks texts that must match no key.
TEST(InformationKeyTest, RawValuesAreExactAndDistinct) {
    ASSERT_EQ(caseCount<InformationKey>(), 82u);
    QSet<QString> raws;
    for (size_t i = 0; i < caseCount<InformationKey>(); ++i) {
        // The cast relies on enumerators numbered from 0 without gaps, so that each index below
        // caseCount is a key.
        const auto key = static_cast<InformationKey>(i);
        raws.insert(rawValue(key));
        EXPECT_EQ(fromRawValue<InformationKey>(rawValue(key)), key) << i;
    }
    // The set drops duplicates: two keys sharing one text would leave 81 entries.
    EXPECT_EQ(raws.size(), 82);

    const std::pair<InformationKey, const char*> renamed[] = {
        {InformationKey::DeviceState, "State"},
        {InformationKey::ApplicationList, "Application List"},
        {InformationKey::ProxyType, "type"},
        {InformationKey::URL, "url"},
        {InformationKey::Account, "account"},
        {InformationKey::Password, "password"},
        {InformationKey::Port, "port"},
        {InformationKey::RegionURL, "region url"},
        {InformationKey::AuthURL, "auth url"},
        {InformationKey::ISOPENENV, "isOpenEnv"},
        {InformationKey::IsNeedDevice, "isNeedDevice"},
        {InformationKey::CurrentProfileID, "Current Profile ID"},
        {InformationKey::PcName, "PC_NAME"},
        {InformationKey::DeviceConnectType, "DeviceConnectType"},
        {InformationKey::ScanButtonAction, "ScanButtonAction"},
        {InformationKey::IsShowAITutorial, "IsShowAITutorial"},
        {InformationKey::IsForZQUse, "IsForNPUse"},
    };
    for (const auto& [key, raw] : renamed)
        EXPECT_EQ(rawValue(key), raw);
    // An enumerator's name, another letter case, an empty text and a trailing space must each find
    // nothing.
    for (const char* text : {"DeviceState", "state", "PcName", "IsForZQUse", "", "ACTION "})
        EXPECT_FALSE(fromRawValue<InformationKey>(text)) << text;
}
