/*
 * Turns the action name of a request into an object kind and an action kind, and makes the
 * executor for such a pair. A name is looked up in one constant table; its row either carries the
 * pair for makeFromDazuExecutor or names a handler that needs no executor. Having a row does not
 * mean that an executor exists: that is decided separately, by tests on the kind. Apart from the
 * table, which is built once and never changed, no state is shared.
 */
#include "FromDazuFactory.h"

#include "ActionImplementFile.h"
#include "ActionImplementFolder.h"
#include "ActionImplementLabel.h"
#include "ActionImplementTrash.h"

namespace qv::reg {

namespace {

using H = FromDazuHandler;
using O = HandleObjType;
// The overloads bring four enum types into the one int64_t column of the table. The number alone
// does not tell which enum it came from, so an action kind has a meaning only together with its
// object kind.
constexpr int64_t k(FileActionType t) {
    return raw(t);
}
constexpr int64_t k(FolderActionType t) {
    return raw(t);
}
constexpr int64_t k(LabelActionType t) {
    return raw(t);
}
constexpr int64_t k(TrashActionType t) {
    return raw(t);
}
using F = FileActionType;
using D = FolderActionType;
using L = LabelActionType;
using T = TrashActionType;

// The file kinds whose home executor this engine has.
bool fileKindBuilt(int64_t kind) {
    // The list is kept apart from the table, and the two differ. FileDataSync, AddLabel and
    // RemoveLabel have rows there but are not accepted here, so their names are found and the
    // factory then returns null. A new file kind needs its case here before it gets an executor.
    switch (FileActionType(kind)) {
    case F::Cancel:
    case F::Search:
    case F::Favorite:
    case F::Invoice:
    case F::MetaInit:
    case F::MetaEdit:
    case F::MetaAdd:
    case F::MetaDelete:
    case F::MetaInitLimit:
    case F::ListManager:
    case F::Copy:
    case F::Move:
    case F::MoveToTrash:
    case F::ContentDelete:
    case F::Rename:
    case F::Import:
    case F::Edit:
    case F::RawdataDelete:
    case F::BookRawdataDelete:
    case F::A3Merge:
    case F::JpgCollectionEdit:
    case F::BookCorrect:
        return true;
    default:
        return false;
    }
}

} // namespace

// Built on the first call and constant afterwards, so references and row pointers taken from it
// stay valid for the rest of the program.
const std::vector<FromDazuRow>& fromDazuFactoryTable() {
    // Two sorts of row: an object kind and action kind with H::None, or O::Unknow and 0 with a
    // handler. The 0 is only a filler there and must not be read as an action kind.
    static const std::vector<FromDazuRow> table{
        {"ACTION_FILE_IMPORT", O::File, k(F::Import), H::None},
        {"ACTION_FILE_RENAME", O::File, k(F::Rename), H::None},
        {"ACTION_FILE_REMOVE", O::File, k(F::MoveToTrash), H::None},
        {"ACTION_FILE_MOVE", O::File, k(F::Move), H::None},
        {"ACTION_FILE_COPY", O::File, k(F::Copy), H::None},
        {"ACTION_FILE_FAVORITE", O::File, k(F::Favorite), H::None},
        {"ACTION_FILE_INVOICE", O::File, k(F::Invoice), H::None},
        {"ACTION_FILE_DATASYNC", O::File, k(F::FileDataSync), H::None},
        {"ACTION_FILE_SEARCH", O::File, k(F::Search), H::None},
        {"ACTION_FILE_EDIT_FROM_PREVIEW", O::File, k(F::Edit), H::None},
        {"ACTION_FOLDER_ADD", O::Folder, k(D::Add), H::None},
        {"ACTION_FOLDER_RENAME", O::Folder, k(D::Rename), H::None},
        {"ACTION_FOLDER_REMOVE", O::Folder, k(D::MoveToTrash), H::None},
        {"ACTION_FOLDER_MOVE", O::Folder, k(D::Move), H::None},
        {"ACTION_FOLDER_INIT", O::Folder, k(D::Init), H::None},
        {"ACTION_FOLDER_SEARCH", O::Folder, k(D::Search), H::None},
        {"ACTION_FOLDER_ORDER", O::Folder, k(D::Order), H::None},
        {"ACTION_FOLDER_UNWRAP", O::Folder, k(D::Unwrap), H::None},
        {"ACTION_LABEL_ADD", O::Label, k(L::Add), H::None},
        {"ACTION_LABEL_RENAME", O::Label, k(L::Rename), H::None},
        {"ACTION_LABEL_REMOVE", O::Label, k(L::Delete), H::None},
        {"ACTION_LABEL_ORDER", O::Label, k(L::Order), H::None},
        {"ACTION_LABEL_INIT", O::Label, k(L::Init), H::None},
        {"ACTION_FILE_LABEL_ADD", O::File, k(F::AddLabel), H::None},
        {"ACTION_FILE_LABEL_REMOVE", O::File, k(F::RemoveLabel), H::None},
        {"ACTION_FILE_METADATA_EDIT", O::File, k(F::MetaEdit), H::None},
        {"ACTION_FILE_METADATA_INIT", O::File, k(F::MetaInit), H::None},
        {"ACTION_FILE_METADATA_DELETE", O::File, k(F::MetaDelete), H::None},
        {"ACTION_FILE_METADATA_ADD", O::File, k(F::MetaAdd), H::None},
        {"ACTION_FILE_METADATA_SEARCH_CANDIDATES", O::File, k(F::MetaInitLimit), H::None},
        {"ACTION_FILE_LIST_MANAGER", O::File, k(F::ListManager), H::None},
        {"ACTION_TRASH_RETURN", O::Trash, k(T::PutBack), H::None},
        {"ACTION_TRASH_REMOVE", O::Trash, k(T::Delete), H::None},
        {"ACTION_ROOT_CHANGE", O::Folder, k(D::RootChange), H::None},
        {"ACTION_USERFOLDER_ADD", O::Folder, k(D::UserFolderAdd), H::None},
        {"ACTION_USERFOLDER_ORDER", O::Folder, k(D::UserFolderOrder), H::None},
        {"ACTION_USERFOLDER_REMOVE", O::Folder, k(D::UserFolderRemove), H::None},
        {"ACTION_ROOT_CHANGE_CHECK", O::Folder, k(D::RootChangeCheck), H::None},
        {"ACTION_USERFOLDER_ROOT_ADD", O::Folder, k(D::UserFolderRootAdd), H::None},
        {"ACTION_CONFIRM_CANCEL", O::Unknow, 0, H::Cancel},
        {"ACTION_CONFIRM_PAUSE", O::Unknow, 0, H::Pause},
        {"ACTION_RAWDATA_DELETE", O::File, k(F::RawdataDelete), H::None},
        {"ACTION_BOOK_RAWDATA_DELETE", O::File, k(F::BookRawdataDelete), H::None},
        {"A3_MERGE", O::File, k(F::A3Merge), H::None},
        {"ACTION_EDIT_JPEG_COLLECTION", O::File, k(F::JpgCollectionEdit), H::None},
        {"ACTION_RE_RECOGNISE", O::Unknow, 0, H::ReRecognise},
        {"ACTION_FILE_RESETAISTATUS", O::Unknow, 0, H::ResetAIStatus},
        {"ACTION_FILE_GETDATASINAIOCR", O::Unknow, 0, H::GetDatasInAIOCR},
        {"ACTION_PAGENOTICE_CHANGE", O::Unknow, 0, H::PageNoticeChange},
        {"ACTION_BOOK_HOSEI", O::File, k(F::BookCorrect), H::None},
        {"ACTION_CONTENT_IMPORT", O::Folder, k(D::ContentsImport), H::None},
        {"ACTION_CONTENT_EXPORT", O::Folder, k(D::ContentsExport), H::None},
        {"ACTION_EXP_CHECKCONTINUE", O::Folder, k(D::CheckExpPause), H::None},
        {"ACTION_IMP_CHECKCONTINUE", O::Folder, k(D::CheckImpPause), H::None},
        {"ACTION_EXP_CALCULATE_SIZE", O::Folder, k(D::CalExpSize), H::None},
        {"ACTION_IMP_CHECKMERGE", O::Folder, k(D::CheckImpMerge), H::None},
        {"ACTION_FILE_DELETE", O::File, k(F::ContentDelete), H::None},
    };
    return table;
}

// A plain search from the top, with case taken into account: "ACTION_FILE_MOVE" gives the row for
// O::File and F::Move, "action_file_move" gives null. The pointer refers into the static table, so
// the caller does not own it.
const FromDazuRow* findFromDazuRow(const QString& actionName) {
    for (const FromDazuRow& row : fromDazuFactoryTable())
        if (actionName == QLatin1String(row.action)) return &row;
    return nullptr;
}

// These names match the classes that makeFromDazuExecutor creates for the same object kinds; a
// change to one belongs in the other as well.
QString executorClassName(HandleObjType objectType) {
    switch (objectType) {
    case O::Folder:
        return QStringLiteral("ActionImplementFolder");
    case O::File:
        return QStringLiteral("ActionImplementFile");
    case O::Label:
        return QStringLiteral("ActionImplementLabel");
    case O::Trash:
        return QStringLiteral("ActionImplementTrash");
    case O::Unknow:
        // Unknow leaves the switch and gets the empty string. Without a default label, compilers
        // that check enum switches can point out an object kind added later.
        break;
    }
    return {};
}

// True for four pairs: folder Init, file MetaInit, file RawdataDelete and label Init. Trash has
// none. Object kind and action kind are tested together because the same number may stand for
// something else in another enum.
bool isRecordlessPair(HandleObjType objectType, int64_t actionKind) {
    return (objectType == O::Folder && actionKind == k(D::Init)) ||
           (objectType == O::File && (actionKind == k(F::MetaInit) || actionKind == k(F::RawdataDelete))) ||
           (objectType == O::Label && actionKind == k(L::Init));
}

// Each object kind has its own test of whether the action kind can be carried out: the switch
// above for files, the conversion from the raw number for labels, and the executor class itself
// for folders and trash. Each success gives a new executor, so no two requests share one through
// this function.
std::shared_ptr<ActionImplement> makeFromDazuExecutor(HandleObjType objectType, int64_t actionKind) {
    switch (objectType) {
    case O::File:
        if (fileKindBuilt(actionKind)) return std::make_shared<ActionImplementFile>(actionKind);
        return nullptr;
    case O::Label:
        // Any number that converts to a label kind is accepted, so a kind added to that conversion
        // reaches ActionImplementLabel without a change here.
        if (labelActionTypeFromRaw(actionKind)) return std::make_shared<ActionImplementLabel>(actionKind);
        return nullptr;
    case O::Folder:
        if (ActionImplementFolder::isBuiltKind(actionKind))
            return std::make_shared<ActionImplementFolder>(actionKind);
        return nullptr;
    case O::Trash:
        if (ActionImplementTrash::isBuiltKind(actionKind))
            return std::make_shared<ActionImplementTrash>(actionKind);
        return nullptr;
    // The handler rows end here with their O::Unknow, so a caller has to look at the row's handler
    // before it takes null for an action that is not supported.
    default:
        return nullptr;
    }
}

} // namespace qv::reg
