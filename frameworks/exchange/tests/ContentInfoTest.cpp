#include "QVHExchangeData/QVHContentInfo.h"

#include "TestUtil.h"

#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QTimeZone>

using namespace qvhtest;

namespace {

QDateTime at(qint64 msecs) {
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

QVHContentInfoRef fullRecord() {
    auto main =
        QVHFileInfo::make(QStringLiteral("x-qvstore://S/Content/p1"), 1234, 99, QVHFileType::jpegCollection,
                          at(1700000000250), qvh::fileURLWithPath(QStringLiteral("/store/c1"), false), 3);
    std::vector<QVHFileInfoRef> subs;
    for (int i = 1; i <= 2; ++i)
        subs.push_back(
            QVHFileInfo::make(QStringLiteral("x-qvstore://S/Page/p%1").arg(i), 1000 + i, 500 + i,
                              QVHFileType::jpeg, at(1700000000000 + i * 1500),
                              qvh::fileURLWithPath(QStringLiteral("/store/c1/%1.jpg").arg(i), false), 1));
    return QVHContentInfo::make(QStringLiteral("C-42"), QVHContentType::receipt, QStringLiteral("Tax 2024"),
                                at(1690000000700), at(1695000000300),
                                qvh::fileURLWithPath(QStringLiteral("/store/c1"), true), main, subs,
                                QVHSaveType::replace, qvh::fileURLWithPath(QStringLiteral("/tmp/hand"), true),
                                QStringLiteral("Src001"));
}

QDateTime wholeSecond(const QDateTime& d) {
    return at(d.toMSecsSinceEpoch() / 1000 * 1000);
}

} // namespace

TEST(QVHContentInfo, DictionaryReadingMapsWrongValuesToDefaults) {
    struct Case {
        const char* name;
        QVariantMap dict;
        bool refused;
        QVHContentType type;
        QVHSaveType save;
    };
    const QVariantMap base{{"ContentId", "A"}};
    auto with = [&](const char* key, QVariant v) {
        QVariantMap d = base;
        d.insert(QString::fromLatin1(key), v);
        return d;
    };
    const Case cases[] = {
        {"no id", QVariantMap{{"Title", "t"}}, true, {}, {}},
        {"numeric id", QVariantMap{{"ContentId", 5}}, true, {}, {}},
        {"empty id", QVariantMap{{"ContentId", ""}}, false, QVHContentType::unknown, QVHSaveType::saveAs},
        {"type 7", with("ContentType", 7), false, QVHContentType::unknown, QVHSaveType::saveAs},
        {"type 4", with("ContentType", 4), false, QVHContentType::receipt, QVHSaveType::saveAs},
        {"type as text", with("ContentType", "4"), false, QVHContentType::unknown, QVHSaveType::saveAs},
        {"save 0", with("SaveType", 0), false, QVHContentType::unknown, QVHSaveType::saveAs},
        {"save 1", with("SaveType", 1), false, QVHContentType::unknown, QVHSaveType::replace},
        {"save 3", with("SaveType", 3), false, QVHContentType::unknown, QVHSaveType::saveAs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVHContentInfoRef r = QVHContentInfo::fromDictionary(c.dict);
        if (c.refused) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->contentType(), c.type);
        EXPECT_EQ(r->saveType(), c.save);
    }

    // Wrong kinds under every other key read as absent, never fail.
    QVariantMap junk{{"ContentId", "B"},
                     {"Title", 3},
                     {"CreationDate", "today"},
                     {"FolderURL", 1},
                     {"FileInfo", "x"},
                     {"SubDocuments", "no"},
                     {"TmpSaveFolderURL", QVariantList{}},
                     {"UniqueDirName", 2.5}};
    const QVHContentInfoRef r = QVHContentInfo::fromDictionary(junk);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title(), QString());
    EXPECT_FALSE(r->creationDate().isValid());
    EXPECT_TRUE(r->folderURL().isEmpty());
    EXPECT_FALSE(r->fileInfo());
    EXPECT_TRUE(r->subDocuments().empty());
    EXPECT_TRUE(r->tmpSaveFolderURL().isEmpty());
    EXPECT_FALSE(r->uniqueDirName());

    // A mixed list is not a list of dictionaries.
    const QVHContentInfoRef mixed = QVHContentInfo::fromDictionary(
        {{"ContentId", "C"}, {"SubDocuments", QVariantList{QVariantMap{}, 4}}});
    ASSERT_TRUE(mixed);
    EXPECT_TRUE(mixed->subDocuments().empty());

    const QVHFileInfoRef f = QVHFileInfo::fromDictionary(
        {{"FileType", 4}, {"ObjectID", 3}, {"FileSize", "big"}, {"FileURL", "/a/b/"}, {"PageCount", 2}});
    EXPECT_EQ(f->fileType(), QVHFileType::other);
    EXPECT_FALSE(f->strObjectID());
    EXPECT_EQ(f->fileSize(), 0);
    EXPECT_EQ(f->pageCount(), 2);
    EXPECT_FALSE(qvh::urlIsDirectory(f->fileURL())); // always a file, also when the path names a folder
    EXPECT_EQ(qvh::pathOfURL(f->fileURL()), QStringLiteral("/a/b"));
}

TEST(QVHContentInfo, ContentFileRoundTripsEveryFieldToTheSecond) {
    const QString dir = tempDir();
    const QVHContentInfoRef original = fullRecord();
    const QUrl file = qvh::fileURLWithPath(dir + "/content.plist", false);
    ASSERT_TRUE(original->writeTo(file));

    const QVHContentInfoRef back = QVHContentInfo::initWithContentsOf(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->contentId(), original->contentId());
    EXPECT_EQ(back->contentType(), original->contentType());
    EXPECT_EQ(back->title(), original->title());
    EXPECT_EQ(back->saveType(), QVHSaveType::replace);
    // Dates keep their fraction of a second through the file.
    EXPECT_EQ(back->creationDate(), original->creationDate());
    EXPECT_EQ(back->modifiedDate(), original->modifiedDate());
    EXPECT_EQ(back->folderURL(), original->folderURL());
    EXPECT_TRUE(qvh::urlIsDirectory(back->folderURL()));
    EXPECT_EQ(back->tmpSaveFolderURL(), original->tmpSaveFolderURL());
    EXPECT_EQ(back->uniqueDirName(), original->uniqueDirName());
    ASSERT_TRUE(back->fileInfo());
    ASSERT_EQ(back->subDocuments().size(), 2u);
    std::vector<QVHFileInfoRef> all = {original->fileInfo(), original->subDocuments()[0],
                                       original->subDocuments()[1]};
    std::vector<QVHFileInfoRef> read = {back->fileInfo(), back->subDocuments()[0], back->subDocuments()[1]};
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i]->strObjectID(), all[i]->strObjectID());
        EXPECT_EQ(read[i]->fileURL(), all[i]->fileURL());
        EXPECT_EQ(read[i]->fileType(), all[i]->fileType());
        EXPECT_EQ(read[i]->fileSize(), all[i]->fileSize());
        EXPECT_EQ(read[i]->fileNumber(), all[i]->fileNumber());
        EXPECT_EQ(read[i]->pageCount(), all[i]->pageCount());
        EXPECT_EQ(read[i]->fileModifiedDate(), all[i]->fileModifiedDate());
    }

    // A record without the optional values writes none of their keys but an empty SubDocuments.
    const QVHContentInfoRef bare = content(QString());
    ASSERT_TRUE(bare->writeTo(file));
    const QVariantMap stored = qv::plist::readPlist(dir + "/content.plist").toMap();
    EXPECT_EQ(stored.keys(), (QStringList{"ContentId", "ContentType", "SaveType", "SubDocuments", "Title"}));
    EXPECT_EQ(stored.value("SubDocuments").toList().size(), 0);
    const QVHContentInfoRef bareBack = QVHContentInfo::initWithContentsOf(file);
    ASSERT_TRUE(bareBack);
    EXPECT_TRUE(*bareBack == *bare);
}

TEST(QVHContentInfo, ContentFileNeedsPlistExtension) {
    const QString dir = tempDir();
    const QVHContentInfoRef record = fullRecord();
    for (const char* name : {"a.PLIST", "a.xml", "plist", "a.plist.bak"}) {
        SCOPED_TRACE(name);
        const QUrl url = qvh::fileURLWithPath(dir + "/" + name, false);
        ASSERT_TRUE(record->writeTo(url));
        EXPECT_FALSE(QVHContentInfo::initWithContentsOf(url));
    }
    writeFile(dir + "/list.plist", qv::plist::toPlistData(QVariantList{1, 2}, qv::plist::Format::Xml));
    EXPECT_FALSE(QVHContentInfo::initWithContentsOf(qvh::fileURLWithPath(dir + "/list.plist", false)));
    writeFile(dir + "/junk.plist", "not a plist");
    EXPECT_FALSE(QVHContentInfo::initWithContentsOf(qvh::fileURLWithPath(dir + "/junk.plist", false)));
    EXPECT_FALSE(record->writeTo(qvh::fileURLWithPath(dir + "/missing/folder/content.plist", false)));
}

TEST(QVHContentInfo, DerivedPathsNeedBothPartsAndASafeName) {
    QVHContentInfoRef r = fullRecord();
    EXPECT_EQ(r->contentWorkingURL().toLocalFile(), QStringLiteral("/tmp/hand/Src001/"));
    EXPECT_EQ(r->contentFileURL().toLocalFile(), QStringLiteral("/tmp/hand/Src001/content.plist"));
    EXPECT_EQ(r->filesFolderURL().toLocalFile(), QStringLiteral("/tmp/hand/Src001/Files/"));
    EXPECT_EQ(r->tmpContentFileURL().toLocalFile(), QStringLiteral("/tmp/hand/Src001/content~.plist"));
    EXPECT_EQ(r->tmpFilesFolderURL().toLocalFile(), QStringLiteral("/tmp/hand/Src001/Files~/"));

    auto none = [](const QVHContentInfo& c) {
        return c.contentWorkingURL().isEmpty() && c.contentFileURL().isEmpty() &&
               c.filesFolderURL().isEmpty() && c.tmpContentFileURL().isEmpty() &&
               c.tmpFilesFolderURL().isEmpty();
    };
    for (const std::optional<QString>& name : {std::optional<QString>(), std::optional<QString>(".."),
                                               std::optional<QString>("../x"), std::optional<QString>("")}) {
        r->setUniqueDirName(name);
        EXPECT_TRUE(none(*r)) << name.value_or("(absent)").toStdString();
    }
    r->setUniqueDirName(QStringLiteral("Src001"));
    r->setTmpSaveFolderURL(QUrl());
    EXPECT_TRUE(none(*r));
}

TEST(QVHContentInfo, CopyIsDeep) {
    const QVHContentInfoRef original = fullRecord();
    const QVHContentInfoRef copy = original->copy();
    EXPECT_TRUE(*copy == *original);
    EXPECT_EQ(copy->modifiedDate(), original->modifiedDate());
    EXPECT_NE(copy->subDocuments()[0].get(), original->subDocuments()[0].get());
    EXPECT_NE(copy->fileInfo().get(), original->fileInfo().get());
    copy->subDocuments()[0]->setFileSize(7);
    copy->fileInfo()->setPageCount(9);
    EXPECT_EQ(original->subDocuments()[0]->fileSize(), 1001);
    EXPECT_EQ(original->fileInfo()->pageCount(), 3);
}

TEST(QVHContentInfo, ArchiveRoundTripsExactly) {
    const QVHContentInfoRef original = fullRecord();
    const QVHContentInfoRef back = QVHContentInfo::fromArchivedData(original->archivedData());
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *original); // dates keep their milliseconds here

    // An archive reads "SaveType" 0 as saveAs; a missing id refuses the record.
    QVariantMap form = original->encodeWithCoder();
    form.insert("SaveType", 0);
    const QVHContentInfoRef saveAs =
        QVHContentInfo::fromArchivedData(qv::plist::archiveRecord("QVHContentInfo", form));
    ASSERT_TRUE(saveAs);
    EXPECT_EQ(saveAs->saveType(), QVHSaveType::saveAs);
    form.remove("ContentId");
    EXPECT_FALSE(QVHContentInfo::fromArchivedData(qv::plist::archiveRecord("QVHContentInfo", form)));

    // A nested record of a type outside the framework's spoils the whole archive.
    QVariantMap foreign = original->encodeWithCoder();
    foreign.insert("FileInfo", qv::plist::archiveRecord("Shell", QVariantMap{{"cmd", "rm"}}));
    EXPECT_FALSE(QVHContentInfo::fromArchivedData(qv::plist::archiveRecord("QVHContentInfo", foreign)));
    // A string where a URL object belongs reads as absent.
    QVariantMap plain = original->encodeWithCoder();
    plain.insert("FolderURL", "/store/c1");
    const QVHContentInfoRef noFolder =
        QVHContentInfo::fromArchivedData(qv::plist::archiveRecord("QVHContentInfo", plain));
    ASSERT_TRUE(noFolder);
    EXPECT_TRUE(noFolder->folderURL().isEmpty());
}
