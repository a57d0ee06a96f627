// The access-point table of the Wi-Fi page from the scanner's list and its settings.
#include "wifitool/QueltAppContext.h"
#include "wifitool/QueltWLANApInfoList.h"

#include <gtest/gtest.h>

namespace {

QueltUSBAPInfo ap(const char* ssid, const char* sec, const char* enc, int64_t level) {
    QueltUSBAPInfo e;
    e.theESSID = QString::fromLatin1(ssid);
    e.theSeqType = sec ? QString::fromLatin1(sec) : QString();
    e.theEncType = QString::fromLatin1(enc);
    e.theSignalLevel = level;
    e.theSignalDSP = 3;
    return e;
}

QueltUSBAPInfoList listOf(std::initializer_list<QueltUSBAPInfo> entries) {
    QueltUSBAPInfoList list;
    list.theAPInfoList = entries;
    list.theTotalCnt = list.theAPInfoList.size();
    return list;
}

QueltUSBScannerInfo setTo(const char* ssid, const char* sec, const char* enc) {
    QueltUSBScannerInfo s;
    s.theSSID = QString::fromLatin1(ssid);
    s.theAuth = QString::fromLatin1(sec);
    s.theCipher = QString::fromLatin1(enc);
    return s;
}

class WLANApTable : public ::testing::Test {
protected:
    void TearDown() override { QueltAppContext::reset(); }
};

TEST_F(WLANApTable, TheScannersNetworkIsFoundByItsKindsOfSecurity) {
    struct Case {
        const char* sec;
        const char* enc;
        const char* apSec;
        const char* apEnc;
        bool found;
    } cases[] = {
        {"MIX", "AUTO", "WPA2", "AES", true},    {"MIX", "AUTO", "WPA", "TKIP", true},
        {"WPA2", "AUTO", "WPA2", "AES", true},   {"WPA2", "AUTO", "WPA", "AES", false},
        {"MIX-E", "AES", "WPA2-E", "AES", true}, {"MIX", "TKIP", "WPA2", "AES", false},
        {"WPA2", "AES", "WPA2", "AES", true},    {"SHARED", "WEP", "OPEN", "WEP", true},
        {"OPEN", "NONE", "OPEN", "NONE", true},  {"WPA3", "AUTO", "WPA3", "AUTO", false},
    };
    for (const Case& c : cases) {
        const auto t = QueltWLANApInfoList::WLANApInfoListWithUSBAPInfo(
            listOf({ap("Other", "WPA2", "AES", -40), ap("Office", c.apSec, c.apEnc, -60)}),
            setTo("Office", c.sec, c.enc));
        const std::string what = std::string(c.sec) + "/" + c.enc + " against " + c.apSec + "/" + c.apEnc;
        if (c.found) {
            EXPECT_EQ(t.theSettingApIndex, 1) << what;
            EXPECT_EQ(t.theCount(), 3) << what;
        } else {
            // Not seen: a row of its own before the hand-entry row.
            ASSERT_EQ(t.theCount(), 4) << what;
            EXPECT_EQ(t.theSettingApIndex, 2) << what;
            EXPECT_EQ(t.objectAtIndex(2)->theUSBAPInfoListIndex, QueltWLANApInfo::kConfiguredRow) << what;
            EXPECT_EQ(t.objectAtIndex(2)->theSignalLevel, -80) << what;
        }
        EXPECT_EQ(t.objectAtIndex(t.theCount() - 1)->theUSBAPInfoListIndex, QueltWLANApInfo::kManualRow)
            << what;
        EXPECT_EQ(t.theTopSignalApIndex, 0) << what;
    }
}

TEST_F(WLANApTable, StrongestRowAndSkippedEntriesCountInRows) {
    // Nothing above -80 dBm: the first row stays the strongest; the first of equals wins.
    auto t = QueltWLANApInfoList::WLANApInfoListWithUSBAPInfo(
        listOf({ap("A", "WPA2", "AES", -85), ap("B", "WPA2", "AES", -80)}), QueltUSBScannerInfo());
    EXPECT_EQ(t.theTopSignalApIndex, 0);
    EXPECT_EQ(t.theSelectApIndex, 0);
    EXPECT_EQ(t.theSettingApIndex, -1);
    EXPECT_EQ(t.theCount(), 3);

    // An entry without a security type is left out: the row numbers name rows of the table, the
    // list index the scanner's entry.
    t = QueltWLANApInfoList::WLANApInfoListWithUSBAPInfo(
        listOf({ap("Broken", nullptr, "AES", -30), ap("A", "WPA2", "AES", -70), ap("B", "WPA2", "AES", -50),
                ap("B", "WPA2", "AES", -50)}),
        setTo("B", "WPA2", "AES"));
    ASSERT_EQ(t.theCount(), 4);
    EXPECT_EQ(t.theTopSignalApIndex, 1);
    EXPECT_EQ(t.theSelectApIndex, 1);
    EXPECT_EQ(t.theSettingApIndex, 1);
    EXPECT_EQ(t.objectAtIndex(1)->theESSID, "B");
    EXPECT_EQ(t.objectAtIndex(1)->theUSBAPInfoListIndex, 2);
    EXPECT_EQ(t.objectAtIndex(4), nullptr);
}

TEST_F(WLANApTable, FromFunctionalVersionThreeOnlyTheHawthornFamilyIsCompared) {
    QueltAppContext::setFuncVersionTest([](int) { return true; });
    QString name = QStringLiteral("Quvindra Falcon");
    QueltAppContext::setUsbDeviceNameSource([&name] { return name; });
    const auto list = listOf({ap("Office", "WPA2", "AES", -60)});
    auto t = QueltWLANApInfoList::WLANApInfoListWithUSBAPInfo(list, setTo("Office", "WPA2", "AES"));
    EXPECT_EQ(t.theSettingApIndex, -1);
    EXPECT_EQ(t.theCount(), 2);
    name = QStringLiteral("Quvindra Plover");
    t = QueltWLANApInfoList::WLANApInfoListWithUSBAPInfo(list, setTo("Office", "WPA2", "AES"));
    EXPECT_EQ(t.theSettingApIndex, 0);
}

} // namespace
