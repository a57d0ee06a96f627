// The Secret Service store over libsecret. Items use one schema whose attributes are the four item
// attributes; only the attributes a query gives are passed, so a query without a service also finds
// items that have one.

#include "qv/keychain/Keychain.h"

#include <libsecret/secret.h>

namespace qv::keychain {

namespace {

const SecretSchema* schema() {
    // SECRET_SCHEMA_DONT_MATCH_NAME keeps the schema's name out of lookups, so items stored under
    // another schema name are found by their attributes alone. The null entry ends the attribute
    // list.
    static const SecretSchema s = {"jp.co.quelt.Quvindra.Password",
                                   SECRET_SCHEMA_DONT_MATCH_NAME,
                                   {
                                       {"label", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"description", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                   },
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// The attributes of a query as libsecret wants them (only the non-empty ones).
GHashTable* table(const Attributes& a) {
    // Keys are string literals and are not freed, hence the null destructor; values are copies the
    // table frees with g_free. The caller owns the table and must unref it.
    GHashTable* t = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free);
    auto put = [&](const char* key, const std::string& value) {
        if (!value.empty()) g_hash_table_insert(t, const_cast<char*>(key), g_strdup(value.c_str()));
    };
    put("label", a.label);
    put("account", a.account);
    put("description", a.description);
    put("service", a.service);
    return t;
}

// Takes ownership of the error and frees it, so a caller must not touch it afterwards. A locked
// keyring and a refusal by D-Bus both become kAuthorizationDenied; other errors stay kUnavailable.
int statusOf(GError* error) {
    if (!error) return kSuccess;
    int status = kUnavailable;
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) status = kAuthorizationDenied;
    if (error->domain == G_DBUS_ERROR && error->code == G_DBUS_ERROR_ACCESS_DENIED)
        status = kAuthorizationDenied;
    g_error_free(error);
    return status;
}

// Holds no state, so it needs no mutex. The error is looked at before the result, which is how a
// failed call is told apart from an item that is not there.
class SecretServiceStore final : public Store {
public:
    int find(const Attributes& query, std::string* secret) override {
        GError* error = nullptr;
        GHashTable* attributes = table(query);
        gchar* found = secret_password_lookupv_sync(schema(), attributes, nullptr, &error);
        g_hash_table_unref(attributes);
        if (error) return statusOf(error);
        if (!found) return kItemNotFound;
        if (secret) *secret = found;
        // The string libsecret returned belongs to this method and is released with libsecret's
        // own function, after the copy above.
        secret_password_free(found);
        return kSuccess;
    }
    int save(const Attributes& item, const std::string& secret) override {
        GError* error = nullptr;
        GHashTable* attributes = table(item);
        // The label is used twice: as an attribute to search by and as the name the keyring shows
        // for the item.
        const gboolean ok = secret_password_storev_sync(schema(), attributes, SECRET_COLLECTION_DEFAULT,
                                                        item.label.c_str(), secret.c_str(), nullptr, &error);
        g_hash_table_unref(attributes);
        if (error) return statusOf(error);
        return ok ? kSuccess : kUnavailable;
    }
    int remove(const Attributes& query) override {
        GError* error = nullptr;
        GHashTable* attributes = table(query);
        // libsecret clears every unlocked match, not just the first, so a query with few
        // attributes can remove several items.
        const gboolean removed = secret_password_clearv_sync(schema(), attributes, nullptr, &error);
        g_hash_table_unref(attributes);
        if (error) return statusOf(error);
        return removed ? kSuccess : kItemNotFound;
    }
    // Any failure, a locked keyring included, reads as absent here; call find() where the
    // difference matters.
    bool exists(const Attributes& query) override { return find(query, nullptr) == kSuccess; }
};

} // namespace

std::shared_ptr<Store> makeSecretServiceStore() {
    return std::make_shared<SecretServiceStore>();
}

} // namespace qv::keychain
