/*
 * Reads, writes and deletes scanner passwords in the keyring, with a memory cache in front of the
 * daemon's own items. copyKeyChainPassword ties the rest together: cache, own item, older
 * manager's item, then a saved copy of the latter. Entries are added or removed after the keyring
 * call has succeeded, and g_cacheMutex is held for the cache access but not during the keyring
 * call.
 */
#include "PasswordItems.h"

#include "QVLog/QVLog.h"
#include "qv/keychain/Keychain.h"

#include <QHash>

#include <mutex>

namespace qv::resident {

namespace {

// Returned in place of the keyring's own not-found status, so callers of the copy functions test
// for this value.
constexpr int kNoSuchItem = -19;
constexpr int kParamErr = -50;

// g_dictScannerPasswords: label "&" account -> password.
std::mutex g_cacheMutex;
QHash<QString, QString> g_dictScannerPasswords;

QString cacheKey(const QString& label, const QString& account) {
    return label + u'&' + account;
}

keychain::Attributes ownItem(const QString& label, const QString& account) {
    return {label.toStdString(), account.toStdString(), kPasswordDescription, kPasswordService};
}

// Writes the password on success alone; on failure the caller's string keeps its old content.
int lookup(const keychain::Attributes& query, QString* password) {
    std::string secret;
    const int status = keychain::defaultStore().find(query, &secret);
    if (status == keychain::kItemNotFound) return kNoSuchItem;
    if (status != keychain::kSuccess) {
        QVLOG_WARN("QVPCWifiKeyChain, SecKeychainItemCopyContent failed. errCode = [%d].", status);
        return status;
    }
    *password = QString::fromStdString(secret);
    return 0;
}

} // namespace

// Account comes before label here, the reverse of savePassword and deletePassword. Both are
// strings, so a swap compiles.
int copyPassword(QString* password, const QString& account, const QString& label) {
    if (!password || account.isEmpty() || label.isEmpty()) return kParamErr;
    {
        std::lock_guard lock(g_cacheMutex);
        const auto it = g_dictScannerPasswords.constFind(cacheKey(label, account));
        if (it != g_dictScannerPasswords.constEnd()) {
            *password = it.value();
            return 0;
        }
    }
    const int status = lookup(ownItem(label, account), password);
    if (status == 0) {
        std::lock_guard lock(g_cacheMutex);
        g_dictScannerPasswords.insert(cacheKey(label, account), *password);
    }
    return status;
}

int copyManagerPassword(QString* password, const QString& account, const QString& label) {
    if (!password || account.isEmpty() || label.isEmpty()) return kParamErr;
    // Not cached under the daemon's key, because this is not one of its own items.
    return lookup({label.toStdString(), account.toStdString(), kManagerPasswordDescription, ""}, password);
}

int savePassword(const QString& password, const QString& label, const QString& account) {
    // isNull, not isEmpty: an empty but non-null password is accepted.
    if (password.isNull() || label.isEmpty() || account.isEmpty()) {
        QVLOG_WARN("savePassword_keychain username or password is nil");
        return kParamErr;
    }
    const int status = keychain::defaultStore().save(ownItem(label, account), password.toStdString());
    QVLOG_INFO("savePassword_return_err = %d", status);
    if (status == 0) {
        std::lock_guard lock(g_cacheMutex);
        g_dictScannerPasswords.insert(cacheKey(label, account), password);
    }
    return status;
}

int deletePassword(const QString& label, const QString& account) {
    if (label.isEmpty() || account.isEmpty()) return kParamErr;
    const int status = keychain::defaultStore().remove(ownItem(label, account));
    if (status == keychain::kItemNotFound) return kParamErr;
    if (status == 0) {
        std::lock_guard lock(g_cacheMutex);
        g_dictScannerPasswords.remove(cacheKey(label, account));
    }
    return status;
}

bool IsManagerKeychainItemExist() {
    return keychain::defaultStore().exists({"", "", kPasswordDescription, ""});
}

int copyKeyChainPassword(QString* password, const QString& macAddress) {
    int status = copyPassword(password, macAddress, macAddress);
    // A denied authorization ends the search, so the older item is tried after other failures but
    // not after this one.
    if (status == 0 || status == keychain::kAuthorizationDenied) return status;
    status = copyManagerPassword(password, macAddress, macAddress);
    if (status != 0) return status;
    // The password is already found, so a failed copy is just logged; a later lookup can try
    // again.
    if (savePassword(*password, macAddress, macAddress) != 0)
        QVLOG_WARN("copying the older item's password failed.");
    return 0;
}

void clearPasswordCache() {
    std::lock_guard lock(g_cacheMutex);
    g_dictScannerPasswords.clear();
}

} // namespace qv::resident
