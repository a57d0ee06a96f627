// Packages are made here with libzip, signed with the openssl tool under a key made for the test,
// and installed through the real installing program; installed files are compared with cmp.
#include "qv/packages/Package.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <map>

namespace qv::packages {
namespace {

// One zip entry for makeZip. A name that ends in '/' becomes a folder, and then data and mode are
// not used. For a symbolic link, data holds the link's target.
struct Entry {
    QByteArray name;
    QByteArray data;
    // Holds the file type bits as well as the permissions, because makeZip stores the value as it
    // stands. That lets a test make a link or a device entry by giving S_IFLNK or S_IFCHR here.
    mode_t mode = S_IFREG | 0644;
};

// Gives an empty array when the file can't be opened, so a missing file and an empty one look the
// same to callers. Where that matters, the tests use cmpEqual or QFile::exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folder first, so callers may name a path whose folder isn't there yet. The
// ASSERT needs a void function, and on failure it leaves this function but not its caller.
void writeAll(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Runs a program to its end and returns stdout and stderr merged in one text, so a failed
// expectation can print all of it. A status pointer may be left out when the result doesn't
// matter.
QString run(const QString& program, const QStringList& args, int* status = nullptr,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << qPrintable(program) << " did not end within 60 s";
    // A process ended by a signal has no exit code of its own and is given as -1. The test that
    // kills installs relies on this to tell a kill from a refusal, which exits with 1.
    if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

// Builds the manifest as an XML property list. The DiskImageName set here is the text that opens
// the marker line expected in the log, as in "QvZoveUpdate::ErrorCode::7".
QByteArray manifestData(const QString& version, const QString& folder = QStringLiteral("QuvindraDazuMain"),
                        const QVariantList& conditions = {}) {
    QVariantMap m{{QStringLiteral("Identifier"), QStringLiteral("jp.co.quelt.zove")},
                  {QStringLiteral("Version"), version},
                  {QStringLiteral("InstallFolder"), folder},
                  {QStringLiteral("DiskImageName"), QStringLiteral("QvZoveUpdate")}};
    // Without conditions the key is absent, not an empty list.
    if (!conditions.isEmpty()) m.insert(QStringLiteral("Conditions"), conditions);
    return qv::plist::toPlistData(m, qv::plist::Format::Xml);
}

class Packages : public ::testing::Test {
protected:
    // Lays out a private world under one temporary folder: prefix, configuration, keys and log.
    // The folder for the public key has to exist before openssl writes into it, and the key pair
    // has to exist before expectationFor can sign. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        dir_ = QString::fromStdString(qv::testing::makeTempDir("pkg"));
        prefix_ = dir_ + QStringLiteral("/prefix");
        QDir().mkpath(prefix_);
        configDir_ = dir_ + QStringLiteral("/etc-xdg");
        keyPath_ = dir_ + QStringLiteral("/key.pem");
        // The public key lies at the relative path that the package code itself uses, below a
        // folder named in XDG_CONFIG_DIRS. The installing program can so find it without being
        // given a path.
        publicKey_ = configDir_ + u'/' + QLatin1String(kSigningKeyRelativePath);
        QDir().mkpath(QFileInfo(publicKey_).absolutePath());
        int status = 0;
        const QString out = run(QStringLiteral("openssl"),
                                {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                 QStringLiteral("ed25519"), QStringLiteral("-out"), keyPath_},
                                &status);
        ASSERT_EQ(status, 0) << qPrintable(out);
        run(QStringLiteral("openssl"),
            {QStringLiteral("pkey"), QStringLiteral("-in"), keyPath_, QStringLiteral("-pubout"),
             QStringLiteral("-out"), publicKey_},
            &status);
        ASSERT_EQ(status, 0);
        // The variables go into a copy that is handed to child processes, so the test process
        // keeps its own environment. Installs made in-process get the key and log paths through
        // InstallRequest instead.
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("XDG_CONFIG_DIRS"), configDir_);
        logPath_ = dir_ + QStringLiteral("/install.log");
        env_.insert(QStringLiteral("XDG_STATE_HOME"), dir_ + QStringLiteral("/state"));
    }

    // Writes the entries in the given order, with names and modes unchecked, so that a test can
    // make archives the installer must refuse. An earlier archive of the same name is replaced.
    QString makeZip(const QString& name, const std::vector<Entry>& entries) {
        const QString path = dir_ + u'/' + name;
        QFile::remove(path);
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(z, nullptr);
        for (const Entry& e : entries) {
            const bool dir = e.name.endsWith('/');
            zip_int64_t index;
            if (dir) {
                // libzip puts the closing slash on a folder name itself, so it is taken off here
                // and the stored name is again "payload/".
                index = zip_dir_add(z, e.name.chopped(1).constData(), ZIP_FL_ENC_UTF_8);
            } else {
                // The last argument, 0, leaves the buffer with the caller. libzip reads it no
                // earlier than zip_close, so the entries must stay alive and unchanged until then;
                // they do, as they belong to the caller.
                zip_source_t* src = zip_source_buffer(z, e.data.constData(), zip_uint64_t(e.data.size()), 0);
                index = zip_file_add(z, e.name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            }
            EXPECT_GE(index, 0) << e.name.constData();
            // For entries marked as Unix, the upper 16 bits of the external attributes hold the
            // st_mode value. A plain file with S_IFREG | 0644 is 0x81A4, stored as 0x81A40000.
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(dir ? (S_IFDIR | 0755) : e.mode) << 16);
        }
        // The archive is written to disk at this point, so a failure to read a source or to write
        // the file shows here and not in the loop.
        EXPECT_EQ(zip_close(z), 0);
        return path;
    }

    // The update document's account of a file, signed with `key`.
    Expectation expectationFor(const QString& file, const QString& key = {}) {
        Expectation e;
        const QByteArray data = readAll(file);
        e.size = data.size();
        // The signature is made over the 32 raw bytes of the digest, not over the file or the hex
        // text. sha256Hex carries the same digest as 64 hex digits.
        const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
        e.sha256Hex = digest.toHex();
        // Both scratch files are overwritten by the next call. That does no harm, since the
        // signature is read back into the result before returning.
        const QString digestFile = dir_ + QStringLiteral("/digest.bin");
        const QString signatureFile = dir_ + QStringLiteral("/signature.bin");
        writeAll(digestFile, digest);
        int status = 0;
        // Ed25519 signs the message itself and not a hash made beforehand, so openssl needs -rawin
        // to take the input file as the message.
        const QString out = run(QStringLiteral("openssl"),
                                {QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                                 QStringLiteral("-inkey"), key.isEmpty() ? keyPath_ : key,
                                 QStringLiteral("-in"), digestFile, QStringLiteral("-out"), signatureFile},
                                &status);
        EXPECT_EQ(status, 0) << qPrintable(out);
        e.signature = readAll(signatureFile).toBase64();
        return e;
    }

    // A small but complete package. The tag goes into each payload file's contents and into one
    // file name, so after an update a test can tell new contents from old and see whether a file
    // that the new version lacks has gone. QvhRegister carries set-id bits (06755) to show what
    // the install does with them.
    std::vector<Entry> version(const QString& v, const QByteArray& tag) {
        return {{"manifest.plist", manifestData(v)},
                {"payload/", {}},
                {"payload/bin/QvhRegister", "#register " + tag, S_IFREG | 06755},
                {"payload/share/readme-" + tag + ".txt", "readme " + tag},
                {"payload/share/common.txt", "common " + tag}};
    }

    // The expectation is computed from the package as it is now, so size, digest and signature
    // match even for a malformed archive. A refusal then comes from a later step. The package must
    // be finished before this is called.
    InstallRequest request(const QString& package) {
        InstallRequest r;
        r.packagePath = package;
        r.prefix = prefix_;
        r.expected = expectationFor(package);
        r.publicKeyPath = publicKey_;
        r.logPath = logPath_;
        return r;
    }

    // Runs the installing program; its output and status.
    QString install(const QString& package, const Expectation& e, int* status,
                    const QProcessEnvironment* env = nullptr) {
        // The key isn't on the command line: the program finds it through XDG_CONFIG_DIRS in env_.
        // An environment passed in replaces env_ as a whole, so it should start as a copy of it.
        return run(QStringLiteral(QV_INSTALLER_PATH),
                   {QStringLiteral("-pkg"), package, QStringLiteral("-target"), prefix_,
                    QStringLiteral("-size"), QString::number(e.size), QStringLiteral("-sha256"),
                    QString::fromLatin1(e.sha256Hex), QStringLiteral("-signature"),
                    QString::fromLatin1(e.signature)},
                   status, env ? *env : env_);
    }

    // Reads the log that the program writes below XDG_STATE_HOME. It isn't the file at logPath_,
    // which is handed to in-process installs.
    QString installLog() const {
        return QString::fromUtf8(readAll(dir_ + QStringLiteral("/state/Quelt/Quvindra Zove/install.log")));
    }

    // The files below `root`, relative name to contents.
    static std::map<QString, QByteArray> tree(const QString& root) {
        // Hidden and system entries are included so that leftovers with a leading dot are found
        // too. Folders are not listed, so an empty folder doesn't show in the map; tests that care
        // about those use entryList as well.
        std::map<QString, QByteArray> files;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[QDir(root).relativeFilePath(path)] = readAll(path);
        }
        return files;
    }

    // Unlike a comparison through readAll, this also fails when the file is missing, because cmp
    // then exits with a status other than 0.
    bool cmpEqual(const QString& a, const QByteArray& expected) {
        const QString ref = dir_ + QStringLiteral("/expected.bin");
        writeAll(ref, expected);
        int status = 0;
        run(QStringLiteral("cmp"), {a, ref}, &status);
        return status == 0;
    }

    QString dir_, prefix_, configDir_, keyPath_, publicKey_, logPath_;
    QProcessEnvironment env_;
};

// Each case changes one input of a call that would succeed and names the error expected for it.
// The cases call verifyFile directly, so no archive is opened or installed.
TEST_F(Packages, AFileIsTakenOnlyWhenSizeDigestAndSignatureHold) {
    const QString package = makeZip(QStringLiteral("p.zip"), version(QStringLiteral("1.0.0"), "a"));
    const Expectation good = expectationFor(package);
    const QString otherKey = dir_ + QStringLiteral("/other.pem");
    run(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                    QStringLiteral("ed25519"), QStringLiteral("-out"), otherKey});
    // Same size and digest as the good expectation; the signature alone differs, so nothing but
    // the signature check can refuse it.
    const Expectation foreign = expectationFor(package, otherKey);
    // One byte short, so both size and digest are wrong. The expected SizeMismatch fixes the
    // order: size is judged before the digest.
    const QString truncated = dir_ + QStringLiteral("/truncated.zip");
    writeAll(truncated, readAll(package).chopped(1));

    struct Case {
        const char* what;
        QString file;
        Expectation expected;
        QString key;
        PackageError error;
    };
    Expectation shortSize = good;
    shortSize.size -= 1;
    Expectation wrongDigest = good;
    // Swaps the first digit for a different one that is still valid hex: 'a' becomes 'b', and
    // anything else becomes 'a'. The length stays 64.
    wrongDigest.sha256Hex[0] = wrongDigest.sha256Hex[0] == 'a' ? 'b' : 'a';
    Expectation damagedSignature = good;
    // The signature is decoded before one bit is flipped and then encoded again, so it stays
    // well-formed base64 of the right length and fails as a signature, not as text.
    damagedSignature.signature = QByteArray::fromBase64(good.signature);
    damagedSignature.signature[10] = char(damagedSignature.signature[10] ^ 1);
    damagedSignature.signature = damagedSignature.signature.toBase64();
    Expectation noSize = good;
    noSize.size = -1;
    // A private key file given as the public key is expected to count as no key at all, the same
    // as an empty path, and not as a bad signature.
    const Case cases[] = {
        {"all hold", package, good, publicKey_, PackageError::None},
        {"size one byte off", package, shortSize, publicKey_, PackageError::SizeMismatch},
        {"size not given", package, noSize, publicKey_, PackageError::SizeMismatch},
        {"a truncated download", truncated, good, publicKey_, PackageError::SizeMismatch},
        {"another digest", package, wrongDigest, publicKey_, PackageError::DigestMismatch},
        {"signed by another key", package, foreign, publicKey_, PackageError::BadSignature},
        {"a damaged signature", package, damagedSignature, publicKey_, PackageError::BadSignature},
        {"no key configured", package, good, QString(), PackageError::NoPublicKey},
        {"a private key where the public one belongs", package, good, otherKey, PackageError::NoPublicKey},
        {"no file", dir_ + QStringLiteral("/none.zip"), good, publicKey_, PackageError::Missing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verifyFile(c.file, c.expected, c.key), c.error) << c.what;

    // This changes the test process itself, because signingKeyPath runs in it, and the value stays
    // set after the test. Other fixtures put their own folder into env_ for the programs they
    // start.
    qputenv("XDG_CONFIG_DIRS", configDir_.toUtf8());
    EXPECT_EQ(signingKeyPath(), publicKey_);
}

TEST_F(Packages, TheProgramInstallsANewerVersionWholeAndRefusesAnOlderOne) {
    const QString v1 = makeZip(QStringLiteral("v1.zip"), version(QStringLiteral("1.2.0"), "a"));
    // 1.10.0 is newer than 1.2.0 when the parts are compared as numbers, but would sort before it
    // as text. The update succeeds only with the numeric order.
    const QString v2 = makeZip(QStringLiteral("v2.zip"), version(QStringLiteral("1.10.0"), "b"));
    int status = -1;
    QString out = install(v1, expectationFor(v1), &status);
    ASSERT_EQ(status, 0) << qPrintable(out);
    EXPECT_TRUE(out.contains(QLatin1String("installer: The install was successful."))) << qPrintable(out);
    const QString app = prefix_ + QStringLiteral("/QuvindraDazuMain");
    EXPECT_EQ(installedVersion(prefix_, QStringLiteral("QuvindraDazuMain")), QStringLiteral("1.2.0"));

    out = install(v2, expectationFor(v2), &status);
    ASSERT_EQ(status, 0) << qPrintable(out);
    EXPECT_TRUE(cmpEqual(app + QStringLiteral("/bin/QvhRegister"), "#register b"));
    EXPECT_TRUE(cmpEqual(app + QStringLiteral("/share/common.txt"), "common b"));
    EXPECT_TRUE(cmpEqual(app + QStringLiteral("/share/readme-b.txt"), "readme b"));
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("/share/readme-a.txt")))
        << "the old version's file stays";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(app + QStringLiteral("/bin/QvhRegister")).constData(), &st), 0);
    // The mask 07777 keeps the set-id and sticky bits in view, so the archive's 06755 must arrive
    // as exactly 0755.
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "set-id bits are dropped, the program stays executable";
    EXPECT_EQ(installedVersion(prefix_, QStringLiteral("QuvindraDazuMain")), QStringLiteral("1.10.0"));

    const auto before = tree(prefix_);
    // 1.10.0 is installed now, so v1 is older and v2 is the same version. Both must be refused: an
    // equal version doesn't count as newer.
    for (const QString& older : {v1, v2}) {
        out = install(older, expectationFor(older), &status);
        EXPECT_EQ(status, 1) << qPrintable(out);
        EXPECT_TRUE(out.contains(QLatin1String("installer: The install failed."))) << qPrintable(out);
        EXPECT_TRUE(out.contains(errorSentence(PackageError::NotNewer))) << qPrintable(out);
    }
    EXPECT_EQ(tree(prefix_), before) << "a refused package changes nothing";

    // A package whose digest does not hold is not opened, and its output says why.
    Expectation wrong = expectationFor(v2);
    // Well-formed hex of the right length that doesn't match the package. As v2 is already
    // installed it would be refused as not newer too, so seeing the digest error shows that the
    // digest is checked first.
    wrong.sha256Hex = QByteArray(64, '0');
    out = install(v2, wrong, &status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(out.contains(QLatin1String("Error - ") + errorSentence(PackageError::DigestMismatch)))
        << qPrintable(out);
    EXPECT_TRUE(installLog().contains(QLatin1String("qvinstaller["))) << qPrintable(installLog());
}

// Archives here are correctly signed, so each refusal comes from what the package holds. The last
// checks look for traces inside the prefix and beside it.
TEST_F(Packages, EntriesThatLeaveTheirFolderAndFilesThatAreNoPackagesAreRefused) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        PackageError error;
    };
    const QByteArray good = manifestData(QStringLiteral("1.0.0"));
    const Entry file{"payload/bin/a", "a"};
    // Entry cases keep a valid manifest and an ordinary payload file beside the bad entry, so
    // nothing else in the archive explains the refusal. In "no payload" the folder entry is there,
    // which shows that a folder alone isn't enough.
    const Case cases[] = {
        {"a parent step",
         {{"manifest.plist", good}, file, {"payload/../../escaped", "x"}},
         PackageError::UnsafeEntry},
        {"an absolute name",
         {{"manifest.plist", good}, file, {"/tmp/escaped", "x"}},
         PackageError::UnsafeEntry},
        {"a symbolic link",
         {{"manifest.plist", good}, file, {"payload/link", "/etc/passwd", S_IFLNK | 0777}},
         PackageError::UnsafeEntry},
        {"a device",
         {{"manifest.plist", good}, file, {"payload/dev", "", S_IFCHR | 0644}},
         PackageError::UnsafeEntry},
        {"an entry outside the tree",
         {{"manifest.plist", good}, file, {"postinstall", "rm -rf ~"}},
         PackageError::UnsafeEntry},
        {"an install folder that leaves the prefix",
         {{"manifest.plist", manifestData(QStringLiteral("1.0.0"), QStringLiteral("../outside"))}, file},
         PackageError::UnsafeEntry},
        {"an absolute install folder",
         {{"manifest.plist", manifestData(QStringLiteral("1.0.0"), QStringLiteral("/tmp/outside"))}, file},
         PackageError::UnsafeEntry},
        {"no payload", {{"manifest.plist", good}, {"payload/", {}}}, PackageError::NoPayload},
        {"no manifest", {file}, PackageError::BadManifest},
        {"a manifest without version",
         {{"manifest.plist",
           qv::plist::toPlistData(QVariantMap{{QStringLiteral("Identifier"), QStringLiteral("x")},
                                              {QStringLiteral("InstallFolder"), QStringLiteral("x")}},
                                  qv::plist::Format::Xml)},
          file},
         PackageError::BadManifest},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString package = makeZip(QStringLiteral("bad%1.zip").arg(n++), c.entries);
        // The local variable hides the method of the same name, so the call needs this->.
        InstallRequest request = this->request(package);
        EXPECT_EQ(installPackage(request).error, c.error) << c.what;
    }
    const QString text = dir_ + QStringLiteral("/notes.zip");
    writeAll(text, "not an archive");
    // Size, digest and signature fit this text file, so it passes verification and fails on being
    // opened as an archive.
    EXPECT_EQ(installPackage(request(text)).error, PackageError::NotAPackage);
    EXPECT_TRUE(tree(prefix_).empty()) << "nothing is left in the prefix";
    // The folder "../outside", taken from the prefix, would land here, next to the prefix in the
    // temporary folder.
    EXPECT_FALSE(QFile::exists(dir_ + QStringLiteral("/outside")));
    // Catches empty folders, hidden ones included, which the file map above can't show.
    EXPECT_TRUE(QDir(prefix_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    const QString tooMany = makeZip(QStringLiteral("many.zip"), version(QStringLiteral("1.0.0"), "a"));
    InstallRequest request = this->request(tooMany);
    // The three payload files hold 11, 8 and 8 bytes, 27 in all, so a limit of 10 is already
    // passed by "#register a" alone. The package would otherwise be acceptable.
    request.limits.maxTotalBytes = 10;
    EXPECT_EQ(installPackage(request).error, PackageError::TooLarge);
}

// Two packages for the folder OCR004 depend on the home application in two ways, and each kind of
// condition has its own form of log line. Both are refused while the prefix is empty.
TEST_F(Packages, AFailingPreInstallConditionWritesItsMarkerUnderTheProgramsId) {
    // Carries its error code and message in the condition itself. The line break in the message is
    // there to test how it is written to the log.
    const QVariantList diskImageCondition{QVariantMap{
        {QStringLiteral("Kind"), QStringLiteral("InstalledVersionAtLeast")},
        {QStringLiteral("Folder"), QStringLiteral("QuvindraDazuMain")},
        {QStringLiteral("Version"), QStringLiteral("2.10.0")},
        {QStringLiteral("ErrorCode"), QStringLiteral("7")},
        {QStringLiteral("Message"), QStringLiteral("Update the home application first.\nThen try again.")}}};
    // Names a PackageKey and a MessageKey instead, which gives the
    // "QVHInstaller:DazuUp:ErrorCode::MSG_NEED_HOME." form of the marker.
    const QVariantList packageKeyCondition{
        QVariantMap{{QStringLiteral("Kind"), QStringLiteral("Exists")},
                    {QStringLiteral("Path"), QStringLiteral("QuvindraDazuMain")},
                    {QStringLiteral("PackageKey"), QStringLiteral("DazuUp")},
                    {QStringLiteral("MessageKey"), QStringLiteral("MSG_NEED_HOME")}}};
    const Entry file{"payload/lib/ocr.dic", "dictionary"};
    const QString ocr =
        makeZip(QStringLiteral("ocr.zip"),
                {{"manifest.plist",
                  manifestData(QStringLiteral("1.0.0"), QStringLiteral("OCR004"), diskImageCondition)},
                 file});
    const QString keyed =
        makeZip(QStringLiteral("keyed.zip"),
                {{"manifest.plist",
                  manifestData(QStringLiteral("1.0.0"), QStringLiteral("OCR004"), packageKeyCondition)},
                 file});

    // The process is started by hand and not through install(), because the test needs its process
    // id, and QProcess gives that only while the program is running.
    QProcess p;
    p.setProcessEnvironment(env_);
    const Expectation e = expectationFor(ocr);
    p.start(QStringLiteral(QV_INSTALLER_PATH),
            {QStringLiteral("-pkg"), ocr, QStringLiteral("-target"), prefix_, QStringLiteral("-size"),
             QString::number(e.size), QStringLiteral("-sha256"), QString::fromLatin1(e.sha256Hex),
             QStringLiteral("-signature"), QString::fromLatin1(e.signature)});
    ASSERT_TRUE(p.waitForStarted());
    const qint64 pid = p.processId();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString log = installLog();
    // The line break becomes "^L^", so the marker stays on one log line. The number in brackets
    // must be the id of the process just run.
    EXPECT_TRUE(
        log.contains(QStringLiteral("qvinstaller[%1]: QvZoveUpdate::ErrorCode::7 ErrorMessage::Update the "
                                    "home application first.^L^Then try again.")
                         .arg(pid)))
        << qPrintable(log);
    int status = 0;
    install(keyed, expectationFor(keyed), &status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(installLog().contains(QLatin1String("]: QVHInstaller:DazuUp:ErrorCode::MSG_NEED_HOME.")))
        << qPrintable(installLog());
    EXPECT_FALSE(QFile::exists(prefix_ + QStringLiteral("/OCR004")));

    // With the home application at 2.10.0 both conditions hold.
    const QString home = makeZip(QStringLiteral("home.zip"), version(QStringLiteral("2.10.0"), "h"));
    // 2.10.0 is exactly the version asked for, so this also shows that "at least" includes
    // equality. The order matters: the home application has to be in place before the dependent
    // package is tried again.
    ASSERT_EQ(installPackage(request(home)).error, PackageError::None);
    EXPECT_EQ(installPackage(request(ocr)).error, PackageError::None);
    // The leading "payload/" is dropped on install: payload/lib/ocr.dic lands in
    // OCR004/lib/ocr.dic.
    EXPECT_TRUE(cmpEqual(prefix_ + QStringLiteral("/OCR004/lib/ocr.dic"), "dictionary"));
}

// Repeats the same update, killing it one change later each round, and records the application
// folder after each kill. Every recorded state must equal the complete old tree or the complete
// new one.
TEST_F(Packages, AnInstallKilledAtAnyChangeLeavesOneWholeVersion) {
    const QString v1 = makeZip(QStringLiteral("v1.zip"), version(QStringLiteral("1.0.0"), "a"));
    const QString v2 = makeZip(QStringLiteral("v2.zip"), version(QStringLiteral("2.0.0"), "b"));
    const QString app = prefix_ + QStringLiteral("/QuvindraDazuMain");
    const Expectation e2 = expectationFor(v2);
    std::map<QString, QByteArray> whole1;
    std::vector<std::map<QString, QByteArray>> seen;
    int killed = 0;
    // The loop ends when n is beyond the last change and the install succeeds. If an install made
    // 7 changes, rounds 1 to 7 would be killed and round 8 would finish. The bound of 100 keeps
    // the loop finite.
    for (int n = 1; n < 100; ++n) {
        // Each round starts from version 1 alone.
        QDir(prefix_).removeRecursively();
        QDir().mkpath(prefix_);
        ASSERT_EQ(installPackage(request(v1)).error, PackageError::None);
        whole1 = tree(app);
        // A copy, so the fault reaches this one program run alone. The version 1 install above
        // runs in the test process and doesn't get it.
        QProcessEnvironment env = env_;
        env.insert(QStringLiteral("QV_FS_FAULT"), QStringLiteral("kill@%1").arg(n));
        int status = 0;
        const QString out = install(v2, e2, &status, &env);
        if (status == 0) break;
        // -1 means ended by a signal. Any other status but 0 would be an ordinary failure, which
        // must not be counted as a kill.
        ASSERT_EQ(status, -1) << "change " << n << ": " << qPrintable(out);
        ++killed;
        seen.push_back(tree(app));
    }
    // Taken from the round that ran to its end, so it is the complete version 2 tree that the
    // recorded states are measured against.
    const auto whole2 = tree(app);
    ASSERT_NE(whole1, whole2);
    // Both trees must turn up among the recorded states, which shows that kills fell on either
    // side of the switch. Without this, the check below could pass with every kill on one side.
    EXPECT_NE(std::find(seen.begin(), seen.end(), whole1), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), whole2), seen.end()) << "no kill after the exchange";
    // n starts at 1 and each killed round adds one tree, so seen[i] belongs to the kill at change
    // i + 1.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i] == whole1 || seen[i] == whole2)
            << "killed before change " << i + 1 << ": a mixed tree";
    // The next install removes what a killed one left.
    const QString v3 = makeZip(QStringLiteral("v3.zip"), version(QStringLiteral("3.0.0"), "c"));
    ASSERT_EQ(installPackage(request(v3)).error, PackageError::None);
    // Guards against a loop that tested nothing: if the program ignored QV_FS_FAULT, the first
    // round would succeed and killed would stay 0.
    EXPECT_GE(killed, 5) << "the install makes fewer changes than it has files";
    EXPECT_TRUE(cmpEqual(app + QStringLiteral("/share/common.txt"), "common c"));
    // Compares the full list of names, hidden ones included, so anything beside the application
    // folder fails the test.
    EXPECT_EQ(QDir(prefix_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("QuvindraDazuMain")})
        << "the staging of the killed installs is gone";
}

} // namespace
} // namespace qv::packages
