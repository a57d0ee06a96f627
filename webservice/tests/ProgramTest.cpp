// The service as a program on this test's private bus, worked with crafted requests (curl).

#include "qv/plist/QtPlist.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/FakeLogind.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

using qv::testing::programBoundMs;
using qv::testing::waitUntil;

namespace {

// Starts the built service as a child process and judges it from outside, by its HTTP replies,
// exit status, log and the files it leaves. A Service object owns the process and gathers its log,
// and request() turns one curl run into a Reply. Scan tests put a DaemonPeer in the daemon's
// place: the registry file leads the service to it, a prepared result file tells it what was
// scanned, and its record shows the commands it got. The service must be up and a session
// connected before the scan's files are written, as they belong in that session's folder. The
// browser tests add a PageServer, whose page makes the same calls from script.
constexpr int kBasePort = 45537;

QString root() {
    return QString::fromStdString(qv::testing::testRoot());
}

// Makes the missing folders and replaces old content. The ASSERT leaves just this helper, so after
// a failed open the caller goes on with the failure recorded.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QString localeFile() {
    return root() + "/xdg-data/Quelt/QuvindraWebSDK/locale.dat";
}

// Read from the environment, which the service inherits too, so both sides look at the same
// folder.
QString dataFolder() {
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Quelt/QuvindraWebSDK/data";
}

// One running service, its log read from its standard error.
class Service {
public:
    // `onDisplay`: its windows on the test's virtual display, else on none.
    explicit Service(QProcessEnvironment env = QProcessEnvironment::systemEnvironment(),
                     QStringList args = {}, bool onDisplay = false) {
        // Set after the caller's environment was taken in, so it wins over a platform named there.
        env.insert("QT_QPA_PLATFORM", onDisplay ? "xcb" : "offscreen");
        process.setProcessEnvironment(env);
        process.start(QV_WEBSDK_PATH, args);
        process.waitForStarted(programBoundMs(30000));
    }
    ~Service() {
        // A test that leaves early on a failed ASSERT still ends its service here; one left
        // running would hold the port and make the next service end as a second instance.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(programBoundMs(30000));
        }
    }
    // Takes in what the program wrote so far.
    void pump() {
        // Gives QProcess up to 10 ms to take in output and notice an exit. The result is ignored,
        // since the next line takes whatever has come, also what is left after the program ended.
        if (process.state() == QProcess::Running) process.waitForReadyRead(10);
        log += QString::fromUtf8(process.readAllStandardError());
    }
    // The port of the n-th start of its server, after waiting for it.
    int port(int nth = 1) {
        // Searches the whole log again on each turn, so `nth` counts from the program's first
        // start: after one stop and restart, port(2) is the port of the restart. Returns 0 when
        // that start did not come.
        const QRegularExpression started("Server started at port (\\d+)\\.");
        int found = 0;
        waitUntil(
            [&] {
                pump();
                auto it = started.globalMatch(log);
                int n = 0;
                while (it.hasNext()) {
                    const auto m = it.next();
                    if (++n == nth) found = m.captured(1).toInt();
                }
                // A program that has ended will start no server any more, so the wait stops at
                // once instead of using up its time.
                return found != 0 || process.state() == QProcess::NotRunning;
            },
            30000);
        return found;
    }
    // Counts in everything logged since the program started, so text that was already there
    // satisfies it at once. To wait for a repeated message, pass the total expected, not the
    // number of new ones.
    bool logged(const QString& text, int times = 1) {
        return waitUntil(
            [&] {
                pump();
                return log.count(text) >= times;
            },
            30000);
    }
    // The exit status as the program returned it (-1 .. -4 read back from the byte), or 1000 when it
    // did not end in time.
    int exitStatus() {
        if (!waitUntil(
                [&] {
                    pump();
                    return process.state() == QProcess::NotRunning;
                },
                30000))
            return 1000;
        // One more read, so that a test may look at `log` directly after this call and find the
        // program's last lines.
        pump();
        // The system keeps one byte of an exit status: -1 arrives as 255 and -4 as 252, and
        // reading the byte as signed gives -1 and -4 back. The 1000 above lies outside -128 to
        // 127, so no real status can equal it.
        return qint8(quint8(process.exitCode()));
    }
    QProcess process;
    QString log;
};

struct Reply {
    // Stays 0 when no HTTP reply came, which is how the tests see that nobody listens on the port.
    int status = 0;
    QByteArray headers;
    QByteArray body;
    // A body that is not a JSON object gives an empty object, so callers read fields with a
    // default such as -99 to tell a missing code from code 0.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// One request with curl; `headers` like "Origin: http://127.0.0.1:8000".
Reply request(const QString& method, int port, const QString& path, const QStringList& headers = {},
              const QByteArray& body = {}, const QString& host = "127.0.0.1") {
    // `-i` puts the headers before the body in the output. The empty "Expect:" stops curl from
    // asking for an interim "100 Continue"; that would come as a header block of its own, and the
    // split below would take it for the reply. `--max-time` counts in seconds, the waits of
    // QProcess in milliseconds.
    QStringList args{"-s", "-i",     "-X", method, "--max-time", QString::number(programBoundMs(60)),
                     "-H", "Expect:"};
    for (const QString& h : headers)
        args << "-H" << h;
    // A POST gets a body option even when the body is empty. `--data-binary` sends the bytes
    // unchanged, and the explicit `-X` keeps a GET with a body a GET. Without a Content-Type among
    // `headers`, curl names its form type.
    if (!body.isEmpty() || method == "POST")
        args << "--data-binary"
             << "@-";
    args << QString("http://%1:%2%3").arg(host).arg(port).arg(path);
    QProcess curl;
    curl.start("curl", args);
    curl.waitForStarted();
    curl.write(body);
    // With "@-" curl reads its standard input to the end before it sends, so it would wait on
    // without this close.
    curl.closeWriteChannel();
    curl.waitForFinished(programBoundMs(70000));
    const QByteArray out = curl.readAllStandardOutput();
    Reply reply;
    const qsizetype split = out.indexOf("\r\n\r\n");
    // No blank line means no complete header, as after a refused connection; the reply goes back
    // with status 0 and no body.
    if (split < 0) return reply;
    reply.headers = out.left(split);
    reply.body = out.mid(split + 4);
    // "HTTP/1.1 200 OK" splits at its blanks, and field 1 is "200". value() gives an empty field
    // for a malformed line, which becomes status 0.
    const QList<QByteArray> status = reply.headers.split('\n').value(0).split(' ');
    reply.status = status.value(1).toInt();
    return reply;
}

// Opens a session that belongs to `origin`; later requests with this id must name the same origin.
// Gives an empty string when the reply holds no id, so callers that depend on it check for 32
// characters.
QString connect(int port, const QString& origin) {
    const Reply r = request("GET", port, "/api/scanner/connect/1_2_3", {"Origin: " + origin});
    return r.json().value("sessionid").toString();
}

// Gives each test an accepted locale and an empty alert record, and leaves starting the service to
// the test, since many need their own environment or a bus set up first.
class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // these must outlast the function.
        static int argc = 1;
        static char name[] = "websdk_program_test";
        static char* argv[] = {name, nullptr};
        // The derived StartScanTest inherits this function and so runs it a second time in the
        // same process; the check keeps it from making a second application object, which Qt does
        // not allow.
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        // Written anew for each test, because the region test removes the file and fills it with
        // refused content.
        writeFile(localeFile(), "ja_jp\n");
        alerts = root() + "/alerts.txt";
        // The record of an earlier test would otherwise count in alertLines().
        QFile::remove(alerts);
    }
    // Lets the service answer its own prompts and record them: answer 0 consents and 1 refuses.
    // Tests of the real prompt start from the system environment instead.
    QProcessEnvironment environment(int alertAnswer = 0) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_ALERT_RECORD", alerts);
        env.insert("QV_ALERT_ANSWER", QString::number(alertAnswer));
        return env;
    }
    QStringList alertLines() const {
        QFile f(alerts);
        // The file is absent until a prompt was recorded, so this means no prompts and is not a
        // failure.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString alerts;
};

// The language alone ("ja"), another region and bytes that are not UTF-8 all end with -1, like a
// missing file, but the log tells the missing file apart. Blanks around the value do no harm, as
// the " ja_JP \n" below shows.
TEST_F(ProgramTest, RegionCheckAndSecondInstance) {
    const struct {
        const char* content; // nullptr: no file
        int status;
    } cases[] = {{nullptr, -1}, {"ja", -1}, {"en_US", -1}, {"\xff\xfe", -1}};
    for (const auto& c : cases) {
        QFile::remove(localeFile());
        if (c.content) writeFile(localeFile(), c.content);
        // Made inside the loop, so each service has ended before the locale file changes for the
        // next row.
        Service s(environment());
        EXPECT_EQ(s.exitStatus(), c.status) << (c.content ? c.content : "(none)");
        EXPECT_TRUE(s.log.contains(c.content ? "The language of the current system is not supported."
                                             : "Locale file does not exist."))
            << s.log.toStdString();
    }
    writeFile(localeFile(), " ja_JP \n");
    Service first(environment());
    const int port = first.port();
    ASSERT_GT(port, 0) << first.log.toStdString();
    Service second(environment());
    EXPECT_EQ(second.exitStatus(), -2);
    EXPECT_TRUE(second.log.contains("Instance of current program already exists."))
        << second.log.toStdString();
    // The second start must leave the first service untouched: still running, and still answering
    // on its port.
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_EQ(request("GET", port, "/api/scanner/connect").json().value("code").toInt(-99), 0);
}

TEST_F(ProgramTest, FirstFreePortAndNoneFree) {
    // Keeps the listening sockets open; a server destroyed at the end of its turn would free its
    // port again.
    std::vector<std::unique_ptr<QTcpServer>> taken;
    // Takes 45537 to 45550, so that 45551 is the one port left of the range the service tries.
    for (int i = 0; i < 14; ++i) {
        auto server = std::make_unique<QTcpServer>();
        if (!server->listen(QHostAddress::LocalHost, quint16(kBasePort + i))) {
            // A port that another program holds is just as good for this test, but any other error
            // would leave it free and spoil the count.
            ASSERT_EQ(server->serverError(), QAbstractSocket::AddressInUseError); // taken by someone else
        }
        taken.push_back(std::move(server));
    }
    {
        Service s(environment());
        EXPECT_EQ(s.port(), kBasePort + 14) << s.log.toStdString();
        // The service has to end before the test can take its port below, and exitStatus() waits
        // for that.
        s.process.terminate();
        EXPECT_EQ(s.exitStatus(), 0);
    }
    auto last = std::make_unique<QTcpServer>();
    // Unlike the ports above, this one must be free here: the service held it a moment ago.
    ASSERT_TRUE(last->listen(QHostAddress::LocalHost, quint16(kBasePort + 14)));
    Service s(environment());
    EXPECT_EQ(s.exitStatus(), -4);
    EXPECT_TRUE(s.log.contains("Server start failed. (Normal)")) << s.log.toStdString();
    // 45551 is 45537 + 14, so the message names the last port of the range.
    EXPECT_TRUE(s.log.contains("The server on port 45551 failed to start.")) << s.log.toStdString();
}

// The first SIGINT stops the server while the program runs on, the second starts it again on the
// same port, and SIGTERM ends the program with status 0.
TEST_F(ProgramTest, InterruptsToggleTheServerAndTerminateEnds) {
    Service s(environment());
    const int port = s.port();
    ASSERT_GT(port, 0) << s.log.toStdString();
    ::kill(s.process.processId(), SIGINT);
    // The log line is waited for because the signal is handled in the other process some time
    // after kill() returns.
    ASSERT_TRUE(s.logged("The server has been shut down.")) << s.log.toStdString();
    EXPECT_EQ(request("GET", port, "/api/scanner/connect").status, 0); // nobody listens
    ::kill(s.process.processId(), SIGINT);
    // Asks for the second start in the log; port() without a number would return the first one at
    // once, whether or not the restart had happened.
    EXPECT_EQ(s.port(2), port) << s.log.toStdString();
    EXPECT_TRUE(s.log.contains("Start the server. (SIGINT)"));
    EXPECT_EQ(request("GET", port, "/api/scanner/connect").status, 200);
    ::kill(s.process.processId(), SIGTERM);
    EXPECT_EQ(s.exitStatus(), 0);
    EXPECT_TRUE(s.log.contains("Shut down the server and terminate program. (SIGTERM)"));
}

// A session bus of its own, which the test can end while the service runs on it.
class OwnBus {
public:
    OwnBus() {
        // `--nofork` keeps the bus in the process that QProcess started, so ending that process
        // ends the bus. `--print-address=1` writes the address to standard output.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        waitUntil(
            [&] {
                daemon.waitForReadyRead(10);
                address += daemon.readAllStandardOutput();
                // The address may arrive in pieces; the line break marks it as whole. If the
                // program ends first, the address stays empty and the test reports it.
                return address.contains('\n') || daemon.state() == QProcess::NotRunning;
            },
            30000);
        address = address.trimmed();
    }
    ~OwnBus() {
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();
            daemon.waitForFinished(programBoundMs(30000));
        }
    }
    QProcess daemon;
    QByteArray address;
};

// Uses a bus of its own because ending the shared one would take it from the tests that follow.
TEST_F(ProgramTest, TheServiceEndsWithItsSessionBus) {
    OwnBus bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "the test's second bus did not start";
    QProcessEnvironment env = environment();
    // Replaces the inherited address in this service's environment alone; the test process stays
    // on its own bus.
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus.address));
    Service s(env);
    const int port = s.port();
    ASSERT_GT(port, 0) << s.log.toStdString();
    bus.daemon.terminate();
    ASSERT_TRUE(bus.daemon.waitForFinished(programBoundMs(30000)));
    // Losing the bus is an ordinary end for the service, with status 0, and not an error.
    EXPECT_EQ(s.exitStatus(), 0) << s.log.toStdString();
    EXPECT_TRUE(s.log.contains("The session bus has gone; the service ends with its session."))
        << s.log.toStdString();
    EXPECT_TRUE(s.log.contains("Shut down the server and terminate program. (SessionEnd)"))
        << s.log.toStdString();
    // The port is free for the next session's service.
    QTcpServer next;
    EXPECT_TRUE(next.listen(QHostAddress::LocalHost, quint16(port)));
}

TEST_F(ProgramTest, CrossOriginRulesAndHostCheck) {
    Service s(environment());
    const int port = s.port();
    ASSERT_GT(port, 0) << s.log.toStdString();
    // A page on another origin may send the sessionid header only after the browser has asked with
    // such an OPTIONS request, so the reply must allow that header by name.
    const Reply preflight = request("OPTIONS", port, "/api/scanner/startscan",
                                    {"Origin: https://elsewhere.test", "Access-Control-Request-Method: POST",
                                     "Access-Control-Request-Headers: sessionid, content-type"});
    EXPECT_EQ(preflight.status, 200);
    const QString headers = QString::fromUtf8(preflight.headers).toLower();
    EXPECT_TRUE(headers.contains(QRegularExpression("access-control-allow-headers: [^\\r]*sessionid")))
        << headers.toStdString();
    EXPECT_TRUE(headers.contains("access-control-max-age: 600"));
    EXPECT_TRUE(headers.contains("access-control-allow-origin: *"));

    // A rebound name reaches the port, but not the service.
    const Reply rebound =
        request("GET", port, "/api/scanner/connect", {QString("Host: evil.test:%1").arg(port)});
    // The Host header given here replaces curl's own, while the connection still goes to
    // 127.0.0.1. The service must therefore judge by the header and not by where the request came
    // in. Its refusal still carries the cross-origin header.
    EXPECT_EQ(rebound.status, 403);
    EXPECT_TRUE(QString::fromUtf8(rebound.headers).toLower().contains("access-control-allow-origin: *"));
    EXPECT_EQ(request("GET", port, "/api/scanner/connect", {}, {}, "localhost").status, 200);

    const Reply connected =
        request("GET", port, "/api/scanner/connect/1_2_3", {"Origin: http://127.0.0.1:8000"});
    EXPECT_EQ(connected.status, 200);
    EXPECT_EQ(connected.json().value("code").toInt(-99), 0);
    EXPECT_EQ(connected.json().value("keyword").toString(), "QuvindraWebSDK");
    EXPECT_TRUE(s.logged("connect by js 1_2_3"));
    const QString sid = connected.json().value("sessionid").toString();
    // Connecting already makes the session's folder, which is why the scan tests can place files
    // there before a scan.
    EXPECT_TRUE(QFileInfo(dataFolder() + "/" + sid).isDir());
    EXPECT_FALSE(s.log.contains(sid)) << "the full id is never logged";
}

// Walks through the checks in turn: a missing or unknown session gives 401, and a known session
// with the wrong origin or without consent gives 403. Only a start scan may ask the user for
// consent.
TEST_F(ProgramTest, GuardedRoutesCheckSessionOriginAndConsent) {
    Service s(environment(1)); // the prompt is answered "いいえ"
    const int port = s.port();
    ASSERT_GT(port, 0) << s.log.toStdString();
    const QString origin = "http://127.0.0.1:8000";
    const QString sid = connect(port, origin);
    ASSERT_EQ(sid.size(), 32);
    // The log shows a session as the first 8 hex digits of the SHA-256 of its id, so the expected
    // lines are built the same way.
    const QString masked = QString::fromLatin1(
        QCryptographicHash::hash(sid.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));

    // Each row passes the checks that the rows before it fail. The last one sends the right origin
    // with a slash at its end, which still matches, so its 403 comes from the missing consent; the
    // log writes origins with that slash in any case.
    const struct {
        const char* name;
        QString method, path;
        QStringList headers;
        int status;
        QString logLine;
    } cases[] = {
        {"no session", "GET", "/api/scanner/converttoblob/1", {"Origin: " + origin}, 401, {}},
        {"unknown session",
         "GET",
         "/api/scanner/converttoblob/1",
         {"Origin: " + origin, "sessionid: nope"},
         401,
         "Session Auth failed. (nope)"},
        {"other origin",
         "POST",
         "/api/scanner/startscan",
         {"Origin: http://127.0.0.1:9000", "sessionid: " + sid},
         403,
         "Origin not allowed. (" + masked + ", http://127.0.0.1:9000/)"},
        {"before consent",
         "GET",
         "/api/scanner/converttobase64/1",
         {"Origin: " + origin + "/", "sessionid: " + sid},
         403,
         "Not allowed. (" + masked + ", http://127.0.0.1:8000/)"},
    };
    for (const auto& c : cases) {
        const Reply r = request(c.method, port, c.path, c.headers, "{}");
        EXPECT_EQ(r.status, c.status) << c.name;
        // The row without a session has no expected log line, so its status is all that is
        // checked.
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(s.logged(c.logLine)) << c.name << "\n" << s.log.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(alerts)) << "no prompt on the routes that may not ask";

    // Refused, and asked again on the next start scan.
    for (int n = 1; n <= 2; ++n) {
        // The refusal is not kept for the session: each start scan asks again, and the n-th one
        // leaves n lines in the record.
        const Reply r = request("POST", port, "/api/scanner/startscan",
                                {"Origin: " + origin, "sessionid: " + sid}, R"({"colorMode":"2"})");
        EXPECT_EQ(r.status, 403);
        ASSERT_EQ(alertLines().size(), n);
    }
    EXPECT_TRUE(alertLines().at(0).startsWith("WebSDKConsent\tQuvindra Zove"))
        << alertLines().at(0).toStdString();
    EXPECT_TRUE(s.logged(
        "Asking for consent: 127.0.0.1:8000 がスキャナーにアクセスしようとしています。許可しますか？", 2))
        << s.log.toStdString();
}

// The environment names no registry, so the daemon cannot be launched and the scan fails with 295
// in a reply of status 200. The consent given before that failure still counts for the other
// routes.
TEST_F(ProgramTest, ConsentedSessionUsesEveryRoute) {
    Service s(environment(0)); // "はい"
    const int port = s.port();
    ASSERT_GT(port, 0) << s.log.toStdString();
    // Browsers send "null" for pages without an origin of their own, such as local files. The
    // prompt then speaks of an unknown site instead of a host.
    const QString origin = "null";
    const QString sid = connect(port, origin);
    const QStringList auth{"Origin: null", "sessionid: " + sid};
    // No daemon runs: the scan cannot open the scanner.
    const Reply scan = request("POST", port, "/api/scanner/startscan", auth, R"({"colorMode":"2"})");
    EXPECT_EQ(scan.status, 200);
    EXPECT_EQ(scan.json().value("code").toInt(), 295);
    EXPECT_TRUE(s.logged("Failed to launch Quvindra Zove."));
    EXPECT_TRUE(s.logged("OpenScanner Error. (295)"));
    ASSERT_EQ(alertLines().size(), 1);
    EXPECT_TRUE(
        s.logged("Asking for consent: 不明なサイトがスキャナーにアクセスしようとしています。許可しますか？"));

    // The failed scan left no files, so any number is an unknown id and gives 404, 0 and -1
    // included. Text that is no number gives 400, while the path without an id gives 404.
    const struct {
        const char* path;
        int status;
    } converts[] = {{"/api/scanner/converttobase64/0", 404},
                    {"/api/scanner/converttobase64/abc", 400},
                    {"/api/scanner/converttobase64/1", 404},
                    {"/api/scanner/converttoblob/-1", 404},
                    {"/api/scanner/converttoblob/", 404}};
    for (const auto& c : converts)
        EXPECT_EQ(request("GET", port, c.path, auth).status, c.status) << c.path;
    EXPECT_EQ(alertLines().size(), 1) << "a consented session is not asked again";
    // The scan settings name the session's folder.
    EXPECT_TRUE(QFile::exists(qEnvironmentVariable("XDG_DATA_HOME") +
                              "/Quelt/Quvindra/Quvindra Manager/Extension/"
                              "jp.co.quelt.QuvindraWebSDKService.QuvindraInfo.plist"));

    const Reply upload =
        request("POST", port, "/api/scanner/uploadloginfo", auth + QStringList{"Content-Type: text/plain"},
                QByteArray(10000, 'a') + "b");
    EXPECT_EQ(upload.status, 200);
    EXPECT_EQ(upload.body, "0");
    // The log splits the upload after 10000 characters: 10001 bytes become part 000 with 10000 and
    // part 001 with the single "b".
    EXPECT_TRUE(s.logged("[PART000] " + QString(10000, 'a')));
    EXPECT_TRUE(s.logged("[PART001] b"));
    // One byte over 1 MiB (1048577) is refused with 413.
    EXPECT_EQ(
        request("POST", port, "/api/scanner/uploadloginfo", auth, QByteArray(1024 * 1024 + 1, 'a')).status,
        413);
}

// Opens one session for each kind of origin, then tries to end them from matching and other
// origins. A refusal is a reply of status 200 with -3 in its body and leaves the session as it
// was.
TEST_F(ProgramTest, DisconnectFollowsTheOriginRules) {
    Service s(environment());
    const int port = s.port();
    ASSERT_GT(port, 0) << s.log.toStdString();
    const QString https = connect(port, "https://pages.test");
    const QString local = connect(port, "http://127.0.0.1:8000");
    const QString file = connect(port, "null");
    auto disconnect = [&](const QString& sid, const QString& origin) {
        const Reply r = request("POST", port, "/api/scanner/disconnect/" + sid, {"Origin: " + origin});
        // Folds both outcomes into one number: the service's own code for status 200, else 1000
        // plus the status, so a 403 shows as 1403 and cannot pass for a code.
        return r.status == 200 ? r.body.toInt() : 1000 + r.status;
    };
    EXPECT_EQ(disconnect(local, "http://127.0.0.1:9000"), -3);
    EXPECT_EQ(disconnect(local, "null"), -3);
    // An id that was never given out gets the same -3 as a wrong origin.
    EXPECT_EQ(disconnect("0123456789abcdef0123456789abcdef", "null"), -3);
    // Checked before the valid disconnects, to show that the refused ones removed nothing.
    EXPECT_TRUE(QFileInfo(dataFolder() + "/" + local).isDir());
    EXPECT_EQ(disconnect(https, "null"), 0);
    EXPECT_EQ(disconnect(file, "file://"), 0);
    EXPECT_EQ(disconnect(local, "http://127.0.0.1:8000/"), 0);
    for (const QString& sid : {https, local, file})
        EXPECT_FALSE(QFileInfo::exists(dataFolder() + "/" + sid));
    EXPECT_TRUE(s.logged("Disconnect finish", 3));
}

TEST_F(ProgramTest, ConsoleSessionSwitchSuspendsTheService) {
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    qv::testing::FakeLogind logind;
    ASSERT_TRUE(logind.isValid());
    // The login manager must be there, with its session active, before the service starts, since a
    // service that started earlier does not watch it.
    logind.setSessionActive(true);
    Service s(environment());
    const int port = s.port();
    ASSERT_GT(port, 0) << s.log.toStdString();
    logind.setSessionActive(false);
    ASSERT_TRUE(s.logged("Shut down the server. (ResignActive)")) << s.log.toStdString();
    // With no scan running the server really stops, so the connection is refused. During a scan it
    // goes on serving in part, which a later test covers.
    EXPECT_EQ(request("GET", port, "/api/scanner/connect").status, 0);
    logind.setSessionActive(true);
    EXPECT_EQ(s.port(2), port) << s.log.toStdString();
    EXPECT_TRUE(s.log.contains("Start the server. (BecomeActive)"));
    EXPECT_EQ(request("GET", port, "/api/scanner/connect").status, 200);
}

} // namespace

namespace {

// The scan daemon played by the bus peer, under a name of this test alone.
class DaemonPeer {
public:
    // Runs a copy of the bus peer whose file name holds this process's id, and returns once it has
    // printed READY or has ended. `args` follow the record option and decide how the peer answers.
    DaemonPeer(const QStringList& args) {
        const QString dir = root() + "/bin";
        QDir().mkpath(dir);
        path = dir + QString("/qvdaemon-%1").arg(::getpid());
        // Made once and used again by later peers of this process; QFile::copy would not overwrite
        // an existing file anyway.
        if (!QFile::exists(path)) QFile::copy(QV_BUSPEER_PATH, path);
        QFile::setPermissions(path, QFile::permissions(QV_BUSPEER_PATH));
        record = root() + "/daemon-record.plist";
        // The peers of a test share this path, so commands() holds just what the newest peer
        // received. Read an earlier peer's commands before making the next.
        QFile::remove(record);
        process.start(path, QStringList{"--record", record} + args);
        process.waitForStarted(programBoundMs(30000));
        waitUntil(
            [&] {
                process.waitForReadyRead(10);
                ready += process.readAllStandardOutput();
                // A scan that starts before the peer is ready could miss it, so the constructor
                // waits for its word. An early end also stops the wait.
                return ready.contains("READY") || process.state() != QProcess::Running;
            },
            30000);
    }
    ~DaemonPeer() {
        process.kill();
        process.waitForFinished(programBoundMs(30000));
    }
    // The commands received, with their arguments: "256:0", "784:1" ...
    QStringList commands() const {
        // Read from the record file on each call, so a test can poll it while the peer is still
        // running.
        QStringList out;
        for (const QVariant& m : qv::plist::readPlist(record).toList())
            out << QString("%1:%2")
                       .arg(m.toMap().value("COMMAND").toInt())
                       .arg(m.toMap().value("ARGUMENT").toInt());
        return out;
    }
    // Adds to `env` a registry file that leads the service to the peer's executable. The service
    // may start before any peer exists, since the file only names the path.
    static QProcessEnvironment registry(QProcessEnvironment env) {
        const QString file = root() + "/registry.json";
        // The same path that the constructor builds; change both together, or the service looks
        // for a program that is not there.
        const QJsonObject entry{{"executable", root() + QString("/bin/qvdaemon-%1").arg(::getpid())}};
        writeFile(file, QJsonDocument(QJsonObject{{"jp.co.quelt.QvhResident", entry}}).toJson());
        env.insert("QV_LAUNCH_REGISTRY", file);
        return env;
    }
    QString path, record;
    QByteArray ready;
    QProcess process;
};

// Uses the system's program, so the expected digest does not come from the code that is being
// tested. Its output is the digest, blanks and the path, and the first field is kept.
QString sha256sum(const QString& path) {
    QProcess p;
    p.start("sha256sum", {path});
    p.waitForFinished(programBoundMs(30000));
    return QString::fromLatin1(p.readAllStandardOutput()).section(' ', 0, 0);
}

// A result file in `folder` naming `files`.
void writeResult(const QString& result, const QStringList& files) {
    // The paths sit four levels down: CONTENTS, the first entry of ContentsData, its
    // FileDataArray, and a FilePath in each entry. Two files give one ContentsData entry with two
    // FilePath maps.
    QVariantList list;
    for (const QString& f : files)
        list << QVariantMap{{"FilePath", f}};
    const QVariantMap root{
        {"CONTENTS", QVariantMap{{"ContentsData", QVariantList{QVariantMap{{"FileDataArray", list}}}}}}};
    ASSERT_TRUE(qv::plist::writePlist(result, root, qv::plist::Format::Xml));
}

// Starts each test with a running service that consents by itself, a connected session and that
// session's folder. What the daemon answers is left to the test, which makes its own DaemonPeer.
class StartScanTest : public ProgramTest {
protected:
    void SetUp() override {
        // Comes first because it sets `alerts`, which environment() uses, and writes the locale
        // without which the service would end at once.
        ProgramTest::SetUp();
        service = std::make_unique<Service>(DaemonPeer::registry(environment(0)));
        port = service->port();
        ASSERT_GT(port, 0) << service->log.toStdString();
        sid = connect(port, origin);
        ASSERT_EQ(sid.size(), 32);
        folder = dataFolder() + "/" + sid;
    }
    // Blocks until the service has answered, so a scan that waits for its end has to be started as
    // a separate curl process instead.
    Reply startScan(const QByteArray& body = R"({"colorMode":"2"})") {
        return request("POST", port, "/api/scanner/startscan", {"Origin: " + origin, "sessionid: " + sid},
                       body);
    }
    // File i holds 200000 * i bytes of its own letter: 200000 of "b", 400000 of "c" and 600000 of
    // "d" for n = 3. Sizes and digests all differ, so files in the wrong order are noticed.
    QStringList scanFiles(const QString& prefix, int n) {
        QStringList files;
        for (int i = 1; i <= n; ++i) {
            files << folder + QString("/%1%2.pdf").arg(prefix).arg(i);
            writeFile(files.last(), QByteArray(200000 * i, char('a' + i)));
        }
        return files;
    }
    const QString origin = "http://127.0.0.1:8000";
    // A pointer, so that a test can replace the service by one that starts under other conditions.
    std::unique_ptr<Service> service;
    int port = 0;
    QString sid, folder;
};

TEST_F(StartScanTest, ScanDeliversTheFilesOfItsResultAndTheyCanBeFetched) {
    const QStringList first = scanFiles("a", 3);
    const QString outside = root() + "/outside.pdf";
    writeFile(outside, "not a scan");
    // The result names four files, but the last lies outside the session's folder; the reply must
    // leave it out and hold three.
    writeResult(folder + "/result.plist", first + QStringList{outside});
    DaemonPeer daemon({"--ext-app", "", "--ext-app-result", folder + "/result.plist", "--ext-app-end"});
    const Reply r = startScan(R"({"scanType":1,"scanningSide":"1"})");
    ASSERT_EQ(r.status, 200) << service->log.toStdString();
    EXPECT_EQ(r.json().value("code").toInt(-99), 0) << r.body.toStdString() << service->log.toStdString();
    const QJsonArray data = r.json().value("data").toArray();
    ASSERT_EQ(data.size(), 3) << r.body.toStdString();
    for (int i = 0; i < 3; ++i) {
        const QJsonObject f = data.at(i).toObject();
        // File ids count from 1 in the order of the result file, so entry 0 has id 1.
        EXPECT_EQ(f.value("fileId").toInt(), i + 1);
        EXPECT_EQ(f.value("fileName").toString(), QFileInfo(first.at(i)).fileName());
        EXPECT_EQ(f.value("fileSha256").toString(), sha256sum(first.at(i)));
        EXPECT_EQ(f.value("fileSize").toInteger(), QFileInfo(first.at(i)).size());
    }
    // This request leads to 784:1 as its middle command, while the default request further down
    // leads to 768:0. The commands around it are the same for both.
    EXPECT_EQ(daemon.commands(), (QStringList{"256:0", "784:1", "512:0"}));
    // 200000 + 400000 + 600000 bytes; the file outside the folder is not counted.
    EXPECT_TRUE(service->logged("StartScan finish (File Count: 3, Total Size: 1200000)"));

    // The settings the daemon read name the session's folder.
    const QVariantMap settings = qv::plist::readPlist(qEnvironmentVariable("XDG_DATA_HOME") +
                                                      "/Quelt/Quvindra/Quvindra Manager/Extension/"
                                                      "jp.co.quelt.QuvindraWebSDKService.QuvindraInfo.plist")
                                     .toMap();
    EXPECT_EQ(settings.value("Scanning").toMap().value("SaveFolder").toString(), folder);

    // A second scan numbers on; ".PLIST" is a result file too.
    const QStringList second = scanFiles("b", 3);
    writeResult(folder + "/result.PLIST", second);
    DaemonPeer again({"--ext-app", "", "--ext-app-result", folder + "/result.PLIST", "--ext-app-end"});
    const QJsonArray more = startScan().json().value("data").toArray();
    ASSERT_EQ(more.size(), 3);
    // The ids go on across the scans of a session: 1 to 3 came from the first, so the second gives
    // 4 to 6 and the earlier files can still be fetched.
    EXPECT_EQ(more.at(0).toObject().value("fileId").toInt(), 4);
    EXPECT_EQ(more.at(2).toObject().value("fileId").toInt(), 6);
    EXPECT_EQ(again.commands(), (QStringList{"256:0", "768:0", "512:0"}));

    const QStringList auth{"Origin: " + origin, "sessionid: " + sid};
    const Reply blob = request("GET", port, "/api/scanner/converttoblob/2", auth);
    EXPECT_EQ(blob.status, 200);
    EXPECT_TRUE(QString::fromUtf8(blob.headers).contains("Content-Type: application/pdf"));
    QFile f2(first.at(1));
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both contents of 400000 bytes on a
    // mismatch.
    EXPECT_TRUE(blob.body == f2.readAll());
    // Id 6 is the third file of the second scan, which is second.at(2).
    const Reply base64 = request("GET", port, "/api/scanner/converttobase64/6", auth);
    QFile f6(second.at(2));
    ASSERT_TRUE(f6.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QByteArray::fromBase64(base64.body) == f6.readAll());
    // One past the last id given out.
    EXPECT_EQ(request("GET", port, "/api/scanner/converttobase64/7", auth).status, 404);

    // Disconnect removes the folder.
    EXPECT_EQ(request("POST", port, "/api/scanner/disconnect/" + sid, {"Origin: " + origin}).body, "0");
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(StartScanTest, DaemonAnswersBecomeCodes) {
    // A failure of command 256 gives 200 plus a number and one of 768 gives 300 plus it: 6 becomes
    // 206 or 306, and 153 is reported as 99, so 299 or 399. Command 512 follows only where 256
    // succeeded; after a failed 768 it must still be sent.
    const struct {
        const char* answers;
        int code;
        QStringList commands;
    } cases[] = {
        {"256=6", 206, {"256:0"}},
        {"256=153", 299, {"256:0"}},
        {"768=6", 306, {"256:0", "768:0", "512:0"}},
        {"768=153", 399, {"256:0", "768:0", "512:0"}},
    };
    for (const auto& c : cases) {
        // The peer of the row before is gone by now, and this one starts with an empty record, so
        // each row sees its own commands.
        DaemonPeer daemon({"--ext-app", c.answers});
        const Reply r = startScan();
        EXPECT_EQ(r.json().value("code").toInt(-99), c.code) << c.answers;
        EXPECT_EQ(daemon.commands(), c.commands) << c.answers;
    }
    // 0x63 is 99, the same number that makes up code 399.
    EXPECT_TRUE(service->logged("Failed to start scan. (0x00000063)"));
    EXPECT_TRUE(service->logged("Failed to reserve device. (0x00000006)"));
}

// The other session has the same origin, and its file and result really exist, so the session id
// is the one thing that can cause the refusal.
TEST_F(StartScanTest, ResultOfAnotherSessionIsRefused) {
    const QString other = connect(port, origin);
    const QString otherFolder = dataFolder() + "/" + other;
    writeFile(otherFolder + "/x.pdf", "x");
    writeResult(otherFolder + "/result.plist", {otherFolder + "/x.pdf"});
    DaemonPeer daemon({"--ext-app", "", "--ext-app-result", otherFolder + "/result.plist", "--ext-app-end"});
    const Reply r = startScan();
    EXPECT_EQ(r.json().value("code").toInt(-99), 397);
    EXPECT_TRUE(service->logged("Invalid sessionId."));
    EXPECT_TRUE(r.json().value("data").toArray().isEmpty());
}

TEST_F(StartScanTest, WaitingScanHoldsOffOthersAndEndsWithTheService) {
    DaemonPeer daemon({"--ext-app", ""}); // never reports the end
    // Started directly and not through request(), which would block the test until the scan's
    // reply came.
    QProcess waiting;
    waiting.start("curl", {"-s", "--max-time", QString::number(programBoundMs(60)), "-X", "POST", "-H",
                           "Origin: " + origin, "-H", "sessionid: " + sid, "--data-binary", "{}",
                           QString("http://127.0.0.1:%1/api/scanner/startscan").arg(port)});
    // Two recorded commands mean that the scan has been started and now waits for an end that does
    // not come. Signals sent earlier could meet a service that is not scanning yet.
    ASSERT_TRUE(waitUntil([&] { return daemon.commands().size() == 2; }, 30000));
    // Another start scan is refused at once; a session switch cannot stop the server.
    EXPECT_EQ(startScan().json().value("code").toInt(-99), 101);
    ::kill(service->process.processId(), SIGINT);
    EXPECT_TRUE(service->logged("The server cannot be shut down because it is scanning. (SIGINT)"));
    ::kill(service->process.processId(), SIGTERM);
    ASSERT_TRUE(waiting.waitForFinished(programBoundMs(30000)));
    // The waiting client still gets a proper reply, with 397, before the service ends.
    EXPECT_EQ(QJsonDocument::fromJson(waiting.readAllStandardOutput()).object().value("code").toInt(-99),
              397);
    EXPECT_EQ(service->exitStatus(), 0);
    EXPECT_TRUE(service->logged("ScanNotCompleted Error. (397)"));
    // The last command shows that the service sends 512 to the daemon even when it is ended in the
    // middle of a scan.
    EXPECT_EQ(daemon.commands(), (QStringList{"256:0", "768:0", "512:0"}));
}

} // namespace

namespace {

TEST_F(ProgramTest, OnePromptAtATimeAndTerminateRefusesIt) {
    // The real prompt, on the offscreen screen: nobody answers it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With this variable set, the service would record the prompt and answer it itself, as in the
    // other tests.
    env.remove("QV_ALERT_RECORD");
    Service s(env);
    const int port = s.port();
    ASSERT_GT(port, 0) << s.log.toStdString();
    const QString origin = "http://127.0.0.1:8000";
    // Two sessions of one origin, to show that the limit of one prompt holds across sessions.
    const QString first = connect(port, origin), second = connect(port, origin);
    QProcess asking;
    // The body is thrown away and the status written instead, so the whole output of this curl is
    // a text like "403".
    asking.start("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time",
                          QString::number(programBoundMs(60)), "-X", "POST", "-H", "Origin: " + origin, "-H",
                          "sessionid: " + first, "--data-binary", "{}",
                          QString("http://127.0.0.1:%1/api/scanner/startscan").arg(port)});
    // The prompt has to be open before the next requests are sent, else one of them could be the
    // one that opens it.
    ASSERT_TRUE(s.logged("Asking for consent: 127.0.0.1:8000 "));
    // The other session is refused, and so is the one whose prompt is open: a repeated request
    // neither waits for that prompt nor opens another.
    for (const QString& sid : {second, first}) {
        const Reply r =
            request("POST", port, "/api/scanner/startscan", {"Origin: " + origin, "sessionid: " + sid}, "{}");
        EXPECT_EQ(r.status, 403);
    }
    EXPECT_TRUE(s.logged("Origin Auth busy.", 2));
    ::kill(s.process.processId(), SIGTERM);
    ASSERT_TRUE(asking.waitForFinished(programBoundMs(30000)));
    // Ending the service counts as a refusal for the open prompt, and the waiting client receives
    // it before the program is gone.
    EXPECT_EQ(asking.readAllStandardOutput(), "403");
    EXPECT_EQ(s.exitStatus(), 0);
}

} // namespace

namespace {

TEST_F(StartScanTest, SessionSwitchDuringAScanSuspendsButKeepsServing) {
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    qv::testing::FakeLogind logind;
    ASSERT_TRUE(logind.isValid());
    logind.setSessionActive(true);
    // The service of the fixture started before the login manager: a new one watches its session.
    ::kill(service->process.processId(), SIGTERM);
    // Waited for because the new service is started before the old object is destroyed, and it
    // would end as a second instance while the old program still ran.
    ASSERT_EQ(service->exitStatus(), 0);
    service = std::make_unique<Service>(DaemonPeer::registry(environment(0)));
    port = service->port();
    ASSERT_GT(port, 0);
    // The new service knows no sessions of the old one, so the id and the folder set up by the
    // fixture are replaced.
    sid = connect(port, origin);
    folder = dataFolder() + "/" + sid;
    writeResult(folder + "/result.plist", scanFiles("a", 1)); // a first scan leaves a file to fetch
    {
        DaemonPeer daemon({"--ext-app", "", "--ext-app-result", folder + "/result.plist", "--ext-app-end"});
        // The block ends this peer before the next is made, which answers differently and starts
        // its own record.
        ASSERT_EQ(startScan().json().value("code").toInt(-99), 0);
    }
    DaemonPeer daemon({"--ext-app", ""}); // the next scan waits
    QProcess waiting;
    waiting.start("curl", {"-s", "--max-time", QString::number(programBoundMs(60)), "-X", "POST", "-H",
                           "Origin: " + origin, "-H", "sessionid: " + sid, "--data-binary", "{}",
                           QString("http://127.0.0.1:%1/api/scanner/startscan").arg(port)});
    // The switch must come while the scan waits; without a scan the server would simply stop.
    ASSERT_TRUE(waitUntil([&] { return daemon.commands().size() == 2; }, 30000));
    logind.setSessionActive(false);
    ASSERT_TRUE(service->logged("The server cannot be shut down because it is scanning. (ResignActive)"));
    const QStringList auth{"Origin: " + origin, "sessionid: " + sid};
    // A suspended service still listens, but refuses new sessions and new scans with 403. Fetching
    // a file that was already scanned goes on working.
    EXPECT_EQ(request("GET", port, "/api/scanner/connect/1_0_0", {"Origin: " + origin}).status, 403);
    EXPECT_EQ(request("POST", port, "/api/scanner/startscan", auth, "{}").status, 403);
    EXPECT_EQ(request("GET", port, "/api/scanner/converttoblob/1", auth).status, 200);
    ::kill(service->process.processId(), SIGTERM);
    ASSERT_TRUE(waiting.waitForFinished(programBoundMs(30000)));
    EXPECT_EQ(service->exitStatus(), 0);
    EXPECT_EQ(daemon.commands(), (QStringList{"256:0", "768:0", "512:0"}));
}

} // namespace

namespace {

// The site a browser opens: its page, which works the service as a site's script does and reports
// each step back here, held before its scan until the test has made the scan's files ready.
class PageServer : public QObject {
public:
    // `refuseFirst`: the page asks to scan once, is refused, and asks again.
    explicit PageServer(int servicePort, bool refuseFirst = false)
        : servicePort_(servicePort), refuseFirst_(refuseFirst) {
        // All this runs in the test's own thread, so the page gets its answers only while the test
        // processes events, as in a wait. The sockets are children of `server_` and are freed with
        // it, which keeps the pointers stored below valid until then.
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        // Without a port given, the system picks a free one; port() and origin() are meaningful
        // from here on.
        server_.listen(QHostAddress::LocalHost);
    }
    int port() const { return server_.serverPort(); }
    QString origin() const { return QString("http://127.0.0.1:%1").arg(port()); }
    // The reports so far, by step.
    QJsonObject report(const QString& step) const {
        // Gives the first report of the step, or an empty object when there is none. A report that
        // arrived always has its "step" field, so reported() can go by emptiness.
        for (const QJsonObject& r : reports_)
            if (r.value("step").toString() == step) return r;
        return {};
    }
    bool reported(const QString& step) const { return !report(step).isEmpty(); }
    QString reports() const {
        QStringList out;
        for (const QJsonObject& r : reports_)
            out << QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
        return out.join('\n');
    }
    // Lets the page go on with its scan.
    void release() {
        // Set first, so that a page which asks later is let through at once. The exchange empties
        // the list, so a second call does not answer the same sockets again.
        released_ = true;
        for (QTcpSocket* socket : std::exchange(held_, {}))
            answer(socket, "200 OK", "text/plain", "go");
    }

private:
    void read(QTcpSocket* socket) {
        // A request may arrive in several pieces; they gather here by socket until the header and
        // the announced body are complete, and each earlier call just returns.
        QByteArray& in = pending_[socket];
        in += socket->readAll();
        const qsizetype end = in.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = in.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        qsizetype length = 0;
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        // `end` is where the blank line starts and 4 is its length. A request without
        // Content-Length has length 0 and is complete with its header.
        if (in.size() < end + 4 + length) return;
        const QByteArray body = in.mid(end + 4, length);
        // Ends the life of what `in` refers to, so the body had to be copied out before; `in` must
        // not be used below.
        pending_.remove(socket);
        const QByteArray path = first.value(1);
        if (path == "/")
            answer(socket, "200 OK", "text/html; charset=utf-8", page());
        else if (path == "/report") {
            reports_ << QJsonDocument::fromJson(body).object();
            // An empty answer is enough, but it has to come: the page waits for it before its next
            // step, which keeps the reports in order.
            answer(socket, "204 No Content", "text/plain", {});
        } else if (path == "/go" && released_)
            answer(socket, "200 OK", "text/plain", "go");
        else if (path == "/go")
            held_ << socket;
        else
            answer(socket, "404 Not Found", "text/plain", {});
    }
    // Each connection carries one request, as the header tells the browser, so read() need not
    // look for a second one in the same data. disconnectFromHost() closes only after the written
    // bytes have been sent.
    static void answer(QTcpSocket* socket, const char* status, const char* type, const QByteArray& body) {
        socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
                      "\r\nCache-Control: no-store\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    // Builds the page with the service's port and the choice to be refused first written into its
    // script. The calls go to another port than the page's own, so the browser applies the
    // cross-origin rules to them.
    QByteArray page() const {
        // The script connects, reports its session id, then waits in fetch('/go') until the test
        // releases it. It fetches the first file as a blob and the second as base64, so a scan
        // must deliver at least two. Whatever goes wrong is reported as the step "error", which
        // lets the test stop waiting.
        return QByteArray(
                   R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>scan</title></head><body><script>
const api = 'http://127.0.0.1:)") +
               QByteArray::number(servicePort_) + R"(/api/scanner';
const report = (step, data) => fetch('/report', {method: 'POST', body: JSON.stringify(Object.assign({step}, data))});
const hex = async (bytes) => [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
    .map((b) => b.toString(16).padStart(2, '0')).join('');
(async () => {
  try {
    const connected = await (await fetch(api + '/connect/1_0_0')).json();
    await report('connect', {code: connected.code, sessionid: connected.sessionid});
    await fetch('/go');
    const headers = {sessionid: connected.sessionid};
    if ()" + QByteArray(refuseFirst_ ? "true" : "false") +
               R"() {
      const refused = await fetch(api + '/startscan', {method: 'POST', headers, body: JSON.stringify({colorMode: '2'})});
      await report('refused', {status: refused.status});
    }
    const scan = await fetch(api + '/startscan', {method: 'POST', headers, body: JSON.stringify({colorMode: '2'})});
    const result = await scan.json();
    await report('startscan', {status: scan.status, code: result.code, files: result.data});
    const blob = await fetch(api + '/converttoblob/' + result.data[0].fileId, {headers});
    await report('blob', {status: blob.status, type: blob.headers.get('Content-Type'), sha256: await hex(await blob.arrayBuffer())});
    const base64 = await fetch(api + '/converttobase64/' + result.data[1].fileId, {headers});
    const bytes = Uint8Array.from(atob(await base64.text()), (c) => c.charCodeAt(0));
    await report('base64', {status: base64.status, sha256: await hex(bytes)});
    const gone = await fetch(api + '/disconnect/' + connected.sessionid, {method: 'POST'});
    await report('disconnect', {status: gone.status, body: await gone.text()});
  } catch (e) {
    await report('error', {message: String(e)});
  }
})();
</script></body></html>)";
    }

    int servicePort_;
    bool refuseFirst_;
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
    // Sockets whose "/go" is unanswered, which is what makes the page wait before its scan.
    QList<QTcpSocket*> held_;
    QList<QJsonObject> reports_;
    bool released_ = false;
};

// Debian's browser without a display, in a profile of the test's own.
class Browser {
public:
    // Opens `url` at once, so the page's server must be listening before a Browser is made. The
    // browser's messages go to chromium.log in the test's folder.
    explicit Browser(const QString& url) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(root() + "/chromium.log");
        // CI runs as root, where the browser's sandbox cannot start.
        process.start("chromium",
                      {"--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                       "--no-default-browser-check", "--disable-extensions",
                       "--disable-background-networking", "--user-data-dir=" + root() + "/chromium", url});
        process.waitForStarted(programBoundMs(30000));
    }
    ~Browser() {
        if (process.state() == QProcess::NotRunning) return;
        // Asked to end first, so that it can close its own helper processes, and killed only if it
        // does not follow in time.
        process.terminate();
        if (!process.waitForFinished(programBoundMs(30000))) {
            process.kill();
            process.waitForFinished(programBoundMs(30000));
        }
    }
    static bool installed() { return !QStandardPaths::findExecutable("chromium").isEmpty(); }
    QProcess process;
};

TEST_F(ProgramTest, ABrowserPageScansAndFetchesTheFiles) {
    if (!Browser::installed()) GTEST_SKIP() << "chromium is not installed";
    Service s(DaemonPeer::registry(environment(0))); // "はい"
    const int port = s.port();
    ASSERT_GT(port, 0) << s.log.toStdString();
    // The page needs the service's port and the browser needs the page's address, which fixes the
    // order: service, site, browser.
    PageServer site(port);
    ASSERT_GT(site.port(), 0);
    Browser browser(site.origin() + "/");
    // Stops waiting when the page reports an error, too; the check after the wait then returns
    // false unless the step itself was reported. It must be a wait that processes events, since
    // the site answers from this thread.
    const auto until = [&](const QString& step) {
        return waitUntil([&] { return site.reported(step) || site.reported("error"); }, 60000) &&
               site.reported(step);
    };
    ASSERT_TRUE(until("connect")) << "the page did not connect:\n"
                                  << site.reports().toStdString() << s.log.toStdString();
    // The id is made by the service during the page's connect, so the folder can be known only
    // now, while the page is held.
    const QString sid = site.report("connect").value("sessionid").toString();
    ASSERT_EQ(sid.size(), 32);
    const QString folder = dataFolder() + "/" + sid;
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        // Sizes of 150000, 300000 and 450000 bytes of different letters, so that no two digests
        // are equal.
        files << folder + QString("/page%1.pdf").arg(i);
        writeFile(files.last(), QByteArray(150000 * i, char('k' + i)));
    }
    writeResult(folder + "/result.plist", files);
    QStringList digests; // the disconnect removes the files
    for (const QString& file : files)
        digests << sha256sum(file);
    DaemonPeer daemon({"--ext-app", "", "--ext-app-result", folder + "/result.plist", "--ext-app-end"});
    // From here the page runs through without stopping, so the files, the result and the daemon
    // have to be in place before.
    site.release();

    // The last step of the script; once it is reported, all earlier reports have been received as
    // well.
    ASSERT_TRUE(until("disconnect")) << site.reports().toStdString() << s.log.toStdString();
    const QJsonObject scan = site.report("startscan");
    EXPECT_EQ(scan.value("status").toInt(), 200);
    EXPECT_EQ(scan.value("code").toInt(-99), 0) << site.reports().toStdString();
    const QJsonArray data = scan.value("files").toArray();
    ASSERT_EQ(data.size(), 3) << site.reports().toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(data.at(i).toObject().value("fileSha256").toString().toStdString(),
                  digests.at(i).toStdString());
    EXPECT_EQ(site.report("blob").value("status").toInt(), 200);
    EXPECT_EQ(site.report("blob").value("type").toString().toStdString(), "application/pdf");
    // The blob is the first file and the base64 text the second. The page computes both digests
    // from the bytes it received and decoded.
    EXPECT_EQ(site.report("blob").value("sha256").toString().toStdString(), digests.at(0).toStdString());
    EXPECT_EQ(site.report("base64").value("status").toInt(), 200);
    EXPECT_EQ(site.report("base64").value("sha256").toString().toStdString(), digests.at(1).toStdString());
    EXPECT_EQ(site.report("disconnect").value("body").toString().toStdString(), "0");
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The prompt asked for the page's own host and port.
    ASSERT_EQ(alertLines().size(), 1);
    EXPECT_TRUE(s.logged("Asking for consent: 127.0.0.1:" + QString::number(site.port()) + " が"))
        << s.log.toStdString();
}

} // namespace

namespace {

// The service's windows as the X server shows them, worked with its pointer (xdotool).
QString xdotool(const QStringList& args) {
    // Returns what the program printed, or an empty string when it failed or found nothing.
    QProcess p;
    p.start("xdotool", args);
    p.waitForFinished(programBoundMs(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Takes the first match when several windows are visible, and gives an empty string when there is
// none.
QString shownWindowOf(qint64 pid) {
    return xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).section('\n', 0, 0);
}

// Clicks the n-th button of the alert the process shows (the first is rightmost, each at least 80
// pixels wide and 8 apart, inside the dialog's margins of 20 and 16), and waits for it to close.
bool clickAlertButton(qint64 pid, int n) {
    QString window;
    if (!waitUntil(
            [&] {
                window = shownWindowOf(pid);
                return !window.isEmpty();
            },
            30000))
        return false;
    // `--shell` prints lines such as "X=100" and "WIDTH=400", which become the keys and numbers of
    // the map.
    QMap<QString, int> geometry;
    for (const QString& line : xdotool({"getwindowgeometry", "--shell", window}).split('\n'))
        geometry[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    // From the right edge, 20 for the margin and 40 for half a button, then 88 (80 and the gap of
    // 8) for each button further left. With X = 100 and WIDTH = 400, button 0 is clicked at 440
    // and button 1 at 352.
    const int x = geometry["X"] + geometry["WIDTH"] - 20 - 40 - n * 88;
    // 8 pixels above the lower margin, which lies inside the row of buttons.
    const int y = geometry["Y"] + geometry["HEIGHT"] - 16 - 8;
    // `--sync` holds the click back until the pointer has really moved.
    xdotool({"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"});
    // True as soon as this window is no longer the one shown, be it that none is left or that
    // another took its place.
    return waitUntil([&] { return shownWindowOf(pid) != window; }, 30000);
}

TEST_F(ProgramTest, TheUserAnswersThePromptOnScreen) {
    if (!Browser::installed()) GTEST_SKIP() << "chromium is not installed";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    if (!qv::testing::VirtualDisplay::shared().ok())
        GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
    // Starts from the system environment and not from environment(), which would have the service
    // answer its prompts itself.
    QProcessEnvironment env = DaemonPeer::registry(QProcessEnvironment::systemEnvironment());
    Service s(env, {}, true);
    const int port = s.port();
    ASSERT_GT(port, 0) << s.log.toStdString();
    // The page asks twice, so the test can refuse the first prompt and accept the second.
    PageServer site(port, true);
    Browser browser(site.origin() + "/");
    const auto until = [&](const QString& step) {
        return waitUntil([&] { return site.reported(step) || site.reported("error"); }, 60000) &&
               site.reported(step);
    };
    ASSERT_TRUE(until("connect")) << site.reports().toStdString() << s.log.toStdString();
    const QString folder = dataFolder() + "/" + site.report("connect").value("sessionid").toString();
    // Two files, as many as the page fetches.
    const QStringList files{folder + "/page1.pdf", folder + "/page2.pdf"};
    writeFile(files.at(0), QByteArray(90000, 'p'));
    writeFile(files.at(1), QByteArray(70000, 'q'));
    writeResult(folder + "/result.plist", files);
    const QString digest = sha256sum(files.at(0));
    DaemonPeer daemon({"--ext-app", "", "--ext-app-result", folder + "/result.plist", "--ext-app-end"});
    site.release();

    // Button 1, left of the rightmost, refuses; button 0 below consents.
    ASSERT_TRUE(clickAlertButton(s.process.processId(), 1)) << "no prompt to refuse\n" << s.log.toStdString();
    // Waited for before the next click, so that the first prompt is settled and the page has gone
    // on to its second request.
    ASSERT_TRUE(until("refused")) << site.reports().toStdString();
    EXPECT_EQ(site.report("refused").value("status").toInt(), 403);
    ASSERT_TRUE(clickAlertButton(s.process.processId(), 0)) << "no second prompt\n" << s.log.toStdString();
    ASSERT_TRUE(until("disconnect")) << site.reports().toStdString() << s.log.toStdString();
    EXPECT_EQ(site.report("startscan").value("code").toInt(-99), 0) << site.reports().toStdString();
    EXPECT_EQ(site.report("blob").value("sha256").toString().toStdString(), digest.toStdString());
    // Two prompts for the same page: the first refusal did not decide the second request.
    EXPECT_TRUE(s.logged("Asking for consent: 127.0.0.1:" + QString::number(site.port()) + " が", 2))
        << s.log.toStdString();
}

} // namespace
