#pragma once

// The folder records of the home application's folder requests: the sidebar's folder lists, the
// order of folders and whether the sidebar shows one open. Each changing call is one store
// transaction; the lists are read on the read-only connection.

#include "TaskInfoFromDazu.h"

#include "register/files/FolderMerge.h"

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
};

} // namespace qv::reg
