// The archive helpers against archives made with the zip tool, and what they write checked with
// unzip -t and zipinfo.

#include "dazu/exportimport/ZipUtility/ArchiveAccess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

using namespace qv::dazu;

namespace {

// Runs a tool in `dir`, waits up to 60 seconds for it and returns its standard output and error as
// one text, so a failed check can print the tool's own message. The working folder matters because
// callers pass "." or relative names, and zip stores names relative to it.
QString runTool(const QString& program, const QStringList& args, const QString& dir,
                int* exitCode = nullptr) {
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    process.waitForFinished(60000);
    if (exitCode) *exitCode = process.exitCode();
    return QString::fromLocal8Bit(process.readAll());
}

// Makes the parent folders first, since QFile::open creates a file but not its folders. An
// existing file is truncated, which lets a test write changed bytes over an archive. A failed
// ASSERT_TRUE leaves this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A file that cannot be opened reads as empty, the same as an empty file. Tests that need to know
// a file is absent ask QFileInfo instead.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives each test its own temporary folder with `src` for the files to pack and `out` for what is
// unpacked. The archives lie beside these two, so packing `src` does not pick up an archive.
class ArchiveAccessTest : public ::testing::Test {
protected:
    // A failed assertion or a skip here keeps the test body from running, so the tests can rely on
    // both folders and on the tools.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        if (QStandardPaths_find("zip").isEmpty() || QStandardPaths_find("unzip").isEmpty())
            GTEST_SKIP() << "zip and unzip are needed";
        src = dir.filePath(QStringLiteral("src"));
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(src);
        QDir().mkpath(out);
    }
    // The reader opened by unzipOpen is shared through static calls and keeps its first archive.
    // Left open, it would serve the next test's reads by position from the wrong archive. Closing
    // when none is open just returns false.
    void TearDown() override { ArchiveAccess::unzipClose(); }
    // Tries the PATH folders in order and returns the first executable match, or an empty string,
    // which SetUp turns into a skip.
    static QString QStandardPaths_find(const char* name) {
        for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':')))
            if (QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).isExecutable())
                return folder + QLatin1Char('/') + QLatin1String(name);
        return {};
    }
    // Makes `name` in the work folder from the files below src, with the zip tool's options.
    QString zipOf(const QString& name, const QStringList& options = {}) {
        const QString archive = dir.filePath(name);
        int code = -1;
        // Packing "." from inside src gives names such as "dir/file1.txt", without the temporary
        // folder's path. With -r, zip also stores an entry for a folder such as "dir/". The
        // options go in front of the archive name.
        const QString output =
            runTool(QStringLiteral("zip"),
                    options + QStringList{QStringLiteral("-r"), archive, QStringLiteral(".")}, src, &code);
        // A fatal ASSERT needs a function that returns void, so a failed zip run is recorded here
        // and the caller still gets the path.
        EXPECT_EQ(code, 0) << output.toStdString();
        return archive;
    }
    // Removes the folder with all its contents when the fixture is destroyed, so the tests delete
    // nothing themselves.
    QTemporaryDir dir;
    QString src;
    QString out;
};

} // namespace

// The record lies under Win only, so the lookup has to succeed although the archive has no Mac
// folder. The damaged-archive test below uses the Mac name.
TEST_F(ArchiveAccessTest, ExportInfoFoundInTheOtherPlatformsFolderAfterOneFailure) {
    writeFile(src + QStringLiteral("/QuvindraDazuExportContent/Win/ExportInfo.json"),
              R"({"ExportSummary":{}})");
    const QString archive = zipOf(QStringLiteral("win.qvma"));

    const auto path = ZipHandler::unzipExportInfoJSON(archive, out);
    ASSERT_TRUE(path);
    // The returned path is that of the written file: the destination followed by the entry's own
    // folders.
    EXPECT_EQ(*path, out + QStringLiteral("/QuvindraDazuExportContent/Win/ExportInfo.json"));
    EXPECT_EQ(readFile(*path), QByteArray(R"({"ExportSummary":{}})"));

    // Neither record: nothing, and the folder stays empty.
    writeFile(dir.filePath(QStringLiteral("other/a.txt")), "x");
    // zipOf packs src, which already holds a record, so this archive is made from a separate
    // folder.
    runTool(QStringLiteral("zip"),
            {QStringLiteral("-r"), dir.filePath(QStringLiteral("none.qvma")), QStringLiteral(".")},
            dir.filePath(QStringLiteral("other")));
    EXPECT_FALSE(ZipHandler::unzipExportInfoJSON(dir.filePath(QStringLiteral("none.qvma")),
                                                 out + QStringLiteral("/2")));
    // The test never makes out/2 itself, so its absence shows that a failed lookup does not create
    // its destination.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/2")));
    // Not an archive at all.
    writeFile(dir.filePath(QStringLiteral("plain.qvma")), "not a zip file");
    // A file that is no archive gives OpenFailed, which callers can tell from EndOfList, the
    // answer for a readable archive without the asked name.
    EXPECT_EQ(ArchiveAccess::unzipSingleFilePath(dir.filePath(QStringLiteral("plain.qvma")), out,
                                                 QStringLiteral("a")),
              ArchiveCode::OpenFailed);
}

// Backslashes have to count as separators before climbing is judged: "a\\b\\c.txt" becomes
// "a/b/c.txt", and "..\\evil.txt" is refused just like "../evil.txt". "a/../../evil" is refused
// because its second ".." leaves the destination. A leading slash is refused too, not stripped.
TEST_F(ArchiveAccessTest, EntryNamesAreMadeSafeBeforeWriting) {
    struct Case {
        const char* name;
        const char* written; // nullptr: refused
    } cases[] = {
        {"a\\b\\c.txt", "a/b/c.txt"}, {"a/./b.txt", "a/b.txt"},  {"", "-1"},
        {"../evil.txt", nullptr},     {"a/../../evil", nullptr}, {"/etc/passwd", nullptr},
        {"..\\evil.txt", nullptr},
    };
    for (const Case& c : cases) {
        const auto safe = ArchiveAccess::safeEntryPath(QString::fromUtf8(c.name));
        if (c.written) {
            // Leaves the test on a refused name, because the next line reads the value and an
            // empty result has none.
            ASSERT_TRUE(safe) << c.name;
            EXPECT_EQ(*safe, QString::fromUtf8(c.written)) << c.name;
        } else {
            EXPECT_FALSE(safe) << c.name;
        }
    }
}

// Builds one archive in two writer sessions, then checks it with the zip tools and reads it back
// through the helpers. The first session uses a backslash name, the second slash names; both have
// to end up with slashes.
TEST_F(ArchiveAccessTest, AppendedEntriesWithBackslashNamesAreReadBackBelowTheDestination) {
    const QString archive = dir.filePath(QStringLiteral("made.qvma"));
    writeFile(src + QStringLiteral("/one.txt"), "first");
    writeFile(src + QStringLiteral("/two.bin"), QByteArray(100000, 'z'));
    // The two folders differ only in having contents. That decides whether inserting them stores a
    // folder entry: "empty" gets one, "full" does not.
    QDir().mkpath(src + QStringLiteral("/empty"));
    QDir().mkpath(src + QStringLiteral("/full"));
    writeFile(src + QStringLiteral("/full/in.txt"), "in");

    {
        auto writer = ArchiveAccess::zipSharedArchive(archive);
        // False starts a new archive and true, in the second block, adds to the existing one. If
        // the second open started afresh, one.txt would be missing from the listing below.
        ASSERT_TRUE(writer->zipOpen(false));
        // The archive file exists only once the writer is open.
        EXPECT_TRUE(ArchiveAccess::insertZipFilePath(archive, src + QStringLiteral("/one.txt"),
                                                     QStringLiteral("Top\\Sub\\one.txt"), *writer));
        EXPECT_TRUE(writer->zipClose());
    }
    {
        auto writer = ArchiveAccess::zipSharedArchive(archive);
        ASSERT_TRUE(writer->zipOpen(true));
        EXPECT_TRUE(ArchiveAccess::insertZipFilePath(archive, src + QStringLiteral("/two.bin"),
                                                     QStringLiteral("Top/two.bin"), *writer));
        EXPECT_TRUE(ArchiveAccess::insertZipFilePath(archive, src + QStringLiteral("/empty"),
                                                     QStringLiteral("Top/empty"), *writer));
        // A folder with contents adds no entry and succeeds.
        EXPECT_TRUE(ArchiveAccess::insertZipFilePath(archive, src + QStringLiteral("/full"),
                                                     QStringLiteral("Top/full"), *writer));
        // A missing source file is refused without spoiling the open archive: the close still
        // succeeds and unzip -t accepts the result.
        EXPECT_FALSE(ArchiveAccess::insertZipFilePath(archive, src + QStringLiteral("/missing"),
                                                      QStringLiteral("Top/missing"), *writer));
        // The source exists and the writer is open, but the archive path given here names no file.
        // That alone makes the insert fail, so the path passed has to be that of an existing
        // archive.
        EXPECT_FALSE(ArchiveAccess::insertZipFilePath(dir.filePath(QStringLiteral("nozip.qvma")),
                                                      src + QStringLiteral("/one.txt"), QStringLiteral("x"),
                                                      *writer));
        EXPECT_TRUE(writer->zipClose());
    }

    int code = -1;
    // unzip -t unpacks the entries in memory and compares their CRCs, and its exit code is 0 only
    // when it finds no error.
    const QString test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}, dir.path(), &code);
    EXPECT_EQ(code, 0) << test.toStdString();
    const QString names = runTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive}, dir.path());
    // The list is compared unsorted, so it also checks that entries keep the order of insertion
    // over both sessions. "Top/empty" has gained the trailing slash that marks a folder in a zip
    // archive; "full" and "missing" left no entry.
    EXPECT_EQ(names.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("Top/Sub/one.txt"), QStringLiteral("Top/two.bin"),
                           QStringLiteral("Top/empty/")}));

    // The name is asked for with slashes although it was inserted with backslashes, as the writer
    // stored the converted form. The file lands below `out` with its folders made.
    EXPECT_EQ(ArchiveAccess::unzipSingleFilePath(archive, out, QStringLiteral("Top/Sub/one.txt")),
              ArchiveCode::OK);
    EXPECT_EQ(readFile(out + QStringLiteral("/Top/Sub/one.txt")), QByteArray("first"));
    EXPECT_EQ(ArchiveAccess::unzipSingleFilePath(archive, out, QStringLiteral("Top/nothing")),
              ArchiveCode::EndOfList);
    // The size cap refuses a larger entry.
    EXPECT_EQ(ArchiveAccess::unzipSingleFilePath(archive, out, QStringLiteral("Top/two.bin"), 1000),
              ArchiveCode::ReadFailed);
}

TEST_F(ArchiveAccessTest, StoredBackslashNamesAreWrittenWithSlashes) {
    // The zip tool stores "/" separators: the stored name's "_" become "\\" in the archive's bytes
    // (names are not covered by the CRC).
    writeFile(src + QStringLiteral("/Top_Sub_in.txt"), "inner");
    const QString archive = zipOf(QStringLiteral("backslash.qvma"));
    QByteArray bytes = readFile(archive);
    // Both names are 14 bytes long, so the sizes and offsets recorded in the archive stay right.
    // The replacement changes each occurrence, which keeps the name in the local header and the
    // one in the central directory equal.
    bytes.replace("Top_Sub_in.txt", "Top\\Sub\\in.txt");
    writeFile(archive, bytes);
    // The lookup takes the name as stored, with backslashes, while the file is written to
    // Top/Sub/in.txt. Conversion therefore applies to the output path, not to the search.
    EXPECT_EQ(ArchiveAccess::unzipSingleFilePath(archive, out, QStringLiteral("Top\\Sub\\in.txt")),
              ArchiveCode::OK);
    EXPECT_EQ(readFile(out + QStringLiteral("/Top/Sub/in.txt")), QByteArray("inner"));
}

// The archive holds "a", the folder entry "dir/" and two files below it, and only those two files
// may be listed. Their positions are then used to read each one back through the shared reader.
TEST_F(ArchiveAccessTest, ListingLeavesOutFoldersAndOneByteNamesAndPositionsReadBack) {
    writeFile(src + QStringLiteral("/a"), "one byte name");
    writeFile(src + QStringLiteral("/dir/file1.txt"), "file one");
    writeFile(src + QStringLiteral("/dir/file2.txt"), QByteArray(5000, 'q'));
    const QString archive = zipOf(QStringLiteral("list.qvma"));

    const QVariantMap list = ArchiveAccess::unzipGetAllFileOffSet(archive);
    const QVariantList names = list.value(QStringLiteral("FileNames")).toList();
    const QVariantList offsets = list.value(QStringLiteral("OffSets")).toList();
    // The two lists run in parallel: the offset at index i belongs to the name at index i. The
    // loop below depends on that.
    ASSERT_EQ(names.size(), offsets.size());
    QStringList sorted;
    for (const QVariant& n : names)
        sorted.append(n.toString());
    // zip follows the order in which the file system returns the folder's contents, which is not
    // fixed, so the names are sorted before comparing.
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("dir/file1.txt"), QStringLiteral("dir/file2.txt")}));

    // Reading by position: the shared reader keeps the first archive.
    ASSERT_TRUE(ArchiveAccess::unzipOpen(archive));
    // Returns true for a path that does not exist, because a reader is already open and stays in
    // use. To change archives, call unzipClose first.
    EXPECT_TRUE(ArchiveAccess::unzipOpen(dir.filePath(QStringLiteral("does-not-exist.qvma"))));
    for (int i = 0; i < names.size(); ++i) {
        const QString target = out + QStringLiteral("/pos/") + names.at(i).toString();
        // The target here is the full path of the file to write, whereas unzipSingleFilePath takes
        // a destination folder and adds the entry's name to it.
        EXPECT_EQ(ArchiveAccess::unzipSingleFileOffSet(archive, target, offsets.at(i).toULongLong()),
                  ArchiveCode::OK);
        EXPECT_EQ(readFile(target), readFile(src + QLatin1Char('/') + names.at(i).toString()));
    }
    // Position 0 and a position outside the archive's entries fail with different codes: NoEntry
    // for 0, ParamError for 1000.
    EXPECT_EQ(ArchiveAccess::unzipSingleFileOffSet(archive, out + QStringLiteral("/zero"), 0),
              ArchiveCode::NoEntry);
    EXPECT_EQ(ArchiveAccess::unzipSingleFileOffSet(archive, out + QStringLiteral("/far"), 1000),
              ArchiveCode::ParamError);
    EXPECT_TRUE(ArchiveAccess::unzipClose());
    // The second close has nothing to close and says so with false.
    EXPECT_FALSE(ArchiveAccess::unzipClose());
    // Passing the archive's path does not open it. Without a reader from unzipOpen, a read by
    // position gives NoEntry.
    EXPECT_EQ(ArchiveAccess::unzipSingleFileOffSet(archive, out + QStringLiteral("/closed"), 1),
              ArchiveCode::NoEntry);

    // An archive that cannot be opened lists nothing.
    const QVariantMap none =
        ArchiveAccess::unzipGetAllFileOffSet(dir.filePath(QStringLiteral("missing.qvma")));
    EXPECT_TRUE(none.value(QStringLiteral("FileNames")).toList().isEmpty());
    EXPECT_TRUE(none.value(QStringLiteral("OffSets")).toList().isEmpty());
}

// A link is listed like a file, but neither way of unpacking may create it. The two ways report
// this differently: OK by position, NoEntry by name.
TEST_F(ArchiveAccessTest, LinkEntriesMakeNoFile) {
    writeFile(src + QStringLiteral("/target.txt"), "secret");
    // The link points outside the packed folder. Without -y, zip would follow it and store the
    // contents of its target as an ordinary file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), src + QStringLiteral("/link")));
    // -y stores the link itself.
    const QString archive = zipOf(QStringLiteral("links.qvma"), {QStringLiteral("-y")});
    const QVariantMap list = ArchiveAccess::unzipGetAllFileOffSet(archive);
    const QVariantList names = list.value(QStringLiteral("FileNames")).toList();
    const int at = int(names.indexOf(QVariant(QStringLiteral("link"))));
    // indexOf gives -1 for a name that is not listed, which must not reach at() below.
    ASSERT_GE(at, 0);
    ASSERT_TRUE(ArchiveAccess::unzipOpen(archive));
    // Skipping a link counts as success here, so OK does not promise that a file was written.
    EXPECT_EQ(ArchiveAccess::unzipSingleFileOffSet(
                  archive, out + QStringLiteral("/link"),
                  list.value(QStringLiteral("OffSets")).toList().at(at).toULongLong()),
              ArchiveCode::OK);
    EXPECT_FALSE(QFileInfo(out + QStringLiteral("/link")).exists());
    // exists() follows a link and is false for one whose target is missing. isSymLink looks at the
    // link itself and catches that case as well.
    EXPECT_FALSE(QFileInfo(out + QStringLiteral("/link")).isSymLink());
    EXPECT_EQ(ArchiveAccess::unzipSingleFilePath(archive, out, QStringLiteral("link")), ArchiveCode::NoEntry);
    EXPECT_FALSE(QFileInfo(out + QStringLiteral("/link")).isSymLink());
}

TEST_F(ArchiveAccessTest, DamagedArchivesFailCleanly) {
    // A record with a known CRC, then every byte region of the archive disturbed in turn.
    QByteArray record(4000, '\0');
    // The letters repeat every 26 bytes, so byte 27 is 'b' (27 % 26 = 1). Unlike a run of one
    // letter, this shows data that has been shifted.
    for (int i = 0; i < record.size(); ++i)
        record[i] = char('a' + i % 26);
    writeFile(src + QStringLiteral("/QuvindraDazuExportContent/Mac/ExportInfo.json"), record);
    // Stored without compression, the 4000 bytes of the record make up most of the archive. Most
    // rounds therefore hit file data, where the CRC has to catch the change, and the others hit
    // headers and names.
    const QString archive = zipOf(QStringLiteral("good.qvma"), {QStringLiteral("-0")});
    const QByteArray good = readFile(archive);
    // The fixed seed gives the same 200 changes on each run, so a failure can be repeated.
    QRandomGenerator random(186);
    for (int round = 0; round < 200; ++round) {
        QByteArray bad = good;
        const int at = int(random.bounded(bad.size()));
        // bounded(255) gives 0 to 254, so the mask runs from 1 to 255. It is never 0, which would
        // leave the byte as it was.
        bad[at] = char(bad[at] ^ char(1 + random.bounded(255)));
        const QString path = dir.filePath(QStringLiteral("bad.qvma"));
        writeFile(path, bad);
        // Each round has its own destination, or a good file from an earlier round could pass for
        // this round's result.
        const QString target = out + QStringLiteral("/r") + QString::number(round);
        const auto extracted = ZipHandler::unzipExportInfoJSON(path, target);
        // Either the record comes out whole, or not at all as a success.
        if (extracted) {
            EXPECT_EQ(readFile(*extracted), record) << "byte " << at;
        }
        // The result is ignored: a damaged archive may list anything, but listing it must not
        // crash.
        ArchiveAccess::unzipGetAllFileOffSet(path);
        // A whole extraction that succeeds writes only whole files (a damaged name may move one).
        const QString whole = out + QStringLiteral("/w") + QString::number(round);
        if (ZipArchive::unzipFileAtPath(path, whole, {})) {
            // The record is the one file in the archive, so whatever file appears must hold its
            // bytes, under any name. Hidden files are included because a changed byte can put a
            // dot at the start of a name.
            QDirIterator files(whole, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext())
                EXPECT_EQ(readFile(files.next()), record) << "byte " << at;
        }
    }
}

// The Requested calls only look at a flag, while the take calls return it and clear it, so a
// second take gives false. Unpacking and creating have separate flags. Both outlive a test, hence
// the clearing at the start.
TEST_F(ArchiveAccessTest, CancelFlagsHoldUntilTaken) {
    ArchiveAccess::clearCancelFlags();
    ArchiveAccess::cancelUnzipFile();
    EXPECT_TRUE(ArchiveAccess::cancelUnzipRequested());
    EXPECT_FALSE(ArchiveAccess::cancelCreateZipRequested());
    EXPECT_TRUE(ArchiveAccess::takeCancelUnzip());
    EXPECT_FALSE(ArchiveAccess::takeCancelUnzip());
    ArchiveAccess::cancelCreateZipFile();
    EXPECT_TRUE(ArchiveAccess::takeCancelCreateZip());
}

namespace {

// Records what the unpacking tells its delegate; refuses entries from `stopAt` on, or cancels the
// whole-archive extraction there.
struct RecordingDelegate : UnzipDelegate {
    // Entry indexes start at 0, so -1 matches none and a delegate left at its defaults lets
    // everything through.
    int64_t stopAt = -1;
    bool cancel = false;
    // Holds the start and end calls in the order they came. The questions about single entries are
    // not recorded.
    QStringList calls;
    void willUnzipArchive(const QString&, int64_t count) override {
        calls << QStringLiteral("will %1").arg(count);
    }
    // Answers false for the one index equal to stopAt. That single refusal is enough, since
    // unpacking does not go on to the entries after it.
    bool shouldUnzipEntry(int64_t index, int64_t, const QString&) override {
        if (index != stopAt) return true;
        if (!cancel) return false;
        // Sets the flag but still accepts the entry, so the entry at stopAt is unpacked before the
        // run ends. With stopAt 2, entries 0, 1 and 2 come out.
        ArchiveAccess::cancelUnzipFile();
        return true;
    }
    void didUnzipArchive(const QString&, const QString&) override { calls << QStringLiteral("did"); }
};

} // namespace

// Runs one success and four failures through the same call and checks that the return value, the
// error object and the completion callback agree.
TEST_F(ArchiveAccessTest, OneNamedEntryUnpackedWithItsErrorsReported) {
    writeFile(src + QStringLiteral("/a/one.txt"), "one");
    writeFile(src + QStringLiteral("/a/two.txt"), "two");
    const QString archive = zipOf(QStringLiteral("two.qvma"));
    writeFile(dir.filePath(QStringLiteral("plain.qvma")), "not a zip file");

    struct Case {
        QString archive, destination, entry;
        bool ok;
        int code;
        QString text;
        // The path handed to the completion callback: the archive's own path once the arguments
        // are accepted, even if opening then fails, and an empty one for invalid arguments.
        QString completedPath;
    };
    const Case cases[] = {
        {archive, out, QStringLiteral("a/two.txt"), true, 0, {}, archive},
        {QString(), out, QStringLiteral("a/two.txt"), false, UnzipError::InvalidArgument,
         QStringLiteral("received invalid argument(s)"), QString()},
        {archive, QString(), QStringLiteral("a/two.txt"), false, UnzipError::InvalidArgument,
         QStringLiteral("received invalid argument(s)"), QString()},
        {dir.filePath(QStringLiteral("plain.qvma")), out, QStringLiteral("a"), false, UnzipError::OpenFailed,
         QStringLiteral("failed to open zip file"), dir.filePath(QStringLiteral("plain.qvma"))},
        {archive, out, QStringLiteral("a/three.txt"), false, UnzipError::NoEntry,
         QStringLiteral("failed to open file a/three.txt in zip file"), archive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString() + " in " + c.archive.toStdString());
        ArchiveError error;
        RecordingDelegate delegate;
        std::vector<std::pair<int64_t, int64_t>> progress;
        // This value and the next start out wrong for the case, so a completion callback that is
        // never called fails the checks below.
        QString completedPath = QStringLiteral("unset");
        bool completedOk = !c.ok;
        const bool ok = ArchiveAccess::unzipSingleFileAtPath(
            c.archive, c.destination, UnzipOptions{}, &error, &delegate,
            [&](const QString&, int64_t done, int64_t total) { progress.emplace_back(done, total); },
            [&](const QString& path, bool succeeded, const std::optional<ArchiveError>& e) {
                completedPath = path;
                completedOk = succeeded;
                if (!c.ok) {
                    EXPECT_TRUE(e);
                }
            },
            c.entry);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(completedOk, c.ok);
        EXPECT_EQ(completedPath, c.completedPath);
        // A success leaves the error as it was constructed, with code 0 and no text.
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.description, c.text);
        if (c.ok) {
            // Progress is counted in bytes of the archive file, not in entries. It runs from (0,
            // size) to (size, size), even when one entry of two is unpacked.
            const int64_t size = QFileInfo(archive).size();
            ASSERT_GE(progress.size(), 2u);
            EXPECT_EQ(progress.front(), std::make_pair(int64_t(0), size));
            EXPECT_EQ(progress.back(), std::make_pair(size, size));
            EXPECT_EQ(delegate.calls.last(), QStringLiteral("did"));
        }
    }
    // Only the asked entry came out.
    EXPECT_EQ(readFile(out + QStringLiteral("/a/two.txt")), QByteArray("two"));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/a/one.txt")));
}

// Unpacks the same archive twice. The first run leaves kept.txt alone, so its date and permissions
// can be checked only in the second, which goes to a new folder.
TEST_F(ArchiveAccessTest, UnpackingOptionsKeepFilesDatesAndPermissionsAndOpenNestedArchives) {
    writeFile(src + QStringLiteral("/kept.txt"), "new");
    ASSERT_EQ(::chmod(QFile::encodeName(src + QStringLiteral("/kept.txt")).constData(), 0400), 0);
    const utimbuf date{946684800, 946684800}; // 2000-01-01
    ASSERT_EQ(::utime(QFile::encodeName(src + QStringLiteral("/kept.txt")).constData(), &date), 0);
    const QString inner = dir.filePath(QStringLiteral("inner"));
    writeFile(inner + QStringLiteral("/deep.txt"), "deep");
    // zip does not make the folder for the archive it writes, so it has to exist before the run
    // below.
    QDir().mkpath(src + QStringLiteral("/sub"));
    int code = -1;
    // Runs inside `inner`, so the nested archive holds plain "deep.txt". The extension is in
    // capitals, so recognising a nested archive must not depend on case.
    runTool(QStringLiteral("zip"),
            {QStringLiteral("-r"), src + QStringLiteral("/sub/inner.ZIP"), QStringLiteral(".")}, inner,
            &code);
    ASSERT_EQ(code, 0);
    const QString archive = zipOf(QStringLiteral("options.qvma"));

    // Overwrite off leaves a file that is there; dates and permissions kept; one nested level.
    writeFile(out + QStringLiteral("/kept.txt"), "old");
    UnzipOptions options;
    options.overwrite = false;
    options.preserveAttributes = true;
    // One level deep, the nested archive is unpacked into the folder it lies in, giving
    // sub/deep.txt, and the archive file itself is removed. With 0, as in the second run, it stays
    // as an ordinary file.
    options.nestedZipLevel = 1;
    ArchiveError error;
    ASSERT_TRUE(ZipArchive::unzipFileAtPath(archive, out, options, &error))
        << error.description.toStdString();
    EXPECT_EQ(readFile(out + QStringLiteral("/kept.txt")), QByteArray("old"));
    EXPECT_EQ(readFile(out + QStringLiteral("/sub/deep.txt")), QByteArray("deep"));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/sub/inner.ZIP")));

    const QString again = out + QStringLiteral("/again");
    options.overwrite = true;
    options.nestedZipLevel = 0;
    ASSERT_TRUE(ZipArchive::unzipFileAtPath(archive, again, options));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(again + QStringLiteral("/kept.txt")).constData(), &info), 0);
    // The stored mode is 0400, and 0400 | 0600 gives 0600. The mask 07777 drops the file type bits
    // that stat returns in the same field.
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600)); // owner read and write added
    // The time is an even number of seconds, so even the basic zip time field, which counts in
    // steps of two, can hold it exactly.
    EXPECT_EQ(info.st_mtime, time_t(946684800));
    EXPECT_TRUE(QFileInfo::exists(again + QStringLiteral("/sub/inner.ZIP")));
    EXPECT_FALSE(QFileInfo::exists(again + QStringLiteral("/sub/deep.txt")));
}

TEST_F(ArchiveAccessTest, UnpackingRefusesDamageClimbingNamesLinksAndWrongPasswords) {
    // A stored entry with one byte of its data changed: a CRC failure and no file left.
    writeFile(src + QStringLiteral("/data.txt"), QByteArray(3000, 'q'));
    // Without compression the 3000 letters stand in the archive as they are, so they can be found
    // and changed. In compressed data the search would find nothing.
    const QString archive = zipOf(QStringLiteral("stored.qvma"), {QStringLiteral("-0")});
    QByteArray bytes = readFile(archive);
    const int at = int(bytes.indexOf(QByteArray(3000, 'q')));
    ASSERT_GT(at, 0);
    // Byte 1500 is the middle of the data, well away from the headers. The entry still opens and
    // has its full length, and only the CRC comparison can fail.
    bytes[at + 1500] = 'r';
    writeFile(dir.filePath(QStringLiteral("crc.qvma")), bytes);
    ArchiveError error;
    EXPECT_FALSE(ArchiveAccess::unzipSingleFileAtPath(dir.filePath(QStringLiteral("crc.qvma")), out, {},
                                                      &error, nullptr, {}, {}, QStringLiteral("data.txt")));
    EXPECT_EQ(error.code, UnzipError::CrcFailed);
    EXPECT_EQ(error.description, QStringLiteral("crc check failed for file"));
    // Data is checked only once it has been read, so a failed check must also remove what was
    // already written.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/data.txt")));

    // Climbing and absolute names are left out, links never made; the rest comes out.
    const QString crafted = dir.filePath(QStringLiteral("crafted.qvma"));
    {
        auto writer = ArchiveAccess::zipSharedArchive(crafted);
        ASSERT_TRUE(writer->zipOpen(false));
        // The writer accepts all four names, so keeping files inside the destination is the job of
        // unpacking. The last name mixes separators and climbs only once its backslashes are read
        // as slashes.
        for (const char* name : {"../escaped.txt", "/abs.txt", "ok/fine.txt", "ok/..\\..\\up.txt"})
            EXPECT_TRUE(ArchiveAccess::insertZipFilePath(crafted, src + QStringLiteral("/data.txt"),
                                                         QString::fromLatin1(name), *writer));
        ASSERT_TRUE(writer->zipClose());
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), src + QStringLiteral("/link")));
    const QString links = zipOf(QStringLiteral("links.qvma"), {QStringLiteral("-y")});
    // Unpacking one level below `out` keeps a climbing name within the test's reach: from out/in,
    // "../escaped.txt" would land at out/escaped.txt, and "ok/../../up.txt" at out/up.txt. The
    // checks below look there.
    const QString target = out + QStringLiteral("/in");
    // Entries that are left out do not make the whole extraction fail, so true does not mean that
    // each entry was written.
    EXPECT_TRUE(ZipArchive::unzipFileAtPath(crafted, target, {}));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/ok/fine.txt")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/escaped.txt")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/abs.txt")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/up.txt")));
    EXPECT_TRUE(ZipArchive::unzipFileAtPath(links, target, {}));
    EXPECT_FALSE(QFileInfo(target + QStringLiteral("/link")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/link")));

    // An encrypted entry needs its password.
    writeFile(dir.filePath(QStringLiteral("secret/s.txt")), "hidden");
    int code = -1;
    runTool(QStringLiteral("zip"),
            {QStringLiteral("-P"), QStringLiteral("pass"), dir.filePath(QStringLiteral("enc.qvma")),
             QStringLiteral("s.txt")},
            dir.filePath(QStringLiteral("secret")), &code);
    ASSERT_EQ(code, 0);
    UnzipOptions options;
    // Fails with no password set. The same call with the password then succeeds, so it is the
    // missing password and not the archive that stops this one.
    EXPECT_FALSE(ArchiveAccess::unzipSingleFileAtPath(dir.filePath(QStringLiteral("enc.qvma")), out, options,
                                                      &error, nullptr, {}, {}, QStringLiteral("s.txt")));
    options.password = QStringLiteral("pass");
    EXPECT_TRUE(ArchiveAccess::unzipSingleFileAtPath(dir.filePath(QStringLiteral("enc.qvma")), out, options,
                                                     &error, nullptr, {}, {}, QStringLiteral("s.txt")));
    EXPECT_EQ(readFile(out + QStringLiteral("/s.txt")), QByteArray("hidden"));
}

TEST_F(ArchiveAccessTest, WholeArchiveExtractionStopsAtTheCancelFlagAndADelegatesRefusal) {
    // The files lie directly in src, so zip adds no folder entries. Entry indexes then count
    // files, and the totals below follow from stopAt.
    for (int i = 0; i < 5; ++i)
        writeFile(src + QStringLiteral("/f%1.txt").arg(i), QByteArray::number(i));
    const QString archive = zipOf(QStringLiteral("five.qvma"));
    // A flag left from before is cleared by the start.
    ArchiveAccess::cancelUnzipFile();
    EXPECT_TRUE(ZipArchive::unzipFileAtPath(archive, out + QStringLiteral("/all"), {}));
    EXPECT_EQ(QDir(out + QStringLiteral("/all")).entryList(QDir::Files).size(), 5);

    RecordingDelegate cancelling;
    cancelling.stopAt = 2;
    cancelling.cancel = true;
    ArchiveError error;
    EXPECT_FALSE(
        ZipArchive::unzipFileAtPath(archive, out + QStringLiteral("/cancelled"), {}, &error, &cancelling));
    EXPECT_EQ(error.code, UnzipError::Cancelled);
    // The flag is set while entry 2 is being asked about, and that entry is still written: indexes
    // 0, 1 and 2 make three files.
    EXPECT_EQ(QDir(out + QStringLiteral("/cancelled")).entryList(QDir::Files).size(), 3);
    EXPECT_FALSE(cancelling.calls.contains(QStringLiteral("did")));

    RecordingDelegate refusing;
    refusing.stopAt = 1;
    // A delegate's refusal ends the extraction early but still returns true, whereas a
    // cancellation returns false with the Cancelled code. Entry 0 is the one file written before
    // the refusal at index 1.
    EXPECT_TRUE(ZipArchive::unzipFileAtPath(archive, out + QStringLiteral("/one"), {}, nullptr, &refusing));
    EXPECT_EQ(QDir(out + QStringLiteral("/one")).entryList(QDir::Files).size(), 1);
}

TEST_F(ArchiveAccessTest, FolderArchivesHoldFilesAndEmptyFoldersAndStopAtTheCancelFlag) {
    writeFile(src + QStringLiteral("/Box/a.txt"), "a");
    writeFile(src + QStringLiteral("/Box/in/b.txt"), "b");
    QDir().mkpath(src + QStringLiteral("/Box/empty"));
    // A link to a folder outside the tree. It must be neither followed nor stored, or the names
    // and the item count below would be wrong.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), src + QStringLiteral("/Box/etc")));
    const QString archive = dir.filePath(QStringLiteral("box.zip"));
    // A flag left from before is cleared by the start.
    ArchiveAccess::cancelCreateZipFile();
    std::vector<std::pair<int64_t, int64_t>> progress;
    // True puts the folder's own name in front of the entries, as in "Box/a.txt". The second
    // archive passes false and gets plain "a.txt".
    ASSERT_TRUE(ZipArchive::createZipFileAtPath(
        archive, src + QStringLiteral("/Box"), true,
        [&](int64_t done, int64_t total) { progress.emplace_back(done, total); }));
    int code = -1;
    const QString tested =
        runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}, dir.path(), &code);
    EXPECT_EQ(code, 0) << tested.toStdString();
    QStringList names = runTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive}, dir.path())
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Box/a.txt"), QStringLiteral("Box/empty/"),
                                  QStringLiteral("Box/in/b.txt")}));
    // One report for each stored item: two files and the empty folder. "Box/in" is not counted, as
    // its file already implies it.
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress.back(), std::make_pair(int64_t(3), int64_t(3)));

    // Cancelled after the first item: 0 of the count reported, the first item kept.
    progress.clear();
    const QString cancelled = dir.filePath(QStringLiteral("cancelled.zip"));
    // Stopping early still returns true and leaves a complete, readable archive, so a caller has
    // to recognise the cancellation from the final report of 0.
    EXPECT_TRUE(ZipArchive::createZipFileAtPath(cancelled, src + QStringLiteral("/Box"), false,
                                                [&](int64_t done, int64_t total) {
                                                    progress.emplace_back(done, total);
                                                    // The flag has to be set while the work is running,
                                                    // because the start of the call clears one set
                                                    // earlier.
                                                    if (done == 1) ArchiveAccess::cancelCreateZipFile();
                                                }));
    EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{{1, 3}, {0, 3}}));
    runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), cancelled}, dir.path(), &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(runTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), cancelled}, dir.path()).trimmed(),
              QStringLiteral("a.txt"));
    // The flags belong to no single test, so they are cleared here before the next one runs.
    ArchiveAccess::clearCancelFlags();
}
