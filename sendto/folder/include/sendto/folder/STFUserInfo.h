#pragma once

// The online-disk account of the folder window: its name and password, kept between runs in the
// user's keychain as two items (service "Zeve2DudEve"): the name item, account "Zeve2DudEve", whose
// secret is the account name, and the password item, account = that name, whose secret is the
// password. Neither is ever written to a file or a log.

#include <QString>

namespace qv::sendto::folder {

inline constexpr char kKeychainService[] = "Zeve2DudEve";

// Both secrets as UTF-8 bytes; 0, or the keychain status of the lookup that failed.
int GetUserNameAndPwd(std::string* name, std::string* password);
// Adds both items; on a failure the items this call added are removed again.
int SaveUserNameAndPwd(const std::string& name, const std::string& password);
// Replaces the stored account (both items) with a new one.
int ChangeUserNameAndPwd(const std::string& name, const std::string& password);

class STFUserInfo {
public:
    // Reads the stored account; both fields are empty when there is none.
    STFUserInfo();

    QString getUserID() const { return _strUserID; }
    QString getPassword() const { return _strPassword; }
    void setUserID(const QString& name) { _strUserID = name; }
    void setPassword(const QString& password) { _strPassword = password; }

    // Stores the fields; the text key of the message to show when that fails, else empty.
    QString saveKeyChain();

private:
    QString _strUserID;
    QString _strPassword;
};

} // namespace qv::sendto::folder
