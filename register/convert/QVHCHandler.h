#pragma once

// The converter's receiver: what one converted item becomes in the library. Folders become store
// folders below the home folder; attached files, cards, receipts and organizer documents are
// placed in their destination folder and registered through the scan road, their files and store
// rows going in together through the engine's file journal. Failures throw QVHCError (or the
// store's and file layer's own errors) with their lines in the record's log.

#include "QVHCDBController.h"
#include "QVHCError.h"
#include "TaskInfoDataConvert.h"

#include <QString>

#include <optional>
#include <vector>

namespace qv::reg {

class QVHCHandler {
public:
    // A folder below the parent of "_parentFolderID" (the home folder without one, which the
    // record's `isExpanded` then says), named from `folderName` with the characters folder names
    // refuse and leading full stops removed ("NewFolder" when nothing is left), "_1", "_2", ...
    // added while the name is taken in the store or on disk.
    static void createFolder(ActionInfo_CREATE_FOLDER& actionInfo);
    // The existing directory registered as a root reached from the top level through an alias of
    // the cleaned `aliasName` ("_1", ... while a top-level alias has the name).
    static void linkAliasFolder(ActionInfo_LINK_ALIAS_FOLDER& actionInfo);
    // The existing directory registered below the folder of "_parentFolderID".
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

private:
    using DBFolder = QVHCDBController::DBFolder;
    static void createChildFolder(ActionInfo_CREATE_FOLDER& actionInfo, const DBFolder& parent);
    static std::optional<DBFolder> createFolder(ActionInfo& addFolderInfo, bool isExpanded,
                                                std::vector<QVHCLog>& log);
};

} // namespace qv::reg
