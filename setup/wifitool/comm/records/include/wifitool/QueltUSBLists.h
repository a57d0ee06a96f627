#pragma once

// The fixed-size lists the scanner answers with: access points it sees, certificates installed in
// it, host identifiers of the computers registered with it, and its stored Wi-Fi profiles. Each
// build reads an answer body within its received size, clips the count to the body's capacity
// (a negative count is 0) and keeps the entries in body order.

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// Canonical security-type and cipher texts.
extern const QString QueltUSBSeqTypeOpen, QueltUSBSeqTypeShared, QueltUSBSeqTypeWPA, QueltUSBSeqType8021X,
    QueltUSBSeqTypeWPA2, QueltUSBSeqTypeWPA_E, QueltUSBSeqTypeWPA2_E, QueltUSBSeqTypeMIX,
    QueltUSBSeqTypeMIX_E, QueltUSBSeqTypeWPA2MIX, QueltUSBSeqTypeWPA3, QueltUSBSeqTypeWPA3MIX,
    QueltUSBSeqTypeWPA3_E, QueltUSBSeqTypeWPA3_E_192Bit, QueltUSBSeqTypeWPA3MIX_E;
extern const QString QueltUSBEncTypeNone, QueltUSBEncTypeWEP, QueltUSBEncTypeTKIP, QueltUSBEncTypeAES,
    QueltUSBEncTypeAUTO, QueltUSBEncTypeGCMP;
// IEEE 802.1X methods and inner methods as the scanner takes them.
extern const QString Quelt8021X_Kind_TLS, Quelt8021X_Kind_TTLS, Quelt8021X_Kind_PEAP, Quelt8021X_Kind_LEAP,
    Quelt8021X_Kind_FAST, Quelt8021X_Kind_MD5, Quelt8021X_Phase2_MSCHAPV2, Quelt8021X_Phase2_PAP,
    Quelt8021X_Phase2_CHAP;

namespace wifitool {
inline constexpr size_t kApListSize = 1928;         // tag_sys_aplist_st
inline constexpr size_t kApListTamarackSize = 2440; // tag_sys_aplist_st_tamarack
inline constexpr size_t kApEntrySize = 60;
inline constexpr size_t kApEntryTamarackSize = 76;
inline constexpr int kMaxAccessPoints = 32;
inline constexpr size_t kCertListSize = 3456; // app_sfc_cert_lst_st
inline constexpr size_t kCertEntrySize = 344;
inline constexpr int kMaxCertificates = 10;
inline constexpr size_t kHostIdDataSize = 504; // tag_hostiddata_st
inline constexpr int kMaxHostIds = 31;
} // namespace wifitool

class QueltUSBAPInfo {
public:
    QString theESSID;
    QString theSeqType; // one of the security-type constants, or null
    QString theEncType; // one of the cipher constants, or null
    int64_t theSignalLevel = 0;
    int64_t theSignalDSP = 0;

    static QueltUSBAPInfo usbAPInfoWithESSID(const QByteArray& essid, const QByteArray& secType,
                                             const QByteArray& encType, int32_t signalLevel,
                                             int32_t signalDsp);
};

class QueltUSBAPInfoList {
public:
    int64_t theTotalCnt = 0;
    QList<QueltUSBAPInfo> theAPInfoList;

    static QueltUSBAPInfoList usbAPInfoListWithAPInfoList(const uint8_t* body, size_t size);
    static QueltUSBAPInfoList usbAPInfoListWithAPInfoListForTamarack(const uint8_t* body, size_t size);
};

class QueltUSBCert {
public:
    QString theFileName, theIssure, theValidityDayAfter, theSubject;

    static QueltUSBCert usbCertWithCert(const uint8_t* entry, size_t size);
};

class QueltUSBCACertList {
public:
    int64_t theTotalCnt = 0;
    QList<QueltUSBCert> theCACertList;
    int64_t theSelectdIdx = 0;

    static QueltUSBCACertList usbCACertList(const uint8_t* body, size_t size);
};

class QueltUSBCLCertList {
public:
    int64_t theTotalCnt = 0;
    QList<QueltUSBCert> theCLCertList;
    int64_t theSelectdIdx = 0;

    static QueltUSBCLCertList usbCLCertList(const uint8_t* body, size_t size);
};

class QueltUSBHostIDInfo {
public:
    QString theHostIDInfo;     // 16 upper-case hexadecimal digits
    QString theAdditionalInfo; // the same

    static QueltUSBHostIDInfo usbHostIDInfoWithHostID(const uint8_t hostId[8], const uint8_t additional[8]);
};

class QueltUSBHostIDInfoList {
public:
    int64_t theTotalCnt = 0;
    QList<QueltUSBHostIDInfo> theHostIDInfoList;

    static QueltUSBHostIDInfoList usbHostIDInfoListWithHostData(const uint8_t* body, size_t size);
};

class QueltUSBProfile {
public:
    QString theSSID, theAuth, theCipher, theEap;
    int64_t theCaCheck = 0;
    QString thePhase2, theUserId, thePasswd, theAnonymous, theSecKey, theCLCert;
    int64_t theDhcpMode = 0;
    QString theIpAddr, theNetmask, theGateway;

    // From one app_sfc_profile_info_st entry (secrets already in plain text).
    static QueltUSBProfile usbProfileWithProfileInfo(const uint8_t* entry, size_t size);
};

class QueltUSBProfileList {
public:
    virtual ~QueltUSBProfileList() = default;
    int64_t theTotalCnt = 0;
    QList<QueltUSBProfile> theProfileList;

    static QueltUSBProfileList usbProfileList(const uint8_t* body, size_t size);
};
