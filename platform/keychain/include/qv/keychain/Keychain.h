#pragma once

// Generic password items in the user's keyring. An item is found by its attributes (label,
// account, description, service); a query matches the items that have every attribute it gives
// (an empty attribute is not part of the query). The secret is bytes and is never written to a
// file, a log or a command line by this library.
//
// The default store is the desktop's Secret Service (libsecret); tests install an in-memory store.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#define QV_KEYCHAIN_EXPORT __attribute__((visibility("default")))

namespace qv::keychain {

// Results, numbered as the keychain results the callers know.
enum Status : int {
    kSuccess = 0,
    kParameterError = -50,
    kItemNotFound = -25300,
    kAuthorizationDenied = -25293, // the user refused access, or the keyring stays locked
    kUnavailable = -25291,         // no keyring service
};

struct Attributes {
    std::string label;
    std::string account;
    std::string description;
    std::string service;
};

class QV_KEYCHAIN_EXPORT Store {
public:
    virtual ~Store() = default;
    // The secret of the first item matching the query.
    virtual int find(const Attributes& query, std::string* secret) = 0;
    // Replaces the secret of the item with exactly these attributes, or adds it.
    virtual int save(const Attributes& item, const std::string& secret) = 0;
    // Removes the first item matching the query.
    virtual int remove(const Attributes& query) = 0;
    // Whether any item matches the query.
    virtual bool exists(const Attributes& query) = 0;
};

// The store in use (the Secret Service unless replaced).
QV_KEYCHAIN_EXPORT Store& defaultStore();
// Replaces the store (nullptr restores the Secret Service).
QV_KEYCHAIN_EXPORT void setDefaultStore(std::shared_ptr<Store> store);

// A store in this process's memory.
class QV_KEYCHAIN_EXPORT InMemoryStore : public Store {
public:
    int find(const Attributes& query, std::string* secret) override;
    int save(const Attributes& item, const std::string& secret) override;
    int remove(const Attributes& query) override;
    bool exists(const Attributes& query) override;
    // Every call that reached the store (tests check that a cache answered).
    int calls() const;
    // Makes every call answer this status (0 = normal work).
    void failWith(int status);

private:
    struct Item {
        Attributes attributes;
        std::string secret;
    };
    mutable std::mutex m_mutex;
    std::vector<Item> m_items;
    int m_calls = 0;
    int m_fail = 0;
};

// The Secret Service store.
QV_KEYCHAIN_EXPORT std::shared_ptr<Store> makeSecretServiceStore();

// Whether an item's attributes match a query.
QV_KEYCHAIN_EXPORT bool matches(const Attributes& item, const Attributes& query);

} // namespace qv::keychain
