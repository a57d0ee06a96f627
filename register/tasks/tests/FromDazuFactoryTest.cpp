// The home request table: every name to its object kind, action kind and executor class, or to
// the manager's handler; exact names only.
#include "FromDazuFactory.h"

#include <gtest/gtest.h>

#include <set>

using namespace qv::reg;

// The expected table is written out by hand and compared with the real one row by row, in order. A
// new, moved or renumbered request therefore has to be changed here too, and a new executor also
// needs its pair in the set below.
TEST(FromDazuFactory, EveryRowResolvesToItsKindAndClassOrHandler) {
    using O = HandleObjType;
    using H = FromDazuHandler;
    // A row takes one of two forms. With H::None, the object and kind pick an executor; with any
    // other handler, the object is Unknow and the kind 0, and no executor is looked for.
    struct Row {
        const char* action;
        O object;
        // A kind means something only together with its object: 1 is a rename for Folder, an add
        // for Label and a return for Trash.
        int64_t kind;
        H handler;
    };
    // The table as the home application's vocabulary defines it, in its order.
    const Row expected[] = {
        {"ACTION_FILE_IMPORT", O::File, 2, H::None},
        {"ACTION_FILE_RENAME", O::File, 8, H::None},
        {"ACTION_FILE_REMOVE", O::File, 6, H::None},
        {"ACTION_FILE_MOVE", O::File, 9, H::None},
        {"ACTION_FILE_COPY", O::File, 7, H::None},
        {"ACTION_FILE_FAVORITE", O::File, 12, H::None},
        {"ACTION_FILE_INVOICE", O::File, 33, H::None},
        {"ACTION_FILE_DATASYNC", O::File, 34, H::None},
        {"ACTION_FILE_SEARCH", O::File, 13, H::None},
        {"ACTION_FILE_EDIT_FROM_PREVIEW", O::File, 14, H::None},
        {"ACTION_FOLDER_ADD", O::Folder, 3, H::None},
        {"ACTION_FOLDER_RENAME", O::Folder, 1, H::None},
        {"ACTION_FOLDER_REMOVE", O::Folder, 4, H::None},
        {"ACTION_FOLDER_MOVE", O::Folder, 7, H::None},
        {"ACTION_FOLDER_INIT", O::Folder, 16, H::None},
        {"ACTION_FOLDER_SEARCH", O::Folder, 17, H::None},
        {"ACTION_FOLDER_ORDER", O::Folder, 18, H::None},
        {"ACTION_FOLDER_UNWRAP", O::Folder, 19, H::None},
        {"ACTION_LABEL_ADD", O::Label, 1, H::None},
        {"ACTION_LABEL_RENAME", O::Label, 3, H::None},
        {"ACTION_LABEL_REMOVE", O::Label, 2, H::None},
        {"ACTION_LABEL_ORDER", O::Label, 4, H::None},
        {"ACTION_LABEL_INIT", O::Label, 5, H::None},
        {"ACTION_FILE_LABEL_ADD", O::File, 10, H::None},
        {"ACTION_FILE_LABEL_REMOVE", O::File, 11, H::None},
        {"ACTION_FILE_METADATA_EDIT", O::File, 16, H::None},
        {"ACTION_FILE_METADATA_INIT", O::File, 15, H::None},
        {"ACTION_FILE_METADATA_DELETE", O::File, 17, H::None},
        {"ACTION_FILE_METADATA_ADD", O::File, 18, H::None},
        {"ACTION_FILE_METADATA_SEARCH_CANDIDATES", O::File, 19, H::None},
        {"ACTION_FILE_LIST_MANAGER", O::File, 22, H::None},
        {"ACTION_TRASH_RETURN", O::Trash, 1, H::None},
        {"ACTION_TRASH_REMOVE", O::Trash, 2, H::None},
        {"ACTION_ROOT_CHANGE", O::Folder, 9, H::None},
        {"ACTION_USERFOLDER_ADD", O::Folder, 11, H::None},
        {"ACTION_USERFOLDER_ORDER", O::Folder, 14, H::None},
        {"ACTION_USERFOLDER_REMOVE", O::Folder, 15, H::None},
        {"ACTION_ROOT_CHANGE_CHECK", O::Folder, 10, H::None},
        {"ACTION_USERFOLDER_ROOT_ADD", O::Folder, 12, H::None},
        {"ACTION_CONFIRM_CANCEL", O::Unknow, 0, H::Cancel},
        {"ACTION_CONFIRM_PAUSE", O::Unknow, 0, H::Pause},
        {"ACTION_RAWDATA_DELETE", O::File, 27, H::None},
        {"ACTION_BOOK_RAWDATA_DELETE", O::File, 28, H::None},
        {"A3_MERGE", O::File, 29, H::None},
        {"ACTION_EDIT_JPEG_COLLECTION", O::File, 30, H::None},
        {"ACTION_RE_RECOGNISE", O::Unknow, 0, H::ReRecognise},
        {"ACTION_FILE_RESETAISTATUS", O::Unknow, 0, H::ResetAIStatus},
        {"ACTION_FILE_GETDATASINAIOCR", O::Unknow, 0, H::GetDatasInAIOCR},
        {"ACTION_PAGENOTICE_CHANGE", O::Unknow, 0, H::PageNoticeChange},
        {"ACTION_BOOK_HOSEI", O::File, 31, H::None},
        {"ACTION_CONTENT_IMPORT", O::Folder, 20, H::None},
        {"ACTION_CONTENT_EXPORT", O::Folder, 21, H::None},
        {"ACTION_EXP_CHECKCONTINUE", O::Folder, 24, H::None},
        {"ACTION_IMP_CHECKCONTINUE", O::Folder, 22, H::None},
        {"ACTION_EXP_CALCULATE_SIZE", O::Folder, 25, H::None},
        {"ACTION_IMP_CHECKMERGE", O::Folder, 23, H::None},
        {"ACTION_FILE_DELETE", O::File, 32, H::None},
    };
    const auto& table = fromDazuFactoryTable();
    // This has to stop the test on a mismatch, because the loop below indexes the expected rows by
    // the real table's size and would read past their end if the table were longer.
    ASSERT_EQ(table.size(), std::size(expected));
    // The pairs for which an executor must be made. Of the 57 rows, 6 go to a handler and 51 name
    // a pair; 48 of those are listed here. The remaining three, File 34, File 10 and File 11, must
    // yield no executor.
    const std::set<std::pair<O, int64_t>> built{{O::File, 12},
                                                {O::File, 13},
                                                {O::File, 15},
                                                {O::File, 17},
                                                {O::File, 18},
                                                {O::File, 19},
                                                {O::File, 22},
                                                {O::File, 33},
                                                {O::Folder, 1},
                                                {O::Folder, 3},
                                                {O::Folder, 4},
                                                {O::Folder, 7},
                                                {O::Folder, 16},
                                                {O::Folder, 17},
                                                {O::Folder, 18},
                                                {O::Folder, 19},
                                                // user-data export, import and their checks
                                                {O::Folder, 20},
                                                {O::Folder, 21},
                                                {O::Folder, 22},
                                                {O::Folder, 23},
                                                {O::Folder, 24},
                                                {O::Folder, 25},
                                                {O::Label, 1},
                                                {O::Label, 2},
                                                {O::Label, 3},
                                                {O::Label, 4},
                                                {O::Label, 5},
                                                // content copy, move, removal, deletion and the trash
                                                {O::File, 6},
                                                {O::File, 7},
                                                {O::File, 9},
                                                {O::File, 32},
                                                {O::Trash, 1},
                                                {O::Trash, 2},
                                                // metadata edits
                                                {O::File, 16},
                                                // content rename, import and edit from preview
                                                {O::File, 8},
                                                {O::File, 2},
                                                {O::File, 14},
                                                // the page editors: A3 merge, JPEG collection edit,
                                                // book correction
                                                {O::File, 29},
                                                {O::File, 30},
                                                {O::File, 31},
                                                // the home folder's check and change, user folders
                                                {O::Folder, 9},
                                                {O::Folder, 10},
                                                {O::Folder, 11},
                                                {O::Folder, 12},
                                                {O::Folder, 14},
                                                {O::Folder, 15},
                                                // raw-data deletion of every content and of a book scan
                                                {O::File, 27},
                                                {O::File, 28}};
    for (size_t i = 0; i < table.size(); ++i) {
        const Row& e = expected[i];
        SCOPED_TRACE(e.action);
        const FromDazuRow* row = findFromDazuRow(QString::fromLatin1(e.action));
        // Comparing addresses checks more than equal contents: the lookup must return the table's
        // own element, at this very position. If two rows shared a name, the lookup could return
        // only one of them and the other's turn would fail here. It also ends the test on a null
        // row before the fields are read.
        ASSERT_EQ(row, &table[i]);
        EXPECT_EQ(row->objectType, e.object);
        EXPECT_EQ(row->actionKind, e.kind);
        EXPECT_EQ(row->handler, e.handler);
        // Handler rows end here, since their pair of Unknow and 0 names no executor.
        if (e.handler != H::None) continue;
        // The executor of the kind, where this engine carries it out; the rest answer "no action".
        const auto executor = makeFromDazuExecutor(e.object, e.kind);
        // The check works both ways: a listed pair without an executor fails, and so does an
        // executor for a pair that is not listed. For example, ACTION_FILE_DATASYNC is File 34,
        // which is absent from the set, so count gives 0 and the result must be empty.
        EXPECT_EQ(bool(executor), built.count({e.object, e.kind}) == 1);
        if (executor) {
            // The class name depends on the object alone, so every File kind shares one name; the
            // kind is told apart by the action type checked next.
            EXPECT_EQ(executor->className(), executorClassName(e.object));
            EXPECT_EQ(executor->_actionType, e.kind);
            // A new executor must start with all three flags clear; joining them with "or" makes a
            // single set flag enough to fail.
            EXPECT_FALSE(executor->_cancelAction || executor->_pauseAction || executor->_needIgnoreError);
        }
    }
    // Near misses that a looser lookup would accept: a prefix added to the real name A3_MERGE,
    // lower case, a trailing space, the empty string, and a beginning shared by many rows. Each
    // must give null, so names are neither trimmed, case-folded nor matched in part.
    for (const char* name :
         {"ACTION_A3_MERGE", "action_file_search", "ACTION_FILE_SEARCH ", "", "ACTION_FILE"})
        EXPECT_EQ(findFromDazuRow(QString::fromLatin1(name)), nullptr) << name;

    // One executor without a record only for the four pairs.
    int recordless = 0;
    // Every row is counted, handler rows included. Those six share the pair Unknow and 0, so if
    // that pair were taken as recordless, the sum would be 10 instead of 4.
    for (const FromDazuRow& r : table)
        recordless += isRecordlessPair(r.objectType, r.actionKind);
    EXPECT_EQ(recordless, 4);
    // With the total fixed at 4, these four being true means that no other row is recordless. The
    // object matters here as well: Folder 16 is recordless, while File 16, the metadata edit, must
    // not be.
    EXPECT_TRUE(isRecordlessPair(O::Folder, 16));
    EXPECT_TRUE(isRecordlessPair(O::File, 15));
    EXPECT_TRUE(isRecordlessPair(O::File, 27));
    EXPECT_TRUE(isRecordlessPair(O::Label, 5));
}
