// The online-disk account in the in-memory keychain.
#include "sendto/folder/STFUserInfo.h"

#include "qv/keychain/Keychain.h"

#include <gtest/gtest.h>

using namespace qv::sendto::folder;

namespace {

// Puts an in-memory store in place of the default one for the length of a test; the destructor
// removes it, also when an assertion ends the test early. The store stays reachable so that a test
// can make it fail.
struct Keychain {
    Keychain() : store(std::make_shared<qv::keychain::InMemoryStore>()) {
        qv::keychain::setDefaultStore(store);
    }
    ~Keychain() { qv::keychain::setDefaultStore(nullptr); }
    std::shared_ptr<qv::keychain::InMemoryStore> store;
};

bool hasPasswordItemFor(const std::string& name) {
    return qv::keychain::defaultStore().exists({{}, name, {}, kKeychainService});
}

} // namespace

TEST(FolderAccount, StoredReadAndReplacedWholeKeepingNonAscii) {
    Keychain keychain;
    {
        STFUserInfo empty;
        EXPECT_TRUE(empty.getUserID().isEmpty());
        EXPECT_TRUE(empty.getPassword().isEmpty());
        empty.setUserID(QStringLiteral("jörg@example.invalid"));
        empty.setPassword(QStringLiteral("pässwörd-秘密"));
        EXPECT_TRUE(empty.saveKeyChain().isEmpty());
    }
    // The first object is gone by now, so these values can only come from the keychain.
    STFUserInfo read;
    EXPECT_EQ(read.getUserID(), QStringLiteral("jörg@example.invalid"));
    EXPECT_EQ(read.getPassword(), QStringLiteral("pässwörd-秘密"));

    // Another account replaces both items: one account only.
    read.setUserID(QStringLiteral("second"));
    read.setPassword(QStringLiteral("other"));
    EXPECT_TRUE(read.saveKeyChain().isEmpty());
    // The old item has to be deleted, not merely passed over in reading.
    EXPECT_FALSE(hasPasswordItemFor("jörg@example.invalid"));
    STFUserInfo again;
    EXPECT_EQ(again.getUserID(), QStringLiteral("second"));
    EXPECT_EQ(again.getPassword(), QStringLiteral("other"));
}

TEST(FolderAccount, FailuresNamedAndNothingHalfStored) {
    Keychain keychain;
    keychain.store->failWith(qv::keychain::kAuthorizationDenied);
    STFUserInfo info;
    info.setUserID(QStringLiteral("name"));
    info.setPassword(QStringLiteral("secret"));
    EXPECT_EQ(info.saveKeyChain(), QStringLiteral("CAN_NOT_SAVE_IN_KEYCHAIN"));
    // The failure is cleared before the lookup, so that not finding an item shows that nothing was
    // stored.
    keychain.store->failWith(0);
    std::string name, password;
    EXPECT_EQ(GetUserNameAndPwd(&name, &password), qv::keychain::kItemNotFound);
    // A null output pointer is answered with -1 instead of being written to.
    EXPECT_EQ(GetUserNameAndPwd(nullptr, &password), -1);
}
