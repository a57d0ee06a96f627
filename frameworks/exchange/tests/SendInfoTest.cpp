/*
 * Covers the record that travels from one application to another: its folders, its archive form,
 * its application records and the result that comes back. sendRecord() builds a valid record, and
 * rearchived() changes its coded map and archives it again, so a refusal can be tied to that
 * change. The result test writes a content record to tempResultContentURL() and reads it through
 * readResultContent(), which answers null if a listed file is not acceptable. The last test feeds
 * damaged bytes to unarchive().
 */
#include "QVHExchangeData/QVHSendInfo.h"

#include "TestUtil.h"

#include "qv/plist/Archive.h"

#include <random>
#include <unistd.h>

using namespace qvhtest;

namespace {

// The receiver has no bundle identifier, so the round trip below also covers an absent one. The
// save folder is passed without a trailing slash, which the first test depends on.
QVHSendInfoRef sendRecord(const QString& save, std::vector<QVHContentInfoRef> contents = {}) {
    auto from = std::make_shared<QVHAppInfo>(QStringLiteral("jp.co.quelt.QuvindraDazu"),
                                             qvh::fileURLWithPath("/opt/quvindra/bin/zove", false));
    auto to =
        std::make_shared<QVHAppInfo>(std::nullopt, qvh::fileURLWithPath("/opt/quvindra/bin/viewer", false));
    return QVHSendInfo::make(from, to, QVHSendInfo::defaultSendInfoID(), std::move(contents),
                             QUrl::fromLocalFile(save));
}

// Only the map is changed. The type name and the archive around it stay valid, so decoding gets as
// far as the changed entry.
QByteArray rearchived(const QVHSendInfo& info, const std::function<void(QVariantMap&)>& change) {
    QVariantMap form = info.encodeWithCoder();
    change(form);
    return qv::plist::archiveRecord("QVHSendInfo", form);
}

} // namespace

TEST(QVHSendInfoTest, FoldersFollowTheTemporarySaveFolder) {
    const QVHSendInfoRef s = sendRecord("/tmp/T");
    // make() adds the trailing slash that sendRecord() left out, unlike the setter below.
    EXPECT_EQ(s->tempSaveFolder().toLocalFile(), QStringLiteral("/tmp/T/"));
    EXPECT_EQ(s->tempResultsFolder().toLocalFile(), QStringLiteral("/tmp/T/Results/"));
    EXPECT_EQ(s->tempResultContentURL().toLocalFile(), QStringLiteral("/tmp/T/Results/content.plist"));
    s->setTempSaveFolder(QUrl::fromLocalFile("/tmp/U"));
    EXPECT_EQ(s->tempSaveFolder().toLocalFile(), QStringLiteral("/tmp/U")); // stored as given
    EXPECT_EQ(s->tempResultsFolder().toLocalFile(), QStringLiteral("/tmp/U/Results/"));
    // Once set directly, the results folder no longer follows from the save folder: that stays
    // /tmp/U while the content URL moves to /tmp/R.
    s->setTempResultsFolder(qvh::fileURLWithPath("/tmp/R", true));
    EXPECT_EQ(s->tempSaveFolder().toLocalFile(), QStringLiteral("/tmp/U"));
    EXPECT_EQ(s->tempResultContentURL().toLocalFile(), QStringLiteral("/tmp/R/content.plist"));

    // One content has another save folder and one has none. updateContentInfo() must give both the
    // folder of the send record.
    auto a = content("/elsewhere");
    auto b = content(QString());
    const QVHSendInfoRef two = sendRecord("/tmp/T", {a, b});
    two->updateContentInfo();
    EXPECT_EQ(a->tmpSaveFolderURL().toLocalFile(), QStringLiteral("/tmp/T/"));
    EXPECT_EQ(b->tmpSaveFolderURL().toLocalFile(), QStringLiteral("/tmp/T/"));
    EXPECT_EQ(two->contents()[0].get(), a.get()); // the same records, not copies

    EXPECT_NE(QVHSendInfo::defaultSendInfoID(), QVHSendInfo::defaultSendInfoID());
}

TEST(QVHSendInfoTest, ArchiveRoundTripsAndRefusesWhatItDoesNotKnow) {
    auto c1 = content("/tmp/T", {fileRecord("/store/1.jpg", "p1"), fileRecord("/store/2.jpg", "p2")}, "One");
    c1->setModifiedDate(QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC));
    auto c2 = content("/tmp/T", {}, "Two");
    const QVHSendInfoRef s = sendRecord("/tmp/T", {c1, c2});
    const QVHSendInfoRef back = QVHSendInfo::unarchive(s->archivedData());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sendInfoID(), s->sendInfoID());
    EXPECT_TRUE(*back->from() == *s->from());
    EXPECT_TRUE(*back->to() == *s->to());
    // An absent identifier must come back absent, not as an empty string.
    EXPECT_FALSE(back->to()->bundleIdentifier());
    EXPECT_EQ(back->tempSaveFolder(), s->tempSaveFolder());
    EXPECT_EQ(back->tempResultsFolder(), s->tempResultsFolder());
    ASSERT_EQ(back->contents().size(), 2u);
    EXPECT_TRUE(*back->contents()[0] == *c1);
    EXPECT_TRUE(*back->contents()[1] == *c2);

    // This entry may be missing: the folder is then derived from the save folder, /tmp/T giving
    // /tmp/T/Results/. The entries removed below are required.
    const QVHSendInfoRef noResults =
        QVHSendInfo::unarchive(rearchived(*s, [](QVariantMap& m) { m.remove("TempResultsFolder"); }));
    ASSERT_TRUE(noResults);
    EXPECT_EQ(noResults->tempResultsFolder().toLocalFile(), QStringLiteral("/tmp/T/Results/"));

    struct Case {
        const char* name;
        std::function<void(QVariantMap&)> change;
    };
    // A well-formed archive under an unknown type name, so it is the type that gets refused and
    // not damaged data.
    const QByteArray evil = qv::plist::archiveRecord("Evil", QVariantMap{{"x", 1}});
    const Case refused[] = {
        {"no SendInfoID", [](QVariantMap& m) { m.remove("SendInfoID"); }},
        {"number under From", [](QVariantMap& m) { m.insert("From", 3); }},
        {"To of another record type", [&](QVariantMap& m) { m.insert("To", c1->archivedData()); }},
        {"no TempSaveFolder", [](QVariantMap& m) { m.remove("TempSaveFolder"); }},
        {"TempSaveFolder as text", [](QVariantMap& m) { m.insert("TempSaveFolder", "/tmp/T"); }},
        {"Contents not a list", [](QVariantMap& m) { m.insert("Contents", "x"); }},
        {"an app record among the contents",
         [&](QVariantMap& m) { m.insert("Contents", QVariantList{s->from()->archivedData()}); }},
        {"a foreign type among the contents",
         [&](QVariantMap& m) { m.insert("Contents", QVariantList{evil}); }},
        {"a foreign type deep inside a content",
         [&](QVariantMap& m) {
             // The unknown type sits two levels down, in the sub documents of a content. Checking
             // the direct entries alone would miss it.
             QVariantMap cf = c1->encodeWithCoder();
             cf.insert("SubDocuments", QVariantList{evil});
             m.insert("Contents", QVariantList{qv::plist::archiveRecord("QVHContentInfo", cf)});
         }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(QVHSendInfo::unarchive(rearchived(*s, c.change)));
    }
    EXPECT_FALSE(QVHSendInfo::unarchive(QByteArray("bplist00 arbitrary bytes")));
    EXPECT_FALSE(QVHSendInfo::unarchive(QByteArray()));
    // These two differ in one point each: a valid archive of another record type, then the right
    // entries under a wrong type name.
    EXPECT_FALSE(QVHSendInfo::unarchive(c1->archivedData()));
    EXPECT_FALSE(QVHSendInfo::unarchive(qv::plist::archiveRecord("Evil", s->encodeWithCoder())));
}

TEST(QVHSendInfoTest, ApplicationRecords) {
    const QUrl nowhere = qvh::fileURLWithPath(tempDir() + "/NoBundle", true);
    const QVHAppInfoRef none = QVHAppInfo::withBundleURL(nowhere);
    EXPECT_EQ(none->bundleURL(), nowhere);
    EXPECT_FALSE(none->bundleIdentifier());

    // This setting is shared by the whole process. defaultFrom() keeps handing out one record, so
    // the identifier is set before it is first used here.
    QVHAppInfo::setMainBundleIdentifier(QStringLiteral("jp.co.quelt.ExchangeTest"));
    const QVHAppInfoRef self = QVHAppInfo::withBundleIdentifier("jp.co.quelt.ExchangeTest");
    EXPECT_EQ(self->bundleURL(), QVHAppInfo::mainBundleURL());
    EXPECT_FALSE(self->bundleURL().isEmpty());
    // An unknown identifier still gives a record, with an empty URL. Callers must test the URL and
    // not the pointer.
    EXPECT_TRUE(QVHAppInfo::withBundleIdentifier("jp.co.quelt.Other")->bundleURL().isEmpty());
    EXPECT_EQ(QVHAppInfo::withBundleURL(QVHAppInfo::mainBundleURL())->bundleIdentifier(),
              QStringLiteral("jp.co.quelt.ExchangeTest"));
    const QVHAppInfoRef from = QVHSendInfo::defaultFrom();
    EXPECT_EQ(from->bundleIdentifier(), QStringLiteral("jp.co.quelt.ExchangeTest"));
    EXPECT_EQ(QVHSendInfo::defaultFrom().get(), from.get()); // made once

    // Values of the wrong kind stay absent; the record is never refused.
    QVHKeyedUnarchiver coder;
    const QVHAppInfoRef odd =
        QVHAppInfo::initWithCoder(coder, {{"BundleIdentifier", 5}, {"BundleURL", "/x"}});
    EXPECT_FALSE(odd->bundleIdentifier());
    EXPECT_TRUE(odd->bundleURL().isEmpty());
}

TEST(QVHSendInfoTest, ResultFilesMustStayInsideTheHandover) {
    const QString save = tempDir("hand");
    const QString store = tempDir("store");
    writeFile(store + "/1.jpg", "original");
    // This file lies beside 1.jpg but is not in the handed-out content, so being in the same
    // folder must not be enough.
    writeFile(store + "/private.txt", "not handed out");
    const QVHContentInfoRef handed = content(save, {fileRecord(store + "/1.jpg", "p1")});
    const QVHSendInfoRef s = sendRecord(save, {handed});
    writeFile(save + "/Results/Files/2.jpg", "new");
    // The link itself lies in the results folder while its target does not, so the check has to
    // follow links.
    ASSERT_EQ(::symlink(QFile::encodeName(store + "/private.txt").constData(),
                        QFile::encodeName(save + "/Results/Files/link.jpg").constData()),
              0);

    // Each call overwrites the stored result before reading it again, so the cases do not affect
    // one another.
    auto resultWith = [&](const QStringList& paths) {
        std::vector<QVHFileInfoRef> subs;
        for (const QString& p : paths)
            subs.push_back(fileRecord(p));
        auto r = content(save, subs);
        EXPECT_TRUE(r->writeTo(s->tempResultContentURL()));
        return s->readResultContent();
    };
    EXPECT_TRUE(resultWith({save + "/Results/Files/2.jpg", store + "/1.jpg"}));
    // One file that was not handed out refuses the whole result, although the other one is fine.
    EXPECT_FALSE(resultWith({save + "/Results/Files/2.jpg", store + "/private.txt"}));
    EXPECT_FALSE(resultWith({save + "/Results/Files/link.jpg"}));
    // The text of this path begins with the results folder, but three steps up lead past Files,
    // Results and the save folder. Comparing the start of the path would accept it.
    EXPECT_FALSE(resultWith({save + "/Results/Files/../../../store/private.txt"}));
    EXPECT_FALSE(resultWith({save + "/Results/Files/missing.jpg"}));
    QFile::remove(qvh::pathOfURL(s->tempResultContentURL()));
    EXPECT_FALSE(s->readResultContent());
}

TEST(QVHSendInfoTest, MutatedArchivesNeverCrash) {
    auto c1 = content("/tmp/T", {fileRecord("/store/1.jpg", "p1")}, "One");
    c1->setFileInfo(fileRecord("/store", "c", QVHFileType::jpegCollection));
    const QByteArray valid = sendRecord("/tmp/T", {c1})->archivedData();
    // The unchanged archive must decode. Otherwise the rounds below could all stop at the same
    // early refusal and test very little.
    ASSERT_TRUE(QVHSendInfo::unarchive(valid));
    // The fixed seed repeats the same random numbers in each run, though the archive carries a new
    // ID every time.
    std::mt19937 random(1234);
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = valid;
        const int edits = 1 + int(random() % 4);
        for (int i = 0; i < edits; ++i) {
            // The remainder keeps the position inside the array. It needs a size above 0, which
            // the check for an empty array after each edit ensures.
            const int at = int(random() % bytes.size());
            switch (random() % 3) {
            case 0:
                bytes[at] = char(random());
                break;
            case 1:
                // Removes 1 to 8 bytes. Near the end QByteArray cuts off what is there, so no
                // range check is needed.
                bytes.remove(at, 1 + int(random() % 8));
                break;
            default:
                bytes.insert(at, char(random()));
                break;
            }
            if (bytes.isEmpty()) break;
        }
        // A changed archive may still decode, for instance when the edit hits plain text. The test
        // asks just that no input brings the process down.
        if (QVHSendInfo::unarchive(bytes)) ++decoded;
    }
    SUCCEED() << decoded << " mutated archives still decoded";
}
