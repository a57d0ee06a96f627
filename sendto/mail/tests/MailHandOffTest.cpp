// The hand-off: copies under their display names in a fresh dated folder, the purge of old copy
// folders, the compose request to the default mailto handler of the test's own desktop entries.
#include "sendto/mail/STMMailHandOff.h"
#include "sendto/mail/STMMailRules.h"

#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <unistd.h>

using namespace qv::sendto::mail;

namespace {

QString tempDir() {
    return QString::fromStdString(qv::testing::makeTempDir("mailhandoff"));
}

// The folder is made first and the path is handed back, so that a call can stand directly in a
// list of files. EXPECT is used because ASSERT needs a function that returns void. The file is
// flushed and closed when it goes out of scope, so its bytes are on disk for the caller.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A missing file reads as empty bytes, just as an empty one does, so a wait can poll the record
// before the mail program has made it.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Setting the zone keeps the clock reading and changes its meaning: 09:00:00 becomes 09:00:00 UTC,
// whatever zone the machine is in.
QDateTime utc(const char* text) {
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    t.setTimeZone(QTimeZone::utc());
    return t;
}

// The recording mail program as the default mailto handler of this test's desktop (written before
// the desktop's entries are first read, in this process).
QString recordPath() {
    return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("mail-record.txt"));
}

class MailHandlerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        writeFile(QDir(data).filePath(QStringLiteral("applications")), QStringLiteral("recmail.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Recording Mail\nExec=" QV_MAIL_RECORDER
                  " %u\nMimeType=x-scheme-handler/mailto;\n");
        // The desktop entry says that the program can take mailto; this line makes it the default
        // one.
        writeFile(config, QStringLiteral("mimeapps.list"),
                  "[Default Applications]\nx-scheme-handler/mailto=recmail.desktop\n");
        // Set in this process for the mail program to inherit; the tests read the record back from
        // the same path.
        qputenv("QV_MAIL_RECORD", recordPath().toUtf8());
    }
};
// Registered during static initialisation, ahead of main, so that SetUp runs before the first
// test. googletest owns the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new MailHandlerEnvironment);

} // namespace

TEST(MailCopies, DisplayNamesDuplicatesAndMissingFiles) {
    const QString source = tempDir();
    const QString root = QDir(tempDir()).filePath(QStringLiteral(".Quvindra"));
    // Files and display names are matched by position. The third path has no file behind it: it is
    // left out of the copies and the code stays 0.
    const QStringList files{writeFile(QDir(source).filePath("a"), "scan.pdf", "one"),
                            writeFile(QDir(source).filePath("b"), "scan.pdf", "two"),
                            QDir(source).filePath(QStringLiteral("gone.pdf")),
                            writeFile(QDir(source).filePath("c"), "scan.pdf", "three")};
    int32_t code = 0;
    QString folder;
    const QStringList copies = getSourceFile(files, {"Invoice.pdf", "Invoice.pdf", "gone.pdf", "Invoice.pdf"},
                                             root, utc("2024-05-01 09:00:00"), &code, &folder);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(copies.size(), 3);
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("2024-05-01 09:00:00.")));
    EXPECT_TRUE(isCopyFolderName(QFileInfo(folder).fileName()));
    EXPECT_EQ(copies[0], QDir(folder).filePath(QStringLiteral("Invoice.pdf")));
    // Copies with the same display name keep it and go into numbered subfolders instead. The
    // missing file uses up no number: files[3] becomes copies[2] in subfolder 2, not 3.
    EXPECT_EQ(copies[1], QDir(folder).filePath(QStringLiteral("1/Invoice.pdf")));
    EXPECT_EQ(copies[2], QDir(folder).filePath(QStringLiteral("2/Invoice.pdf")));
    EXPECT_EQ(readAll(copies[1]), "two");
    EXPECT_EQ(readAll(copies[2]), "three");
    // A second send in the same second gets its own folder.
    QString second;
    getSourceFile({files[0]}, {"Invoice.pdf"}, root, utc("2024-05-01 09:00:00"), &code, &second);
    EXPECT_NE(second, folder);
}

TEST(MailCopies, NameThatIsNotOneComponentAndUnwritableRoot) {
    const QString source = tempDir();
    const QString root = QDir(tempDir()).filePath(QStringLiteral(".Quvindra"));
    const QString file = writeFile(source, "scan.pdf", "x");
    int32_t code = 0;
    // The display name would lead out of the copy folder, so the whole call fails with no copies.
    EXPECT_TRUE(getSourceFile({file}, {"../escape.pdf"}, root, utc("2024-05-01 09:00:00"), &code).isEmpty());
    EXPECT_EQ(code, kCopyFailed);
    EXPECT_FALSE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("../escape.pdf"))));
    // No half-made dated folder stays behind after the refusal. The check also holds if the root
    // was not made at all.
    EXPECT_TRUE(QDir(root).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // The copy root is a file: nothing can be made below it.
    const QString blocked = writeFile(tempDir(), "blocked", "file");
    // Cleared so that the next check cannot pass on the code of the call before.
    code = 0;
    EXPECT_TRUE(getSourceFile({file}, {"scan.pdf"}, blocked, utc("2024-05-01 09:00:00"), &code).isEmpty());
    EXPECT_EQ(uint32_t(code), kCopyRootNotWritable);
}

// The purge goes by calendar day, not by hours. At noon on 05-03 the folder of 05-01 09:00 is 51
// hours old and stays; a start on 05-04 removes it, while that of 05-02 23:59:59 stays.
TEST(MailCopies, PurgeRemovesOnlyOldFoldersOfOurs) {
    const QString root = tempDir();
    const QString outside = tempDir();
    writeFile(outside, "keep.txt", "keep");
    for (const char* name : {"2024-05-01 09:00:00.abc123", "2024-05-02 23:59:59.xyz789", "2024-05-01 notours",
                             "2024-05-03 10:00:00.qwerty"})
        QDir().mkpath(QDir(root).filePath(QString::fromLatin1(name)));
    // A file inside makes the removal prove that it takes a folder with its contents.
    writeFile(QDir(root).filePath("2024-05-01 09:00:00.abc123"), "a.pdf", "a");
    ASSERT_EQ(
        ::symlink(
            outside.toLocal8Bit().constData(),
            QDir(root).filePath(QStringLiteral("2024-04-01 09:00:00.link00")).toLocal8Bit().constData()),
        0);
    // A start on 2024-05-03: the day before the limit is 2024-05-01.
    deleteTempFiles2DaysBefore(root, utc("2024-05-03 12:00:00"));
    EXPECT_TRUE(QFileInfo::exists(QDir(root).filePath("2024-05-01 09:00:00.abc123")));
    // A start on 2024-05-04 removes the folders of 2024-05-01 only (not another name, not a link).
    deleteTempFiles2DaysBefore(root, utc("2024-05-04 12:00:00"));
    // QDir::System lists broken links too, so the link would still show up if its target had been
    // deleted. Sorting by name gives the fixed order of the expected list.
    const QStringList left =
        QDir(root).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System, QDir::Name);
    EXPECT_EQ(left, (QStringList{"2024-04-01 09:00:00.link00", "2024-05-01 notours",
                                 "2024-05-02 23:59:59.xyz789", "2024-05-03 10:00:00.qwerty"}));
    // The link's name is dated well before the limit, so a purge that followed it would have
    // emptied this folder.
    EXPECT_EQ(readAll(QDir(outside).filePath("keep.txt")), "keep");
}

TEST(MailCompose, OneRequestWithEveryAttachmentEncoded) {
    // Slashes stay, a space becomes %20 and é becomes its two UTF-8 bytes, %C3%A9. The ampersand
    // in a name has to become %26, or it would end the attachment and begin another query field.
    EXPECT_EQ(mailtoUri({"/tmp/a b/x&y.pdf", "/tmp/\xc3\xa9.jpg"}),
              QStringLiteral("mailto:?attach=/tmp/a%20b/x%26y.pdf&attach=/tmp/%C3%A9.jpg"));
    MailProgram program;
    QString key;
    ASSERT_EQ(GetDefaultMailTools(&program, &key), 0u) << key.toStdString();
    const QString folder = tempDir();
    // The first name has a space and an ampersand, so it must survive encoding here and decoding
    // in the mail program.
    const QStringList copies{writeFile(folder, "one & two.pdf", "first"),
                             writeFile(folder, "b.jpg", "second")};
    // Lines left from an earlier run would end the wait below too soon.
    QFile::remove(recordPath());
    QString error;
    ASSERT_EQ(composeMail(program, copies, &error), 0) << error.toStdString();
    // The program is started without waiting for it: wait for its record.
    ASSERT_TRUE(qv::testing::waitUntil([] { return readAll(recordPath()).count('\n') >= 3; }, 20000));
    const QList<QByteArray> lines = readAll(recordPath()).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("mailto:?attach=")) << lines[0].toStdString();
    // A file's line is the word file, its path and its bytes in hex, parted by tabs; "first" is
    // recorded as 6669727374. The bytes show that the program could read the copy, not just that
    // it was given a name.
    EXPECT_EQ(lines[1], "file\t" + copies[0].toUtf8() + "\t" + QByteArray("first").toHex());
    EXPECT_EQ(lines[2], "file\t" + copies[1].toUtf8() + "\t" + QByteArray("second").toHex());
    EXPECT_EQ(composeMail(program, {}, &error), kNoFilesGiven);
}
