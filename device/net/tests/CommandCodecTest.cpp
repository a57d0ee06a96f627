// Application-port and control telegram codecs, and the reply parsers over a mutated corpus.
#include "QvSvcPCWIFI/AppTelegrams.h"
#include "QvSvcPCWIFI/Bytes.h"
#include "QvSvcPCWIFI/ControlCommands.h"
#include "QvSvcPCWIFI/Defaults.h"
#include "QvSvcPCWIFI/LogManager.h"
#include "QvSvcPCWIFI/Telegrams.h"

#include "NetTestSupport.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace qvpcwifi;

namespace {

const QString kMac = "02:11:22:33:44:55";

// Lays out what application replies have in common, big-endian: total length at 0, key code at 4,
// status at 8. `size` must be at least 12 for these writes, and the rest stays zero for the test
// to fill.
QByteArray replyHeader(int size, uint32_t key, int32_t status) {
    QByteArray r(size, '\0');
    putBE32(reinterpret_cast<uint8_t*>(r.data()), uint32_t(size));
    putBE32(reinterpret_cast<uint8_t*>(r.data()) + 4, key);
    putBE32(reinterpret_cast<uint8_t*>(r.data()) + 8, uint32_t(status));
    return r;
}
// Two overloads, chosen by constness: the const one reads without detaching, the other gives
// writable bytes. The pointer lives only as long as the byte array, so a temporary passed in is
// usable until the end of the full expression.
const uint8_t* u8(const QByteArray& b) {
    return reinterpret_cast<const uint8_t*>(b.constData());
}
uint8_t* u8(QByteArray& b) {
    return reinterpret_cast<uint8_t*>(b.data());
}
// The command block starts at 48 inside the 64-byte header, and its real length is the word at 32.
// Cutting by that length checks the word as well, as a wrong one gives a shorter or longer block.
QByteArray cdbOf(const QvSvcPCWIFIControlTelegram& t) {
    return t.telegram.mid(48, int(getBE32(u8(t.telegram) + 32)));
}
// Whatever follows the 64-byte header is data sent to the scanner; a command without such data
// gives an empty array.
QByteArray writeOf(const QvSvcPCWIFIControlTelegram& t) {
    return t.telegram.mid(64);
}

// Tests start with \"VENS\" as the connected key, a known PC address, no overrides and a silent
// system log. The parsers compare a reply's key with g_connectKeyCode, so replies built with
// \"VENS\" pass and \"qvNR\" stands for a foreign scanner.
class PCW(CommandCodec) : public ::testing::Test {
protected:
    void SetUp() override {
        g_connectKeyCode = kKeyCodeVENS;
        QvSvcPCWIFIDefaults::setOverrides({});
        nettest::injectPc("192.168.0.10");
        qvpcwifi::setSystemLogSink([](const QString&) {});
    }
    void TearDown() override {
        QvSvcPCWIFIHostInfo::setInterfaceProvider(nullptr);
        qvpcwifi::setSystemLogSink(nullptr);
    }
};

} // namespace

// Checks the Wi-Fi status reply from raw bytes to record to result code, then the same path for
// device information.
TEST_F(PCW(CommandCodec), WifiStatusAndDeviceInformation) {
    struct Case {
        uint32_t key;
        int32_t status;
        uint32_t code;
        uint8_t level;
        int process;
        uint32_t result;
    };
    // Code 2 becomes level 1 and code 16 stays 16. Code 4 or a failed status becomes level 255,
    // which resultForRecord turns into a scanner error. The row with the foreign key ends with
    // process code 7, so its level and result are not compared.
    const std::vector<Case> cases = {
        {kKeyCodeVENS, 0, 2, 1, 0, 0},
        {kKeyCodeVENS, 0, 4, 255, 0, kResultScannerError},
        {kKeyCodeVENS, -1, 2, 255, 0, kResultScannerError},
        {kKeyCodeQvNR, 0, 2, 0, 7, 0},
        {kKeyCodeVENS, 0, 16, 16, 0, 0},
    };
    for (const auto& c : cases) {
        QByteArray r = replyHeader(32, c.key, c.status);
        putBE32(u8(r) + 16, c.code);
        // 0xA0 has bits 0x80 and 0x20 set. The record spreads such bits over bytes of their own,
        // so record[7] is 1 for a set bit and record[8] is 0 for a clear one.
        r[22] = char(0xA0);
        r[23] = 77;
        uint8_t record[11] = {};
        EXPECT_EQ(QvSvcPCWIFITelGetWiFiStatus::fillRecord(u8(r), 32, record), c.process) << c.code;
        // The record's contents are checked only after a process code of 0; the code has to be
        // looked at before the record is used.
        if (c.process == 0) {
            EXPECT_EQ(record[4], c.level) << c.code;
            EXPECT_EQ(QvSvcPCWIFITelGetWiFiStatus::resultForRecord(record), c.result) << c.code;
            EXPECT_EQ(record[7], 1);
            EXPECT_EQ(record[8], 0);
            EXPECT_EQ(record[10], 77);
        }
    }
    // No reply at all still gives a map, with -1 under the error key.
    EXPECT_EQ(QvSvcPCWIFITelGetWiFiStatus::analyzeWiFiMode(nullptr, 0).value("GetWifiStatusErrorKey").toInt(),
              -1);
    EXPECT_EQ(
        QvSvcPCWIFITelGetWiFiStatus::createSendData(kMac).toHex(),
        QByteArray::fromHex("00000020 56454E53 00000030 00000000 0211223344550000 0000000000000000").toHex());

    QByteArray d = replyHeader(112, kKeyCodeVENS, 0);
    d[80] = char(0x90);
    uint8_t rec[70];
    // The pattern shows which bytes the copy leaves alone: rec[0] must still be 0xCC afterwards.
    std::memset(rec, 0xCC, sizeof rec);
    ASSERT_EQ(QvSvcPCWIFITelGetDeviceInfomation::analysisGetDeviceInfomation(u8(d), 112), 0);
    QvSvcPCWIFITelGetDeviceInfomation::copyToRecord(u8(d), rec);
    EXPECT_EQ(rec[0], 0xCC);
    // Byte 80 of the reply, 0x90, is split by its bits into two record bytes: 0x80 in one and 0x10
    // in the other.
    EXPECT_EQ(rec[68], 0x80);
    EXPECT_EQ(rec[69], 0x10);
    // The header still claims 112 bytes, but the length passed in is 60. The received length
    // decides, so the reply is refused.
    EXPECT_EQ(QvSvcPCWIFITelGetDeviceInfomation::analysisGetDeviceInfomation(u8(d), 60), -1);
}

// Goes through the application-port commands one after another: profile, tool command, quick mode
// and firmware. For each it checks size limits and how a status turns into a result code.
TEST_F(PCW(CommandCodec), ProfileWifiToolQuickModeAndFirmware) {
    const QByteArray internal = QvSvcPCWIFITelSetupProfileInfo::initCreateInternalData(0x1001, nullptr, 0);
    // The internal block is little-endian, unlike the telegram around it: 0x1001 comes out as 01
    // 10 00 00. With no data it is a bare 16-byte header.
    EXPECT_EQ(internal.toHex(), "01100000000000000000000000000000");
    // 262200 bytes are more than the 262144 allowed. The builder cuts the data and does not refuse
    // it, and the length word at 32 gives the cut size.
    const QByteArray big(262200, 'x');
    const QByteArray t = QvSvcPCWIFITelSetupProfileInfo::initCreateSendData(big, kMac);
    EXPECT_EQ(t.size(), 36 + 262144);
    EXPECT_EQ(getBE32(u8(t) + 32), 262144u);

    QByteArray reply = replyHeader(40, kKeyCodeVENS, -2);
    // The payload length is at 16 and the payload itself at 20; 16 bytes from there end at 36,
    // inside the 40-byte reply.
    putBE32(u8(reply) + 16, 16);
    EXPECT_EQ(QvSvcPCWIFITelSetupProfileInfo::analyzeSetupProfileInfo(u8(reply), 40), 2);
    // A process code other than 0 settles the result by itself, so the record may be null here.
    EXPECT_EQ(QvSvcPCWIFITelSetupProfileInfo::resultFor(12, 2, nullptr), kResultAlreadyOccupied);
    // Filled with 0xAA so that the zero found at record[100] must come from the copy, which clears
    // the space beyond the payload.
    std::vector<uint8_t> record(262144, 0xAA);
    putBE32(u8(reply) + 8, 0);
    // The result sits four bytes into the payload, at 24, in little-endian order. After the copy
    // it is at record + 4.
    putLE32(u8(reply) + 20 + 4, 5);
    ASSERT_EQ(QvSvcPCWIFITelSetupProfileInfo::analyzeSetupProfileInfo(u8(reply), 40), 0);
    QvSvcPCWIFITelSetupProfileInfo::copyToRecord(u8(reply), 40, record.data());
    EXPECT_EQ(record[100], 0); // cleared
    // The same stored 5 reads differently by command: 0x1001 returns it unchanged, 12 turns it
    // into a scanner error. For 12 a stored -1 gives 8.
    EXPECT_EQ(QvSvcPCWIFITelSetupProfileInfo::resultFor(0x1001, 0, record.data()), 5u);
    EXPECT_EQ(QvSvcPCWIFITelSetupProfileInfo::resultFor(12, 0, record.data()), kResultScannerError);
    putLE32(record.data() + 4, uint32_t(-1));
    EXPECT_EQ(QvSvcPCWIFITelSetupProfileInfo::resultFor(12, 0, record.data()), 8u);
    // A length field beyond the bytes received copies only what came.
    putBE32(u8(reply) + 16, 262144);
    // Only 40 - 20 = 20 payload bytes came in, so trusting the length field would read far past
    // the reply.
    QvSvcPCWIFITelSetupProfileInfo::copyToRecord(u8(reply), 40, record.data());

    // 4116 is 20 bytes of reply header and 4096 of returned data.
    QByteArray w = replyHeader(4116, kKeyCodeVENS, 0);
    // The value at 18 is tested against 16: 15 gives a command result of 1, and 16 gives 0. The
    // call itself returns 0 both times, so a caller has to look at both values.
    putBE16(u8(w) + 18, 15);
    int commandResult = -1;
    EXPECT_EQ(QvSvcPCWIFITelExecWifiToolCmd::analyzeExecWifiToolCmd(u8(w), 4116, &commandResult), 0);
    EXPECT_EQ(commandResult, 1);
    putBE16(u8(w) + 18, 16);
    EXPECT_EQ(QvSvcPCWIFITelExecWifiToolCmd::analyzeExecWifiToolCmd(u8(w), 4116, &commandResult), 0);
    EXPECT_EQ(commandResult, 0);
    const QByteArray cmd =
        QvSvcPCWIFITelExecWifiToolCmd::initCreateSendData(u8(QByteArray(5000, 'c')), 5000, kMac);
    // 5000 bytes are cut to 4096 and follow a 36-byte header: 36 + 4096 = 4132. The data length is
    // a 16-bit field at 34 here.
    EXPECT_EQ(cmd.size(), 4132);
    EXPECT_EQ(getBE16(u8(cmd) + 34), 4096);

    // Dumps of commands that carry secrets hide their payload.
    QByteArray secretCmd(4096, '\0');
    // The command number is a little-endian word at the start of the block, and the text begins at
    // 16. The dump decides by this number whether to hide the payload.
    putLE32(u8(secretCmd), 61443);
    std::memcpy(secretCmd.data() + 16, "set_token -p 'hunter2'", 22);
    const QString dump = QvSvcPCWIFITelExecWifiToolCmd::dumpForLog(
        QvSvcPCWIFITelExecWifiToolCmd::initCreateSendData(u8(secretCmd), 4096, kMac));
    EXPECT_FALSE(dump.contains("68 75 6e 74")); // "hunt"
    EXPECT_TRUE(dump.contains("** "));
    // The text is left in place and only the number changes. No masking now shows that the choice
    // depends on the command and not on what the text looks like.
    putLE32(u8(secretCmd), 260);
    EXPECT_FALSE(QvSvcPCWIFITelExecWifiToolCmd::dumpForLog(
                     QvSvcPCWIFITelExecWifiToolCmd::initCreateSendData(u8(secretCmd), 4096, kMac))
                     .contains("**"));

    const QByteArray q = QvSvcPCWIFITelSetupQuickMode::initCreatControlCommand(1, 7, kMac);
    // The second value is sent only with mode 2, as the next check shows. Mode 1 replaces the 7
    // with ffffffff.
    EXPECT_EQ(q.mid(32, 8).toHex(), "00000001ffffffff");
    EXPECT_EQ(QvSvcPCWIFITelSetupQuickMode::initCreatControlCommand(2, 7, kMac).mid(32, 8).toHex(),
              "0000000200000007");
    QByteArray qr = replyHeader(28, kKeyCodeVENS, -3);
    // The status passes through two steps: the parser turns it into a process code, and resultFor
    // turns that into the result the caller sees.
    EXPECT_EQ(QvSvcPCWIFITelSetupQuickMode::resultFor(
                  QvSvcPCWIFITelSetupQuickMode::analysisSetupQuickMode(u8(qr), 28)),
              kResultNotConnected);
    // Code 4 means already occupied here, but app::resultForProcessCode gives a send or receive
    // error for 4. The code sets are separate, so a code must go to the function that belongs to
    // its command.
    EXPECT_EQ(QvSvcPCWIFITelSetupQuickMode::resultFor(4), kResultAlreadyOccupied);

    // With 0 as the first argument the text is dropped and the field of 1024 bytes after the
    // 48-byte header stays zero.
    EXPECT_TRUE(TelFirmDataDownloadCommand::initCreateSendData(0, "ignored", kMac)->mid(48).count('\0') ==
                1024);
    const auto fits = TelFirmDataDownloadCommand::initCreateSendData(1, QString(1023, 'u'), kMac);
    ASSERT_TRUE(fits);
    // 1023 characters leave exactly one byte for the terminator, at 48 + 1023 = 1071. One
    // character more would leave none, so the builder refuses it instead of cutting the text.
    EXPECT_EQ(fits->at(1071), '\0');
    EXPECT_FALSE(TelFirmDataDownloadCommand::initCreateSendData(1, QString(1024, 'u'), kMac));
    // The three status words follow each other at 16, 20 and 24 in big-endian order; the record
    // receives them as numbers in host order.
    QByteArray st = replyHeader(32, kKeyCodeVENS, 0);
    for (int off : {16, 20, 24})
        putBE32(u8(st) + off, off == 16 ? 3 : 1048576);
    ASSERT_EQ(TelFirmUpdateDownloadStatus::analysisFirmUpdateDownloadStatus(u8(st), 32), 0);
    uint32_t rec3[3];
    TelFirmUpdateDownloadStatus::copyToRecord(u8(st), rec3);
    EXPECT_EQ(rec3[0], 3u);
    EXPECT_EQ(rec3[2], 1048576u);
    EXPECT_EQ(TelFirmUpdateCommand::analysisFirmUpdateCommand(u8(replyHeader(32, kKeyCodeQvNR, 0)), 32), 5);
    // Quick mode and firmware update read their replies' status alike.
    for (auto analyse : {&QvSvcPCWIFITelSetupQuickMode::analysisSetupQuickMode,
                         &TelFirmUpdateCommand::analysisFirmUpdateCommand}) {
        // Status -4 keeps its number, while -5 and the positive 1 fall together into 6.
        for (const auto& [status, code] : {std::pair{0, 0}, {-4, 4}, {-5, 6}, {1, 6}})
            EXPECT_EQ(analyse(u8(replyHeader(32, kKeyCodeVENS, status)), 32), code) << status;
        // Eleven bytes are one short of the header that ends with the status, so the reply is
        // refused with 6 even though the buffer behind it is larger.
        EXPECT_EQ(analyse(u8(replyHeader(32, kKeyCodeVENS, 0)), 11), 6);
        EXPECT_EQ(analyse(u8(replyHeader(32, kKeyCodeQvNR, 0)), 32), 5);
    }
    EXPECT_EQ(TelFirmUpdateCommand::initCreateSendData(2, 1, kMac).mid(32, 8).toHex(), "0000000200000001");
    EXPECT_EQ(app::resultForProcessCode(4), kResultSendRecvError);
    EXPECT_EQ(app::resultForProcessCode(5), kResultConnectionError);
}

// Checks the 64-byte header that control commands share, using endJob because it sends no data of
// its own.
TEST_F(PCW(CommandCodec), ControlTelegramHeader) {
    const auto t = ctl::endJob();
    ASSERT_EQ(t.telegram.size(), 64);
    EXPECT_EQ(getBE32(u8(t.telegram)), 64u);
    EXPECT_EQ(t.telegram.mid(16, 6).toHex(), "02000000000a"); // the injected PC
    EXPECT_EQ(t.telegram.mid(24, 4).toHex(), "00000000");     // only "qvNR" carries the address
    // The header is built from g_connectKeyCode at the time of the call, so switching it changes
    // the next telegram and not `t`.
    g_connectKeyCode = kKeyCodeQvNR;
    EXPECT_EQ(ctl::endJob().telegram.mid(24, 4).toHex(), "c0a8000a");
    g_connectKeyCode = kKeyCodeV2qv;
    EXPECT_EQ(ctl::endJob().telegram.mid(24, 4).toHex(), "00000000");
    // Sixteen bytes fill the command area from 48 to 63 completely; none may be lost or run into
    // the data at 64.
    const uint8_t cdb16[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const QByteArray full = QvSvcPCWIFIScannerControlCommands::createSendScannerControlCommand(
        1, cdb16, 16, nullptr, 0, 0, "", "");
    EXPECT_EQ(full.mid(48, 16), QByteArray(reinterpret_cast<const char*>(cdb16), 16));
    // Without a MAC text the field is left zero and the telegram is still built.
    EXPECT_EQ(full.mid(16, 6).toHex(), "000000000000");
    // The status parser reports the key code as it came and does not compare it with the connected
    // one. Too short a reply gives an empty map, so callers have to check for the keys.
    const QVariantMap m =
        QvSvcPCWIFIScannerControlCommands::analysisStatus(u8(replyHeader(40, 0x1234, -1)), 40);
    EXPECT_EQ(m.value("ScannerControlCommandsStatus").toInt(), -1);
    EXPECT_EQ(m.value("kScannerControlCommandsKeyCode").toInt(), 0x1234);
    EXPECT_TRUE(QvSvcPCWIFIScannerControlCommands::analysisStatus(u8(replyHeader(40, 0, 0)), 10).isEmpty());
}

// Compares commands byte by byte: the command block, the data sent with it and the amount of data
// asked for in return.
TEST_F(PCW(CommandCodec), ControlCommandBlocks) {
    struct Case {
        const char* what;
        QvSvcPCWIFIControlTelegram t;
        const char* cdb;
        const char* write;
        uint32_t dataIn;
    };
    // Four distinct bytes, so a change of order would show. They are sent when the first argument
    // is 0; with 1 the command asks for four bytes back and sends none.
    uint8_t power[4] = {1, 2, 3, 4};
    // An example of reading a block: 1201f0009000 is opcode 12, the page flag 01, page f0 and
    // length 0090, which is the 144 bytes expected back. For the error display the number 77 is
    // sent as 4d only when the last argument is true; otherwise its place is zero. The optionals
    // are unwrapped directly, as these arguments are ones the builders accept.
    std::vector<Case> cases = {
        {"inquiry standard", ctl::inquiry(0), "120000006000", "", 96},
        {"inquiry page", ctl::inquiry(0xF0), "1201f0009000", "", 144},
        {"start job", ctl::startJob(1, 0), kForWiFiTool ? "d50000000808" : "d50000010808", "0000000000000000",
         8},
        {"request sense", ctl::requestSense(), "030000001200", "", 18},
        {"hardware status", ctl::getHardwareStatus(false), "c2000000000000002000", "", 32},
        {"scanner info 1", ctl::getScannerInfo(1), "e70001000000000c0000", "", 12},
        {"scanner control", ctl::scannerControl(1), "f10f0100000000000000", "", 0},
        {"error display", ctl::errorDisplay(0xF001, 77, false), "ee0000000800", "0000f00100000000", 0},
        {"error display counter", ctl::errorDisplay(0x55, 77, true), "ee0000000800", "800000550000004d", 0},
        {"consumables", ctl::getConsumablesInfo(), "d90000002000", "", 32},
        {"reset consumables", ctl::resetConsumablesInfo(1), kForWiFiTool ? "da0003000000" : "da0001000000",
         "", 32},
        {"set power off", *ctl::powerOffTime(0, power), "e600000000040000", "01020304", 0},
        {"get power off", *ctl::powerOffTime(1, power), "e600010000000004", "", 4},
        {"read image", ctl::read(0, 2, 0x80, 3, 4, false),
         "28000002008030000000"
         "0304",
         "", 2},
        {"read pixel size", ctl::read(0x80, 0, 0, 1, 0, false),
         "28008000000000002000"
         "0100",
         "", 32},
#if !QV_PCWIFI_FOR_WIFITOOL
        {"get memory by type", ctl::getMemory(0, 1, 512, 512), "e50000000000000600000200", "010002000200",
         512},
        {"get memory by address", ctl::getMemory(6, 0, 256, 1024), "e50006000000000600000400", "000001000400",
         1024},
        {"test 26", ctl::sendTestCmd(26, 100), "e8001a000000000000000064", "", 2304},
        {"test 0", ctl::sendTestCmd(0, 2), "e80000000000000200000002", "1500", 2},
        {"lifetime 1", ctl::lifeTimeLog(1, 256), "e30001000000000200000100", "0100", 256},
        {"lifetime 0", ctl::lifeTimeLog(0, 2), "e30000000000000000000002", "", 2},
        {"maintenance 9", ctl::maintenanceInfo(9, 1, 2, 512, 512), "e20009000000000c00000200",
         "020000000000020000000200", 512},
        {"maintenance 41", ctl::maintenanceInfo(41, 1, 2, 0, 512), "e20029000000000c00000200",
         "020100000000020000000000", 512},
        {"maintenance 4", ctl::maintenanceInfo(4, 0, 0, 0, 4), "e20004000000000000000004", "", 2},
        {"flash", ctl::flashOperation(7, 4, 0, 4), "e40007000000000600000004", "fa0000040000", 4},
        {"host id register", ctl::hostIdOperation(0, reinterpret_cast<const uint8_t*>("\1\2\3\4\5\6\7\x08")),
         "dc00000000100002", "01020304050607080000000000000000", 2},
        {"host id length", ctl::hostIdOperation(4, nullptr), "dc00040000000004", "", 4},
        {"battery get", *ctl::batterySaveMode(1, power), "eb00010000000004", "", 4},
        {"read time", ctl::getReadTime(), "dd0000003000", "", 48},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cdbOf(c.t).toHex(), QByteArray(c.cdb)) << c.what;
        EXPECT_EQ(writeOf(c.t).toHex(), QByteArray(c.write)) << c.what;
        EXPECT_EQ(c.t.dataInLength, c.dataIn) << c.what;
        // The length of the sent data is also stored at 40 in the header and has to agree with the
        // bytes behind it.
        EXPECT_EQ(getBE32(u8(c.t.telegram) + 40), uint32_t(writeOf(c.t).size())) << c.what;
    }
    EXPECT_FALSE(ctl::powerOffTime(2, power));
    // The 64-byte header plus the four bytes being set.
    EXPECT_EQ(ctl::powerOffTime(0, power)->telegram.size(), 68);
    // With the last argument true the amount 2 is asked for as 0x20000, which is 2 × 65536. The
    // table's read with false asks for 2 bytes.
    EXPECT_EQ(getBE32(u8(ctl::read(0, 2, 0, 0, 0, true).telegram) + 36), 0x20000u);
#if !QV_PCWIFI_FOR_WIFITOOL
    // For an unknown maintenance number this function gives an empty telegram, whereas the class
    // builder tested further down gives an empty optional. The checks on the two therefore differ.
    EXPECT_TRUE(ctl::maintenanceInfo(5, 0, 0, 0, 4).telegram.isEmpty());
    // The switch value counts for command 2, where true is 01. Command 3 sends ff in its place.
    EXPECT_EQ(ctl::createSetupCleaningAlarm(2, true, kMac).mid(32, 5).toHex(), "0000000201");
    EXPECT_EQ(ctl::createSetupCleaningAlarm(3, true, kMac).mid(32, 5).toHex(), "00000003ff");
    // The telegram is 0x30 = 48 bytes long and carries command number 0x61, in the application
    // layout with the command at 8.
    EXPECT_EQ(ctl::createSetupCleaningAlarm(3, true, kMac).left(12).toHex(), "0000003056454e5300000061");
#endif
}

TEST_F(PCW(CommandCodec), TelegramClassesAgreeWithTheirTelegrams) {
    // Each class's builder names the right command, and its length queries are the lengths of the
    // telegram it builds: the header's total, and the data-in it asks for where the class states one.
    struct Case {
        const char* what;
        QByteArray telegram;
        uint8_t opcode;
        int length;   // the class's telegram length (header plus the data it sends)
        int readSize; // the class's data-in length, -1 where it states none
    };
    // Large enough for a 48-byte descriptor, the longest block that the builders below are given.
    uint8_t zeros[48] = {};
    const uint8_t power[4] = {1, 2, 3, 4};
    // A length here is header plus sent data. Some classes state the sum for a given request,
    // others state the data part separately, which is why a few rows add lengthForDataOutSize. A
    // readSize of 0 is a real check that nothing is asked for, unlike -1.
    std::vector<Case> cases = {
        {"inquiry", QvSvcPCWIFITelInquiry::initCreateControlCommand(0), 0x12,
         QvSvcPCWIFITelInquiry::lengthForControlCommand(), QvSvcPCWIFITelInquiry::lengthForDataInSize(0)},
        {"inquiry page", QvSvcPCWIFITelInquiry::initCreateControlCommand(0xF0), 0x12,
         QvSvcPCWIFITelInquiry::lengthForControlCommand(), QvSvcPCWIFITelInquiry::lengthForDataInSize(0xF0)},
        {"set params 80", *QvSvcPCWIFITelSetParams::initCreateControlCommand(80, zeros, zeros), 0xD4,
         QvSvcPCWIFITelSetParams::lengthForControlCommand(80), 0},
        {"set params 128", *QvSvcPCWIFITelSetParams::initCreateControlCommand(128, zeros, zeros), 0xD4,
         QvSvcPCWIFITelSetParams::lengthForControlCommand(128), 0},
        {"start job", QvSvcPCWIFITelStartJob::initCreateControlCommand(0, 1), 0xD5,
         QvSvcPCWIFITelStartJob::lengthForControlCommand(), QvSvcPCWIFITelStartJob::lengthForgetDataIn()},
        {"end job", QvSvcPCWIFITelEndJob::initCreateControlCommand(), 0xD6,
         QvSvcPCWIFITelEndJob::lengthForControlCommand(), 0},
        {"start paper", QvSvcPCWIFITelStartPaper::initCreateControlCommand(), 0xE0,
         QvSvcPCWIFITelStartPaper::lengthForControlCommand(), 0},
        {"cancel read", QvSvcPCWIFITelCancelRead::initCreateControlCommand(), 0xD8,
         QvSvcPCWIFITelCancelRead::lengthForControlCommand(), 0},
        {"request sense", QvSvcPCWIFITelRequestSense::initCreateControlCommand(), 0x03,
         QvSvcPCWIFITelRequestSense::lengthForControlCommand(),
         QvSvcPCWIFITelRequestSense::lengthForDataInSize()},
        {"hardware status", QvSvcPCWIFITelGetHardwareStatus::initCreateControlCommand(), 0xC2,
         QvSvcPCWIFITelGetHardwareStatus::lengthForControlCommand(),
         QvSvcPCWIFITelGetHardwareStatus::lengthForDataInSize()},
        {"hardware status with host id",
         QvSvcPCWIFITelGetHardwareStatus::initCreateControlCommandWithHostID(), 0xC2,
         QvSvcPCWIFITelGetHardwareStatus::lengthForControlCommand(),
         QvSvcPCWIFITelGetHardwareStatus::lengthForDataInSizeWithHostID()},
        {"scanner info 0", QvSvcPCWIFITelGetScannerInfo::initCreateControlCommand(0), 0xE7,
         QvSvcPCWIFITelGetScannerInfo::lengthForControlCommand(),
         QvSvcPCWIFITelGetScannerInfo::lengthForDataInSize(0)},
        {"scanner info 1", QvSvcPCWIFITelGetScannerInfo::initCreateControlCommand(1), 0xE7,
         QvSvcPCWIFITelGetScannerInfo::lengthForControlCommand(),
         QvSvcPCWIFITelGetScannerInfo::lengthForDataInSize(1)},
        {"scanner control", QvSvcPCWIFITelScannerControl::initCreateControlCommand(1), 0xF1,
         QvSvcPCWIFITelScannerControl::lengthForControlCommand(), 0},
        {"error display", QvSvcPCWIFITelErrorDisplay::initCreateControlCommand(0x55, 7, true), 0xEE,
         QvSvcPCWIFITelErrorDisplay::lengthForControlCommand(), 0},
        {"read pixel size", QvSvcPCWIFITelRead::initCreateControlCommand(0x80, 0, 0, 1, 0, false), 0x28,
         QvSvcPCWIFITelRead::lengthForControlCommand(),
         QvSvcPCWIFITelRead::lengthForDataInSizeForPixelSizeData()},
        {"read paper size", QvSvcPCWIFITelRead::initCreateControlCommand(0x81, 0, 0, 1, 0, false), 0x28,
         QvSvcPCWIFITelRead::lengthForControlCommand(),
         QvSvcPCWIFITelRead::lengthForDataInSizeForPaperSizeData()},
        {"read carrier sheet", QvSvcPCWIFITelRead::initCreateControlCommand(0x83, 0, 0, 1, 0, false), 0x28,
         QvSvcPCWIFITelRead::lengthForControlCommand(),
         QvSvcPCWIFITelRead::lengthForDataInSizeForCarrierSheetDetection()},
        {"consumables", QvSvcPCWIFITelGetConsumablesInfo::initCreateControlCommand(), 0xD9,
         QvSvcPCWIFITelGetConsumablesInfo::lengthForControlCommand(),
         QvSvcPCWIFITelGetConsumablesInfo::lengthForDataInSize()},
        {"reset consumables", QvSvcPCWIFITelResetConsumablesInfo::initCreateControlCommand(1), 0xDA,
         QvSvcPCWIFITelResetConsumablesInfo::lengthForControlCommand(), 0},
        {"set power off", *QvSvcPCWIFITelPowerOffTime::initCreateControlCommand(0, power), 0xE6,
         QvSvcPCWIFITelPowerOffTime::lengthForControlCommand() +
             QvSvcPCWIFITelPowerOffTime::lengthForDataOutSize(),
         0},
        {"get power off", *QvSvcPCWIFITelPowerOffTime::initCreateControlCommand(1, power), 0xE6,
         QvSvcPCWIFITelPowerOffTime::lengthForControlCommand(),
         QvSvcPCWIFITelPowerOffTime::lengthForDataInSize()},
        {"pre-read mode", QvSvcPCWIFITelSetPreReadMode::initCreateControlCommand(zeros), 0xE9,
         QvSvcPCWIFITelSetPreReadMode::lengthForControlCommand() +
             QvSvcPCWIFITelSetPreReadMode::lengthForDataOutSize(),
         0},
#if !QV_PCWIFI_FOR_WIFITOOL
        {"set battery save", *QvSvcPCWIFITelBatterySaveMode::initCreateControlCommand(0, power), 0xEB,
         QvSvcPCWIFITelBatterySaveMode::lengthForControlCommand() +
             QvSvcPCWIFITelBatterySaveMode::lengthForDataOutSize(),
         0},
        {"get battery save", *QvSvcPCWIFITelBatterySaveMode::initCreateControlCommand(1, power), 0xEB,
         QvSvcPCWIFITelBatterySaveMode::lengthForControlCommand(),
         QvSvcPCWIFITelBatterySaveMode::lengthForDataInSize()},
        {"read time", QvSvcPCWIFITelGetReadTime::initCreateControlCommand(), 0xDD,
         QvSvcPCWIFITelGetReadTime::lengthForControlCommand(),
         QvSvcPCWIFITelGetReadTime::lengthForDataInSize()},
        {"get memory", QvSvcPCWIFITelGetMemory::initCreateControlCommand(6, 0, 256, 1024), 0xE5,
         QvSvcPCWIFITelGetMemory::lengthForControlCommand(), 1024},
        {"test 0", QvSvcPCWIFITelSendTestCmd::initCreateControlCommand(0, 2), 0xE8,
         QvSvcPCWIFITelSendTestCmd::lengthForControlCommand(0),
         int(QvSvcPCWIFITelSendTestCmd::lengthForDataInSize(0, 2))},
        {"test 26", QvSvcPCWIFITelSendTestCmd::initCreateControlCommand(26, 100), 0xE8,
         QvSvcPCWIFITelSendTestCmd::lengthForControlCommand(26), -1},
        {"lifetime 1", QvSvcPCWIFITelLifeTimeLog::initCreateControlCommand(1, 256), 0xE3,
         QvSvcPCWIFITelLifeTimeLog::lengthForControlCommand(1),
         int(QvSvcPCWIFITelLifeTimeLog::lengthForDataInSize(1, 256))},
        {"lifetime 0", QvSvcPCWIFITelLifeTimeLog::initCreateControlCommand(0, 2), 0xE3,
         QvSvcPCWIFITelLifeTimeLog::lengthForControlCommand(0), -1},
        {"maintenance 3", *QvSvcPCWIFITelMaintenanceInfo::initCreateControlCommand(3, 1, 2, 0, 512), 0xE2,
         QvSvcPCWIFITelMaintenanceInfo::lengthForControlCommand(3),
         int(QvSvcPCWIFITelMaintenanceInfo::lengthForDataInSize(3, 512))},
        {"maintenance 1", *QvSvcPCWIFITelMaintenanceInfo::initCreateControlCommand(1, 1, 0, 0, 4), 0xE2,
         QvSvcPCWIFITelMaintenanceInfo::lengthForControlCommand(1),
         int(QvSvcPCWIFITelMaintenanceInfo::lengthForDataInSize(1, 4))},
        {"flash 7", QvSvcPCWIFITelFlashOperation::initCreateControlCommand(7, 4, 0, 4), 0xE4,
         QvSvcPCWIFITelFlashOperation::lengthForControlCommand(7), 4},
        {"flash 1", QvSvcPCWIFITelFlashOperation::initCreateControlCommand(1, 0, 0, 0), 0xE4,
         QvSvcPCWIFITelFlashOperation::lengthForControlCommand(1), 0},
        {"host id register", QvSvcPCWIFITelHostIDOperation::initCreateControlCommand(0, zeros), 0xDC,
         QvSvcPCWIFITelHostIDOperation::lengthForControlCommandForRegist(),
         QvSvcPCWIFITelHostIDOperation::lengthForgetDataIn()},
        {"host id data", QvSvcPCWIFITelHostIDOperation::initCreateControlCommand(1, zeros), 0xDC,
         QvSvcPCWIFITelHostIDOperation::lengthForControlCommandForGetHostIDData(),
         QvSvcPCWIFITelHostIDOperation::lengthForgetDataInForHostIDData()},
        {"host id delete all", QvSvcPCWIFITelHostIDOperation::initCreateControlCommand(3, nullptr), 0xDC,
         QvSvcPCWIFITelHostIDOperation::lengthForControlCommand(),
         QvSvcPCWIFITelHostIDOperation::lengthForgetDataIn()},
        {"host id length", QvSvcPCWIFITelHostIDOperation::initCreateControlCommand(4, nullptr), 0xDC,
         QvSvcPCWIFITelHostIDOperation::lengthForControlCommand(),
         QvSvcPCWIFITelHostIDOperation::lengthForgetDataInForHostIDDataLen()},
#endif
    };
    for (const Case& c : cases) {
        // The bytes at 36 and 48 are read below, so the test stops if a builder gives less than a
        // full header.
        ASSERT_GE(c.telegram.size(), 64) << c.what;
        EXPECT_EQ(c.telegram.size(), c.length) << c.what;
        EXPECT_EQ(getBE32(u8(c.telegram)), uint32_t(c.length)) << c.what;
        EXPECT_EQ(uint8_t(c.telegram[48]), c.opcode) << c.what;
        // Offset 36 holds the amount of data the scanner is asked to return.
        if (c.readSize >= 0) {
            EXPECT_EQ(getBE32(u8(c.telegram) + 36), uint32_t(c.readSize)) << c.what;
        }
    }
    // Requests a command does not know build nothing.
    EXPECT_FALSE(QvSvcPCWIFITelSetParams::initCreateControlCommand(80, nullptr, zeros));
    EXPECT_FALSE(QvSvcPCWIFITelPowerOffTime::initCreateControlCommand(2, power));
#if !QV_PCWIFI_FOR_WIFITOOL
    EXPECT_FALSE(QvSvcPCWIFITelBatterySaveMode::initCreateControlCommand(2, power));
    EXPECT_FALSE(QvSvcPCWIFITelMaintenanceInfo::initCreateControlCommand(5, 0, 0, 0, 4));
    // The length query answers 0 for the unknown number, in step with the builder that makes no
    // telegram for it.
    EXPECT_EQ(QvSvcPCWIFITelMaintenanceInfo::lengthForControlCommand(5), 0);
    const QByteArray dust = QvSvcPCWIFITelSetupCleaningAlarm::initCreatControlCommand(2, true, kMac);
    EXPECT_EQ(dust.size(), QvSvcPCWIFITelSetupCleaningAlarm::lengthForControlCommand());
    EXPECT_EQ(getBE32(u8(dust) + 8), 0x61u);
    // The result comes from the first byte; reading both bytes as one big-endian number would give
    // 0x0700.
    const uint8_t answer[2] = {7, 0};
    EXPECT_EQ(QvSvcPCWIFITelHostIDOperation::analysisDataIn(answer), 7);
#endif
}

// Covers parameter blocks going out, with their byte order and second descriptor, and then the
// functions that decode what the scanner sends back.
TEST_F(PCW(CommandCodec), SetParamsDescriptorsAndDataIn) {
    uint8_t params[32] = {};
    params[1] = 3;
    uint8_t wd[48] = {};
    wd[0] = 0;
    wd[6] = 7;
    const uint16_t x = 0x0102;
    const uint32_t y = 0x0A0B0C0D;
    // The fields are stored in host order, as a caller would have them, and copied with memcpy
    // because offset 10 is not aligned for a 32-bit value. The telegram must hold them big-endian.
    std::memcpy(wd + 2, &x, 2);
    std::memcpy(wd + 10, &y, 4);
    const auto t = ctl::setParams(128, params, wd);
    ASSERT_TRUE(t);
    // 128 bytes of data are 32 of parameters and two descriptors of 48; with the 64-byte header
    // that is 192.
    EXPECT_EQ(t->telegram.size(), 192);
    EXPECT_EQ(cdbOf(*t).toHex(), "d40000008000");
    const QByteArray w = writeOf(*t);
    EXPECT_EQ(w.mid(32 + 2, 2).toHex(), "0102");
    EXPECT_EQ(w.mid(32 + 10, 4).toHex(), "0a0b0c0d");
    // The caller gives one descriptor and the builder makes the second from it. The second has 1
    // in byte 0 and 2 in byte 6.
    QByteArray first = w.mid(32, 48), second = w.mid(80, 48);
    EXPECT_EQ(second[0], 1);
    EXPECT_EQ(second[6], 2);
    // Evens out the two bytes that may differ, so the comparison covers the remaining 46,
    // including the swapped fields.
    second[0] = first[0];
    second[6] = first[6];
    EXPECT_EQ(first, second);
    // The size 80 has room for one descriptor: 32 + 48, and 64 more for the header.
    EXPECT_EQ(ctl::setParams(80, params, wd)->telegram.size(), 144);

    uint8_t sense[18] = {};
    // Writes the three bytes that decide the type into the shared buffer and returns that type.
    // The buffer keeps the last values, which the check of the error code below relies on.
    auto type = [&](uint8_t flags, uint8_t asc, uint8_t ascq) {
        sense[2] = flags;
        sense[12] = asc;
        sense[13] = ascq;
        return ctl::analyzeSense(sense).value("RequestSenseTypeKey").toInt();
    };
    EXPECT_EQ(type(0x03, 0x80, 0x08), 22);
    // Here the bits 0x60 in byte 2 decide, with both code bytes at zero.
    EXPECT_EQ(type(0x60, 0, 0), 21);
    EXPECT_EQ(type(0x03, 0x80, 0x33), 7);
    EXPECT_EQ(type(0x05, 0x2C, 0x02), 16);
    EXPECT_EQ(type(0x0B, 0x80, 0x03), 20);
    // Still the bytes of the last call: 0x0B moves up to 0xB00000, and 0x80 and 0x03 form 0x8003,
    // so the code is 0xB08003.
    EXPECT_EQ(ctl::analyzeSense(sense).value("RequestSenseTypeErrorCodeKey").toUInt(), 0xB00000u + 0x8003u);

    uint8_t hw[32] = {};
    hw[12] = 1;
    hw[13] = 2;
    ctl::convertHardwareStatus(hw);
    uint16_t v;
    std::memcpy(&v, hw + 12, 2);
    // The conversion works in place: bytes 01 02 become the host number 0x0102. The Wi-Fi tool
    // build gives 0 at this offset, so the field carries nothing there.
    EXPECT_EQ(v, kForWiFiTool ? 0 : 0x0102);
    hw[6] = 1;
    hw[7] = 0x55;
    EXPECT_FALSE(ctl::analyzeMultiFeed(hw));
    uint8_t cons[32] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    cons[20] = 0x77;
    // Three big-endian words are turned into host order where they stand. The call must be made
    // once per reply, as on a little-endian machine a second pass would swap them back. Byte 20
    // shows that later bytes are left alone.
    ctl::convertConsumables(cons);
    uint32_t c[3];
    std::memcpy(c, cons, 12);
    EXPECT_EQ(c[0], 1u);
    EXPECT_EQ(c[1], 256u);
    EXPECT_EQ(c[2], 65536u);
    EXPECT_EQ(cons[20], 0x77);
    QByteArray inq(96, '\0');
    // The product name fills its 16 bytes from 16 to 31, and the version starts right after it at
    // 32. The result has the padding spaces removed.
    std::memcpy(inq.data() + 16, "Quvindra Robin  ", 16);
    std::memcpy(inq.data() + 32, "1.2.3", 5);
    const QVariantMap s = ctl::analyzeDataInForStandardData(u8(inq), 96);
    EXPECT_EQ(s.value("FirmwareVerKey").toString(), "1.2.3");
    EXPECT_EQ(s.value("ProductIdentificationKey").toString(), "Quvindra Robin");
    const uint8_t cs[4] = {0xFF, 0x03, 0, 0};
    // The first byte is signed, so 0xFF reads as -1 and not 255.
    EXPECT_EQ(ctl::analysisDataInForCarrierSheetDetection(cs).value("Rcsd_en").toInt(), -1);
    EXPECT_EQ(ctl::analysisDataInForCarrierSheetDetection(cs).value("Eicd").toInt(), 1);
}

// Every reply parser over short, garbage and mutated buffers: absent keys or codes, never a read
// outside the buffer (the sanitizer build checks the latter).
TEST_F(PCW(CommandCodec), ParsersSurviveMutatedReplies) {
    // Every parser answers one of its documented values for any bytes; a reply too short for its
    // header is refused with the parser's own refusal; nothing is written past a caller's buffer.
    std::mt19937 rng(1234);
    QByteArray seedReply(164, '\0');
    putBE32(u8(seedReply), kKeyCodeVENS);
    putBE16(u8(seedReply) + 10, 0x30);
    // This product name opens the way into the extension at the end of the 164 bytes, so the
    // mutated replies reach that code too.
    std::memcpy(seedReply.data() + 104, "Quvindra Harrier", 16);
    int parsed = 0, shortOnes = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray b = seedReply;
        const int flips = 1 + int(rng() % 12);
        for (int i = 0; i < flips; ++i)
            b[int(rng() % 164)] = char(rng());
        // A flip may have damaged the name, so about one round in eight writes it back to keep the
        // extension within reach.
        if (rng() % 8 == 0) std::memcpy(b.data() + 104, "Quvindra Harrier", 16);
        // About a third of the rounds are cut to a random length from 0 to 164; the others keep
        // the full reply.
        const size_t len = rng() % 3 == 0 ? size_t(rng() % 165) : 164;
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << len << " bytes");
        // Copy into a buffer of exactly `len` bytes so that any overread is caught.
        std::vector<uint8_t> exact(u8(b), u8(b) + len);
        // An empty buffer is passed as a null pointer with length 0, so the parsers below have to
        // check the length before they touch the pointer.
        const uint8_t* p = exact.empty() ? nullptr : exact.data();
        // Length, key code and status take the first 12 bytes; with fewer the status cannot be
        // read.
        const bool noHeader = len < 12;
        shortOnes += noHeader;

        // For an empty buffer this parser gets a valid pointer with length 0. The null pointer
        // with length 0 is tested separately in the codec tests.
        const auto m = QvSvcPCWIFITelSearchScanner::analyzeSearchScanner(p ? p : u8(b), len);
        if (m) {
            ++parsed;
            // Whatever keys survived the damage, the summary must still produce some text.
            EXPECT_FALSE(QvSvcPCWIFITelSearchScanner::replySummary(*m).isEmpty());
        }
        const bool search = QvSvcPCWIFITelSearchScanner::isTelSearchScanner(p, len);
        const bool keepAlive = QvSvcPCWIFITelSearchScanner::isKeepAliveTelScanner(p, len);
        if (noHeader) {
            EXPECT_FALSE(search || keepAlive);
        }
        const uint32_t trigger = QvSvcPCWIFITelScannerTrigger::analyzeTriggerCommand(p, len);
        // A trigger is 48 bytes long, so anything shorter must give the refusal value whatever its
        // contents.
        if (len < 48) {
            EXPECT_EQ(trigger, QvSvcPCWIFITelScannerTrigger::kRejected);
        }

        const int reserve = QvSvcPCWIFITelReserveScanner::analysisReserve(p, len);
        EXPECT_TRUE(reserve >= -1 && reserve <= 8) << reserve;
        const int release = QvSvcPCWIFITelReleaseScanner::analysisRelease(p, len);
        EXPECT_TRUE(release >= 0 && release <= 2) << release;
        const int info = QvSvcPCWIFITelGetDeviceInfomation::analysisGetDeviceInfomation(p, len);
        EXPECT_TRUE(info == 0 || info == -1) << info;
        if (len < 112) {
            EXPECT_EQ(info, -1);
        }
        uint8_t rec[11];
        const int wifi = QvSvcPCWIFITelGetWiFiStatus::fillRecord(p, len, rec);
        EXPECT_TRUE(wifi == 0 || wifi == 7) << wifi;
        const int profile = QvSvcPCWIFITelSetupProfileInfo::analyzeSetupProfileInfo(p, len);
        EXPECT_TRUE(profile >= 0 && profile <= 2) << profile;
        // Starts outside the allowed values, so the range check also proves that the parser sets
        // the result when it refuses a reply.
        int cr = -1;
        const int tool = QvSvcPCWIFITelExecWifiToolCmd::analyzeExecWifiToolCmd(p, len, &cr);
        EXPECT_TRUE((tool == 0 || tool == 1) && (cr == 0 || cr == 1)) << tool << " " << cr;
        // These two parsers read fields up to byte 19, so they need 20 bytes and not just the 12
        // of the header.
        if (len < 20) {
            EXPECT_EQ(profile, 1);
            EXPECT_EQ(tool, 1);
            EXPECT_EQ(cr, 1);
        }
        // A guard area behind the caller's 64 bytes stays untouched.
        uint8_t guarded[80];
        std::memset(guarded, 0xA5, sizeof guarded);
        // The reply may hold more data than the caller has room for. The copy is told 64, and the
        // 16 bytes from guarded + 64 on must keep their pattern.
        QvSvcPCWIFITelExecWifiToolCmd::copyReturnedData(p, len, guarded, 64);
        EXPECT_EQ(std::count(guarded + 64, guarded + 80, uint8_t(0xA5)), 16);

        const int quick = QvSvcPCWIFITelSetupQuickMode::analysisSetupQuickMode(p, len);
        const int firmUpdate = TelFirmUpdateCommand::analysisFirmUpdateCommand(p, len);
        for (int v : {quick, firmUpdate})
            EXPECT_TRUE(v >= 0 && v <= 6) << v;
        const int download = TelFirmDataDownloadCommand::analysisFirmUpdateDownloadCommand(p, len);
        const int downloadStatus = TelFirmUpdateDownloadStatus::analysisFirmUpdateDownloadStatus(p, len);
        if (noHeader) {
            EXPECT_EQ(quick, 6);
            EXPECT_EQ(firmUpdate, 6);
            EXPECT_EQ(download, 6);
            // The refusal value is 4 for the download status but 6 for the commands before it, so
            // the codes cannot be checked with one shared constant.
            EXPECT_EQ(downloadStatus, 4);
            EXPECT_EQ(reserve, -1);
            EXPECT_EQ(release, 1);
        }
        const QVariantMap status = QvSvcPCWIFIScannerControlCommands::analysisStatus(p, len);
        // Holds in both directions: with 16 bytes or more the map has entries however damaged the
        // bytes are, below that it has none.
        EXPECT_EQ(status.isEmpty(), len < 16);
        // Standard data is 96 bytes long. The version can take at most the 64 bytes from 32 to the
        // end, and the product name its 16.
        if (len >= 96) {
            const QVariantMap standard = QvSvcPCWIFITelInquiry::analyzeDataInForStandardData(p, len);
            EXPECT_LE(standard.value("FirmwareVerKey").toString().size(), 64);
            EXPECT_LE(standard.value("ProductIdentificationKey").toString().size(), 16);
        }
    }
    // The corpus reaches the parsers' accepting paths as well as the refusals.
    EXPECT_GT(parsed, 100);
    EXPECT_GT(shortOnes, 10);
}
