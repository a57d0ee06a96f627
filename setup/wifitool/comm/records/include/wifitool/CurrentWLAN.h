#pragma once

// This computer's own Wi-Fi as the set-up pages offer it to the scanner: the network it has joined
// (name, security type and cipher in the scanner's spellings, BSSID) and, on request, that
// network's passphrase as NetworkManager keeps it. Every failed read leaves its position in
// theErrorPos and answers false. The passphrase lives in memory only; nothing here logs or stores
// it. One object per question, used by one thread at a time.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

class CurrentWLAN {
public:
    // Where a read stopped.
    enum ErrorPos : int64_t {
        kAlreadyRead = 1,
        kNoInterface = 10,
        kNoInterfaceObject = 20,
        kPowerOff = 30,
        kNotJoined = 40,
        kUnsupportedSecurity = 60,
        kPassphraseNotReady = 100,
        kScanFailed = 130,
        kNotAmongScanned = 140,
        kNoPassword = 160,
        kEmptyPassword = 170,
    };

    // The joined network's name, security and cipher, and its BSSID when known.
    bool getCurrentWLANInfo();
    // The same with the security table of the Plover's set-up: WPA/WPA2 mixed reads "MIX"/"AUTO".
    bool getCurrentWLANInfoForPloverSetUp();
    // The passphrase of the network read before (an open network's is empty).
    bool getCurrentWLANPass();
    // The BSSID from the system's Wi-Fi tool; null, as there is none here.
    QString getBssidByCommand();

    // A tool's output without its leading and trailing line breaks; null for a tool that is not
    // there.
    static QString getOsInfoByCommand(const QString& path, const QStringList& arguments);
    // The other platform's system version: "Unknown" and 0 here.
    static QString getSystemProductVersion();
    static int64_t getOSProductVersion();
    // Whether the tool may see network names: always here.
    static bool checkIsHasLocationPermission();

    int64_t theErrorPos() const { return m_errorPos; }
    const QString& theSsidStr() const { return m_ssid; }
    const QString& theSecType() const { return m_sec; }
    const QString& theEncType() const { return m_enc; }
    const QString& thePassphrase() const { return m_passphrase; }
    const QString& theBssid() const { return m_bssid; }
    // The reason of the last scan or passphrase failure (empty: none).
    const QString& theErr() const { return m_err; }
    void setTheErr(const QString& err) { m_err = err; }
    // Forgets the passphrase, once it was sent.
    void clearPassphrase();

private:
    bool readInfo(bool forPloverSetUp);

    int64_t m_errorPos = 0;
    bool m_interface = false;
    QByteArray m_ssidBytes;
    QString m_ssid, m_sec, m_enc, m_passphrase, m_bssid, m_err;
};
