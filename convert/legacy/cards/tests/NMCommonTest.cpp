// The card code's common functions: versions and settings, folder checks, free names, sizes, the
// store lock test against a real other process, and half-width Japanese.
#include "convert/legacy/cards/NMCommon.h"
#include "convert/legacy/receipt/QVRCommon.h"
#include "qv/testing/ProgramBounds.h"

#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qv::convert::cards;

namespace {

QString tempDir() {
    return QString::fromStdString(qv::testing::makeTempDir("nmcommon"));
}

// WriteOnly empties a file that is already there. With no data, write() returns 0, which equals
// the size, so creating an empty file counts as success.
bool touch(const QString& path, const QByteArray& data = {}) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

class NMCommon : public ::testing::Test {
protected:
    // The overrides outlive a test body, and a failed ASSERT leaves that body early, so they are
    // undone here to keep one test's settings out of the next.
    void TearDown() override {
        setBundleSettingsForTests(std::nullopt);
        setWritableCheckForTests(nullptr);
        qv::convert::receipt::setFreeBytesOverrideForTests(std::nullopt);
    }
};

TEST_F(NMCommon, VersionsAndSettings) {
    // The codes read as hex digits, with the major version's two decimal digits kept as they are:
    // 10.15.7 is 0x10F7 = 4343, and 14.2.1 is 0x1421 = 5153.
    for (const auto& [v, code] :
         {std::pair{std::array{10, 6, 0}, 4192}, std::pair{std::array{10, 7, 0}, 4208},
          std::pair{std::array{10, 15, 7}, 4343}, std::pair{std::array{14, 2, 1}, 5153}})
        EXPECT_EQ(encodeSystemVersion(v[0], v[1], v[2]), code);
    EXPECT_GT(NMgetSystemVersion(), 0);

    // The shipped settings.
    EXPECT_EQ(getProductVersion(), "V53L10");
    EXPECT_EQ(getDatabaseVersion(), 2);
    EXPECT_EQ(getDatabaseSuffix(), "cxdb");
    EXPECT_EQ(g_lDiskSize(), 524288);

    struct Case {
        QVariant version;
        std::optional<QString> product;
        QString current;
    };
    // The third part of a version follows an L, so 5.3.10 gives V53L10. An empty text still yields
    // an empty product, whereas a missing key or a number yields none.
    for (const Case& c : {Case{"5.3.10", "V53L10", "5.3"}, Case{"5.3", "V53", "5.3"}, Case{"5", "V5", "5.0"},
                          Case{"", "", ""}, Case{QVariant(), std::nullopt, ""}, Case{53, std::nullopt, ""}}) {
        SCOPED_TRACE(c.version.toString().toStdString());
        QVariantMap settings;
        // An invalid QVariant stands for a missing key, which is a different case from an empty
        // text.
        if (c.version.isValid()) settings.insert("NM CFBundleShortVersionString", c.version);
        setBundleSettingsForTests(settings);
        EXPECT_EQ(getProductVersion(), c.product);
        EXPECT_EQ(getCurrentNMVersion(), c.current);
    }
    // Each value here is negative or of the wrong type. The size and suffix fall back to the same
    // values as shipped, but the database version falls back to 1, not to the shipped 2.
    setBundleSettingsForTests(
        QVariantMap{{"NMDiskSize", -5}, {"NM Database Version", "2"}, {"Database Name", 7}});
    EXPECT_EQ(g_lDiskSize(), 524288);
    EXPECT_EQ(getDatabaseVersion(), 1);
    EXPECT_EQ(getDatabaseSuffix(), "cxdb");
    setBundleSettingsForTests(QVariantMap{{"NMDiskSize", 3}, {"NM Database Version", 51}});
    // The setting is multiplied by 1024, so 3 gives 3072.
    EXPECT_EQ(g_lDiskSize(), 3072);
    EXPECT_EQ(getDatabaseVersion(), 51);
}

TEST_F(NMCommon, FreeNamesAndSafeNames) {
    const QString dir = tempDir();
    EXPECT_EQ(GetFileSavablePath(dir + "/a.txt"), dir + "/a.txt");
    ASSERT_TRUE(touch(dir + "/a.txt"));
    // The number goes before the extension and counts up past names already taken; a name without
    // an extension gets it at the end.
    EXPECT_EQ(GetFileSavablePath(dir + "/a.txt"), dir + "/a_001.txt");
    ASSERT_TRUE(touch(dir + "/a_001.txt"));
    EXPECT_EQ(GetFileSavablePath(dir + "/a.txt"), dir + "/a_002.txt");
    ASSERT_TRUE(touch(dir + "/b"));
    EXPECT_EQ(GetFileSavablePath(dir + "/b"), dir + "/b_001");
    EXPECT_FALSE(GetFileSavablePath(""));

    // With false the whole text is one name, so its slash is replaced too. With true it is a path,
    // and only the last part changes.
    EXPECT_EQ(checkFileName(".hidden:a/b", false), "_hidden_a_b");
    EXPECT_EQ(checkFileName("/x/.y:z", true), "/x/_y_z");
    const QString id = NMgetUUID();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_NE(generateUID(), id);
    EXPECT_EQ(NMStrNullToEmpty(std::nullopt), "");
    EXPECT_EQ(NMStrNullToEmpty(QString("\t a b \t")), "a b");
}

TEST_F(NMCommon, StoreFolderAttributes) {
    const QString dir = tempDir();
    EXPECT_EQ(NMcheckDBAttributes(""), -50);
    EXPECT_EQ(NMcheckDBAttributes(dir + "/none.nmdb"), 1);
    // The SQLite file is looked for before any permission.
    const QString old = dir + "/cards.nmdb";
    ASSERT_TRUE(QDir().mkpath(old + "/Images"));
    // Every permission is refused here, so a result of 1 rather than 3 shows that the missing file
    // was noticed first.
    setWritableCheckForTests([](const QString&) { return false; });
    EXPECT_EQ(NMcheckDBAttributes(old), 1);
    setWritableCheckForTests(nullptr);
    ASSERT_TRUE(touch(old + "/Nomiro.sqldb"));
    EXPECT_EQ(NMcheckDBAttributes(old), 0);
    EXPECT_EQ(storeSqliteFileName(old), "Nomiro.sqldb");
    // A "cxdb" folder uses Nomiro1.sqldb when it has one.
    const QString cx = dir + "/cards.CXDB";
    ASSERT_TRUE(QDir().mkpath(cx));
    ASSERT_TRUE(touch(cx + "/Nomiro1.sqldb"));
    EXPECT_EQ(storeSqliteFileName(cx), "Nomiro1.sqldb");
    EXPECT_EQ(NMcheckDBAttributes(cx), 0);
    for (const QString& item : {old, old + "/Nomiro.sqldb", old + "/Images"}) {
        SCOPED_TRACE(item.toStdString());
        // One item is refused at a time, so each of the three must be checked for all rounds to
        // give 3. The hook captures its item by value because it stays installed after the loop
        // variable is gone.
        setWritableCheckForTests([item](const QString& p) { return p != item; });
        EXPECT_EQ(NMcheckDBAttributes(old), 3);
    }

    // A plain file is refused; a folder is removed itself along with its contents, so a second
    // call finds nothing and fails.
    EXPECT_FALSE(cleanFolder(old + "/Nomiro.sqldb"));
    EXPECT_TRUE(cleanFolder(old));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(cleanFolder(old));
}

TEST_F(NMCommon, SizesAndFreeSpace) {
    const QString dir = tempDir();
    // The start value is neither expected result, so both checks prove that the call wrote it.
    int error = 5;
    EXPECT_EQ(getSizeWithPath(dir + "/none", &error), 0);
    EXPECT_EQ(error, -1);
    ASSERT_TRUE(QDir().mkpath(dir + "/f/sub"));
    ASSERT_TRUE(touch(dir + "/f/sub/big", QByteArray(100000, 'x')));
    EXPECT_GE(getSizeWithPath(dir + "/f", &error), 100000);
    EXPECT_EQ(error, 0);

    qv::convert::receipt::setFreeBytesOverrideForTests(1000);
    // True means too little space: with 1000 bytes free, 1000 fits and 1001 does not. An empty or
    // missing path also gives true, and so does a disk with nothing free, even when 0 bytes are
    // asked for.
    EXPECT_TRUE(NMcheckDiskSize("", 1));
    EXPECT_TRUE(NMcheckDiskSize(dir + "/none", 1));
    EXPECT_FALSE(NMcheckDiskSize(dir, 1000));
    EXPECT_TRUE(NMcheckDiskSize(dir, 1001));
    qv::convert::receipt::setFreeBytesOverrideForTests(0);
    EXPECT_TRUE(NMcheckDiskSize(dir, 0));
}

// The lock file held by another process (flock(1), which prints once it holds the lock and keeps it
// until its input ends).
TEST_F(NMCommon, ALockHeldByAnotherProcess) {
    const QString lock = tempDir() + "/.NMLock.nmlk";
    // A lock file that does not exist counts as unlocked.
    EXPECT_FALSE(NMCheckDBFileLocked(lock));
    ASSERT_TRUE(touch(lock));
    EXPECT_FALSE(NMCheckDBFileLocked(lock));
    EXPECT_FALSE(NMCheckDBFileLocked(lock)); // the test lock was released
    QProcess holder;
    holder.start("flock", {"-x", lock, "-c", "echo held; exec cat"});
    ASSERT_TRUE(holder.waitForStarted(qv::testing::programBoundMs(30000)));
    ASSERT_TRUE(holder.waitForReadyRead(qv::testing::programBoundMs(30000)))
        << "flock did not report holding the lock";
    EXPECT_TRUE(NMCheckDBFileLocked(lock));
    // Closing the input ends cat and with it the lock, but only waiting for the process to finish
    // makes the last check certain to come after the release.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(qv::testing::programBoundMs(30000)))
        << "flock did not end when its input closed";
    EXPECT_FALSE(NMCheckDBFileLocked(lock));
}

TEST_F(NMCommon, HalfWidthKanaToFullWidth) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // A kana and its mark merge only where the table has a joined form: ｶﾞ becomes one character,
    // while ｳﾞ and ﾄﾟ stay two. ASCII and the space pass through unchanged.
    for (const Case& c : {Case{u"ｶﾞ", u"ガ"}, Case{u"ﾊﾟ", u"パ"}, Case{u"ﾎﾞ", u"ボ"}, Case{u"ｳﾞ", u"ウ゛"},
                          Case{u"A1", u"A1"}, Case{u"ｯｰ｡", u"ッー。"}, Case{u"ﾄﾟ", u"ト゜"},
                          Case{u"ﾞ", u"゛"}, Case{u"ｶﾞｲﾄﾞ ﾊﾟﾝ", u"ガイド パン"}}) {
        char16_t out[64] = {};
        convertDBC2SBC(c.in, out, 64);
        EXPECT_EQ(std::u16string(out), std::u16string(c.out)) << QString::fromUtf16(c.in).toStdString();
    }
    char16_t ch = 0;
    // Unlike the text conversion above, the single-character call does widen ASCII letters. It
    // returns 0 when it converts and 1 for the space.
    EXPECT_EQ(JapUnicode_DBC2SBC(u'A', &ch), 0);
    EXPECT_EQ(ch, u'Ａ');
    EXPECT_EQ(JapUnicode_DBC2SBC(u' ', &ch), 1);
    // The argument 2 asks for the ﾟ form, which ﾊ has and ｶ has not.
    EXPECT_EQ(ConvertJapChar2SBC(u'ｶ', 2, &ch), 1);
    EXPECT_EQ(ConvertJapChar2SBC(u'ﾊ', 2, &ch), 0);
    EXPECT_EQ(ch, u'パ');

    QString out;
    EXPECT_EQ(convertHalfToFull(std::nullopt, &out), -50);
    // A long text keeps every character, and no mark is parted from its kana at a chunk boundary.
    const QString longText = QString("x") + QString::fromUtf16(u"ｶﾞ").repeated(300);
    ASSERT_EQ(convertHalfToFull(longText, &out), 0);
    EXPECT_EQ(out, QString("x") + QString::fromUtf16(u"ガ").repeated(300));
    EXPECT_EQ(formatValue(std::nullopt), "");
}

} // namespace
