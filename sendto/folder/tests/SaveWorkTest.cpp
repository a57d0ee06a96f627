// The folder window's save work on real files: the result dictionary, the backups and the roll-back
// of a save that fails at any disk change, the name clashes and the export's outside paths.
#include "sendto/folder/STFRecords.h"
#include "sendto/folder/STFSaveWork.h"

#include "qv/fs/FaultHooks.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv::sendto::folder;

namespace {

QString tempDir(const char* name) {
    return QString::fromStdString(qv::testing::makeTempDir(name));
}

// ASSERT_TRUE leaves only this helper when the file cannot be opened; the calling test is marked
// failed but goes on. The file closes at the end of the scope, which puts the data on disk before
// the caller reads it back.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The marker keeps a file that cannot be opened distinct from an empty one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An export of three documents in `folder`: a.pdf (one file), b (two JPEG pages), c.pdf.
struct Export {
    // Builds the state a save starts from, in an order that matters: the files and the plist are
    // written first, then the plist's path is handed to files, and work gets its records for each
    // document from the old contents. Each file holds its own name as data, so a test can tell
    // whether the right bytes came back.
    explicit Export(bool notRegistered = false) {
        folder = tempDir("export");
        const QStringList names{QStringLiteral("a.pdf"), QStringLiteral("b1.jpg"), QStringLiteral("b2.jpg"),
                                QStringLiteral("c.pdf")};
        for (const QString& n : names)
            writeFile(QDir(folder).filePath(n), n.toUtf8());
        auto file = [this](const char* n) {
            return QVariantMap{{QStringLiteral("FilePath"), QDir(folder).filePath(QLatin1String(n))}};
        };
        const QVariantList data{
            QVariantMap{{"Title", "A"},
                        {"DocType", 1},
                        {"FileCount", 1},
                        {"FileDataArray", QVariantList{file("a.pdf")}}},
            QVariantMap{{"Title", "B"},
                        {"DocType", 4},
                        {"FileCount", 2},
                        {"FileDataArray", QVariantList{file("b1.jpg"), file("b2.jpg")}}},
            QVariantMap{{"Title", "C"},
                        {"DocType", 1},
                        {"FileCount", 1},
                        {"FileDataArray", QVariantList{file("c.pdf")}}},
        };
        QVariantMap result{
            {"CONTENTS", QVariantMap{{"ContentsCount", 3}, {"ContentsData", data}}},
            {"INFO", QVariantMap{{"ProfileID", "P1"}, {"ScannerName", "Falcon"}, {"ConnectMode", 2}}},
        };
        if (notRegistered) result.insert(QStringLiteral("NOTREGISTERTOHOME"), 1);
        plist = QDir(folder).filePath(QStringLiteral("ExportResult.plist"));
        // A fatal assertion cannot stand in a constructor, so a failed write is reported and the
        // set-up goes on.
        EXPECT_TRUE(qv::plist::writePlist(plist, result, qv::plist::Format::Xml));
        files.setOldContentsInfo({plist});
        work.setAcceptedFolders({folder});
        const QVariantMap old = files.getOldContentsInfo();
        // Content keys count from 1, while filesEditInfo is a list from 0: document 2 is
        // contentKey(2) and index 1.
        for (int d = 1; d <= 3; ++d)
            work.initFilesEditInfo(old.value(contentKey(d)).toMap());
    }
    // Returns a copy; a change to it takes effect only through setContent.
    QVariantMap content(int d) { return files.getContentsInfo().value(contentKey(d)).toMap(); }
    void setContent(int d, const QVariantMap& c) { files.contentsInfo()->insert(contentKey(d), c); }
    QString path(const char* n) const { return QDir(folder).filePath(QLatin1String(n)); }
    // Page 1 of document 1 turned (an edited copy in `copies`), page 2 of document 2 removed,
    // document 3 renamed.
    QString editAll() {
        // The edited copy has the exported file's name, and the save puts its content in that
        // file's place. The export folder stays untouched here, so a snapshot taken after editAll
        // still shows the original files.
        const QString copies = tempDir("copies");
        writeFile(QDir(copies).filePath(QStringLiteral("a.pdf")), "turned a");
        QVariantMap records = work.filesEditInfo()[0].toMap();
        for (auto it = records.begin(); it != records.end(); ++it) {
            // toMap gives a copy, so the record is put back into records, and records into the
            // list below; without either step the turn would be lost.
            QVariantMap r = it.value().toMap();
            r.insert(QStringLiteral("FileEditedInfo"),
                     QVariantMap{{QStringLiteral("RotateInfo"),
                                  QVariantMap{{QStringLiteral("1"), QStringLiteral("90")}}}});
            it.value() = r;
        }
        work.filesEditInfo()[0] = records;
        QVariantMap b = content(2);
        QVariantList bFiles = b.value(QStringLiteral("FileDataArray")).toList();
        bFiles.removeLast();
        b.insert(QStringLiteral("FileDataArray"), bFiles);
        b.insert(QStringLiteral("FileCount"), 1);
        setContent(2, b);
        QVariantMap c = content(3);
        c.insert(QStringLiteral("Title"), QStringLiteral("Renamed"));
        setContent(3, c);
        return copies;
    }
    // Hidden files are included because the backups start with a dot; otherwise a leftover backup
    // would not show in a comparison.
    QMap<QString, QByteArray> snapshot() const {
        QMap<QString, QByteArray> all;
        for (const QString& n : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            all.insert(n, readFile(QDir(folder).filePath(n)));
        return all;
    }
    QString folder;
    QString plist;
    STFFiles files;
    STFSaveWork work;
};

} // namespace

TEST(FolderSaveWork, ResultDictionaryAndReplacedFiles) {
    Export e;
    const QString copies = e.editAll();
    // The folder argument comes back as SavePath and the last argument as IsOpenSaveFolder. The
    // turned file is reported under ModifyPaths and the removed page under DelPaths, with their
    // full paths in the export folder.
    ASSERT_EQ(e.work.SaveDirSaveLauncherResult(copies, e.files.getContentsInfo(),
                                               e.files.getOldContentsInfo(), QStringLiteral("/saved/here"),
                                               false, 1),
              0);
    const QVariantMap contents = e.work.GetDirSaveLauncherResult().value(QStringLiteral("CONTENTS")).toMap();
    EXPECT_EQ(contents.value(QStringLiteral("ContentsCount")).toInt(), 3);
    EXPECT_EQ(contents.value(QStringLiteral("IsOpenSaveFolder")).toInt(), 1);
    const QVariantList data = contents.value(QStringLiteral("ContentsData")).toList();
    ASSERT_EQ(data.size(), 3);
    const QVariantMap a = data[0].toMap(), b = data[1].toMap(), c = data[2].toMap();
    EXPECT_EQ(a.value("ModifyPaths").toStringList(), QStringList{e.path("a.pdf")});
    EXPECT_TRUE(a.value("RotateFlag").toBool());
    EXPECT_EQ(b.value("DelPaths").toStringList(), QStringList{e.path("b2.jpg")});
    EXPECT_FALSE(b.value("RotateFlag").toBool());
    EXPECT_EQ(c.value("Title").toString(), QStringLiteral("Renamed"));
    EXPECT_EQ(c.value("SavePath").toString(), QStringLiteral("/saved/here"));
    EXPECT_FALSE(c.contains("FilePath")); // registered mode
    EXPECT_EQ(readFile(e.path("a.pdf")), "turned a");
    EXPECT_FALSE(QFileInfo::exists(e.path("b2.jpg")));
    EXPECT_EQ(e.work.deletedPaths(), QStringList{e.path("b2.jpg")});
    // The engine confirmed: no backup is left behind.
    EXPECT_TRUE(e.work.deleteTempFile());
    for (const QString& n : e.snapshot().keys())
        EXPECT_FALSE(n.startsWith(u'.')) << n.toStdString();
}

// A save that fails at any one of its disk changes puts every exported file back, with no backup or
// staging file left.
TEST(FolderSaveWork, FailureAtEveryDiskChangeLeavesEveryFileAsBefore) {
    // The first pass lets the save succeed and only counts its disk changes; the second runs it
    // once per change and makes that one fail with EIO. The plan is set after editAll in both
    // passes, so that change n means the same step in each.
    uint64_t changes = 0;
    {
        Export e;
        const QString copies = e.editAll();
        qv::fs::faults::setPlan({qv::fs::faults::Action::None});
        ASSERT_EQ(e.work.SaveDirSaveLauncherResult(copies, e.files.getContentsInfo(),
                                                   e.files.getOldContentsInfo(), e.folder, false, 1),
                  0);
        changes = qv::fs::faults::changeCount();
        qv::fs::faults::reset();
    }
    // Without a lower bound, a count of zero would skip the loop and the test would pass with
    // nothing tried.
    ASSERT_GE(changes, 5u);
    for (uint64_t n = 1; n <= changes; ++n) {
        Export e;
        const QString copies = e.editAll();
        const auto before = e.snapshot();
        qv::fs::faults::setPlan({qv::fs::faults::Action::Fail, n, EIO});
        EXPECT_EQ(e.work.SaveDirSaveLauncherResult(copies, e.files.getContentsInfo(),
                                                   e.files.getOldContentsInfo(), e.folder, false, 1),
                  -2)
            << "change " << n;
        // The plan is lifted before the roll-back, so that restoring the files is not itself made
        // to fail.
        qv::fs::faults::reset();
        e.work.callBackTempFile();
        EXPECT_EQ(e.snapshot(), before) << "change " << n;
    }
}

TEST(FolderSaveWork, RemovedDocumentLeavesAnEmptyEntryAndItsFilesGo) {
    Export e;
    QVariantMap contents = e.files.getContentsInfo();
    // The window renumbers the contents after a removal: document 2 is gone.
    contents.insert(contentKey(2), contents.value(contentKey(3)));
    contents.remove(contentKey(3));
    contents.insert(QStringLiteral("ContentsCount"), 2);
    // The edit records follow the numbering of the contents, so the entry of document 2 goes too.
    // Index 1 then holds the records of the old document 3, which now has key 2.
    e.work.filesEditInfo().removeAt(1);
    ASSERT_EQ(e.work.SaveDirSaveLauncherResult(tempDir("copies"), contents, e.files.getOldContentsInfo(),
                                               e.folder, false, 0),
              0);
    const QVariantList data = e.work.GetDirSaveLauncherResult()
                                  .value(QStringLiteral("CONTENTS"))
                                  .toMap()
                                  .value(QStringLiteral("ContentsData"))
                                  .toList();
    // The result keeps the export's three positions although only two documents remain; the empty
    // map at index 1 marks the removed one.
    ASSERT_EQ(data.size(), 3);
    EXPECT_TRUE(data[1].toMap().isEmpty());
    EXPECT_EQ(e.work.deletedPaths(), (QStringList{e.path("b1.jpg"), e.path("b2.jpg")}));
    // A backup stands beside its original, with ".~tmp" put before the name. The roll-back
    // restores the file and takes the backup away.
    EXPECT_TRUE(QFileInfo::exists(e.path(".~tmpb1.jpg")));
    e.work.callBackTempFile();
    EXPECT_EQ(readFile(e.path("b2.jpg")), "b2.jpg");
    EXPECT_FALSE(QFileInfo::exists(e.path(".~tmpb1.jpg")));
}

TEST(FolderSaveWork, NameClashesByLetterCaseOfTheFolder) {
    Export e(true);
    QVariantMap a = e.content(1), c = e.content(3);
    a.insert(QStringLiteral("Title"), QStringLiteral("A"));
    c.insert(QStringLiteral("Title"), QStringLiteral("a"));
    e.setContent(1, a);
    e.setContent(3, c);
    const QString save = tempDir("save");
    // Titles A and a give A.pdf and a.pdf, which are one file where letter case does not count.
    // The first document's name is reported, and an empty string means no clash.
    const struct {
        bool sensitive;
        const char* clash;
    } cases[] = {{false, "A.pdf"}, {true, ""}};
    for (const auto& k : cases) {
        caseSensitivityProbe() = [&](const QString&) { return k.sensitive; };
        EXPECT_EQ(isFileNameSameExist(e.files.getContentsInfo(), save), QLatin1String(k.clash))
            << k.sensitive;
    }
    // The probe now says that case matters, yet a clash is reported below, so a missing folder
    // overrides its answer.
    caseSensitivityProbe() = [](const QString&) { return true; };
    // A folder that does not exist compares without case.
    EXPECT_EQ(isFileNameSameExist(e.files.getContentsInfo(), save + QStringLiteral("/none")),
              QStringLiteral("A.pdf"));
    // The real probes on this (case-sensitive) folder leave nothing behind.
    caseSensitivityProbe() = nullptr;
    EXPECT_TRUE(folderIsCaseSensitive(save));
    EXPECT_TRUE(folderTakesNewFiles(save));
    // On Linux, /proc takes no new files even from root, so this holds whichever user runs the
    // test.
    EXPECT_FALSE(folderTakesNewFiles(QStringLiteral("/proc")));
    EXPECT_TRUE(QDir(save).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(FolderSaveWork, ExistingNamesAndMissingOrOutsideFiles) {
    Export e(true);
    const QString save = tempDir("save");
    writeFile(QDir(save).filePath(QStringLiteral("a.pdf")), "old");
    writeFile(QDir(save).filePath(QStringLiteral("c.pdf")), "old");
    // In this mode the titles come from the file names, so documents 1 and 3 would be saved as
    // a.pdf and c.pdf, which the folder already holds.
    EXPECT_EQ(getExistFileNameInSaveFolder(e.files.getContentsInfo(), save),
              (QStringList{QStringLiteral("a.pdf"), QStringLiteral("c.pdf")}));
    // A document already lying in the save folder under its own name is no clash; document 2, named
    // after its last page, would overwrite that page.
    EXPECT_EQ(getExistFileNameInSaveFolder(e.files.getContentsInfo(), e.folder), QStringList{"b2.jpg"});

    EXPECT_EQ(firstMissingFile(e.files.getContentsInfo(), {e.folder}), QString());
    // Outside the export's folder, a link, a folder: refused as if missing.
    const QString outside = tempDir("outside");
    writeFile(QDir(outside).filePath(QStringLiteral("x.pdf")), "x");
    QFile::link(QDir(outside).filePath(QStringLiteral("x.pdf")), e.path("link.pdf"));
    QDir(e.folder).mkdir(QStringLiteral("dir.pdf"));
    // The link and the folder lie inside the export, and the last path begins there but climbs out
    // through its dot-dot parts, so a matching path prefix is not enough. The path comes back as
    // given, not cleaned up.
    for (const QString& bad : {QDir(outside).filePath(QStringLiteral("x.pdf")), e.path("link.pdf"),
                               e.path("dir.pdf"), e.path("../export/../x.pdf")}) {
        QVariantMap c = e.content(3);
        c.insert(QStringLiteral("FileDataArray"),
                 QVariantList{QVariantMap{{QStringLiteral("FilePath"), bad}}});
        e.setContent(3, c);
        EXPECT_EQ(firstMissingFile(e.files.getContentsInfo(), {e.folder}), bad) << bad.toStdString();
    }
    QFile::remove(e.path("a.pdf"));
    // Document 3 still holds the last refused path, so getting a.pdf shows that the first miss in
    // document order is returned.
    EXPECT_EQ(firstMissingFile(e.files.getContentsInfo(), {e.folder}), e.path("a.pdf"));
}

TEST(FolderSaveWork, NotRegisteredTitlesFromFileNamesAndDisplayNames) {
    Export e(true);
    // The plist's title "B" gives way to the last page's file name without its suffix: b2.jpg
    // gives b2.
    EXPECT_EQ(e.files.getOldContentsInfo().value(contentKey(2)).toMap().value("Title").toString(),
              QStringLiteral("b2"));
    const QVariantMap c = e.content(1);
    EXPECT_EQ(c.value("ContentID").toInt(), 1);
    // 36 characters is the length of a UUID as text without braces: 32 digits and 4 hyphens.
    EXPECT_EQ(c.value("FileDataArray").toList()[0].toMap().value("FileID").toString().size(), 36);
    EXPECT_EQ(editFileCreator(qv::plist::readPlist(e.plist).toMap()),
              QStringLiteral("Quvindra Zove #Falcon (W)"));
}
