// The service's records, settings files, sessions and utilities, in process.

#include "PlistManager.h"
#include "Records.h"
#include "SessionManager.h"
#include "WebSDKLog.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace qv::websdk;

namespace {

// Guards g_lines, which the log sink fills and linesContaining reads, so a line logged from
// another thread cannot corrupt the list during a count.
std::mutex g_linesMutex;
std::vector<std::string> g_lines;

void sink(int level, const char* text) {
    // Diagnostic lines are dropped before the lock is taken, so they never enter the counts that
    // the tests compare.
    if (level == qv::log::kDiagnosticLevel) return;
    std::lock_guard<std::mutex> lock(g_linesMutex);
    g_lines.emplace_back(text);
}

// Counts lines, not occurrences: each line adds 0 or 1 however often it holds the text. The match
// is a literal substring, so brackets and dots in an expected message need no escaping.
int linesContaining(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_linesMutex);
    int n = 0;
    for (const std::string& line : g_lines)
        n += line.find(text) != std::string::npos;
    return n;
}

// Makes the parent folders first, because QFile does not create them. The helper must return void
// for ASSERT_TRUE to compile, and a failed open leaves only this helper, not the calling test. The
// file is closed when f goes out of scope, so the data can be read back as soon as the call
// returns.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QString dataFolder() {
    return *getPathFor(AppSpecificPath::DATA_FOLDER);
}

// Each test starts with an empty line list and ends by resetting the session state, so exact
// counts of log lines and sessions do not depend on which tests ran before.
class WebSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        qv::log::setLogSink(sink, false);
        std::lock_guard<std::mutex> lock(g_linesMutex);
        g_lines.clear();
    }
    // Sessions are reached through static calls and would outlive the test. Leftovers would count
    // toward the limit that LiveSessionsAreCapped fills up exactly.
    void TearDown() override { SessionManager::resetForTesting(); }
};

TEST_F(WebSdkTest, ScanPropertyDecodesEachMemberApart) {
    // Each case lists the complete set of fields that must be present. Integers are taken as
    // numbers or as signed digit strings, so "-4" gives -4 and "+7" gives 7. Words, booleans,
    // fractions, null, a leading space and a number too large for qint64 each leave just their own
    // field unset. Keys are case-sensitive, so ColorMode is ignored like any unknown key.
    struct Case {
        const char* body;
        std::vector<std::pair<ScanProperty::Field, qint64>> values;
    } cases[] = {
        {R"({"colorMode":"2","scanMode":1})", {{ScanProperty::colorMode, 2}, {ScanProperty::scanMode, 1}}},
        {R"({"colorMode":"two","rotation":true,"deskew":1.5})", {}},
        {R"({"ColorMode":2,"other":3})", {}},
        {R"({})", {}},
        {R"({"paperdeskew":"-4","quvindraAI":"+7","format":null,"longPage":" 1"})",
         {{ScanProperty::paperdeskew, -4}, {ScanProperty::quvindraAI, 7}}},
        {R"({"paperSize":"99999999999999999999"})", {}},
    };
    for (const Case& c : cases) {
        const std::optional<ScanProperty> p = ScanProperty::decode(c.body);
        ASSERT_TRUE(p) << c.body;
        // Comparing the number of set fields catches a field that was set without being listed,
        // which the value checks below would miss.
        int present = 0;
        for (const auto& v : p->values)
            present += v.has_value();
        EXPECT_EQ(present, int(c.values.size())) << c.body;
        for (const auto& [field, value] : c.values)
            EXPECT_EQ(p->value(field), value) << c.body;
    }
    // Decoding fails as a whole only when there is no JSON object to read: an array is valid JSON
    // but is refused as well.
    EXPECT_FALSE(ScanProperty::decode("[1]"));
    EXPECT_FALSE(ScanProperty::decode("not json"));
}

TEST_F(WebSdkTest, RecordsEncodeTheirKeysAndCodes) {
    ConnectResult failed;
    failed.code = QV_SDK_RESTAPI::ErrorCreateSessionId;
    // The text is compared exactly, so key order and the lack of spaces count too. A failed
    // connect still carries the keyword and an empty session id.
    EXPECT_EQ(failed.toJson(), R"({"code":3,"keyword":"QuvindraWebSDK","sessionid":""})");
    EXPECT_FALSE(restApiFromInt(5));
    EXPECT_EQ(restApiFromInt(-3), QV_SDK_RESTAPI::ErrorInvalidSessionID);
    // Indexed by return value minus one: 1 gives 101, 2 gives 194 and 7 gives 199. The jump after
    // the first entry means no fixed offset can replace the mapping.
    const int expected[] = {101, 194, 195, 196, 197, 198, 199};
    for (int v = 1; v <= 7; ++v)
        EXPECT_EQ(pushPropertyCode(QV_SDK_RETURN_VALUE(v)), expected[v - 1]);

    const QString dir = QString::fromStdString(qv::testing::makeTempDir("files"));
    writeFile(dir + "/empty.pdf", {});
    writeFile(dir + "/abc.jpg", "abc");
    const ScanFileInfo empty = ScanFileInfo::make(1, dir + "/empty.pdf");
    EXPECT_EQ(empty.fileSize, 0u);
    // An empty file still has a digest, the SHA-256 of zero bytes. That sets it apart from the
    // missing file below, which gets an empty string although both report size 0.
    EXPECT_EQ(empty.fileSha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const ScanFileInfo abc = ScanFileInfo::make(2, dir + "/abc.jpg");
    EXPECT_EQ(abc.fileSha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(abc.fileSize, 3u);
    const ScanFileInfo missing = ScanFileInfo::make(3, dir + "/gone.pdf");
    EXPECT_EQ(missing.fileSha256, "");
    EXPECT_EQ(missing.fileSize, 0u);
    EXPECT_EQ(missing.fileName, "gone.pdf");
    ScanResult result;
    result.data = {abc};
    EXPECT_EQ(result.toJson(),
              R"({"code":0,"data":[{"fileId":2,"fileName":"abc.jpg","fileSha256":)"
              R"("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad","fileSize":3}]})");
    // The fileSize key is left out here, and decode gives no record rather than one with a
    // filled-in size.
    EXPECT_FALSE(ScanFileInfo::decode(QJsonObject{{"fileId", 1}, {"fileName", "a"}, {"fileSha256", ""}}));
}

TEST_F(WebSdkTest, SettingsFileHoldsDefaultsAndTheRequestOnly) {
    const QString id = SessionManager::createSession("http://127.0.0.1:8000/");
    const QString path = PlistManager::getPlistExportFullPath();
    EXPECT_TRUE(path.endsWith("/Quelt/Quvindra/Quvindra Manager/Extension/"
                              "jp.co.quelt.QuvindraWebSDKService.QuvindraInfo.plist"))
        << path.toStdString();

    // Values are treated differently on writing: language 26 becomes 100 and continueScan 3
    // becomes 0, while scanningSide 7 reaches the file unchanged.
    ScanProperty first = *ScanProperty::decode(
        R"({"searchableLang":26,"continueScan":3,"scanningSide":7,"colorMode":2,"paperdeskew":1})");
    ASSERT_EQ(PlistManager::writeContentToPlist(id, first), QV_SDK_RETURN_VALUE::Success);
    QVariantMap scanning = qv::plist::readPlist(path).toMap().value("Scanning").toMap();
    EXPECT_EQ(scanning.value("SearchableLang").toLongLong(), 100);
    EXPECT_EQ(scanning.value("ContinueScan").toLongLong(), 0);
    EXPECT_EQ(scanning.value("ScanningSide").toLongLong(), 7);
    EXPECT_EQ(scanning.value("ColorMode").toLongLong(), 2);
    EXPECT_EQ(scanning.value("PaperDeskew").toLongLong(), 1);
    EXPECT_EQ(scanning.value("SaveFolder").toString(), dataFolder() + "/" + id);
    // The request names five settings, yet the section holds all 37 keys. Adding or removing a
    // default key means changing this number.
    EXPECT_EQ(scanning.size(), 37);

    // The next request carries nothing over; the whole file equals the defaults but the folder.
    ASSERT_EQ(PlistManager::writeContentToPlist(id, *ScanProperty::decode(R"({"searchableLang":99})")),
              QV_SDK_RETURN_VALUE::Success);
    const QVariantMap written = qv::plist::readPlist(path).toMap();
    // The expectation is built from the defaults with two overrides, so a colorMode of 2 left from
    // the first write would break the equality. Language 99 is kept, unlike 26 above.
    QVariantMap expected = PlistManager::defaultPlistData();
    QVariantMap defaults = expected.value("Scanning").toMap();
    defaults.insert("SaveFolder", dataFolder() + "/" + id);
    defaults.insert("SearchableLang", qint64(99));
    expected.insert("Scanning", defaults);
    EXPECT_EQ(written, expected);
    // The type is checked by itself because the expected map comes from the same defaults: a
    // changed type there would alter both sides and still compare equal.
    EXPECT_EQ(written.value("Launch").toMap().value("ProfileIcon").typeId(), QMetaType::QString);
    // The legal value is worked out apart from the write: 7 maps to 0 here although the file held
    // 7, and 1 stays 1.
    EXPECT_EQ(PlistManager::getLegalScanningSideValue(7), 0);
    EXPECT_EQ(PlistManager::getLegalScanningSideValue(1), 1);
}

TEST_F(WebSdkTest, SettingsFolderThatIsAFileFailsTheWrite) {
    const QString folder = *getPathFor(AppSpecificPath::PLIST_EXPORT_FOLDER);
    // The folder has to go first, since a plain file cannot be opened for writing at a path that
    // is a directory.
    QDir(folder).removeRecursively();
    writeFile(folder, "x");
    EXPECT_EQ(PlistManager::writeContentToPlist("0123", ScanProperty{}), QV_SDK_RETURN_VALUE::ErrorWriteFile);
    EXPECT_EQ(linesContaining("is a file, not a folder."), 1);
    // Left in place, this file would block the settings writes of tests that run later.
    QFile::remove(folder);
}

TEST_F(WebSdkTest, ResultFileListsAllFilesOrFailsWhole) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("result"));
    // These three helpers build the nesting that the reader walks: CONTENTS, then ContentsData,
    // then one FileDataArray per group, then a FilePath per file. The additional Other key shows
    // that unknown keys are skipped.
    auto result = [](const QVariantList& contents) {
        return QVariantMap{{"CONTENTS", QVariantMap{{"ContentsData", contents}}}};
    };
    auto files = [](const QVariantList& paths) { return QVariantMap{{"FileDataArray", paths}}; };
    auto file = [](const QString& p) { return QVariantMap{{"FilePath", p}, {"Other", 1}}; };
    const QString good = dir + "/good.plist", bad = dir + "/bad.plist", empty = dir + "/empty.plist";
    ASSERT_TRUE(qv::plist::writePlist(good, result({files({file("/a"), file("/b")}), files({file("/c")})}),
                                      qv::plist::Format::Xml));
    // The first group is valid and only the second lacks a FilePath, so returning just "/a" would
    // be a partial result. The call must throw instead.
    ASSERT_TRUE(qv::plist::writePlist(bad, result({files({file("/a")}), files({QVariantMap{{"Other", 1}}})}),
                                      qv::plist::Format::Xml));
    ASSERT_TRUE(qv::plist::writePlist(empty, result({}), qv::plist::Format::Xml));
    // Groups are flattened in file order. An empty ContentsData is a valid result with no files,
    // not an error.
    EXPECT_EQ(PlistManager::getScanFileInfo(good), (QStringList{"/a", "/b", "/c"}));
    EXPECT_EQ(PlistManager::getScanFileInfo(empty), QStringList());
    EXPECT_THROW(PlistManager::getScanFileInfo(bad), SdkError);
    EXPECT_EQ(linesContaining("Plist file load failed. (FilePath not exists.) (" + bad.toStdString() + ")"),
              1);
    EXPECT_THROW(PlistManager::getScanFileInfo(dir + "/none.plist"), SdkError);
    // A file that does not exist is reported like one without CONTENTS. The count of 1 also shows
    // that the bad file above failed with its own message and not this one.
    EXPECT_EQ(linesContaining("(CONTENTS or ContentsData not exists.)"), 1);
}

TEST_F(WebSdkTest, SessionsHaveTheirOwnIdsFoldersAndFileNumbers) {
    const QString a = SessionManager::createSession("https://example.test/");
    const QString b = SessionManager::createSession("https://example.test/");
    EXPECT_NE(a, b);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(QFileInfo(dataFolder() + "/" + a).isDir());
    // The mask picks out the read bits of group and others, and neither may be set on the data
    // folder.
    EXPECT_EQ(QFileInfo(dataFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    const UserContextRef context = SessionManager::getUserContext(a);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->sessionIdEncrypted(), sha256(a).left(8));
    // File numbers run on through the session: the first call takes 1 and 2, the second 3 to 5.
    // The full list grows with each call, while the current list holds only the latest batch.
    context->setCurrentScanFileInfos({"/x/1", "/x/2"});
    context->setCurrentScanFileInfos({"/x/3", "/x/4", "/x/5"});
    QList<qint64> all, current;
    for (const ScanFileInfo& f : context->getScanFileInfos())
        all << f.fileId;
    for (const ScanFileInfo& f : context->getCurrentScanFileInfos())
        current << f.fileId;
    EXPECT_EQ(all, (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(current, (QList<qint64>{3, 4, 5}));

    // A removed folder is made again; destroying forgets the session and removes its folder.
    QDir(dataFolder() + "/" + a).removeRecursively();
    SessionManager::checkAndCreateSessionFolder(a);
    EXPECT_TRUE(QFileInfo(dataFolder() + "/" + a).isDir());
    // The id is well formed but belongs to no session, so a folder is made only for a known
    // session, whatever the id looks like.
    EXPECT_THROW(SessionManager::checkAndCreateSessionFolder("0123456789abcdef0123456789abcdef"), SdkError);
    SessionManager::destroySession(a);
    EXPECT_FALSE(SessionManager::getUserContext(a));
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + "/" + a));
    EXPECT_NO_THROW(SessionManager::destroySession("unknown"));
    EXPECT_TRUE(SessionManager::getUserContext(b));
}

TEST_F(WebSdkTest, ThreeFailedFoldersEndTheConnect) {
    // Makes the next three folder creations fail, which uses up every attempt of a single
    // createSession call. Each attempt logs one line, hence the count of 3 below.
    SessionManager::failNextFolderCreationsForTesting(3);
    try {
        SessionManager::createSession("http://127.0.0.1/");
        // Reached only if createSession returns normally. The catch is written out so that the
        // error kind can be checked as well as the type.
        ADD_FAILURE() << "no failure";
    } catch (const SdkError& e) {
        EXPECT_EQ(e.kind, QV_SDK_Error::MaxAttemptCountReached);
    }
    EXPECT_EQ(linesContaining("Create session folder failed."), 3);
}

TEST_F(WebSdkTest, LiveSessionsAreCapped) {
    // Exactly kMaxSessions calls must succeed, as an early throw would escape the loop and fail
    // the test. The one after them is refused.
    for (int i = 0; i < SessionManager::kMaxSessions; ++i)
        SessionManager::createSession("http://127.0.0.1/");
    EXPECT_THROW(SessionManager::createSession("http://127.0.0.1/"), SdkError);
}

TEST_F(WebSdkTest, LeftoverFoldersAreClearedButOnlyTheirs) {
    const QString data = dataFolder();
    const QString outside = QString::fromStdString(qv::testing::makeTempDir("outside"));
    writeFile(outside + "/keep.txt", "keep");
    // The name has the shape of a session id, but this test creates no session, so the folder
    // counts as left over. The file notes.txt has no such name and must stay.
    const QString stale = data + "/0123456789abcdef0123456789abcdef";
    writeFile(stale + "/scan.pdf", "x");
    // A link named like a session leads outside: the link goes, never what it points at.
    const QString link = data + "/fedcba9876543210fedcba9876543210";
    ASSERT_TRUE(QFile::link(outside, link));
    writeFile(data + "/notes.txt", "not ours");
    SessionManager::removeAllSessionFolder();
    EXPECT_FALSE(QFileInfo::exists(stale));
    // Asks about the link itself, because exists() follows links and would also be false for a
    // link whose target had been deleted.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(data + "/notes.txt"));
}

TEST_F(WebSdkTest, OriginHostsShowDecodedWithTheirPort) {
    const struct {
        const char* origin;
        const char* shown;
    } cases[] = {
        {"https://xn--r8jz45g.xn--zckzah:8443/", "例え.テスト:8443"},
        {"http://127.0.0.1/", "127.0.0.1"},
        {"http://localhost:8000/", "localhost:8000"},
        {"null/", ""},
        {"file://", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserContext("id", c.origin).originOnlyHostAndPort().toStdString(), c.shown) << c.origin;
}

TEST_F(WebSdkTest, JsVersionsSplitIntoThreeNumbers) {
    EXPECT_EQ(splitJsVersion("1_2_3"), (std::array<quint32, 3>{1, 2, 3}));
    // Each part must fit in 32 unsigned bits, so 4294967295 passes and 4294967296 does not. A sign
    // is accepted as long as the value is not negative: "-0" is 0, but "-1" is refused. Empty
    // parts and spaces are refused too.
    EXPECT_EQ(splitJsVersion("+1_-0_4294967295"), (std::array<quint32, 3>{1, 0, 4294967295u}));
    for (const char* bad : {"1_2", "1_2_3_4", "1__3", "1_2_x", "1.2.3", "-1_2_3", "1_2_4294967296", "1_ 2_3"})
        EXPECT_FALSE(splitJsVersion(bad)) << bad;
}

TEST_F(WebSdkTest, LogLevelComesFromTheServiceSettingsOnce) {
    const QString settings = *getPathFor(AppSpecificPath::LOG_PLIST_FILE);
    // Level 5 lets both lines through and level 0 neither. A level stored as the string "4" is
    // still read as a number and passes errors but not debug lines.
    const struct {
        QVariant level;
        bool debug, error;
    } cases[] = {
        {qint64(5), true, true},
        {qint64(0), false, false},
        {QString("4"), false, true},
    };
    for (const auto& c : cases) {
        QDir().mkpath(QFileInfo(settings).path());
        ASSERT_TRUE(
            qv::plist::writePlist(settings, QVariantMap{{"LogLevel", c.level}}, qv::plist::Format::Xml));
        // The level is remembered after its first use, so it must be reset after the file is
        // written and before the first log call of each case.
        resetLogLevelForTesting();
        {
            // SetUp clears the lines once per test, not per case, so counts from the previous case
            // would otherwise add up.
            std::lock_guard<std::mutex> lock(g_linesMutex);
            g_lines.clear();
        }
        WS_LOG_DEBUG("a debug line");
        WS_LOG_ERROR("an error line", 7);
        EXPECT_EQ(linesContaining("[DEBUG] UnitTest.cpp["), c.debug ? 1 : 0);
        // The expected text includes TestBody, the method GoogleTest generates for a test's body,
        // and the arguments as a bracketed list with strings in quotes. The debug check likewise
        // depends on this source file's name.
        EXPECT_EQ(linesContaining("(TestBody): [\"an error line\", 7]"), c.error ? 1 : 0);
        // Read once: a changed file has no effect.
        ASSERT_TRUE(
            qv::plist::writePlist(settings, QVariantMap{{"LogLevel", qint64(3)}}, qv::plist::Format::Xml));
        WS_LOG_DEBUG("a debug line");
        // With level 5 the count reaches 2 although the file now says 3, so the second call still
        // used the remembered level.
        EXPECT_EQ(linesContaining("[DEBUG] "), c.debug ? 2 : 0);
    }
    // Removing the file and resetting the level keeps the last case from deciding which lines
    // later tests can count.
    QFile::remove(settings);
    resetLogLevelForTesting();
}

} // namespace
