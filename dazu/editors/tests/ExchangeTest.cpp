/*
 * Exercises the exchange layer that turns content dictionaries into records, compares stored files
 * with managed results, checks contents before a hand-off and builds the dictionaries that
 * register an editor's result. Files are laid out under the home folder with the helpers at the
 * top, and modification times are set by hand so that comparisons by time are repeatable. Expected
 * failures are read as error kinds through kindOf. Several tests change one dictionary or folder
 * step by step, so the order of their statements matters: a later expectation relies on what
 * earlier lines wrote or removed.
 */
#include "dazu/editors/QVHDazuExchange.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace qvh;
using namespace QVHFileManager;

namespace qv::dazu {
namespace {

using Kind = QVHExchangeDataError::Kind;

// Creates the parent folder but not the last path component, so home("c1/scan.pdf") leaves c1 in
// place and no file. A test that needs the path itself as a folder has to make it.
QString home(const QString& rel) {
    const QString p = QDir::home().filePath(rel);
    QDir().mkpath(QFileInfo(p).path());
    return p;
}
// Replaces any earlier content, and the QFile destructor closes the file on return. Writing also
// stamps the current time, so setMTime has to come after it.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}
// Sets access and modification time to the same whole second, which lets tests order files as
// 1000, 2000 and 3000 without waiting.
void setMTime(const QString& path, time_t t) {
    struct utimbuf b {
        t, t
    };
    ::utime(path.toLocal8Bit().constData(), &b);
}

// The baseline dictionary of a valid content with two pages. Tests copy it and then override or
// remove single keys, so that one difference explains each outcome.
QVariantMap dazuContent(const QString& id, int fileType, const QString& path) {
    return {{"contentId", id},
            {"docType", 1},
            {"title", "Title " + id},
            {"createDate", QDateTime::fromSecsSinceEpoch(1000000, Qt::UTC)},
            {"modifiedDate", QDateTime::fromSecsSinceEpoch(2000000, Qt::UTC)},
            {"fileType", fileType},
            {"objectId", "x-qvstore://S/QVContent/p1"},
            {"totalPages", 2},
            {"fullPath", path}};
}

// Gives the kind of the exchange error that f throws, and Kind::unknown when f returns normally. A
// row expecting unknown therefore means that the check passed. Other exception types are not
// caught here and fail the test.
Kind kindOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const QVHExchangeDataError& e) {
        return e.kind();
    }
    return Kind::unknown;
}

TEST(Exchange, ContentRecordsFromContentDictionaries) {
    const QString pdf = home("c1/scan.pdf");
    write(pdf, "%PDF");
    QVariantMap d = dazuContent("C1", 1, pdf);
    // A bookmark path that leads nowhere must not keep the record from being built.
    d["bookmarkPath"] = "/nowhere.bookmark";
    auto c = QVHContentInfoFromDazu::initFromDazu(d);
    ASSERT_TRUE(c);
    EXPECT_EQ(pathOfURL(c->fileInfo()->fileURL()), pdf);
    // The dictionary has no size entry, and the record reports 0 although the file on disk holds
    // four bytes.
    EXPECT_EQ(c->fileInfo()->fileSize(), 0);
    EXPECT_EQ(c->fileInfo()->pageCount(), 2);
    EXPECT_EQ(pathOfURL(c->folderURL()), QFileInfo(pdf).path());
    EXPECT_EQ(c->saveType(), QVHSaveType::saveAs);

    QVariantMap other = d;
    // File type 4 maps to the type other, and the record is still built.
    other["fileType"] = 4;
    EXPECT_EQ(QVHContentInfoFromDazu::initFromDazu(other)->fileInfo()->fileType(), QVHFileType::other);
    QVariantMap zero = d;
    // Document type 0 is accepted while 5 gives an empty reference instead of an exception.
    zero["docType"] = 0;
    EXPECT_TRUE(QVHContentInfoFromDazu::initFromDazu(zero));
    QVariantMap five = d;
    five["docType"] = 5;
    EXPECT_FALSE(QVHContentInfoFromDazu::initFromDazu(five));
    QVariantMap noPathSub = d;
    // One sub-document without fullPath spoils the whole content. The record builder answers with
    // an empty reference, whereas subFileInfos, called directly, throws Kind::required.
    noPathSub["documents"] = QVariantList{QVariantMap{{"objectId", "p2"}}};
    EXPECT_FALSE(QVHContentInfoFromDazu::initFromDazu(noPathSub));
    EXPECT_EQ(kindOf([&] { QVHFileInfoFromDazu::subFileInfos(noPathSub["documents"].toList()); }),
              Kind::required);
    // The list builder drops the record it cannot build and keeps duplicates: three dictionaries
    // go in, the one with type 5 falls out, and the same content comes back twice.
    const auto list = QVHContentInfoFromDazu::contentInfos({d, five, d});
    EXPECT_EQ(list.size(), 2u);
}

// A stored PDF and its managed result that count as unchanged: both have five bytes, and the
// stored file (time 1000) is older than the result (time 2000). The texts differ, so the
// comparison rests on size and time, not on content.
struct ManagedContent {
    QString managed = home("managed/M1");
    QString file = home("store/M1/scan.pdf");
    QVariantMap dazu;
    ManagedContent() {
        write(managed + "/ResultFiles/result.pdf", "12345");
        write(file, "abcde");
        setMTime(file, 1000);
        setMTime(managed + "/ResultFiles/result.pdf", 2000);
        dazu = dazuContent("M1", 1, file);
        dazu["contentManagedPath"] = managed;
    }
};

TEST(Exchange, FileChangeCheckOfPdfAndJpeg) {
    {
        ManagedContent m;
        EXPECT_FALSE(QVHContentInfoFromDazu::checkFileChanged(m.dazu)); // same byte count, not newer
        // Still five bytes, but 3000 is later than the result's 2000, so time alone decides.
        setMTime(m.file, 3000);
        EXPECT_TRUE(QVHContentInfoFromDazu::checkFileChanged(m.dazu)); // edited after the scan
        setMTime(m.file, 1000);
        write(m.file, "abcdef");
        // Rewriting the file gave it the current time. Putting it back to 1000 leaves the size,
        // six bytes against five, as the sole difference.
        setMTime(m.file, 1000);
        EXPECT_TRUE(QVHContentInfoFromDazu::checkFileChanged(m.dazu));
        // Without a managed folder there is no result to compare with, and the content counts as
        // changed.
        QVariantMap noManaged = m.dazu;
        noManaged.remove("contentManagedPath");
        EXPECT_TRUE(QVHContentInfoFromDazu::checkFileChanged(noManaged));
        QVariantMap other = m.dazu;
        // Type 4 counts as changed even though the managed folder is present.
        other["fileType"] = 4;
        EXPECT_TRUE(QVHContentInfoFromDazu::checkFileChanged(other));
        // The next block uses the same M1 paths, and the ManagedContent constructor overwrites
        // files without clearing the folder.
        QDir(m.managed).removeRecursively();
    }
    {
        ManagedContent m;
        QFile::remove(m.managed + "/ResultFiles/result.pdf");
        QDir().mkpath(m.managed + "/ResultFiles/sub");
        // The hidden file has the same five bytes and a newer time than the stored one, so
        // counting it as a result would turn the answer to false.
        write(m.managed + "/ResultFiles/.hidden", "12345");
        EXPECT_TRUE(QVHContentInfoFromDazu::checkFileChanged(m.dazu)); // only a folder and a hidden file
        QDir(m.managed).removeRecursively();
    }
}

TEST(Exchange, FileChangeCheckOfJpegCollections) {
    const QString managed = home("managed/J1");
    QDir().mkpath(managed + "/ResultFiles");
    QVariantList documents;
    // Each page n gets a stored file, a newer result of equal size and an n.plist naming that
    // result. Page 1 lists it under "Book Image Info" and page 2 under "Cut Image Info", so both
    // keys are covered.
    for (int n = 1; n <= 2; ++n) {
        const QString page = home(QString("store/J1/%1.jpg").arg(n));
        const QString result = managed + QString("/r%1.jpg").arg(n);
        write(page, "jpeg");
        write(result, "jpeg");
        setMTime(page, 1000);
        setMTime(result, 2000);
        documents << QVariantMap{{"fullPath", page}};
        const char* key = n == 1 ? "Book Image Info" : "Cut Image Info";
        qv::plist::writePlist(managed + QString("/%1.plist").arg(n),
                              QVariantMap{{"Crop Mode", n == 1 ? 2 : 5},
                                          {key, QVariantList{QVariantMap{{"Result File Path", result}}}}},
                              qv::plist::Format::Xml);
    }
    QVariantMap d = dazuContent("J1", 3, QString());
    // A collection has no main file; its pages are found through documents.
    d.remove("fullPath");
    d["documents"] = documents;
    d["contentManagedPath"] = managed;
    EXPECT_FALSE(QVHContentInfoFromDazu::checkFileChanged(d));
    QVariantMap empty = d;
    // With no pages to compare, the answer is still false while the managed folders are there. The
    // same dictionary gives true further down, after ResultFiles is gone.
    empty["documents"] = QVariantList{};
    EXPECT_FALSE(QVHContentInfoFromDazu::checkFileChanged(empty));
    // Page 2 loses the list that leads to its result, which is enough to mark the whole collection
    // as changed.
    QFile::remove(managed + "/2.plist");
    EXPECT_TRUE(QVHContentInfoFromDazu::checkFileChanged(d));
    QDir(managed + "/ResultFiles").removeRecursively();
    EXPECT_TRUE(QVHContentInfoFromDazu::checkFileChanged(empty));
    // The operations follow the first per-page file's crop mode.
    EXPECT_EQ(QVHContentInfoFromDazu::qvOperations(d)->rawValue, qv::db::QVOperations::curveMend);
    // The rewritten list holds just the crop mode, which is all qvOperations needs. Mode 2 gave
    // curveMend, mode 5 gives two flags joined by OR, and mode 1 below gives no operations at all.
    qv::plist::writePlist(managed + "/1.plist", QVariantMap{{"Crop Mode", 5}}, qv::plist::Format::Xml);
    EXPECT_EQ(QVHContentInfoFromDazu::qvOperations(d)->rawValue,
              qv::db::QVOperations::removeFinger | qv::db::QVOperations::removeBgColor);
    qv::plist::writePlist(managed + "/1.plist", QVariantMap{{"Crop Mode", 1}}, qv::plist::Format::Xml);
    EXPECT_FALSE(QVHContentInfoFromDazu::qvOperations(d));
}

// ---- checks before a hand-off ----

QVHAppInfoRef editorApp() {
    return std::make_shared<QVHAppInfo>(QString("jp.co.quelt.Editor"),
                                        fileURLWithPath(QV_FAKE_EDITOR_PATH, false));
}

QVHSendInfoRef sendInfoOf(const QVariantList& contents, QVHAppInfoRef to = editorApp()) {
    auto s = QVHSendInfoEditing::makeSendInfo(contents, to);
    EXPECT_TRUE(s);
    return s;
}

TEST(Validation, MergePagesChecksEveryFile) {
    const QString pdf = home("v/scan.pdf");
    write(pdf, "%PDF");
    const QString dir = home("v/folder.pdf");
    QDir().mkpath(dir);
    // The name is printed with a failed expectation, since all rows share the same lines of the
    // loop.
    struct Row {
        const char* name;
        QVariantMap content;
        Kind kind;
    };
    // Both the type and the path are bad here. Expecting invalidValue fixes the order of the
    // checks: type first, then existence.
    QVariantMap type0 = dazuContent("V1", 4, "/missing.pdf");
    QVariantMap missing = dazuContent("V2", 1, home("v/missing.pdf"));
    // The folder's name ends in .pdf, yet a directory is reported as a path that does not exist.
    QVariantMap folder = dazuContent("V3", 1, dir);
    QVariantMap collection = dazuContent("V4", 3, QString());
    collection.remove("fullPath");
    collection["documents"] = QVariantList{QVariantMap{{"fullPath", pdf}}};
    QVariantMap good = dazuContent("V5", 1, pdf);
    const std::vector<Row> rows = {{"file type 0", type0, Kind::invalidValue},
                                   {"missing file", missing, Kind::pathNotExists},
                                   {"directory", folder, Kind::pathNotExists},
                                   {"collection without main URL", collection, Kind::unknown},
                                   {"readable file", good, Kind::unknown}};
    for (const Row& r : rows) {
        auto s = sendInfoOf({r.content});
        // Shows that makeSendInfo lets even the bad contents through, so the error below comes
        // from the validation.
        ASSERT_EQ(s->contents().size(), 1u) << r.name;
        EXPECT_EQ(kindOf([&] { QVHSendInfoEditing::validateForMergePages(*s); }), r.kind) << r.name;
        QVHSendInfoEditing::cleanTmpSaveFolder(*s);
    }
    // The file is good in both cases, so the application alone causes the error: first an empty
    // URL, then a path with nothing behind it.
    auto noApp = sendInfoOf({good}, std::make_shared<QVHAppInfo>(QString("jp.co.quelt.None"), QUrl()));
    EXPECT_EQ(kindOf([&] { QVHSendInfoEditing::validateEditJpegCollection(*noApp); }), Kind::appNotExists);
    auto gone =
        sendInfoOf({good}, std::make_shared<QVHAppInfo>(std::nullopt, fileURLWithPath("/no/editor", false)));
    EXPECT_EQ(kindOf([&] { QVHSendInfoEditing::validateForMergePages(*gone); }), Kind::appNotExists);
}

TEST(Validation, RawDataNeedsAPropertyListForBookAndBackgroundWork) {
    const QString pdf = home("r/scan.pdf");
    write(pdf, "%PDF");
    auto s = sendInfoOf({dazuContent("RW0001", 1, pdf)});
    // The folder is named after the content id, one level below its leading part: RW0001 lies in
    // RW/RW0001.
    const QString raw = *QVHSendInfoEditing::rawDataFolder("RW0001");
    EXPECT_TRUE(raw.endsWith("/Managed/Content/raw/RW/RW0001"));
    // Nothing has created the raw folder yet, which gives fileManager. The next write creates it,
    // and from then on the files inside decide.
    EXPECT_EQ(kindOf([&] { QVHSendInfoEditing::validateCurveMend(*s); }), Kind::fileManager);
    // The suffix is matched with its case: 1.PLIST does not count as a property list, 1.plist
    // does.
    write(raw + "/1.PLIST", "x");
    EXPECT_EQ(kindOf([&] { QVHSendInfoEditing::validateRemoveNewsBackgroundColor(*s); }),
              Kind::notSupportContents);
    write(raw + "/1.plist", "x");
    EXPECT_EQ(kindOf([&] { QVHSendInfoEditing::validateCurveMend(*s); }), Kind::unknown);
    // An id that would climb out of the raw data folder gets no path.
    EXPECT_FALSE(QVHSendInfoEditing::rawDataFolder("../x"));
}

TEST(Validation, RegisterDictionariesOfEditorResults) {
    const QString page1 = home("reg/1.jpg"), page2 = home("reg/2.jpg"), pdf = home("reg/a.pdf");
    write(page1, "j");
    write(page2, "j");
    write(pdf, "%PDF");
    auto s = sendInfoOf({dazuContent("SRC1", 1, pdf)});
    // Builds a file record in which id, type and path are the parts that vary; the numbers stay 0
    // and the date empty.
    const auto sub = [](std::optional<QString> id, QVHFileType t, const QString& path) {
        return QVHFileInfo::make(std::move(id), 0, 0, t, QDateTime(), fileURLWithPath(path, false), 0);
    };
    // The main file and the first page carry object ids and the second page has none. The two
    // dictionary builders below treat exactly this difference in their own ways.
    auto result = QVHContentInfo::make(
        "DST", QVHContentType::receipt, "Merged", QDateTime(), QDateTime(),
        fileURLWithPath(home("reg"), true),
        sub(QString("obj-main"), QVHFileType::jpegCollection, home("reg")),
        {sub(QString("obj-1"), QVHFileType::jpeg, page1), sub(std::nullopt, QVHFileType::jpeg, page2)},
        QVHSaveType::replace, QUrl(), std::nullopt);
    const QVariantMap merge = QVHSendInfoEditing::makeRegisterInfo(*s, *result);
    EXPECT_EQ(merge["SaveType"].toInt(), 1);
    EXPECT_EQ(merge["ContentType"].toInt(), 4);
    EXPECT_EQ(merge["WorkingPath"].toString(), pathOfURL(s->tempSaveFolder()));
    EXPECT_EQ(merge["SrcContents"].toList(), (QVariantList{QVariantMap{{"ContentID", "SRC1"}}}));
    const QVariantMap dst = merge["DstContent"].toMap();
    EXPECT_EQ(dst["Title"].toString(), "Merged");
    // After a merge the main file's object id is left out, while a page that has one keeps it
    // beside its type and URL.
    EXPECT_FALSE(dst["FileInfo"].toMap().contains("kFileObjectId"));
    const QVariantList mergedSubs = dst["SubDocuments"].toList();
    ASSERT_EQ(mergedSubs.size(), 2);
    EXPECT_EQ(mergedSubs[0].toMap(),
              (QVariantMap{{"FileType", 2}, {"FileURL", page1}, {"kFileObjectId", "obj-1"}}));

    // An edited collection keeps the main id. A page with an id is sent as that id alone, and a
    // page without one is sent as type and URL, so known pages are referenced and new ones are
    // described.
    const QVariantMap edit = QVHSendInfoEditing::makeJpegCollectionEditRegisterInfo(*s, *result);
    const QVariantMap editDst = edit["DstContent"].toMap();
    EXPECT_EQ(editDst["FileInfo"].toMap()["kFileObjectId"].toString(), "obj-main");
    const QVariantList editSubs = editDst["SubDocuments"].toList();
    ASSERT_EQ(editSubs.size(), 2);
    EXPECT_EQ(editSubs[0].toMap(), (QVariantMap{{"kFileObjectId", "obj-1"}}));
    EXPECT_EQ(editSubs[1].toMap(), (QVariantMap{{"FileType", 2}, {"FileURL", page2}}));

    // A PDF is not accepted as a sub-document of a merge result, even when the main file is a PDF
    // too.
    auto pdfSub = QVHContentInfo::make("DST", QVHContentType::document, "T", QDateTime(), QDateTime(), QUrl(),
                                       sub(std::nullopt, QVHFileType::pdf, pdf),
                                       {sub(std::nullopt, QVHFileType::pdf, pdf)}, QVHSaveType::replace,
                                       QUrl(), std::nullopt);
    try {
        QVHSendInfoEditing::makeRegisterInfo(*s, *pdfSub);
        ADD_FAILURE() << "no error";
    } catch (const QVHExchangeDataError& e) {
        EXPECT_EQ(e.kind(), Kind::required);
        EXPECT_TRUE(e.payload().toString().startsWith("The fileType is incorrect! ["));
        EXPECT_EQ(e.function(), "makeRegisterInfo(forMergeResult:)");
    }
    const QString folder = pathOfURL(s->tempSaveFolder());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The temporary folder must not be readable for the group or for others.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_TRUE(QVHSendInfoEditing::cleanTmpSaveFolder(*s));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QVHSendInfoEditing::cleanTmpSaveFolder(*s)); // nothing there
    // A folder outside the editors' work folder is never removed.
    auto outside = QVHSendInfo::make(QVHSendInfo::defaultFrom(), editorApp(), "id", {},
                                     fileURLWithPath(home("keep-me"), true));
    // The folder has to exist before the call, otherwise the refusal could not be told from having
    // nothing to remove.
    QDir().mkpath(home("keep-me"));
    EXPECT_FALSE(QVHSendInfoEditing::cleanTmpSaveFolder(*outside));
    EXPECT_TRUE(QFileInfo::exists(home("keep-me")));
}

} // namespace
} // namespace qv::dazu
