/*
 * Takes the in-memory store through one sequence of saves, lookups and removals, each step relying
 * on the items left by those before it.
 */
#include "qv/keychain/Keychain.h"

#include <gtest/gtest.h>

using namespace qv::keychain;

TEST(InMemoryStore, FindSaveRemoveByAttributes) {
    InMemoryStore store;
    const Attributes own{"AA:BB", "AA:BB", "Zove Password", "Zove"};
    // Differs from the first item in description and service, so a save of one never replaces the
    // other.
    const Attributes older{"AA:BB", "AA:BB", "Manager Password", ""};
    EXPECT_EQ(store.find(own, nullptr), kItemNotFound);
    EXPECT_EQ(store.save(older, "old"), kSuccess);
    EXPECT_EQ(store.save(own, "one"), kSuccess);
    EXPECT_EQ(store.save(own, "two"), kSuccess); // replaced, not added
    std::string secret;
    EXPECT_EQ(store.find(own, &secret), kSuccess);
    EXPECT_EQ(secret, "two");
    EXPECT_EQ(store.find(older, &secret), kSuccess);
    EXPECT_EQ(secret, "old");
    // A query without a service attribute matches items with any service.
    EXPECT_TRUE(store.exists({"", "", "Zove Password", ""}));
    EXPECT_EQ(store.remove(own), kSuccess);
    EXPECT_EQ(store.find(own, &secret), kItemNotFound);
    EXPECT_EQ(store.remove(own), kItemNotFound);
    // The forced status wins although this item is still stored.
    store.failWith(kAuthorizationDenied);
    EXPECT_EQ(store.find(older, &secret), kAuthorizationDenied);
}
