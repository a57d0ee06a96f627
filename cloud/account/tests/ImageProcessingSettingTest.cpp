// The older cloud dialogs' settings file: the image-processing setting record writing through to
// it, its split and folder rules, and the cloud bridge's account information, read back with
// plistutil and from the in-memory keyring.

#include "qv/cloud/account/QCImageProcessingSetting.h"

#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

namespace a = qv::cloud::account;
using Setting = a::QCImageProcessingSetting;

namespace {

// The file as plistutil reads it (a tool nobody here wrote), back as a dictionary.
QVariantMap onDisk() {
    // Gives up after 10 seconds. A tool that can't start, times out or exits non-zero records a
    // test failure and yields an empty map, so the caller runs on and its lookups find nothing.
    QProcess tool;
    tool.start("plistutil", {"-i", a::DefaultsPlistPath(), "-f", "xml"});
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0) {
        ADD_FAILURE() << "plistutil: " << tool.readAllStandardError().constData();
        return {};
    }
    return qv::plist::fromPlistData(tool.readAllStandardOutput()).toMap();
}

class ImageProcessingSetting : public ::testing::Test {
protected:
    // The keyring goes in before the test body runs, and GoogleTest builds a new fixture for each
    // test, so no token carries over from one test to the next. The settings file isn't reset
    // here.
    void SetUp() override { qv::keychain::setDefaultStore(m_keyring); }
    void TearDown() override { qv::keychain::setDefaultStore(nullptr); }
    std::shared_ptr<qv::keychain::InMemoryStore> m_keyring = std::make_shared<qv::keychain::InMemoryStore>();
};

TEST_F(ImageProcessingSetting, ARecordWritesItsSettingsThroughToTheFile) {
    // Holds only while nothing in this test root has used the settings yet, so any earlier call
    // that reaches `Defaults()` would break it.
    EXPECT_FALSE(QFileInfo::exists(a::DefaultsPlistPath()));
    a::Defaults();
    EXPECT_TRUE(QFileInfo::exists(a::DefaultsPlistPath())) << "the first use writes an empty file";

    Setting card("card", QVariantMap{{"folder_id", QVariant::fromValue(nullptr)},
                                     {"external_service", "Dropbox"},
                                     {"folder_title", "Cards"},
                                     {"pdf_file_split", "p_3"},
                                     {"auto_rotation", true}});
    // The dictionary passed in names no document type or icon, so neither value is copied from it.
    EXPECT_EQ(card.docType(), 2u);
    EXPECT_EQ(card.docIconName(), "osx_icn_card");
    EXPECT_EQ(card.strExServiceType(), "Dropbox");
    EXPECT_EQ(card.folderName(), "Cards") << "the stored folder wins over the service's clearing";
    EXPECT_TRUE(card.isAutoRotation());
    // No save call comes before this: constructing the record has already put its values in the
    // file.
    QVariantMap stored = onDisk().value("card").toMap();
    EXPECT_EQ(stored.value("folder_id"), QVariant(QString(""))) << "null stored as the empty text";
    EXPECT_EQ(stored.value("pdf_file_split").toString(), "p_3");

    // A folder id alone: the path is the folder's name; neither: the service's default folder.
    card.setFolderPath(std::nullopt);
    card.setFolderId(QString("f-1"));
    EXPECT_EQ(card.folderPath(), "Cards");
    // The service name matches whatever its case. Changing it blanks all three folder keys, so the
    // path falls back to the service's default, which for a card is a subfolder and for a
    // document, below, the top folder.
    card.setStrExServiceType("DROPBOX");
    stored = onDisk().value("card").toMap();
    for (const char* key : {"folder_id", "folder_path", "folder_title"})
        EXPECT_EQ(stored.value(key), QVariant(QString(""))) << key;
    EXPECT_EQ(card.folderPath(), "Quvindra Cloud/Business Cards");
    Setting document("document", std::nullopt);
    document.setStrExServiceType("dropbox");
    EXPECT_EQ(document.folderPath(), "Quvindra Cloud");
    document.setStrExServiceType("Evernote");
    EXPECT_EQ(document.getDestinationFolder(), "Documents");
    document.setStrExServiceType("elsewhere");
    EXPECT_EQ(document.getDestinationFolder(), "Default folder");

    // A value set to none writes nothing; an ignored key stays in memory only.
    document.setFileNameFixed(QString("scan"));
    document.setFileNameFixed(std::nullopt);
    EXPECT_EQ(onDisk().value("document").toMap().value("filename_fixed").toString(), "scan");
    // The key has to be on the list before the value is set, or the set would write it to the
    // file. Nothing in this test takes it off again.
    a::addIgnoreSynchronizeKeys({"scanner_setting"});
    EXPECT_TRUE(a::SetScannerSettingToUserDefault(QVariant(5), "dpi"));
    EXPECT_FALSE(onDisk().contains("scanner_setting"));
    EXPECT_EQ(a::Defaults().value("scanner_setting").toMap().value("dpi").toInt(), 5);
    EXPECT_FALSE(a::SetDefaultIPSValue(std::nullopt, "k"));
    EXPECT_TRUE(a::SetDefaultIPSValue(QVariant("v"), "k"));
    EXPECT_EQ(a::DefaultIPSValueForKey("k"), QVariant("v"));
}

TEST_F(ImageProcessingSetting, TheSplitIsWrittenAndReadBack) {
    Setting s("photo", std::nullopt);
    struct Row {
        int64_t type, count;
        const char* text;
    };
    // Type 0 gives the prefix "p_" and type 1 "s_", followed by the count. An unknown type (2, 3)
    // or a count of zero (0, 0) collapses to the plain "0", which means no split.
    for (const Row& row : {Row{0, 5, "p_5"}, Row{1, 2, "s_2"}, Row{2, 3, "0"}, Row{0, 0, "0"}}) {
        s.setPDFFileSplitWithType(row.type, row.count);
        EXPECT_EQ(s.pdfFileSplit(), QString(row.text)) << row.type << " " << row.count;
    }
    struct Read {
        std::optional<QString> text;
        int64_t type, count;
    };
    // Type and count are parsed separately, so one can fail without the other: "x_3" has no known
    // type (-1) but still counts 3, and "s_abc" is type 1 with count 0. The prefix ignores case,
    // and a text with more than two parts, such as "p_3_4", gives -1 and 0.
    for (const Read& r :
         {Read{QString("P_3"), 0, 3}, Read{QString("x_3"), -1, 3}, Read{QString("p_3_4"), -1, 0},
          Read{QString("0"), -1, 0}, Read{QString("s_abc"), 1, 0}, Read{std::nullopt, -1, 0}}) {
        EXPECT_EQ(Setting::getPDFFileSplitTypeWithSplit(r.text), r.type)
            << r.text.value_or("none").toStdString();
        EXPECT_EQ(Setting::getPDFFileSplitCountWithSplit(r.text), r.count)
            << r.text.value_or("none").toStdString();
    }
}

TEST_F(ImageProcessingSetting, TheBridgesAccountKeepsItsTokensInTheKeyring) {
    const a::AccountInfo signedIn{QString("access-1"),
                                  QString("refresh-1"),
                                  QString("user"),
                                  QString("https://127.0.0.1:1/"),
                                  QString("https://127.0.0.1:2/"),
                                  QString("ja_JP"),
                                  std::nullopt};
    ASSERT_TRUE(a::saveAccountInfo(&signedIn, true));
    const QVariantMap info = onDisk().value("ACCOUNT_INFO").toMap();
    EXPECT_EQ(info.value("USER_NAME").toString(), "user");
    // Searching the whole dictionary as XML text finds the token under whatever key or depth it
    // might have been stored.
    EXPECT_FALSE(
        QString::fromUtf8(qv::plist::toPlistData(onDisk(), qv::plist::Format::Xml)).contains("access-1"))
        << "no token in the file";
    a::AccountInfo read;
    a::readAccountInfo(&read);
    EXPECT_EQ(read.accessToken, QString("access-1"));
    EXPECT_EQ(read.locale, QString("ja_JP"));

    // Signed out: the user name alone; the tokens are gone from the keyring.
    ASSERT_TRUE(a::logOutAccount(&signedIn));
    // A fresh structure, so that an empty field means nothing was read, not that an old value was
    // left over from `read`.
    a::AccountInfo after;
    a::readAccountInfo(&after);
    EXPECT_EQ(after.userName, QString("user"));
    EXPECT_FALSE(after.accessToken.has_value());
    EXPECT_FALSE(after.regionURL.has_value());
    // A null account is refused with false instead of being read.
    EXPECT_FALSE(a::saveAccountInfo(nullptr, true));
}

} // namespace
