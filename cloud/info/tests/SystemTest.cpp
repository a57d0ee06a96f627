/*
 * Checks the locale, version, digest and settings helpers of QVDazuQCloudUtil, and the free
 * function hmac_sha512, with GoogleTest. The CloudSystem tests compare results with fixed texts,
 * with values of the running machine and with the output of the sha512sum program. The StoreValues
 * tests write entries through setQCloudInfoPlist and then read the decision that getCertificate or
 * getQcloudModuleNotifiy draws from them. Their fixture points the configuration at a temporary
 * directory and the keychain at memory before each test.
 */
#include "qv/cloud/info/QVDazuQCloudUtil.h"

#include "qv/keychain/Keychain.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>

using qv::cloud::QVDazuQCloudUtil;

namespace {

// The region in the locale comes from the second argument, not from the tag: "en-GB" with US gives
// "en_US". For Chinese the script picks the language, so "zh-Hant-HK" gives "zh-tw" and, with HK,
// "zh-tw_HK". Without a tag or without a region the locale is empty.
TEST(CloudSystem, LanguageCodes) {
    struct Case {
        std::optional<QString> first;
        const char* region;
        const char* language;
        const char* locale;
    };
    const Case cases[] = {
        {"ja-JP", "JP", "ja", "ja_JP"},
        {"zh-Hans-CN", "CN", "zh-cn", "zh-cn_CN"},
        {"zh-Hant-TW", "TW", "zh-tw", "zh-tw_TW"},
        {"zh-Hant-HK", "HK", "zh-tw", "zh-tw_HK"},
        {"en-GB", "US", "en", "en_US"},
        {"fr", "CA", "fr", "fr_CA"},
        {"pt-BR", "BR", "pt", "pt_BR"},
        {"x", "DE", "x", "x_DE"},
        {"ja", "", "ja", ""},
        {std::nullopt, "JP", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.value_or("(none)").toStdString() + " " + c.region);
        EXPECT_EQ(QVDazuQCloudUtil::languageCodeFor(c.first), QString(c.language));
        EXPECT_EQ(QVDazuQCloudUtil::systemLocaleFor(c.first, c.region), QString(c.locale));
    }
}

TEST(CloudSystem, VersionsIdsAndToday) {
    EXPECT_EQ(QVDazuQCloudUtil::threePartVersion("12"), "12.0.0");
    EXPECT_EQ(QVDazuQCloudUtil::threePartVersion("13.1"), "13.1.0");
    EXPECT_EQ(QVDazuQCloudUtil::threePartVersion("14.2.3.4"), "14.2.3");
    EXPECT_EQ(QVDazuQCloudUtil::threePartVersion(""), "0.0.0");
    // The version is the host's own, so only its three-part shape can be checked.
    EXPECT_EQ(QVDazuQCloudUtil::getOSVersion().count(u'.'), 2);
    EXPECT_EQ(QVDazuQCloudUtil::formattingAccountID("ab-cd-12"), "abcd12");
    EXPECT_EQ(QVDazuQCloudUtil::formattingAccountID("abcd"), "abcd");
    EXPECT_EQ(QVDazuQCloudUtil::getSid(), QString("S-1-22-1-%1").arg(::getuid()));
    EXPECT_EQ(QVDazuQCloudUtil::getToday().size(), 8);
}

// The function takes no key: its result must equal the plain SHA-512 of the text's UTF-8 bytes in
// lower-case hexadecimal.
TEST(CloudSystem, DigestAgainstTheSystemTool) {
    for (const QString& text : {QString("abc"), QString(), QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac")}) {
        SCOPED_TRACE(text.toStdString());
        QProcess p;
        p.start("sha512sum", {});
        ASSERT_TRUE(p.waitForStarted(qv::testing::programBoundMs(10000))) << "sha512sum did not start";
        p.write(text.toUtf8());
        // sha512sum reads to the end of its input, so with the channel left open it would not
        // finish and the wait below would time out.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(qv::testing::programBoundMs(30000))) << "sha512sum did not end";
        const QString expected = QString::fromLatin1(p.readAllStandardOutput()).section(u' ', 0, 0);
        // SHA-512 has 64 bytes, hence 128 digits; a tool that failed without output stops here.
        ASSERT_EQ(expected.size(), 128);
        EXPECT_EQ(qv::cloud::hmac_sha512(text), expected);
    }
}

class StoreValues : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", qv::testing::makeTempDir("config").c_str(), 1);
        qv::keychain::setDefaultStore(std::make_shared<qv::keychain::InMemoryStore>());
    }
    void TearDown() override { qv::keychain::setDefaultStore(nullptr); }
};

// Argument 1 adds 3 to the country's number, so US gives 1 and 4. An empty, numeric or absent
// country counts as JP.
TEST_F(StoreValues, CertificateSelector) {
    struct Case {
        std::optional<QVariant> country;
        int plain;
    };
    const Case cases[] = {{QVariant("JP"), 0}, {QVariant("US"), 1}, {QVariant("EU"), 2},
                          {QVariant(""), 0},   {QVariant(7), 0},    {std::nullopt, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country ? c.country->toString().toStdString() : "(none)");
        ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("CountryInfo", c.country));
        EXPECT_EQ(QVDazuQCloudUtil::getCertificate(0), c.plain);
        EXPECT_EQ(QVDazuQCloudUtil::getCertificate(1), c.plain + 3);
    }
}

// The open notice needs UseQcloud on, a notify entry on and NotifyScanDataSave present. The first
// and last rows differ only in that entry: false still gives open, absent gives close.
TEST_F(StoreValues, SocketNoticeChoice) {
    const QString open = "jp.co.quelt.QuvindraDazuQCloud.SocketOpen";
    const QString close = "jp.co.quelt.QuvindraDazuQCloud.SocketClose";
    struct Case {
        bool use;
        bool switches;
        bool dropOne;
        const QString& expected;
    };
    const Case cases[] = {{true, true, false, open},
                          {true, false, false, close},
                          {false, true, false, close},
                          {true, true, true, close}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.use << c.switches << c.dropOne);
        ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist(QVariantMap{{"UseQcloud", c.use},
                                                                     {"NotifyScanDataFinish", false},
                                                                     {"NotifyScanDataRegister", false},
                                                                     {"NotifyScanDataSave", false},
                                                                     {"NotifyScanError", c.switches}}));
        if (c.dropOne) {
            ASSERT_TRUE(QVDazuQCloudUtil::setQCloudInfoPlist("NotifyScanDataSave", std::nullopt));
        }
        EXPECT_EQ(QVDazuQCloudUtil::getQcloudModuleNotifiy(), c.expected);
    }
}

} // namespace
