// The real QvhRegister over a small real library, the home application played by a scripted bus
// peer: metadata edits, requests to recognise stored contents again and to read or clear their
// cloud recognition state, each outcome read back with sqlite3, exiv2, on disk and from the
// engine's settings file.
#include "EngineProcess.h"
#include "PersonalizeTestSupport.h"

#include "TaskVocabulary.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/LibraryFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::messagesFile;
using qv::reg::testing::rowOf;
using qv::reg::testing::run;
using qv::reg::testing::UserHome;
using qv::reg::testing::withAction;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

// Gives each test its own library and engine process. The library is made and closed, changed by
// the subclass, and then served by the engine; the tests send their requests through a scripted
// peer and read the outcome from outside the engine.
class StoredContentRequests : public ::testing::Test {
protected:
    UserHome user;
    std::vector<qv::testing::LibraryContent> contents;
    // Declared after the user home so that it is destroyed before it: the engine must end while
    // its store and folders still exist.
    std::unique_ptr<Engine> engine;

    void SetUp() override {
        QString error;
        auto fixture = qv::testing::LibraryFixture::make(user.suite, &error);
        ASSERT_TRUE(fixture) << error.toStdString();
        // Copied because the fixture is released next. The list shows the library as it was made
        // and does not follow later changes to the store.
        contents = fixture->contents();
        fixture.reset(); // the engine is the store's one writer
        // A failed assertion in the hook returns to this point and the engine still starts, but
        // the test body is then skipped.
        prepareLibrary();
        engine = std::make_unique<Engine>(user);
        ASSERT_TRUE(engine->serving());
    }
    // Changes to the library before the engine starts.
    virtual void prepareLibrary() {}
    // The reference points into the contents list, so that list must not change while it is held.
    // When nothing matches, the test is marked failed and goes on with the first content, which
    // needs a list that is not empty.
    const qv::testing::LibraryContent& first(const char* entity, qint64 fileType) const {
        for (const auto& c : contents)
            if (c.entity == QLatin1String(entity) && c.fileType == fileType && !c.inTrash) return c;
        ADD_FAILURE() << "the library has no " << entity;
        return contents.front();
    }
    std::unique_ptr<BusPeer> home(const QVariantList& messages) {
        return qv::reg::testing::homeApplication(messages);
    }
    // Polls the peer's records for up to 30 seconds and takes the first with the session, so a
    // session name may be used once per script. After a timeout the map is empty.
    static QVariantMap replyOf(BusPeer& peer, const QString& session) {
        QVariantMap out;
        waitUntil(
            [&] {
                for (const QVariant& r : peer.records())
                    if (r.toMap().value("SESSIONID") == session) {
                        out = r.toMap();
                        return true;
                    }
                return false;
            },
            30000);
        return out;
    }
    // Each row comes back as one string. Statements that need several columns join them with a
    // separator, as in "1200.5|2026-04-02", and compare one text.
    QStringList sql(const QString& statement) const {
        return qv::reg::testing::sqlRows(user.store, statement);
    }
    // An empty session leaves the key out altogether, which is how a test sends a request that
    // carries no session.
    static QVariantMap request(const char* action, const QString& session, QVariantMap fields = {}) {
        fields.insert("ACTION", QString::fromLatin1(action));
        if (!session.isEmpty()) fields.insert("SESSIONID", session);
        return fields;
    }
    // The saved contents of the change dictionaries, by object id.
    static QMap<QString, QVariantMap> updatedIn(const QVariantList& changes) {
        // An object listed twice takes one entry, the later one, so the size of the map counts
        // distinct contents.
        QMap<QString, QVariantMap> out;
        for (const QVariant& change : changes)
            for (const QVariant& c : change.toMap().value("Content").toMap().value("updated").toList())
                out.insert(c.toMap().value("objectId").toString(), c.toMap());
        return out;
    }
};

} // namespace

TEST_F(StoredContentRequests, ReRecognitionQueuesTheFoundContentsWithTheirNewStatusAndLanguage) {
    const auto& pdf = first("Document", 1);
    const auto& receipt = first("Receipt", 1);
    const auto& card = first("BusinessCard", 2);
    QString gone = pdf.objectId;
    // Changes the last piece alone, for example ".../p12" to ".../p9999". The id keeps its form
    // and its store but names no row.
    gone.replace(gone.lastIndexOf("/p"), gone.size(), "/p9999");
    // The cloud type is sent only when a case gives one, so a request without the key is covered
    // too.
    auto recognise = [](const char* session, QVariantList ids, qint64 type, qint64 lang, qint64 searchable,
                        std::optional<qint64> aiType = std::nullopt) {
        QVariantMap fields{{"OBJECTIDS", ids},
                           {"RECOGNISE_TYPE", type},
                           {"RECOGNISE_LANG", lang},
                           {"NEED_SEARCHABLEPDF", searchable}};
        if (aiType) fields.insert("OMBRA_OCRTYPE", *aiType);
        return request("ACTION_RE_RECOGNISE", session, fields);
    };
    using PS = qv::db::QVContentProcessStatus;
    // The cloud case's 0x100505 holds 0x400, the bit the cloud state test masks as 1024. The last
    // case names the same cloud type 2 but asks for the card as a card, and its 0x100010 has no
    // such bit.
    const struct Case {
        const char* session;
        QVariantMap message;
        qint64 code;
        // The saved status and language of each content the reply lists.
        std::map<QString, std::pair<qint64, QString>> saved;
    } cases[] = {
        // Given twice, found once; the gone content is left out; a JPEG makes no searchable PDF.
        {"mixed",
         recognise("mixed", {pdf.objectId, gone, card.objectId, pdf.objectId}, 1, 2, 1),
         0,
         {{pdf.objectId,
           {PS::fromEdit | PS::summaryExtracting | PS::titleExtracting | PS::searchablePdfMaking, "2"}},
          {card.objectId, {PS::fromEdit | PS::summaryExtracting | PS::titleExtracting, "2"}}}},
        {"none", recognise("none", {gone}, 1, 1, 0), 23, {}},
        // The cloud recognition of a PDF always makes a searchable PDF.
        {"cloud", recognise("cloud", {pdf.objectId}, 1, 3, 0, 2), 0, {{pdf.objectId, {0x100505, "3"}}}},
        {"receipt",
         recognise("receipt", {receipt.objectId}, 4, 1001, 1),
         0,
         {{receipt.objectId, {0x100110, "1001"}}}},
        {"cardAsCard",
         recognise("cardAsCard", {card.objectId}, 3, 1, 1, 2),
         0,
         {{card.objectId, {0x100010, "1"}}}},
    };
    // One peer sends the whole script in this order. The PDF is in "mixed" with language 2 and
    // later in "cloud" with 3, so the order decides what the store holds at the end.
    QVariantList messages;
    for (const Case& c : cases)
        messages << c.message;
    auto peer = home(messages);
    for (const Case& c : cases) {
        const QVariantMap reply = replyOf(*peer, c.session);
        EXPECT_EQ(reply.value("ACTION"), "ACTION_RE_RECOGNISE_RE") << c.session;
        EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), c.code) << c.session;
        // A refused request has no list at all, not an empty one; code 23 answers a request none
        // of whose contents exist.
        EXPECT_EQ(reply.contains("RECOGNISE_FILES"), c.code == 0) << c.session;
        const auto updated = updatedIn(reply.value("RECOGNISE_FILES").toList());
        // The equal size catches a content that should not be listed. One that is missing reads as
        // status 0 below, which no case expects.
        EXPECT_EQ(size_t(updated.size()), c.saved.size()) << c.session;
        for (const auto& [objectId, expected] : c.saved) {
            EXPECT_EQ(updated.value(objectId).value("processStatus").toLongLong(), expected.first)
                << c.session << " " << objectId.toStdString();
            EXPECT_EQ(updated.value(objectId).value("ocrLanguage").toString(), expected.second) << c.session;
        }
    }
    // The last request's language is the stored one; the gone content made no row.
    EXPECT_EQ(sql("SELECT ocrLanguage FROM Content WHERE Z_PK = " + rowOf(pdf.objectId)), QStringList{"3"});
    EXPECT_EQ(sql("SELECT ocrLanguage FROM Content WHERE Z_PK = " + rowOf(receipt.objectId)),
              QStringList{"1001"});
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE Z_PK = 9999"), QStringList{"0"});
}

TEST_F(StoredContentRequests, CloudStateRequestsListClearAndRefuseAsAsked) {
    const auto& underWay = first("BusinessCard", 2); // the library's content under cloud recognition
    // The test needs a content that starts out with the cloud flag; without it the wait below
    // would end at once and prove nothing.
    ASSERT_TRUE(underWay.processStatus & qv::db::QVContentProcessStatus::AIOCRExtracting);
    // The engine's own clean-up must be over before the row is changed below, or it could clear
    // the flag again after the change.
    ASSERT_TRUE(waitUntil(
        [&] {
            return sql("SELECT processStatus & 1024 FROM Content WHERE Z_PK = " + rowOf(underWay.objectId)) ==
                   QStringList{"0"};
        },
        30000));
    // The engine ends, when it starts, the cloud recognitions an earlier run left: this one is
    // under way again, once had a result and then an error of the page allowance (0x1 | 0x1000).
    ASSERT_EQ(run("sqlite3",
                  {"-cmd", ".timeout 20000", user.store,
                   QString("UPDATE Content SET reserveInteger2 = 4097, processStatus = %1 WHERE Z_PK = %2")
                       .arg(underWay.processStatus)
                       .arg(rowOf(underWay.objectId))}),
              0);
    const QString account = "account-7";
    // The order matters: "list" must see the content before "reset" clears it, and "after" must
    // come last. The reset without a session stands before the real one, so its refusal is tested
    // while there is still something to clear.
    auto peer = home(
        {request("ACTION_FILE_GETDATASINAIOCR", "list"),
         request("ACTION_FILE_GETDATASINAIOCR", "noFolder", {{"FOLDERID", "x-qvstore://none/Folder/p77"}}),
         request("ACTION_FILE_RESETAISTATUS", "", {{"FILEIDS", QVariantList{underWay.contentId}}}),
         request("ACTION_FILE_RESETAISTATUS", "reset", {{"FILEIDS", QVariantList{underWay.contentId}}}),
         request("ACTION_PAGENOTICE_CHANGE", "other",
                 {{"pagenotice_state", 1}, {"pagenotice_seq", 4}, {"AccountID", "other"}}),
         request("ACTION_PAGENOTICE_CHANGE", "mine",
                 {{"pagenotice_state", 0}, {"pagenotice_seq", 5}, {"AccountID", account}}),
         request("ACTION_FILE_GETDATASINAIOCR", "after")});

    const QVariantMap list = replyOf(*peer, "list");
    // A list request is answered under the reset's reply action, so the replies are told apart by
    // session, and the count of codes further down takes in both kinds.
    EXPECT_EQ(list.value("ACTION"), "ACTION_FILE_RESETAISTATUS_RE");
    EXPECT_EQ(list.value("ERROR_CODE"), 0);
    QStringList listed;
    for (const QVariant& f : list.value("FILES").toList())
        listed << f.toMap().value("objectId").toString();
    EXPECT_EQ(listed, QStringList{underWay.objectId});

    const QVariantMap noFolder = replyOf(*peer, "noFolder");
    // A folder that does not exist is an error, 10, and not an empty result, so the reply has no
    // list.
    EXPECT_EQ(noFolder.value("ERROR_CODE"), 10);
    EXPECT_FALSE(noFolder.contains("FILES"));

    const QVariantMap reset = replyOf(*peer, "reset");
    EXPECT_EQ(reset.value("ERROR_CODE"), 0);
    EXPECT_EQ(reset.value("FILES").toList().size(), 1);
    // The stored value was 4097, that is 0x1000 + 0x1. The reset takes off the error and keeps the
    // 1 for the earlier result, and the status becomes finished alone.
    EXPECT_EQ(sql("SELECT processStatus || ':' || reserveInteger2 FROM Content WHERE Z_PK = " +
                  rowOf(underWay.objectId)),
              QStringList{QString::number(qv::db::QVContentProcessStatus::finished) + ":1"});
    EXPECT_TRUE(replyOf(*peer, "after").value("FILES").toList().isEmpty());
    // The reset without a session is refused at the intake (1) and never reaches the store; the
    // page notices get no reply.
    QList<qint64> codes;
    for (const QVariant& r : withAction(peer->records(), "ACTION_FILE_RESETAISTATUS_RE"))
        codes << r.toMap().value("ERROR_CODE").toLongLong();
    // In the order of the replies: the list, the unknown folder, the reset without a session, the
    // reset, and the last list. The wait for "after" above lets the earlier ones arrive first.
    EXPECT_EQ(codes, (QList<qint64>{0, 10, 1, 0, 0}));
    EXPECT_TRUE(withAction(peer->records(), "ACTION_PAGENOTICE_CHANGE_RE").isEmpty());

    // The notice of the account is stored under its digest; the one with another state is not.
    const QString key =
        "remaining_" +
        QString::fromLatin1(QCryptographicHash::hash(account.toUtf8(), QCryptographicHash::Sha512).toHex());
    // The prefix has 10 characters, and the 64 bytes of a SHA-512 digest make 128 hex digits.
    ASSERT_EQ(key.size(), 10 + 128);
    // The engine's own settings domain, wherever below the settings folder it lives (the test
    // program's, which the engine inherits).
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME", user.home + "/.config");
    QByteArray xml;
    // The setting may reach the disk later than the replies, so the folder is searched again until
    // the key turns up. The buffer is emptied for each file, so after success it holds the one
    // file with the key, which the checks below read.
    ASSERT_TRUE(waitUntil(
        [&] {
            QDirIterator it(config, {"*.plist"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                xml.clear();
                if (run("plistutil", {"-i", it.next(), "-f", "xml"}, &xml) == 0 && xml.contains(key.toUtf8()))
                    return true;
            }
            return false;
        },
        30000));
    // The 5 is the sequence number of the notice with state 0. Both indentations are accepted,
    // since the layout of the XML is the converter's matter.
    EXPECT_TRUE(xml.contains("<key>notice_seq</key>\n\t\t<integer>5</integer>") ||
                xml.contains("<key>notice_seq</key>\n    <integer>5</integer>"))
        << xml.toStdString();
    const QString otherKey =
        "remaining_" +
        QString::fromLatin1(QCryptographicHash::hash("other", QCryptographicHash::Sha512).toHex());
    EXPECT_FALSE(xml.contains(otherKey.toUtf8()));
}

namespace {

// A file that cannot be read gives an empty array, not an error, so callers check the content.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The photos made by the product from a scan: their JPEGs carry its comment, their scans a profile.
class MetaEdits : public StoredContentRequests {
protected:
    // Copies of the photos outside the trash. The tests edit the first and have an edit of the
    // second refused, so at least two are needed.
    std::vector<qv::testing::LibraryContent> photos;
    // Works on the files and the store directly, which is possible because the engine has not
    // started yet.
    void prepareLibrary() override {
        for (const auto& c : contents)
            if (c.entity == "Photo" && !c.inTrash) photos.push_back(c);
        ASSERT_GE(photos.size(), 2u);
        for (const auto& p : photos) {
            QByteArray jpeg = bytesOf(p.fullPath);
            // The insertion below counts on these four bytes, the start of the image and the APP0
            // marker. The length of APP0 then stands in bytes 4 and 5; when it is 16, the comment
            // goes in at byte 20.
            ASSERT_TRUE(jpeg.startsWith("\xFF\xD8\xFF\xE0"));
            const QByteArray text = "Quvindra scan";
            QByteArray segment("\xFF\xFE", 2);
            // The length is written high byte first and counts its own two bytes but not the
            // marker: 13 characters of text give 15, the bytes 00 0F.
            segment.append(char((text.size() + 2) >> 8)).append(char((text.size() + 2) & 0xFF)).append(text);
            // After the APP0 segment, where the product writes it.
            jpeg.insert(4 + (uchar(jpeg[4]) << 8 | uchar(jpeg[5])), segment);
            QFile f(p.fullPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(jpeg);
        }
        ASSERT_EQ(run("sqlite3",
                      {user.store, "UPDATE ScanInfo SET scanDataPath = '/profiles/photo.plist' WHERE Z_PK IN "
                                   "(SELECT scanInfo FROM Content WHERE docType = 2)"}),
                  0);
    }
    // Gives the number a reply carries in ERROR_CODE for an action error, so the cases can name
    // the error itself.
    static qint64 code(qv::reg::ActionErr e) { return raw(qv::reg::convertActionErrorToTaskError(e)); }
    // One message may carry several kinds of fields for the same contents. The source 0 stands for
    // values the user typed.
    static QVariantMap edit(const char* session, const QStringList& ids, const QVariantMap& kinds) {
        return request("ACTION_FILE_METADATA_EDIT", session,
                       {{"METAIDS", QVariant(ids)}, {"METAINFOKIND", kinds}, {"METAINFO_RESULT_SOURCE", 0}});
    }
    // The exit code is not looked at: a file without the tag or a failed run gives an empty text,
    // which matches no expected date.
    static QString exifDate(const QString& path) {
        QByteArray out;
        run("exiv2", {"-K", "Exif.Photo.DateTimeOriginal", "-Pv", path}, &out);
        return QString::fromUtf8(out).trimmed();
    }
};

} // namespace

TEST_F(MetaEdits, CardReceiptAndPhotoFieldsAreStoredAndARefusedEditChangesNothing) {
    const auto& receipt = first("Receipt", 1);
    const auto& card = first("BusinessCard", 2);
    // Keeps the store part of the receipt's id and puts a vendor behind it, so the reference is
    // well formed but its row does not exist.
    const QString missingVendor =
        receipt.objectId.left(receipt.objectId.indexOf("/Content/")) + "/Vendor/p999";
    // Taken before the peer sends anything, and after the comment went into the file, so it is the
    // exact state a refused edit has to leave.
    const QByteArray secondBefore = bytesOf(photos[1].fullPath);
    // One character more than the 64 that a title may keep.
    const QString title65(65, QChar(0x3042));
    const auto& document = first("Document", 1);
    // The receipt is edited three times. The first edit gives the vendor by name, as
    // IsUsingOptionNameKey says; the second leaves that key out, so its vendor is an object id.
    // The last two kinds for the document travel in one message and must both be stored.
    auto peer = home({
        edit("receipt", {receipt.objectId},
             {{"Receipt", QVariantMap{{"amount", 1200.5},
                                      {"receiptDate", QDateTime(QDate(2026, 4, 2), QTime(9, 30), Qt::UTC)},
                                      {"vendor", "Corner Shop"},
                                      {"IsUsingOptionNameKey", true}}}}),
        edit("card", {card.objectId},
             {{"BusinessCard", QVariantMap{{"fullName", "Ada Example"}, {"company", "Example Works"}}}}),
        edit("photo", {photos[0].objectId},
             {{"Photo", QVariantMap{{"photoDate", QDateTime(QDate(2025, 7, 14), QTime(12, 0))}}}}),
        // The store refuses the latitude: the new date never stays in the file.
        edit("photoRefused", {photos[1].objectId},
             {{"Photo", QVariantMap{{"photoDate", QDateTime(QDate(2025, 8, 1), QTime(12, 0))},
                                    {"latitude", "north"}}}}),
        edit("missingOption", {receipt.objectId},
             {{"Receipt", QVariantMap{{"vendor", missingVendor}, {"amount", 7.0}}}}),
        edit("longTitle", {receipt.objectId}, {{"Base", QVariantMap{{"title", title65}}}}),
        edit("title", {document.objectId},
             {{"Base", QVariantMap{{"title", "Spring minutes"}}},
              {"Document", QVariantMap{{"documentMemo", "kept with the title"}}}}),
    });
    const struct {
        const char* session;
        qint64 code;
    } codes[] = {{"receipt", 0},
                 {"card", 0},
                 {"photo", 0},
                 {"photoRefused", code(qv::reg::ActErr_DBCoreDataError)},
                 {"missingOption", code(qv::reg::ActErr_DBCoreDataError)},
                 {"longTitle", code(qv::reg::ActErr_TitleOverLength)},
                 {"title", 0}};
    // Waiting for each reply in turn means the edits are over when the store and the files are
    // read below.
    for (const auto& c : codes) {
        const QVariantMap reply = replyOf(*peer, c.session);
        EXPECT_EQ(reply.value("ACTION"), "ACTION_FILE_METADATA_EDIT_RE") << c.session;
        EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), c.code) << c.session;
    }
    const QString r = rowOf(receipt.objectId);
    // The edit naming a missing vendor left the amount as the first edit stored it. Dates are
    // seconds since 2001-01-01 UTC.
    const QString day = "date(%1 + 978307200, 'unixepoch')";
    // 2026-04-02 09:30 UTC lies 796815000 seconds after the start of 2001; adding 978307200 gives
    // the Unix time 1775122200, whose day is compared. An amount of 7 here would mean that the
    // refused edit was stored in part.
    EXPECT_EQ(
        sql("SELECT c.amount || '|' || " + day.arg("c.receiptDate") + " FROM Content c WHERE c.Z_PK = " + r),
        QStringList{"1200.5|2026-04-02"});
    // The join shows that the name became a vendor row and that the receipt points to it, not
    // merely that such a row exists.
    EXPECT_EQ(sql("SELECT count(*) FROM Content c JOIN Vendor o ON o.Z_PK = c.vendor WHERE c.Z_PK = " + r +
                  " AND o.value = 'Corner Shop'"),
              QStringList{"1"});
    EXPECT_EQ(sql("SELECT fullName || '|' || company FROM Content WHERE Z_PK = " + rowOf(card.objectId)),
              QStringList{"Ada Example|Example Works"});
    // The new day is in the photo's file; the refused edit left the other photo's bytes as they were.
    EXPECT_TRUE(exifDate(photos[0].fullPath).startsWith("2025:07:14 ")) << [&] {
        QByteArray o;
        run("exiv2", {"-pa", photos[0].fullPath}, &o);
        return o.toStdString();
    }();
    // The whole file is compared, so a date that was written and then put back with other bytes
    // around it would be noticed.
    EXPECT_EQ(bytesOf(photos[1].fullPath), secondBefore);
    // The date was given as noon in local time, which falls on the same UTC day in zones from
    // UTC-11 to UTC+12.
    EXPECT_EQ(
        sql("SELECT " + day.arg("photoDate") + " FROM Content WHERE Z_PK = " + rowOf(photos[0].objectId)),
        QStringList{"2025-07-14"});
    // The one content's title, its other edit and its file's new name, on disk and in the store.
    EXPECT_EQ(sql("SELECT title || '|' || documentMemo || '|' || fileName FROM Content WHERE Z_PK = " +
                  rowOf(document.objectId)),
              QStringList{"Spring minutes|kept with the title|Spring minutes.pdf"});
    // The file was renamed, not copied: the old name is gone, and the new one keeps the folder and
    // the extension.
    EXPECT_FALSE(QFile::exists(document.fullPath));
    EXPECT_TRUE(QFile::exists(QFileInfo(document.fullPath).path() + "/Spring minutes.pdf"));
    // Writing the date can change the length of the file, so the stored size has to be taken again
    // after the write.
    EXPECT_EQ(sql("SELECT fileSize FROM Content WHERE Z_PK = " + rowOf(photos[0].objectId)),
              QStringList{QString::number(QFileInfo(photos[0].fullPath).size())});
}

namespace {

// A library whose earlier recognitions all ended, so the engine resumes none at its start.
class FinishedLibrary : public StoredContentRequests {
protected:
    // 2147483648 is 0x80000000, the finished flag alone. Every other flag goes, including that of
    // the content under cloud recognition.
    void prepareLibrary() override {
        ASSERT_EQ(run("sqlite3", {user.store, "UPDATE Content SET processStatus = 2147483648"}), 0);
    }
};

} // namespace

TEST_F(FinishedLibrary, ARunWhoseContentsFailReportsEachInTheLogAndTheNotice) {
    // No image-processing server runs: every content of the run fails.
    const auto& document = first("Document", 1);
    const auto& card = first("BusinessCard", 2);
    const auto& receipt = first("Receipt", 1);
    // The three contents differ in kind but are asked for with type 1, as documents. The last
    // check on the log depends on this.
    auto peer =
        home({request("ACTION_RE_RECOGNISE", "three",
                      {{"OBJECTIDS", QVariantList{document.objectId, card.objectId, receipt.objectId}},
                       {"RECOGNISE_TYPE", 1},
                       {"RECOGNISE_LANG", 1},
                       {"NEED_SEARCHABLEPDF", 0}})});
    // The error message is the sign that the run is over and its notice and log can be read. The
    // limit is long because three contents have to fail first.
    ASSERT_TRUE(
        waitUntil([&] { return !withAction(peer->records(), "ACTION_DAZU_OCR_ERROR").isEmpty(); }, 120000));
    // The run's progress named documents while it ran and ends with its end.
    const QVariantList progress = withAction(peer->records(), "ACTION_FILE_DROWOUT_DEAL");
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first().toMap().value("DROWOUT_STATE_TYPE"), 1);
    EXPECT_EQ(progress.last().toMap().value("DROWOUT_STATE_TYPE"), 0);
    // One notice naming the failed contents and the log, one log line each.
    const QStringList notices = QDir(user.suite + "/Notice").entryList({"Notice_*.plist"}, QDir::Files);
    // A run leaves one notice for its failures together, not one for each content.
    ASSERT_EQ(notices.size(), 1);
    // Read as XML by the format's own tool first: the home application reads what it reads.
    const QString xmlCopy = QString::fromStdString(qv::testing::testRoot()) + "/notice.xml";
    ASSERT_EQ(run("plistutil", {"-i", user.suite + "/Notice/" + notices.first(), "-o", xmlCopy, "-f", "xml"}),
              0);
    const QVariantMap notice = qv::plist::readPlist(xmlCopy).toMap().value("OCR_Error").toMap();
    QStringList ids;
    for (const QVariant& id : notice.value("contentIDs").toList())
        ids << id.toString();
    // Both lists are sorted, so the order in which the contents failed does not matter.
    ids.sort();
    QStringList expected{document.contentId, card.contentId, receipt.contentId};
    expected.sort();
    EXPECT_EQ(ids, expected);
    // A notice without a log path gives a file with no name, which fails to open and stops the
    // test here.
    QFile log(notice.value("logPath").toString());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    QStringList kinds;
    // A line looks like "OcrTime=2026/04/02 09:30:00, DocType=Document, Title=Minutes, Cause=" and
    // the cause. The title may be empty or hold anything.
    for (const QString& line : lines) {
        EXPECT_TRUE(QRegularExpression(
                        "^OcrTime=\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d, DocType=\\w+, Title=.*, Cause=")
                        .match(line)
                        .hasMatch())
            << line.toStdString();
        // Takes the second field. The title comes after it, so a title with a comma in it cannot
        // shift the field.
        kinds << line.section(", ", 1, 1);
    }
    kinds.sort();
    // The card and the receipt are logged as documents too: the line names the kind the
    // recognition was asked for, not the kind of the stored content.
    EXPECT_EQ(kinds, (QStringList{"DocType=Document", "DocType=Document", "DocType=Document"}));
}

// Each run's progress names the kind of content being recognised: 1 a document, 2 a business card,
// 3 a receipt, and 0 once the run has ended. One run at a time, so each starts on an empty list.
TEST_F(FinishedLibrary, TheProgressNamesTheKindOfContentBeingRecognised) {
    const auto& document = first("Document", 1);
    const auto& card = first("BusinessCard", 2);
    const auto& receipt = first("Receipt", 1);
    // The object id is a reference into the fixture's contents, which outlive the loop. The two
    // numberings differ: a card is asked for as 3 and reported as 2, a receipt is asked for as 4
    // and reported as 3.
    const struct Case {
        const char* session;
        const QString& objectId;
        qint64 type; // as the home application asks: 1 document, 3 card, 4 receipt
        qint64 state;
    } cases[] = {{"document", document.objectId, 1, 1},
                 {"card", card.objectId, 3, 2},
                 {"receipt", receipt.objectId, 4, 3}};
    for (const Case& c : cases) {
        // A new peer for each run, since the end of the run before would satisfy the wait below at
        // once. Receipts take their language from another range, hence 1001 in place of 1.
        auto peer = home({request("ACTION_RE_RECOGNISE", c.session,
                                  {{"OBJECTIDS", QVariantList{c.objectId}},
                                   {"RECOGNISE_TYPE", c.type},
                                   {"RECOGNISE_LANG", c.type == 4 ? 1001 : 1},
                                   {"NEED_SEARCHABLEPDF", 0}})});
        EXPECT_EQ(replyOf(*peer, c.session).value("ERROR_CODE"), 0) << c.session;
        // No image-processing server runs: the content fails and the run ends.
        ASSERT_TRUE(waitUntil(
            [&] {
                const QVariantList p = withAction(peer->records(), "ACTION_FILE_DROWOUT_DEAL");
                return !p.isEmpty() && p.last().toMap().value("DROWOUT_STATE_TYPE") == 0;
            },
            120000))
            << c.session;
        const QVariantList progress = withAction(peer->records(), "ACTION_FILE_DROWOUT_DEAL");
        // With a single record the first and the last would be the same one, so a start and an end
        // are both required.
        ASSERT_GE(progress.size(), 2) << c.session;
        EXPECT_EQ(progress.first().toMap().value("DROWOUT_STATE_TYPE"), c.state) << c.session;
        // A content that failed still counts as complete, so the run ends at 1 of 1.
        const QVariantMap counts = progress.last().toMap().value("INFO").toList().value(0).toMap();
        EXPECT_EQ(counts.value("COMPLETE_COUNT"), 1) << c.session;
        EXPECT_EQ(counts.value("TOTAL_COUNT"), 1) << c.session;
        // The progress file lives only while the run does.
        EXPECT_TRUE(waitUntil(
            [&] { return !QFileInfo::exists(user.suite + "/ProgressInfo/FileDrowOutDeal.plist"); }, 30000))
            << c.session;
    }
}

namespace {

// A plain document whose recognition found a date on its page, with the page's OCR lines kept
// where the engine keeps a content's first-page result.
class FileNameLearning : public StoredContentRequests {
protected:
    // The folder's own text id from the store, not its row number. The engine names the folder of
    // learned rules by it.
    QString folderId;
    void prepareLibrary() override {
        const auto& document = first("Document", 1);
        const QString row = rowOf(document.objectId);
        // Cards and receipts are set to finished as well, so that no recognition is resumed at the
        // start. The date's rectangle, 400 to 440 down and 500 to 900 across, is the right part of
        // the page's line "Date 2021-03-04" written below, so the date and the text agree on where
        // it stands.
        ASSERT_EQ(
            run("sqlite3",
                {user.store,
                 "UPDATE Content SET processStatus = 2147483648, ocrLanguage = '1001' WHERE docType IN (3, "
                 "4); "
                 "UPDATE Content SET language = 1, dpi = 300, ocrLanguage = '1', processStatus = 2147483648 "
                 "WHERE Z_PK = " +
                     row +
                     "; INSERT INTO ExtractedDateInfo(Z_ENT, year, month, day, "
                     "rectTop, rectBottom, rectLeft, rectRight, score, content) "
                     "VALUES('ExtractedDateInfo', 2021, 3, 4, 400, 440, 500, "
                     "900, 3, " +
                     row + ")"}),
            0);
        const QStringList folder = sql("SELECT f.folderId FROM Content c JOIN Folder f ON f.Z_PK = "
                                       "c.contentFolder WHERE c.Z_PK = " +
                                       row);
        // Guards the call of first() below, which needs a row, and makes sure the document lies in
        // one folder.
        ASSERT_EQ(folder.size(), 1);
        folderId = folder.first();
        // The same layout as for scan results: the first two characters of the content id, then
        // the whole id.
        const QString ocrFolder = user.suite + "/Managed/Content/OcrResultInfo/" +
                                  document.contentId.left(2) + "/" + document.contentId;
        ASSERT_TRUE(QDir().mkpath(ocrFolder));
        // The words the user will put into the title must be on the page: the second line holds
        // "ACME-Invoice" and the third the date, so both parts of the new name can be found there.
        ASSERT_TRUE(PersonalizeTest::WriteOcrFile((ocrFolder + "/FirstPageOcrResult.tsv").toStdString(),
                                                  {{U"Page 1", {100, 3000, 300, 3030}},
                                                   {U"To: ACME-Invoice (copy)", {100, 200, 1500, 260}},
                                                   {U"Date 2021-03-04", {100, 400, 900, 440}}}));
    }
    // A folder that does not exist gives an empty list, so "nothing learned" needs no case of its
    // own.
    QStringList rules() const {
        return QDir(user.suite + "/Personalize/RuleData/" + folderId).entryList({"*.rule"}, QDir::Files);
    }
};

} // namespace

TEST_F(FileNameLearning, ATitleTheUserGivesADocumentTeachesItsFolderHowNamesAreMade) {
    const auto& document = first("Document", 1);
    const auto& receipt = first("Receipt", 1);
    // The receipt gets its title first. Had it taught a rule as well, that rule would be there
    // when the folders are counted.
    auto peer = home({
        request("ACTION_FILE_METADATA_EDIT", "receipt",
                {{"METAIDS", QStringList{receipt.objectId}},
                 {"METAINFOKIND", QVariantMap{{"Base", QVariantMap{{"title", "Corner shop"}}}}},
                 {"METAINFO_RESULT_SOURCE", 0}}),
        request("ACTION_FILE_METADATA_EDIT", "document",
                {{"METAIDS", QStringList{document.objectId}},
                 {"METAINFOKIND", QVariantMap{{"Base", QVariantMap{{"title", "ACME-Invoice_2021-03-04"}}}}},
                 {"METAINFO_RESULT_SOURCE", 0}}),
    });
    for (const char* session : {"receipt", "document"})
        EXPECT_EQ(replyOf(*peer, session).value("ERROR_CODE").toLongLong(), 0) << session;
    // A receipt teaches no folder; the document's folder holds one rule made of the name's parts.
    const QStringList learned = rules();
    ASSERT_EQ(learned.size(), 1) << folderId.toStdString();
    QFile rule(user.suite + "/Personalize/RuleData/" + folderId + "/" + learned.first());
    ASSERT_TRUE(rule.open(QIODevice::ReadOnly));
    const QByteArray text = rule.readAll();
    // The title "ACME-Invoice_2021-03-04" is split into its parts: the first becomes %Document%,
    // the underscore stays as it is, and the day becomes %Date.
    EXPECT_TRUE(text.contains("%Document%_%Date")) << text.toStdString();
    // A folder for the receipt would show up here, unless it shares the document's, and then the
    // count of rules above would have caught it.
    EXPECT_EQ(QDir(user.suite + "/Personalize/RuleData").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{folderId});
    // The search assistant holds both new titles as the contents' metadata texts, the receipt's with
    // its amount and tax.
    const QString assistant = user.suite + "/Assistant/QVAssistant.sqlite";
    // Gives an empty text when the assistant has no row for the content, which the last check of
    // this test uses.
    auto metaText = [&](const QString& contentId) {
        return qv::reg::testing::sqlText(assistant, "SELECT text FROM MetaInfoText WHERE contentId = '" +
                                                        contentId + "'");
    };
    EXPECT_EQ(metaText(document.contentId), "ACME-Invoice_2021-03-04");
    EXPECT_TRUE(metaText(receipt.contentId).startsWith("Corner shop "))
        << metaText(receipt.contentId).toStdString();
    // A label edit leaves the text as it was.
    const auto& card = first("BusinessCard", 2);
    // The card has had no other edit in this test, so a text found for it afterwards could come
    // only from this one.
    auto labels = home({request("ACTION_FILE_METADATA_EDIT", "label",
                                {{"METAIDS", QStringList{card.objectId}},
                                 {"METAINFOKIND", QVariantMap{{"Label", QVariantMap{}}}},
                                 {"METAINFO_RESULT_SOURCE", 0}})});
    EXPECT_EQ(replyOf(*labels, "label").value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(metaText(card.contentId), "");
}

namespace {

// A card with its region and a receipt with its recognition language, as recognition leaves them.
class CorrectionLearning : public StoredContentRequests {
protected:
    // Where the engine keeps what it learns from corrections. It is built from the home in the
    // base class, which exists before this field is set.
    QString learning = user.suite + "/Managed/LightLearning";
    void prepareLibrary() override {
        const QString card = rowOf(first("BusinessCard", 2).objectId);
        const QString receipt = rowOf(first("Receipt", 1).objectId);
        // The statements go to one sqlite3 run because last_insert_rowid() knows just the rows of
        // its own connection; in a second run the card would not get its region. The card starts
        // with a misread company name for the user to correct.
        ASSERT_EQ(
            run("sqlite3", {user.store, "INSERT INTO Region(Z_ENT, optionID, value) VALUES('Region', "
                                        "'0x0409', 'United States'); UPDATE Content SET region = "
                                        "last_insert_rowid(), company = 'Exampel Works' WHERE Z_PK = " +
                                            card +
                                            "; UPDATE Content SET ocrLanguage = '1001', "
                                            "receiptPhoneNumber = '555-0100' WHERE Z_PK = " +
                                            receipt + "; UPDATE Content SET processStatus = 2147483648"}),
            0);
    }
    // Takes the source as an argument, 0 for values the user typed and 1 for values the
    // recognition proposed, because learning depends on it.
    static QVariantMap edit(const char* session, const QString& id, const QVariantMap& kinds, int source) {
        return request(
            "ACTION_FILE_METADATA_EDIT", session,
            {{"METAIDS", QStringList{id}}, {"METAINFOKIND", kinds}, {"METAINFO_RESULT_SOURCE", source}});
    }
    // Every file below the library's learning folder, with its size.
    QStringList learned() const {
        // An entry looks like "/CardDic/name:120". A missing folder gives an empty list, and the
        // sorting is needed because the iterator promises no order.
        QStringList out;
        QDirIterator it(learning, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            out << it.filePath().mid(learning.size()) + ":" + QString::number(it.fileInfo().size());
        }
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(CorrectionLearning, OnlyCorrectionsTheUserTypedTeachTheCardAndReceiptHints) {
    const auto& card = first("BusinessCard", 2);
    const auto& receipt = first("Receipt", 1);
    const QVariantMap company{{"BusinessCard", QVariantMap{{"company", "Example Works"}}}};
    // Values the recognition proposed and a memo that is no learned field teach nothing.
    auto proposed =
        home({edit("proposed", card.objectId, company, 1),
              edit("memo", card.objectId, {{"BusinessCard", QVariantMap{{"memo", "met at the fair"}}}}, 0)});
    // Both edits are accepted and stored; that they teach nothing must not show as an error.
    for (const char* session : {"proposed", "memo"})
        EXPECT_EQ(replyOf(*proposed, session).value("ERROR_CODE").toLongLong(), 0) << session;
    // This has to be checked before the typed edits are sent, since they put files into the same
    // folder.
    EXPECT_EQ(learned(), QStringList{});

    // The same company field as in the proposed edit, now with source 0, so the source alone makes
    // the difference. The receipt's phone number and language were set before the start.
    auto typed = home(
        {edit("card", card.objectId, {{"BusinessCard", QVariantMap{{"company", "Example Works Ltd"}}}}, 0),
         edit("receipt", receipt.objectId,
              {{"Receipt", QVariantMap{{"vendor", "Corner Shop"}, {"IsUsingOptionNameKey", true}}}}, 0)});
    for (const char* session : {"card", "receipt"})
        EXPECT_EQ(replyOf(*typed, session).value("ERROR_CODE").toLongLong(), 0) << session;
    const QStringList files = learned();
    // Only the subfolder is checked; the names and sizes of the files below it are left to the
    // engine.
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const QString& f) {
        return f.startsWith("/CardDic/");
    })) << files.join(' ').toStdString();
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const QString& f) {
        return f.startsWith("/ReceiptDic/");
    })) << files.join(' ').toStdString();
}

namespace {

// Both cards of the library were scanned yesterday at the same address; the one the user corrects
// is the first.
class FeedbackRun : public CorrectionLearning {
protected:
    // In decimal 2147483648 and 64. The first does not fit a signed 32-bit number, hence the
    // 64-bit type.
    static constexpr qint64 kFinished = 0x80000000, kFeedbacking = 0x40;
    // The status the other card starts with. A subclass sets it before it calls this class's
    // preparation, which writes it into the store.
    qint64 otherStatus = kFinished;
    QString edited, other;
    void prepareLibrary() override {
        // Must run first: it adds the region row that the statement below picks with MAX(Z_PK),
        // and it sets the finished status that is then replaced for the other card.
        CorrectionLearning::prepareLibrary();
        edited = first("BusinessCard", 2).contentId;
        for (const auto& c : contents)
            if (c.entity == "BusinessCard" && c.contentId != edited && !c.inTrash) other = c.contentId;
        ASSERT_FALSE(other.isEmpty());
        // Dates in the store count from 2001, so the current Unix time less 978307200 is now, and
        // less another 86400 is yesterday. Cards share their address, website and mail, and
        // receipts their phone number, so that a correction of one bears on the other.
        ASSERT_EQ(run("sqlite3", {user.store,
                                  "UPDATE Content SET company = 'Acme', zipCode = '100-0001', address = '1-2 "
                                  "Chiyoda', website = 'www.acme.example', email = 'x@acme.example', "
                                  "ocrLanguage = '1', region = "
                                  "(SELECT MAX(Z_PK) FROM Region), createDate = strftime('%s','now') - "
                                  "978307200 - 86400 WHERE Z_ENT = 'BusinessCard'; UPDATE Content SET "
                                  "processStatus = " +
                                      QString::number(otherStatus) + " WHERE contentId = '" + other +
                                      "'; UPDATE Content SET ocrLanguage = '1001', receiptPhoneNumber = "
                                      "'555-0100', createDate = strftime('%s','now') - 978307200 - 86400 "
                                      "WHERE Z_ENT = 'Receipt'"}),
                  0);
    }
    // Gives company, status and reserveInteger1 as one text, such as "Acme|2147483648|0". In SQL a
    // single NULL makes the whole joined text NULL, so the fields that may be NULL are replaced
    // first.
    QString card(const QString& contentId) const {
        return qv::reg::testing::sqlText(
            user.store,
            "SELECT ifnull(company, '') || '|' || processStatus || '|' || ifnull(reserveInteger1, 0) FROM "
            "Content WHERE contentId = '" +
                contentId + "'");
    }
    // Notices of other kinds are passed over. An entry is the number of updated contents and their
    // kind: "1/2" for one card, "1/3" for one receipt.
    QStringList notices() const {
        QStringList out;
        for (const QFileInfo& f : QDir(user.suite + "/Notice").entryInfoList({"*.plist"}, QDir::Files)) {
            const QVariantMap n = qv::plist::readPlist(f.filePath()).toMap();
            const QVariantMap fb = n.value("MetaInfo_Feedback").toMap();
            if (!fb.isEmpty())
                out << fb.value("fileCount").toString() + "/" + fb.value("contentType").toString();
        }
        return out;
    }
};

// The other card is left marked as an engine killed during its feedback leaves it.
class FeedbackResumption : public FeedbackRun {
protected:
    void prepareLibrary() override {
        // Both flags together, 2147483712. It must be set before the call below, which puts the
        // value into its statement.
        otherStatus = kFinished | kFeedbacking;
        FeedbackRun::prepareLibrary();
    }
};

} // namespace

TEST_F(FeedbackRun, ACorrectedCardUpdatesTheRecentCardWhoseSuggestionNowDiffers) {
    // Both cards start as "Acme", so the correction to "Acme Group" makes the suggestion for the
    // other card differ from what it holds.
    auto peer = home({edit("card", first("BusinessCard", 2).objectId,
                           {{"BusinessCard", QVariantMap{{"company", "Acme Group"}}}}, 0)});
    EXPECT_EQ(replyOf(*peer, "card").value("ERROR_CODE").toLongLong(), 0);
    // The reply to the edit comes without the outcome of the feedback, so the test waits for the
    // message that reports it before it reads the cards.
    ASSERT_TRUE(waitUntil(
        [&] { return !withAction(peer->records(), "ACTION_DAZU_METAINFO_FEEDBACK").isEmpty(); }, 30000))
        << card(other).toStdString();
    // The edited card keeps its own edit and was never marked; the other takes the suggestion and
    // ends finished.
    EXPECT_EQ(card(edited), "Acme Group|2147483648|0");
    EXPECT_EQ(card(other), "Acme Group|2147483648|0");
    EXPECT_EQ(notices(), QStringList{"1/2"});
    const QVariantList marked = withAction(peer->records(), "ACTION_CONTENT_STATUS_CHANGE");
    // One message with one entry, the other card and the value 64: the edited card was not marked
    // even for a moment, which its final state alone could not show.
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].toMap().value("INFO").toMap(), (QVariantMap{{other, kFeedbacking}}));
    const QVariantList changed = withAction(peer->records(), "ACTION_CONTENT_INFO_CHANGE");
    ASSERT_FALSE(changed.isEmpty());
    // The contents come as a list even when there is just one.
    EXPECT_TRUE(changed.last().toMap().value("ISARRAY").toBool());
    EXPECT_EQ(changed.last().toMap().value("INFO").toList().size(), 1);
    const QVariantList progress = withAction(peer->records(), "ACTION_FEEDBACK");
    ASSERT_FALSE(progress.isEmpty());
    // The last progress message says that no feedback is running any more; without it the home
    // application would go on showing one.
    EXPECT_FALSE(progress.last().toMap().value("FEEDBACK_STATUS").toBool());
    EXPECT_FALSE(QFileInfo::exists(user.suite + "/ProgressInfo/Feedback.plist"));
    // The search assistant holds the new text of the updated card.
    EXPECT_TRUE(qv::reg::testing::sqlText(user.suite + "/Assistant/QVAssistant.sqlite",
                                          "SELECT text FROM MetaInfoText WHERE contentId = '" + other + "'")
                    .contains("Acme Group"));
}

TEST_F(FeedbackResumption, AFeedbackLeftUnfinishedIsFinishedAtTheNextStart) {
    // No peer and no request here: the start of the engine alone has to finish the work. The
    // status begins as 2147483712, so the wait cannot end before the mark is gone.
    ASSERT_TRUE(waitUntil([&] { return card(other).endsWith("|2147483648|0"); }, 30000))
        << card(other).toStdString();
    // Nothing was learned, so nothing changed but the state; the run leaves no notice and no progress file.
    EXPECT_EQ(card(other), "Acme|2147483648|0");
    EXPECT_EQ(notices(), QStringList{});
    EXPECT_TRUE(
        waitUntil([&] { return !QFileInfo::exists(user.suite + "/ProgressInfo/Feedback.plist"); }, 30000));
}

TEST_F(FeedbackRun, ACorrectedVendorUpdatesTheRecentReceiptWithTheSamePhoneNumber) {
    const auto& edited = first("Receipt", 1);
    QString otherReceipt;
    // Receipts got the same phone number before the start, which is what links this one to the
    // edited receipt.
    for (const auto& c : contents)
        if (c.entity == "Receipt" && c.contentId != edited.contentId && !c.inTrash)
            otherReceipt = c.contentId;
    ASSERT_FALSE(otherReceipt.isEmpty());
    auto peer = home(
        {edit("receipt", edited.objectId,
              {{"Receipt", QVariantMap{{"vendor", "Corner Bakery"}, {"IsUsingOptionNameKey", true}}}}, 0)});
    EXPECT_EQ(replyOf(*peer, "receipt").value("ERROR_CODE").toLongLong(), 0);
    ASSERT_TRUE(waitUntil(
        [&] { return !withAction(peer->records(), "ACTION_DAZU_METAINFO_FEEDBACK").isEmpty(); }, 30000));
    // Read through the join, so the other receipt must point to a vendor row with the new name,
    // and its status must be finished again with no mark left.
    EXPECT_EQ(
        qv::reg::testing::sqlText(user.store, "SELECT v.value || '|' || c.processStatus FROM Content c JOIN "
                                              "Vendor v ON v.Z_PK = c.vendor WHERE c.contentId = '" +
                                                  otherReceipt + "'"),
        "Corner Bakery|2147483648");
    EXPECT_EQ(notices(), QStringList{"1/3"});
}
