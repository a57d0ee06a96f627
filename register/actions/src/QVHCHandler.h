#pragma once

// The converter's receiver: what one converted item becomes in the library. Folders become store
// folders below the home folder; attached files, cards, receipts and organizer documents are
// placed in their destination folder and registered through the scan road, their files and store
// rows going in together through the engine's file journal. Failures throw QVHCError (or the
// store's and file layer's own errors) with their lines in the record's log.

#include "TaskInfoDataConvert.h"

#include <QString>

#include <exception>
#include <optional>

namespace qv::reg {

// An error of the converter's domain: its code is an ActionErr.
struct QVHCError : std::exception {
    ActionErr code;
    QString message;
    QByteArray text;
    QVHCError(ActionErr c, QString m) : code(c), message(std::move(m)), text(message.toUtf8()) {}
    const char* what() const noexcept override { return text.constData(); }
    // The action error of any error an item's conversion raised.
    static ActionErr getActionErr(const std::exception& error);
};

struct QVHCFolderRecord {
    std::optional<QString> objectid;
    std::optional<QString> folderid;
    std::optional<QString> name;
    std::optional<QString> indexpath; // the folder's path
};

class QVHCDBController {
public:
    // The folder with the id; none when there is none or no store is open. Throws QVHCError
    // (ActErr_InfoError) without an id.
    static std::optional<QVHCFolderRecord> findFolder(const std::optional<QString>& folderId);
    // Whether the folder at the path (outside the trash) has an alias link.
    static bool isAllocationFolder(const QString& path);
    // The top-level folders outside the trash that are registered in place (folder type 3); -1
    // without a store.
    static int64_t countAllocationFolder();
};

class QVHCHandler {
public:
    static void createFolder(ActionInfo_CREATE_FOLDER& actionInfo);
    static void linkAliasFolder(ActionInfo_LINK_ALIAS_FOLDER& actionInfo);
    static void linkFolder(ActionInfo_LINK_FOLDER& actionInfo);

    // The pages of an organizer document (a PDF, or the JPEG pages of a collection) with their
    // book-info lists.
    static void registerOrganizerFileInfo(ActionInfo_CONVERT_ORGANIZER& actionInfo);
    static void registerOrganizerFileToDB(ActionInfo_CONVERT_ORGANIZER& actionInfo);
    // The card's images are the files of <root>/Images/<cardid>, front before back by name.
    static ActionErr copyNomiroFileToDst(ActionInfo_CONVERT_NOMIRO& actionInfo);
    static void registerCardToDB(ActionInfo_CONVERT_NOMIRO& actionInfo);
    static ActionErr copyConvertFileToDst(ActionInfo_CONVERT_FILE& info);
    static void registerConvertFileToDB(ActionInfo_CONVERT_FILE& info);
    // The receipt's images are its image records' files, relative to the library's root folder,
    // in page order; records marked for deletion are left out.
    static ActionErr copyReceiptFileToDst(ActionInfo_CONVERT_RECEIPT& actionInfo);
    static void registerReceiptToDB(ActionInfo_CONVERT_RECEIPT& actionInfo);
};

} // namespace qv::reg
