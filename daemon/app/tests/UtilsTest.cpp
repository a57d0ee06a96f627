/*
 * Checks the resident's free helper functions and the parts of its controllers that run without a
 * bus or a scanner. Where a UI controller is needed, it is built over an in-memory configuration
 * with a null XPC controller, and the tests set its state by hand. There is no fixture: what
 * outlives a test is the process-wide alert presenter, the stored settings and the files under the
 * folders of qv::paths, so tests that change the presenter, the Wi-Fi settings or the cloud plist
 * undo that at their end. The helpers don't share one convention for success: depending on the
 * function it is 0, 1 or true, so each expected value has to be read per function.
 */
#include "Alerts.h"
#include "ProcessLock.h"
#include "QVMainController.h"
#include "QVUIController.h"
#include "ResidentUtils.h"
#include "TraceLog.h"

#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/device/QVDevCtlCommandLog.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

using namespace qv::resident;

// Both descriptors belong to this one process, so the refusal of b shows that the lock goes with
// the descriptor and not with the process. A per-process record lock would let b through and fail
// the test.
TEST(ProcessLock, OneHolderAtATimeUntilReleased) {
    const int a = GetUserProcessLock(kResidentLockProjectId);
    const int b = GetUserProcessLock(kResidentLockProjectId);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(TryProcessLock(a));
    EXPECT_FALSE(TryProcessLock(b));
    EXPECT_EQ(ProcessUnlock(a), 0);
    EXPECT_TRUE(TryProcessLock(b));
    EXPECT_FALSE(TryProcessLock(-1));
    // The lock file lies in the per-user 0700 runtime folder.
    EXPECT_EQ(processLockPath(kResidentLockProjectId).rfind(qv::paths::runtimeDir(), 0), 0u);
    ::close(a);
    ::close(b);
}

// The two kinds of hook answer in opposite ways. SetLogEvtCommonInfo gives 0 when it accepts and 1
// when it refuses (index 3, or a null value), while DeviceRegistInfo gives 1 when it accepts and 0
// when it refuses (index 3, null, text without a Roman form, or 260 characters).
TEST(TraceHooks, RefuseWhatTheyCannotHold) {
    const uint32_t v = 7;
    EXPECT_EQ(WriteLog(3, "QVDevCtl::DoBatch", 1, uint32_t(-50), "device not created"), 0);
    EXPECT_EQ(SetLogEvtCommonInfo(2, &v), 0);
    EXPECT_EQ(SetLogEvtCommonInfo(3, &v), 1);
    EXPECT_EQ(SetLogEvtCommonInfo(0, nullptr), 1);
    EXPECT_EQ(DeviceRegistInfo(3, "x"), 0);
    EXPECT_EQ(DeviceRegistInfo(0, nullptr), 0);
    EXPECT_EQ(DeviceRegistInfo(1, "caf\xC3\xA9"), 1);  // é has a Roman form
    EXPECT_EQ(DeviceRegistInfo(1, "\xE3\x81\x82"), 0); // a kana has none
    EXPECT_EQ(DeviceRegistInfo(2, std::string(260, 'a').c_str()), 0);
}

TEST(LogFile, AppendsRomanTextInTheLogFolder) {
    char path[kLogPathBufferSize] = {};
    GetQuvindraLogPath("/Device.log", path);
    EXPECT_EQ(std::string(path), qv::paths::logsDir() + "/Device.log");
    // The device command log shares the folder.
    EXPECT_EQ(qv::device::QVDevCtlCommandLog::GetLogFilePath(), qv::paths::logsDir() + "/DeviceLog.log");
    // The text goes in as UTF-8 and lands in the file as Mac Roman, so the two bytes C3 A9 become
    // the single byte 8E. A line with a character that has no Roman form is dropped whole,
    // including its plain words and its line break.
    WriteLogToFile("first caf\xC3\xA9\n");
    WriteLogToFile("\xE3\x81\x82 skipped\n");
    WriteLogToFile("second\n");
    QFile log(QString::fromStdString(qv::paths::logsDir() + "/Log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Compares the complete file, so nothing else may have written to Log.txt before this test.
    EXPECT_EQ(log.readAll(), QByteArray("first caf\x8E\nsecond\n"));
    EXPECT_EQ(QFile::permissions(QString::fromStdString(qv::paths::logsDir())) & QFileDevice::ReadOther,
              QFileDevice::Permissions());
}

// FNV-1 multiplies before it XORs; the FNV-1a variant would give another value for "a". The empty
// text returns the offset basis untouched.
TEST(HostIdentifiers, FnvOneOfKnownTexts) {
    EXPECT_EQ(fnv1Hash64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1Hash64("a"), 0xaf63bd4c8601b7beULL);
    // Two calls in a row must differ, so the value can't serve to recognise the same host again.
    EXPECT_NE(getHostIdForBracken(), getHostIdForBracken());
}

// Each character becomes three decimal digits: its code plus the key character at the same
// position plus the offset. Six characters therefore give 18 digits, and the key must be at least
// as long as the text.
TEST(TextScramble, RoundTripsAndRefusesShortKeys) {
    const char key[] = "an ascii key phrase that is longer than any text scrambled with it";
    char code[64] = {};
    ASSERT_TRUE(Encription("Pass1!", code, sizeof code, key, 3));
    EXPECT_EQ(std::strlen(code), 18u);
    EXPECT_EQ(std::string(code, 3), "180"); // 'P' 80 + 'a' 97 + 3
    char plain[32] = {};
    ASSERT_TRUE(Decryption(code, plain, sizeof plain, key, 3));
    EXPECT_STREQ(plain, "Pass1!");
    // 15 characters against a key of 5. The refused call must also leave code as it was, since the
    // next steps still decode the earlier digits from it.
    EXPECT_FALSE(Encription("longer than key", code, sizeof code, "short", 3));
    // 17 digits are left: five whole triples and two spare digits, which decode to the first five
    // characters.
    code[17] = '\0'; // an incomplete last triple is left off
    ASSERT_TRUE(Decryption(code, plain, sizeof plain, key, 3));
    EXPECT_STREQ(plain, "Pass1");
    // A character that isn't a digit fails the whole call, unlike a short last triple.
    EXPECT_FALSE(Decryption("12a", plain, sizeof plain, key, 3));
}

// getPSWDecryption takes only the scrambled text and finds key and offset itself. An absent
// password and a malformed one both come back as nullopt, so a caller can't tell them apart.
TEST(WifiPassword, DecodedWithTheKeyOfTheSettings) {
    char code[3 * 40 + 1] = {};
    ASSERT_TRUE(
        Encription("s3cret pass", code, sizeof code, kDefaultWifiPasswordKey, kDefaultWifiPasswordOffset));
    EXPECT_EQ(QVMainController::getPSWDecryption(QString(code)), QString("s3cret pass"));
    EXPECT_EQ(QVMainController::getPSWDecryption(std::nullopt), std::nullopt);
    EXPECT_EQ(QVMainController::getPSWDecryption(QString("12a456")), std::nullopt);
    // 31 characters fit, 32 do not.
    const std::string longest(31, 'p');
    ASSERT_TRUE(
        Encription(longest.c_str(), code, sizeof code, kDefaultWifiPasswordKey, kDefaultWifiPasswordOffset));
    EXPECT_EQ(QVMainController::getPSWDecryption(QString(code)), QString::fromStdString(longest));
    // Scrambling 32 characters still succeeds, as code has room for 40 triples and the terminator;
    // the limit lies on the decoding side.
    ASSERT_TRUE(Encription((longest + "p").c_str(), code, sizeof code, kDefaultWifiPasswordKey,
                           kDefaultWifiPasswordOffset));
    EXPECT_EQ(QVMainController::getPSWDecryption(QString(code)), std::nullopt);

    // The key and offset are settings.
    qv::Defaults settings(bundleIdResident());
    // The default key was already used above in this process, so the new key takes effect only if
    // the settings are read again on each call.
    ASSERT_TRUE(settings.setValue(kWifiPasswordKeySetting, "another key of this site"));
    ASSERT_TRUE(settings.setValue(kWifiPasswordOffsetSetting, 3));
    ASSERT_TRUE(Encription("s3cret pass", code, sizeof code, "another key of this site", 3));
    EXPECT_EQ(QVMainController::getPSWDecryption(QString(code)), QString("s3cret pass"));
    // Takes the stored values away again, so that later readers get the default key and offset.
    settings.remove(kWifiPasswordKeySetting);
    settings.remove(kWifiPasswordOffsetSetting);
}

TEST(SmallHelpers, UnitsTagsAndLanguages) {
    // 25.39 / 25.4 is 0.9996, which is cut to two decimals; rounding would give 1.00.
    EXPECT_DOUBLE_EQ(GetInch(25.39), 0.99);
    EXPECT_EQ(GetCommentWithHardWareType(40, true), " #Osprey");
    EXPECT_EQ(GetCommentWithHardWareType(17, true), " #Falcon (W)");
    EXPECT_EQ(GetCommentWithHardWareType(18, true), " #Kestrel");
    QString creator = "Quvindra Zove #Falcon (W)";
    // The tag is looked for as part of the text: " #Falcon" is already contained in " #Falcon
    // (W)", so nothing is appended.
    AppendComment(&creator, " #Falcon");
    EXPECT_EQ(creator, "Quvindra Zove #Falcon (W)");

    // The same language list gives 307 here and 0 in the next check, so the two lookups are not
    // interchangeable.
    EXPECT_EQ(getCurrentOSLanguageID({"nn-NO"}, true, 0, true), 307);
    EXPECT_EQ(getOSLanguageIDByLanguageCode({"nn-NO"}), 0);
    EXPECT_EQ(getCurrentOSLanguageID({"zh-Hant-TW"}, true, 0, true), 3);
    EXPECT_EQ(getCurrentOSLanguageID({"zh-TW"}, true, 33, false), 10); // no script: no match, pack missing
    EXPECT_EQ(getCurrentOSLanguageID({"xx"}, false, 0, true), 1);
    // For one country the language decides: French in Canada gives 1003 and English 1002.
    EXPECT_EQ(getReceiptLanguageIDByCountryCode("CA", {"fr-CA"}), 1003);
    EXPECT_EQ(getReceiptLanguageIDByCountryCode("CA", {"en-CA"}), 1002);
    EXPECT_EQ(getReceiptLanguageIDByCountryCode("NZ", {"en"}), 1000);
    EXPECT_EQ(convertReceiptLang(1000), 99);
    EXPECT_EQ(convertReceiptLang(1003), 12);
    for (unsigned i : {0u, 5u, 27u})
        EXPECT_EQ(convertoNPPDFLag(i), 10) << i;
    EXPECT_EQ(convertoNPPDFLag(6), 11);
    EXPECT_EQ(getResourceLanguageID(5), 0);
    EXPECT_EQ(getResourceLanguageID(33), 2);
}

// Maps error codes to message numbers. Some codes pass through unchanged, such as 128, 12295 and
// -50006, while 113 is the answer for codes without a message of their own, 0 and -1 among them.
TEST(ErrorCodes, MessageNumbers) {
    InMemoryMonitorConfig config;
    QVUIController ui(&config, nullptr);
    struct Case {
        // 64 bits wide, so that 0xD0040004 stays positive and can't meet the negative codes.
        int64_t code;
        int32_t message;
    };
    const Case cases[] = {
        {0xB0010123, 65},    {0xD0040004, 1},  {0xD0040012, 35}, {0xD0020003, 32}, {0xD0040028, 22},
        {0xD00400C6, 12290}, {-50006, -50006}, {-50003, -50003}, {-50005, 113},    {-50004, 113},
        {196611, 35},        {196612, 113},    {196613, 35},     {149, 550},       {150, 1114113},
        {128, 128},          {12295, 12295},   {0, 113},         {-1, 113},        {0xD0040015, 113},
    };
    for (const Case& c : cases) {
        // No row expects 0, so a call that wrote nothing would fail the comparison.
        int32_t message = 0;
        ui.convertErrcode(c.code, &message);
        EXPECT_EQ(message, c.message) << std::hex << c.code;
    }
    int32_t message = 0;
    // The message also depends on this member: the same code gave 22 in the table above.
    ui.m_iExtAppTypeOfScan = 1;
    ui.convertErrcode(0xD0040028, &message);
    EXPECT_EQ(message, 88);
}

TEST(HotKeys, KeyCodesAndFallbacks) {
    EXPECT_EQ(covertSettingCodeToKeyCode('0'), 29);
    // 0 is a real key code, the one for 'A', so "no key" has to be -1 and a test for zero would be
    // wrong.
    EXPECT_EQ(covertSettingCodeToKeyCode('A'), 0);
    EXPECT_EQ(covertSettingCodeToKeyCode('Z'), 6);
    EXPECT_EQ(covertSettingCodeToKeyCode(112), 122);
    EXPECT_EQ(covertSettingCodeToKeyCode(123), 111);
    EXPECT_EQ(covertSettingCodeToKeyCode(0), -1);
    EXPECT_EQ(covertSettingCodeToKeyCode(124), -1);
    // Scan's own 65 is valid, yet all three keys come back as 112, 113 and 114: Stop repeats it
    // and LongScan is absent, and the keys fall back as a set.
    auto keys = readHotKeySettings({{"HOTKEY", QVariantMap{{"Scan", 65}, {"Stop", 65}}}});
    EXPECT_EQ(keys.scan, 112);
    EXPECT_EQ(keys.stop, 113);
    EXPECT_EQ(keys.longClick, 114);
    keys = readHotKeySettings({{"HOTKEY", QVariantMap{{"Scan", 124}}}});
    EXPECT_EQ(keys.scan, 112);
    // Three different, valid codes are taken as they are.
    keys = readHotKeySettings({{"HOTKEY", QVariantMap{{"Scan", 65}, {"Stop", 66}, {"LongScan", 67}}}});
    EXPECT_EQ(keys.scan, 65);
    // Without a HOTKEY entry the keys are 0, not the fallback keys.
    keys = readHotKeySettings({});
    EXPECT_EQ(keys.scan + keys.stop + keys.longClick, 0);
}

// The alert functions take no controller, yet ui's window type and background flag change while an
// alert is open and return afterwards. The presenter runs inside the call, which lets it look at
// that state and try a second alert.
TEST(Alerts, NoSecondAlertOverAnOpenOne) {
    InMemoryMonitorConfig config;
    QVUIController ui(&config, nullptr);
    ASSERT_EQ(ui.construct(), 0);
    int shown = 0;
    // A start value that neither alert result uses, so the later check proves that the nested call
    // returned.
    int nested = -99;
    setAlertPresenter([&](const AlertRequest& r) {
        ++shown;
        EXPECT_EQ(ui.m_iWindowType, 10);
        EXPECT_FALSE(ui.m_bIsAppBackground); // in front while shown
        // Nests on the first showing only; otherwise a nested alert that did get shown would
        // recurse without end.
        if (shown == 1) nested = MsgNotifyYESOrNO("again", "");
        return r.buttons.size() > 1 ? 1 : 0;
    });
    EXPECT_EQ(MsgNotifyOKOrCancel("", "question"), 0); // the second button: Cancel
    EXPECT_EQ(nested, 1);                              // suppressed: 1 without showing
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ui.m_iWindowType, 0);
    EXPECT_TRUE(ui.m_bIsAppBackground); // back in the background
    // The presenter holds references to locals of this test and must not outlive them.
    setAlertPresenter(nullptr);
}

// Three forms of address: a page name gets ".html" and, for a known type, "?model="; a "tb_" name
// is extended with "&" parts and no ".html"; an address taken from the localized texts gets no
// model.
TEST(Alerts, HelpAddresses) {
    EXPECT_TRUE(getHelpURL("scan_settings", 50).endsWith("scan_settings.html?model=plover"));
    EXPECT_TRUE(getHelpURL("scan_settings", -1).endsWith("scan_settings.html"));
    EXPECT_FALSE(getHelpURL(localizedString("ErrTxtFullDiskURL"), 17).contains("model="));
    EXPECT_TRUE(getHelpURL("tb_paper_jam", 17).endsWith("tb_paper_jam&model=falcon&kind=pc"));
}

TEST(TempFiles, PagesGetCountersAndTheFolderGoes) {
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("scan"));
    QString a, b, c;
    ASSERT_EQ(WriteScanTempFile("one", &a, folder, "Page", 0), 0);
    ASSERT_EQ(WriteScanTempFile("two", &b, folder, "Page", 0), 0);
    // The last argument picks the file kind, 0 for .jpg and 1 for .pdf. Another prefix starts its
    // own counter at 000.
    ASSERT_EQ(WriteScanTempFile("three", &c, folder, "Doc", 1), 0);
    EXPECT_TRUE(a.startsWith(folder + "/ScanFiles/Page"));
    EXPECT_TRUE(a.endsWith("000.jpg") || a.endsWith("001.jpg")); // a second may pass between the two
    EXPECT_NE(a, b);
    EXPECT_TRUE(c.endsWith("000.pdf"));
    QFile file(b);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "two");
    // -50 answers an unusable argument (null, an empty path, a name that leaves the folder), and
    // -43 a path that doesn't exist.
    EXPECT_EQ(WriteScanTempFile("x", nullptr, folder, "Page", 0), -50);
    EXPECT_EQ(CheckFileExistence(a), 0);
    EXPECT_EQ(CheckFileExistence(folder + "/none/x"), -43);
    EXPECT_EQ(CheckFileExistence(""), -50);
    EXPECT_GT(GetFreeDiskSize(folder), 0);
    EXPECT_EQ(CheckPathType(folder), 0);
    EXPECT_EQ(CheckPathType(""), -1);

    QString temp;
    ASSERT_EQ(GetTempFolder(&temp, "OfficeSettingForScan"), 0);
    EXPECT_TRUE(temp.startsWith(QString::fromStdString(qv::paths::runtimeDir())));
    // The name is joined to the runtime folder, so a ".." in it would lead outside and is refused.
    EXPECT_EQ(GetTempFolder(&temp, "../escape"), -50);
    EXPECT_EQ(DeleteTempFolder("OfficeSettingForScan"), 0);
    // Ten digits read as year, month, day and hour: month 12 passes, month 13 does not.
    EXPECT_TRUE(isDateOfStringCorrect("2026121911"));
    EXPECT_FALSE(isDateOfStringCorrect("2026131911"));
}

// Finds the largest area of the content with the frame's proportions and centres it. A square
// frame over 200 x 100 gives 100 x 100, with (200 - 100) / 2 = 50 left over on each side.
TEST(Geometry, ScaleRectKeepsTheFrameAspect) {
    QVRect frame, content, out;
    DoSetRect(&frame, 0, 0, 100, 100);   // square frame
    DoSetRect(&content, 0, 0, 200, 100); // wide content
    ASSERT_EQ(ScaleRect(&out, &frame, &content), 0);
    EXPECT_EQ(out.left, 50);
    EXPECT_EQ(out.right, 150);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.bottom, 100);
    // Content without width is no error: the result is 0 and the rectangle is empty, replacing the
    // 150 left from the call before.
    DoSetRect(&content, 0, 0, 0, 100);
    ASSERT_EQ(ScaleRect(&out, &frame, &content), 0);
    EXPECT_EQ(out.right, 0);
    EXPECT_NE(ScaleRect(&out, nullptr, &content), 0);
}

TEST(DeviceNames, ModelsAukletAndMultiDeviceTypes) {
    EXPECT_EQ(QVUIController::createDeviceName(17, ""), "Falcon");
    EXPECT_EQ(QVUIController::createDeviceName(11, ""), "PipitM");
    EXPECT_EQ(QVUIController::createDeviceName(41, ""), "");
    // Two models share type 32 and the serial tells them apart. Without a serial both names are
    // given; one too short to judge, like "AB", counts as Robin.
    EXPECT_EQ(QVUIController::createDeviceName(32, ""), "Auklet/Robin");
    EXPECT_EQ(QVUIController::createDeviceName(32, "D2A00001"), "Auklet");
    EXPECT_EQ(QVUIController::createDeviceName(32, "D29Z0001"), "Robin");
    EXPECT_EQ(QVUIController::createDeviceName(32, "AB"), "Robin");
    // A combined type stands for two devices, here 16 or 32 together with 40. Any plain type comes
    // back unchanged, with -1 for the second.
    EXPECT_EQ(QVUIController::devicesOfMultiDeviceType(156), std::make_pair(16, 40));
    EXPECT_EQ(QVUIController::devicesOfMultiDeviceType(172), std::make_pair(32, 40));
    EXPECT_EQ(QVUIController::devicesOfMultiDeviceType(155), std::make_pair(155, -1));
    InMemoryMonitorConfig config;
    QVUIController ui(&config, nullptr);
    config.lastConnectedSerial = "SN";
    config.devices["SN"] = {{kDevDeviceType, 40}};
    EXPECT_EQ(ui.createCurrentDeviceNameForPop(), "Quvindra Osprey");
    // Assigning replaces the whole entry. A name stored for the device wins over the brand and
    // model text.
    config.devices["SN"] = {{kDevDeviceType, 17}, {kDevDeviceName, "Desk"}};
    EXPECT_EQ(ui.createCurrentDeviceNameForPop(), "Desk");
    // The argument selects the value: 6 gives the type of the last connected device, 12 the type
    // of the open window (0 when closed), and an unknown selector -1.
    EXPECT_EQ(ui.getScanIntValueWithType(6), 17);
    ui.setWindowTypeWhenWindowOpen(5);
    EXPECT_EQ(ui.getScanIntValueWithType(12), 5);
    ui.setWindowTypeWhenWindowClose();
    EXPECT_EQ(ui.getScanIntValueWithType(12), 0);
    EXPECT_EQ(ui.getScanIntValueWithType(99), -1);
}

TEST(FilesAndLocale, CopyDeleteAccessAndNumberText) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("files"));
    {
        // The inner block ends before the copy, so both files are closed and their buffered text
        // is on disk when CopyFile reads them.
        QFile f(dir + "/a");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("new");
        QFile g(dir + "/b");
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("old");
    }
    EXPECT_EQ(CopyFile(dir + "/a", dir + "/b"), 1); // replaces
    QFile b(dir + "/b");
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "new");
    // 0 is failure here, and a failed copy leaves no target behind.
    EXPECT_EQ(CopyFile(dir + "/missing", dir + "/c"), 0);
    EXPECT_FALSE(QFile::exists(dir + "/c"));
    EXPECT_EQ(CopyFile(dir + "/a; touch " + dir + "/x", dir + "/c"), 0); // no shell sees the names
    EXPECT_FALSE(QFile::exists(dir + "/x"));
    // DeleteFile reports -43 even though the file existed and is gone afterwards, so the result
    // doesn't mean that the deletion failed.
    EXPECT_EQ(DeleteFile(dir + "/a"), -43);
    EXPECT_FALSE(QFile::exists(dir + "/a"));
    EXPECT_EQ(CheckFolderAccessProperty(dir), 3);
    EXPECT_EQ(CheckFolderAccessProperty(""), 0);
    // One decimal, rounded, and no grouping separator in the thousands.
    EXPECT_EQ(CreateStringWithDouble(1, 1234.56, "en_US"), "1234.6");
    // true asks for the decimal separator, which is a comma in German; false asks for the grouping
    // one, a comma in US English.
    EXPECT_EQ(CopyCurrentLocaleNumberSeparator(true, "de_DE"), ",");
    EXPECT_EQ(CopyCurrentLocaleNumberSeparator(false, "en_US"), ",");
    EXPECT_FALSE(getLocalHostAddress().isEmpty());
}

// The machine's switch that turns the cloud service off: only the number 1 under "DisableQCloud".
TEST(CloudSwitch, OnlyTheNumberOneTurnsTheCloudServiceOff) {
    // The first data folder is used, and no plist may be there at the start, as the first check
    // covers the missing file.
    const QString path = QString::fromStdString(qv::paths::dataDirs().front()) +
                         QStringLiteral("/Quelt/Quvindra/Zove/Config/Zove.plist");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    EXPECT_FALSE(IsQCloudDisabledInPlist()) << "no file";
    const struct {
        QVariant value;
        bool off;
    } cases[] = {{1, true}, {0, false}, {2, false}, {QStringLiteral("1"), false}, {QVariant(), false}};
    // The file is written anew for each case in the same process, so a remembered answer from an
    // earlier case would fail here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        QVariantMap file{{"Other", 1}};
        // The invalid QVariant stands for a missing key: the file then holds just "Other". The
        // text "1" is written as a string and must not count, although it would convert to 1.
        if (c.value.isValid()) file.insert("DisableQCloud", c.value);
        ASSERT_TRUE(qv::plist::writePlist(path, file, qv::plist::Format::Xml));
        EXPECT_EQ(IsQCloudDisabledInPlist(), c.off);
    }
    QFile::remove(path);
}
