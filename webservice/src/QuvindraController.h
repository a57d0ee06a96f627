#pragma once

// The service's side of the link to the scan daemon: reserve, scan and release, each one event to
// the daemon answered with the daemon's return code.

#include <QtGlobal>

namespace qv::websdk {

class QuvindraController {
public:
    static constexpr int kLinkFailed = 153;
    enum Command : qint32 { Reserve = 0x100, Release = 0x200, Scan = 0x300, EScan = 0x310 };
    enum ErrorKind {
        NoError = 0,
        NotRunning = 1000,
        ReserveFailed = 1001,
        ReleaseFailed = 1002,
        ScanFailed = 1003
    };

    static bool isQuvindraLaunched();
    // The daemon's answer, or 153 when the exchange failed.
    static qint32 sendQVAssociatedAPPParamToQVDazu(qint32 command, qint32 second);
    static int getQuvindraReturnValue(int theErr, int replyValue);
    static int scan(bool eScan, int scanningSide);
    // A bound on each request, so a daemon that stops answering cannot hold a scan for ever.
    static void setSendTimeoutMsForTesting(int ms);
};

} // namespace qv::websdk
