#pragma once

// The common pattern of the scanner interface's operations: the choice of USB or the network by
// the scanner in use, the test for an attached USB scanner, the log lines and the time-outs.

#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltLog.h"
#include "wifitool/QueltNet.h"
#include "wifitool/QueltUSB.h"
#include "wifitool/QueltUSBDriver.h"

#include <qv/Clock.h>

#include <QString>

#include <functional>

namespace scnif {

enum class Link { None, Usb, Net };

inline Link link() {
    switch (QueltAppContext::theConnectStatus()) {
    case 1:
        return Link::Usb;
    case 2:
        return Link::Net;
    default:
        return Link::None;
    }
}

inline QueltGlobal& g() {
    return QueltGlobal::shared();
}

// A USB scanner can be reached: one is attached, or the prototype mode answers for it.
inline bool usbReachable() {
    return QueltUSBDriver::sharedInstance().theHasFound() || QueltAppContext::theIsProtoType();
}

// The refreshed last USB error, answered when no scanner is attached.
inline int64_t lastUsbError() {
    QueltUSB::Usb_GetLastUSBError();
    return g().theLastUsbError.load();
}

inline double usbTimeout() {
    return double(QueltAppContext::theUsbTimeout_s());
}
inline double netTimeout() {
    return double(QueltAppContext::theNetTimeout_s());
}
inline double authTimeout() {
    return double(QueltAppContext::the8021XAuthTimeout_s());
}
inline double netDisconnectTimeout() {
    return double(QueltAppContext::theNetDisConnectTimeout_s());
}

// The waits run on the process's clock, so that tests can move it.
inline double now() {
    return qv::Clock::shared()->now();
}
inline void sleepOneSecond() {
    qv::Clock::shared()->sleepMillis(1000);
}

inline void error(const char* title, const QString& text) {
    QueltLog::writeErrorLog(QString::fromLatin1(title), text);
}
inline void trace(const char* title, const QString& text) {
    QueltLog::writeTraceLog(QString::fromLatin1(title), text);
}
inline QString ret(int64_t r) {
    return QString::asprintf("ret=%lld", static_cast<long long>(r));
}
inline QString retHex(int64_t r) {
    return QString::asprintf("ret=0x%llx", static_cast<unsigned long long>(r));
}
inline QString yesNo(bool on) {
    return on ? QStringLiteral("YES") : QStringLiteral("NO");
}
// Twenty '*' for a password whose length must not show either.
inline QString hiddenPassword() {
    return QString(20, QLatin1Char('*'));
}

// One row of the interface's table.
struct Row {
    std::function<int64_t()> usb; // none: nothing is sent over USB (result 0)
    std::function<int64_t()> net; // none: nothing is sent over the network (result 0)
    bool callLine = true;         // "CALL USB FUNCTION" / "CALL NET FUNCTION"
    bool retLine = true;          // "ret=%d" for a result other than 0
    bool attachTest = true;       // over USB, no traffic without an attached scanner
    bool logWhenAbsent = true;    // the trace line also when the connection has no exchange
    bool spacedRet = false;       // the result lines read "ret = %d"
    bool hexRet = false;          // the result lines read "ret=0x%x"
    // The trace line for the result; none: "ret=%d"; a null text: no trace line.
    std::function<QString(int64_t)> traceLine;
};

inline int64_t perform(const char* title, const Row& row) {
    const Link l = link();
    if (l == Link::None) return 0;
    int64_t r = 0;
    if (l == Link::Usb) {
        if (!row.usb) {
            if (!row.logWhenAbsent) return 0;
        } else if (row.attachTest && !usbReachable()) {
            r = lastUsbError();
        } else {
            if (row.callLine) error(title, QStringLiteral("CALL USB FUNCTION"));
            r = row.usb();
        }
    } else {
        if (!row.net) {
            if (!row.logWhenAbsent) return 0;
        } else {
            if (row.callLine) error(title, QStringLiteral("CALL NET FUNCTION"));
            r = row.net();
        }
    }
    const QString plain = row.hexRet      ? retHex(r)
                          : row.spacedRet ? QString::asprintf("ret = %lld", static_cast<long long>(r))
                                          : ret(r);
    if (r != 0 && row.retLine) error(title, plain);
    const QString line = row.traceLine ? row.traceLine(r) : plain;
    if (!line.isNull()) trace(title, line);
    return r;
}

} // namespace scnif
