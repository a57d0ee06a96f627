#pragma once

// Helpers of the tool's windows that the communication layer shares: the security type and the
// cipher a scanner of functional version 3 takes for what the user chose.

#include <QString>

class QueltWindowUty {
public:
    QueltWindowUty() = delete;

    // The security type to send: on a scanner that reports functional version 3, WPA and a WPA2
    // without AES become the mixed kind ("WPA/WPA2-MIX" on the Tamarack family), and likewise for
    // the enterprise kinds; older scanners take the choice as it is.
    static QString transSec(const QString& secType, const QString& encType);
    // The cipher to send: on a scanner of functional version 3 the WPA kinds keep AES and take any
    // other cipher as AUTO, WPA3 192-bit enterprise with AES takes GCMP; else the cipher as it is.
    static QString transEnc(const QString& secType, const QString& encType);
};
