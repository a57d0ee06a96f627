// The class helpers: names, language classes, files of the suite's scanning software, tools' output
// and helper programs' process ids.
#include "dazu/common/QVHCommon.h"

#include "qv/fs/KeptAnswers.h"
#include "qv/launch/Launch.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using qv::dazu::QVHCommon;

namespace {

// The folder is made on the first call and then shared by the tests of this process, since the
// path is held in a function-local static. File names therefore have to stay apart between tests
// unless a rewrite is meant.
QString tempDir() {
    static const QString dir = QString::fromStdString(qv::testing::makeTempDir("common"));
    return dir;
}

// Writing a name a second time truncates and refills the same path, which the kept-answer test
// below uses to change a file in place. A failed open is recorded as a test failure, but the path
// is still returned.
QString writeFile(const QString& name, const QByteArray& data, bool executable = false) {
    const QString path = tempDir() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    // Without the owner's execute bit the shell scripts that take the place of the system tools
    // could not be started.
    if (executable) file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A JPEG header with one comment; enough for the reader.
QByteArray jpegWithComment(const QByteArray& text) {
    QByteArray out("\xFF\xD8", 2);
    // A JPEG segment's length counts its own two bytes but not the marker. "Quvindra Zove 1.0" has
    // 17 bytes, so the length is 19 and is written high byte first as 0x00 0x13.
    const int length = text.size() + 2;
    out += QByteArray("\xFF\xFE", 2) + char(length >> 8) + char(length & 0xFF) + text;
    // The explicit size is needed because the data contains zero bytes. Built from the literal
    // alone, the array would end before the first zero, after two bytes.
    out += QByteArray("\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 19);
    out += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    return out + QByteArray("\x00\xFF\xD9", 3);
}

// A small PDF whose information dictionary names its creator and producer.
QByteArray pdf(const QByteArray& creator, const QByteArray& producer) {
    QByteArray body = "%PDF-1.4\n";
    QList<int> offsets;
    // The offset is noted before the text is appended, so it points at the "N 0 obj" line itself,
    // as the cross-reference table requires. The number is the list's size after the push: the
    // first object is number 1 at offset 9, right behind the nine bytes of the header line.
    auto object = [&](const QByteArray& text) {
        offsets << body.size();
        body += QByteArray::number(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
    };
    // The order of these four calls gives the objects their numbers. The references "2 0 R" and "3
    // 0 R" here and "4 0 R" in the trailer are fixed text, so moving or inserting a call would
    // make them point at the wrong object.
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
    // Both texts go unescaped into PDF literal strings, so callers must pass no backslash or
    // unbalanced parenthesis.
    object("<< /Creator (" + creator + ") /Producer (" + producer + ") >>");
    // Taken before the table is appended, because startxref has to give the position of the word
    // "xref".
    const int xref = body.size();
    // Five entries: the free entry 0 and the four objects. Each entry must be exactly 20 bytes,
    // hence the zero padding to ten digits and the blank before each newline.
    body += "xref\n0 5\n0000000000 65535 f \n";
    for (int offset : offsets)
        body += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // "/Info 4 0 R" is what leads a reader to the creator and producer; "/Size" is one more than
    // the highest object number.
    body += "trailer\n<< /Size 5 /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + QByteArray::number(xref) +
            "\n%%EOF\n";
    return body;
}

} // namespace

// Covers how the separator and the script decide the order of the parts. Keys for parts that do
// not exist are left out of the map, so the comparison also fails on a surplus empty key.
TEST(SeparateName, Table) {
    struct Case {
        QString name;
        QVariantMap expected;
    };
    const QString ideographic(QChar(0x3000));
    // Two blanks in a row leave an empty middle part, so "John  Smith" has a middleName of "",
    // while the blanks around " Ann " add nothing. One ideograph is enough to put the family name
    // first, even after Latin letters and with an ordinary blank. A text of blanks only gives all
    // three keys, each empty.
    const Case cases[] = {
        {QStringLiteral("John Smith"), {{"firstName", "John"}, {"familyName", "Smith"}}},
        {QStringLiteral("John Paul Smith"),
         {{"firstName", "John"}, {"familyName", "Smith"}, {"middleName", "Paul"}}},
        {QStringLiteral("John  Smith"), {{"firstName", "John"}, {"familyName", "Smith"}, {"middleName", ""}}},
        {QStringLiteral(" Ann "), {{"firstName", "Ann"}}},
        {QStringLiteral("山田") + ideographic + QStringLiteral("太郎"),
         {{"familyName", "山田"}, {"firstName", "太郎"}}},
        {QStringLiteral("山田太郎"), {{"familyName", "山田太郎"}}},
        {QStringLiteral("Jo") + QChar(0x4E00) + QStringLiteral(" Lee"),
         {{"familyName", QStringLiteral("Jo") + QChar(0x4E00)}, {"firstName", "Lee"}}},
        {QStringLiteral("   "), {{"firstName", ""}, {"familyName", ""}, {"middleName", ""}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVHCommon::separateName(c.name), c.expected) << c.name.toStdString();
    // A null string gives no map at all, unlike the text of blanks above, which gives a map of
    // empty parts.
    EXPECT_FALSE(QVHCommon::separateName(QString()).has_value());
    // The kana variant splits "A B" into the same order but answers under its own keys, spelled
    // with underscores.
    EXPECT_EQ(QVHCommon::separateNameKana(QStringLiteral("A B")),
              (QVariantMap{{"first_Name_Kana", "A"}, {"family_Name_Kana", "B"}}));
}

// The limit is exclusive: U+3000 itself still answers 1, the next code point U+3001 answers 0. A
// null string counts with the Latin text as 1.
TEST(LanguageType, AboveTheIdeographicSpace) {
    EXPECT_EQ(QVHCommon::languageTypeOfaString(QString()), 1);
    EXPECT_EQ(QVHCommon::languageTypeOfaString(QString(QChar(0x3000))), 1);
    EXPECT_EQ(QVHCommon::languageTypeOfaString(QString(QChar(0x3001))), 0);
    EXPECT_EQ(QVHCommon::languageTypeOfaString(QStringLiteral("abc")), 1);
}

// The name is matched with its capital letter. In the third file a lone 0xC3 starts a two-byte
// UTF-8 character that never ends, so the comment is not valid text and the answer is no although
// the name is there. An empty and a missing file answer no as well.
TEST(CreatedBySuite, JpegComment) {
    EXPECT_TRUE(QVHCommon::isJpgCreatedByQuvindra(writeFile("a.jpg", jpegWithComment("Quvindra Zove 1.0"))));
    EXPECT_FALSE(QVHCommon::isJpgCreatedByQuvindra(writeFile("b.jpg", jpegWithComment("quvindra"))));
    EXPECT_FALSE(QVHCommon::isJpgCreatedByQuvindra(writeFile("c.jpg", jpegWithComment("Quvindra\xC3"))));
    EXPECT_FALSE(QVHCommon::isJpgCreatedByQuvindra(writeFile("d.jpg", QByteArray())));
    EXPECT_FALSE(QVHCommon::isJpgCreatedByQuvindra(tempDir() + QStringLiteral("/missing.jpg")));
}

TEST(CreatedBySuite, PdfCreatorOrProducer) {
    EXPECT_TRUE(QVHCommon::isPdfCreatedByQuvindra(writeFile("a.pdf", pdf("Quvindra Zove", "other"))));
    EXPECT_TRUE(QVHCommon::isPdfCreatedByQuvindra(writeFile("b.pdf", pdf("other", "Quvindra PDF"))));
    EXPECT_FALSE(QVHCommon::isPdfCreatedByQuvindra(writeFile("c.pdf", pdf("quvindra", "x"))));
    EXPECT_FALSE(QVHCommon::isPdfCreatedByQuvindra(writeFile("d.pdf", "not a pdf")));
    // Encrypted: only with the right password.
    const QString plain = writeFile("e.pdf", pdf("Quvindra Zove", "x"));
    const QString locked = tempDir() + QStringLiteral("/locked.pdf");
    QProcess qpdf;
    // The two "pw" are the user and the owner password, 256 is the key length, and "--" ends the
    // encryption options before the input and output paths.
    qpdf.start(QStringLiteral("qpdf"),
               {QStringLiteral("--encrypt"), QStringLiteral("pw"), QStringLiteral("pw"),
                QStringLiteral("256"), QStringLiteral("--"), plain, locked});
    ASSERT_TRUE(qpdf.waitForFinished(30000));
    // The output file is checked rather than qpdf's exit code, and qpdf's own message is shown
    // when it is absent.
    ASSERT_TRUE(QFile::exists(locked)) << qpdf.readAllStandardError().constData();
    // The password comes from an optional callback. No callback, a null password and a wrong one
    // all end in no, although the creator inside would match.
    EXPECT_FALSE(QVHCommon::isPdfCreatedByQuvindra(locked));
    EXPECT_FALSE(QVHCommon::isPdfCreatedByQuvindra(locked, [] { return QString(); }));
    EXPECT_FALSE(QVHCommon::isPdfCreatedByQuvindra(locked, [] { return QStringLiteral("wrong"); }));
    EXPECT_TRUE(QVHCommon::isPdfCreatedByQuvindra(locked, [] { return QStringLiteral("pw"); }));
}

// The answer for a file that has not changed is kept; a change of the file, even to the same size
// within the same second, is read again.
TEST(CreatedBySuite, AKeptPdfAnswerFollowsAChangeOfTheFile) {
    const QString path = writeFile("kept.pdf", pdf("Quvindra Zove", "other"));
    // The state is read once and the file is left alone afterwards, so the wait below only lets
    // the clock move on: at most 100 passes of 100 ms, ten seconds.
    struct stat written {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &written), 0);
    // Answers are kept once the file's times are older than a file system's clock tick.
    for (int i = 0; i < 100 && !qv::fs::isSettledItemState(written); ++i)
        ::usleep(100 * 1000);
    // Tells a settled file from a wait that ran out. Without it the second question could be
    // answered by a fresh read and the test would show nothing about kept answers.
    ASSERT_TRUE(qv::fs::isSettledItemState(written));
    EXPECT_TRUE(QVHCommon::isPdfCreatedByQuvindra(path));
    EXPECT_TRUE(QVHCommon::isPdfCreatedByQuvindra(path)); // kept
    // One letter is exchanged for another, so the length and all object offsets stay the same and
    // the size cannot give the change away.
    const QByteArray other = pdf("Xuvindra Zove", "other");
    ASSERT_EQ(other.size(), QFileInfo(path).size());
    writeFile("kept.pdf", other);
    EXPECT_FALSE(QVHCommon::isPdfCreatedByQuvindra(path));
    // Changing the file back must turn the answer again, so a kept no is dropped just as a kept
    // yes is.
    writeFile("kept.pdf", pdf("Quvindra Zove", "other"));
    EXPECT_TRUE(QVHCommon::isPdfCreatedByQuvindra(path));
}

TEST(Tools, OutputsAndWifiNames) {
    // tools() hands out a reference to shared paths, so each assignment below redirects the
    // helpers for the whole process. The copy in saved is what the last line puts back.
    auto& tools = QVHCommon::tools();
    const auto saved = tools;
    // The BSSID line comes first and also contains "SSID:", so a plain search for that text would
    // give "aa". The blanks around "Home Net" must be trimmed while the one inside stays.
    tools.airport =
        writeFile("airport", "#!/bin/sh\nprintf '     BSSID: aa\\n      SSID:  Home Net \\n'\n", true);
    // The script answers by its first argument. In the port list en0 belongs to Ethernet and must
    // be passed over, and the line without a colon between the Wi-Fi port and its device must not
    // break the pairing that leads to en1.
    tools.networksetup = writeFile("networksetup",
                                   "#!/bin/sh\n"
                                   "if [ \"$1\" = -listallhardwareports ]; then\n"
                                   "  printf 'Hardware Port: Ethernet\\nDevice: en0\\n\\nHardware Port: "
                                   "Wi-Fi\\nno colon\\nDevice: en1 \\n'\n"
                                   "else printf 'Current Wi-Fi Network: Office\\n'; fi\n",
                                   true);
    EXPECT_EQ(QVHCommon::getSsidByCommand(), QStringLiteral("Home Net"));
    EXPECT_EQ(QVHCommon::getCurrentWifiDevice(), QStringLiteral("en1"));
    EXPECT_EQ(QVHCommon::getCurrentSSID(QStringLiteral("en1")), QStringLiteral("Office"));
    EXPECT_FALSE(QVHCommon::getCurrentSSID(QString()).has_value());
    // Nothing is ever written at this path, so the tool cannot start; that gives no value rather
    // than an empty name.
    tools.airport = tempDir() + QStringLiteral("/no-airport");
    EXPECT_FALSE(QVHCommon::getSsidByCommand().has_value());
    // Operating-system versions from the release file and the kernel's release.
    tools.osRelease = writeFile("os-release", "NAME=\"X\"\nVERSION_ID=\"12\"\n");
    // The empty lines around the release must be trimmed, or they would end up between the
    // brackets of "12(6.1.0-test)".
    tools.uname = writeFile("uname", "#!/bin/sh\necho\necho 6.1.0-test\necho\n", true);
    EXPECT_EQ(QVHCommon::getSystemProductVersion(), QStringLiteral("12"));
    EXPECT_EQ(QVHCommon::getSystemVersion(), QStringLiteral("12(6.1.0-test)"));
    // Without the release file the whole answer is "Unknown", even though the uname script still
    // works.
    tools.osRelease = tempDir() + QStringLiteral("/none");
    EXPECT_EQ(QVHCommon::getSystemVersion(), QStringLiteral("Unknown"));
    EXPECT_FALSE(QVHCommon::getOsInfoByCommand(QString(), {}).has_value());
    tools = saved;
}

// An index outside the table and a program that is not running both give -1, so a caller cannot
// tell the two apart by the result.
TEST(HelperPrograms, IndexesOutsideAndProgramsNotRunning) {
    for (int index : {5, -1, 100})
        EXPECT_EQ(QVHCommon::runningAppPid(index), -1);
    EXPECT_EQ(QVHCommon::runningAppPid(0), -1); // no registry entry, nothing runs
    // No older driver product exists here: asking it fails without waiting.
    EXPECT_EQ(QVHCommon::openManagerSetting(), 2);
}
