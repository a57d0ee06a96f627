// The checks of a content's files on a private folder: raw pages, encrypted PDFs made by qpdf,
// collections, change-in-place access (injected access check, immutable folders where the file
// system allows), and the stored password of a scanned PDF by its settings group.
#include "ErrorsTestSupport.h"

#include "dazu/common/Routes/ContentFileChecks.h"

#include "QVDBManager/Constants.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/fs/KeptAnswers.h"
#include "qv/plist/QtPlist.h"
#include "qv/volumes/Volumes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv::dazu;

namespace {

// Missing parent folders are made first, so a test can name a nested path directly. An existing
// file is emptied, and without bytes the result is an empty file. The ASSERT leaves only this
// helper, not the test that called it.
void touch(const QString& path, const QByteArray& bytes = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Gives the program's exit code, or -1 when it could not be started or crashed, so callers can
// compare with 0 without telling a missing program from a failing one. Only standard output
// reaches out.
int run(const QString& program, const QStringList& arguments, const QByteArray& input = {},
        QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(20000)) return -1;
    p.write(input);
    // Signals the end of input. A program that reads standard input to its end, such as openssl
    // enc below, would otherwise keep waiting until the time limit.
    p.closeWriteChannel();
    p.waitForFinished(20000);
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// One empty page, with neither a cross-reference table nor a startxref line, so a reader has to
// find the objects by scanning the file.
const QByteArray kPdf =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
    "trailer<</Root 1 0 R>>\n%%EOF\n";

// The access check is one function shared by the process. Tests replace it to play folders and
// files that refuse access, which file modes cannot do for root, and the fixture guarantees that
// the real one returns.
class ContentFileChecks : public errors_test::AlertFixture {
protected:
    void SetUp() override {
        AlertFixture::SetUp();
        // Saved before the ASSERT below: TearDown also runs after a failed SetUp and would
        // otherwise install an empty function.
        standardAccess = qv::volumes::accessCheck();
        ASSERT_TRUE(dir.isValid());
    }
    // Restores the check even when a test leaves early through a failed ASSERT. The injected
    // functions refer to the fixture or to a test's local variables and must not outlive them.
    void TearDown() override {
        qv::volumes::accessCheck() = standardAccess;
        AlertFixture::TearDown();
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    std::function<bool(const std::string&, int)> standardAccess;
    QTemporaryDir dir;
};

} // namespace

// The ending is compared with its case, so "0001.RAW" does not count. One matching entry is enough
// beside other files. A folder that does not exist and a record without a path both answer 0
// rather than an error.
TEST_F(ContentFileChecks, RawPagesAreEntriesEndingInLowerCaseRaw) {
    touch(path("upper/0001.RAW"));
    touch(path("lower/0001.raw"));
    touch(path("lower/0002.jpg"));
    EXPECT_EQ(isHasRawData({{"contentManagedPath", path("upper")}}), 0);
    EXPECT_EQ(isHasRawData({{"contentManagedPath", path("lower")}}), 1);
    EXPECT_EQ(isHasRawData({{"contentManagedPath", path("none")}}), 0);
    EXPECT_EQ(isHasRawData({}), 0);
}

TEST_F(ContentFileChecks, EncryptedPdfsAmongTheSelection) {
    touch(path("plain.pdf"), kPdf);
    touch(path("broken.pdf"), "not a pdf");
    // qpdf answers 3 for a file it had to repair on the way (this one has no cross-reference table).
    const int encrypted =
        run("qpdf", {"--encrypt", "user", "owner", "256", "--", path("plain.pdf"), path("locked.pdf")});
    ASSERT_TRUE(encrypted == 0 || encrypted == 3) << encrypted;
    EXPECT_TRUE(isPdfFileHasPsw(path("locked.pdf")));
    // Encrypted with an owner password only: it opens, and is still encrypted.
    const int ownerOnly =
        run("qpdf", {"--encrypt", "", "owner", "256", "--", path("plain.pdf"), path("owner.pdf")});
    ASSERT_TRUE(ownerOnly == 0 || ownerOnly == 3) << ownerOnly;
    EXPECT_TRUE(isPdfFileHasPsw(path("owner.pdf")));
    EXPECT_FALSE(isPdfFileHasPsw(path("plain.pdf")));
    EXPECT_FALSE(isPdfFileHasPsw(path("broken.pdf")));
    EXPECT_FALSE(isPdfFileHasPsw(QString()));
    // File type 1 is the kind whose file is opened; the path alone does not decide, as the type 2
    // record below shows by pointing at the locked file.
    const QVariantMap plain{{"fileType", 1}, {"fullPath", path("plain.pdf")}};
    const QVariantMap broken{{"fileType", 1}, {"fullPath", path("broken.pdf")}};
    // A JPEG content is not looked at, whatever its file is.
    const QVariantMap jpeg{{"fileType", 2}, {"fullPath", path("locked.pdf")}};
    const QVariantMap locked{{"fileType", 1}, {"fullPath", path("locked.pdf")}};
    // A file that cannot be parsed counts as not encrypted, so it neither stops the search nor
    // makes the answer yes. In the next line one locked file among the selection is enough.
    EXPECT_FALSE(checkFileHasPsw({plain, broken, jpeg}));
    EXPECT_TRUE(checkFileHasPsw({plain, locked}));
}

TEST_F(ContentFileChecks, CollectionsAndFilesPresentAndAccessible) {
    touch(path("pages/1.jpg"));
    // A collection without documents has nothing missing and nothing refused, so both questions
    // answer yes.
    const QVariantMap empty{{"fileType", 3}, {"documents", QVariantList{}}};
    EXPECT_TRUE(isContentFileExisted(empty));
    EXPECT_TRUE(isContentFileAccess(empty));
    // Only the first page exists; a single missing page makes the whole collection count as
    // absent.
    const QVariantMap two{{"fileType", 3},
                          {"documents", QVariantList{QVariantMap{{"fullPath", path("pages/1.jpg")}},
                                                     QVariantMap{{"fullPath", path("pages/2.jpg")}}}}};
    EXPECT_FALSE(isContentFileExisted(two));
    EXPECT_TRUE(isContentFileExisted({{"fileType", 2}, {"fullPath", path("pages/1.jpg")}}));
    // Without a path the two checks differ: the file does not exist, yet access is not refused.
    EXPECT_FALSE(isContentFileExisted({{"fileType", 2}}));
    EXPECT_TRUE(isContentFileAccess({{"fileType", 2}}));
    EXPECT_TRUE(checkFileAccess(path("pages/1.jpg")));

    // A writable file in a folder that is not writable cannot be changed in place (the check is
    // injected: the tests run as root).
    const std::string folder = QFile::encodeName(path("pages")).toStdString();
    // Only write access to this one folder is refused. Testing the bit instead of the whole mode
    // also catches a question that asks for reading and writing together; everything else goes to
    // the real check.
    qv::volumes::accessCheck() = [this, folder](const std::string& p, int mode) {
        return !(p == folder && (mode & W_OK)) && standardAccess(p, mode);
    };
    EXPECT_FALSE(checkFileAccess(path("pages/1.jpg")));
    EXPECT_FALSE(isContentFileAccess({{"fileType", 2}, {"fullPath", path("pages/1.jpg")}}));
    qv::volumes::accessCheck() = standardAccess;

    // A collection's folders are checked once each, its files each: a page in a second folder that
    // is not writable, or a missing page beside a good one, refuses the collection.
    touch(path("pages/2.jpg"));
    touch(path("other/3.jpg"));
    // Builds a collection record from names relative to the test's folder. The files need not
    // exist, which is how a missing page is put between good ones.
    const auto pages = [&](const QStringList& names) {
        QVariantList documents;
        for (const QString& name : names)
            documents << QVariantMap{{"fullPath", dir.filePath(name)}};
        return QVariantMap{{"fileType", 3}, {"documents", documents}};
    };
    EXPECT_TRUE(isContentFileAccess(pages({"pages/1.jpg", "pages/2.jpg", "other/3.jpg"})));
    // The missing page stands in the middle, so looking at the first or last page alone would not
    // find it.
    EXPECT_FALSE(isContentFileAccess(pages({"pages/1.jpg", "pages/4.jpg", "pages/2.jpg"})));
    const std::string other = QFile::encodeName(path("other")).toStdString();
    qv::volumes::accessCheck() = [this, other](const std::string& p, int mode) {
        return !(p == other && (mode & W_OK)) && standardAccess(p, mode);
    };
    // The refused folder belongs to the last page. Stopping after the first folder would let this
    // collection through; the next line leaves that page out under the same check and passes.
    EXPECT_FALSE(isContentFileAccess(pages({"pages/1.jpg", "pages/2.jpg", "other/3.jpg"})));
    EXPECT_TRUE(isContentFileAccess(pages({"pages/1.jpg", "pages/2.jpg"})));
    qv::volumes::accessCheck() = standardAccess;
}

// The same as a user who is not root: a writable file in a folder the user may not write.
TEST_F(ContentFileChecks, FolderNotWritableForAnUnprivilegedUser) {
    // Root may write in spite of mode bits, so the real check can only be shown to fail in a child
    // that has given up root.
    if (::geteuid() != 0 || run("sh", {"-c", "command -v setpriv"}) != 0)
        GTEST_SKIP() << "needs root and setpriv to run a child as another user";
    // The folder is made apart from the fixture's own, and mkdtemp creates it for its owner alone.
    // The mode 0755 set below lets the other user reach the files inside.
    char tmpl[] = "/tmp/qvfilechecks-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const QString base = QString::fromLocal8Bit(tmpl);
    ::chmod(tmpl, 0755);
    // Both files get mode 0666 and only the folders differ, 0555 against 0777, so a different
    // answer can come from nothing but the folder.
    for (const char* folder : {"/ro", "/rw"}) {
        QDir().mkpath(base + folder);
        touch(base + folder + "/1.jpg");
        ::chmod((base + folder + "/1.jpg").toLocal8Bit(), 0666);
    }
    ::chmod((base + "/ro").toLocal8Bit(), 0555);
    ::chmod((base + "/rw").toLocal8Bit(), 0777);
    const QString child =
        QCoreApplication::applicationDirPath() + QStringLiteral("/qvdazucommon_filechecks_child");
    // Clearing the supplementary groups keeps root's groups from granting access. If the child
    // cannot start, the text is empty and matches neither "access=0" nor "access=1", so the test
    // fails instead of passing by accident.
    auto asNobody = [&](const QString& file) {
        QProcess p;
        p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", child, "access", file});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    EXPECT_EQ(asNobody(base + "/ro/1.jpg"), QStringLiteral("access=0"));
    EXPECT_EQ(asNobody(base + "/rw/1.jpg"), QStringLiteral("access=1"));
    // This folder lies outside the fixture's temporary folder and is not removed with it.
    QProcess::execute("rm", {"-rf", base});
}

// A file found readable is not asked again while it stays as it was; a change of its mode asks again,
// and a file found unreadable is asked each time.
TEST_F(ContentFileChecks, AFilesReadAccessIsKeptWhileTheFileIsUnchanged) {
    touch(path("kept/1.jpg"));
    const std::string file = QFile::encodeName(path("kept/1.jpg")).toStdString();
    struct stat written {};
    ASSERT_EQ(::stat(file.c_str(), &written), 0);
    // The same wait as for the kept PDF answers: an answer is kept only once the file's times are
    // old enough for a later change to show in them.
    for (int i = 0; i < 100 && !qv::fs::isSettledItemState(written); ++i)
        ::usleep(100 * 1000);
    ASSERT_TRUE(qv::fs::isSettledItemState(written));
    int asked = 0;
    bool readable = true;
    qv::volumes::accessCheck() = [&](const std::string& p, int mode) {
        // Counts only plain read questions about this file. Questions about its folder or about
        // writing pass through uncounted, so asked is exactly the number of times the kept answer
        // was not used.
        if (p == file && mode == R_OK) {
            ++asked;
            return readable;
        }
        return standardAccess(p, mode);
    };
    EXPECT_TRUE(checkFileAccess(path("kept/1.jpg")));
    EXPECT_TRUE(checkFileAccess(path("kept/1.jpg")));
    // Two calls, one question: the second was answered from the kept result.
    EXPECT_EQ(asked, 1);
    // Changing the mode leaves the content and its modification time alone but moves the
    // status-change time, so the kept answer no longer fits the file.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    readable = false;
    EXPECT_FALSE(checkFileAccess(path("kept/1.jpg")));
    EXPECT_FALSE(checkFileAccess(path("kept/1.jpg")));
    // One question before the change and two after it: a refusal is not kept, so access granted
    // later is noticed at once.
    EXPECT_EQ(asked, 3);
    qv::volumes::accessCheck() = standardAccess;
}

TEST_F(ContentFileChecks, ImmutableFolderFailsWhereTheFileSystemAllowsIt) {
    touch(path("locked/1.jpg"));
    if (run("chattr", {"+i", path("locked")}) != 0) GTEST_SKIP() << "the file system refuses chattr +i";
    // The result is held back until the flag is off again. An immutable folder could not be
    // emptied, and the temporary folder would stay behind.
    const bool access = checkFileAccess(path("locked/1.jpg"));
    run("chattr", {"-i", path("locked")});
    EXPECT_FALSE(access);
}

TEST_F(ContentFileChecks, StoredPasswordByTheSettingsGroup) {
    // The 32 characters themselves are the 32 key bytes of AES-256, although they look like
    // hexadecimal. That is why the openssl call encodes them once more: "0" becomes 30, giving the
    // 64 digits that -K expects.
    const QString key = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    qv::Defaults(QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraShared"))
        .setValue(QStringLiteral("StoredPasswordKey"), key);
    QByteArray hex;
    ASSERT_EQ(run("openssl",
                  {"enc", "-aes-256-ecb", "-nosalt", "-K", QString::fromLatin1(key.toLatin1().toHex())},
                  "secret", &hex),
              0);
    // Until here hex holds openssl's raw output. "secret" is padded to one block of 16 bytes, so
    // the stored form is 32 upper-case digits.
    const QString cipher = QString::fromLatin1(hex.toHex().toUpper());
    // Puts the content store below the test's folder. It has to happen before the result path is
    // asked for, since that path is built from it.
    qv::db::DefaultPathDirectory::setStoredURL(qv::db::DefaultPathDirectory::content,
                                               qv::db::fileURLForPath(path("content"), true));
    // Writes a settings file with a single section, so a password is found only if the code picks
    // exactly that section. Every call overwrites the same file, so a returned path is good only
    // until the next call. An empty password stands for the valid cipher text.
    auto settings = [&](const QVariant& mode, const char* section, qint64 save = 1,
                        const QString& password = {}) {
        QVariantMap root{
            {QLatin1String(section),
             QVariantMap{{"SavePassword", save}, {"Password", password.isEmpty() ? cipher : password}}}};
        // An invalid mode leaves the key out of the file altogether, which is a different case
        // from mode 0.
        if (mode.isValid()) root.insert(QStringLiteral("Document Mode"), mode);
        qv::plist::writePlist(path("scan.plist"), root, qv::plist::Format::Xml);
        return path("scan.plist");
    };
    // "Document Mode" 0 asks the scan result: "ContentType" 2 is the card group; without a result the
    // store type 2 is the photo group.
    const QString resultPath = scanResultInfoPath(QStringLiteral("A"));
    EXPECT_TRUE(resultPath.endsWith(QStringLiteral("/content/ScanResultInfo/A/A/ScanResultInfo.plist")));
    QDir().mkpath(QFileInfo(resultPath).path());
    qv::plist::writePlist(resultPath, QVariantMap{{"ContentType", qint64(2)}}, qv::plist::Format::Xml);
    // Content A has a result with type 2, which leads to the card group although the store type 2
    // alone would mean photo. B has no result, so the same file gives it nothing and only the
    // photo section answers.
    EXPECT_EQ(getScanPDFFilePsw(settings(qint64(0), "Card Settings"), 2, "A"), QStringLiteral("secret"));
    EXPECT_EQ(getScanPDFFilePsw(settings(qint64(0), "Card Settings"), 2, "B"), QString());
    EXPECT_EQ(getScanPDFFilePsw(settings(qint64(0), "Photo Settings"), 2, "B"), QStringLiteral("secret"));
    // Modes 1 to 4 choose the group whatever the store type is. Mode 9 and the text "1" are not
    // accepted as modes, so store types 4 and 3 lead to receipt and card. The last four rows give
    // nothing: saving is off, there is no mode and store type 7 fits no group, "XYZ" is not
    // hexadecimal, and "ABC" has an odd number of digits.
    struct Case {
        QVariant mode;
        const char* section;
        qint64 storeType;
        qint64 save;
        QString password;
        const char* expected;
    } cases[] = {
        {qint64(1), "Document Settings", 3, 1, {}, "secret"},
        {qint64(2), "Card Settings", 1, 1, {}, "secret"},
        {qint64(3), "Receipt Settings", 1, 1, {}, "secret"},
        {qint64(4), "Photo Settings", 1, 1, {}, "secret"},
        {qint64(9), "Receipt Settings", 4, 1, {}, "secret"},
        {QStringLiteral("1"), "Card Settings", 3, 1, {}, "secret"},
        {qint64(1), "Document Settings", 1, 0, {}, ""},
        {{}, "Document Settings", 7, 1, {}, ""},
        {qint64(1), "Document Settings", 1, 1, QStringLiteral("XYZ"), ""},
        {qint64(1), "Document Settings", 1, 1, QStringLiteral("ABC"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getScanPDFFilePsw(settings(c.mode, c.section, c.save, c.password), c.storeType, "B"),
                  QLatin1String(c.expected))
            << c.section;
    EXPECT_EQ(getScanPDFFilePsw(std::nullopt, 1, "B"), QString());
    // This form takes the settings path, the content's id and the store type out of one record.
    // Without scanInfo there is no settings file, and the answer is empty.
    const QVariantMap record{
        {"scanInfo", QVariantMap{{"scanDataPath", settings(qint64(1), "Document Settings")}}},
        {"contentId", "B"},
        {"docType", qint64(1)}};
    EXPECT_EQ(getScanPDFFilePsw(record), QStringLiteral("secret"));
    EXPECT_EQ(getScanPDFFilePsw(QVariantMap{{"contentId", "B"}}), QString());
    // An id that would climb out of the result folder gives no path at all.
    EXPECT_TRUE(scanResultInfoPath(QStringLiteral("../x")).isEmpty());
}
