#include "CloudFixture.h"

using namespace qctest;
using qv::cloudsim::Fault;

namespace {

class Region : public ::testing::Test {
protected:
    void SetUp() override {
        server();
        server().clearFaults();
        server().clearRequests();
        signIn();
    }
    void TearDown() override {
        server().clearFaults();
        Replies::settle();
    }
    static QString root() { return base().chopped(1); } // without its last "/"
};

TEST_F(Region, RegionOfALocaleWithItsFallback) {
    Replies replies;
    ASSERT_EQ(getRegionWithID(3, "ja_JP", root(), 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    EXPECT_EQ(replies.notes[0].name, QCloudDidSuccessfullReceiveDataNotification);
    EXPECT_EQ(replies.notes[0].userInfo.value("api_url").toString(), base());
    EXPECT_EQ(QCGetModuleState().f_region_locale_qcloud_url, base());
    auto sent = server().requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/api/region/ja_JP");
    EXPECT_EQ(sent[0].header("authorization").rfind("Basic ", 0), 0u);

    // A locale without a region of its own takes the given URL.
    server().addFault("/api/region/xx_XX", Fault::answer(404));
    Replies fallback;
    ASSERT_EQ(getRegionWithID(4, "xx_XX", root(), 1), 0u);
    ASSERT_TRUE(fallback.waitForAnswers(1));
    EXPECT_EQ(fallback.notes[0].name, QCloudDidSuccessfullReceiveDataNotification);
    EXPECT_EQ(fallback.notes[0].userInfo.value("api_url").toString(), root());
    EXPECT_EQ(getRegionWithID(4, "", root(), 1), 1u);
}

TEST_F(Region, ValidityAndTheSocialSignInPage) {
    EXPECT_EQ(CheckRegionValidWithID(2, "en_US_POSIX", base(), 0, nullptr), 1u);
    ASSERT_FALSE(server().requests().empty());
    EXPECT_EQ(server().requests().back().target, "/api/region/en_US?notify_url=true");
    server().addFault("/api/region/zz_ZZ", Fault::answer(404));
    QVariantMap error;
    EXPECT_EQ(CheckRegionValidWithID(2, "zz_ZZ", base(), 0, &error), 0u);
    EXPECT_EQ(error.value(cloud_error_code).toULongLong(), 0x10404u);

    Replies replies;
    ASSERT_EQ(getRegionAuthorizeURLWithID(5, 97, base(), "ja_JP", 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    EXPECT_EQ(replies.notes[0].userInfo.value("social_login_url").toString(), base() + "social/");
    EXPECT_EQ(QCGetModuleState().f_social_login_url, base() + "social/");
    EXPECT_EQ(getRegionAuthorizeURLWithID(5, 97, "ftp://x/", "ja_JP", 1), 1u);
}

TEST_F(Region, QueuedCallsLookTheRegionUpFirstAndAFailedLookUpIsTheOnlyAnswer) {
    // The region is not known: the look-up runs with the module locale, then the call.
    clearConnectInfo();
    ASSERT_EQ(setClientCredentials(kClientId, kClientSecret), 0u);
    Replies domain;
    ASSERT_EQ(setServerDomainWithID(1, base(), "ja_JP", 1, 0), 0u);
    ASSERT_TRUE(domain.waitForAnswers(1));
    qc::updateState([](QCModuleState& s) { s.f_region_qcloud_url.clear(); });
    server().clearRequests();
    Replies replies;
    ASSERT_EQ(getCountryInfoWithID(7, "ja_JP", 1), 0u);
    ASSERT_TRUE(replies.waitForAnswers(1));
    std::vector<std::string> targets;
    for (const auto& r : server().requests())
        targets.push_back(r.target);
    EXPECT_EQ(targets,
              (std::vector<std::string>{"/api/region/ja_JP?notify_url=true", "/api/v5/countryinfo/ja_JP"}));
    EXPECT_EQ(replies.notes[0].userInfo.value(QC_RestFunc_Type).toInt(), 48);

    // A look-up answered 400 is a locale error of the caller's type, and the call is not sent.
    qc::updateState([](QCModuleState& s) { s.f_region_qcloud_url.clear(); });
    server().clearRequests();
    server().addFault("/api/region/ja_JP", Fault::answer(400));
    Replies failed;
    ASSERT_EQ(getFirmInfoWithID(8, 3, "0A01", "1033", 0, 0), 0u);
    ASSERT_TRUE(failed.waitForAnswers(1));
    Replies::settle();
    ASSERT_EQ(failed.answers(), 1u);
    EXPECT_EQ(code(failed.notes[0]), 0x20004u);
    EXPECT_EQ(failed.notes[0].userInfo.value(QC_RestFunc_Type).toInt(), 41);
    EXPECT_FALSE(failed.notes[0].userInfo.contains(QC_Serial_ID));
    EXPECT_TRUE(server().requests("/api/v5/firminfo").empty());
}

} // namespace
