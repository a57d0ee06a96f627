#pragma once

// The facts of the running tool that every layer of the scanner communication reads: the log level
// and the prototype flag from the tool's settings file, the functional-version test and the name of
// the scanner the tool works with. The application controller sets them at start-up; until then the
// log level is 0 (nothing written), prototype mode is off, no scanner is chosen and every
// functional-version test fails.

#include <QString>

#include <cstdint>
#include <functional>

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

    // Restores the start-up state (tests).
    static void reset();
};
