// The security values sent to a scanner of functional version 3, and to an older one.
#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltGlobal.h"
#include "wifitool/QueltWindowUty.h"

#include <gtest/gtest.h>

namespace {

class WindowUty : public ::testing::Test {
protected:
    void TearDown() override {
        QueltGlobal::shared().resetForTests();
        QueltAppContext::reset();
    }
    static void version(const char* v) {
        QueltUSBFunctionalVL vl;
        vl.theFunctionalVL = QString::fromLatin1(v);
        QueltGlobal::shared().theUSBFunctionalVL.set(vl);
    }
};

TEST_F(WindowUty, SecurityAndCipherSentByVersionAndFamily) {
    struct Case {
        const char* version; // null: none read
        const char* device;
        const char* sec;
        const char* enc;
        const char* sentSec;
        const char* sentEnc;
    } cases[] = {
        {"02.01", "Quvindra Robin", "WPA2", "TKIP", "MIX", "AUTO"},
        {"02.01", "Quvindra Harrier", "WPA2", "TKIP", "WPA/WPA2-MIX", "AUTO"},
        {"02.01", "Quvindra Robin", "WPA2", "AES", "WPA2", "AES"},
        {"02.01", "Quvindra Robin", "WPA", "AES", "MIX", "AES"},
        {"02.01", "Quvindra Robin", "WPA-E", "TKIP", "MIX-E", "AUTO"},
        {"02.01", "Quvindra Robin", "WPA2-E", "AUTO", "MIX-E", "AUTO"},
        {"02.01", "Quvindra Robin", "WPA3-E-192bit", "AES", "WPA3-E-192bit", "GCMP"},
        {"02.01", "Quvindra Robin", "SHARED", "WEP", "SHARED", "WEP"},
        {"02.01", "Quvindra Robin", "OPEN", "NONE", "OPEN", "NONE"},
        // A Raven reports version 2 but counts as older elsewhere; the values sent follow the
        // version it reports.
        {"02.01", "Quvindra Raven", "WPA", "TKIP", "MIX", "AUTO"},
        {"01.03", "Quvindra Robin", "WPA2", "TKIP", "WPA2", "TKIP"},
        {nullptr, "Quvindra Robin", "WPA", "TKIP", "WPA", "TKIP"},
    };
    for (const Case& c : cases) {
        QueltGlobal::shared().resetForTests();
        if (c.version) version(c.version);
        const QString device = QString::fromLatin1(c.device);
        QueltAppContext::setUsbDeviceNameSource([device] { return device; });
        const QString sec = QString::fromLatin1(c.sec), enc = QString::fromLatin1(c.enc);
        const std::string what =
            std::string(c.version ? c.version : "none") + " " + c.device + " " + c.sec + "/" + c.enc;
        EXPECT_EQ(QueltWindowUty::transSec(sec, enc), QString::fromLatin1(c.sentSec)) << what;
        EXPECT_EQ(QueltWindowUty::transEnc(sec, enc), QString::fromLatin1(c.sentEnc)) << what;
    }
}

} // namespace
