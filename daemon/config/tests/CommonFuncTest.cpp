/*
 * Checks the static helpers that keep small property lists, keyring accounts and text conversions
 * for the daemon. Notices become numbered files, host details and device codes are stored by key,
 * and network folder accounts go through the default keyring store that the base fixture replaces.
 * The conversions work on their arguments alone, except the time zone text, which depends on the
 * process's TZ variable.
 */
#include "ConfigTestSupport.h"

#include "QVCommonFunc.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

class CommonFunc : public StoreTest {};

// Leaves out hidden files, so comparing its size with a listing that includes them reveals a
// leftover temporary file.
QStringList notices() {
    return QDir(QVCommonFunc::noticeFolder()).entryList(QDir::Files, QDir::Name);
}

TEST_F(CommonFunc, NoticesNumberAboveTheHighestAndStopAt9999) {
    EXPECT_EQ(QVCommonFunc::writeNoticePlist({}), kCommonFuncFailure);
    ASSERT_EQ(QVCommonFunc::writeNoticePlist({{"Firm_Update_ID", "DeviceType40"}}), kCommonFuncSuccess);
    EXPECT_EQ(notices(), QStringList{"Notice_0001.plist"});
    // The content is no property list, which shows that numbering goes by file name alone. The
    // next notice is 42, and the gap from 2 to 40 is not filled.
    writeRaw(QVCommonFunc::noticeFolder() + "/Notice_0041.plist", "unread");
    ASSERT_EQ(QVCommonFunc::writeNoticePlist({{"n", 2}}), kCommonFuncSuccess);
    EXPECT_TRUE(notices().contains("Notice_0042.plist"));
    // With 9999 taken there is no higher four-digit number, so the write must fail and leave the
    // existing file's bytes alone.
    writeRaw(QVCommonFunc::noticeFolder() + "/Notice_9999.plist", "unread");
    EXPECT_EQ(QVCommonFunc::writeNoticePlist({{"n", 3}}), kCommonFuncFailure);
    QFile last(QVCommonFunc::noticeFolder() + "/Notice_9999.plist");
    ASSERT_TRUE(last.open(QIODevice::ReadOnly));
    EXPECT_EQ(last.readAll(), "unread");
    EXPECT_EQ(QDir(QVCommonFunc::noticeFolder()).entryList(QDir::Files | QDir::Hidden).size(),
              notices().size())
        << "no temporary file is left behind";
}

TEST_F(CommonFunc, HostInformationAndDeviceCodes) {
    // Neither an unknown key nor a null value may be stored, and a refused update must not even
    // create the file.
    EXPECT_EQ(QVCommonFunc::updateHostInfoForKey(3, "x"), kCommonFuncFailure);
    EXPECT_EQ(QVCommonFunc::updateHostInfoForKey(kHostID, QVariant()), kCommonFuncFailure);
    EXPECT_FALSE(QFileInfo::exists(QVCommonFunc::getHostInfoPlistPath()));
    ASSERT_EQ(QVCommonFunc::updateHostInfoForKey(kHostID, "ABC"), kCommonFuncSuccess);
    ASSERT_EQ(QVCommonFunc::updateHostInfoForKey(kHostUserName, "Me"), kCommonFuncSuccess);
    EXPECT_EQ(QVCommonFunc::readHostInfoForKey(kHostID), "ABC");

    ASSERT_EQ(QVCommonFunc::writeDeviceAuthCodePlist({{"SN1", "code1"}}), kCommonFuncSuccess);
    EXPECT_EQ(QVCommonFunc::getDeviceAuthCodeBySerialNo("SN1"), "code1");
    const QDateTime before = QFileInfo(QVCommonFunc::deviceAuthCodePlistPath()).lastModified();
    // Removing an unknown serial number counts as success but must not rewrite the file, hence the
    // comparison of modification times.
    EXPECT_EQ(QVCommonFunc::deleteDeviceAuthCodeBySerialNo("SN9"), kCommonFuncSuccess);
    EXPECT_EQ(QFileInfo(QVCommonFunc::deviceAuthCodePlistPath()).lastModified(), before);
    EXPECT_EQ(QVCommonFunc::deleteDeviceAuthCodeBySerialNo("SN1"), kCommonFuncSuccess);
    EXPECT_TRUE(QVCommonFunc::getDeviceAuthCodeBySerialNo("SN1").isEmpty());
}

TEST_F(CommonFunc, NetworkFolderAccountsLiveInTheKeyring) {
    ASSERT_TRUE(QVCommonFunc::saveNPAccountData("P1", "bob", "", "DOM"));
    // The old text in `password` proves that a stored empty password is written to the output
    // rather than skipped.
    QString user, password = "stale", domain;
    ASSERT_TRUE(QVCommonFunc::getNPAccountData("P1", &user, &password, &domain));
    EXPECT_EQ(user, "bob");
    EXPECT_EQ(password, "");
    EXPECT_EQ(domain, "DOM");
    EXPECT_FALSE(QDir(QString::fromStdString(qv::paths::suiteSupportDir()) + "/NPDataInfo").exists());
    EXPECT_TRUE(QVCommonFunc::delNPAccountData("P1"));
    EXPECT_FALSE(QVCommonFunc::getNPAccountData("P1", &user, &password, &domain));
    // Deleting an account that is already gone still succeeds, so callers can repeat the deletion.
    EXPECT_TRUE(QVCommonFunc::delNPAccountData("P1"));
    keyring->failWith(qv::keychain::kUnavailable);
    EXPECT_FALSE(QVCommonFunc::saveNPAccountData("P2", "u", "p", "d"));
}

TEST_F(CommonFunc, Conversions) {
    // The first pair of hex digits becomes the lowest byte, so 01 lands at the right end of the
    // number.
    EXPECT_EQ(QVCommonFunc::convertIDToUInt64("0102030405060708"), 0x0807060504030201ull);
    EXPECT_EQ(QVCommonFunc::convertIDToUInt64(QString()), 0u);
    // Skips "00" and reads the two digits "ff".
    EXPECT_EQ(QVCommonFunc::getHexFromString("00ff10", 2, 2), 0xffu);
    const QString a = QVCommonFunc::createChallengeResponse("0a0b", "0102");
    EXPECT_EQ(a.size(), 64);
    // Swapping the two inputs must change the result, so their order matters to the caller.
    EXPECT_NE(a, QVCommonFunc::createChallengeResponse("0102", "0a0b"));
    EXPECT_TRUE(QVCommonFunc::createChallengeResponse("", "").isNull());

    const uint8_t bytes[] = {7, 8, 9};
    QVariantMap info;
    ASSERT_EQ(QVCommonFunc::AddModeSelectValueForTamarack(bytes, 3, "page", info), kCommonFuncSuccess);
    const QVariantMap page = info.value("page").toMap();
    // Four zero bytes are put before the three given ones, and the length counts both: 4 + 3 = 7.
    EXPECT_EQ(page.value("parameter_list_length").toInt(), 7);
    EXPECT_EQ(page.value("mode_page").toList(), (QVariantList{0, 0, 0, 0, 7, 8, 9}));

    QVariantMap dict{{"keep", 1}};
    // Text that cannot be parsed leaves the map as it was, whereas a successful parse replaces it
    // whole, so "keep" disappears.
    EXPECT_EQ(QVCommonFunc::ConvertCharToDictionary(dict, "{broken", 7), kCommonFuncFailure);
    EXPECT_EQ(dict.value("keep").toInt(), 1);
    EXPECT_EQ(QVCommonFunc::ConvertCharToDictionary(dict, "{\"a\":2}", 7), kCommonFuncSuccess);
    EXPECT_EQ(dict, (QVariantMap{{"a", 2}}));
}

TEST_F(CommonFunc, TimeZoneText) {
    const QByteArray saved = qgetenv("TZ");
    // Newfoundland is behind UTC by a number of hours and a half, which exercises the sign and the
    // minutes. Daylight saving decides which of the two accepted texts appears.
    qputenv("TZ", "America/St_Johns");
    ::tzset();
    const QString text = QVCommonFunc::getCurrentOSTimezone();
    qputenv("TZ", saved);
    ::tzset();
    EXPECT_TRUE(text == "-03:30" || text == "-02:30") << text.toStdString();
}

} // namespace
