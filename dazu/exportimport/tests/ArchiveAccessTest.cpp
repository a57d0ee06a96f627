// The archive helpers against archives made with the zip tool, and what they write checked with
// unzip -t and zipinfo.

#include "dazu/exportimport/ZipUtility/ArchiveAccess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace qv::dazu;

namespace {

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

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ArchiveAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        if (QStandardPaths_find("zip").isEmpty() || QStandardPaths_find("unzip").isEmpty())
            GTEST_SKIP() << "zip and unzip are needed";
        src = dir.filePath(QStringLiteral("src"));
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(src);
        QDir().mkpath(out);
    }
    void TearDown() override { ArchiveAccess::unzipClose(); }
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
        const QString output =
            runTool(QStringLiteral("zip"),
                    options + QStringList{QStringLiteral("-r"), archive, QStringLiteral(".")}, src, &code);
        EXPECT_EQ(code, 0) << output.toStdString();
        return archive;
    }
    QTemporaryDir dir;
    QString src;
    QString out;
};

} // namespace

TEST_F(ArchiveAccessTest, ExportInfoFoundInTheOtherPlatformsFolderAfterOneFailure) {
    writeFile(src + QStringLiteral("/QuvindraDazuExportContent/Win/ExportInfo.json"),
              R"({"ExportSummary":{}})");
    const QString archive = zipOf(QStringLiteral("win.qvma"));

    const auto path = ZipHandler::unzipExportInfoJSON(archive, out);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, out + QStringLiteral("/QuvindraDazuExportContent/Win/ExportInfo.json"));
    EXPECT_EQ(readFile(*path), QByteArray(R"({"ExportSummary":{}})"));

    // Neither record: nothing, and the folder stays empty.
    writeFile(dir.filePath(QStringLiteral("other/a.txt")), "x");
    runTool(QStringLiteral("zip"),
            {QStringLiteral("-r"), dir.filePath(QStringLiteral("none.qvma")), QStringLiteral(".")},
            dir.filePath(QStringLiteral("other")));
    EXPECT_FALSE(ZipHandler::unzipExportInfoJSON(dir.filePath(QStringLiteral("none.qvma")),
                                                 out + QStringLiteral("/2")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/2")));
    // Not an archive at all.
    writeFile(dir.filePath(QStringLiteral("plain.qvma")), "not a zip file");
    EXPECT_EQ(ArchiveAccess::unzipSingleFilePath(dir.filePath(QStringLiteral("plain.qvma")), out,
                                                 QStringLiteral("a")),
              ArchiveCode::OpenFailed);
}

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
            ASSERT_TRUE(safe) << c.name;
            EXPECT_EQ(*safe, QString::fromUtf8(c.written)) << c.name;
        } else {
            EXPECT_FALSE(safe) << c.name;
        }
    }
}

TEST_F(ArchiveAccessTest, AppendedEntriesWithBackslashNamesAreReadBackBelowTheDestination) {
    const QString archive = dir.filePath(QStringLiteral("made.qvma"));
    writeFile(src + QStringLiteral("/one.txt"), "first");
    writeFile(src + QStringLiteral("/two.bin"), QByteArray(100000, 'z'));
    QDir().mkpath(src + QStringLiteral("/empty"));
    QDir().mkpath(src + QStringLiteral("/full"));
    writeFile(src + QStringLiteral("/full/in.txt"), "in");

    {
        auto writer = ArchiveAccess::zipSharedArchive(archive);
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
        EXPECT_FALSE(ArchiveAccess::insertZipFilePath(archive, src + QStringLiteral("/missing"),
                                                      QStringLiteral("Top/missing"), *writer));
        EXPECT_FALSE(ArchiveAccess::insertZipFilePath(dir.filePath(QStringLiteral("nozip.qvma")),
                                                      src + QStringLiteral("/one.txt"), QStringLiteral("x"),
                                                      *writer));
        EXPECT_TRUE(writer->zipClose());
    }

    int code = -1;
    const QString test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}, dir.path(), &code);
    EXPECT_EQ(code, 0) << test.toStdString();
    const QString names = runTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive}, dir.path());
    EXPECT_EQ(names.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("Top/Sub/one.txt"), QStringLiteral("Top/two.bin"),
                           QStringLiteral("Top/empty/")}));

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
    bytes.replace("Top_Sub_in.txt", "Top\\Sub\\in.txt");
    writeFile(archive, bytes);
    EXPECT_EQ(ArchiveAccess::unzipSingleFilePath(archive, out, QStringLiteral("Top\\Sub\\in.txt")),
              ArchiveCode::OK);
    EXPECT_EQ(readFile(out + QStringLiteral("/Top/Sub/in.txt")), QByteArray("inner"));
}

TEST_F(ArchiveAccessTest, ListingLeavesOutFoldersAndOneByteNamesAndPositionsReadBack) {
    writeFile(src + QStringLiteral("/a"), "one byte name");
    writeFile(src + QStringLiteral("/dir/file1.txt"), "file one");
    writeFile(src + QStringLiteral("/dir/file2.txt"), QByteArray(5000, 'q'));
    const QString archive = zipOf(QStringLiteral("list.qvma"));

    const QVariantMap list = ArchiveAccess::unzipGetAllFileOffSet(archive);
    const QVariantList names = list.value(QStringLiteral("FileNames")).toList();
    const QVariantList offsets = list.value(QStringLiteral("OffSets")).toList();
    ASSERT_EQ(names.size(), offsets.size());
    QStringList sorted;
    for (const QVariant& n : names)
        sorted.append(n.toString());
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("dir/file1.txt"), QStringLiteral("dir/file2.txt")}));

    // Reading by position: the shared reader keeps the first archive.
    ASSERT_TRUE(ArchiveAccess::unzipOpen(archive));
    EXPECT_TRUE(ArchiveAccess::unzipOpen(dir.filePath(QStringLiteral("does-not-exist.qvma"))));
    for (int i = 0; i < names.size(); ++i) {
        const QString target = out + QStringLiteral("/pos/") + names.at(i).toString();
        EXPECT_EQ(ArchiveAccess::unzipSingleFileOffSet(archive, target, offsets.at(i).toULongLong()),
                  ArchiveCode::OK);
        EXPECT_EQ(readFile(target), readFile(src + QLatin1Char('/') + names.at(i).toString()));
    }
    EXPECT_EQ(ArchiveAccess::unzipSingleFileOffSet(archive, out + QStringLiteral("/zero"), 0),
              ArchiveCode::NoEntry);
    EXPECT_EQ(ArchiveAccess::unzipSingleFileOffSet(archive, out + QStringLiteral("/far"), 1000),
              ArchiveCode::ParamError);
    EXPECT_TRUE(ArchiveAccess::unzipClose());
    EXPECT_FALSE(ArchiveAccess::unzipClose());
    EXPECT_EQ(ArchiveAccess::unzipSingleFileOffSet(archive, out + QStringLiteral("/closed"), 1),
              ArchiveCode::NoEntry);

    // An archive that cannot be opened lists nothing.
    const QVariantMap none =
        ArchiveAccess::unzipGetAllFileOffSet(dir.filePath(QStringLiteral("missing.qvma")));
    EXPECT_TRUE(none.value(QStringLiteral("FileNames")).toList().isEmpty());
    EXPECT_TRUE(none.value(QStringLiteral("OffSets")).toList().isEmpty());
}

TEST_F(ArchiveAccessTest, LinkEntriesMakeNoFile) {
    writeFile(src + QStringLiteral("/target.txt"), "secret");
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), src + QStringLiteral("/link")));
    // -y stores the link itself.
    const QString archive = zipOf(QStringLiteral("links.qvma"), {QStringLiteral("-y")});
    const QVariantMap list = ArchiveAccess::unzipGetAllFileOffSet(archive);
    const QVariantList names = list.value(QStringLiteral("FileNames")).toList();
    const int at = int(names.indexOf(QVariant(QStringLiteral("link"))));
    ASSERT_GE(at, 0);
    ASSERT_TRUE(ArchiveAccess::unzipOpen(archive));
    EXPECT_EQ(ArchiveAccess::unzipSingleFileOffSet(
                  archive, out + QStringLiteral("/link"),
                  list.value(QStringLiteral("OffSets")).toList().at(at).toULongLong()),
              ArchiveCode::OK);
    EXPECT_FALSE(QFileInfo(out + QStringLiteral("/link")).exists());
    EXPECT_FALSE(QFileInfo(out + QStringLiteral("/link")).isSymLink());
    EXPECT_EQ(ArchiveAccess::unzipSingleFilePath(archive, out, QStringLiteral("link")), ArchiveCode::NoEntry);
    EXPECT_FALSE(QFileInfo(out + QStringLiteral("/link")).isSymLink());
}

TEST_F(ArchiveAccessTest, DamagedArchivesFailCleanly) {
    // A record with a known CRC, then every byte region of the archive disturbed in turn.
    QByteArray record(4000, '\0');
    for (int i = 0; i < record.size(); ++i)
        record[i] = char('a' + i % 26);
    writeFile(src + QStringLiteral("/QuvindraDazuExportContent/Mac/ExportInfo.json"), record);
    const QString archive = zipOf(QStringLiteral("good.qvma"), {QStringLiteral("-0")});
    const QByteArray good = readFile(archive);
    QRandomGenerator random(186);
    for (int round = 0; round < 200; ++round) {
        QByteArray bad = good;
        const int at = int(random.bounded(bad.size()));
        bad[at] = char(bad[at] ^ char(1 + random.bounded(255)));
        const QString path = dir.filePath(QStringLiteral("bad.qvma"));
        writeFile(path, bad);
        const QString target = out + QStringLiteral("/r") + QString::number(round);
        const auto extracted = ZipHandler::unzipExportInfoJSON(path, target);
        // Either the record comes out whole, or not at all as a success.
        if (extracted) EXPECT_EQ(readFile(*extracted), record) << "byte " << at;
        ArchiveAccess::unzipGetAllFileOffSet(path);
    }
}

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
