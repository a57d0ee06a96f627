// The standard security handler (revisions 2 to 6): RC4 and AES.
#pragma once

#include "PdfObject.h"

#include <string>

namespace qv::pdf {

enum class CryptMethod { None, RC4, AESV2, AESV3 };

class SecurityHandler {
public:
    // encrypt: the /Encrypt dictionary; id0: first element of the trailer's /ID.
    bool init(const Object& encrypt, const std::string& id0);
    bool authenticate(const std::string& password); // tries the user, then the owner password
    // A new AES-256 encryption (revision 6) for a file written afresh, opened by `password` (its
    // user and owner password): fills the /Encrypt dictionary and readies the handler to encrypt
    // the file's objects with a random file key. False when no random bytes can be had.
    bool setUpNewEncryption(const std::string& password, int32_t permissions, Object& encrypt);
    // The part of a password the handler uses (127 bytes from revision 5 on, else 32): what every
    // other consumer of the file is given, so that all of them read the same password.
    std::string usedPassword(const std::string& password) const;
    std::string decryptString(const std::string& s, uint32_t num, uint32_t gen) const {
        return cipher(false, s, num, gen, strMethod_);
    }
    std::string decryptStream(const std::string& s, uint32_t num, uint32_t gen) const {
        return cipher(false, s, num, gen, stmMethod_);
    }
    // The same ciphers the other way, for objects written into a file under its own encryption
    // (AES data get a new random initialisation vector). Empty only when the cipher fails.
    std::string encryptString(const std::string& s, uint32_t num, uint32_t gen) const {
        return cipher(true, s, num, gen, strMethod_);
    }
    std::string encryptStream(const std::string& s, uint32_t num, uint32_t gen) const {
        return cipher(true, s, num, gen, stmMethod_);
    }
    bool encryptMetadata() const { return encryptMetadata_; }

private:
    std::string cipher(bool encrypting, const std::string& s, uint32_t num, uint32_t gen,
                       CryptMethod m) const;
    std::string objectKey(uint32_t num, uint32_t gen, CryptMethod m) const;
    bool checkUserR4(const std::string& pw);
    bool checkOwnerR4(const std::string& pw);
    bool checkR6(const std::string& pw);
    std::string computeKeyR4(const std::string& paddedPw) const;

    int v_ = 0, r_ = 0, keyLen_ = 5;
    int32_t p_ = 0;
    std::string o_, u_, oe_, ue_, id0_;
    bool encryptMetadata_ = true;
    CryptMethod stmMethod_ = CryptMethod::RC4, strMethod_ = CryptMethod::RC4;
    std::string key_;
};

void rc4(const std::string& key, std::string& data);

} // namespace qv::pdf
