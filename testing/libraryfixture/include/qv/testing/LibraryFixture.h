#pragma once
// A small real library for tests: a document store with contents of every kind, their page files
// (PDFs written through the PDF maker from generated pages, and JPEGs), the first page's thumbnail
// of each, creation dates on both sides of a midnight and of a daylight-saving change, every
// process-status bit and some favourites. Tests read what was made from `contents()` and compare
// it with what a program shows.

#include "QVDBManager/DataStackManager.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace qv::testing {

// One content as the fixture made it.
struct LibraryContent {
    QString objectId;  // the store's object id text (the records' "objectId")
    QString contentId; // the records' "contentId"
    QString title;
    QString entity;  // "Document", "Photo", "BusinessCard" or "Receipt"
    qint64 docType;  // 1 document, 2 photo, 3 business card, 4 receipt
    qint64 fileType; // 1 PDF, 2 JPEG
    qint64 processStatus;
    bool favorite = false;
    bool inTrash = false;
    QDateTime createDate; // also the scan's creation date
    QString fullPath;     // the page file
    QString thumbnail;    // the first page's thumbnail file
    int pages = 1;
    QStringList pageFiles; // a JPEG collection's page files, in page order (fullPath is then empty)
};

class LibraryFixture {
public:
    // The time zone the dates are made in; make() sets TZ to it first (it has a change from
    // 02:00 to 03:00 in the night of 29 March 2026).
    static constexpr const char* kTimeZone = "Europe/Berlin";

    // Makes the library under `root` (an empty folder): the store at
    // root/Managed/QuvindraDazu.sqlite, the page files below root/Library. Thumbnails go where the
    // store's standard thumbnail folder says (the test's private data folder). nullptr with a
    // message when anything cannot be made. With `pdfsOfThisSuite` the PDFs name this suite as their
    // creator, as its scans do, so that the page viewer takes them for its own documents; the
    // registration engine then takes them for scans too, and a type change of one asks for scan
    // data the fixture does not make.
    static std::unique_ptr<LibraryFixture> make(const QString& root, QString* error = nullptr,
                                                bool pdfsOfThisSuite = false);

    // The store a program made under `root` (root/Managed/QuvindraDazu.sqlite), with `folder`, one of
    // its folders, taken for the library's folder; it holds nothing of contents(). nullptr with a
    // message when the store cannot be opened.
    static std::unique_ptr<LibraryFixture> open(const QString& root, const QString& folder,
                                                QString* error = nullptr);

    QString storePath() const { return storePath_; }
    QString libraryFolder() const { return libraryFolder_; }
    qv::db::DataStackManager& stack() { return *stack_; }

    // Everything made, in the order made.
    const std::vector<LibraryContent>& contents() const { return contents_; }
    // The contents a list of the library shows: those outside the trash.
    std::vector<LibraryContent> listed() const;
    // Content ids of listed(), sorted.
    QStringList listedContentIds() const;
    // The content with this id, if the fixture made it.
    std::optional<LibraryContent> byContentId(const QString& contentId) const;
    // Folders below the library's folder, made on disk and in the store, each named by its path
    // below that folder, parents first ("A", then "A/B"). Their object ids by that path, the
    // library's own folder's under ""; empty with a message when one cannot be made.
    QMap<QString, QString> addFolders(const QStringList& paths, QString* error = nullptr);
    // A JPEG collection (file type 3) of `pages` JPEG pages of its own, each a different page of
    // the title, stored as the registration engine stores one: the collection content and one member
    // content a page, the page files in a folder of the collection's name in the library's folder.
    // It joins contents() (and listed()); nullopt with a message when it cannot be made.
    std::optional<LibraryContent> addJpegCollection(const QString& title, int pages,
                                                    QString* error = nullptr);
    // `count` more PDF documents in the library's folder, "Stored document 1" and on, a minute apart
    // over the year before the fixture's dates (older than everything else, so listed below it),
    // each with its own file and thumbnail (hard links to one page file and one thumbnail where the
    // disk allows, copies elsewhere: a file rewritten in place, not replaced, would change all of
    // them; a rename or a move leaves the others), its recognition over and its recognised text, a different
    // line of ordinary words each, in the search assistant's store (whose word index the
    // registration engine builds from the texts when it starts). They are not in contents(). The
    // number of contents sqlite3 then reads in the store; -1 with a message when anything cannot be
    // made.
    qint64 addContents(int count, QString* error = nullptr);
    // Tags of these names, ordered as given; their object ids by name.
    QMap<QString, QString> addLabels(const QStringList& names);
    // Gives the contents of these content ids the tags of these names, as the registration engine's
    // metadata edit does (a name no tag has yet becomes a new tag); false with a message when the
    // store refuses or a content id is not the fixture's.
    bool attachLabels(const QStringList& contentIds, const QStringList& names, QString* error = nullptr);
    // The number a one-number query of the store file answers, read with the sqlite3 tool (-1 when
    // it cannot be read).
    qint64 countWithSqlite(const QString& sql) const;

private:
    LibraryFixture() = default;
    QString storePath_, libraryFolder_;
    std::unique_ptr<qv::db::DataStackManager> stack_;
    std::vector<LibraryContent> contents_;
};

} // namespace qv::testing
