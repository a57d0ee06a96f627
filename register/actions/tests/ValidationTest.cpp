// The check of home messages as one table: message, lookups, expected result.
#include "TaskInfoFromDazu.h"

#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::reg;
using TE = TaskError;

namespace {

// Checks TaskInfoFromDazu::checkKeyValue by running messages against expected TaskError values,
// and then the tally a descriptor keeps of its results. The message builder msg supplies the base
// keys, and lookups answers the questions that would otherwise need a store. Path rows look at
// real folders, so the table test first creates them in a temporary directory. Several rows hold
// more than one fault, and for those the expected value fixes the order of the checks.
QVariantMap msg(const char* action, QVariantMap keys = {}) {
    keys.insert("ACTION", QString::fromLatin1(action));
    keys.insert("SESSIONID", "S");
    return keys;
}
QVariantList list(std::initializer_list<QVariant> v) {
    return QVariantList(v);
}

// Answers by the look of the argument, so that a row picks its answer through the id or path it
// uses: known1 is an existing content, a path ending in /added is already a user folder, and one
// ending in /current is refused as existing.
ValidationLookups lookups() {
    ValidationLookups l;
    l.isContentObjID = [](const QString& id) { return id.startsWith("known"); };
    l.isUserFolderAdded = [](const QString& p) { return p.endsWith("/added"); };
    l.isInvalidDazuFolder = [](const QString& p) {
        // Returns an error value and not a Boolean like the other lookups, and that value is the
        // result the row for the current root expects.
        return p.endsWith("/current") ? TE::TskErr_DazuFolder_Exist : TE::TskErr_OK;
    };
    // Never objects, so the UserFolder_Invalid expected for a plain file must come from the check
    // itself.
    l.isInvalidUserFolder = [](const QString&) { return false; };
    l.isOCRLanguage = [](int64_t v) { return v >= 0 && v < 100; };
    // Shares no value with the range above. Language 1000 therefore passes for recognition type 4
    // and fails for type 1, which shows that the type selects the lookup.
    l.isReceiptOCRLanguage = [](int64_t v) { return v >= 1000 && v <= 1016; };
    return l;
}

// One row of the table. The name is printed on failure, as the rows share a single assertion.
struct Case {
    const char* name;
    QVariantMap message;
    TE expected;
};

} // namespace

TEST(HomeValidation, TableOfMessages) {
    const QString root = QString::fromStdString(qv::testing::makeTempDir("val"));
    const QString dir = root + "/Folder";
    // The folders must really exist, since a missing one gives a not-found error before the result
    // the row is after.
    QDir().mkpath(dir);
    QDir().mkpath(root + "/current");
    QDir().mkpath(root + "/added");
    QDir().mkpath(root + "/.hidden");
    // A file where a folder is expected. The root change reports it as not found, while adding a
    // user folder reports it as invalid.
    QFile file(root + "/plain");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Paths of exactly 180 and 181 UTF-16 units to existing folders ("é" is one unit, "𝄞" two).
    // Components stay under the file system's 255-byte name limit.
    QString at180 = root + "/";
    // Adds one unit at a time, so it stops at exactly 178. A slash falls on each 41st position
    // after root, which leaves names of 40 letters, or 80 bytes at two bytes a letter. The
    // temporary path must be shorter than 178 to begin with, which the ASSERT below confirms.
    while (at180.size() < 178)
        at180 += (at180.size() - root.size()) % 41 == 0 ? u'/' : u'é';
    // Brings 178 to 180, because this character takes a surrogate pair. Counting characters and
    // not units would give 179 here and 180 for the longer path, which would then wrongly pass the
    // limit.
    at180 += QString::fromUtf8("𝄞");
    const QString at181 = at180 + u'x';
    ASSERT_EQ(at180.size(), 180);
    // Both folders are created, so the longer path can fail only for its length and not for being
    // missing.
    QDir().mkpath(at180);
    QDir().mkpath(at181);

    // A valid message that the rename rows start from, changing the key under test.
    const QVariantMap rename{{"FILEID", "f"}, {"NAME", "ok.pdf"}, {"REPLACE_OPTION", 0}};
    // Works on a copy of the map, so the shared messages stay valid for the rows that follow.
    auto with = [](QVariantMap m, const char* k, const QVariant& v) {
        if (v.isValid())
            m.insert(k, v);
        else
            m.remove(k);
        return m;
    };
    // Two ids go with two options: the row with a single option is refused. The values 3 and 0 are
    // accepted, while 4 and -1 are not.
    const QVariantMap move{
        {"FILEIDS", list({"a", "b"})}, {"DST_FOLDER_ID", "d"}, {"REPLACE_OPTION", list({3, 0})}};

    // Similar keys follow different rules by action. An empty destination is refused for a file
    // move and accepted for a folder move. A metadata source given as the text 2 passes while the
    // number 2 is refused, yet ALL_ITEM given as text is refused. With ALL_ITEM set, putting back
    // still needs REPLACE_OPTION, but removal does not. Export format 5 is accepted and 6 is not.
    const Case cases[] = {
        // Base keys: missing, mistyped or empty -> 1; unknown or mis-cased kinds -> 1.
        {"no session", {{"ACTION", "ACTION_FOLDER_INIT"}}, TE::TskErr_InvalidParam},
        {"empty session", {{"ACTION", "ACTION_FOLDER_INIT"}, {"SESSIONID", ""}}, TE::TskErr_InvalidParam},
        {"numeric session", {{"ACTION", "ACTION_FOLDER_INIT"}, {"SESSIONID", 5}}, TE::TskErr_InvalidParam},
        {"base only", msg("ACTION_FOLDER_INIT"), TE::TskErr_OK},
        {"scan from home", msg("SCAN"), TE::TskErr_InvalidParam},
        {"lower case", msg("action_folder_init"), TE::TskErr_InvalidParam},
        // Lists with a destination and matching options.
        {"move", msg("ACTION_FILE_MOVE", move), TE::TskErr_OK},
        {"move one option", msg("ACTION_FILE_MOVE", with(move, "REPLACE_OPTION", list({3}))),
         TE::TskErr_InvalidParam},
        {"move option 4", msg("ACTION_FILE_MOVE", with(move, "REPLACE_OPTION", list({4, 0}))),
         TE::TskErr_InvalidParam},
        {"move option -1", msg("ACTION_FILE_MOVE", with(move, "REPLACE_OPTION", list({-1, 0}))),
         TE::TskErr_InvalidParam},
        {"move empty destination", msg("ACTION_FILE_MOVE", with(move, "DST_FOLDER_ID", "")),
         TE::TskErr_InvalidParam},
        {"move empty id", msg("ACTION_FILE_MOVE", with(move, "FILEIDS", list({"a", ""}))),
         TE::TskErr_InvalidParam},
        {"move ids not strings", msg("ACTION_FILE_MOVE", with(move, "FILEIDS", list({"a", 2}))),
         TE::TskErr_InvalidParam},
        {"folder move empty destination",
         msg("ACTION_FOLDER_MOVE",
             {{"FOLDERIDS", list({"x"})}, {"DST_FOLDER_ID", ""}, {"REPLACE_OPTION", list({1})}}),
         TE::TskErr_OK},
        // Copy: unknown ids -> 34, but an empty id before them -> 1.
        {"copy known", msg("ACTION_FILE_COPY", with(move, "FILEIDS", list({"known1", "known2"}))),
         TE::TskErr_OK},
        {"copy unknown first", msg("ACTION_FILE_COPY", with(move, "FILEIDS", list({"stranger", ""}))),
         TE::TskErr_InvalidContent},
        {"copy empty first", msg("ACTION_FILE_COPY", with(move, "FILEIDS", list({"", "stranger"}))),
         TE::TskErr_InvalidParam},
        // Names: "/", ":" or a leading "." -> 7; a bad option is found before the name.
        {"rename", msg("ACTION_FILE_RENAME", rename), TE::TskErr_OK},
        {"rename empty", msg("ACTION_FILE_RENAME", with(rename, "NAME", "")), TE::TskErr_InvalidFileName},
        {"rename dot", msg("ACTION_FILE_RENAME", with(rename, "NAME", ".x")), TE::TskErr_InvalidFileName},
        {"rename slash", msg("ACTION_FILE_RENAME", with(rename, "NAME", "a/b")), TE::TskErr_InvalidFileName},
        {"rename colon", msg("ACTION_FILE_RENAME", with(rename, "NAME", "a:b")), TE::TskErr_InvalidFileName},
        {"rename option 4", msg("ACTION_FILE_RENAME", with(with(rename, "NAME", ".x"), "REPLACE_OPTION", 4)),
         TE::TskErr_InvalidParam},
        {"rename option text", msg("ACTION_FILE_RENAME", with(rename, "REPLACE_OPTION", "0")),
         TE::TskErr_InvalidParam},
        {"folder add option 2",
         msg("ACTION_FOLDER_ADD", {{"FOLDER_NAME", "n"}, {"DST_FOLDER_ID", ""}, {"OPTION", 2}}),
         TE::TskErr_InvalidParam},
        {"folder add backslash",
         msg("ACTION_FOLDER_ADD", {{"FOLDER_NAME", "a\\b"}, {"DST_FOLDER_ID", ""}, {"OPTION", 1}}),
         TE::TskErr_InvalidFileName},
        {"folder rename", msg("ACTION_FOLDER_RENAME", {{"FOLDER_NAME", "n"}, {"FOLDERID", ""}}),
         TE::TskErr_OK},
        // Metadata edit.
        {"meta source 2",
         msg("ACTION_FILE_METADATA_EDIT",
             {{"METAIDS", list({"m"})}, {"METAINFOKIND", QVariantMap()}, {"METAINFO_RESULT_SOURCE", 2}}),
         TE::TskErr_InvalidParam},
        {"meta source text",
         msg("ACTION_FILE_METADATA_EDIT",
             {{"METAIDS", list({"m"})}, {"METAINFOKIND", QVariantMap()}, {"METAINFO_RESULT_SOURCE", "2"}}),
         TE::TskErr_OK},
        {"meta empty title",
         msg("ACTION_FILE_METADATA_EDIT",
             {{"METAIDS", list({"m"})}, {"METAINFOKIND", QVariantMap{{"Base", QVariantMap{{"title", ""}}}}}}),
         TE::TskErr_InvalidFileName},
        // Either one destination or the other.
        {"merge both", msg("ACTION_IMP_CHECKMERGE", {{"DST_FOLDER_ID", "a"}, {"DST_FOLDER_PATH", "b"}}),
         TE::TskErr_InvalidParam},
        {"merge path", msg("ACTION_IMP_CHECKMERGE", {{"DST_FOLDER_PATH", "b"}}), TE::TskErr_OK},
        // Trash.
        {"trash remove all", msg("ACTION_TRASH_REMOVE", {{"ALL_ITEM", true}}), TE::TskErr_OK},
        {"trash remove folder", msg("ACTION_TRASH_REMOVE", {{"ALL_ITEM", false}, {"FOLDERIDS", list({"f"})}}),
         TE::TskErr_OK},
        {"trash remove nothing", msg("ACTION_TRASH_REMOVE", {{"ALL_ITEM", 0}, {"FOLDERIDS", QVariantList()}}),
         TE::TskErr_InvalidParam},
        {"trash remove all text", msg("ACTION_TRASH_REMOVE", {{"ALL_ITEM", "1"}}), TE::TskErr_InvalidParam},
        {"trash return all, no options", msg("ACTION_TRASH_RETURN", {{"ALL_ITEM", 1}}),
         TE::TskErr_InvalidParam},
        {"trash return all", msg("ACTION_TRASH_RETURN", {{"ALL_ITEM", 1}, {"REPLACE_OPTION", list({3})}}),
         TE::TskErr_OK},
        // Folder paths: over 180 UTF-16 units -> 6, in the order of each kind's tests.
        {"root 180", msg("ACTION_ROOT_CHANGE", {{"PATH", at180}, {"MOVEDATA", 0}}), TE::TskErr_OK},
        {"root 181", msg("ACTION_ROOT_CHANGE", {{"PATH", at181}, {"MOVEDATA", 0}}), TE::TskErr_OverMaxLength},
        {"root file", msg("ACTION_ROOT_CHANGE", {{"PATH", root + "/plain"}, {"MOVEDATA", 0}}),
         TE::TskErr_DazuFolder_NotFound},
        {"root hidden", msg("ACTION_ROOT_CHANGE", {{"PATH", root + "/.hidden"}, {"MOVEDATA", 0}}),
         TE::TskErr_DazuFolder_Invalid},
        {"root current", msg("ACTION_ROOT_CHANGE", {{"PATH", root + "/current"}, {"MOVEDATA", 0}}),
         TE::TskErr_DazuFolder_Exist},
        {"user file", msg("ACTION_USERFOLDER_ADD", {{"PATH", root + "/plain"}}),
         TE::TskErr_UserFolder_Invalid},
        {"user missing", msg("ACTION_USERFOLDER_ADD", {{"PATH", root + "/none"}}),
         TE::TskErr_UserFolder_NotFound},
        {"user 181", msg("ACTION_USERFOLDER_ROOT_ADD", {{"PATH", at181}}), TE::TskErr_OverMaxLength},
        {"user added", msg("ACTION_USERFOLDER_ADD", {{"PATH", root + "/added"}}),
         TE::TskErr_UserFolder_Exist},
        {"user ok", msg("ACTION_USERFOLDER_ADD", {{"PATH", dir}}), TE::TskErr_OK},
        // Recognition and export values.
        {"recognise photo",
         msg("ACTION_RE_RECOGNISE", {{"OBJECTIDS", list({"o"})},
                                     {"RECOGNISE_TYPE", 2},
                                     {"RECOGNISE_LANG", 1},
                                     {"NEED_SEARCHABLEPDF", 0}}),
         TE::TskErr_InvalidParam},
        {"recognise receipt",
         msg("ACTION_RE_RECOGNISE", {{"OBJECTIDS", list({"o"})},
                                     {"RECOGNISE_TYPE", 4},
                                     {"RECOGNISE_LANG", 1000},
                                     {"NEED_SEARCHABLEPDF", 0}}),
         TE::TskErr_OK},
        {"recognise document in a receipt language",
         msg("ACTION_RE_RECOGNISE", {{"OBJECTIDS", list({"o"})},
                                     {"RECOGNISE_TYPE", 1},
                                     {"RECOGNISE_LANG", 1000},
                                     {"NEED_SEARCHABLEPDF", 0}}),
         TE::TskErr_InvalidParam},
        {"export format 5",
         msg("ACTION_EXTER_EXPORT",
             {{"EXPORT_OPTION", 1}, {"EXPORT_APP_PATH", ""}, {"FILEIDS", list({"f"})}, {"EXPORT_FORMAT", 5}}),
         TE::TskErr_OK},
        {"export format 6",
         msg("ACTION_EXTER_EXPORT",
             {{"EXPORT_OPTION", 2}, {"EXPORT_APP_PATH", ""}, {"FILEIDS", list({"f"})}, {"EXPORT_FORMAT", 6}}),
         TE::TskErr_InvalidParam},
        {"export option 3",
         msg("ACTION_EXTER_EXPORT",
             {{"EXPORT_OPTION", 3}, {"EXPORT_APP_PATH", ""}, {"FILEIDS", list({"f"})}, {"EXPORT_FORMAT", 0}}),
         TE::TskErr_InvalidParam},
        // Integers and Booleans.
        {"folder access isdir text",
         msg("ACTION_NEWOS_CHECKFOLDERACCESS", {{"PATH", ""}, {"ISDIR", "1"}, {"ISNETWORK", 0}}),
         TE::TskErr_InvalidParam},
        {"folder access real",
         msg("ACTION_NEWOS_CHECKFOLDERACCESS", {{"PATH", ""}, {"ISDIR", 1.5}, {"ISNETWORK", 0}}),
         TE::TskErr_InvalidParam},
        {"datasync 2", msg("ACTION_FILE_DATASYNC", {{"FILEIDS", QVariantList()}, {"DATASYNC", 2}}),
         TE::TskErr_InvalidParam},
        {"datasync 1", msg("ACTION_FILE_DATASYNC", {{"FILEIDS", QVariantList()}, {"DATASYNC", 1}}),
         TE::TskErr_OK},
    };
    const ValidationLookups l = lookups();
    // EXPECT lets the loop go on, so one run reports all rows that fail. The values are compared
    // through raw, the same way on both sides.
    for (const Case& c : cases)
        EXPECT_EQ(raw(TaskInfoFromDazu::checkKeyValue(c.message, l)), raw(c.expected)) << c.name;
}

TEST(HomeValidation, StoreThatCannotAnswerMakesEveryCopyUnknown) {
    // The id known1 passes the copy check in the table above, so the lookups are what makes the
    // difference here.
    const QVariantMap copy = msg(
        "ACTION_FILE_COPY",
        {{"FILEIDS", QVariantList{"known1"}}, {"DST_FOLDER_ID", "d"}, {"REPLACE_OPTION", QVariantList{0}}});
    // The lookups are left unset. The check has to cope with that and treat the id as unknown,
    // neither calling an empty function nor letting the copy through.
    EXPECT_EQ(TaskInfoFromDazu::checkKeyValue(copy, ValidationLookups{}), TE::TskErr_InvalidContent);
}

TEST(HomeDescriptor, TallyKeepsTheLastFailureAndTheReplyCarriesIt) {
    TaskInfoFromDazu d;
    // PROCESSSESSIONID is an extra key that init keeps on the descriptor. The reply compared below
    // does not contain it.
    d.init(msg("ACTION_FOLDER_INIT", {{"PROCESSSESSIONID", "P"}}));
    EXPECT_EQ(d._processsessionID, "P");
    // The tally needs only the code here, so an empty record is passed.
    d.add({}, ActionErr::ActErr_FileReadError);
    d.add({}, ActionErr::ActErr_OK);
    // The OK that came second has not cleared the read failure, which is kept as the matching
    // TaskError and not as the ActionErr passed in.
    EXPECT_EQ(d._retErrorCode, TE::TskErr_FileAccessError);
    d.add({}, ActionErr::ActErr_AddUserAbort);
    // Successes are listed as well as failures, so the list has one entry for each of the three
    // calls.
    EXPECT_EQ(d._errorCodeList.size(), 3u);
    // The reply carries 8 from the abort and not the earlier read failure: a newer failure
    // replaces an older one.
    EXPECT_EQ(d.convertToReturnDictionary(),
              (QVariantMap{{"ACTION", "ACTION_FOLDER_INIT_RE"}, {"SESSIONID", "S"}, {"ERROR_CODE", 8}}));
    // This message stands apart from any descriptor and has neither a session id nor an error
    // code.
    EXPECT_EQ(cancelFromHomeReturnDictionary(),
              (QVariantMap{{"ACTION", "ACTION_CONFIRM_CANCEL_FINISH"}, {"FROMSCAN", 0}}));
}
