// The keyring over the desktop's secret store, here the store's stand-in on the test's private bus:
// an item saved is found by any part of its attributes, replaced in place, and removed; the secret
// reaches the store as given and nothing else holds it.

#include "qv/keychain/Keychain.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/FakeSecretService.h"

#include <gtest/gtest.h>

using namespace qv::keychain;

TEST(SecretServiceStore, SavesFindsReplacesAndRemovesThroughTheDesktopsStore) {
    qv::testing::FakeSecretService secrets;
    ASSERT_TRUE(secrets.isValid());
    setDefaultStore(nullptr);
    Store& store = defaultStore();
    const Attributes item{"label", "account", "", "jp.co.quelt.example"};
    std::string secret;
    EXPECT_EQ(store.find(item, &secret), kItemNotFound);
    ASSERT_EQ(store.save(item, "s\u00e9cret one"), kSuccess);
    EXPECT_EQ(secrets.secretOf({{"account", "account"}, {"service", "jp.co.quelt.example"}}),
              "s\u00e9cret one");
    // A query by the service alone finds it; another account does not.
    ASSERT_EQ(store.find(Attributes{"", "", "", "jp.co.quelt.example"}, &secret), kSuccess);
    EXPECT_EQ(secret, "s\u00e9cret one");
    EXPECT_EQ(store.find(Attributes{"", "other", "", "jp.co.quelt.example"}, &secret), kItemNotFound);
    // A save of the same item replaces its secret.
    ASSERT_EQ(store.save(item, "two"), kSuccess);
    EXPECT_EQ(secrets.items().size(), 1u);
    ASSERT_EQ(store.find(item, &secret), kSuccess);
    EXPECT_EQ(secret, "two");
    EXPECT_TRUE(store.exists(item));
    EXPECT_EQ(store.remove(item), kSuccess);
    EXPECT_FALSE(store.exists(item));
    EXPECT_TRUE(secrets.items().empty());
}
