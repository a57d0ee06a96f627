// The country information file: the parser over a table of documents, and the download against a
// scripted web server on 127.0.0.1 (replies, error pages, cut and stalled transfers, refusals).
#include "dazu/mainwindow/QVHCountryInfoXMLParser.h"
#include "dazu/mainwindow/QVHDownloadCountryInfoXMLFIle.h"

#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/BusTestEnvironment.h"

#include "ScriptedWebServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>

// Runs the country file's parser over in-memory documents, files and randomly damaged input, then
// runs the downloader against a web server scripted in the test. The in-memory tables go through
// parse(), and the checks read a result map that holds a country list under CountryInfoKey and,
// where the document has an address element, its text under EulaUrlKey. The download tests share a
// fixture, because the host setting, the hooks and the cached copy are process-wide or on disk and
// outlive a single downloader. PrintTo sits in Qt's namespace so that gtest finds it by
// argument-dependent lookup and prints a QString as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

using namespace qv::dazu;
using qv::dazu::testing::ScriptedWebServer;
using qv::testing::waitUntil;

namespace {

// ---- the parser ---------------------------------------------------------------------------------

std::optional<QVariantMap> parse(const QByteArray& xml) {
    // A new parser for each document, so nothing from an earlier parse can colour a row's result;
    // reuse of one parser is checked in the Files test.
    QVHCountryInfoXMLParser parser;
    return parser.parseXMLData(xml);
}

TEST(CountryInfoParser, Documents) {
    struct Case {
        const char* what;
        const char* xml;
        bool parses;
        // Compared only when the document parses; the rows that are refused carry 0.
        int countries;
        const char* eulaUrl; // nullptr: no key
    } cases[] = {
        {"another root", "<countries><eulaUrl>https://a/</eulaUrl></countries>", false, 0, nullptr},
        {"no country, an address", "<countryInfo><eulaUrl>https://a/eula/</eulaUrl></countryInfo>", true, 0,
         "https://a/eula/"},
        {"no address", "<countryInfo><country><code>JP</code></country></countryInfo>", true, 1, nullptr},
        {"an empty address", "<countryInfo><eulaUrl/></countryInfo>", true, 0, ""},
        {"the address untrimmed", "<countryInfo><eulaUrl> https://a/ </eulaUrl></countryInfo>", true, 0,
         " https://a/ "},
        {"the address anywhere",
         "<countryInfo><country><eulaUrl>https://b/</eulaUrl></country></countryInfo>", true, 1,
         "https://b/"},
        {"a code under the root", "<countryInfo><code>JP</code></countryInfo>", false, 0, nullptr},
        {"a cloud flag under the root", "<countryInfo><qzavarUruv>1</qzavarUruv></countryInfo>", false, 0,
         nullptr},
        {"malformed", "<countryInfo><country></countryInfo>", false, 0, nullptr},
        {"a country outside the root's list", "<countryInfo/><country/>", false, 0, nullptr},
        {"other elements and attributes ignored",
         "<countryInfo v=\"2\"><note>x</note><country "
         "id=\"1\"><code>US</code><extra>y</extra></country></countryInfo>",
         true, 1, nullptr},
        {"names compared with case", "<CountryInfo><country/></CountryInfo>", false, 0, nullptr},
        {"empty", "", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        const auto result = parse(c.xml);
        // Checked before the map is touched. Being an ASSERT, a wrong verdict ends the whole
        // table, not just this row.
        ASSERT_EQ(result.has_value(), c.parses) << c.what;
        if (!result) continue;
        EXPECT_EQ(QVHCountryInfoXMLParser::countriesOf(*result).size(), c.countries) << c.what;
        // The list's key is expected even when the document has no country: "no country, an
        // address" gives an empty list, not a missing key.
        EXPECT_TRUE(result->contains(CountryInfoKey)) << c.what;
        // An absent element and an empty one differ. Without eulaUrl there is no key, while
        // <eulaUrl/> gives the key with an empty text, so "" in the table is a value and only
        // nullptr means absent.
        EXPECT_EQ(result->contains(EulaUrlKey), c.eulaUrl != nullptr) << c.what;
        if (c.eulaUrl) {
            EXPECT_EQ(result->value(EulaUrlKey).toString(), QString::fromUtf8(c.eulaUrl)) << c.what;
        }
    }
}

// Four records, each for a different rule: trimmed fields with an empty gdpr, a flag that is no
// number, a code in CDATA with an empty flag, and a second JP whose flag differs from the first
// one's.
TEST(CountryInfoParser, FieldsOfACountry) {
    const auto result = parse("<countryInfo>\n"
                              " <country>\n  <code> JP\n</code><region>APAC</region><osc> 1 </osc><gdpr/>\n"
                              "  <qzavarUruv> 1\n</qzavarUruv>\n </country>\n"
                              " <country><code>DE</code><qzavarUruv>yes</qzavarUruv></country>\n"
                              " <country><code><![CDATA[FR]]></code><qzavarUruv></qzavarUruv></country>\n"
                              " <country><code>JP</code><qzavarUruv>0</qzavarUruv></country>\n"
                              "</countryInfo>");
    ASSERT_TRUE(result);
    const QList<CommonCountryDetail> c = QVHCountryInfoXMLParser::countriesOf(*result);
    // Stops here on a wrong count, because the lines below index the list directly.
    ASSERT_EQ(c.size(), 4);
    // The document has " JP\n" here. Fields of a country lose the white space around them, unlike
    // the address, which the Documents table expects untrimmed.
    EXPECT_EQ(c[0].code, "JP");
    EXPECT_EQ(c[0].region, "APAC");
    EXPECT_EQ(c[0].osc, "1");
    EXPECT_EQ(c[0].gdpr, std::nullopt); // no text
    EXPECT_EQ(c[0].qzavarUruv, 1);
    EXPECT_EQ(c[1].qzavarUruv, std::nullopt); // not an integer
    EXPECT_EQ(c[2].code, std::nullopt);       // CDATA is no text
    EXPECT_EQ(c[2].qzavarUruv, std::nullopt); // no text leaves it
    // The first of two records with one code is the one chosen.
    const auto jp = QVHCountryInfoXMLParser::isSupportCountryCode(QStringLiteral(" JP\n"), c);
    // The code asked for is trimmed as well: " JP\n" finds the record whose code is "JP".
    ASSERT_TRUE(jp);
    // The flag tells the two JP records apart: 1 is the first record's, 0 would be the fourth's.
    EXPECT_EQ(jp->qzavarUruv, 1);
    // FR stands in the document only as CDATA, so that record has no code and cannot be found by
    // it.
    EXPECT_FALSE(QVHCountryInfoXMLParser::isSupportCountryCode(QStringLiteral("FR"), c));
    // A null code must not match the record that has no code either.
    EXPECT_FALSE(QVHCountryInfoXMLParser::isSupportCountryCode(QString(), c));
}

TEST(CountryInfoParser, EntitiesAreNeitherFetchedNorExpandedWithoutBound) {
    // Entities that name a file or an address are refused whole.
    EXPECT_FALSE(parse("<!DOCTYPE countryInfo [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                       "<countryInfo><eulaUrl>&x;</eulaUrl></countryInfo>"));
    EXPECT_FALSE(parse("<!DOCTYPE countryInfo [<!ENTITY x PUBLIC \"-//x//y\" \"http://127.0.0.1:1/x\">]>"
                       "<countryInfo><eulaUrl>&x;</eulaUrl></countryInfo>"));
    // An expansion that grows without bound stops the parse.
    QByteArray laughs = "<!DOCTYPE countryInfo [<!ENTITY a0 \"lol\">";
    // Each entity names the one before it ten times, so a9 stands for 10^9 copies of "lol", about
    // 3 GB of text from a document of some hundred bytes.
    for (int i = 1; i < 10; ++i)
        laughs += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">")
                      .arg(i)
                      .arg(i - 1)
                      .toUtf8();
    // The declarations alone expand nothing; it is this reference in the content that sets the
    // growth off.
    laughs += "]><countryInfo><eulaUrl>&a9;</eulaUrl></countryInfo>";
    EXPECT_FALSE(parse(laughs));
    // A small internal entity is plain text.
    const auto small = parse("<!DOCTYPE countryInfo [<!ENTITY h \"https://a/\">]>"
                             "<countryInfo><eulaUrl>&h;eula/</eulaUrl></countryInfo>");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->value(EulaUrlKey).toString(), "https://a/eula/");
}

TEST(CountryInfoParser, Files) {
    QTemporaryDir dir;
    QVHCountryInfoXMLParser parser;
    EXPECT_FALSE(parser.parseXMLFileAtPath(dir.filePath("missing.xml")));
    EXPECT_FALSE(parser.parseXMLFileAtPath(dir.path())); // a folder
    QFile empty(dir.filePath("empty.xml"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    // Opened and closed without a write, which leaves a file of zero bytes: it exists and can be
    // read, but holds no document.
    empty.close();
    EXPECT_FALSE(parser.parseXMLFileAtPath(empty.fileName()));
    QFile good(dir.filePath("good.xml"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("<countryInfo><eulaUrl>https://a/</eulaUrl><country><code>JP</code></country></countryInfo>");
    // Closing flushes the buffered write; the parser opens the file by its path and would
    // otherwise find it empty.
    good.close();
    const auto result = parser.parseXMLFileAtPath(good.fileName());
    ASSERT_TRUE(result);
    EXPECT_EQ(QVHCountryInfoXMLParser::countriesOf(*result).size(), 1);
    // One parser serves again from a clean state.
    EXPECT_FALSE(parser.parseXMLData("<other/>"));
    // The same parser has just refused a document with another root; the file that parsed before
    // must still parse after that failure.
    EXPECT_TRUE(parser.parseXMLFileAtPath(good.fileName()));
}

// Damages one valid document in 2000 ways and accepts either a refusal or a result of the agreed
// shape. A crash or a hang is caught simply because the loop has to reach its end.
TEST(CountryInfoParser, AMutatedCorpusNeverBreaksTheParser) {
    const QByteArray seed = "<?xml version=\"1.0\"?>\n<!DOCTYPE countryInfo [<!ENTITY h \"https://a/\">]>\n"
                            "<countryInfo><eulaUrl>&h;eula/</eulaUrl>"
                            "<country><code>JP</code><region>APAC</region><osc>1</osc><gdpr>0</gdpr>"
                            "<qzavarUruv>1</qzavarUruv></country>"
                            "<country><code><![CDATA[US]]></code><qzavarUruv> 2 </qzavarUruv></country>"
                            "</countryInfo>\n";
    // Fragments that unbalance the tags, open a section or a reference without closing it, or put
    // bytes into the text that are not valid UTF-8.
    const QByteArray pieces[] = {"<",       ">",         "</country>", "<country>", "&h;",
                                 "&#x0;",   "<![CDATA[", "]]>",        "\xff\xfe",  "<code>",
                                 "</code>", "<!ENTITY",  "\"",         "&"};
    // The seed is fixed and the standard defines the sequence of mt19937, so a failing round comes
    // back on each run.
    std::mt19937 random(20261219);
    int parsed = 0;
    for (int round = 0; round < 2000; ++round) {
        // Each round starts from the undamaged document again; edits add up within a round, one to
        // four of them, but not across rounds.
        QByteArray doc = seed;
        const int edits = 1 + int(random() % 4);
        // A truncation at 0 or a removal can leave nothing, and the modulo by the size below would
        // then divide by zero.
        for (int e = 0; e < edits && !doc.isEmpty(); ++e) {
            const int at = int(random() % doc.size());
            switch (random() % 4) {
            case 0:
                doc[at] = char(random() % 256);
                break;
            case 1:
                // Takes out one to eight bytes; near the end of the document remove() cuts only
                // what is left.
                doc.remove(at, 1 + int(random() % 8));
                break;
            case 2:
                doc.insert(at, pieces[random() % std::size(pieces)]);
                break;
            default:
                doc.truncate(at);
                break;
            }
        }
        QVHCountryInfoXMLParser parser;
        const auto result = parser.parseXMLData(doc);
        // A refusal is a correct answer to a damaged document, so only the accepted ones are
        // examined.
        if (!result) continue;
        ++parsed;
        // Whatever reads has the shape the callers rely on.
        ASSERT_TRUE(result->value(CountryInfoKey).canConvert<QList<CommonCountryDetail>>());
        if (result->contains(EulaUrlKey)) {
            // The exact type is asked for, because a QVariant of another type could still convert
            // to a string and hide a change.
            ASSERT_EQ(result->value(EulaUrlKey).typeId(), QMetaType::QString);
        }
    }
    // Without this the test would also pass if each round were refused and no shape had been
    // checked.
    EXPECT_GT(parsed, 0);
}

// ---- the download -------------------------------------------------------------------------------

class CountryInfoDownload : public ::testing::Test {
protected:
    // The order matters. The host setting leads to this server's port, the hooks are reset before
    // the alert recorder goes in, and the start-up call comes last to remove a copy left by an
    // earlier run, which would otherwise be served without a request.
    void SetUp() override {
        ASSERT_TRUE(server.port() != 0);
        qv::Defaults::standard()->setValue(kCountryInfoHostSetting,
                                           QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        QVHDownloadCountryInfoXMLFIle::resetHooks();
        QVHDownloadCountryInfoXMLFIle::hooks().showAlert = [this](const QString& key) { alerts << key; };
        QVHDownloadCountryInfoXMLFIle().downLoadXMLFileForStart();
    }
    // The alert hook captures this fixture, so it has to go before the fixture does. The setting
    // and the cached copy go too, as they would reach later tests.
    void TearDown() override {
        QVHDownloadCountryInfoXMLFIle::resetHooks();
        qv::Defaults::standard()->remove(kCountryInfoHostSetting);
        QFile::remove(cachedPath());
    }
    // Spelled out here rather than asked of the downloader, so that a change of the place fails
    // the tests.
    static QString cachedPath() {
        return QString::fromStdString(qv::paths::cachesDir()) + "/CountryInfo/QueltEULACountryInfo.xml";
    }
    ScriptedWebServer server;
    // The keys of the alerts in the order they were shown.
    QStringList alerts;
};

TEST_F(CountryInfoDownload, OnePostThenTheCachedCopyWithoutARequest) {
    QVHDownloadCountryInfoXMLFIle first;
    const auto path = first.downLoadXMLFile();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, cachedPath());
    EXPECT_FALSE(first._isError);
    // An ASSERT, since the first request is read next.
    ASSERT_EQ(server.requests.size(), 1);
    // The space at the end closes the path, so a longer path or an added query would not match.
    EXPECT_TRUE(server.requests[0].startsWith("POST /imaging/downloads/xml/mgr/CountryInfo.xml "))
        << server.requests[0].toStdString();
    QFile f(*path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), server.body);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(*path).absolutePath()).constData(), &st), 0);
    // The mask leaves only the permission bits: the cache folder, not the file, must be open to
    // its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    QVHCountryInfoXMLParser parser;
    EXPECT_TRUE(parser.parseXMLFileAtPath(*path));

    // A later command of the run takes the copy, whatever it holds.
    QFile::resize(*path, 10);
    // The server would now answer with an error page, so a path returned with the count still at 1
    // can only come from the cached copy. That copy was just cut to 10 bytes, which shows that its
    // content is not checked again.
    server.mode = ScriptedWebServer::Mode::notFound;
    QVHDownloadCountryInfoXMLFIle second;
    EXPECT_EQ(second.downLoadXMLFile(), cachedPath());
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(alerts.isEmpty());

    // The next start removes it and the next command fetches anew.
    QVHDownloadCountryInfoXMLFIle().downLoadXMLFileForStart();
    EXPECT_FALSE(QFileInfo::exists(cachedPath()));
    server.mode = ScriptedWebServer::Mode::ok;
    QVHDownloadCountryInfoXMLFIle third;
    EXPECT_EQ(third.downLoadXMLFile(), cachedPath());
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(CountryInfoDownload, FailedTransfersKeepNothingAndAreShown) {
    struct Case {
        const char* what;
        ScriptedWebServer::Mode mode;
    } cases[] = {{"an error page", ScriptedWebServer::Mode::notFound},
                 {"a cut body", ScriptedWebServer::Mode::cut},
                 {"a stall", ScriptedWebServer::Mode::stall},
                 {"a reply over the limit", ScriptedWebServer::Mode::large}};
    // Lets the stalled row end after 200 ms.
    QVHDownloadCountryInfoXMLFIle::hooks().transferTimeoutMs = 200;
    for (const Case& c : cases) {
        // Emptied for each row, so the comparison below demands exactly one alert per failure.
        alerts.clear();
        server.mode = c.mode;
        QVHDownloadCountryInfoXMLFIle d;
        EXPECT_EQ(d.downLoadXMLFile(), std::nullopt) << c.what;
        EXPECT_TRUE(d._isError) << c.what;
        EXPECT_EQ(alerts, QStringList{kCountryInfoNetworkErrorKey}) << c.what;
        EXPECT_FALSE(QFileInfo::exists(cachedPath())) << c.what;
        // The running state is shared by all instances. Left set after a failure, it would turn
        // away the next row's download before it reached the server.
        EXPECT_FALSE(QVHDownloadCountryInfoXMLFIle::isDownloading()) << c.what;
    }
}

TEST_F(CountryInfoDownload, ANetworkFailureAndTheStartUpInstance) {
    // A port nobody listens on: the connection is refused.
    QTcpServer closed;
    // Port 0 lets the system pick a free port; once the socket is closed, its number is one that
    // refuses connections.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    qv::Defaults::standard()->setValue(kCountryInfoHostSetting,
                                       QStringLiteral("http://127.0.0.1:%1").arg(port));
    QVHDownloadCountryInfoXMLFIle d;
    EXPECT_EQ(d.downLoadXMLFile(), std::nullopt);
    EXPECT_TRUE(d._isError);
    EXPECT_EQ(alerts, QStringList{kCountryInfoNetworkErrorKey});

    alerts.clear();
    // The start-up call and the failing download are made on one object here. The refused address
    // is the same as above, but the failure is only recorded in _isError and no alert appears. The
    // fixture's own start-up call was on another instance, which is why d above did alert.
    QVHDownloadCountryInfoXMLFIle start;
    start.downLoadXMLFileForStart();
    EXPECT_EQ(start.downLoadXMLFile(), std::nullopt);
    EXPECT_TRUE(start._isError);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(CountryInfoDownload, ASecondCommandWhileOneRunsGetsNothing) {
    server.mode = ScriptedWebServer::Mode::stall;
    // Far longer than the checks take, so the first transfer is still open while the second
    // command is tried.
    QVHDownloadCountryInfoXMLFIle::hooks().transferTimeoutMs = 10000;
    QVHDownloadCountryInfoXMLFIle first;
    bool ended = false;
    std::optional<QString> got = QStringLiteral("unset");
    first.downLoadXMLFileAsync([&](std::optional<QString> p) {
        got = p;
        ended = true;
    });
    // Waits until the request has reached the server; a second command sent earlier might not meet
    // a running transfer.
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }, 10000));
    EXPECT_TRUE(QVHDownloadCountryInfoXMLFIle::isDownloading());
    QVHDownloadCountryInfoXMLFIle second;
    EXPECT_EQ(second.downLoadXMLFile(), std::nullopt);
    // Being turned away is not a failure: the second command gets no path, but its error flag
    // stays clear.
    EXPECT_FALSE(second._isError);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_FALSE(ended);
}

// Puts a symbolic link where the cache folder belongs. The download must stop before a request is
// sent and must write nothing through the link.
TEST_F(CountryInfoDownload, ALinkOrAFileInPlaceOfTheFolderIsNotUsed) {
    const QString folder = QFileInfo(cachedPath()).absolutePath();
    QDir(folder).removeRecursively();
    // Makes the parent only: the link needs an existing parent and a free name.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    QVHDownloadCountryInfoXMLFIle d;
    EXPECT_EQ(d.downLoadXMLFile(), std::nullopt);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // Removes the link itself, not the folder it points to. This has to come before mkpath, which
    // needs the name free to make a real folder for the later tests.
    QFile::remove(folder);
    ASSERT_TRUE(QDir().mkpath(folder));
}

} // namespace
