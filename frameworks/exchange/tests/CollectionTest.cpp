#include "QVHExchangeData/QVHCollection.h"

#include "TestUtil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

#include <sys/stat.h>

using namespace qvhtest;
using Kind = QVHExchangeDataError::Kind;
using Flag = QVHPageEntry::ChangeFlag;
using Status = QVHPageEntry::LoadImageStatus;

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "qvhtest";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = new QGuiApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QGuiApplication* app_ = nullptr;
};

::testing::Environment* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Sub-documents with distinct object ids and (optionally) real files in `dir`.
std::vector<QVHFileInfoRef> pages(int count, const QString& dir = QString()) {
    std::vector<QVHFileInfoRef> subs;
    for (int i = 1; i <= count; ++i) {
        const QString path =
            dir.isEmpty() ? QStringLiteral("/nowhere/%1.jpg").arg(i) : dir + QStringLiteral("/%1.jpg").arg(i);
        if (!dir.isEmpty()) writeJpeg(path, 40 + i, 30);
        subs.push_back(fileRecord(path, QStringLiteral("p%1").arg(i)));
    }
    return subs;
}

std::vector<qint64> numbers(const QVHCollection& c) {
    std::vector<qint64> n;
    for (const auto& e : c.pageEntries())
        n.push_back(e->pageNumber());
    return n;
}

} // namespace

TEST(QVHCollectionTest, NumbersPagesAndCreatesNewOnes) {
    auto c = QVHCollection::create(content(QString(), pages(3)));
    EXPECT_EQ(numbers(*c), (std::vector<qint64>{1, 2, 3}));
    for (const auto& e : c->pageEntries()) {
        EXPECT_EQ(e->changeFlag(), Flag::unchanged);
        EXPECT_TRUE(e->isSupport());
    }
    EXPECT_EQ(c->pageEntry(0)->representedOld().get(),
              c->content()->subDocuments()[0].get()); // shared, not copied
    EXPECT_EQ(c->maxPageIndex(), 3);
    EXPECT_FALSE(c->hasChangedPages());
    EXPECT_TRUE(c->isMultiImage());

    const auto added = c->createPageEntry(3, [](const QVHPageEntryRef& e) {
        e->representedNew()->setFileURL(qvh::fileURLWithPath("/new/4.jpg", false));
    });
    ASSERT_TRUE(added);
    EXPECT_EQ(added->pageNumber(), 4);
    EXPECT_EQ(added->changeFlag(), Flag::added);
    EXPECT_EQ(added->representedNew()->pageCount(), 1);
    EXPECT_FALSE(added->representedOld());
    EXPECT_TRUE(c->hasChangedPages());
    EXPECT_EQ(c->pageCount(), 3);
    EXPECT_EQ(c->pageEntryCount(), 4);

    EXPECT_FALSE(c->createPageEntry(5, {}));
    EXPECT_FALSE(c->createPageEntry(-1, {}));
    EXPECT_EQ(c->maxPageIndex(), 4);
    EXPECT_THROW(c->createPageEntry(0, [](const QVHPageEntryRef&) { throw std::runtime_error("no file"); }),
                 std::runtime_error);
    EXPECT_EQ(c->pageEntryCount(), 4);
    EXPECT_EQ(c->maxPageIndex(), 5);
    EXPECT_EQ(c->createPageEntry(0, {})->pageNumber(), 6);
    EXPECT_EQ(numbers(*c), (std::vector<qint64>{6, 1, 2, 3, 4}));

    EXPECT_EQ(c->allFilePaths(), (QVariantList{"/nowhere/1.jpg", "/nowhere/2.jpg", "/nowhere/3.jpg"}));
    EXPECT_EQ(QVHPageEntry::tmpSaveFileURL(12, qvh::fileURLWithPath("/w/Files~", true), "jpg").toLocalFile(),
              QStringLiteral("/w/Files~/12.jpg"));
    EXPECT_THROW(c->save(QUrl()), std::logic_error);
}

TEST(QVHCollectionTest, MovesRemovalsAndInsertionsKeepNumbersAndFlags) {
    auto c = QVHCollection::create(content(QString(), pages(4)));
    ASSERT_TRUE(c->move(0, 3));
    EXPECT_EQ(numbers(*c), (std::vector<qint64>{2, 3, 1, 4}));
    EXPECT_TRUE(c->hasChangedPages()); // seen through the object ids
    for (const auto& e : c->pageEntries())
        EXPECT_EQ(e->changeFlag(), Flag::unchanged);
    ASSERT_TRUE(c->move(2, 0));
    EXPECT_EQ(numbers(*c), (std::vector<qint64>{1, 2, 3, 4}));
    EXPECT_FALSE(c->hasChangedPages());
    ASSERT_TRUE(c->move(1, 4));
    EXPECT_EQ(numbers(*c), (std::vector<qint64>{1, 3, 4, 2}));
    EXPECT_FALSE(c->move(1, 5));
    EXPECT_FALSE(c->move(4, 0));
    EXPECT_FALSE(c->move(-1, 0));
    ASSERT_TRUE(c->move(3, 1));

    const QVHPageEntryRef second = c->pageEntry(1);
    const QVHPageEntryRef removed =
        c->remove(QVHPageEntry::make(second->pageNumber(), nullptr, Flag::unchanged));
    EXPECT_EQ(removed.get(), second.get()); // the listed entry, found by number
    EXPECT_EQ(removed->changeFlag(), Flag::removed);
    EXPECT_TRUE(c->hasChangedPages());
    EXPECT_FALSE(c->remove(removed)); // no longer listed
    EXPECT_EQ(c->pageEntryCount(), 3);

    // Undo: back at its place, the flag comes from its files.
    EXPECT_FALSE(c->insert(removed, 5));
    ASSERT_TRUE(c->insert(removed, 1));
    EXPECT_EQ(removed->changeFlag(), Flag::unchanged);
    EXPECT_FALSE(c->hasChangedPages());

    // Page numbers identify entries: a second entry with a listed number is refused.
    EXPECT_FALSE(c->insert(QVHPageEntry::make(2, fileRecord("/x.jpg"), Flag::unchanged), 0));
    EXPECT_FALSE(c->insert(QVHPageEntry::make(9, nullptr, Flag::unchanged), 0)); // neither file
    auto replaced = c->remove(c->pageEntry(0));
    replaced->setRepresentedNew(fileRecord("/edited.jpg"));
    ASSERT_TRUE(c->insert(replaced, 0));
    EXPECT_EQ(replaced->changeFlag(), Flag::modified);

    EXPECT_EQ(c->pageEntries(std::set<qint64>{3, 0, 7}).size(), 2u);
    EXPECT_EQ(c->pageEntries(std::set<qint64>{3, 0, 7})[0].get(), c->pageEntry(0).get());
    EXPECT_EQ(c->indexes({c->pageEntry(2), QVHPageEntry::make(77, nullptr, Flag::added)}),
              (std::set<qint64>{2}));
    EXPECT_EQ(c->index(c->pageEntry(3)), 3);
}

TEST(QVHCollectionTest, SupportChecksOfJpegPages) {
    auto empty = QVHCollection::create(content(QString()));
    try {
        empty->isSupport();
        FAIL() << "no error";
    } catch (const QVHExchangeDataError& e) {
        EXPECT_EQ(e.kind(), Kind::notSupportContents);
        EXPECT_EQ(e.function(), QStringLiteral("_isSupport()"));
    }

    const QString store = tempDir("store");
    auto jpeg = QVHJpegCollection::create(content(QString(), pages(2, store)));
    EXPECT_NO_THROW(jpeg->isSupport());
    QFile::remove(store + "/1.jpg");
    EXPECT_NO_THROW(jpeg->isSupport());
    EXPECT_FALSE(jpeg->pageEntry(0)->isSupport());
    EXPECT_TRUE(jpeg->pageEntry(1)->isSupport());
    writeJpeg(store + "/2.jpg", 10, 10); // rewritten
    EXPECT_THROW(jpeg->isSupportPage(jpeg->pageEntry(1)), QVHExchangeDataError);
    EXPECT_THROW(jpeg->isSupport(), QVHExchangeDataError);
    EXPECT_THROW(jpeg->isSupportPage(QVHPageEntry::make(9, nullptr, Flag::unchanged)), QVHExchangeDataError);
}

TEST(QVHCollectionTest, TemporarySaveFolderIsTheWorkingFolderFilesTilde) {
    EXPECT_TRUE(QVHCollection::create(content(QString()))->tmpSaveDirURL().isEmpty());
    const QString save = tempDir();
    auto noName = content(save);
    EXPECT_TRUE(QVHCollection::create(noName)->tmpSaveDirURL().isEmpty());
    ASSERT_TRUE(QVHContentInfo::createDummyFileFor(*noName));
    const QUrl dir = QVHCollection::create(noName)->tmpSaveDirURL();
    EXPECT_EQ(qvh::pathOfURL(dir), save + "/Src001/Files~");
    EXPECT_TRUE(QFileInfo(save + "/Src001/Files~").isDir());
}

TEST(QVHCollectionTest, ThumbnailsLoadOnceInTheBackground) {
    const QString store = tempDir("thumbs");
    writeJpeg(store + "/wide.jpg", 800, 400);
    auto subs = std::vector<QVHFileInfoRef>{fileRecord(store + "/wide.jpg"), fileRecord(store + "/wide.jpg")};
    auto c = QVHCollection::create(content(QString(), subs));
    const auto withoutFile =
        c->createPageEntry(2, [](const QVHPageEntryRef& e) { e->setRepresentedNew(nullptr); });

    std::vector<std::pair<qint64, std::optional<qint64>>> calls;
    auto record = [&](const QVHPageEntryRef& e, std::optional<qint64> at) {
        calls.push_back({e->pageNumber(), at});
    };
    c->loadImage(c->pageEntry(0), 256, record);
    c->loadImage(c->pageEntry(0), 256, record); // already loading: no second call
    c->loadImage(withoutFile, 256, record);
    const QVHPageEntryRef leaving = c->pageEntry(1);
    c->loadImage(leaving, 256, record);
    c->remove(leaving); // before the result arrives on the main thread
    ASSERT_TRUE(spinUntil([&] { return calls.size() >= 3; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 3u);

    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls[0], (std::pair<qint64, std::optional<qint64>>{1, 0}));
    EXPECT_EQ(calls[1], (std::pair<qint64, std::optional<qint64>>{2, std::nullopt}));
    EXPECT_EQ(calls[2].first, 3);
    EXPECT_EQ(c->pageEntry(0)->loadImageStatus(), Status::success);
    EXPECT_EQ(c->pageEntry(0)->thumbnail().size(), QSize(256, 128));
    EXPECT_EQ(withoutFile->loadImageStatus(), Status::failure);
    EXPECT_TRUE(withoutFile->thumbnail().isNull());

    c->loadImage(withoutFile, 256, record); // a failure is not retried
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.size(), 3u);
}

// ---- Saving a JPEG collection ----
namespace {

struct JpegHandover {
    QString save;
    QString store;
    QVHContentInfoRef source;
    std::shared_ptr<QVHJpegCollection> collection;

    JpegHandover() {
        save = tempDir("hand");
        store = tempDir("store");
        source = content(save, pages(2, store));
        source->setFileInfo(QVHFileInfo::make(QStringLiteral("c"), 0, 0, QVHFileType::jpegCollection,
                                              QDateTime(), qvh::fileURLWithPath(store, false), 2));
        source->setCreationDate(QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC));
        source->setModifiedDate(QDateTime::fromSecsSinceEpoch(1650000000, Qt::UTC));
        EXPECT_TRUE(QVHContentInfo::createDummyFileFor(*source));
        collection = QVHJpegCollection::create(source);
    }
    // An added page whose file the editor copied into "Files~".
    QVHPageEntryRef addPage(qint64 at) {
        return collection->createPageEntry(at, [&](const QVHPageEntryRef& e) {
            const QUrl file = QVHPageEntry::tmpSaveFileURL(e->pageNumber(), collection->tmpSaveDirURL(),
                                                           QStringLiteral("jpg"));
            writeJpeg(file.toLocalFile(), 20, 20, Qt::red);
            e->representedNew()->setFileURL(file);
            e->representedNew()->setFileType(QVHFileType::jpeg);
            e->representedNew()->refresh();
        });
    }
    QUrl destination(const QString& title) const { return QUrl::fromLocalFile(save + "/Results/" + title); }
    QString results() const { return save + "/Results"; }
};

// Size and file number match the file (the content file keeps dates only to the second).
bool sameFile(const QVHFileInfo& f) {
    struct stat st {};
    if (::stat(QFile::encodeName(qvh::pathOfURL(f.fileURL())).constData(), &st) != 0) return false;
    return f.fileSize() == qint64(st.st_size) && f.fileNumber() == qint64(st.st_ino) &&
           f.fileModifiedDate().toSecsSinceEpoch() == st.st_mtim.tv_sec;
}

QVHExchangeDataError saveError(JpegHandover& h, const QString& title, qint64 options) {
    try {
        h.collection->contentFileUrlBySave(h.destination(title), QVHSaveOptions{options});
    } catch (const QVHExchangeDataError& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return QVHExchangeDataError(Kind::unknown, {}, {}, {}, 0);
}

struct FreeSpace {
    explicit FreeSpace(QVHPageEntry::FreeSpaceQuery q) { QVHPageEntry::setFreeSpaceQuery(std::move(q)); }
    ~FreeSpace() { QVHPageEntry::setFreeSpaceQuery({}); }
};

} // namespace

TEST(QVHJpegCollectionSave, WithoutCopyingKeepsHandedOutFiles) {
    JpegHandover h;
    h.addPage(2);
    const std::vector<qint64> before = numbers(*h.collection);
    const QUrl url = h.collection->contentFileUrlBySave(h.destination("Minutes"),
                                                        QVHSaveOptions{QVHSaveOptions::contentInfo});
    EXPECT_EQ(url.toLocalFile(), h.results() + "/content.plist");

    const QVHContentInfoRef result = QVHContentInfo::initWithContentsOf(url);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->title(), QStringLiteral("Minutes"));
    EXPECT_EQ(result->contentId(), QStringLiteral("C-1"));
    EXPECT_EQ(result->modifiedDate(), h.source->modifiedDate());
    EXPECT_EQ(result->uniqueDirName(), QStringLiteral("Results"));
    ASSERT_TRUE(result->fileInfo());
    EXPECT_EQ(result->fileInfo()->pageCount(), 3);
    ASSERT_EQ(result->subDocuments().size(), 3u);
    EXPECT_EQ(qvh::pathOfURL(result->subDocuments()[0]->fileURL()), h.store + "/1.jpg");
    EXPECT_EQ(qvh::pathOfURL(result->subDocuments()[1]->fileURL()), h.store + "/2.jpg");
    EXPECT_EQ(qvh::pathOfURL(result->subDocuments()[2]->fileURL()), h.results() + "/Files/3.jpg");
    EXPECT_TRUE(QFileInfo::exists(h.results() + "/Files/3.jpg"));
    EXPECT_TRUE(sameFile(*result->subDocuments()[2]));

    // The collection is as it was, and can be saved again.
    EXPECT_EQ(numbers(*h.collection), before);
    EXPECT_EQ(h.collection->pageEntry(2)->changeFlag(), Flag::added);
    EXPECT_EQ(h.collection->maxPageIndex(), 3);
}

TEST(QVHJpegCollectionSave, CopyingTakesEveryPageIntoTheResult) {
    JpegHandover h;
    h.collection->remove(h.collection->pageEntry(0));
    h.addPage(0);
    ASSERT_TRUE(h.collection->move(1, 0)); // page 2, then the new page 3
    const QUrl url =
        h.collection->contentFileUrlBySave(h.destination("Scan.jpg"), QVHSaveOptions{QVHSaveOptions::all});
    const QVHContentInfoRef result = QVHContentInfo::initWithContentsOf(url);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->title(), QStringLiteral("Scan"));
    ASSERT_EQ(result->subDocuments().size(), 2u);
    EXPECT_EQ(qvh::pathOfURL(result->subDocuments()[0]->fileURL()), h.results() + "/Files/2.jpg");
    EXPECT_EQ(qvh::pathOfURL(result->subDocuments()[1]->fileURL()), h.results() + "/Files/3.jpg");
    EXPECT_EQ(readFile(h.results() + "/Files/2.jpg"), readFile(h.store + "/2.jpg"));
    EXPECT_TRUE(sameFile(*result->subDocuments()[0])); // refreshed from the copies
    EXPECT_TRUE(sameFile(*result->subDocuments()[1]));
    EXPECT_TRUE(QFileInfo::exists(h.store + "/2.jpg")); // the original stays
}

TEST(QVHJpegCollectionSave, FreeSpaceMarginIsExact) {
    const quint64 margin = 512 * 1024;
    {
        SCOPED_TRACE("without copying");
        JpegHandover h;
        FreeSpace space([&](const QString&, int*) { return std::optional<quint64>(margin - 1); });
        const QVHExchangeDataError e = saveError(h, "Minutes", QVHSaveOptions::contentInfo);
        EXPECT_EQ(e.kind(), Kind::diskNoFreeCapacity);
        EXPECT_EQ(e.payload().toList().value(1).toULongLong(), margin);
        EXPECT_FALSE(QFileInfo::exists(h.results()));
    }
    {
        JpegHandover h;
        FreeSpace space([&](const QString&, int*) { return std::optional<quint64>(margin); });
        EXPECT_NO_THROW(h.collection->contentFileUrlBySave(h.destination("Minutes"), QVHSaveOptions{1}));
    }
    {
        SCOPED_TRACE("copying counts the unchanged pages");
        JpegHandover h;
        h.addPage(2); // not counted: it is already in the working folder
        const quint64 pagesSize =
            quint64(QFileInfo(h.store + "/1.jpg").size() + QFileInfo(h.store + "/2.jpg").size());
        quint64 free = margin + pagesSize - 1;
        QString asked;
        FreeSpace space([&](const QString& path, int*) {
            asked = path;
            return std::optional<quint64>(free);
        });
        EXPECT_EQ(saveError(h, "Minutes", QVHSaveOptions::all).kind(), Kind::diskNoFreeCapacity);
        EXPECT_FALSE(
            QFileInfo::exists(qvh::pathOfURL(h.source->tmpFilesFolderURL()) + "/1.jpg")); // nothing copied
        EXPECT_TRUE(asked.startsWith(h.save));
        free = margin + pagesSize;
        EXPECT_NO_THROW(h.collection->contentFileUrlBySave(h.destination("Minutes"), QVHSaveOptions{3}));
    }
    {
        SCOPED_TRACE("the volume cannot be asked");
        JpegHandover h;
        FreeSpace space([](const QString&, int* err) {
            *err = EIO;
            return std::optional<quint64>();
        });
        EXPECT_EQ(saveError(h, "Minutes", 1).kind(), Kind::fileManager);
    }
    {
        JpegHandover h;
        FreeSpace space([](const QString&, int* err) {
            *err = 0;
            return std::optional<quint64>();
        });
        EXPECT_EQ(saveError(h, "Minutes", 1).kind(), Kind::diskNoFreeCapacity);
    }
}

TEST(QVHJpegCollectionSave, Failures) {
    {
        SCOPED_TRACE("no pages");
        JpegHandover h;
        h.collection->remove(h.collection->pageEntry(0));
        h.collection->remove(h.collection->pageEntry(0));
        const QVHExchangeDataError e = saveError(h, "Minutes", 3);
        EXPECT_EQ(e.kind(), Kind::param);
        EXPECT_EQ(e.payload().toString(), QStringLiteral("No PageEntries!"));
        EXPECT_EQ(e.file(), QStringLiteral("QVHJpegCollection+Save"));
        EXPECT_FALSE(QFileInfo::exists(qvh::pathOfURL(h.source->tmpFilesFolderURL())));
    }
    {
        SCOPED_TRACE("a handed-out file is gone");
        JpegHandover h;
        QFile::remove(h.store + "/2.jpg");
        const QVHExchangeDataError e = saveError(h, "Minutes", 3);
        EXPECT_EQ(e.kind(), Kind::param);
        EXPECT_EQ(e.payload().toMap().value("pageNumber").toLongLong(), 2);
    }
    {
        SCOPED_TRACE("a copy fails");
        JpegHandover h;
        QDir().mkpath(qvh::pathOfURL(h.source->tmpFilesFolderURL()) + "/2.jpg"); // a folder in the way
        EXPECT_EQ(saveError(h, "Minutes", 3).kind(), Kind::fileManager);
        EXPECT_FALSE(QFileInfo::exists(h.results()));
    }
    {
        SCOPED_TRACE("no working folder");
        JpegHandover h;
        h.source->setUniqueDirName(std::nullopt);
        const QVHExchangeDataError e = saveError(h, "Minutes", 1);
        EXPECT_EQ(e.kind(), Kind::param);
        EXPECT_EQ(e.payload().toString(), QStringLiteral("Not strSaveFolderURL!"));
    }
    {
        SCOPED_TRACE("a title that leads out of the hand-over folder");
        JpegHandover h;
        writeFile(h.save + "/Files/keep.txt", "x");
        EXPECT_EQ(saveError(h, "../x", 1).kind(), Kind::invalidValue);
        EXPECT_TRUE(QFileInfo::exists(h.save + "/Files/keep.txt"));
        EXPECT_EQ(saveError(h, "..", 1).kind(), Kind::invalidValue);
    }
    {
        SCOPED_TRACE("a page without any file");
        JpegHandover h;
        h.collection->pageEntry(0)->setRepresentedOld(nullptr);
        EXPECT_EQ(saveError(h, "Minutes", 1).kind(), Kind::unknown);
        EXPECT_EQ(saveError(h, "Minutes", 3).kind(), Kind::param);
    }
}
