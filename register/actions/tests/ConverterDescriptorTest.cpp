// The data converter's messages in process: the check every message passes, the descriptors'
// replies, the titles and names derived from the earlier products' records, the converter task's
// run over several records, and the older scan manager's descriptor with its keyword text.
#include "ActionImplementDataConvert.h"
#include "TaskInfoDataConvert.h"
#include "TaskInfoQVMScan.h"
#include "TaskManagerDataConvert.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

QString tempDir(const char* name) {
    return QString::fromStdString(qv::testing::makeTempDir(name));
}

// One row of the table below. The loop takes an empty text to mean that the message passes and
// that no log entry comes back, so a row for a refusal must give its text or it would be checked
// as a pass.
struct CheckCase {
    const char* name;
    QVariantMap message;
    TaskError code;
    QString text; // the refusal's text; empty for a message that passes
};

// ACTION is set last and so wins over one in the keys, while a SESSIONID already in the keys is
// kept, even an empty one. That is how the row with the empty session gets its value; a message
// without the key at all has to be written out as a map.
QVariantMap msg(const char* action, QVariantMap keys = {}) {
    keys.insert("ACTION", QString::fromLatin1(action));
    if (!keys.contains("SESSIONID")) keys.insert("SESSIONID", "S1");
    return keys;
}

// The folders and files are really created, because some of the refusals depend on what is on
// disk. The table then runs each message through checkKeyValue and compares code, text and log
// form.
TEST(ConverterCheck, EveryActionItsKeysAndItsFurtherChecks) {
    const QString root = tempDir("conv-check");
    const QString folder = root + "/Box";
    QDir().mkpath(folder);
    const QString colonFolder = root + "/Bad:Name";
    QDir().mkpath(colonFolder);
    const QString collection = root + "/a:b.qvjpgs";
    QDir().mkpath(collection);
    const QString pdf = root + "/c:d.pdf";
    // Opening for writing creates an empty file, and the temporary closes it at the end of the
    // statement. The colon in its name is wanted: the same kind of name is accepted for a PDF and
    // refused for a collection folder.
    QFile(pdf).open(QIODevice::WriteOnly);
    // Paths of exactly 180 and 181 UTF-16 units.
    QString at180 = root + '/';
    // The filler brings the path to 180 whatever the length of the temporary root: with a root of
    // 40 units the path is 41 so far and 139 are added. This needs a root shorter than 179 units,
    // or nothing is added.
    at180 += QString(180 - at180.size(), u'x');
    QDir().mkpath(at180);
    const QString at181 = at180 + u'y';
    QDir().mkpath(at181);
    const QString missing = root + "/gone";
    // This path is both absent and over the length limit, so the code it gets tells which check
    // comes first.
    const QString missingLong = root + '/' + QString(200, u'z');

    const QString param = "TskErr_InvalidParam: Parameter error.";
    // Builds the refusal text for a known session and a readable action, which names the action.
    // The fixed text above is for messages whose session or action is itself missing, empty or of
    // the wrong type.
    const auto act = [](const char* a) { return QStringLiteral("TskErr_InvalidParam: Action=") + a; };
    // This map and the two after it are complete, valid messages. Rows change a single key of
    // them, so that a refusal can only come from that key.
    const QVariantMap link{{"QVHC_SRC_FOLDER_PATH", folder}, {"QVHC_PARENT_FOLDER_ID", "P"}};
    const QVariantMap alias{{"QVHC_SRC_FOLDER_PATH", folder}, {"QVHC_LINK_ALIAS_FOLDER_NAME", "Alias"}};
    const QVariantMap receipt{{"QVHC_SRC_ROOT_FOLDER", root},
                              {"QVHC_SRC_META", "{}"},
                              {"QVHC_SRC_IMAGE_META", QVariantList{}},
                              {"QVHC_PARENT_FOLDER_ID", "P"}};
    // The map is taken by value, so the shared base message stays as it was. An invalid QVariant,
    // which is what {} gives in the rows, removes the key; other values replace it, including an
    // empty list.
    const auto with = [](QVariantMap m, const char* k, const QVariant& v) {
        if (v.isValid())
            m.insert(k, v);
        else
            m.remove(k);
        return m;
    };
    // Some rows matter as pairs. 180 units pass and 181 are refused, so the limit itself is
    // allowed. An absent path of over 180 units gets the access error, so access is tested before
    // length. An absent path with a trailing slash is reported without the slash. An empty image
    // list passes, yet a missing one, a string or a list of numbers does not. A new action needs a
    // row that passes and one for each key it requires.
    const CheckCase cases[] = {
        {"no session", QVariantMap{{"ACTION", "QVHC_CREATE_FOLDER"}, {"QVHC_CREATE_FOLDER_NAME", "A"}},
         TskErr_InvalidParam, param},
        {"empty session", msg("QVHC_CREATE_FOLDER", {{"SESSIONID", ""}, {"QVHC_CREATE_FOLDER_NAME", "A"}}),
         TskErr_InvalidParam, param},
        {"action a number", QVariantMap{{"ACTION", 3}, {"SESSIONID", "S1"}}, TskErr_InvalidParam, param},
        {"empty action", QVariantMap{{"ACTION", ""}, {"SESSIONID", "S1"}}, TskErr_InvalidParam, param},
        {"unknown action", msg("QVHC_DELETE_ALL"), TskErr_InvalidParam, act("QVHC_DELETE_ALL")},
        {"create folder", msg("QVHC_CREATE_FOLDER", {{"QVHC_CREATE_FOLDER_NAME", "A"}}), TskErr_OK, {}},
        {"create folder, name a number", msg("QVHC_CREATE_FOLDER", {{"QVHC_CREATE_FOLDER_NAME", 7}}),
         TskErr_InvalidParam, act("QVHC_CREATE_FOLDER")},
        {"check allocation without path", msg("QVHC_CHECK_FOLDER_ALLOCATION"), TskErr_InvalidParam,
         act("QVHC_CHECK_FOLDER_ALLOCATION")},
        {"count allocation",
         msg("QVHC_COUNT_FOLDER_ALLOCATION", {{"QVHC_SRC_ROOT_FOLDER", root}}),
         TskErr_OK,
         {}},
        {"count allocation, empty root", msg("QVHC_COUNT_FOLDER_ALLOCATION", {{"QVHC_SRC_ROOT_FOLDER", ""}}),
         TskErr_InvalidParam, act("QVHC_COUNT_FOLDER_ALLOCATION")},
        {"convert file without root",
         msg("QVHC_CONVERT_FILE", {{"QVHC_SRC_FILE_PATH", pdf}, {"QVHC_PARENT_FOLDER_ID", "P"}}),
         TskErr_OK,
         {}},
        {"convert file without parent", msg("QVHC_CONVERT_FILE", {{"QVHC_SRC_FILE_PATH", pdf}}),
         TskErr_InvalidParam, act("QVHC_CONVERT_FILE")},
        {"card without meta",
         msg("QVHC_CONVERT_NOMIRO", {{"QVHC_SRC_ROOT_FOLDER", root}, {"QVHC_PARENT_FOLDER_ID", "P"}}),
         TskErr_InvalidParam, act("QVHC_CONVERT_NOMIRO")},
        {"receipt, empty image list", msg("QVHC_CONVERT_RECEIPT", receipt), TskErr_OK, {}},
        {"receipt without image list", msg("QVHC_CONVERT_RECEIPT", with(receipt, "QVHC_SRC_IMAGE_META", {})),
         TskErr_InvalidParam, act("QVHC_CONVERT_RECEIPT")},
        {"receipt, image list a string",
         msg("QVHC_CONVERT_RECEIPT", with(receipt, "QVHC_SRC_IMAGE_META", QString("{}"))),
         TskErr_InvalidParam, act("QVHC_CONVERT_RECEIPT")},
        {"receipt, image list of numbers",
         msg("QVHC_CONVERT_RECEIPT", with(receipt, "QVHC_SRC_IMAGE_META", QVariantList{1})),
         TskErr_InvalidParam, act("QVHC_CONVERT_RECEIPT")},
        {"link folder", msg("QVHC_LINK_FOLDER", link), TskErr_OK, {}},
        {"link folder of 180 units",
         msg("QVHC_LINK_FOLDER", with(link, "QVHC_SRC_FOLDER_PATH", at180)),
         TskErr_OK,
         {}},
        {"link folder of 181 units", msg("QVHC_LINK_FOLDER", with(link, "QVHC_SRC_FOLDER_PATH", at181)),
         TskErr_OverMaxLength, "TskErr_OverMaxLength Action=QVHC_LINK_FOLDER path=" + at181},
        {"unreadable and too long", msg("QVHC_LINK_FOLDER", with(link, "QVHC_SRC_FOLDER_PATH", missingLong)),
         TskErr_FolderAccessError, "TskErr_FolderAccessError: Action=QVHC_LINK_FOLDER, path=" + missingLong},
        {"unreadable, trailing slash",
         msg("QVHC_LINK_FOLDER", with(link, "QVHC_SRC_FOLDER_PATH", missing + '/')), TskErr_FolderAccessError,
         "TskErr_FolderAccessError: Action=QVHC_LINK_FOLDER, path=" + missing},
        {"link folder with a colon", msg("QVHC_LINK_FOLDER", with(link, "QVHC_SRC_FOLDER_PATH", colonFolder)),
         TskErr_InvalidFolder,
         "TskErr_InvalidFolder: Folder name contains illegal char. Action=QVHC_LINK_FOLDER, path=" +
             colonFolder},
        {"alias without name", msg("QVHC_LINK_ALIAS_FOLDER", with(alias, "QVHC_LINK_ALIAS_FOLDER_NAME", {})),
         TskErr_InvalidParam, act("QVHC_LINK_ALIAS_FOLDER")},
        {"alias name with a slash",
         msg("QVHC_LINK_ALIAS_FOLDER", with(alias, "QVHC_LINK_ALIAS_FOLDER_NAME", QString("a/b"))),
         TskErr_InvalidFolder,
         "TskErr_InvalidFolder: Folder name contains illegal char. Action=QVHC_LINK_ALIAS_FOLDER, path=" +
             folder},
        {"organizer PDF with a colon",
         msg("QVHC_CONVERT_ORGANIZER", {{"QVHC_SRC_FILE_PATH", pdf}, {"QVHC_PARENT_FOLDER_ID", "P"}}),
         TskErr_OK,
         {}},
        {"organizer collection with a colon",
         msg("QVHC_CONVERT_ORGANIZER", {{"QVHC_SRC_FILE_PATH", collection}, {"QVHC_PARENT_FOLDER_ID", "P"}}),
         TskErr_InvalidFolder,
         "TskErr_InvalidFolder: File name contains illegal char. Action=QVHC_CONVERT_ORGANIZER, path=" +
             collection},
    };
    for (const CheckCase& c : cases) {
        // Puts the row's name into each failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.name);
        const auto [code, log] = TaskInfoDataConvert::checkKeyValue(c.message);
        EXPECT_EQ(code, c.code);
        // A passing row must have no log entry, and the checks further down would read through it,
        // so the row ends here.
        if (c.text.isEmpty()) {
            EXPECT_FALSE(log);
            continue;
        }
        // ASSERT leaves the whole test, so a missing entry also stops the remaining rows; going on
        // would dereference an empty value.
        ASSERT_TRUE(log);
        EXPECT_EQ(log->_Content.toStdString(), c.text.toStdString());
        const QStringList five = log->toLog();
        // The size has to be certain before the entries are indexed. The third entry is not
        // compared.
        ASSERT_EQ(five.size(), 5);
        EXPECT_EQ(five[0], "Error");
        EXPECT_EQ(five[1], "-1");
        EXPECT_EQ(five[3], "QvhRegister");
        // Only the start is compared: the refusal's text, then the place that raised it up to the
        // opening bracket. What follows the bracket is left open.
        EXPECT_TRUE(five[4].startsWith(c.text + " : at TaskInfoFromDataConvert(checkKeyValue(taskInfo:))<"))
            << five[4].toStdString();
    }
}

TEST(ConverterDescriptor, KeysReadByTypeAndRepliesOfEachKind) {
    // Tags given as one string are no tags; a keyword flag given as a number is no flag.
    const auto file = TaskInfoDataConvert::make(
        QVHCActionType::ConvertFile,
        msg("QVHC_CONVERT_FILE", {{"QVHC_TAGS", "one"}, {"QVHC_SRC_FILE_PATH", "/x.pdf"}}));
    ASSERT_EQ(file->_actionInfoList.size(), 1u);
    EXPECT_FALSE(file->_actionInfoList.front()->_tags);
    // make does not insist on a complete message: this one has neither file path nor parent folder
    // and still yields a record. The required keys are the business of checkKeyValue, so a caller
    // must run that first.
    const auto organizer = TaskInfoDataConvert::make(QVHCActionType::Organizer,
                                                     msg("QVHC_CONVERT_ORGANIZER", {{"CONVERT_KEYWORD", 1}}));
    // The list holds records by their base type, so the cast is needed to reach the organizer's
    // own field. It would give null if make chose another kind for this action.
    EXPECT_FALSE(std::dynamic_pointer_cast<ActionInfo_CONVERT_ORGANIZER>(organizer->_actionInfoList.front())
                     ->convertKeyword);

    // A failed count replies no count and no relation, with the failure's code.
    const auto count =
        TaskInfoDataConvert::make(QVHCActionType::CountFolderAllocation,
                                  msg("QVHC_COUNT_FOLDER_ALLOCATION", {{"QVHC_SRC_ROOT_FOLDER", "/r"}}));
    // add records how a record ended, and convertToReturnDictionary builds the reply from what was
    // recorded, so the calls must come in this order.
    count->add(count->_actionInfoList.front(), ActErr_DBCoreDataError);
    QVariantMap r = count->convertToReturnDictionary();
    // The reply's action is the request's with _RE appended, and the session is handed back
    // unchanged.
    EXPECT_EQ(r.value("ACTION"), "QVHC_COUNT_FOLDER_ALLOCATION_RE");
    EXPECT_EQ(r.value("SESSIONID"), "S1");
    // The failed count is still present in the reply as -1, so 0 remains free for a real count of
    // nothing. The check action below differs: its answer is left out altogether.
    EXPECT_EQ(r.value("COUNT").toLongLong(), -1);
    EXPECT_EQ(r.value("FOLDER_RELATION").toLongLong(), 0);
    // The reply carries the task's error code, not the action's, so the expected value goes
    // through the same conversion.
    EXPECT_EQ(r.value("ERROR_CODE").toLongLong(),
              qint64(convertActionErrorToTaskError(ActErr_DBCoreDataError)));
    EXPECT_TRUE(r.contains("QVHC_ERROR_STRINGS"));

    // A failed check replies no answer; a failure stays the task's code after a later success.
    const auto check =
        TaskInfoDataConvert::make(QVHCActionType::CheckFolderAllocation,
                                  msg("QVHC_CHECK_FOLDER_ALLOCATION", {{"QVHC_FETCH_FOLDER_PATH", "/f"}}));
    check->add(check->_actionInfoList.front(), ActErr_InfoError);
    // add accepts a null record. The success is given second on purpose: were the last result
    // simply stored, the code would now be ActErr_OK.
    check->add(nullptr, ActErr_OK);
    r = check->convertToReturnDictionary();
    EXPECT_FALSE(r.contains("IS_ALLOCATION"));
    EXPECT_EQ(check->_retErrorCode, ActErr_InfoError);

    // The alias record has no parent: the reply names one only when the receiver set it.
    const auto aliasInfo = TaskInfoDataConvert::make(
        QVHCActionType::LinkFolderAlias, msg("QVHC_LINK_ALIAS_FOLDER", {{"QVHC_PARENT_FOLDER_ID", "P"}}));
    auto aliasRecord =
        std::dynamic_pointer_cast<ActionInfo_LINK_ALIAS_FOLDER>(aliasInfo->_actionInfoList.front());
    // The message does carry a parent, P, but make does not copy it into this kind of record.
    EXPECT_FALSE(aliasRecord->_parentFolderID);
    // The test plays the receiver here and sets the created folder's ID but not its name. The
    // reply must then hold the ID and omit the name's key, not send it empty.
    aliasRecord->createdFolderID = "NEW";
    // A notice goes into the record's log but must not show up among the reply's error strings,
    // which are checked to be empty below.
    QVHC_APPEND(*aliasRecord, QVHCLog::LogNotice, std::nullopt, "a notice only");
    aliasInfo->add(aliasRecord, ActErr_OK);
    r = aliasInfo->convertToReturnDictionary();
    EXPECT_FALSE(r.contains("QVHC_PARENT_FOLDER_ID"));
    EXPECT_EQ(r.value("QVHC_CREATED_FOLDER_ID"), "NEW");
    EXPECT_FALSE(r.contains("QVHC_CREATED_FOLDER_NAME"));
    EXPECT_TRUE(r.value("QVHC_ERROR_STRINGS").toList().isEmpty());
    EXPECT_EQ(r.value("ERROR_CODE").toLongLong(), 0);
}

TEST(ConverterDerivations, TitlesAndFileNamesOfCardsAndReceipts) {
    // A missing field is named by its label in the string tables (here the English one).
    const auto card = [](const char* json) {
        ActionInfo_CONVERT_NOMIRO r;
        r.srcEntity = QVHCNomiroEntity::newInstance(QString::fromUtf8(json));
        return r.title() + '|' + r.filename();
    };
    EXPECT_EQ(card(R"({"company":"Acme","full_name":"Ann Lee"})"), "Acme_Ann Lee|Acme_Ann Lee");
    // An empty company is treated like the absent full name: both fall back to their labels.
    EXPECT_EQ(card(R"({"company":"","cardid":"7"})"), "(Company)_(Name)|(Company)_(Name)");
    EXPECT_EQ(card("not json"), "(Company)_(Name)|(Company)_(Name)");
    // The title keeps the characters as they are and only the file name is changed: in .a/b:c_x
    // the leading dot, the slash and the colon each become an underscore, giving _a_b_c_x.
    EXPECT_EQ(card(R"({"company":".a/b:c","full_name":"x"})"), ".a/b:c_x|_a_b_c_x");

    const auto receipt = [](const char* json) {
        ActionInfo_CONVERT_RECEIPT r;
        r.srcEntity = QVHCReceiptEntity::newInstance(QString::fromUtf8(json));
        return r.title();
    };
    // Only the day is taken from the date, and the time after it is dropped. The next case has a
    // month and day of one digit, which does not count as a date, so the label stands in.
    EXPECT_EQ(receipt(R"({"ReceiptDate":"2016-04-01 10:22:00","Vendor_Name":"Shop"})"), "2016-04-01_Shop");
    EXPECT_EQ(receipt(R"({"ReceiptDate":"2016-4-1","Vendor_Name":"Shop"})"), "(Receipt date)_Shop");
    EXPECT_EQ(receipt(R"({"ReceiptDate":"2016-04-01"})"), "2016-04-01_(Store)");

    // A dot is replaced only at the very start, so ..x becomes _.x. The last title is eight
    // characters once the escapes are read, and each turns into one underscore.
    struct {
        const char* title;
        const char* name;
    } names[] = {{"a/b:c", "a_b_c"}, {".hidden", "_hidden"}, {"..x", "_.x"}, {"¥*?\\\"<>|", "________"}};
    for (const auto& n : names)
        EXPECT_EQ(convertedFileName(QString::fromUtf8(n.title)), QString::fromUtf8(n.name)) << n.title;

    // 64 characters, never half of one: each flag is two code points of two units each.
    ActionInfo_CONVERT_NOMIRO flags;
    QString many;
    for (int i = 0; i < 80; ++i)
        many += QString::fromUtf8("\U0001F1EF\U0001F1F5");
    flags.srcEntity = QVHCNomiroEntity{};
    flags.srcEntity->company = QStringLiteral("A");
    flags.srcEntity->full_name = many;
    const QString t = flags.title();
    // The limit covers the whole title. A and the underscore take 2 of the 64 characters, which
    // leaves 62 flags of 4 units each: 2 + 248 = 250 units. Counting units or code points instead
    // would cut far earlier.
    EXPECT_EQ(t.size(), 2 + 62 * 4);
    EXPECT_TRUE(t.endsWith(QString::fromUtf8("\U0001F1EF\U0001F1F5")));
}

TEST(ConverterDerivations, AttachedFilesBookInfoAndCollectionDates) {
    const QString root = tempDir("conv-derive");
    ActionInfo_CONVERT_NOMIRO card;
    card._srcRootFolder = root;
    card.srcEntity = QVHCNomiroEntity{};
    card.srcEntity->cardid = QStringLiteral("C1");
    // The folder searched is Files, then the card's ID, under the source root. The steps build on
    // each other in the same folder: a subfolder alone does not count, a hidden file does not
    // either, and a plain file does. Changing their order would spoil the negative checks.
    QDir().mkpath(root + "/Files/C1/sub");
    EXPECT_FALSE(card.existsAttachedFile());
    QFile(root + "/Files/C1/.hidden").open(QIODevice::WriteOnly);
    EXPECT_FALSE(card.existsAttachedFile());
    QFile(root + "/Files/C1/note.txt").open(QIODevice::WriteOnly);
    EXPECT_TRUE(card.existsAttachedFile());

    // A plist whose page count is text keeps its dates; one without "Common" gives none.
    const QString doc = root + "/Box/scan.pdf";
    // The book info lies beside the document, in .organizer, in a folder that bears the document's
    // full file name. init is given the document's path and finds info.plist from it.
    QDir().mkpath(root + "/Box/.organizer/scan.pdf");
    QFile(doc).open(QIODevice::WriteOnly);
    const QDateTime updated(QDate(2015, 3, 4), QTime(5, 6, 7), Qt::UTC);
    qv::plist::writePlist(
        root + "/Box/.organizer/scan.pdf/info.plist",
        QVariantMap{{"Common", QVariantMap{{"OriginalUpdateDate", updated}, {"TotalPage", "3"}}}},
        qv::plist::Format::Xml);
    const auto info = InfoPlist::init(doc);
    ASSERT_TRUE(info);
    // The count is left unset, since "3" is text and not a number, and the rest of the plist is
    // still used.
    EXPECT_FALSE(info->totalPage);
    EXPECT_EQ(info->originalUpdateDate, updated);
    ActionInfo_CONVERT_ORGANIZER organizer;
    organizer.srcFilePath = doc;
    organizer.infoPlist = info;
    // The document was created a moment ago, so getting the 2015 date back proves that the book
    // info goes before the file's own date.
    EXPECT_EQ(organizer.modifiedDate(), updated);
    qv::plist::writePlist(root + "/Box/.organizer/scan.pdf/info.plist", QVariantMap{{"Other", 1}},
                          qv::plist::Format::Xml);
    EXPECT_FALSE(InfoPlist::init(doc));

    // A collection none of whose pages can be read has no dates.
    const QString collection = root + "/Pages.qvjpgs";
    QDir().mkpath(collection);
    EXPECT_TRUE(isJPGCollection(collection));
    // The name ends the same way but nothing exists there, so the ending alone does not make a
    // collection.
    EXPECT_FALSE(isJPGCollection(collection + "/x.qvjpgs"));
    ActionInfo_CONVERT_ORGANIZER pages;
    pages.srcFilePath = collection;
    pages.qvjpgs.push_back({collection + "/gone1.jpg", pages._contentID, std::nullopt});
    pages.qvjpgs.push_back({collection + "/gone2.jpg", pages._contentID, std::nullopt});
    EXPECT_FALSE(pages.documentDate());
    EXPECT_FALSE(pages.modifiedDate());
    // A page's book-info date stands for its file's date; the latest wins.
    pages.qvjpgs.push_back({collection + "/gone3.jpg", pages._contentID, InfoPlist{{}, updated, {}, {}}});
    EXPECT_EQ(pages.modifiedDate(), updated);
}

// ---- the converter's task over several records ----

class Recorder : public TaskManagerDelegate {
public:
    std::vector<std::pair<bool, QVariantMap>> ends; // (failed, reply)
    TaskError code = TskErr_OK;
    void occuredTaskError(TaskType, TaskError errorCode, const std::optional<QVariantMap>& info) override {
        code = errorCode;
        ends.emplace_back(true, info.value_or(QVariantMap()));
    }
    void taskFinished(TaskType, const std::optional<QVariantMap>& info) override {
        ends.emplace_back(false, info.value_or(QVariantMap()));
    }
};

// Runs the event loop until the condition holds, or gives up after 60 seconds so that a lost
// callback fails the test and does not hang it. The condition is tested before the time, so one
// that already holds returns true at once.
bool pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Three records under one check message; `wrong` marks those of another kind, which the
// executor refuses.
std::pair<Recorder, std::shared_ptr<TaskManagerDataConvert>> runChecks(std::vector<bool> wrong) {
    // The event loop needs an application object, and a process may have only one, so it is made
    // only when none exists and is kept until the process ends. Qt holds on to argc and argv for
    // the object's lifetime, which is why they are static.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "converter";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    Recorder rec;
    auto m = std::make_shared<TaskManagerDataConvert>();
    m->delegate = &rec;
    m->_taskInfo = TaskInfoDataConvert::make(
        QVHCActionType::CheckFolderAllocation,
        msg("QVHC_CHECK_FOLDER_ALLOCATION", {{"QVHC_FETCH_FOLDER_PATH", "/nowhere"}}));
    // make has already put in a record of its own. Without this the task would run one record more
    // than the caller asked for.
    m->_taskInfo->_actionInfoList.clear();
    for (bool w : wrong) {
        if (w)
            m->_taskInfo->_actionInfoList.push_back(std::make_shared<ActionInfo_CONVERT_FILE>());
        else {
            auto r = std::make_shared<ActionInfo_CHECK_FOLDER_ALLOCATION>();
            r->fetchFolderPath = "/nowhere";
            m->_taskInfo->_actionInfoList.push_back(r);
        }
    }
    // All records are added under the check action, also those of the other kind. That mismatch is
    // what makes a marked record fail.
    m->addActions(QVHCActionType::CheckFolderAllocation, *m->_taskInfo);
    EXPECT_EQ(m->_actionList.size(), wrong.size());
    m->startTask();
    // EXPECT is used because ASSERT cannot return from a function that has a result. The callers
    // check the number of ends before reading the first one.
    EXPECT_TRUE(pumpUntil([&] { return !rec.ends.empty(); }));
    // Nothing more comes after the end.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return {rec, m};
}

TEST(ConverterTask, RecordsRunInTurnAndTheLastOneDecidesHowTheTaskEnds) {
    {
        SCOPED_TRACE("three that succeed: one reply after the third");
        auto [rec, m] = runChecks({false, false, false});
        ASSERT_EQ(rec.ends.size(), 1u);
        EXPECT_FALSE(rec.ends[0].first);
        EXPECT_EQ(m->_finishedDataInfo.size(), 3);
        EXPECT_EQ(rec.ends[0].second.value("IS_ALLOCATION"), false);
        EXPECT_EQ(rec.ends[0].second.value("ERROR_CODE").toLongLong(), 0);
    }
    {
        SCOPED_TRACE("the second fails: recorded, the third runs, the task ends normally");
        auto [rec, m] = runChecks({false, true, false});
        ASSERT_EQ(rec.ends.size(), 1u);
        EXPECT_FALSE(rec.ends[0].first);
        // Each record has its own entry, in running order. The OK after the failure shows that the
        // third record still ran.
        EXPECT_EQ(m->_taskInfo->_errorCodeList,
                  (std::vector<ActionErr>{ActErr_OK, ActErr_InfoError, ActErr_OK}));
        const QVariantList lines = rec.ends[0].second.value("QVHC_ERROR_STRINGS").toList();
        ASSERT_EQ(lines.size(), 1);
        // value(4) gives an empty text when the line has fewer than five entries, so a short line
        // fails the check and does not crash.
        EXPECT_TRUE(lines[0].toStringList().value(4).startsWith(
            "DataConvertAction Error. actionName=QVHC_CHECK_FOLDER_ALLOCATION : at "));
    }
    {
        SCOPED_TRACE("the last fails: the task ends with an error reply");
        auto [rec, m] = runChecks({false, false, true});
        ASSERT_EQ(rec.ends.size(), 1u);
        // The same failure that was only noted in the middle of the run now decides the outcome,
        // and the end comes through occuredTaskError, still with a full reply.
        EXPECT_TRUE(rec.ends[0].first);
        EXPECT_EQ(rec.code, convertActionErrorToTaskError(ActErr_InfoError));
        EXPECT_EQ(rec.ends[0].second.value("ACTION"), "QVHC_CHECK_FOLDER_ALLOCATION_RE");
    }
}

// ---- the older scan manager's descriptor ----

TEST(ManagerScanDescriptor, KeywordsOfEveryPageInKeyOrderOnceEach) {
    // Keyword lists as a property list gives them: lists of texts.
    const auto results = [](QVariantMap byKey) {
        QVariantMap out;
        for (auto it = byKey.begin(); it != byKey.end(); ++it) {
            QVariantList words;
            for (const QString& w : it.value().toStringList())
                words << w;
            out.insert(it.key(), QVariantMap{{"Keywords", words}});
        }
        return out;
    };
    const QVariantMap data{
        {"ContentType", 1},
        {"LastContent", "1"},
        {"WorkingPath", QString("/w/a") + QChar(0) + "b"},
        {"ScanData",
         QVariantList{
             QVariantMap{{"ImgPath", "/p1.pdf"},
                         {"TotalPage", 2},
                         {"OCRResultInfo",
                          results({{"2", QStringList{"beta"}}, {"10", QStringList{"alpha; beta"}}})}},
             QVariantMap{{"ImgPath", "/p2.pdf"},
                         {"OCRResultInfo", results({{"1", QStringList{"gamma,\"de\"\"lta\" [x]]y]"}}})},
                         {"ThumbnailArray", QVariantList{QVariantMap{{"PageNumFront", 1}}}}}}}};
    // The data holds three awkward values: a last-content flag given as text, a path with a null
    // character inside it, and page keys whose order as text differs from their order as numbers.
    const TaskInfo_QVMSCAN t(data);
    // Keys are taken in text order, so 10 comes before 2: alpha and beta are found first, and the
    // beta of page 2 is dropped as a repeat. Number order would give beta alpha. In the second
    // file a doubled quote inside quotes stands for one quote, and a doubled closing bracket
    // inside brackets for one bracket.
    EXPECT_EQ(t._markOCR, "alpha beta gamma de\"lta x]y");
    EXPECT_FALSE(t._isLastContent);
    // The path ends at the null character, so the b after it is lost.
    EXPECT_EQ(t._workingPath, "/w/a");
    ASSERT_EQ(t._scanDataArray.size(), 2u);
    EXPECT_EQ(t._scanDataArray[0]->totalPages, 2);
    EXPECT_TRUE(t._scanDataArray[0]->thumbnailArray.empty());
    EXPECT_EQ(t._scanDataArray[1]->thumbnailArray.size(), 1u);
    // Both scanned files share a single action record, which carries the keywords of the two
    // together.
    ASSERT_EQ(t._actionInfoList.size(), 1u);
    const auto& a = *t._actionInfoList.front();
    EXPECT_EQ(a._markOCR, t._markOCR);
    EXPECT_EQ(a._contentID.size(), 36);
    EXPECT_EQ(a._contentID, a._contentID.toUpper());
    // The content ID is made anew for each descriptor, so building from the same data twice gives
    // two IDs.
    EXPECT_NE(a._contentID, TaskInfo_QVMSCAN(data)._actionInfoList.front()->_contentID);

    // A list that is no list of dictionaries gives no pages; keywords are cut at 256 characters.
    QString longText;
    // The number makes each word different. Repeats are dropped, so sixty equal words would shrink
    // to one and never reach the limit; these give well over 400 characters.
    for (int i = 0; i < 60; ++i)
        longText += QStringLiteral("word%1 ").arg(i, 2, 10, QChar('0'));
    const TaskInfo_QVMSCAN cut(
        {{"ScanData",
          QVariantList{QVariantMap{{"OCRResultInfo", results({{"1", QStringList{longText}}})}}}}});
    EXPECT_EQ(cut._markOCR.size(), 256);
    EXPECT_TRUE(TaskInfo_QVMSCAN({{"ScanData", QVariantMap{{"ImgPath", "/x"}}}})._scanDataArray.empty());

    // A keyword keeps a single inner blank and loses what only blanks and quotes make.
    EXPECT_EQ(parseToArray("new york ;  \" \" ,a  b", true), (QStringList{"new york", "a", "b"}));
    // With false the text is not split at all and comes back as one entry, comma included.
    EXPECT_EQ(parseToArray("a,b", false), QStringList{"a,b"});
}

} // namespace
