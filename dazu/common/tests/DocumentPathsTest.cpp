// The home folder and its trash from the home settings of a private home, the file checks over an
// injected mount table and access check, the size texts, and the reveal against a fake file manager
// on the private bus.
#include "ErrorsTestSupport.h"

#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/state/QVFolder.h"
#include "dazu/state/QVFolderDataManager.h"

#include "qv/bookmark/Bookmark.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/volumes/Volumes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using namespace qv::dazu;
using errors_test::drain;
using qv::testing::waitUntil;

// The desktop's file manager as the reveal reaches it.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // One entry per call received, holding that call's URIs, so the size counts calls and not
    // files.
    QList<QStringList> calls;
public Q_SLOTS:
    // The slot's name and its two parameters have to match the D-Bus method, since the object is
    // registered with its slots exported. The second argument is ignored.
    void ShowItems(const QStringList& uris, const QString&) { calls << uris; }
};

namespace {

// Replaces the whole settings file, so nothing from an earlier call in the same test survives. The
// plist is written beside the target and then moved in; the old file has to go first because
// QFile::rename does not overwrite an existing one.
void writeHomeSettings(const QVariant& root) {
    const QString path = qv::Defaults(QLatin1String(kHomeSettingsSuite)).filePath();
    QDir().mkpath(QFileInfo(path).path());
    qv::plist::writePlist(path + QStringLiteral(".new"), root, qv::plist::Format::Xml);
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".new"), path);
}

// Wraps the given keys in the Common and Folder levels under which the root folder settings are
// stored.
QVariantMap folderSettings(const QVariantMap& folder) {
    return {{QStringLiteral("Common"), QVariantMap{{QStringLiteral("Folder"), folder}}}};
}

void selectSidebar(int type) {
    qv::Defaults::standard()->setValue(QStringLiteral("SidebarSelectedItem"),
                                       QVariantMap{{QStringLiteral("SelectedItemType"), qint64(type)}});
}

// Swaps the process-wide mount table and user name hooks for fixed values around each test, and
// puts the saved ones back afterwards.
class DocumentPaths : public errors_test::AlertFixture {
protected:
    void SetUp() override {
        AlertFixture::SetUp();
        standardMounts = qv::volumes::mountInfoReader();
        standardUser = qv::volumes::userNameProvider();
        // The lambda reads the member at call time, so a test can append a line to mountInfo
        // midway and the next check sees it.
        qv::volumes::mountInfoReader() = [this] { return mountInfo; };
        qv::volumes::userNameProvider() = [] { return std::string("ann"); };
        // Saved but not replaced here: a test that needs another access check installs its own,
        // and TearDown restores this one.
        standardAccess = qv::volumes::accessCheck();
    }
    void TearDown() override {
        // The injected reader reads this fixture: later tests must not reach it.
        qv::volumes::mountInfoReader() = standardMounts;
        qv::volumes::userNameProvider() = standardUser;
        qv::volumes::accessCheck() = standardAccess;
        // Recorded roots outlive a test, so one left behind could make a later test treat its path
        // as a volume.
        qv::volumes::clearRecordedVolumeRoots();
        qv::Defaults::standard()->remove(QStringLiteral("SidebarSelectedItem"));
        QFile::remove(qv::Defaults(QLatin1String(kHomeSettingsSuite)).filePath());
        AlertFixture::TearDown();
    }
    std::function<bool(const std::string&, int)> standardAccess;
    std::function<std::string()> standardMounts;
    std::function<std::string()> standardUser;
    // One line in the format of Linux mountinfo: mount 22 with parent 1, an ext4 root at /. With
    // this table alone, nothing under /media counts as mounted.
    std::string mountInfo = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
};

} // namespace

TEST_F(DocumentPaths, RootFolderAndTrashPaths) {
    // The stored root is the prefix of each trash path expected below.
    writeHomeSettings(folderSettings({{"RootFolder", "/home/a/Docs"}, {"RootFolderType", qint64(1)}}));
    EXPECT_EQ(getRootFolder(), QStringLiteral("/home/a/Docs"));
    EXPECT_EQ(getRootFolderType(), 1);
    selectSidebar(kFolderTypeTrash);
    struct Case {
        // The path supplies the file name and the id supplies the folders: the first two
        // characters of the id, then the whole id. AB12CD gives AB/AB12CD, while the one-character
        // id A gives A/A.
        QString path, id, expected;
    } cases[] = {
        {"/x/y/Scan.pdf", "AB12CD", "/home/a/Docs/.Trash/AB/AB12CD/Scan.pdf"},
        {"/x/y/Scan.pdf", "A", "/home/a/Docs/.Trash/A/A/Scan.pdf"},
        {"", "AB12CD", ""},
        {"/x/y/Scan.pdf", "", "/x/y/Scan.pdf"},
        // Ids that would leave the trash are refused.
        {"/x/y/Scan.pdf", "..", "/x/y/Scan.pdf"},
        {"/x/y/Scan.pdf", "a/b", "/x/y/Scan.pdf"},
        {"/x/y/Scan.pdf", QString(QChar(0)), "/x/y/Scan.pdf"},
    };
    // An empty path stays empty, and an id that is empty, dots, holds a slash or is a null
    // character returns the path unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(getTrushfilePath(c.path, c.id), c.expected) << c.id.toStdString();
    // Takes a bare file name instead of a path, but builds the same trash location.
    EXPECT_EQ(getTrushfilePathForfilename("Scan.pdf", "AB12CD"),
              QStringLiteral("/home/a/Docs/.Trash/AB/AB12CD/Scan.pdf"));
    // A name that climbs out of its folder yields no value. There is no original path to fall back
    // on here, unlike in getTrushfilePath.
    EXPECT_FALSE(getTrushfilePathForfilename("../Scan.pdf", "AB12CD"));

    // With type 3 selected instead of the trash, the same good id no longer leads into the trash:
    // one function returns its input, the other no value.
    selectSidebar(3);
    EXPECT_EQ(getTrushfilePath("/x/y/Scan.pdf", "AB12CD"), QStringLiteral("/x/y/Scan.pdf"));
    EXPECT_FALSE(getTrushfilePathForfilename("Scan.pdf", "AB12CD"));
}

TEST_F(DocumentPaths, RootFolderDefaultsAndType) {
    // A stored type of 5 is not accepted and reads as -1, the same result as a missing key.
    writeHomeSettings(folderSettings({{"RootFolderType", qint64(5)}}));
    EXPECT_EQ(getRootFolderType(), -1);
    // Common without a Folder entry: the root falls back to the default under the home directory
    // and the type to -1.
    writeHomeSettings(QVariantMap{{QStringLiteral("Common"), QVariantMap{}}});
    EXPECT_EQ(getRootFolder(), QDir::homePath() + QStringLiteral("/Documents/Quvindra Zove folder"));
    EXPECT_EQ(getRootFolderType(), -1);
    // The leading tilde is expanded to the home directory. Type 0 is a real value and must stay
    // distinct from the -1 for unknown.
    writeHomeSettings(folderSettings({{"RootFolder", "~/Scans"}, {"RootFolderType", qint64(0)}}));
    EXPECT_EQ(getRootFolder(), QDir::homePath() + QStringLiteral("/Scans"));
    EXPECT_EQ(getRootFolderType(), 0);
    // Sidebar folder types for the search.
    QVFolderDataManager& manager = QVFolderDataManager::shared();
    for (const auto& [id, type] :
         {std::pair{"f1", 1}, std::pair{"f2", 2}, std::pair{"f3", 3}, std::pair{"f9", 9}}) {
        auto node = std::make_shared<ThreadSafeNSMutableDictionary>(
            QVariantMap{{QVSidebarItemKey::type, qint64(type)}});
        // The table belongs to the shared manager and is guarded by its lock. The guard ends with
        // each pass, so the lock is free again before adjustFolderType is called.
        std::lock_guard lock(manager.lock);
        manager.dicFolderMap.insert(QLatin1String(id), node);
    }
    // Stored types 1 and 2 map to 0, and 3 maps to 1. An unmapped type such as 9 and an id not in
    // the table both give -1.
    EXPECT_EQ(adjustFolderType("f1"), 0);
    EXPECT_EQ(adjustFolderType("f2"), 0);
    EXPECT_EQ(adjustFolderType("f3"), 1);
    EXPECT_EQ(adjustFolderType("f9"), -1);
    EXPECT_EQ(adjustFolderType("none"), -1);
    // The manager is shared by the whole process, so the nodes added above would otherwise stay
    // for later tests.
    manager.clearTables();
}

TEST_F(DocumentPaths, FileChecksAndCutOffVolumes) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.pdf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(isPathExists(file));
    EXPECT_FALSE(isPathExists(dir.filePath(QStringLiteral("gone.pdf"))));
    EXPECT_TRUE(isFolderPathExists(dir.path()));
    // Readable but not writable (CI runs as root: the check is the injected one): still exists, and
    // nothing is written into it.
    qv::volumes::accessCheck() = [](const std::string&, int mode) { return !(mode & W_OK); };
    EXPECT_TRUE(isFolderPathExists(dir.path()));
    EXPECT_TRUE(isPathExists(file));
    // Hidden entries are listed too, so a dot file left by a write probe would raise the count
    // above the single a.pdf.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);

    // A user volume that is not mounted: cut off, and not gone for deletion.
    const QString onVolume = QStringLiteral("/media/ann/NAS/docs/a.pdf");
    EXPECT_TRUE(isFilePathVolumeCut(onVolume));
    EXPECT_FALSE(isFilePathNotExistForContentDel(onVolume));
    // The volume mounted (the test folder plays its root) with the file deleted: the reverse.
    qv::volumes::recordVolumeRoot(dir.path().toStdString());
    // Adds mount 50 as a child of the root mount 22, with the test folder as its mount point. From
    // here on the recorded volume root counts as mounted.
    mountInfo += "50 22 0:40 / " + dir.path().toStdString() + " rw - cifs //server/share rw\n";
    const QString deleted = dir.filePath(QStringLiteral("docs/deleted.pdf"));
    // The docs folder does not exist either; a mounted volume root is enough for the path not to
    // be cut off.
    EXPECT_FALSE(isFilePathVolumeCut(deleted));
    EXPECT_TRUE(isFilePathNotExistForContentDel(deleted));
    // Not below a volume: gone when unreadable.
    EXPECT_TRUE(isFilePathNotExistForContentDel(QStringLiteral("/no/such/a.pdf")));
    EXPECT_FALSE(isFilePathNotExistForContentDel(file));
    // One component: a path error, never "gone".
    EXPECT_FALSE(isFilePathNotExistForContentDel(QStringLiteral("a.pdf")));
}

// The same checks on a real mount: the test's own mount namespace, where /mnt is a private tmpfs and
// the volume another one mounted and unmounted under it (as root; elsewhere the test is skipped).
TEST_F(DocumentPaths, CutOffVolumeOnARealMountInAPrivateNamespace) {
    // Running the command also covers a root user who may not create namespaces, as in some
    // containers, and a system without unshare; both give a nonzero result and skip the test.
    if (::geteuid() != 0 || QProcess::execute(QStringLiteral("unshare"), {"-m", "true"}) != 0)
        GTEST_SKIP() << "needs root and a private mount namespace";
    // The helper program has to be in the same directory as the test program.
    const QString child =
        QCoreApplication::applicationDirPath() + QStringLiteral("/qvdazucommon_filechecks_child");
    // With set -e a failed mount ends the script at once with an error. The helper's path arrives
    // as $0, because sh -c takes the first argument after the script as that name.
    const QString script = QStringLiteral(R"(set -e
mount -t tmpfs qvtest /mnt
mkdir /mnt/vol
mount -t tmpfs qvvol /mnt/vol
mkdir /mnt/vol/docs
echo x > /mnt/vol/docs/a.pdf
"$0" volume-steps /mnt/vol/docs/a.pdf
)");
    QProcess p;
    // The mounts live in the namespace made by -m, so they vanish with its last process and never
    // touch the host's /mnt.
    p.start(QStringLiteral("unshare"), {"-m", "sh", "-c", script, child});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Checked before the output, so that a failed mount or helper shows its error text rather than
    // a puzzling mismatch.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Mounted with the file; cut off (its folder still there) and not gone; mounted again without it.
    EXPECT_EQ(out, QStringLiteral("cut=0 gone=0\ncut=1 gone=0\ncut=0 gone=1\n"));
}

TEST_F(DocumentPaths, SizeTextsInEnglish) {
    // The locale is passed in explicitly, so the expected separators do not depend on the
    // machine's settings.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Units step by 1000, not 1024, with at most two decimals: 1536 / 1000 = 1.536 becomes 1.54
    // KB. The unit is chosen before rounding, so 999999 gives 999.999, shown as 1,000 KB and not 1
    // MB.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 bytes"},       {999, "999 bytes"},  {1000, "1 KB"},       {1536, "1.54 KB"},
        {999999, "1,000 KB"}, {2500000, "2.5 MB"}, {3000000000, "3 GB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(formatedFileSize(bytes, english), QLatin1String(text)) << bytes;
}

TEST_F(DocumentPaths, TypeKindAndBookmark) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A real PDF header, so that detection by content and by suffix would agree.
    f.write("%PDF-1.4\n%%EOF\n");
    f.close();
    EXPECT_EQ(getUniformTypeId(pdf), QStringLiteral("com.adobe.pdf"));
    EXPECT_FALSE(getUniformTypeId(QString()));
    EXPECT_FALSE(localizedTypeDescriptionOf(pdf).isEmpty());
    EXPECT_TRUE(localizedTypeDescriptionOf(QString()).isEmpty());
    EXPECT_EQ(getAppDisplayName(pdf), QStringLiteral("a.pdf"));

    const auto data = qv::bookmark::create(pdf.toStdString());
    ASSERT_TRUE(data);
    const QString alias = dir.filePath(QStringLiteral("alias"));
    QFile a(alias);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    // The bookmark is copied by its length, so null bytes inside it are kept.
    a.write(QByteArray::fromStdString(*data));
    a.close();
    // A round trip: the bookmark stored in the file leads back to the path it was made from.
    EXPECT_EQ(getFileFromBookmark(alias), pdf);
    EXPECT_FALSE(getFileFromBookmark(dir.filePath(QStringLiteral("no-alias"))));
}

TEST_F(DocumentPaths, RevealAsksTheFileManagerOnceOrNamesTheMissingFile) {
    FakeFileManager fake;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Claiming the name makes this process the file manager for the bus. It fails if another owner
    // holds the name, and the test then stops here.
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fake,
                                   QDBusConnection::ExportAllSlots));
    // A window carrying the main window's controller name, which the alert is later expected to
    // have as its parent.
    auto main = std::make_unique<QWidget>();
    main->setProperty(kWindowControllerProperty, QLatin1String(kMainWindowController));
    main->show();
    helpEnvironment().isHomeDelegate = [] { return true; };
    // Only the missing-file text gets a translation, with %@ as the slot for the path; other keys
    // come back as themselves.
    routesLocalizer() = [](const QString& key) {
        return key == QLatin1String("IDS_revealFileInFinder_FileNotExist")
                   ? QStringLiteral("%@ is not there.")
                   : key;
    };

    QTemporaryDir dir;
    const QString one = dir.filePath(QStringLiteral("one.pdf")),
                  two = dir.filePath(QStringLiteral("two.pdf"));
    for (const QString& p : {one, two}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    revealFileInFinderAction({{"contentId", "AB12CD"}, {"fullPath", QStringList{one, two}}});
    // The call travels over the bus and reaches the fake through the event loop, so the test waits
    // for it, up to 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return !fake.calls.isEmpty(); }, 20000));
    // Two files must arrive as one call with both URIs in their given order, not as one call per
    // file.
    EXPECT_EQ(fake.calls.size(), 1);
    EXPECT_EQ(fake.calls.front(),
              (QStringList{QUrl::fromLocalFile(one).toString(), QUrl::fromLocalFile(two).toString()}));

    // One missing file of the two stops the whole reveal: the alert names it, and the call count
    // checked at the end is still 1.
    QFile::remove(two);
    revealFileInFinderAction({{"contentId", "AB12CD"}, {"fullPath", QStringList{one, two}}});
    drain();
    ASSERT_EQ(recorder->alerts().size(), 1);
    EXPECT_EQ(lastAlert().message, two + QStringLiteral(" is not there."));
    EXPECT_TRUE(lastAlert().hasHelp());
    EXPECT_EQ(lastShown().parent, main.get());
    // An empty list, or information of the wrong types, does nothing.
    revealFileInFinderAction({{"contentId", "AB12CD"}, {"fullPath", QStringList{}}});
    // The contentId is a number where text is expected, so the request is dropped although its
    // file exists.
    revealFileInFinderAction({{"contentId", 5}, {"fullPath", QStringList{one}}});
    drain();
    EXPECT_EQ(fake.calls.size(), 1);
    EXPECT_EQ(recorder->alerts().size(), 1);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
}

TEST_F(DocumentPaths, SupportArchivePassesUnzipAndReplacesItsSourceOnlyWhenComplete) {
    QTemporaryDir dir;
    const QString item = dir.filePath(QStringLiteral("Logs"));
    QDir().mkpath(item + QStringLiteral("/sub"));
    for (const char* name : {"/a.txt", "/sub/b.log"}) {
        QFile f(item + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file is 5000 equal bytes followed by its own name, so it compresses well and still
        // differs from the other.
        f.write(QByteArray(5000, 'x') + name);
    }
    // On success the source folder is gone and the temporary .part file no longer exists; what
    // remains is Logs.zip.
    ASSERT_TRUE(createAttachArchiveFile(item));
    EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_FALSE(QFileInfo::exists(item + QStringLiteral(".zip.part")));
    QProcess unzip;
    // An independent tool reads the archive: unzip -t unpacks the entries in memory and compares
    // their checksums.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), item + QStringLiteral(".zip")});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
    QProcess list;
    // The -Z1 option prints bare entry names, one per line.
    list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), item + QStringLiteral(".zip")});
    ASSERT_TRUE(list.waitForFinished(20000));
    QStringList names = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Sorted because the order of entries in the archive is not part of what is tested.
    names.sort();
    // Folders have entries of their own, ending in a slash, and names start at the item itself and
    // not at the temporary directory.
    EXPECT_EQ(names, (QStringList{"Logs/", "Logs/a.txt", "Logs/sub/", "Logs/sub/b.log"}));

    // The archive's name taken: nothing written, the source stays.
    const QString file = dir.filePath(QStringLiteral("report.txt"));
    for (const QString& p : {file, file + QStringLiteral(".zip")}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("taken");
    }
    EXPECT_FALSE(createAttachArchiveFile(file));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".zip.part")));
    // No path at all and a path that does not exist both report failure.
    EXPECT_FALSE(createAttachArchiveFile(std::nullopt));
    EXPECT_FALSE(createAttachArchiveFile(dir.filePath(QStringLiteral("none"))));
}

#include "DocumentPathsTest.moc"
