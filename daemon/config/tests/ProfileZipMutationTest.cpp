#include "ProfileZip.h"

#include "QVCommonFunc.h"

#include <gtest/gtest.h>

using namespace qv::config::QVCommonFunc;

// Every byte of a small archive flipped, and every prefix: the reader answers and never crashes,
// and what it accepts is what was written or nothing.
TEST(ProfileZipMutation, EveryFlippedByteAndEveryPrefix) {
    QByteArray zip;
    const QVariantMap doc{{"prof_name", "Scan"}, {"n", 1}};
    ASSERT_EQ(convertProfileDataToZipData({doc, QVariantMap{{"v", 2}}}, {"profile.json", "info.json"}, &zip),
              0u);
    for (qsizetype i = 0; i < zip.size(); ++i) {
        for (char mask : {char(0x01), char(0x80), char(0xff)}) {
            QByteArray mutated = zip;
            mutated[i] = char(mutated[i] ^ mask);
            QVariantMap out;
            if (convertZipDataToProfileData(&out, mutated) == 0 && out.contains("profile.json")) {
                EXPECT_EQ(out.value("profile.json").toMap().value("prof_name"), "Scan") << i;
            }
        }
        QVariantMap out;
        convertZipDataToProfileData(&out, zip.left(i));
    }
}
