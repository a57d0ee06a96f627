#pragma once

// The folder records of the home application's folder requests: the sidebar's folder lists, the
// order of folders and whether the sidebar shows one open. Each changing call is one store
// transaction; the lists are read on the read-only connection.

#include "TaskInfoFromDazu.h"

#include "register/files/FolderMerge.h"

#include <QHash>
#include <QString>

#include <exception>

namespace qv::reg {

// A folder request the store refused: its domain and its action error code (27).
struct DBFolderError : std::exception {
    QString domain;
    int code;
    QByteArray text;
    DBFolderError(QString d, int c) : domain(std::move(d)), code(c), text(domain.toUtf8()) {}
    const char* what() const noexcept override { return text.constData(); }
};

class DBFolderHandle {
public:
    // The top-level folders with their expanded sub-folders into "_outFolders" (absent when the
    // store gives none). Never throws.
    static void initFolder(ActionInfo& info);
    // The sub-folders of "_inObjectID" into "_outFolders"; left as it was when the id names no
    // folder. Never throws.
    static void searchFolder(ActionInfo& info);
    // Gives each folder of "_inFolderID" its position in the list (its alias record too); an id
    // that is no folder fails the whole list. Throws DBFolderError.
    static void orderFolder(ActionInfo& info);
    // Stores "_inUnwrapState" as whether folder "_inObjectID" is shown open. Throws DBFolderError.
    static void unwrapFolder(ActionInfo& info);
    // The record of the new folder "_inFolderName" below "_inDSTFolderID", of the parent's type
    // and open state; "_outFolder" receives the saved changes. Throws DBFolderError.
    static void addFolder(ActionInfo& info);
    // Folder "_inFolderID" takes the name "_inFolderName"; the locations of the folder and of every
    // folder below it follow (an alias record changes its name only). "_outFolder" receives the
    // saved changes. Throws DBFolderError.
    static void renameFolder(ActionInfo& info);
    // Records the move of folder "_inFolderID" into "_inDSTFolderID" that the disk made (`items`),
    // merging into a same-name folder there; the aliases of root folders inside it go. The (from,
    // to) ids of the folders merged into others. Throws DBFolderError.
    static QList<std::pair<QString, QString>>
    moveFolder(ActionInfo& info, const std::optional<MergeList>& items, bool isCaseSensitive);
    // Deletes folder "_inFolderID" with every folder below it (their contents are in the trash
    // already) and the aliases pointing into it; the folder ids of the deleted records. A top-level
    // folder is refused. Throws DBFolderError.
    static QStringList removeEmptyFolder(ActionInfo& info);

    // ---- Home folder change ----
    // What the store dropped or merged when the home folder changed.
    struct RootChangeRecords {
        QStringList removeContentIDs;
        QList<int16_t> removeContentTypes;
        QStringList removeFolderIDs;
        QList<std::pair<QString, QString>> mergeFolderIDPairs;
    };
    // The new home "_inPath" not yet registered: its tree (the walk, with the file attributes by
    // "fileID" and the bookmarked files) becomes the home folder record, and the old home's tree
    // moves into it ("_inMoveData"), is deleted, becomes its sub-folder (the new home contains the
    // old one) or gives way to it (the new home lies inside the old one). Throws DBFolderError.
    static RootChangeRecords
    changeRootFolder(ActionInfo& info, const std::optional<QVariantMap>& registerFolderDic,
                     const std::optional<QVariantMap>& registerFileAttr,
                     const std::optional<QList<MergeList>>& srcFolderMoveInfos,
                     const std::optional<MergeList>& srcFileMoveInfos,
                     const std::optional<QList<QHash<QString, QString>>>& bookMarkInfoDics,
                     bool isCaseSensitive);
    // The registered folder "_inPath" inside the old home becomes the home folder with its own id;
    // everything else of the old home goes. The ids of the deleted folders. Throws DBFolderError.
    static QStringList changeRootFolder_Parent2Child(ActionInfo& info);

    // ---- User folders ----
    // A folder outside every registered root becomes a user root folder with its top-level alias:
    // ActErr_InvalidDesFolder (26) for a path that is no directory, registered, inside a root or
    // around the home folder; ActErr_UserFolder_OverMaxCount (40) beyond 400 top-level items;
    // ActErr_DBCoreDataError (27) when the store fails. Never throws.
    static ActionErr addUserRootFolder(ActionInfo& info);
    // The user root folder "_inObjectID" leaves the store with everything below it but the user
    // root folders inside it; the others after it move up. The folder ids removed, its own last.
    // The home folder is refused. Throws DBFolderError.
    static QStringList removeUserFolder(ActionInfo& info);
    // The user root folders (and their aliases) of "_inFolderIDs" take their places in the list.
    // Throws DBFolderError.
    static void orderUserFolder(ActionInfo& info);

    // ---- folders that appeared in registered folders ----
    // The folder "_inPath" below the record of its parent directory, of the parent's type;
    // "_outValue" receives the saved changes. ActErr_DBFolderNotExist without a parent record,
    // ActErr_DBCoreDataError when the store fails; a folder registered already is no change.
    static ActionErr addFolderByFullPath(ActionInfo& updateInfo);
};

} // namespace qv::reg
