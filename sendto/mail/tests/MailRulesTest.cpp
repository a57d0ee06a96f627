// The mail send's limits, name checks, sizes, settings records and name history.
#include "sendto/mail/STMMailRules.h"
#include "sendto/mail/STMPlistInfo.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace qv::sendto::mail;

namespace {

QString tempDir() {
    return QString::fromStdString(qv::testing::makeTempDir("mailrules"));
}

// `count` files whose sizes in bytes are given in turn (the last size repeats).
QStringList makeFiles(const QString& folder, int count, std::vector<qint64> sizes) {
    // The files are named scan0.pdf, scan1.pdf and so on, so a second call on the same folder
    // rewrites the earlier files instead of adding new ones.
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("scan%1.pdf").arg(i));
        QFile file(path);
        // EXPECT is used because gtest's ASSERT macros return without a value, which does not
        // compile in a function that returns a list.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The index stops at the last entry, so sizes {5, 7} over four files give 5, 7, 7, 7. The
        // list must hold at least one size. resize() sets the length without the test having to
        // build 20 MB of content.
        EXPECT_TRUE(file.resize(sizes[std::min<size_t>(size_t(i), sizes.size() - 1)]));
        paths << path;
    }
    return paths;
}

// Writes the record to the path that belongs to `mode`, which need not be the mode set with
// setLaunchMode(). A failed ASSERT in here leaves only this helper; the calling test carries on.
void writeSettings(const QVariantMap& dictionary, int mode = 4) {
    const QString path = mailSettingFilePath(mode);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(qv::plist::writePlist(path, dictionary, qv::plist::Format::Xml));
}

} // namespace

// Pins both limits from each side: 999 files pass and 1000 do not, and a total of one byte under
// 20 MiB passes while exactly 20 MiB does not.
TEST(MailLimits, CountAndSizeBounds) {
    const QString folder = tempDir();
    struct Case {
        int count;
        std::vector<qint64> sizes;
        LimitCheck expected;
    };
    // 20971520 is 20 * 1024 * 1024. The last case has two files of 10 MiB, each well under the
    // limit, so it fails only if the sizes are added up.
    const Case cases[] = {
        {999, {0}, LimitCheck::Within},
        {1000, {0}, LimitCheck::TooMany},
        {1, {20971519}, LimitCheck::Within},
        {1, {20971520}, LimitCheck::TooLarge},
        {2, {10485760, 10485760}, LimitCheck::TooLarge},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, named from its count, first size and number of sizes,
        // such as "1-209715191" for the third one. Files left by one case therefore cannot mix
        // with those of another.
        const QString sub =
            QDir(folder).filePath(QString::number(c.count) + QStringLiteral("-") +
                                  QString::number(c.sizes.front()) + QString::number(c.sizes.size()));
        QDir().mkpath(sub);
        EXPECT_EQ(checkFileLimits(makeFiles(sub, c.count, c.sizes)), c.expected)
            << c.count << " " << c.sizes.front();
    }
}

TEST(MailLimits, MissingFileCountsButAddsNoSize) {
    const QString folder = tempDir();
    QStringList files = makeFiles(folder, 1, {20971519});
    // This path is never created. It stands last in the list, which the getFileSize(files.back())
    // check below relies on.
    files << QDir(folder).filePath(QStringLiteral("gone.pdf"));
    // The size comes back in whole MiB, rounded down: 20971519 / 1048576 is just under 20, hence
    // 19.
    EXPECT_EQ(getFilesSize(files), 19u);
    EXPECT_EQ(checkFileLimits(files), LimitCheck::Within);
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many << QDir(folder).filePath(QStringLiteral("gone%1.pdf").arg(i));
    // None of these 1000 files exists, so the count is taken from the list itself and not from
    // what is found on disk.
    EXPECT_EQ(checkFileLimits(many), LimitCheck::TooMany);
    // A missing file is reported as -1, which keeps it apart from an empty file of size 0.
    EXPECT_EQ(getFileSize(files.back()), -1);
    // This figure is decimal, unlike the one above: 20971519 bytes are 20971 whole thousands, and
    // a thousandth of that is 20.971. The remaining 519 bytes do not show.
    EXPECT_FLOAT_EQ(totalFileSizeMB(files), 20.971f);
}

// Each row gives a name, the characters reserved for a serial suffix, the number of files, whether
// the looser outside rule applies, and the expected code. The rows come in pairs around a limit:
// 96 + 4 is 100 and passes, 97 + 4 is 101 and fails. With 1200 files a suffix such as "_1200"
// takes five characters, more than the reserve of 4, so 95 is the longest name that passes.
TEST(MailNames, ChecksAsTable) {
    const struct {
        QString name;
        int reserve;
        int files;
        bool outside;
        uint32_t code;
    } cases[] = {
        {QString(100, QLatin1Char('a')), 0, 1, false, 0},
        {QString(101, QLatin1Char('a')), 0, 1, false, kNameTooLong},
        // Serial naming of 12 files with three digits: reserve 4.
        {QString(96, QLatin1Char('a')), 4, 12, false, 0},
        {QString(97, QLatin1Char('a')), 4, 12, false, kNameTooLong},
        // 1200 files need five characters.
        {QString(95, QLatin1Char('a')), 4, 1200, false, 0},
        {QString(96, QLatin1Char('a')), 4, 1200, false, kNameTooLong},
        {QString(200, QLatin1Char('a')), 0, 1, true, 0},
        {QString(126, QChar(0x00e9)), 0, 1, true, kNameTooLongOutside}, // 252 decomposed units
        {QString(), 0, 1, false, kNameEmpty},
        {QStringLiteral(".hidden"), 0, 1, false, kNameSystemSymbol},
        {QStringLiteral("a/b"), 0, 1, false, kNameSystemSymbol},
        {QStringLiteral("a:b"), 0, 1, false, kNameSystemSymbol},
        {QStringLiteral("a.b"), 0, 1, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkFileNameIsAvailable(c.name, c.reserve, c.files, c.outside), c.code)
            << c.name.left(12).toStdString() << " length " << c.name.size();
    // The flag picks between two message keys for the same code, so both are checked.
    EXPECT_EQ(nameCodeMessageKey(kNameTooLong, false), QStringLiteral("STM_MSG_FILE_NAME_LENGTH_MAX"));
    EXPECT_EQ(nameCodeMessageKey(kNameTooLong, true), QStringLiteral("STM_MSG_FILE_NAME_LENGTH"));
    EXPECT_EQ(nameCodeNumber(kNameTooLongOutside), 251);
    // A third argument of 2 yields three digits here, and the underscore makes the suffix four
    // characters long, which matches the reserve of 4 in the table.
    EXPECT_EQ(serialName(QStringLiteral("scan"), 7, 2), QStringLiteral("scan_007"));
}

// The result is the index of the first name that occurs again, or -1 when there is none. Names
// that differ only in case count as different.
TEST(MailNames, DuplicatesAreExact) {
    EXPECT_EQ(firstDuplicateName({QStringLiteral("a.pdf"), QStringLiteral("b.pdf"), QStringLiteral("a.pdf")}),
              0);
    EXPECT_EQ(firstDuplicateName({QStringLiteral("a.pdf"), QStringLiteral("A.pdf")}), -1);
}

TEST(MailHistory, TenMostRecentEachOnceCaseDistinct) {
    STMPlistInfo history;
    history.setPlistPath(QDir(tempDir()).filePath(QStringLiteral("common.plist")));
    // No plist has been written at this path, and reading it must still succeed so that a first
    // run starts with an empty history.
    ASSERT_TRUE(history.readPlistConfig());
    for (int i = 0; i < 10; ++i)
        history.addObject(QStringLiteral("n%1").arg(i), kSTMFileHistory);
    // The eleventh name pushes out the oldest, n0, because new names go to the front and the list
    // is cut at ten.
    history.addObject(QStringLiteral("new"), kSTMFileHistory);
    QStringList list = history.getConfigForKey(kSTMFileHistory).toStringList();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.front(), QStringLiteral("new"));
    EXPECT_FALSE(list.contains(QStringLiteral("n0")));
    // n5 is already in the list, so it moves to the front instead of being added twice, and
    // nothing else drops out.
    history.addObject(QStringLiteral("n5"), kSTMFileHistory);
    list = history.getConfigForKey(kSTMFileHistory).toStringList();
    EXPECT_EQ(list.size(), 10);
    EXPECT_EQ(list.front(), QStringLiteral("n5"));
    EXPECT_EQ(list.count(QStringLiteral("n5")), 1);
    // "N5" is a new entry beside "n5", so a comparison that ignored case would fail the check on
    // the first two places.
    history.addObject(QStringLiteral("N5"), kSTMFileHistory);
    list = history.getConfigForKey(kSTMFileHistory).toStringList();
    EXPECT_EQ(list.mid(0, 2), (QStringList{QStringLiteral("N5"), QStringLiteral("n5")}));
    ASSERT_TRUE(history.savePlistConfig());
    STMPlistInfo again;
    again.setPlistPath(QDir(tempDir()).filePath(QStringLiteral("common.plist")));
}

TEST(MailSettings, ReadResetAndRouting) {
    // The launch mode is shared by the whole process, so each test that depends on it sets it
    // first.
    setLaunchMode(4);
    // A record lacking STMMaxFileSize is unreadable: the reset fills it with 3, the others stay.
    writeSettings({{QStringLiteral("Quvindra Settings"),
                    QVariantMap{{QStringLiteral("stmpreview"), 0}, {QStringLiteral("STMDeleteFile"), 0}}},
                   {QStringLiteral("LaunchMode"), 2}});
    STMPlistInfo info;
    // The read reports failure, yet the values that were present must survive for the reset below
    // to keep them.
    EXPECT_FALSE(info.readSettingPlistConfig());
    EXPECT_EQ(launchMode(), 4); // a stored mode does not replace 4
    ASSERT_TRUE(info.resetSettingPlistConfig());
    // The default of -1 tells a stored 0 from a missing key. The record spells this key
    // "stmpreview", and it is found all the same.
    EXPECT_EQ(info.intForKey(QStringLiteral("STMPREVIEW"), -1), 0); // keys whatever their case
    EXPECT_EQ(info.intForKey(kSTMDeleteFile, -1), 0);
    EXPECT_EQ(info.intForKey(kSTMMaxFileSize, -1), 3);
    EXPECT_EQ(info.intForKey(kLaunchMode, -1), 4);
    // Another mode takes the stored one.
    setLaunchMode(1);
    STMPlistInfo other;
    other.readSettingPlistConfig();
    // The 2 is the LaunchMode written at the top of this test. It stays the mode of the process
    // until another test sets its own.
    EXPECT_EQ(launchMode(), 2);
}

// The record asks for a preview and for files not to be deleted, and the organizer's class
// overrides both on reading: 1 becomes 0 and 0 becomes 1. The size limit of 5 has no such rule and
// passes through.
TEST(MailSettings, OrganizerNeverPreviewsAndKeepsFiles) {
    setLaunchMode(3);
    writeSettings({{QStringLiteral("Quvindra Settings"), QVariantMap{{QStringLiteral("STMPreview"), 1},
                                                                     {QStringLiteral("STMDeleteFile"), 0},
                                                                     {QStringLiteral("STMMaxFileSize"), 5}}}},
                  3);
    STMPlistInfoForOrganizer info;
    ASSERT_TRUE(info.readSettingPlistConfig());
    EXPECT_EQ(info.intForKey(kSTMPreview, -1), 0);
    EXPECT_EQ(info.intForKey(kSTMDeleteFile, -1), 1);
    EXPECT_EQ(info.intForKey(kSTMMaxFileSize, -1), 5);
    EXPECT_TRUE(info.settingPlistPath().endsWith(QStringLiteral(".STMailSettingForOrganizer.plist")));
    // The record written above has no LaunchMode, so the 3 read back from disk must have been
    // added by the save.
    ASSERT_TRUE(info.saveSettingPlistConfig());
    EXPECT_EQ(
        qv::plist::readPlist(info.settingPlistPath()).toMap().value(QStringLiteral("LaunchMode")).toInt(), 3);
    // Puts the shared launch mode back to 4 for tests that run later.
    setLaunchMode(4);
}

// A limit changed from a send the quick menu started reaches the quick menu's preferences: the mail
// settings go under the mail launcher's identifier beside the other programs' settings, into the
// earlier quick menu's domain for the earlier quick menu; without a settings file nothing is written.
TEST(MailSettings, TheQuickMenuGetsTheChangedSettings) {
    const struct {
        const char* application;
        bool quickMenu;
    } kinds[] = {{"/opt/quvindra/Helpers/ActionPicker.app", true},
                 {"/opt/quvindra/bin/ActionPicker", true},
                 {"/opt/quvindra/Helpers/ActionPickerClassic.app", true},
                 {"/opt/quvindra/bin/QuvindraDazuMain", false},
                 {"", false}};
    for (const auto& k : kinds)
        EXPECT_EQ(isQuickMenuApplication(QString::fromUtf8(k.application)), k.quickMenu) << k.application;

    const QString newDomain =
        QString::fromLatin1(qv::kSuitePrefix) + QStringLiteral(".QuvindraDazuNewQMSetting");
    const QString earlierDomain =
        QString::fromLatin1(qv::kSuitePrefix) + QStringLiteral(".QuvindraDazuQMSetting");
    const QVariantMap other{{QStringLiteral("Keep"), 1}};
    // Seeds the domain with another program's entry and an unrelated Menu value, so that a write
    // replacing the whole dictionary instead of merging into it would be noticed.
    qv::Defaults(newDomain).setValue(QStringLiteral("Zereverer Settings"),
                                     QVariantMap{{QStringLiteral("Extension App Settings"),
                                                  QVariantMap{{QStringLiteral("other.app"), other}}},
                                                 {QStringLiteral("Menu"), 7}});
    const QVariantMap mail{{QStringLiteral("STMPreview"), 1}, {QStringLiteral("STMMaxFileSize"), 8}};
    // The settings are read from the file of mode 0, whatever the current launch mode is.
    writeSettings({{QStringLiteral("Quvindra Settings"), mail}}, 0);

    ASSERT_TRUE(writeConfigToQMSetting(QStringLiteral("/opt/quvindra/bin/ActionPicker")));
    const QVariantMap written = qv::Defaults(newDomain).mapValue(QStringLiteral("Zereverer Settings"));
    EXPECT_EQ(written.value(QStringLiteral("Menu")).toInt(), 7);
    const QVariantMap apps = written.value(QStringLiteral("Extension App Settings")).toMap();
    EXPECT_EQ(apps.value(QStringLiteral("other.app")).toMap(), other);
    // Only the inner "Quvindra Settings" dictionary is copied, without the record around it.
    EXPECT_EQ(apps.value(QString::fromLatin1(qv::kMailLauncherBundleId)).toMap(), mail);

    // This test puts nothing into the earlier domain beforehand, so the nested dictionaries have
    // to be created on the way.
    ASSERT_TRUE(writeConfigToQMSetting(QStringLiteral("/opt/quvindra/Helpers/ActionPickerClassic.app")));
    EXPECT_EQ(qv::Defaults(earlierDomain)
                  .mapValue(QStringLiteral("Zereverer Settings"))
                  .value(QStringLiteral("Extension App Settings"))
                  .toMap()
                  .value(QString::fromLatin1(qv::kMailLauncherBundleId))
                  .toMap(),
              mail);

    ASSERT_TRUE(QFile::remove(mailSettingFilePath(0)));
    EXPECT_FALSE(writeConfigToQMSetting(QStringLiteral("/opt/quvindra/bin/ActionPicker")));
}
