/*
 * Keeps one account in the keychain as two items of the same service: one under a fixed account
 * name that holds the user name, and one under that user name that holds the password. Reading
 * therefore takes two steps, and STFUserInfo loads the pair when constructed and writes it back
 * with saveKeyChain.
 */
#include "sendto/folder/STFUserInfo.h"

#include "qv/keychain/Keychain.h"

namespace qv::sendto::folder {

namespace {

keychain::Attributes nameItem() {
    return {.label = {}, .account = kKeychainService, .description = {}, .service = kKeychainService};
}

keychain::Attributes passwordItem(const std::string& name) {
    return {.label = {}, .account = name, .description = {}, .service = kKeychainService};
}

} // namespace

int GetUserNameAndPwd(std::string* name, std::string* password) {
    if (!name || !password) return -1;
    auto& store = keychain::defaultStore();
    std::string storedName;
    if (const int status = store.find(nameItem(), &storedName); status != keychain::kSuccess) return status;
    std::string storedPassword;
    // The outputs are set after both lookups succeed, so a failure leaves the caller's strings
    // unchanged.
    if (const int status = store.find(passwordItem(storedName), &storedPassword);
        status != keychain::kSuccess)
        return status;
    *name = storedName;
    *password = storedPassword;
    return keychain::kSuccess;
}

int SaveUserNameAndPwd(const std::string& name, const std::string& password) {
    auto& store = keychain::defaultStore();
    const bool hadName = store.exists(nameItem());
    if (const int status = store.save(nameItem(), name); status != keychain::kSuccess) return status;
    if (const int status = store.save(passwordItem(name), password); status != keychain::kSuccess) {
        // A name item made by this call is taken back when the password can't be stored, so no
        // name stays without its password.
        if (!hadName) store.remove(nameItem());
        return status;
    }
    return keychain::kSuccess;
}

int ChangeUserNameAndPwd(const std::string& name, const std::string& password) {
    std::string oldName, oldPassword;
    if (const int status = GetUserNameAndPwd(&oldName, &oldPassword); status != keychain::kSuccess)
        return status;
    auto& store = keychain::defaultStore();
    // The password item is filed under the old name; saving a new name wouldn't overwrite it.
    store.remove(passwordItem(oldName));
    store.remove(nameItem());
    return SaveUserNameAndPwd(name, password);
}

STFUserInfo::STFUserInfo() {
    std::string name, password;
    if (GetUserNameAndPwd(&name, &password) == keychain::kSuccess) {
        _strUserID = QString::fromStdString(name);
        _strPassword = QString::fromStdString(password);
    }
}

// Returns an empty string on success, otherwise the key of a message.
QString STFUserInfo::saveKeyChain() {
    const std::string name = _strUserID.toStdString();
    const std::string password = _strPassword.toStdString();
    // The keychain holds one account: a stored one is replaced as a whole.
    std::string oldName, oldPassword;
    const bool stored = GetUserNameAndPwd(&oldName, &oldPassword) == keychain::kSuccess;
    if (stored) {
        return ChangeUserNameAndPwd(name, password) == keychain::kSuccess
                   ? QString()
                   : QStringLiteral("CHANGING_PWD_FAILED");
    }
    return SaveUserNameAndPwd(name, password) == keychain::kSuccess
               ? QString()
               : QStringLiteral("CAN_NOT_SAVE_IN_KEYCHAIN");
}

} // namespace qv::sendto::folder
