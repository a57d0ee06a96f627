#include "qv/keychain/SuiteSecret.h"

#include <gtest/gtest.h>

using namespace qv::keychain;

namespace {

class SuiteSecret : public ::testing::Test {
protected:
    void SetUp() override { setDefaultStore(m_store); }
    void TearDown() override { setDefaultStore(nullptr); }
    std::shared_ptr<InMemoryStore> m_store = std::make_shared<InMemoryStore>();
};

} // namespace

TEST_F(SuiteSecret, SealsWithAFreshNonceAndOpensUnderTheSameKey) {
    const auto a = sealSuiteSecret("pass word");
    const auto b = sealSuiteSecret("pass word");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(isSealedSuiteSecret(*a));
    EXPECT_NE(*a, *b); // a random nonce each time
    EXPECT_EQ(a->find("pass"), std::string::npos);
    EXPECT_EQ(openSuiteSecret(*a), "pass word");
    EXPECT_EQ(openSuiteSecret(*b), "pass word");
    // The key was made once and kept in the keyring.
    std::string hex;
    EXPECT_EQ(m_store->find(suiteSecretKeyItem(), &hex), kSuccess);
    EXPECT_EQ(hex.size(), 64u);
    EXPECT_EQ(openSuiteSecret(*sealSuiteSecret("")), "");
}

TEST_F(SuiteSecret, DamagedForeignOrUnsealedTextsOpenToNothing) {
    const std::string sealed = *sealSuiteSecret("secret");
    std::string flipped = sealed;
    flipped[20] = flipped[20] == 'A' ? 'B' : 'A'; // inside the ciphertext
    const char* const bad[] = {"secret", "v2:", "v2:!!!!", "v2:AAAA", "0123abcd"};
    for (const char* text : bad)
        EXPECT_FALSE(openSuiteSecret(text)) << text;
    EXPECT_FALSE(openSuiteSecret(flipped));
    // Another user's key (a new keyring) cannot open it, and opening never makes a key.
    auto other = std::make_shared<InMemoryStore>();
    setDefaultStore(other);
    EXPECT_FALSE(openSuiteSecret(sealed));
    EXPECT_FALSE(other->exists(suiteSecretKeyItem()));
    // A keyring that refuses gives no sealed text at all.
    other->failWith(kAuthorizationDenied);
    EXPECT_FALSE(sealSuiteSecret("x"));
}
