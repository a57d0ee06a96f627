#pragma once

// The tool's communication layer: the operations the pages run against the scanner, over USB or the
// network, each ending in a result code that the result-message table turns into what the user
// reads; with the checks run on the user's input before anything is sent.

#include <QString>

#include <cstdint>

class QueltCom {
public:
    // The button key of every result message.
    static constexpr const char* kOkButtonKey = "00002-001";
    // Certificate files above this size are refused before they are sent.
    static constexpr int64_t kMaxCertFileBytes = 1024 * 1024;

    // --- input checks

    // A Wi-Fi key for its encryption type ("WEP", "TKIP", "AES", "AUTO"; any other accepts every
    // key): 0 acceptable, 1 wrong length, 2 a length that must be hexadecimal is not.
    static int check_SecKeyWithEncrypt(const QString& encryptType, const QString& key);

    // A dotted address to its number (an empty text is 0). False when a part is missing; *result
    // then holds the parts read so far.
    static bool ConvertToInt(uint32_t* result, const QString& ipv4);
    // The 32 bits of a number, the most significant first, as "0" and "1".
    static QString ToBitsStringFromInt(uint32_t value);
    // The lengths of the leading run of "1" (the network) and of the run of "0" after it (the hosts).
    static void getNetLen(int32_t* netLen, int32_t* hostLen, const QString& bits);
    // An address, mask and gateway set: 0 acceptable, 1 the address, 2 the mask, 3 the gateway.
    static int checkIpv4MoreWithIp(const QString& ip, const QString& subnet, const QString& gateway);

    // The file name of the certificate selected in the scanner's list of the kind the user handles
    // (QueltAppContext::theCertKind); null for other kinds or when none is selected.
    static QString GetCertFileName(int unused = 0);
    // Whether a certificate file's name ends with an extension allowed for the kind in force.
    static bool isAllowedFileType(const QString& path);
    static bool isFileExsisting(const QString& path);
    // Whether a certificate file holds from 1 byte to kMaxCertFileBytes.
    static bool isValidFilesize(const QString& path);

    // Whether WPS cannot be offered at the scanner's own access point (a hidden network name, or WEP
    // with open or shared authentication).
    static bool isSoftAPWPSImposible();

    // --- result messages

    // The message key (or, for the rows that show the code, the finished text), the button key and
    // the help identifier ("WST_MSG_..."; null when the row has no help) of a result code.
    static void setErrMsg(int64_t code, QString* message, QString* button, QString* helpId);
    // The direct-connection wording of the WPS registration at the scanner's access point: replaces
    // the three texts for its three codes and leaves them alone for every other code.
    static void setDCErrMsg(int64_t code, QString* message, QString* button, QString* helpId);
};
