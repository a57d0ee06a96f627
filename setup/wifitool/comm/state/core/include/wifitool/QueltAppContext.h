#pragma once

// The facts of the running tool that every layer of the scanner communication reads: the log level
// and the prototype flag from the tool's settings file, the functional-version test and the name of
// the scanner the tool works with. The application controller sets them at start-up; until then the
// log level is 0 (nothing written), prototype mode is off, no scanner is chosen and every
// functional-version test fails.

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

class QueltCustomBase;

class QueltAppContext {
public:
    // "LogLevel" of the settings file: lines of a level above it are not written.
    static int64_t theLogLevel();
    static void setTheLogLevel(int64_t level);
    // "ProtoType" of the settings file: no scanner is contacted, records take demonstration values.
    static bool theIsProtoType();
    static void setTheIsProtoType(bool on);

    // The scanner reported the joined access point's security as low.
    static bool theIsAPSecurityLow();
    static void setTheIsAPSecurityLow(bool on);

    // The connected Robin runs the BCP firmware.
    static bool theIsROBINBCPFirm();
    static void setIsROBINBCPFirm(bool on);

    // The kind of certificate the user handles on the certificate pages: 0 = client certificate,
    // 2 = certificate-authority certificate (0 until a page sets it).
    static int64_t theCertKind();
    static void setTheCertKind(int64_t kind);

    // YES when the scanner's functional version is not below the index's entry of
    // "01.01" ... "03.03" (index 0-7).
    static bool isSupportFuncVersion(int index);
    static void setFuncVersionTest(std::function<bool(int)> test);

    // The name of the scanner chosen for the wizard on USB (null when none).
    static QString get_UsbDeviceName4Wiz();
    static void setUsbDeviceNameSource(std::function<QString()> source);

    // Model questions on a device name.
    static bool isSupportForHawthorn(const QString& name);
    static bool isSupportBrackenSerials(const QString& name);
    static bool isSupportForTamarack(const QString& name);
    static bool isSupportForRaven(const QString& name);
    // The Tamarack family for the scanner of the wizard.
    static bool wizardScannerIsTamarack() { return isSupportForTamarack(get_UsbDeviceName4Wiz()); }

    // --- the scanner in use and the waits of its exchanges

    // The time-outs of the tool's settings file, in whole seconds (0 until the controller reads
    // them): USB exchanges, network exchanges, IEEE 802.1X authentication, the network certificate
    // list, exchanges after which the scanner may drop the link, network possession, the wait for an
    // address obtained by DHCP.
    // The scanner in use: 0 none chosen, 1 over USB, 2 over the network.
    static int64_t theConnectStatus();
    static void setTheConnectStatus(int64_t value);
    // USB possessions completed in this run.
    static int64_t theConnectCount();
    static void setTheConnectCount(int64_t value);
    static int64_t theUsbTimeout_s();
    static void setTheUsbTimeout_s(int64_t value);
    static int64_t theNetTimeout_s();
    static void setTheNetTimeout_s(int64_t value);
    static int64_t the8021XAuthTimeout_s();
    static void setThe8021XAuthTimeout_s(int64_t value);
    static int64_t theNetCertificatelistTimeout_s();
    static void setTheNetCertificatelistTimeout_s(int64_t value);
    static int64_t theNetDisConnectTimeout_s();
    static void setTheNetDisConnectTimeout_s(int64_t value);
    static int64_t theNetSerachTimeout_s();
    static void setTheNetSerachTimeout_s(int64_t value);
    static int64_t theIPWait_s();
    static void setTheIPWait_s(int64_t value);
    // How long a WPS registration may take.
    static int64_t theWpsTimeout_s();
    static void setTheWpsTimeout_s(int64_t value);
    // The whole settings file, for the keys the pages read themselves (empty until it is read).
    static QVariantMap thePList();
    static void setThePList(const QVariantMap& plist);
    // The device-check code the start loop showed last (0: none).
    static int64_t theTempResultCode();
    static void setTheTempResultCode(int64_t value);
    // A network possession holds the scanner.
    static bool theIsNetConnect();
    static void setTheIsNetConnect(bool on);
    // The next re-read takes possession and reads the configuration.
    static bool theIsNeedGetDeviceInfo();
    static void setTheIsNeedGetDeviceInfo(bool on);
    static bool theIsConfigFixMode();
    static void setTheIsConfigFixMode(bool on);
    // The tool runs as the wizard of one device type.
    static bool theIsWizMode();
    static void setTheIsWizMode(bool on);

    // The ping after a scanner joined a network: its address, the requests of the first and the
    // second round with their intervals (tenths of a second), and whether the last round was
    // answered.
    static QString theIPaddress4ICMP();
    static void setTheIPaddress4ICMP(const QString& address);
    static int64_t theIcmp1Count();
    static int64_t theIcmp1Interval();
    static int64_t theIcmp2Count();
    static int64_t theIcmp2Interval();
    static void setIcmpRounds(int64_t count1, int64_t interval1, int64_t count2, int64_t interval2);
    static bool theIsGetICMPresponse();
    static void setTheIsGetICMPresponse(bool on);

    // --- what the pages hand to the operation that runs

    // The own object of the page whose operation runs (none until a page sets one).
    static std::shared_ptr<QueltCustomBase> theTempCustomBase();
    static void setTheTempCustomBase(std::shared_ptr<QueltCustomBase> custom);
    // The IEEE 802.1X input sheet started the access-point setting; the setting clears it.
    static bool theIsFrom8021XInput();
    static void setTheIsFrom8021XInput(bool on);
    // A Wi-Fi setting was sent during this visit of a page; the pages clear it when they open.
    static bool theIsNetFirstCom();
    static void setTheIsNetFirstCom(bool on);

    // The certificate file the certificate pages chose, and its password (kept in memory only).
    static QString theCertFilePath();
    static void setTheCertFilePath(const QString& path);
    static QString theCertPassword();
    static void setTheCertPassword(const QString& password);
    // This computer's host identifier and its additional part, 16 hexadecimal digits each (null
    // when the wizard's settings hold none; a part of another form is not kept).
    static QString thePCHostID();
    static QString thePCHostID_Add();
    static void setThePCHostID(const QString& hostId, const QString& additional);

    // The name of the Plover's set-up network this computer joined last (null: none), so that it
    // can leave it again.
    static QString gStrPloverSSID();
    static void setGStrPloverSSID(const QString& ssid);

    // Prototype mode: the registration mode a replaced host id left (2), set back to 1 by a restore.
    static int64_t theProto_WifiPcMode();
    static void setTheProto_WifiPcMode(int64_t value);

    // Restores the start-up state (tests).
    static void reset();
};
