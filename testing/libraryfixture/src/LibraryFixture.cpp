/*
 * Builds a small document library on disk and in its store, then lets tests grow it and question
 * it. make() writes the page files, stores the contents and then writes thumbnails where the store
 * layer places them; open() attaches to an existing store. Both set the process time zone and fill
 * stack_, storePath_ and libraryFolder_, on which the later methods rely. The library's folder is
 * found again by comparing a stored indexPath with the file URL of libraryFolder_. contents_
 * mirrors what make() and addJpegCollection() stored; the bulk documents of addContents() stay out
 * of it.
 */
#include "qv/testing/LibraryFixture.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/ContentProperties.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/MetaInfo.h"
#include "QVDBManager/Options.h"
#include "QVDBManager/TransactionContext.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/pagegen/PageGen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <ctime>

#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace qv::testing {

namespace {

using qv::db::QVContentProcessStatus;

// What one content is made of.
struct Spec {
    // make() dereferences the lookup of this name without a test, so it must be a name the store's
    // entities know.
    const char* entity;
    // The title also gives the file name and the seed of the page picture, so two entries of one
    // file type need different titles. It is read as Latin-1.
    const char* title;
    qint64 fileType; // 1 PDF, 2 JPEG
    int pages;
    // Day and time are wall-clock values in kTimeZone, so a time in the hour skipped on 29 March
    // 2026 must not be used.
    QDate day;
    QTime time;
    qint64 processStatus;
    bool favorite;
    // A trashed entry also gets a trashedDate one day after its creation, and listed() leaves it
    // out.
    bool trashed;
};

// Every bit appears at least once; the dates lie on both sides of midnight on 28/29 March 2026
// and of the change to summer time at 02:00 that night.
const std::vector<Spec>& specs() {
    using S = QVContentProcessStatus;
    // The order here is the order of contents(). The entries at 23:59:30 and 00:00:30 are one
    // minute apart across midnight; those at 01:59:59 and 03:00:01 are two seconds apart, because
    // the clock jumps from 02:00 to 03:00 between them.
    static const std::vector<Spec> list{
        {"Document", "Minutes of the spring meeting", 1, 2, QDate(2026, 3, 28), QTime(23, 59, 30),
         S::fromScan | S::titleExtracting | S::summaryExtracting, true, false},
        {"Document", "Lease renewal", 1, 1, QDate(2026, 3, 29), QTime(0, 0, 30),
         S::fromImport | S::metaExtracting, false, false},
        {"Photo", "Garden in March", 2, 1, QDate(2026, 3, 29), QTime(1, 59, 59), S::fromEdit | S::feedbacking,
         true, false},
        {"Photo", "Workshop whiteboard", 2, 1, QDate(2026, 3, 29), QTime(3, 0, 1),
         S::fromTypeChange | S::searchablePdfMaking, false, false},
        {"BusinessCard", "Card of a supplier", 2, 1, QDate(2026, 3, 29), QTime(3, 30),
         S::fromUserFolder | S::AIOCRExtracting, false, false},
        {"BusinessCard", "Card of a designer", 2, 1, QDate(2026, 3, 27), QTime(12, 0),
         S::finished | S::fromScan, true, false},
        {"Receipt", "Stationery shop", 1, 1, QDate(2026, 3, 28), QTime(0, 0), S::finished | S::fromImport,
         false, false},
        {"Receipt", "Bakery", 1, 1, QDate(2026, 3, 28), QTime(23, 0), S::allExtracting | S::fromScan, true,
         false},
        {"Document", "Old draft in the trash", 1, 1, QDate(2026, 3, 26), QTime(9, 15), S::finished, false,
         true},
    };
    return list;
}

// Callers may pass a null error pointer, in which case the message is dropped. The callers here
// return their own failure value and ignore this one.
bool fail(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

// Renders one page of generated text. An empty result means the page could not be rendered, and
// the callers test for it before using the page.
std::optional<qv::pagegen::Page> pageFor(const QString& title, int page, int widthPx, int heightPx, int dpi) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    layout.widthPx = widthPx;
    layout.heightPx = heightPx;
    layout.fontPt = 10;
    layout.marginInch = 0.4;
    layout.lineCount = 6;
    // The seed depends on the title and page number alone, so rendering page 1 again for a
    // thumbnail gives the same picture as the page file, while the next page of a title gets
    // another seed. The sum may wrap in 32 bits, which does no harm to a seed.
    layout.seed = uint32_t(qHash(title) + uint32_t(page));
    // The first two lines are fixed, so that a page can be told by its title and number, such as
    // "Lease renewal" and "Page 1".
    layout.givenLines = {title.toStdString(), "Page " + std::to_string(page)};
    return qv::pagegen::render(layout);
}

// The page writer puts a JPEG into a file, but the PDF maker takes bytes, so the picture goes
// through a scratch file that is removed once read. An empty array means failure.
QByteArray jpegOf(const qv::pagegen::Page& page, const QString& scratch) {
    const std::string path = QFile::encodeName(scratch).toStdString();
    if (!qv::pagegen::writeJpeg(page, path)) return {};
    QFile in(scratch);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = in.readAll();
    in.close();
    QFile::remove(scratch);
    return data;
}

// The page at a quarter of its size, each pixel the mean of a 4 x 4 block: a thumbnail.
qv::pagegen::Page quarterOf(const qv::pagegen::Page& page) {
    qv::pagegen::Page small;
    // The division rounds down, so leftover columns and rows are dropped: 620 x 877 becomes 155 x
    // 219, and the last row of the page is not read. Every 4 x 4 block therefore lies inside the
    // page.
    small.width = page.width / 4;
    small.height = page.height / 4;
    // 75 dpi becomes 18; the lower bound keeps a page of less than 4 dpi from ending at 0.
    small.dpi = std::max(1, page.dpi / 4);
    small.grey.resize(size_t(small.width) * size_t(small.height));
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            int sum = 0;
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx)
                    sum += page.grey[size_t(y * 4 + dy) * size_t(page.width) + size_t(x * 4 + dx)];
            // Sixteen pixels of at most 255 add up to at most 4080, and 4080 / 16 is 255, so the
            // mean fits the byte.
            small.grey[size_t(y) * size_t(small.width) + size_t(x)] = uint8_t(sum / 16);
        }
    return small;
}

// Makes the parent folders first, since a thumbnail's folder or a new collection's folder may not
// be there yet.
bool writeJpegFile(const qv::pagegen::Page& page, const QString& path) {
    return QDir().mkpath(QFileInfo(path).path()) &&
           qv::pagegen::writeJpeg(page, QFile::encodeName(path).toStdString());
}

// A PDF of image pages as a scan writes it.
bool writePdf(const QString& path, const QString& title, int pages, bool ofThisSuite) {
    // At 75 dpi, 620 x 877 pixels are 595.2 x 841.92 points, about an A4 page. The rectangle
    // passed with each image is this size, so the picture fills the page.
    constexpr int kDpi = 75, kW = 620, kH = 877;
    QvPDFContextRef pdf = nullptr;
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &pdf) != 0) return false;
    bool ok = true;
    for (int p = 1; p <= pages && ok; ++p) {
        const auto page = pageFor(title, p, kW, kH, kDpi);
        // The scratch picture lies beside the PDF under one name for all pages; jpegOf() removes
        // it before the next page needs it.
        const QByteArray jpeg = page ? jpegOf(*page, path + QStringLiteral(".page.jpg")) : QByteArray();
        QvImageRef image =
            jpeg.isEmpty() ? nullptr : QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()));
        // A missing image makes ok false before the PDF maker is called. That also ends the loop,
        // so no later page is added after a failed one.
        ok = image && QvSvcPDFAddImageWithQuartz(pdf, image, nullptr, 10, kDpi, kDpi,
                                                 QvRect{0, 0, kW * 72.0 / kDpi, kH * 72.0 / kDpi}) == 0;
        if (image) QvImageRelease(image);
    }
    // The creator a scan of this suite names, by which the page viewer knows its own documents.
    if (ofThisSuite)
        ok =
            ok && QvSvcPDFSetPDFAttributeWithQuartz(pdf, "kCGPDFContextCreator", "Quvindra Zove #Raven") == 0;
    // The save stands before ok in the condition so that it runs even when a page failed. With the
    // operands swapped, a failed page would skip it and leave the context unsaved. The result is
    // true only if the pages, the attribute and the save all succeeded.
    return QvSvcPDFSavePDFWithQuartzStatus(&pdf, nullptr) == 0 && ok;
}

// Both the writing of the page files and the stored fileName come through here, so the two agree:
// "Lease renewal" with file type 1 gives "Lease_renewal.pdf".
QString fileNameOf(const Spec& s) {
    QString name = QString::fromLatin1(s.title);
    name.replace(u' ', u'_');
    return name + (s.fileType == 1 ? QStringLiteral(".pdf") : QStringLiteral(".jpg"));
}

} // namespace

std::unique_ptr<LibraryFixture> LibraryFixture::make(const QString& root, QString* error,
                                                     bool pdfsOfThisSuite) {
    // This changes the environment of the whole process and is not undone afterwards; programs
    // started later inherit it. tzset() makes the C library take up the new value at once.
    qputenv("TZ", kTimeZone);
    ::tzset();
    // The constructor is private, so std::make_unique cannot reach it. The early returns below
    // release the half-made library through this pointer.
    std::unique_ptr<LibraryFixture> library(new LibraryFixture);
    library->storePath_ = root + QStringLiteral("/Managed/QuvindraDazu.sqlite");
    library->libraryFolder_ = root + QStringLiteral("/Library/Fixture");
    if (!QDir().mkpath(library->libraryFolder_)) {
        fail(error, QStringLiteral("cannot make %1").arg(library->libraryFolder_));
        return nullptr;
    }
    // The page files first: the store then names files that are there.
    for (const Spec& s : specs()) {
        const QString path = library->libraryFolder_ + u'/' + fileNameOf(s);
        bool ok = false;
        if (s.fileType == 1) {
            ok = writePdf(path, QString::fromLatin1(s.title), s.pages, pdfsOfThisSuite);
        } else {
            // The size and resolution match those of the PDF pages, and the thumbnail step renders
            // with the same numbers.
            const auto page = pageFor(QString::fromLatin1(s.title), 1, 620, 877, 75);
            ok = page && writeJpegFile(*page, path);
        }
        if (!ok) {
            fail(error, QStringLiteral("cannot write the page file %1").arg(path));
            return nullptr;
        }
    }

    try {
        // Failure can come as an exception or as an empty pointer, and both end in a null library
        // with a message.
        library->stack_ = qv::db::DataStackManager::setUp(library->storePath_);
    } catch (const std::exception& e) {
        fail(error, QStringLiteral("cannot open the store: %1").arg(QString::fromUtf8(e.what())));
        return nullptr;
    }
    if (!library->stack_) {
        fail(error, QStringLiteral("cannot open the store"));
        return nullptr;
    }
    const QTimeZone zone(kTimeZone);
    std::vector<LibraryContent>& made = library->contents_;
    // The first function creates the objects and a record for each content; the second receives
    // what the save inserted. Object ids are taken in the second, so until then the records have
    // none.
    library->stack_->performAndWait(
        [&](qv::db::TransactionContext& t) {
            auto folder = t.create<qv::db::QVFolderMO>();
            folder->setValue("name", QStringLiteral("Fixture"));
            folder->setValue("folderType", 1);
            // addFolders(), addJpegCollection() and addContents() recognise the library's folder
            // by this URL text, so it must be built in the same way there, with the same second
            // argument.
            folder->setValue("indexPath", qv::db::fileURLForPath(library->libraryFolder_, true));
            for (const Spec& s : specs()) {
                auto content = t.create<qv::db::QVContentMO>(
                    *qv::db::entityNameFromRawValue(QString::fromLatin1(s.entity)));
                const QDateTime date(s.day, s.time, zone);
                content->setValue("title", QString::fromLatin1(s.title));
                content->setValue("fileName", fileNameOf(s));
                content->setValue("fileType", s.fileType);
                content->setValue("totalPages", s.pages);
                content->setValue("createDate", date);
                content->setValue("modifiedDate", date);
                content->setValue("processStatus", s.processStatus);
                content->setValue("isFavorite", s.favorite);
                content->setValue("isInTrash", s.trashed);
                // The old draft made on 26 March at 09:15 is thus trashed on 27 March at 09:15.
                if (s.trashed) content->setValue("trashedDate", date.addDays(1));
                content->setObject("contentFolder", folder);
                auto scan = t.create<qv::db::QVScanInfoMO>();
                scan->setValue("createDate", date);
                content->setObject("scanInfo", scan);

                LibraryContent record;
                // Nothing here sets contentId or docType; both are read back from the new object,
                // as is the place for the thumbnail.
                record.contentId = content->stringValue("contentId");
                record.title = QString::fromLatin1(s.title);
                record.entity = QString::fromLatin1(s.entity);
                record.docType = content->integerValue("docType");
                record.fileType = s.fileType;
                record.processStatus = s.processStatus;
                record.favorite = s.favorite;
                record.inTrash = s.trashed;
                record.createDate = date;
                record.fullPath = library->libraryFolder_ + u'/' + fileNameOf(s);
                record.thumbnail = qv::db::ContentProperties::thumbnail(*content).value_or(QString());
                record.pages = s.pages;
                made.push_back(record);
            }
        },
        [&](qv::db::TransactionContext&, const qv::db::SaveInfo& info) {
            for (const auto& [entity, objects] : info.inserted)
                for (const auto& o : objects) {
                    // The inserted objects include the folder and the scan records too. Matching
                    // on a content id that is not empty picks out the contents among them.
                    const QString id = o->value("contentId").toString();
                    for (LibraryContent& c : made)
                        if (!id.isEmpty() && c.contentId == id) c.objectId = o->stringObjectID();
                }
        });
    // Thumbnails come last because their places are known only once the contents exist. A record
    // without an object id or a place makes the whole call fail, since tests depend on both.
    for (const LibraryContent& c : made) {
        if (c.objectId.isEmpty() || c.thumbnail.isEmpty()) {
            fail(error, QStringLiteral("the store gave no id or thumbnail place for %1").arg(c.title));
            return nullptr;
        }
        const auto page = pageFor(c.title, 1, 620, 877, 75);
        if (!page || !writeJpegFile(quarterOf(*page), c.thumbnail)) {
            fail(error, QStringLiteral("cannot write the thumbnail %1").arg(c.thumbnail));
            return nullptr;
        }
    }
    return library;
}

std::unique_ptr<LibraryFixture> LibraryFixture::open(const QString& root, const QString& folder,
                                                     QString* error) {
    // The same zone as in make() is set, so that dates added later to the opened store mean the
    // same times.
    qputenv("TZ", kTimeZone);
    ::tzset();
    std::unique_ptr<LibraryFixture> library(new LibraryFixture);
    library->storePath_ = root + QStringLiteral("/Managed/QuvindraDazu.sqlite");
    library->libraryFolder_ = folder;
    // setUp() makes a store where there is none, as make() relies on. Without this test a wrong
    // root would give a new, empty store instead of an error.
    if (!QFileInfo::exists(library->storePath_)) {
        fail(error, QStringLiteral("there is no store at %1").arg(library->storePath_));
        return nullptr;
    }
    try {
        library->stack_ = qv::db::DataStackManager::setUp(library->storePath_);
    } catch (const std::exception& e) {
        fail(error, QStringLiteral("cannot open the store: %1").arg(QString::fromUtf8(e.what())));
        return nullptr;
    }
    if (!library->stack_) {
        fail(error, QStringLiteral("cannot open the store"));
        return nullptr;
    }
    return library;
}

// Returns copies in the order made. Straight after make() these are eight of the nine entries, the
// draft in the trash being left out.
std::vector<LibraryContent> LibraryFixture::listed() const {
    std::vector<LibraryContent> out;
    std::copy_if(contents_.begin(), contents_.end(), std::back_inserter(out),
                 [](const LibraryContent& c) { return !c.inTrash; });
    return out;
}

QStringList LibraryFixture::listedContentIds() const {
    QStringList ids;
    for (const LibraryContent& c : listed())
        ids << c.contentId;
    // Sorting lets a test compare the ids with those a program shows, whatever order the program
    // lists them in.
    ids.sort();
    return ids;
}

qint64 LibraryFixture::countWithSqlite(const QString& sql) const {
    QProcess sqlite;
    // A separate process reads the file itself, so the answer shows what has reached the store and
    // not what this process holds in memory. It opens the store read-only and cannot change it.
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), storePath_, sql});
    // A tool that cannot be started also makes waitForFinished() return false, so it gives -1 like
    // a timeout of 30 seconds or an SQL error.
    if (!sqlite.waitForFinished(30000) || sqlite.exitCode() != 0) return -1;
    bool ok = false;
    // The whole output must be one integer. An empty answer, a text or several rows do not convert
    // and give -1.
    const qint64 n = sqlite.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// Makes the folders on disk, stores them in one transaction and reads their ids in a second.
// Parents must stand before their children in the list, since a parent is looked up among the
// folders already stored or created earlier in the loop.
QMap<QString, QString> LibraryFixture::addFolders(const QStringList& paths, QString* error) {
    const auto urlOf = [this](const QString& below) {
        return qv::db::fileURLForPath(below.isEmpty() ? libraryFolder_ : libraryFolder_ + u'/' + below, true);
    };
    for (const QString& p : paths)
        if (!QDir().mkpath(libraryFolder_ + u'/' + p)) {
            fail(error, QStringLiteral("cannot make the folder %1").arg(p));
            return {};
        }
    QMap<QString, QString> ids;
    try {
        stack_->performAndWait([&](qv::db::TransactionContext& t) {
            // Starts with the folders already in the store, the library's own among them, so that
            // a new folder can hang below one made by an earlier call.
            QHash<QString, std::shared_ptr<qv::db::QVFolderMO>> byUrl;
            for (const auto& f :
                 t.fetchObjects<qv::db::QVFolderMO>(qv::db::FetchRequest::forClass<qv::db::QVFolderMO>()))
                byUrl.insert(f->indexPath().toString(), f);
            for (const QString& p : paths) {
                auto f = t.create<qv::db::QVFolderMO>();
                f->setValue("name", p.section(u'/', -1));
                f->setValue("indexPath", urlOf(p));
                f->setValue("folderId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
                f->setValue("folderType", 1);
                // For "A/B" the name is "B" and the parent is looked up under the URL of "A". For
                // "A" the parent path is empty, which urlOf() turns into the library's folder.
                f->setObject("parentFolder",
                             byUrl.value(urlOf(p.contains(u'/') ? p.section(u'/', 0, -2) : QString())));
                // Entered at once, so that a child later in the same list finds this folder before
                // the transaction is saved.
                byUrl.insert(urlOf(p), f);
            }
        });
        // The empty path stands for the library's own folder, whose id is thereby returned under
        // "".
        const QStringList named = QStringList(paths) << QString(); // and the library's folder
        stack_->performAndWait([&](qv::db::TransactionContext& t) {
            for (const auto& f :
                 t.fetchObjects<qv::db::QVFolderMO>(qv::db::FetchRequest::forClass<qv::db::QVFolderMO>()))
                for (const QString& p : named)
                    if (f->indexPath().toString() == urlOf(p)) ids.insert(p, f->stringObjectID());
        });
    } catch (const std::exception& e) {
        fail(error, QStringLiteral("cannot store the folders: %1").arg(QString::fromUtf8(e.what())));
        return {};
    }
    return ids;
}

std::optional<LibraryContent> LibraryFixture::addJpegCollection(const QString& title, int pages,
                                                                QString* error) {
    QString folderName = title;
    folderName.replace(u' ', u'_');
    const QString folder = libraryFolder_ + u'/' + folderName;
    // An existing folder is refused, so a second collection of the same title fails instead of
    // writing over the first one's pages. This test comes before anything is written.
    if (pages < 1 || folderName.isEmpty() || QFileInfo::exists(folder)) {
        fail(error, QStringLiteral("no collection of %1 pages can be made as %2").arg(pages).arg(folder));
        return std::nullopt;
    }
    LibraryContent record;
    for (int p = 1; p <= pages; ++p) {
        // The pages are named by number from 1, so three pages give 1.jpg, 2.jpg and 3.jpg.
        // Writing the first one also makes the folder.
        const QString file = folder + QStringLiteral("/%1.jpg").arg(p);
        const auto page = pageFor(title, p, 620, 877, 75);
        if (!page || !writeJpegFile(*page, file)) {
            fail(error, QStringLiteral("cannot write the page file %1").arg(file));
            return std::nullopt;
        }
        record.pageFiles << file;
    }
    const QTimeZone zone(kTimeZone);
    // 45 minutes after the latest entry of specs(), so the collection is newer than everything
    // make() stored. Collections share this one date.
    const QDateTime date(QDate(2026, 3, 29), QTime(4, 15), zone);
    QString objectId, contentId, thumbnail;
    qint64 docType = 0;
    try {
        stack_->performAndWait(
            [&](qv::db::TransactionContext& t) {
                std::shared_ptr<qv::db::QVFolderMO> library;
                for (const auto& f :
                     t.fetchObjects<qv::db::QVFolderMO>(qv::db::FetchRequest::forClass<qv::db::QVFolderMO>()))
                    if (f->indexPath().toString() == qv::db::fileURLForPath(libraryFolder_, true))
                        library = f;
                auto collection = t.create<qv::db::QVContentMO>(*qv::db::entityNameFromRawValue("Receipt"));
                collection->setValue("title", title);
                // The collection's fileName is the folder's name without an ending, while its
                // members carry the names of the page files.
                collection->setValue("fileName", folderName);
                collection->setValue("fileType", 3);
                collection->setValue("totalPages", pages);
                collection->setValue("createDate", date);
                collection->setValue("modifiedDate", date);
                collection->setValue("processStatus",
                                     QVContentProcessStatus::finished | QVContentProcessStatus::fromScan);
                collection->setObject("contentFolder", library);
                auto scan = t.create<qv::db::QVScanInfoMO>();
                scan->setValue("createDate", date);
                collection->setObject("scanInfo", scan);
                std::vector<qv::db::ObjectPtr> members;
                for (int p = 1; p <= pages; ++p) {
                    // A member gets neither a folder nor a scan record of its own; it belongs to
                    // the library through the collection's "documents".
                    auto member = t.create<qv::db::QVContentMO>(*qv::db::entityNameFromRawValue("Receipt"));
                    member->setValue("title", title);
                    member->setValue("fileName", QStringLiteral("%1.jpg").arg(p));
                    member->setValue("fileType", 2);
                    member->setValue("totalPages", 1);
                    member->setValue("pageNumber", p);
                    // The size is read from disk, which is why the page files are written before
                    // the transaction. pageFiles counts from 0 and the pages from 1.
                    member->setValue("fileSize", QFileInfo(record.pageFiles[p - 1]).size());
                    member->setValue("createDate", date);
                    member->setValue("modifiedDate", date);
                    members.push_back(member);
                }
                collection->setObjects("documents", members);
                contentId = collection->stringValue("contentId");
                docType = collection->integerValue("docType");
                thumbnail = qv::db::ContentProperties::thumbnail(*collection).value_or(QString());
            },
            [&](qv::db::TransactionContext&, const qv::db::SaveInfo& info) {
                // The save also inserted the members and the scan record, so the collection is
                // picked out by its content id.
                for (const auto& [entity, objects] : info.inserted)
                    for (const auto& o : objects)
                        if (!contentId.isEmpty() && o->value("contentId").toString() == contentId)
                            objectId = o->stringObjectID();
            });
    } catch (const std::exception& e) {
        fail(error, QStringLiteral("cannot store the collection: %1").arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
    const auto first = pageFor(title, 1, 620, 877, 75);
    // One message covers a missing id, a missing place and a thumbnail that cannot be rendered or
    // written.
    if (objectId.isEmpty() || thumbnail.isEmpty() || !first || !writeJpegFile(quarterOf(*first), thumbnail)) {
        fail(error, QStringLiteral("the store gave no id or thumbnail place for %1").arg(title));
        return std::nullopt;
    }
    // The record leaves fullPath empty and favorite and inTrash false, so the collection counts
    // among listed().
    record.objectId = objectId;
    record.contentId = contentId;
    record.title = title;
    record.entity = QStringLiteral("Receipt");
    record.docType = docType;
    record.fileType = 3;
    record.processStatus = QVContentProcessStatus::finished | QVContentProcessStatus::fromScan;
    record.createDate = date;
    record.thumbnail = thumbnail;
    record.pages = pages;
    // Added only after every step has succeeded, so a failed collection does not show up in
    // contents().
    contents_.push_back(record);
    return record;
}

namespace {

// A file at `to` with the bytes of `from`: a hard link, or a copy where the disk takes none.
bool linkOrCopy(const QString& from, const QString& to) {
    // Neither way replaces a file: link() fails when the target exists, and so does QFile::copy().
    // The result is then false.
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ||
           QFile::copy(from, to);
}

// The recognised text of the bulk content `n`: twelve ordinary words, a different line for each.
QString bulkText(int n) {
    static const char* const words[] = {"account", "budget",  "contract", "delivery", "estimate", "freight",
                                        "garden",  "harbour", "invoice",  "journal",  "kitchen",  "ledger",
                                        "meeting", "notice",  "order",    "payment",  "quarter",  "receipt",
                                        "salary",  "ticket",  "update",   "voucher",  "warranty", "yearly"};
    constexpr int kWords = int(sizeof words / sizeof *words);
    QStringList line;
    // The multiplier is odd, so different numbers start from different 32-bit seeds. The
    // arithmetic is unsigned and wraps by rule, so a number gives the same line in each run.
    uint32_t seed = uint32_t(n) * 2654435761u + 1u;
    for (int i = 0; i < 12; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The upper half of the seed chooses the word, because the low bits of such a generator
        // repeat after short periods. A word may occur more than once in a line.
        line << QLatin1String(words[(seed >> 16) % kWords]);
    }
    return line.join(u' ');
}

} // namespace

// Stores the contents first, then makes their files, then writes their texts, and a failure in a
// later step does not undo the earlier ones. Numbering starts at 1 in each call and linkOrCopy()
// refuses existing files, so a second call with a positive count ends with -1 while the first
// call's files are there.
qint64 LibraryFixture::addContents(int count, QString* error) {
    const auto failed = [error](const QString& message) {
        fail(error, message);
        return qint64(-1);
    };
    // Zero or a negative count adds nothing and gives the number of contents already there.
    if (count <= 0) return countWithSqlite(QStringLiteral("SELECT count(*) FROM Content;"));
    // One page file and one thumbnail, which every content's files are made from.
    const QString page = libraryFolder_ + QStringLiteral("/.stored-document-page.pdf");
    const QString picture = libraryFolder_ + QStringLiteral("/.stored-document-thumbnail.jpg");
    const auto first = pageFor(QStringLiteral("Stored document"), 1, 620, 877, 75);
    // The last argument keeps the suite's creator name out of the PDF, so these documents are not
    // marked as its own scans.
    if (!writePdf(page, QStringLiteral("Stored document"), 1, false) || !first ||
        !writeJpegFile(quarterOf(*first), picture))
        return failed(QStringLiteral("cannot write the page file %1").arg(page));
    const QTimeZone zone(kTimeZone);
    // Document 1 is dated 08:01 on 1 March 2025 and document 10000 06:40 on 8 March. A full year
    // holds 525,600 of them, which still lies before the earliest date in specs().
    const QDateTime start(QDate(2025, 3, 1), QTime(8, 0), zone);
    QStringList thumbnails, contentIds;
    try {
        stack_->performAndWait([&](qv::db::TransactionContext& t) {
            std::shared_ptr<qv::db::QVFolderMO> library;
            for (const auto& f :
                 t.fetchObjects<qv::db::QVFolderMO>(qv::db::FetchRequest::forClass<qv::db::QVFolderMO>()))
                if (f->indexPath().toString() == qv::db::fileURLForPath(libraryFolder_, true)) library = f;
            // An opened library may name a folder its store does not hold. The exception reaches
            // the catch below and becomes the message, before any content is created.
            if (!library) throw std::runtime_error("the store has no folder " + libraryFolder_.toStdString());
            for (int n = 1; n <= count; ++n) {
                auto content = t.create<qv::db::QVContentMO>(*qv::db::entityNameFromRawValue("Document"));
                const QDateTime date = start.addSecs(qint64(n) * 60);
                const QString title = QStringLiteral("Stored document %1").arg(n);
                content->setValue("title", title);
                content->setValue("fileName", QStringLiteral("Stored_document_%1.pdf").arg(n));
                content->setValue("fileType", 1);
                content->setValue("totalPages", 1);
                content->setValue("createDate", date);
                content->setValue("modifiedDate", date);
                content->setValue("processStatus",
                                  QVContentProcessStatus::finished | QVContentProcessStatus::fromImport);
                content->setObject("contentFolder", library);
                // The two lists grow together, so entry n - 1 of each belongs to document n; the
                // loops below rely on that.
                contentIds << content->stringValue("contentId");
                thumbnails << qv::db::ContentProperties::thumbnail(*content).value_or(QString());
            }
        });
    } catch (const std::exception& e) {
        return failed(QStringLiteral("cannot store the contents: %1").arg(QString::fromUtf8(e.what())));
    }
    for (int n = 1; n <= count; ++n) {
        const QString file = libraryFolder_ + QStringLiteral("/Stored_document_%1.pdf").arg(n);
        // The place came from the store layer during the transaction, which is why the files are
        // made after it. An empty place counts as a failure.
        const QString& thumbnail = thumbnails[n - 1];
        if (thumbnail.isEmpty() || !QDir().mkpath(QFileInfo(thumbnail).path()) || !linkOrCopy(page, file) ||
            !linkOrCopy(picture, thumbnail))
            return failed(QStringLiteral("cannot make the files of Stored document %1").arg(n));
    }
    // Removing these names does not harm the documents: a hard link keeps the data as long as one
    // name is left, and a copy has its own.
    QFile::remove(page);
    QFile::remove(picture);
    // The recognised texts, in the search assistant's tables as the registration engine keeps them,
    // read in one transaction by the sqlite3 tool.
    const QString assistant =
        QFileInfo(storePath_).path() + QStringLiteral("/../Assistant/QVAssistant.sqlite");
    // For a store at root/Managed the folder is root/Assistant. It is made here because sqlite3
    // creates a missing database file but not its folder.
    if (!QDir().mkpath(QFileInfo(assistant).path()))
        return failed(QStringLiteral("cannot make the folder of %1").arg(assistant));
    // The tables are created only if absent, so the script works on a new file and on one that
    // already has them. Without the surrounding transaction each insert would be committed by
    // itself, which is slow for thousands of rows.
    QByteArray sql =
        "BEGIN;CREATE TABLE IF NOT EXISTS LearningText(contentId TEXT PRIMARY KEY, text TEXT NOT "
        "NULL, languageCode INTEGER NOT NULL);CREATE TABLE IF NOT EXISTS MetaInfoText(contentId "
        "TEXT PRIMARY KEY, text TEXT NOT NULL, languageCode INTEGER NOT NULL);";
    for (int n = 1; n <= count; ++n)
        sql += "INSERT OR REPLACE INTO LearningText VALUES('" + contentIds[n - 1].toUtf8() + "','" +
               bulkText(n).toUtf8() + "',1);";
    sql += "COMMIT;";
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {QDir::cleanPath(assistant)});
    // The script goes in through standard input, as thousands of inserts could exceed the length a
    // command line may have.
    sqlite.write(sql);
    // Closing the input tells sqlite3 that the script is over. Otherwise it would wait for more
    // until the timeout of two minutes.
    sqlite.closeWriteChannel();
    if (!sqlite.waitForFinished(120000) || sqlite.exitStatus() != QProcess::NormalExit ||
        sqlite.exitCode() != 0)
        return failed(QStringLiteral("sqlite3 did not store the recognised texts: %1")
                          .arg(QString::fromUtf8(sqlite.readAllStandardError())));
    // Counts the whole store and not just the new documents: 100 added to the nine of make() give
    // 109.
    return countWithSqlite(QStringLiteral("SELECT count(*) FROM Content;"));
}

// Takes no error argument and catches nothing, so an exception from the store reaches the caller.
QMap<QString, QString> LibraryFixture::addLabels(const QStringList& names) {
    QMap<QString, QString> ids;
    stack_->performAndWait([&](qv::db::TransactionContext& t) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto label = t.create<qv::db::QVLabelMO>();
            label->setValue("name", names[i]);
            // The position in the list, from 0, becomes the sort index, which keeps the tags in
            // the given order.
            label->setValue("sortIndex", i);
        }
    });
    // The ids are read back by name in a second transaction, after the first has stored the tags.
    // The map holds one id a name, so of several tags with the same name the last one fetched
    // stays.
    stack_->performAndWait([&](qv::db::TransactionContext& t) {
        for (const auto& l :
             t.fetchObjects<qv::db::QVLabelMO>(qv::db::FetchRequest::forClass<qv::db::QVLabelMO>()))
            if (names.contains(l->value("name").toString()))
                ids.insert(l->value("name").toString(), l->stringObjectID());
    });
    return ids;
}

bool LibraryFixture::attachLabels(const QStringList& contentIds, const QStringList& names, QString* error) {
    QStringList objectIds;
    // The content ids are turned into object ids before the store is touched, so one unknown id
    // refuses the call with nothing changed. The bulk documents of addContents() are unknown here
    // too, as they are not in contents().
    for (const QString& id : contentIds) {
        const auto c = byContentId(id);
        if (!c) {
            fail(error, QStringLiteral("the fixture made no content %1").arg(id));
            return false;
        }
        objectIds << c->objectId;
    }
    QVariantList entries;
    // One entry a name, flagged as an insertion; the same entries then go to all the given
    // contents in a single update.
    for (const QString& name : names)
        entries << QVariantMap{
            {qv::db::QVItemAttributeKey::labelChangeFlag.key(), qlonglong(qv::db::ChangeFlag::insert)},
            {qv::db::QVItemAttributeKey::labelName.key(), name}};
    try {
        stack_->performAndWait([&](qv::db::TransactionContext& t) {
            qv::db::MetaInfo::updateMetaInfo(t, objectIds,
                                             QVariantMap{{qv::db::rawValue(qv::db::MetaInfoKind::label),
                                                          QVariantMap{{QStringLiteral("labels"), entries}}}});
        });
    } catch (const std::exception& e) {
        fail(error, QStringLiteral("the store refused the tags: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

// Returns a copy, so changing it does not alter the fixture's record. Contents in the trash are
// found as well.
std::optional<LibraryContent> LibraryFixture::byContentId(const QString& contentId) const {
    for (const LibraryContent& c : contents_)
        if (c.contentId == contentId) return c;
    return std::nullopt;
}

} // namespace qv::testing
