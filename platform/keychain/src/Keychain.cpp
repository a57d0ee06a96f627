/*
 * Matches keyring items by their four text attributes, hands out the store the process shares, and
 * implements a store that keeps its items in memory. An empty field in a query matches anything,
 * while a save compares all four fields exactly. The shared store is made on first request under
 * one mutex; the in-memory store guards its items, call count and forced status with its own.
 */
#include "qv/keychain/Keychain.h"

namespace qv::keychain {

namespace {

std::mutex g_storeMutex;
std::shared_ptr<Store> g_store;

bool fieldMatches(const std::string& value, const std::string& wanted) {
    return wanted.empty() || value == wanted;
}

} // namespace

bool matches(const Attributes& item, const Attributes& query) {
    return fieldMatches(item.label, query.label) && fieldMatches(item.account, query.account) &&
           fieldMatches(item.description, query.description) && fieldMatches(item.service, query.service);
}

Store& defaultStore() {
    std::lock_guard lock(g_storeMutex);
    if (!g_store) g_store = makeSecretServiceStore();
    return *g_store;
}

// Passing null drops the current store, and the next defaultStore() builds a Secret Service store
// again.
void setDefaultStore(std::shared_ptr<Store> store) {
    std::lock_guard lock(g_storeMutex);
    g_store = std::move(store);
}

int InMemoryStore::find(const Attributes& query, std::string* secret) {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    if (m_fail) return m_fail;
    for (const Item& item : m_items) {
        if (!matches(item.attributes, query)) continue;
        if (secret) *secret = item.secret;
        return kSuccess;
    }
    return kItemNotFound;
}

int InMemoryStore::save(const Attributes& attributes, const std::string& secret) {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    if (m_fail) return m_fail;
    for (Item& item : m_items) {
        const Attributes& a = item.attributes;
        // Compared exactly rather than through matches(): with wildcards, saving an item with an
        // empty service could overwrite one that has a service.
        if (a.label == attributes.label && a.account == attributes.account &&
            a.description == attributes.description && a.service == attributes.service) {
            item.secret = secret;
            return kSuccess;
        }
    }
    m_items.push_back(Item{attributes, secret});
    return kSuccess;
}

int InMemoryStore::remove(const Attributes& query) {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    if (m_fail) return m_fail;
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (!matches(it->attributes, query)) continue;
        // Only the first match in the order of saving goes; further matches stay for later calls.
        m_items.erase(it);
        return kSuccess;
    }
    return kItemNotFound;
}

bool InMemoryStore::exists(const Attributes& query) {
    std::lock_guard lock(m_mutex);
    ++m_calls;
    // A forced failure reads as absent, since a bool cannot carry the status.
    if (m_fail) return false;
    for (const Item& item : m_items)
        if (matches(item.attributes, query)) return true;
    return false;
}

int InMemoryStore::calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void InMemoryStore::failWith(int status) {
    std::lock_guard lock(m_mutex);
    m_fail = status;
}

} // namespace qv::keychain
