/*
 * Turns a scanner's fixed-layout record bodies into value objects for access points, certificates,
 * host IDs and network profiles. Each list reader clips the count at the start of the body, steps
 * through equal-sized entries, hands each to its element reader and writes a trace line. In
 * prototype mode the access point, certificate and profile lists parse a demonstration body built
 * here instead of the caller's data, while host IDs get fixed texts. Security and cipher texts
 * that are not recognised stay null, which table building later uses to drop the entry.
 */
#include "wifitool/QueltUSBLists.h"

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltLog.h"
#include "wifitool/RecordBody.h"

#include <QStringList>

#include <cstring>

using namespace wifitool;

// These texts are compared exactly, case included, with the NUL-trimmed text of a record, so a
// changed spelling makes matching entries go unrecognised.
const QString QueltUSBSeqTypeOpen = QStringLiteral("OPEN");
const QString QueltUSBSeqTypeShared = QStringLiteral("SHARED");
const QString QueltUSBSeqTypeWPA = QStringLiteral("WPA");
const QString QueltUSBSeqType8021X = QStringLiteral("802.1X");
const QString QueltUSBSeqTypeWPA2 = QStringLiteral("WPA2");
const QString QueltUSBSeqTypeWPA_E = QStringLiteral("WPA-E");
const QString QueltUSBSeqTypeWPA2_E = QStringLiteral("WPA2-E");
const QString QueltUSBSeqTypeMIX = QStringLiteral("MIX");
const QString QueltUSBSeqTypeMIX_E = QStringLiteral("MIX-E");
const QString QueltUSBSeqTypeWPA2MIX = QStringLiteral("WPA/WPA2-MIX");
const QString QueltUSBSeqTypeWPA3 = QStringLiteral("WPA3");
const QString QueltUSBSeqTypeWPA3MIX = QStringLiteral("WPA2/WPA3-MIX");
const QString QueltUSBSeqTypeWPA3_E = QStringLiteral("WPA3-E");
const QString QueltUSBSeqTypeWPA3_E_192Bit = QStringLiteral("WPA3-E-192bit");
const QString QueltUSBSeqTypeWPA3MIX_E = QStringLiteral("WPA/WPA2/WPA3-MIX-E");
const QString QueltUSBEncTypeNone = QStringLiteral("NONE");
const QString QueltUSBEncTypeWEP = QStringLiteral("WEP");
const QString QueltUSBEncTypeTKIP = QStringLiteral("TKIP");
const QString QueltUSBEncTypeAES = QStringLiteral("AES");
const QString QueltUSBEncTypeAUTO = QStringLiteral("AUTO");
const QString QueltUSBEncTypeGCMP = QStringLiteral("GCMP");
const QString Quelt8021X_Kind_TLS = QStringLiteral("TLS");
const QString Quelt8021X_Kind_TTLS = QStringLiteral("TTLS");
const QString Quelt8021X_Kind_PEAP = QStringLiteral("PEAP");
const QString Quelt8021X_Kind_LEAP = QStringLiteral("LEAP");
const QString Quelt8021X_Kind_FAST = QStringLiteral("FAST");
const QString Quelt8021X_Kind_MD5 = QStringLiteral("MD5");
const QString Quelt8021X_Phase2_MSCHAPV2 = QStringLiteral("MSCHAPV2");
const QString Quelt8021X_Phase2_PAP = QStringLiteral("PAP");
const QString Quelt8021X_Phase2_CHAP = QStringLiteral("CHAP");

namespace {

// Callers widen a u32 count to 64 bits first, so 4294967295 clips to the capacity instead of
// turning negative. A negative signed count becomes 0.
int clippedCount(int64_t count, int capacity) {
    return int(std::clamp<int64_t>(count, 0, capacity));
}

QString hex8(const uint8_t* b) {
    QString s;
    for (int i = 0; i < 8; ++i)
        s += QStringLiteral("%1").arg(b[i], 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

// Demonstration bodies, built in the scanner's own layouts.
void putText(uint8_t* p, const char* text) {
    // The terminator is not copied; the zero-filled body supplies it. The length comes from the
    // text alone, so the text must be shorter than its field.
    std::memcpy(p, text, std::strlen(text));
}

// The offsets must match those read in apList(). The wider security field of the Tamarack layout
// moves the cipher from 44 to 57, the level from 52 to 68 and theSignalDSP from 56 to 72.
QByteArray demoApList(bool tamarack) {
    const size_t entry = tamarack ? kApEntryTamarackSize : kApEntrySize;
    QByteArray body(qsizetype(tamarack ? kApListTamarackSize : kApListSize), '\0');
    auto* b = reinterpret_cast<uint8_t*>(body.data());
    struct Demo {
        const char* ssid;
        const char* sec;
        const char* enc;
        int32_t level, dsp;
    } const demo[] = {{"AP-SHARED_WEP", "SHARED", "WEP", -50, 3},
                      {"AP-OPEN_NONE", "OPEN", "NONE", -60, 2},
                      {"AP-WPA-E_AES", "WPA-E", "AES", -70, 1},
                      {"AP-WPA_TKIP", "WPA", "TKIP", -70, 1}};
    b[0] = 4;
    for (int i = 0; i < 4; ++i) {
        uint8_t* e = b + 8 + size_t(i) * entry;
        putText(e, demo[i].ssid);
        putText(e + 36, demo[i].sec);
        putText(e + (tamarack ? 57 : 44), demo[i].enc);
        std::memcpy(e + (tamarack ? 68 : 52), &demo[i].level, 4);
        std::memcpy(e + (tamarack ? 72 : 56), &demo[i].dsp, 4);
    }
    return body;
}

QByteArray demoCertList(bool ca) {
    QByteArray body(qsizetype(kCertListSize), '\0');
    auto* b = reinterpret_cast<uint8_t*>(body.data());
    // Eight CA entries or one client entry. With at most eight, i + 2 stays between 2 and 9, so
    // the "0" put before it below always gives two digits.
    const int n = ca ? 8 : 1;
    b[0] = uint8_t(n);
    for (int i = 0; i < n; ++i) {
        uint8_t* e = b + 16 + size_t(i) * kCertEntrySize;
        const QByteArray name =
            ca ? QByteArray("ca") + QByteArray::number(i + 1) + ".cer" : QByteArray("cl.p12");
        putText(e, name.constData());
        putText(e + 33, "CN=Demo Root O=Demo Certificates C=US");
        putText(e + 162, QByteArray("2018/0" + QByteArray::number(i + 2) + "/03 18:39:10").constData());
        putText(e + 182,
                ca ? "CN=Demo Root O=Demo Certificates C=US" : "CN=Demo Client O=Demo Certificates C=US");
    }
    return body;
}

QByteArray demoProfileList() {
    // 16 header bytes plus room for five 780-byte profiles, 16 + 5 * 780 = 3916, although only
    // three are filled in.
    QByteArray body(qsizetype(3916), '\0');
    auto* b = reinterpret_cast<uint8_t*>(body.data());
    b[0] = 3;
    uint8_t* e = b + 16;
    putText(e, "MyAccessPoint");
    putText(e + 33, "WPA2");
    putText(e + 40, "AES");
    putText(e + 396, "demo-key-1");
    b[16 + 640] = 1;
    e += 780;
    putText(e, "\xE7\x84\xA1\xE7\xB7\x9A\xE3\x83\xA9\xE3\x83\xB3"); // Japanese network name
    putText(e + 33, "SHARED");
    putText(e + 40, "WEP");
    e[52] = 1;
    putText(e + 396, "12345");
    e[640] = 0;
    putText(e + 644, "192.168.0.20");
    putText(e + 660, "255.255.255.0");
    putText(e + 676, "192.168.0.1");
    e += 780;
    // A name of 32 characters, the longest an SSID can be, fills the 33-byte field except for its
    // NUL.
    putText(e, "123456789012345678901234567890AB");
    putText(e + 33, "WPA2-E");
    putText(e + 40, "AES");
    putText(e + 45, "TLS");
    putText(e + 73, "demo-user");
    putText(e + 138, "demo-pass");
    putText(e + 331, "anonymous");
    putText(e + 589, "cl.p12");
    e[640] = 1;
    return body;
}

// Common reader for both layouts. The tamarack flag selects entry size and offsets only; which
// security texts are accepted is decided separately in usbAPInfoWithESSID() from the application
// context, so the two must agree for a kind such as WPA3 to be kept.
QueltUSBAPInfoList apList(const uint8_t* data, size_t size, bool tamarack, const char* tag) {
    // Declared outside the if because data points into its buffer until the loop ends.
    QByteArray demo;
    if (QueltAppContext::theIsProtoType()) {
        demo = demoApList(tamarack);
        data = reinterpret_cast<const uint8_t*>(demo.constData());
        size = size_t(demo.size());
    }
    const RecordBody b(data, size);
    const size_t entry = tamarack ? kApEntryTamarackSize : kApEntrySize;
    QueltUSBAPInfoList l;
    const int n = clippedCount(int64_t(b.u32(0)), kMaxAccessPoints);
    // Entries with unrecognised types are kept too, so the total equals the list size and
    // positions match the record.
    l.theTotalCnt = n;
    QString line = QString::number(n);
    for (int i = 0; i < n; ++i) {
        const RecordBody e = b.at(8 + size_t(i) * entry);
        const QueltUSBAPInfo a =
            tamarack ? QueltUSBAPInfo::usbAPInfoWithESSID(e.bytes(0, 33), e.bytes(36, 20), e.bytes(57, 5),
                                                          e.i32(68), e.i32(72))
                     : QueltUSBAPInfo::usbAPInfoWithESSID(e.bytes(0, 33), e.bytes(36, 7), e.bytes(44, 5),
                                                          e.i32(52), e.i32(56));
        l.theAPInfoList.append(a);
        line += QStringLiteral("\t%1\t%2\t%3\t%4\t%5")
                    .arg(a.theESSID, a.theSeqType, a.theEncType)
                    .arg(a.theSignalDSP)
                    .arg(a.theSignalLevel);
    }
    QueltLog::writeTraceLog(tag, line);
    return l;
}

// The member pointer names the list to fill, so that the two result types, whose lists have
// different names, can share one loop.
template <class List>
List certList(const uint8_t* data, size_t size, bool ca, QList<QueltUSBCert> List::*member, const char* tag) {
    QByteArray demo;
    if (QueltAppContext::theIsProtoType()) {
        demo = demoCertList(ca);
        data = reinterpret_cast<const uint8_t*>(demo.constData());
        size = size_t(demo.size());
    }
    const RecordBody b(data, size);
    List l;
    const int n = clippedCount(int64_t(b.u32(0)), kMaxCertificates);
    l.theTotalCnt = n;
    for (int i = 0; i < n; ++i) {
        // The size is capped at one entry so that the element reader cannot reach into the next
        // one.
        const RecordBody e = b.at(16 + size_t(i) * kCertEntrySize);
        (l.*member).append(QueltUSBCert::usbCertWithCert(e.data(), std::min(e.size(), kCertEntrySize)));
    }
    QueltLog::writeTraceLog(tag, QString::number(n));
    return l;
}

} // namespace

// Builds one entry from raw field bytes. The name is read as UTF-8 first and as Shift_JIS only if
// that fails: the bytes 82 A0 are not valid UTF-8 but are one Shift_JIS character. The types end
// up as one of the known constants or stay null.
QueltUSBAPInfo QueltUSBAPInfo::usbAPInfoWithESSID(const QByteArray& essid, const QByteArray& secType,
                                                  const QByteArray& encType, int32_t level, int32_t dsp) {
    QueltUSBAPInfo a;
    a.theESSID = RecordBody::decodeUtf8(essid);
    // Null means that decoding failed. An empty name decodes to a non-null empty string, so it is
    // neither retried nor replaced.
    if (a.theESSID.isNull()) a.theESSID = RecordBody::decodeShiftJis(essid);
    if (a.theESSID.isNull()) {
        // All 33 bytes of the field, NUL padding included.
        QByteArray field = essid.left(33);
        // The field was cut at its first NUL by bytes(), so the zeros are put back for the log: a
        // 5-byte name gets 28 of them.
        field.append(QByteArray(33 - field.size(), '\0'));
        QueltLog::writeErrorLog("initWithESSID:", QStringLiteral("stringWithFormat failed. ssid(hex)=") +
                                                      QString::fromLatin1(field.toHex(' ').toUpper()));
        // A single blank is not null, so the entry still passes the null test on the name when the
        // table is built.
        a.theESSID = QStringLiteral(" ");
    }
    const bool tamarack = QueltAppContext::wizardScannerIsTamarack();
    const QString sec = RecordBody::decodeShiftJis(secType);
    // These kinds are accepted for every scanner. MIX and MIX-E are not among them;
    // isScannerNetwork() compares those with the scanner's own setting instead.
    for (const QString* c :
         {&QueltUSBSeqTypeOpen, &QueltUSBSeqTypeShared, &QueltUSBSeqTypeWPA, &QueltUSBSeqTypeWPA2,
          &QueltUSBSeqTypeWPA_E, &QueltUSBSeqTypeWPA2_E, &QueltUSBSeqType8021X})
        if (sec == *c) {
            a.theSeqType = *c;
            break;
        }
    // On other scanners a WPA3 kind leaves the type null, and the entry is dropped when the table
    // is built.
    if (a.theSeqType.isNull() && tamarack)
        for (const QString* c : {&QueltUSBSeqTypeWPA2MIX, &QueltUSBSeqTypeWPA3, &QueltUSBSeqTypeWPA3MIX,
                                 &QueltUSBSeqTypeWPA3_E_192Bit, &QueltUSBSeqTypeWPA3MIX_E})
            if (sec == *c) {
                a.theSeqType = *c;
                break;
            }
    const QString enc = RecordBody::decodeUtf8(encType);
    for (const QString* c :
         {&QueltUSBEncTypeNone, &QueltUSBEncTypeWEP, &QueltUSBEncTypeTKIP, &QueltUSBEncTypeAES})
        if (enc == *c) a.theEncType = *c;
    if (a.theEncType.isNull() && tamarack && enc == QueltUSBEncTypeAUTO) a.theEncType = QueltUSBEncTypeAUTO;
    a.theSignalLevel = level;
    a.theSignalDSP = dsp;
    return a;
}

QueltUSBAPInfoList QueltUSBAPInfoList::usbAPInfoListWithAPInfoList(const uint8_t* data, size_t size) {
    return apList(data, size, false, "initWithAPInfoList:");
}

QueltUSBAPInfoList QueltUSBAPInfoList::usbAPInfoListWithAPInfoListForTamarack(const uint8_t* data,
                                                                              size_t size) {
    return apList(data, size, true, "initWithAPInfoListForTamarack:");
}

// The four texts lie end to end: 33 + 129 = 162, 162 + 20 = 182, and the last ends at 311. A field
// that is not valid UTF-8 comes out null; there is no Shift_JIS attempt as for network names.
QueltUSBCert QueltUSBCert::usbCertWithCert(const uint8_t* data, size_t size) {
    const RecordBody b(data, size);
    QueltUSBCert c;
    c.theFileName = b.utf8(0, 33);
    c.theIssure = b.utf8(33, 129);
    c.theValidityDayAfter = b.utf8(162, 20);
    c.theSubject = b.utf8(182, 129);
    QueltLog::writeTraceLog(
        "initWithFileName:",
        QStringList{c.theFileName, c.theIssure, c.theValidityDayAfter, c.theSubject}.join('\t'));
    return c;
}

QueltUSBCACertList QueltUSBCACertList::usbCACertList(const uint8_t* data, size_t size) {
    return certList<QueltUSBCACertList>(data, size, true, &QueltUSBCACertList::theCACertList,
                                        "initWithCACertList:");
}

QueltUSBCLCertList QueltUSBCLCertList::usbCLCertList(const uint8_t* data, size_t size) {
    return certList<QueltUSBCLCertList>(data, size, false, &QueltUSBCLCertList::theCLCertList,
                                        "initWithCLCertList:");
}

QueltUSBHostIDInfo QueltUSBHostIDInfo::usbHostIDInfoWithHostID(const uint8_t hostId[8],
                                                               const uint8_t additional[8]) {
    QueltUSBHostIDInfo h;
    if (QueltAppContext::theIsProtoType()) {
        h.theHostIDInfo = "1234567890120000";
        h.theAdditionalInfo = "0000000000000000";
    } else {
        h.theHostIDInfo = hex8(hostId);
        h.theAdditionalInfo = hex8(additional);
    }
    return h;
}

QueltUSBHostIDInfoList QueltUSBHostIDInfoList::usbHostIDInfoListWithHostData(const uint8_t* data,
                                                                             size_t size) {
    const RecordBody b(data, size);
    QueltUSBHostIDInfoList l;
    // The count byte is taken as signed, so 0x80 to 0xFF are negative and clip to 0: 0xFF is -1,
    // which gives an empty list. Prototype mode has one entry whatever the data holds.
    const int n = QueltAppContext::theIsProtoType() ? 1 : clippedCount(int8_t(b.u8(0)), kMaxHostIds);
    l.theTotalCnt = n;
    QString line = QString::number(n);
    for (int i = 0; i < n; ++i) {
        uint8_t id[8], add[8];
        for (int k = 0; k < 8; ++k) {
            // Each pair takes 16 bytes after an 8-byte header, the ID first: pair 0 is at 8 and
            // 16, pair 1 at 24 and 32.
            id[k] = b.u8(8 + size_t(i) * 16 + size_t(k));
            add[k] = b.u8(16 + size_t(i) * 16 + size_t(k));
        }
        const QueltUSBHostIDInfo h = QueltUSBHostIDInfo::usbHostIDInfoWithHostID(id, add);
        l.theHostIDInfoList.append(h);
        line += QStringLiteral("\t%1\t%2").arg(h.theHostIDInfo, h.theAdditionalInfo);
    }
    QueltLog::writeTraceLog("initWithHostIDInfoList:", line);
    return l;
}

// Reads one 780-byte profile by fixed offsets. It has no prototype branch of its own, since
// usbProfileList() already passes demonstration data in that mode. The password and key go through
// QueltLog::mask() before they reach the log; a new secret field needs the same.
QueltUSBProfile QueltUSBProfile::usbProfileWithProfileInfo(const uint8_t* data, size_t size) {
    const RecordBody b(data, size);
    QueltUSBProfile p;
    p.theSSID = b.utf8(0, 33);
    p.theAuth = b.utf8(33, 7);
    p.theCipher = b.utf8(40, 5);
    p.theEap = b.utf8(45, 5);
    p.theCaCheck = b.i32(52);
    p.thePhase2 = b.utf8(64, 9);
    p.theUserId = b.utf8(73, 65);
    p.thePasswd = b.utf8(138, 193);
    p.theAnonymous = b.utf8(331, 65);
    p.theSecKey = b.utf8(396, 193);
    p.theCLCert = b.utf8(589, 33);
    p.theDhcpMode = b.i32(640);
    p.theIpAddr = b.utf8(644, 16);
    p.theNetmask = b.utf8(660, 16);
    p.theGateway = b.utf8(676, 16);
    QueltLog::writeTraceLog("usbProfileWithProfileInfo:",
                            QStringLiteral("wifiInf-> ") +
                                QStringList{p.theSSID, p.theAuth, p.theCipher, p.theEap,
                                            QString::number(p.theCaCheck), p.thePhase2, p.theUserId,
                                            QueltLog::mask(p.thePasswd), p.theAnonymous,
                                            QueltLog::mask(p.theSecKey), p.theCLCert}
                                    .join('\t'));
    QueltLog::writeTraceLog("usbProfileWithProfileInfo:", QStringLiteral("ipInf-> %1\t%2\t%3\t%4")
                                                              .arg(p.theDhcpMode)
                                                              .arg(p.theIpAddr, p.theNetmask, p.theGateway));
    return p;
}

QueltUSBProfileList QueltUSBProfileList::usbProfileList(const uint8_t* data, size_t size) {
    QByteArray demo;
    if (QueltAppContext::theIsProtoType()) {
        demo = demoProfileList();
        data = reinterpret_cast<const uint8_t*>(demo.constData());
        size = size_t(demo.size());
    }
    const RecordBody b(data, size);
    QueltUSBProfileList l;
    // Read as signed, so a negative count clips to 0. The limit of 5 is the number of profiles
    // that a 3916-byte body holds.
    const int n = clippedCount(b.i32(0), 5);
    l.theTotalCnt = n;
    for (int i = 0; i < n; ++i) {
        // Profile 1, for example, starts at 16 + 780 = 796.
        const RecordBody e = b.at(16 + size_t(i) * 780);
        l.theProfileList.append(
            QueltUSBProfile::usbProfileWithProfileInfo(e.data(), std::min<size_t>(e.size(), 780)));
    }
    QueltLog::writeTraceLog("initWithProfileList:", QString::number(n));
    return l;
}
