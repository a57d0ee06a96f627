// The real QvhRegister exporting a folder tree of a small real library into an archive and
// importing it into another library, for the home application's user-data wizard (a scripted bus
// peer). Archives are checked with unzip and zipinfo, stores with sqlite3, files with cmp.
#include "EngineProcess.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/LibraryFixture.h"

#include "TaskVocabulary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <zip.h>

#include <unistd.h>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::finalReply;
using qv::reg::testing::homeApplication;
using qv::reg::testing::messagesFile;
using qv::reg::testing::run;
using qv::reg::testing::sqlRows;
using qv::reg::testing::sqlText;
using qv::reg::testing::UserHome;
using qv::reg::testing::writeFile;
using qv::testing::BusPeer;

namespace {

// Path of the information record inside an exported archive. The tests use it as the mark of
// completeness: it has to be the last entry of a finished archive and must be missing from a
// paused one.
const QString kExportInfoEntry = QStringLiteral("QuvindraDazuExportContent/Mac/ExportInfo.json");

// Replies carry the converted task error, not the ActionErr value itself, so an expected
// ERROR_CODE has to pass through the same conversion before it is compared.
qint64 taskCode(qv::reg::ActionErr e) {
    return raw(qv::reg::convertActionErrorToTaskError(e));
}

// One library with the folder tree Invoices{F2{F4},F3} and five contents of every kind in it.
struct Library {
    // Owns the home that the paths, the store and the engine below depend on. It is declared
    // first, so it is destroyed last.
    UserHome user;
    // Kept in the fixture's order, so that an index such as 5 means the same content in the
    // constructor and in the tests. The fullPath of a moved content is updated to its new place.
    std::vector<qv::testing::LibraryContent> contents;
    QString root;                   // the home folder on disk
    QString homeObjID;              // its store record
    QMap<QString, QString> folders; // name → object id
    QMap<QString, QString> where;   // title → folder name of the five
    // Declared last and therefore destroyed first: the engine ends while the user's home still
    // exists. It stays empty until start() is called.
    std::unique_ptr<Engine> engine;

    // Builds the library in a fixed order: fixture, records and page files, closing of the
    // fixture, then managed files and learned texts. With withTree false it stops once homeObjID
    // is known, which gives an import target that has a destination folder but none of the
    // Invoices tree.
    explicit Library(bool withTree) {
        QString error;
        auto fixture = qv::testing::LibraryFixture::make(user.suite, &error);
        EXPECT_TRUE(fixture) << error.toStdString();
        // A constructor cannot use the ASSERT macros, which return from a void function, so the
        // failure is recorded by EXPECT and the rest is left out by hand. The object then has no
        // contents and no folder ids.
        if (!fixture) return;
        contents = fixture->contents();
        root = fixture->libraryFolder();
        // Each pair is a folder name and the path of its parent below the home folder. Parents
        // must come before their children, because a child looks its parent up among the folders
        // already made.
        const std::vector<std::pair<QString, QString>> tree{
            {"Invoices", ""}, {"F2", "Invoices"}, {"F4", "Invoices/F2"}, {"F3", "Invoices"}};
        // The five contents, by their place in the fixture's list: folder and learned text.
        const std::vector<std::tuple<int, QString, QString>> placed{
            {0, "Invoices", "minutes of spring"},
            {2, "Invoices/F2", ""},
            {5, "Invoices/F2", "designer card text"},
            {6, "Invoices/F2/F4", "stationery receipt"},
            {1, "Invoices/F3", ""}};
        // The first callback makes the records and moves the files, the second gets what the save
        // inserted. The folder ids are collected in the second one, from the saved objects.
        fixture->stack().performAndWait(
            [&](qv::db::TransactionContext& t) {
                using namespace qv::db;
                // Relies on the fixture having a folder record named Fixture, because front() is
                // called without a test for an empty result.
                const auto home = t.fetchObjects<QVFolderMO>(FetchRequest::forClass<QVFolderMO>(
                    Predicate::equal(QStringLiteral("name"), QStringLiteral("Fixture"))));
                homeObjID = home.front()->stringObjectID();
                // Comes after homeObjID is set, since a library without the tree still needs it as
                // DST_FOLDER_ID.
                if (!withTree) return;
                QMap<QString, std::shared_ptr<QVFolderMO>> made;
                for (const auto& [name, parent] : tree) {
                    // For the pair F4 and Invoices/F2 this gives Invoices/F2/F4, which is both the
                    // path on disk below root and the key in made. The parent is then found under
                    // the key Invoices/F2.
                    const QString rel = parent.isEmpty() ? name : parent + '/' + name;
                    QDir().mkpath(root + '/' + rel);
                    auto f = t.create<QVFolderMO>();
                    f->setValue("name", name);
                    f->setValue("folderType", 1);
                    // The store keeps a file URL here, not a plain path. Whoever reads the column
                    // back has to decode it with pathForFileURL, as the export and import test
                    // does.
                    f->setValue("indexPath", fileURLForPath(root + '/' + rel, true));
                    f->setObject("parentFolder", parent.isEmpty() ? home.front() : made.value(parent));
                    made.insert(rel, f);
                }
                auto label =
                    t.create<QVLabelMO>([](QVLabelMO& l) { l.setValue("name", QStringLiteral("Work")); });
                // Moves each chosen content both on disk and in the store. The two must agree,
                // because the export finds the page file through the record's folder and the tests
                // find it through fullPath.
                for (const auto& [index, rel, text] : placed) {
                    const auto& c = contents.at(size_t(index));
                    auto mo = t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(
                                                              Predicate::equal("contentId", c.contentId)))
                                  .front();
                    const QString moved = root + '/' + rel + '/' + QFileInfo(c.fullPath).fileName();
                    EXPECT_TRUE(QFile::rename(c.fullPath, moved));
                    // Without this update the later byte comparison and the size sum would look
                    // for the page file at the place it was moved from.
                    contents[size_t(index)].fullPath = moved;
                    mo->setObject("contentFolder", made.value(rel));
                    mo->setValue("ocrLanguage", QStringLiteral("1"));
                    where.insert(c.title, QFileInfo(rel).fileName());
                    // The first content alone gets a label, two raw page records and an extracted
                    // date. contentDump therefore shows the counts 2 and 1 for it, and an import
                    // that lost these relations would differ from the source in that row.
                    if (index == 0) {
                        mo->setObjects("labels", {label});
                        std::vector<ObjectPtr> raws;
                        for (int s = 1; s <= 2; ++s) {
                            auto r = t.create(QVEntityName::rawData);
                            r->setValue("sheetNumber", s);
                            r->setValue("pageNumber", s);
                            r->setValue("sheetSide", 1);
                            raws.push_back(r);
                        }
                        mo->setObjects("rawdatas", raws);
                        auto date = t.create(QVEntityName::extractedDateInfo);
                        date->setValue("year", 2026);
                        date->setValue("month", 3);
                        date->setValue("day", 28);
                        mo->setObjects("extractedDateInfos", {date});
                    }
                }
            },
            [&](qv::db::TransactionContext&, const qv::db::SaveInfo& info) {
                // The save also inserts the label, the raw page records and the date, so the
                // entity name is tested before a name is taken as a folder's.
                for (const auto& [entity, objects] : info.inserted)
                    for (const auto& o : objects)
                        if (o->entity().name == "Folder")
                            folders.insert(o->value("name").toString(), o->stringObjectID());
            });
        fixture.reset(); // the engine is the store's one writer
        if (!withTree) return;
        // The first content's managed files: a thumbnail and a raw page.
        EXPECT_TRUE(
            writeFile(managed("thumbnail", contents.at(0).contentId) + "/1.thumbnail.jpg", "thumbnail"));
        // Gives the raw file a size of 3000 bytes, so the managed part of an export is well above
        // zero in the tests that compute sizes and free space.
        EXPECT_TRUE(writeFile(managed("raw", contents.at(0).contentId) + "/1-1.raw", QByteArray(3000, 'r')));
        const QString assistant = user.suite + "/Assistant";
        QDir().mkpath(assistant);
        // The table is created here because no engine has run in this library yet. Inside the
        // constructor this local hides the sqlText helper of the same name.
        QString sqlText =
            "CREATE TABLE IF NOT EXISTS LearningText(contentId TEXT PRIMARY KEY, text TEXT NOT NULL, "
            "languageCode INTEGER NOT NULL);";
        // A content with an empty text gets no row at all, which holds for the contents at index 2
        // and 1. The export test relies on it when it expects no SearchInfo.json for index 2. The
        // text goes into the statement unescaped, so it must not contain a single quote.
        for (const auto& [index, rel, text] : placed)
            if (!text.isEmpty())
                sqlText += QString("INSERT INTO LearningText VALUES('%1', '%2', 1);")
                               .arg(contents.at(size_t(index)).contentId, text);
        sqlRows(assistant + "/QVAssistant.sqlite", sqlText);
    }
    // Managed files are spread over folders named after the first two characters of the content
    // id: an id starting with AB lies in kind/AB/id. As an import gives new ids, the same file has
    // another path in the target library.
    QString managed(const char* kind, const QString& contentID) const {
        return user.suite + "/Managed/Content/" + kind + "/" + contentID.left(2) + "/" + contentID;
    }
    // Starts an engine, or restarts it with other test variables. The old one is destroyed first
    // on purpose: a plain assignment would build the new engine while the old one still ran, and
    // two would be on the bus together. The ASSERT leaves just this method, so the calling test
    // goes on after a failure.
    void start(const QProcessEnvironment& extra = {}) {
        engine.reset();
        engine = std::make_unique<Engine>(user, extra);
        ASSERT_TRUE(engine->serving());
    }
    // Gives one string for each row, with the columns joined by a vertical bar, so callers that
    // ask for more than one column split the string there.
    QStringList sql(const QString& statement) const { return sqlRows(user.store, statement); }
    // The record of an unfinished export, from which it can be continued. The tests expect it
    // after a pause or a full disk, and expect it gone once the archive is complete.
    QString exportInfoPath() const { return user.suite + "/ExportInfo/ExportInfo.json"; }
    // The matching record of an unfinished import. It has the same file name as the export's and
    // differs by its folder.
    QString importInfoPath() const { return user.suite + "/ImportInfo/ExportInfo.json"; }
};

// Collects the variables that steer an engine in a test. The result holds just the pairs given,
// since it starts from an empty environment and not from the one of the test process.
QProcessEnvironment env(std::initializer_list<std::pair<const char*, QString>> values) {
    QProcessEnvironment e;
    for (const auto& [k, v] : values)
        e.insert(QString::fromLatin1(k), v);
    return e;
}

// Sends one request as the home application and waits for its final reply.
QVariantMap ask(const QVariantMap& request, const QVariantList& more = {}) {
    // The reply is matched by the request's own SESSIONID, so a request without one could not be
    // answered here. The peer lives for this one call, so each request comes from a new peer.
    QVariantList messages{request};
    messages << more;
    auto peer = homeApplication(messages);
    return finalReply(*peer, request.value("SESSIONID").toString(), 120000);
}

// Sends one request as the home application, pauses it as the wizard's pause button does once its
// progress tells `count` contents done, and waits for its final reply. The engine runs with
// pausedAt(count): it holds there until the pause arrives, and each content reports its progress.
QVariantMap askAndPauseAt(const QVariantMap& request, int count) {
    const QString session = request.value("SESSIONID").toString();
    // The pause names the session of the request itself, not its progress session, because it is
    // the task that has to stop.
    const QVariantMap pause{{"ACTION", "ACTION_CONFIRM_PAUSE"}, {"SESSIONID", session}, {"CONFIRM_PAUSE", 1}};
    // For an export and a count of 2 the rule begins with
    // ACTION_CONTENT_EXPORT_RE[COMPLETE_COUNT=2], so the prepared pause file is sent when that
    // progress message comes in. The count must equal the one given to pausedAt, or the engine
    // would wait at another content than the one that triggers the pause.
    auto peer = homeApplication({request}, {QStringLiteral("%1_RE[COMPLETE_COUNT=%2] sendfile %3 %4")
                                                .arg(request.value("ACTION").toString())
                                                .arg(count)
                                                .arg(QVXPC_PROCESS_DBREGISTE, messagesFile({pause}))});
    return finalReply(*peer, session, 120000);
}

QProcessEnvironment pausedAt(int count) {
    QProcessEnvironment e;
    e.insert("QVH_TEST_HOLD_AFTER_CONTENTS", QString::number(count));
    // With two clock readings for each content, 60 ms a reading makes 120 ms between contents.
    // That is above the tenth of a second that limits progress messages, so no count is skipped
    // and the pause rule is sure to see its number.
    e.insert("QVH_TEST_CLOCK_STEP_MS", "60");
    return e;
}

// Progress gets a session of its own, the request's with "-progress" added: "exp" reports under
// "exp-progress". This lets a test tell progress messages from the final reply.
QVariantMap exportRequest(const QString& session, const QString& folderID, const QString& archive,
                          bool isContinue = false) {
    QVariantMap r{{"ACTION", "ACTION_CONTENT_EXPORT"},
                  {"SESSIONID", session},
                  {"PROCESSSESSIONID", session + "-progress"},
                  {"FOLDERID", folderID},
                  {"EXPORT_DATA_FILE", archive},
                  {"NEED_META_INFO", 1}};
    if (isContinue) r.insert("CONTINUE_RESULT", 1);
    return r;
}

// With -1 zipinfo prints bare names, one to a line, in the order of the archive's directory. The
// tests on entry order depend on that, so the list must not be sorted here.
QStringList entries(const QString& archive) {
    QByteArray out;
    EXPECT_EQ(run("zipinfo", {"-1", archive}, &out), 0) << archive.toStdString();
    return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
}

// Reads an entry through unzip's standard output, without a file on disk. Text that is not a JSON
// object gives an empty map, so the failure shows in the caller's comparison of values.
QVariantMap jsonEntry(const QString& archive, const QString& entry) {
    QByteArray out;
    EXPECT_EQ(run("unzip", {"-p", archive, entry}, &out), 0) << entry.toStdString();
    return QJsonDocument::fromJson(out).object().toVariantMap();
}

// A missing or unreadable file gives an empty map, as no bytes parse to no object. A test that
// expects folders or results then fails on the comparison.
QVariantMap jsonFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object().toVariantMap();
}

// The content ids of an archive's entries, in the order their groups come.
QStringList contentOrder(const QStringList& names) {
    QStringList out;
    for (const QString& n : names) {
        // The id is the fourth part of an entry's path, after QuvindraDazuExportContent, Mac and
        // Contents. The information record has three parts only, so its id is empty and the next
        // line passes over it.
        const QString id = n.section('/', 3, 3);
        // Drops repeats just when they follow each other. If the entries of content A were split
        // by those of B, the result would be A, B, A, so comparing the list or its size also
        // proves that each content's entries lie together.
        if (!id.isEmpty() && (out.isEmpty() || out.last() != id)) out << id;
    }
    return out;
}

// The contents of every folder of an export information record: "folder: title, title".
QStringList foldersOf(const QVariantMap& info) {
    QStringList out;
    // Looks at the first ExportData element alone. If the list is empty, value(0) gives an invalid
    // variant and the result is an empty list instead of a crash.
    for (const QVariant& f : info.value("ExportData").toList().value(0).toMap().value("Folders").toList()) {
        QStringList titles;
        for (const QVariant& c : f.toMap().value("Contents").toList())
            titles << c.toMap().value("ContentName").toString();
        out << f.toMap().value("FolderName").toString() + ": " + titles.join(", ");
    }
    return out;
}

QString extracted(const QString& archive, const QString& entry, const QString& folder) {
    const QString path = folder + '/' + QFileInfo(entry).fileName();
    QByteArray out;
    run("unzip", {"-p", archive, entry}, &out);
    writeFile(path, out);
    return path;
}

// The store's contents below the home folder, by title: kind, folder, pages, language and labels,
// without ids and dates.
QStringList contentDump(const Library& lib) {
    // Makes two libraries comparable. The folder names limit the rows to the exported tree, which
    // keeps out the contents a target library already had, and the order by title removes any
    // effect of the order of import. Labels are joined by name, as their keys may differ between
    // stores. A content imported twice would show as an extra row.
    return lib.sql("SELECT c.title, c.Z_ENT, f.name, c.totalPages, c.ocrLanguage, c.fileType, c.docType, "
                   "c.reserveInteger0, (SELECT group_concat(l.name) FROM Label l JOIN Z_Content_labels j "
                   "ON j.Z_DST = l.Z_PK WHERE j.Z_SRC = c.Z_PK), (SELECT count(*) FROM RAWData r WHERE "
                   "r.content = c.Z_PK), (SELECT count(*) FROM ExtractedDateInfo d WHERE d.content = c.Z_PK) "
                   "FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK WHERE c.docCollection IS NULL "
                   "AND f.name IN ('Invoices', 'F2', 'F3', 'F4') ORDER BY c.title");
}

// googletest builds a new object for each test, so each one starts from its own untouched source
// library. No engine runs until the test starts one, which lets a test change the store or the
// files beforehand.
class UserData : public ::testing::Test {
protected:
    // Must stay above archive, whose initial value is made from this library's home.
    Library source{true};
    QString archive = source.user.home + "/Export/Invoices.qvzip";

    void SetUp() override { QDir().mkpath(QFileInfo(archive).path()); }
    // The exported archive, complete; its information file beside it.
    QString exportAll() {
        // Leaves the source engine running when it returns. A test that goes on with a target
        // library has to reset source.engine first, because the bus takes one engine at a time.
        source.start();
        const QVariantMap reply = ask(exportRequest("exp", source.folders.value("Invoices"), archive));
        EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), 0) << QDebug::toString(reply).toStdString();
        // unzip -t reads every entry and checks its checksum, so this proves more than that the
        // archive can be opened.
        EXPECT_EQ(run("unzip", {"-tq", archive}), 0);
        return extracted(archive, kExportInfoEntry, source.user.home + "/Export/info");
    }
};

} // namespace

TEST_F(UserData, ExportThenImportGivesTheSameTreeRecordsFilesAndLearnedTexts) {
    const QString info = exportAll();
    // The engine writes under the archive's name with a tilde added. Once the export is complete
    // neither this partial file nor the record for continuing may remain.
    EXPECT_FALSE(QFileInfo::exists(archive + "~"));
    EXPECT_FALSE(QFileInfo::exists(source.exportInfoPath()));
    const QStringList names = entries(archive);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last(), kExportInfoEntry);
    // Folders in the order Invoices, F2, F4, F3; each content's entries in one run.
    const QVariantMap record = jsonFile(info);
    EXPECT_EQ(foldersOf(record), QStringList({"Invoices: Minutes of the spring meeting",
                                              "F2: Garden in March, Card of a designer",
                                              "F4: Stationery shop", "F3: Lease renewal"}));
    const auto& c = source.contents;
    EXPECT_EQ(contentOrder(names),
              QStringList({c[0].contentId, c[2].contentId, c[5].contentId, c[6].contentId, c[1].contentId}));
    // Entries of one content: the info file, the files, the managed files, the learned text last.
    const QString minutes = "QuvindraDazuExportContent/Mac/Contents/" + c[0].contentId + "/";
    // Cuts each entry of the first content down to the first part after its folder, so
    // ContentFile/name becomes ContentFile. Removing repeats keeps the first appearance of each,
    // which leaves the order of the four kinds.
    QStringList own;
    for (const QString& n : names)
        if (n.startsWith(minutes)) own << n.mid(minutes.size()).section('/', 0, 0);
    own.removeDuplicates();
    EXPECT_EQ(own, QStringList({"DocumentInfo.json", "ContentFile", "ManageFile", "SearchInfo.json"}));
    // The content at index 5 is a card and the one at index 2 a photo, and each brings an
    // information file of its own kind.
    EXPECT_TRUE(names.contains("QuvindraDazuExportContent/Mac/Contents/" + c[5].contentId +
                               "/BusinessCardInfo.json"));
    EXPECT_TRUE(
        names.contains("QuvindraDazuExportContent/Mac/Contents/" + c[2].contentId + "/PhotoInfo.json"));
    // This content was given no learned text, so there is nothing to write for the search.
    EXPECT_FALSE(
        names.contains("QuvindraDazuExportContent/Mac/Contents/" + c[2].contentId + "/SearchInfo.json"));
    // Dates as "yyyy/MM/dd HH:mm:ss" in UTC.
    const QRegularExpression dateText("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$");
    EXPECT_TRUE(
        dateText.match(record.value("ExportSummary").toMap().value("ExportDate").toString()).hasMatch());
    const QVariantMap doc = jsonEntry(archive, minutes + "DocumentInfo.json");
    // The expected date is converted to UTC first, so the test gives the same result in any time
    // zone of the machine.
    EXPECT_EQ(doc.value("ScanDate").toString(), c[0].createDate.toUTC().toString("yyyy/MM/dd HH:mm:ss"));
    EXPECT_EQ(doc.value("Title").toString(), c[0].title);
    EXPECT_EQ(record.value("ExportSummary").toMap().value("OS").toString(), "Mac");
    EXPECT_EQ(record.value("ExportSummary").toMap().value("ExportContentNum").toLongLong(), 5);

    source.engine.reset(); // one engine on the bus at a time
    Library target{false};
    target.start();
    // Taken before the request goes out, as the lower bound for the import times checked at the
    // end.
    const QDateTime importStart = QDateTime::currentDateTimeUtc();
    const QVariantMap reply = ask({{"ACTION", "ACTION_CONTENT_IMPORT"},
                                   {"SESSIONID", "imp"},
                                   {"DST_FOLDER_ID", target.homeObjID},
                                   {"EXPORTINFO_FILE", info},
                                   {"ZIP_FILE", archive},
                                   {"NEED_META_INFO", 1}});
    EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), 0) << QDebug::toString(reply).toStdString();
    EXPECT_EQ(reply.value("FILES").toList().size(), 5);
    // This key points to the list of contents that failed, so its absence means that all five
    // arrived.
    EXPECT_FALSE(reply.contains("IMPRESULT_FILE"));
    // The wizard reads each folder entry's "Folder" changes: the four new folders are there.
    int folderChanges = 0;
    for (const QVariant& f : reply.value("FOLDERS").toList()) {
        ASSERT_EQ(f.typeId(), QMetaType::QVariantMap);
        // The bool counts as 0 or 1, so entries with other changes add nothing to the sum.
        folderChanges += f.toMap().contains("Folder");
    }
    EXPECT_EQ(folderChanges, 4);
    for (const char* rel : {"Invoices", "Invoices/F2", "Invoices/F2/F4", "Invoices/F3"})
        EXPECT_TRUE(QFileInfo(target.root + '/' + rel).isDir()) << rel;
    // Each row reads child<parent. Invoices<Fixture shows that the exported top folder was hung
    // below the destination, the other three that the nesting came through.
    EXPECT_EQ(
        target.sql("SELECT f.name || '<' || p.name FROM Folder f JOIN Folder p ON f.parentFolder = p.Z_PK "
                   "WHERE f.name IN ('Invoices', 'F2', 'F3', 'F4') ORDER BY f.name"),
        QStringList({"F2<Invoices", "F3<Invoices", "F4<F2", "Invoices<Fixture"}));
    EXPECT_EQ(contentDump(target), contentDump(source));
    // Every page file arrived byte for byte in its folder.
    for (int i : {0, 2, 5, 6, 1}) {
        const QString title = c[size_t(i)].title;
        // The folder names are needed beside the title, because the target library may hold a
        // content of the same title that was there before the import. One row is demanded, so a
        // double import fails here too.
        const QStringList rows =
            target.sql(QString("SELECT f.indexPath, c.fileName FROM Content c JOIN Folder f ON "
                               "c.contentFolder = f.Z_PK WHERE c.title = '%1' AND f.name IN ('Invoices', "
                               "'F2', 'F3', 'F4')")
                           .arg(title));
        ASSERT_EQ(rows.size(), 1) << title.toStdString();
        // The first column is the folder's file URL, the rest of the row the file name. Decoding
        // the first and joining both gives the path where the import must have put the file.
        const QString path =
            qv::db::pathForFileURL(rows[0].section('|', 0, 0)) + '/' + rows[0].section('|', 1);
        EXPECT_EQ(run("cmp", {"-s", c[size_t(i)].fullPath, path}), 0) << path.toStdString();
    }
    // The imported content has an id of its own, and the managed paths are built from it. It is
    // looked up by title and folder before the thumbnail and the raw page are compared.
    const QString minutesID =
        target
            .sql(
                "SELECT c.contentId FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK WHERE c.title = "
                "'Minutes of the spring meeting' AND f.name = 'Invoices'")
            .value(0);
    EXPECT_EQ(run("cmp", {"-s", source.managed("thumbnail", c[0].contentId) + "/1.thumbnail.jpg",
                          target.managed("thumbnail", minutesID) + "/1.thumbnail.jpg"}),
              0);
    EXPECT_EQ(run("cmp", {"-s", source.managed("raw", c[0].contentId) + "/1-1.raw",
                          target.managed("raw", minutesID) + "/1-1.raw"}),
              0);
    // The learned texts travel with their contents, under the new ids; the search assistant has
    // each imported content's metadata text under its new id.
    const QString assistant = target.user.suite + "/Assistant/QVAssistant.sqlite";
    const QString texts = "SELECT text FROM LearningText ORDER BY text";
    EXPECT_EQ(sqlRows(assistant, texts),
              QStringList({"designer card text", "minutes of spring", "stationery receipt"}));
    const QString imported =
        "SELECT c.contentId FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK WHERE "
        "c.docCollection IS NULL AND f.name IN ('Invoices', 'F2', 'F3', 'F4') ORDER BY 1";
    const QStringList importedIDs = target.sql(imported);
    EXPECT_EQ(importedIDs.size(), 5);
    // (the receipt's recognition language 1 is none of the receipt recognition's, so it has none).
    for (const QString& id : sqlRows(assistant, "SELECT contentId FROM MetaInfoText"))
        EXPECT_TRUE(importedIDs.contains(id)) << id.toStdString();
    EXPECT_EQ(sqlRows(assistant, "SELECT text FROM MetaInfoText ORDER BY text"),
              QStringList({"Card of a designer", "Garden in March", "Lease renewal",
                           "Minutes of the spring meeting"}));
    // Each imported content keeps the import's time: the seconds since 2001 of its record.
    const qint64 startedAt = QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).secsTo(importStart);
    for (const QString& when :
         target.sql("SELECT c.reserveText0 FROM Content c JOIN Folder f ON c.contentFolder = "
                    "f.Z_PK WHERE c.docCollection IS NULL AND f.name IN ('Invoices', 'F2', "
                    "'F3', 'F4')")) {
        bool ok = false;
        const double seconds = when.toDouble(&ok);
        EXPECT_TRUE(ok) << when.toStdString();
        // The value counts from 1 January 2001 in UTC: the start of 2026 is 9131 days later, or
        // 788918400. Seconds since 1970 would be 978307200 higher and break the upper limit. The
        // second of slack below covers rounding, the hour above a slow run.
        EXPECT_GE(seconds, double(startedAt - 1)) << when.toStdString();
        EXPECT_LE(seconds, double(startedAt + 3600)) << when.toStdString();
    }
}

TEST_F(UserData, APausedExportKeepsItsRecordAndItsContinuationAddsOnlyTheRest) {
    // The user's earlier archive under the same name stays until the new one is complete.
    ASSERT_TRUE(writeFile(archive, "earlier archive"));
    // The engine stops after the second of five contents and waits there for the pause, so the
    // test does not depend on the speed of the machine.
    source.start(pausedAt(2));
    const QVariantMap paused =
        askAndPauseAt(exportRequest("exp", source.folders.value("Invoices"), archive), 2);
    EXPECT_EQ(paused.value("ERROR_CODE").toLongLong(), 0) << QDebug::toString(paused).toStdString();
    {
        QFile old(archive);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "earlier archive");
    }
    ASSERT_TRUE(QFileInfo::exists(archive + "~"));
    // Even the partial file must be a readable archive after a pause, as the continuation adds to
    // it.
    EXPECT_EQ(run("unzip", {"-tq", archive + "~"}), 0);
    const QStringList before = entries(archive + "~");
    EXPECT_EQ(contentOrder(before).size(), 2);
    EXPECT_FALSE(before.contains(kExportInfoEntry));
    // The record lists finished contents only. F2 appears without its second content, and F4 and
    // F3 do not appear at all.
    EXPECT_EQ(foldersOf(jsonFile(source.exportInfoPath())),
              QStringList({"Invoices: Minutes of the spring meeting", "F2: Garden in March"}));

    source.start();
    auto check = [] { return ask({{"ACTION", "ACTION_EXP_CHECKCONTINUE"}, {"SESSIONID", "chk"}}); };
    // Here 1 means that the export can go on. The engine has been restarted, so the answer must
    // come from the files on disk and not from memory.
    EXPECT_EQ(check().value("CONTINUE_RESULT").toLongLong(), 1);
    source.start(env({{"QVH_TEST_FREE_SPACE", "1024"}}));
    // With 1024 bytes free the rest does not fit, and the check answers 4 instead of refusing
    // outright.
    EXPECT_EQ(check().value("CONTINUE_RESULT").toLongLong(), 4);
    source.engine.reset();
    // The version is saved as it was and written back below. Both changes are made with the engine
    // stopped, since it is the store's one writer.
    const QString version = sqlText(source.user.store, "SELECT dbVersion FROM DBVersionInfo");
    sqlRows(source.user.store, "UPDATE DBVersionInfo SET dbVersion = dbVersion + 1");
    source.start();
    // The record belongs to a store of another version, so the check offers no continuation. The
    // record itself must survive this, because the export is continued from it afterwards.
    EXPECT_EQ(check().value("CONTINUE_RESULT").toLongLong(), 0);
    source.engine.reset();
    sqlRows(source.user.store, "UPDATE DBVersionInfo SET dbVersion = " + version);

    source.start();
    // The wizard continues with the continue flag alone.
    const QVariantMap done =
        ask({{"ACTION", "ACTION_CONTENT_EXPORT"}, {"SESSIONID", "exp2"}, {"CONTINUE_RESULT", 1}});
    EXPECT_EQ(done.value("ERROR_CODE").toLongLong(), 0) << QDebug::toString(done).toStdString();
    EXPECT_EQ(run("unzip", {"-tq", archive}), 0);
    const QStringList after = entries(archive);
    // The continued archive holds the first run's entries as they were, then the new ones.
    EXPECT_EQ(after.mid(0, before.size()), before);
    EXPECT_EQ(after.last(), kExportInfoEntry);
    EXPECT_EQ(contentOrder(after).size(), 5);
    const QVariantMap record =
        jsonFile(extracted(archive, kExportInfoEntry, source.user.home + "/Export/info"));
    EXPECT_EQ(foldersOf(record), QStringList({"Invoices: Minutes of the spring meeting",
                                              "F2: Garden in March, Card of a designer",
                                              "F4: Stationery shop", "F3: Lease renewal"}));
    EXPECT_FALSE(QFileInfo::exists(source.exportInfoPath()));
}

TEST_F(UserData, AFullDiskCutsTheArchiveBackToTheLastWholeContentAndKeepsTheRecord) {
    // The engine acts as if the disk were full once two contents are written, so no real disk has
    // to be filled.
    source.start(env({{"QVH_TEST_DISK_FULL_AFTER_CONTENTS", "2"}}));
    const QVariantMap reply = ask(exportRequest("exp", source.folders.value("Invoices"), archive));
    // A full disk leaves the same partial archive and record as a pause, but the reply carries an
    // error, while a pause is answered with 0.
    EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), taskCode(qv::reg::ActErr_OutOfDisk));
    ASSERT_TRUE(QFileInfo::exists(archive + "~"));
    EXPECT_EQ(run("unzip", {"-tq", archive + "~"}), 0);
    // Exactly two ids: nothing of a third content may be left behind in the partial archive.
    EXPECT_EQ(contentOrder(entries(archive + "~")).size(), 2);
    EXPECT_EQ(foldersOf(jsonFile(source.exportInfoPath())),
              QStringList({"Invoices: Minutes of the spring meeting", "F2: Garden in March"}));
}

TEST_F(UserData, APausedImportSkipsWhatItImportedWhenContinued) {
    const QString info = exportAll();
    source.engine.reset(); // one engine on the bus at a time
    Library target{false};
    target.start(pausedAt(2));
    const QVariantMap request{{"ACTION", "ACTION_CONTENT_IMPORT"},
                              {"SESSIONID", "imp"},
                              {"PROCESSSESSIONID", "imp-progress"},
                              {"DST_FOLDER_ID", target.homeObjID},
                              {"EXPORTINFO_FILE", info},
                              {"ZIP_FILE", archive},
                              {"NEED_META_INFO", 1}};
    const QVariantMap paused = askAndPauseAt(request, 2);
    // A paused import marks its reply with this key, and FILES lists what has arrived so far.
    EXPECT_EQ(paused.value("IMPORT_DATA_PAUSEFINISH").toLongLong(), 1)
        << QDebug::toString(paused).toStdString();
    EXPECT_EQ(paused.value("FILES").toList().size(), 2);
    QList<qint64> results;
    // Flattens the results of all folders into one list in the record's order, so each position
    // stands for one of the five contents.
    for (const QVariant& f : jsonFile(target.importInfoPath())
                                 .value("ExportData")
                                 .toList()
                                 .value(0)
                                 .toMap()
                                 .value("Folders")
                                 .toList())
        for (const QVariant& c : f.toMap().value("Contents").toList())
            results << c.toMap().value("ImpResult").toLongLong();
    // 1 marks an imported content and 0 one still to do. The first two of the export's order are
    // done: the meeting minutes and the garden photo.
    EXPECT_EQ(results, QList<qint64>({1, 1, 0, 0, 0}));

    target.start();
    EXPECT_EQ(ask({{"ACTION", "ACTION_IMP_CHECKCONTINUE"}, {"SESSIONID", "chk"}})
                  .value("CONTINUE_RESULT")
                  .toLongLong(),
              1);
    // The wizard continues with the continue flag alone.
    const QVariantMap done =
        ask({{"ACTION", "ACTION_CONTENT_IMPORT"}, {"SESSIONID", "imp2"}, {"CONTINUE_RESULT", 1}});
    EXPECT_EQ(done.value("ERROR_CODE").toLongLong(), 0) << QDebug::toString(done).toStdString();
    // Five contents less the two of the first run. A continuation that started over would report
    // five, and the dump below would then show doubled rows.
    EXPECT_EQ(done.value("FILES").toList().size(), 3);
    EXPECT_EQ(contentDump(target), contentDump(source));
    EXPECT_FALSE(QFileInfo::exists(target.importInfoPath()));
}

TEST_F(UserData, ATakenNameGetsTheNextNumberAndAMergeReusesTheFolder) {
    const QString info = exportAll();
    source.engine.reset(); // one engine on the bus at a time
    Library target{false};
    target.start();
    // Sends the same archive to the same destination each time. Only the session and the merge
    // option change, so any difference in the result comes from those.
    auto import = [&](const QString& session, int merge) {
        return ask({{"ACTION", "ACTION_CONTENT_IMPORT"},
                    {"SESSIONID", session},
                    {"DST_FOLDER_ID", target.homeObjID},
                    {"EXPORTINFO_FILE", info},
                    {"ZIP_FILE", archive},
                    {"MERGE_OPTION", merge}});
    };
    auto mergeCheck = [&] {
        return ask({{"ACTION", "ACTION_IMP_CHECKMERGE"},
                    {"SESSIONID", "merge"},
                    {"DST_FOLDER_ID", target.homeObjID},
                    {"EXPORTINFO_FILE", info}});
    };
    // No folder named Invoices is in the destination yet, so there is nothing to merge with.
    EXPECT_EQ(mergeCheck().value("MERGE_RESULT").toLongLong(), 0);
    for (const char* s : {"a", "b", "c"})
        EXPECT_EQ(import(s, 0).value("ERROR_CODE").toLongLong(), 0);
    const QString tops =
        "SELECT f.name FROM Folder f JOIN Folder p ON f.parentFolder = p.Z_PK WHERE p.name = "
        "'Fixture' AND f.name LIKE 'Invoices%' ORDER BY f.name";
    // Without merging, each import makes a tree of its own and takes the next free number: a gives
    // Invoices, b gives Invoices(1) and c gives Invoices(2).
    EXPECT_EQ(target.sql(tops), QStringList({"Invoices", "Invoices(1)", "Invoices(2)"}));
    const QVariantMap check = mergeCheck();
    EXPECT_EQ(check.value("MERGE_RESULT").toLongLong(), 1);
    // The check tells the name a fourth import without merging would get, and makes no folder
    // itself.
    EXPECT_EQ(check.value("FOLDER_NAME").toString(), "Invoices(3)");
    const QString count = "SELECT count(*) FROM Folder";
    const QStringList folders = target.sql(count);
    EXPECT_EQ(import("d", 1).value("ERROR_CODE").toLongLong(), 0);
    // Counts all folders, not just the top ones, so a merge that reused Invoices but doubled F2,
    // F3 or F4 below it would fail.
    EXPECT_EQ(target.sql(count), folders);
    // The two are the copy from import a and the one from the merging import d. Those of b and c
    // lie in the numbered folders.
    EXPECT_EQ(
        target.sql("SELECT count(*) FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK WHERE f.name = "
                   "'Invoices'"),
        QStringList({"2"}));
}

TEST_F(UserData, SizesCountEachFileOnceAndFreeSpaceExactlyEqualToTheNeedIsEnough) {
    const auto& c = source.contents;
    // A raw file with a second name counts once.
    const QString raw =
        source.user.suite + "/Managed/Content/raw/" + c[0].contentId.left(2) + "/" + c[0].contentId;
    ASSERT_TRUE(writeFile(raw + "/1-1.raw", QByteArray(3000, 'r')));
    // A hard link, so both names share one set of 3000 bytes. A walk that simply added up the
    // names would count 6000.
    ASSERT_EQ(::link(QFile::encodeName(raw + "/1-1.raw").constData(),
                     QFile::encodeName(raw + "/2-1.raw").constData()),
              0);
    source.start();
    const QVariantMap sizes = ask({{"ACTION", "ACTION_EXP_CALCULATE_SIZE"},
                                   {"SESSIONID", "size"},
                                   {"FOLDERID", source.folders.value("Invoices")}});
    EXPECT_EQ(sizes.value("COUNT").toLongLong(), 5);
    // The expected sizes are computed from the disk, independently of the engine: the page files
    // by their size here, the managed files by du below.
    qint64 files = 0;
    QStringList managed;
    for (int i : {0, 2, 5, 6, 1}) {
        files += QFileInfo(c[size_t(i)].fullPath).size();
        for (const char* kind : {"raw", "thumbnail"}) {
            // Includes hidden files and subfolders, so that du is given each managed file there
            // is.
            QDirIterator it(source.user.suite + "/Managed/Content/" + kind + "/" +
                                c[size_t(i)].contentId.left(2) + "/" + c[size_t(i)].contentId,
                            QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                managed << it.next();
        }
    }
    EXPECT_EQ(sizes.value("FILESIZES").toLongLong(), files);
    // du counts a file of several names once, as the size walk must.
    QByteArray du;
    // With -b du gives sizes in bytes, with -c it adds a last line holding the total, a tab and
    // the word total. The part before the tab of that line is the number wanted.
    ASSERT_EQ(run("du", QStringList{"-cb"} + managed, &du), 0);
    const qint64 walked =
        QString::fromUtf8(du).split('\n', Qt::SkipEmptyParts).last().section('\t', 0, 0).toLongLong();
    // The reported size is larger than the files by a fixed 49152 bytes, twice 0x6000 or 24576.
    // Changing that allowance in the engine has to be matched here.
    EXPECT_EQ(sizes.value("MANAGERSIZES").toLongLong(), walked + 2 * 0x6000); // two documents' allowance
    const qint64 need = sizes.value("FILESIZES").toLongLong() + sizes.value("MANAGERSIZES").toLongLong();

    // A shortage of 1024 bytes must be enough to refuse the export, and no archive may come of it.
    source.start(env({{"QVH_TEST_FREE_SPACE", QString::number(need - 1024)}}));
    EXPECT_EQ(ask(exportRequest("short", source.folders.value("Invoices"), archive))
                  .value("ERROR_CODE")
                  .toLongLong(),
              taskCode(qv::reg::ActErr_OutOfDisk));
    EXPECT_FALSE(QFileInfo::exists(archive));
    // Checks the edge itself: free space equal to the need passes, so the comparison must refuse
    // only what is strictly smaller.
    source.start(env({{"QVH_TEST_FREE_SPACE", QString::number(need)}}));
    EXPECT_EQ(ask(exportRequest("equal", source.folders.value("Invoices"), archive))
                  .value("ERROR_CODE")
                  .toLongLong(),
              0);
    EXPECT_EQ(run("unzip", {"-tq", archive}), 0);
}

TEST_F(UserData, BadArchivesAreRefusedAndABadContentFailsAlone) {
    const QString info = exportAll();
    source.engine.reset(); // one engine on the bus at a time
    Library target{false};
    target.start();
    auto import = [&](const QString& session, const QString& infoFile, const QString& zip) {
        return ask({{"ACTION", "ACTION_CONTENT_IMPORT"},
                    {"SESSIONID", session},
                    {"DST_FOLDER_ID", target.homeObjID},
                    {"EXPORTINFO_FILE", infoFile},
                    {"ZIP_FILE", zip}});
    };
    // A malformed information file and an archive cut short.
    const QString malformed = source.user.home + "/Export/malformed.json";
    // This is valid JSON whose folder has a name but nothing else, so what is refused is the
    // structure and not the syntax.
    writeFile(malformed, "{\"ExportData\": [{\"Folders\": [{\"FolderName\": \"A\"}]}]}");
    EXPECT_EQ(import("json", malformed, archive).value("ERROR_CODE").toLongLong(),
              taskCode(qv::reg::ActErr_JSONDATA));
    const QString cut = source.user.home + "/Export/cut.qvzip";
    {
        // A zip archive keeps its directory at the end. Half of the file still has the first
        // entries but lacks that directory, so it cannot be opened.
        QFile in(archive);
        in.open(QIODevice::ReadOnly);
        writeFile(cut, in.read(in.size() / 2));
    }
    EXPECT_EQ(import("cut", info, cut).value("ERROR_CODE").toLongLong(),
              taskCode(qv::reg::ActErr_ZIP_FailedOpenZipFile));
    // A content whose title would climb out of its folder fails; the others arrive.
    const QString bad = source.user.home + "/Export/bad.qvzip";
    // The changes go into a copy, because the good archive is still read for the original record.
    ASSERT_TRUE(QFile::copy(archive, bad));
    const QString record =
        "QuvindraDazuExportContent/Mac/Contents/" + source.contents[1].contentId + "/DocumentInfo.json";
    QVariantMap doc = jsonEntry(archive, record);
    // Everything but the title stays as exported, so the failure can have no other cause.
    doc.insert("Title", "../../escape");
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(doc)).toJson();
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(bad).constData(), 0, &error);
    ASSERT_TRUE(za);
    // The last argument 0 leaves the buffer with the caller. libzip reads it when the archive is
    // closed, so json has to live until then.
    zip_source_t* src = zip_source_buffer(za, json.constData(), zip_uint64_t(json.size()), 0);
    // If the entry is not found, the index -1 turns into a huge number, the replacement fails and
    // the assertion stops the test. On success the archive takes over the source.
    ASSERT_EQ(zip_file_replace(za, zip_uint64_t(zip_name_locate(za, record.toUtf8().constData(), 0)), src, 0),
              0);
    // libzip writes its changes on closing, so this has to succeed before the import reads the
    // file.
    ASSERT_EQ(zip_close(za), 0);
    const QVariantMap reply = import("bad", info, bad);
    EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), 0);
    // The one refused content costs one of the five files. The import as a whole still answers 0.
    EXPECT_EQ(reply.value("FILES").toList().size(), 4);
    ASSERT_TRUE(reply.contains("IMPRESULT_FILE"));
    const QVariantMap result = qv::plist::readPlist(reply.value("IMPRESULT_FILE").toString()).toMap();
    // The failed content is listed by its folder path and the name from the information file, not
    // by the title put into the archive.
    EXPECT_EQ(result.value("Contents").toStringList(), QStringList({"/Invoices/F3/Lease renewal"}));
    // From Invoices/F3 the title's two steps up lead to the home folder, so this is where the file
    // would land. The next line looks one level higher as well.
    EXPECT_FALSE(QFileInfo::exists(target.root + "/escape.pdf"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(target.root).path() + "/escape.pdf"));
}

TEST_F(UserData, ProgressComesAtMostEveryTenthOfASecondButTheLastAndTellsTheRestFromTheFourth) {
    // The clock moves 20 ms at each reading, two readings a content: contents 3 and 5 report.
    source.start(env({{"QVH_TEST_CLOCK_STEP_MS", "20"}}));
    auto peer = homeApplication({exportRequest("exp", source.folders.value("Invoices"), archive)});
    // Waits for the end of the export first, so that all progress messages are in the peer's
    // records before they are counted.
    ASSERT_FALSE(finalReply(*peer, "exp", 120000).isEmpty());
    QList<qint64> counts;
    QList<bool> rest;
    for (const QVariant& r : peer->records()) {
        const QVariantMap m = r.toMap();
        // The final reply and other messages lack this session or the count and are passed over.
        if (m.value("PROCESSSESSIONID") != "exp-progress" || !m.contains("COMPLETE_COUNT")) continue;
        counts << m.value("COMPLETE_COUNT").toLongLong();
        rest << m.contains("REST_TIME");
    }
    // The 0 is the report at the start. Each content then takes 40 ms, so after contents 1 to 3
    // the clock stands at 40, 80 and 120, and the third one reports. Content 4 is 40 ms later and
    // silent. Content 5 is at 80 and reports only because it is the last.
    EXPECT_EQ(counts, QList<qint64>({0, 3, 5}));
    // One value for each count above. The remaining time is told from the fourth content on, so
    // the reports at 0 and 3 lack it and the one at 5 has it.
    EXPECT_EQ(rest, QList<bool>({false, false, true}));
}

TEST_F(UserData, TheTreesLimitsHoldAndAFailedStepTakesBackOnlyWhatItMade) {
    // Two folders of one id cannot be told apart: the export fails instead of dropping one.
    const QString f2 = "(SELECT folderId FROM Folder WHERE name = 'F2')";
    // Read before the change, so that the tree can be repaired for the second half of the test.
    const QString f3id = sqlText(source.user.store, "SELECT folderId FROM Folder WHERE name = 'F3'");
    sqlRows(source.user.store, "UPDATE Folder SET folderId = " + f2 + " WHERE name = 'F3'");
    source.start();
    EXPECT_EQ(
        ask(exportRequest("dup", source.folders.value("Invoices"), archive)).value("ERROR_CODE").toLongLong(),
        taskCode(qv::reg::ActErr_DBCoreDataError));
    EXPECT_FALSE(QFileInfo::exists(archive));
    source.engine.reset();
    sqlRows(source.user.store, "UPDATE Folder SET folderId = '" + f3id + "' WHERE name = 'F3'");
    // The same tree exports without error once the ids differ again, and the import tests below
    // use this archive.
    const QString info = exportAll();
    source.engine.reset();

    Library target{false};
    auto importTo = [&](const QString& session, const QString& path) {
        return ask({{"ACTION", "ACTION_CONTENT_IMPORT"},
                    {"SESSIONID", session},
                    {"DST_FOLDER_PATH", path},
                    {"EXPORTINFO_FILE", info},
                    {"ZIP_FILE", archive}});
    };
    // A destination whose top folder's full path is 180 units passes, 181 is refused.
    const qsizetype base = target.root.size() + 1;
    // The full path is root, a slash, the filler and /Invoices, which has 9 units. With a root of
    // 60 units base is 61 and the filler 110, and 61 + 110 + 9 gives 180.
    const qsizetype fill = 180 - qsizetype(QString("/Invoices").size()) - base;
    // A root that is too long by itself would leave no room for the filler, and the test could not
    // reach the limit.
    ASSERT_GT(fill, 0);
    const QString at180 = target.root + '/' + QString(fill, 'a');
    // One unit longer than the other and made of another letter, so the two destinations are
    // separate folders.
    const QString at181 = target.root + '/' + QString(fill + 1, 'b');
    QDir().mkpath(at180);
    QDir().mkpath(at181);
    target.start();
    const QVariantMap fits = importTo("180", at180);
    EXPECT_EQ(fits.value("ERROR_CODE").toLongLong(), 0) << QDebug::toString(fits).toStdString();
    EXPECT_TRUE(QFileInfo(at180 + "/Invoices").isDir());
    EXPECT_EQ(importTo("181", at181).value("ERROR_CODE").toLongLong(),
              taskCode(qv::reg::ActErr_OverMaxLength));
    // The refusal must leave nothing on disk, neither an empty folder nor a part of the tree.
    EXPECT_FALSE(QFileInfo::exists(at181 + "/Invoices"));

    // Outside every root the top folder is a new top-level item: the 401st is taken, the 402nd
    // refused, and the refused step removes the folder it made and nothing else.
    target.engine.reset();
    const QString topLevel = "SELECT count(*) FROM Folder WHERE parentFolder IS NULL AND isTopLevel = 1";
    const qint64 have = sqlText(target.user.store, topLevel).toLongLong();
    // Fills the store up to 400 top-level folders. If 3 are there already, the numbers run from 1
    // to 397. The recursion yields at least one row, so fewer than 400 must exist beforehand, and
    // the count is checked right after. The engine is stopped while this is written.
    sqlRows(
        target.user.store,
        QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) INSERT INTO "
                "Folder (Z_ENT, name, isTopLevel, isInTrash) SELECT (SELECT Z_ENT FROM Folder WHERE name = "
                "'Fixture'), 'Top' || i, 1, 0 FROM n")
            .arg(400 - have));
    ASSERT_EQ(sqlText(target.user.store, topLevel).toLongLong(), 400);
    const QString outside = target.user.home + "/Outside";
    const QString again = target.user.home + "/Again";
    QDir().mkpath(outside);
    QDir().mkpath(again);
    // A file that was there before the import shows whether the clean-up after the refusal goes
    // too far.
    writeFile(again + "/keep.txt", "kept");
    target.start();
    const QVariantMap the401st = importTo("401", outside);
    EXPECT_EQ(the401st.value("ERROR_CODE").toLongLong(), 0) << QDebug::toString(the401st).toStdString();
    EXPECT_TRUE(QFileInfo(outside + "/Invoices/F2/F4").isDir());
    EXPECT_EQ(sqlText(target.user.store, topLevel).toLongLong(), 401); // its alias is the new item
    // 401 items exist by now, one more than the import before found, and that is where the limit
    // takes hold.
    EXPECT_EQ(importTo("402", again).value("ERROR_CODE").toLongLong(),
              taskCode(qv::reg::ActErr_DBCoreDataError));
    EXPECT_FALSE(QFileInfo::exists(again + "/Invoices"));
    EXPECT_TRUE(QFileInfo::exists(again + "/keep.txt"));
}

TEST_F(UserData, APauseNoticedAfterTheLastContentCompletesTheArchive) {
    // Five is the number of all contents in the tree, so the pause arrives when no content is left
    // to hold back.
    source.start(pausedAt(5));
    const QVariantMap reply =
        askAndPauseAt(exportRequest("exp", source.folders.value("Invoices"), archive), 5);
    // The export ends as if no pause had come: a complete archive, no partial file and no record
    // to continue from.
    EXPECT_EQ(reply.value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(run("unzip", {"-tq", archive}), 0);
    EXPECT_EQ(entries(archive).last(), kExportInfoEntry);
    EXPECT_FALSE(QFileInfo::exists(archive + "~"));
    EXPECT_FALSE(QFileInfo::exists(source.exportInfoPath()));
}

TEST_F(UserData, ACancelledExportEndsWithOneAnswerAndLeavesTheEarlierArchiveAsItWas) {
    // The home application cancels at the export's first progress report. The cancel either
    // reaches the running export (the task ends with the cancel's answer and nothing of the new
    // archive, or, after the last content, with the export's reply and then the cancel's answer and
    // the complete new archive) or, on a machine so fast that the export is over first, finds no task
    // (the export's own reply is the end). Either way the wizard hears the end of its session.
    ASSERT_TRUE(writeFile(archive, "earlier archive"));
    source.start(env({{"QVH_TEST_CLOCK_STEP_MS", "20"}}));
    const QVariantMap cancel{
        {"ACTION", "ACTION_CONFIRM_CANCEL"}, {"SESSIONID", "exp"}, {"CONFIRM_CANCEL", 1}};
    // The peer stays alive for the whole test, because its records are read again while waiting.
    // The cancel is tied to the count 0, which the engine reports before the first content.
    BusPeer peer("QuvindraDazuMain",
                 {"--name", QVXPC_PROCESS_DAZU, "--send-file",
                  QString(QVXPC_PROCESS_DBREGISTE) + ':' +
                      messagesFile({exportRequest("exp", source.folders.value("Invoices"), archive)}),
                  "--on",
                  QStringLiteral("ACTION_CONTENT_EXPORT_RE[COMPLETE_COUNT=0] sendfile %1 %2")
                      .arg(QVXPC_PROCESS_DBREGISTE, messagesFile({cancel}))},
                 QString());
    ASSERT_TRUE(peer.ready());
    // Collects the messages that end the session, in the order they came. Progress is left out by
    // its count. Both the cancel's confirmation and an ordinary reply qualify, so the wait below
    // stops at whichever is first.
    const auto ends = [&] {
        QVariantList out;
        for (const QVariant& r : peer.records()) {
            const QVariantMap m = r.toMap();
            if (m.value("SESSIONID") != "exp" || m.contains("COMPLETE_COUNT")) continue;
            const QString action = m.value("ACTION").toString();
            if (action == "ACTION_CONFIRM_CANCEL_FINISH" || action.endsWith("_RE")) out << m;
        }
        return out;
    };
    ASSERT_TRUE(qv::reg::testing::waitUntil([&] { return !ends().isEmpty(); }, 120000))
        << "no end of the export's session";
    const QVariantMap end = ends().front().toMap();
    if (end.value("ACTION") == "ACTION_CONFIRM_CANCEL_FINISH") {
        EXPECT_EQ(end.value("FROMSCAN"), 0);
        QFile old(archive);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        // A cancel that reaches the export after its last content is confirmed once the export's own
        // reply has gone out: the complete archive then stands in place of the earlier one, never a
        // part of it.
        if (old.readAll() != "earlier archive") EXPECT_EQ(run("unzip", {"-tq", archive}), 0);
        // A cancelled export is not meant to be continued, so unlike a pause it leaves neither a
        // partial archive nor a record.
        EXPECT_FALSE(QFileInfo::exists(archive + "~"));
        EXPECT_FALSE(QFileInfo::exists(source.exportInfoPath()));
    } else {
        // The export's own reply came first, so the archive was finished and must be whole under
        // its final name.
        EXPECT_EQ(end.value("ERROR_CODE").toLongLong(), 0) << QDebug::toString(end).toStdString();
        EXPECT_EQ(run("unzip", {"-tq", archive}), 0);
    }
    // The engine still answers: a later request of the wizard gets its reply.
    EXPECT_FALSE(ask({{"ACTION", "ACTION_EXP_CHECKCONTINUE"}, {"SESSIONID", "chk"}}).isEmpty());
}

TEST_F(UserData, AnImportIntoANetworkFolderCountsTheLibraryAndTheFolderApart) {
    // Room for the larger of the archive's two parts but not for both: enough only when the
    // documents go to a volume other than the library's, and a network folder is always another
    // volume, whatever device number its mount shows.
    const QString info = exportAll();
    source.engine.reset(); // one engine on the bus at a time
    Library target{false};
    const QVariantMap summary = jsonFile(info).value("ImportSummary").toMap();
    const qint64 images = summary.value("ImageFileRemainingSize").toLongLong();
    const qint64 managed = summary.value("ManagedFileRemainingSize").toLongLong();
    // Both parts must be above zero. If one were empty, the larger part would equal the sum, and
    // the first import below would fit.
    ASSERT_GT(images, 0);
    ASSERT_GT(managed, 0);
    // With parts of 5000 and 3000 bytes the room is 5000. That is too little for the 8000 both
    // need on one volume, but enough for each part counted apart.
    const QString room = QString::number(std::max(images, managed));
    const QString mounts = target.user.home + "/mountinfo";
    const QVariantMap request{
        {"ACTION", "ACTION_CONTENT_IMPORT"}, {"SESSIONID", "imp"},  {"DST_FOLDER_ID", target.homeObjID},
        {"EXPORTINFO_FILE", info},           {"ZIP_FILE", archive}, {"NEED_META_INFO", 1}};
    // A mount table with a single local file system at the root, so the library and the
    // destination folder count as one volume.
    const QByteArray local = "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    ASSERT_TRUE(writeFile(mounts, local));
    const QStringList before = target.sql("SELECT count(*) FROM Content");
    target.start(env({{"QVH_TEST_FREE_SPACE", room}, {"QV_MOUNTINFO_FILE", mounts}}));
    EXPECT_EQ(ask(request).value("ERROR_CODE").toLongLong(), taskCode(qv::reg::ActErr_OutOfDisk));
    // The shortage is noticed before anything is written: the number of contents has not changed.
    EXPECT_EQ(target.sql("SELECT count(*) FROM Content"), before);

    // The mount table writes a space of a mount point as \040.
    const QByteArray share = target.root.toUtf8().replace(" ", "\\040");
    // Adds a network file system mounted exactly at the library's home folder. The documents now
    // go to the share while the managed files stay on the local volume.
    ASSERT_TRUE(writeFile(mounts, local + "22 21 0:50 / " + share +
                                      " rw,relatime shared:2 - cifs //fileserver/library rw\n"));
    // Same free space and same request as before, so the changed mount table alone decides the
    // different result.
    target.start(env({{"QVH_TEST_FREE_SPACE", room}, {"QV_MOUNTINFO_FILE", mounts}}));
    const QVariantMap done = ask(request);
    EXPECT_EQ(done.value("ERROR_CODE").toLongLong(), 0) << QDebug::toString(done).toStdString();
    EXPECT_EQ(done.value("FILES").toList().size(), 5);
}
