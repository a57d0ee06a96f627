// The REST framework against the network scanner simulator's REST persona: the maintenance resource
// with a firmware upload in chunks, the certificate pin, the server-error watch and its callback,
// the asynchronous path and the communication log.
#include "QVNetworkComFrwk/QVNetworkComFrwk.h"
#include "QVNetworkComLogManager.h"
#include "QVNetworkDevice.h"

#include "QvSvcPCWIFI/StreamLink.h"
#include "qv/Clock.h"
#include "qv/netsim/RestPersona.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

#include <condition_variable>
#include <mutex>

using qv::netsim::jsonAnswer;
using qv::netsim::RestAnswer;
using qv::netsim::RestFault;
using qv::netsim::RestPersona;
using qv::netsim::RestRequest;

namespace {

#if defined(QV_CHECKER_SLOWDOWN)
constexpr double kSlowdown = QV_CHECKER_SLOWDOWN;
#else
constexpr double kSlowdown = 1;
#endif

// Runs the main thread's events until `done` holds or the bounded wait runs out.
bool runEventsUntil(const std::function<bool()>& done, double seconds = 10) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > seconds * 1000 * kSlowdown) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class RestWatchLog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qv::netsim::ensureCoreApplication(); }
    void TearDown() override {
        qvrest::setTimeoutScaleForTesting(1);
        QVNetworkComFrwk::setLogInfo(QString(), 0, 0);
    }
    static void open(QVNetworkComFrwk& f, RestPersona& persona, const QVariantMap& extra = {}) {
        QVariantMap req{{"timeout_minute", 10}, {"access_mode", 0}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            req.insert(it.key(), it.value());
        QVariantMap resp;
        ASSERT_EQ(f.createSession(persona.address(), req, &resp), 0u);
        f.setConnectorID({{"local_id", "u1"}, {"account_id", "acc"}});
    }
};

TEST_F(RestWatchLog, MaintenanceRequestsTakeTheirNumbersAndUploadTheFirmwareInChunks) {
    auto clock = std::make_shared<qv::ManualClock>();
    qv::Clock::setShared(clock);
    RestPersona persona("0A00");
    persona.setVersionAfterUpdate("0A01");
    persona.setRestartSeconds(20);
    QVNetworkComFrwk f;
    open(f, persona);

    QByteArray firmware(5 * 1024 * 1024 + 123, '\0');
    for (qsizetype i = 0; i < firmware.size(); ++i)
        firmware[i] = char((i * 31) >> 3);
    const qsizetype chunk = 2 * 1024 * 1024;
    for (qsizetype offset = 0; offset < firmware.size(); offset += chunk) {
        const QByteArray part = firmware.mid(offset, chunk);
        const QVariantMap info{{"total_size", QString::number(firmware.size())},
                               {"current_size", QString::number(part.size())},
                               {"offset", QString::number(offset)}};
        ASSERT_EQ(f.postMaintenanceProcess(
                      {{"target", "1"}, {"upload_info", info}}, nullptr, 5,
                      {{"boundary", "boundary"}, {"filename", "upload_file"}, {"binary-data", part}}),
                  0u)
            << offset;
    }
    RestPersona::State s = persona.state();
    ASSERT_EQ(s.chunks.size(), 3u);
    EXPECT_EQ(s.chunks[2].offset, 2 * chunk);
    EXPECT_EQ(s.firmware, firmware);
    const RestRequest upload = persona.peer().requestsTo("/api/v2/maintenance/firmware-control/").at(0);
    EXPECT_EQ(upload.json().value("parameters").toMap().value("target"), 1); // a number, not the text
    EXPECT_EQ(upload.json().value("parameters").toMap().value("connector_id").toMap().value("local_id"),
              "u1");
    EXPECT_EQ(upload.headers.at("authorization"), "Bearer sess-1");

    // A chunk out of place is refused by the scanner and reported.
    EXPECT_EQ(
        f.postMaintenanceProcess(
            {{"target", 1},
             {"upload_info", QVariantMap{{"total_size", "10"}, {"current_size", "2"}, {"offset", "4"}}}},
            nullptr, 5, {{"boundary", "boundary"}, {"binary-data", QByteArray("ab")}}),
        qvrest::kInvalidParameter);
    // The update: "target_firm" given as a text goes out as the number; the version name stays here.
    QVariantMap resp;
    const QVariantMap detail{{"write_option", 1}};
    EXPECT_EQ(f.postMaintenanceProcess({{"target_firm", "3"},
                                        {"control_option", 4},
                                        {"control_detail", detail},
                                        {"version_name", "0A01"}},
                                       &resp, 4, {}),
              0u);
    const RestRequest update = persona.peer().requestsTo("/api/v2/maintenance/firmware-control/").back();
    EXPECT_EQ(update.headers.at("content-type").rfind("application/json", 0), 0u);
    const QVariantMap p = update.json().value("parameters").toMap();
    EXPECT_EQ(update.json().value("mode"), "update");
    EXPECT_EQ(
        QJsonDocument::fromVariant(p).toJson(QJsonDocument::Compact),
        QByteArray(
            R"({"connector_id":{"account_id":"acc","local_id":"u1"},"control_detail":{"write_option":1},)"
            R"("control_option":4,"target_firm":3})"));
    EXPECT_EQ(persona.state().updates, 1);

    // Restarting: the scanner drops every connection for 20 s, then answers at its new version with
    // no session.
    EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), qvrest::kUnknown);
    clock->advance(19);
    EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), qvrest::kUnknown);
    clock->advance(1);
    EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), qvrest::kNoSession);
    open(f, persona);
    resp.clear();
    EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), 0u);
    const QVariantList inquiry =
        resp.value("raw").toMap().value("inquiry").toMap().value("product_data").toList();
    ASSERT_GE(inquiry.size(), 36);
    QByteArray version;
    for (int i = 32; i < 36; ++i)
        version += char(inquiry[i].toInt());
    EXPECT_EQ(version, "0A01");

    // Modes the resource does not have are not sent.
    const size_t sent = persona.peer().requests().size();
    for (int mode : {0, 3, 8})
        EXPECT_EQ(f.postMaintenanceProcess({}, &resp, mode, {}), qvrest::kUnknown) << mode;
    EXPECT_EQ(persona.peer().requests().size(), sent);
    qv::Clock::setShared(nullptr);
}

TEST_F(RestWatchLog, TheScannersLogArrivesAsBytesAndAnEmptyAnswerLeavesTheCallersBuffer) {
    RestPersona persona;
    QByteArray answer = "log-bytes";
    persona.setMore([&answer](const RestRequest& r) -> RestAnswer {
        if (r.path() == "/api/v2/maintenance/log") return {200, answer};
        if (r.path() == "/api/v2/maintenance/log/") return jsonAnswer({{"collected", 2}});
        return {0, {}};
    });
    QVNetworkComFrwk f;
    open(f, persona);
    QByteArray data = "before";
    EXPECT_EQ(f.getMaintenanceProcess({{"kind", 1}}, nullptr, &data), 0u);
    EXPECT_EQ(data, "log-bytes");
    EXPECT_EQ(persona.peer().requestsTo("/api/v2/maintenance/log").at(0).query(),
              "account_id=acc&kind=1&local_id=u1");
    answer.clear();
    EXPECT_EQ(f.getMaintenanceProcess({}, nullptr, &data), 0u);
    EXPECT_EQ(data, "log-bytes");
    QVariantMap resp;
    EXPECT_EQ(f.postMaintenanceProcess({{"what", "all"}}, &resp, 7, {}), 0u);
    EXPECT_EQ(resp.value("collected"), 2);
    EXPECT_EQ(f.postMaintenanceProcess({{"power", "off"}}, &resp, 6, {}), qvrest::kUnknown); // persona: 404
    EXPECT_EQ(
        persona.peer().requestsTo("/api/v2/maintenance/device/power-control/").at(0).json().value("mode"),
        "change");
}

TEST_F(RestWatchLog, TheScannerHoldsItsLockForTheSessionAndCountsItsKeepAlives) {
    RestPersona persona;
    QVNetworkComFrwk f;
    open(f, persona);
    QVariantMap resp;
    const QVariantMap occupier{{"occupier_info", QVariantMap{{"application_type", 2}}}};
    EXPECT_EQ(f.postInitFunctionProcess(occupier, &resp, 0), 0u);
    EXPECT_TRUE(persona.state().locked);
    EXPECT_EQ(f.postInitFunctionProcess(occupier, &resp, 0), qvrest::kInvalidParameter) << "locked twice";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.postInitFunctionProcess({}, &resp, 2), 0u);
    EXPECT_EQ(persona.state().keepAlives, 3);
    EXPECT_EQ(f.postTermFunctionProcess(0, &resp, occupier), 0u);
    EXPECT_FALSE(persona.state().locked);
    // Deleting the session ends it on the scanner.
    EXPECT_EQ(f.stopAllProcess(), 0u);
    EXPECT_TRUE(persona.state().sessionId.isEmpty());
}

TEST_F(RestWatchLog, ACertificateOtherThanThePinnedOneFailsTheSessionUnsent) {
    RestPersona persona;
    const QString key = "REST-" + persona.address();
    ASSERT_TRUE(qvpcwifi::TlsPinStore::checkAndPin(key, QByteArray(32, 'x')));
    QVNetworkComFrwk f;
    QVariantMap resp;
    EXPECT_EQ(f.createSession(persona.address(), {{"timeout_minute", 1}}, &resp), qvrest::kUnknown);
    EXPECT_TRUE(persona.peer().requests().empty());
    EXPECT_EQ(persona.state().sessions, 0);

    // A scanner met for the first time is pinned, and the same certificate passes later.
    qvpcwifi::TlsPinStore::forget(key);
    EXPECT_EQ(f.createSession(persona.address(), {{"timeout_minute", 1}}, &resp), 0u);
    EXPECT_EQ(f.createSession(persona.address(), {{"timeout_minute", 1}}, &resp), 0u);
    EXPECT_EQ(persona.state().sessions, 2);
}

struct Callbacks {
    std::atomic<int> count{0};
    std::atomic<int> event{0};
    std::atomic<bool> onMain{false};
    static void record(void* d, int32_t event) {
        auto* c = static_cast<Callbacks*>(d);
        c->event = event;
        c->onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        ++c->count;
    }
};

TEST_F(RestWatchLog, TwoTimeOutsInARowStopTheRequestsAndCallBackOnceOnTheMainThread) {
    auto clock = std::make_shared<qv::ManualClock>();
    qv::Clock::setShared(clock);
    qvrest::setTimeoutScaleForTesting(0.05 * kSlowdown); // 60 s -> 3 s, hardware status 20 s -> 1 s
    RestPersona persona;
    // Time-out, a hardware-status time-out (never counted), time-out.
    persona.addFault({"/api/v2/device-info", {}, 1, 2, RestFault::Hold, 0, {}});
    persona.addFault({"/api/v2/device-info/hardware-status", {}, 1, 1, RestFault::Hold, 0, {}});
    QVNetworkComFrwk f;
    open(f, persona);
    Callbacks calls;
    f.setCallBackFunAndDelegate(&Callbacks::record, &calls);

    QVariantMap resp;
    EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), qvrest::kUnknown);
    EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 1), qvrest::kUnknown);
    EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), qvrest::kUnknown);
    const size_t sent = persona.peer().requests().size();
    EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), qvrest::kUnknown);
    EXPECT_EQ(persona.peer().requests().size(), sent) << "the third request went out";
    EXPECT_EQ(calls.count, 0);

    // The watch looks every 30 s on the clock and reports once, on the main thread.
    ASSERT_TRUE(clock->waitForWaiters(1, 5 * kSlowdown)) << "the watch never waited on the clock";
    clock->advance(30);
    ASSERT_TRUE(runEventsUntil([&] { return calls.count > 0; })) << "no server-error callback";
    EXPECT_EQ(calls.event, 1);
    EXPECT_TRUE(calls.onMain);
    clock->advance(60);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.count, 1);

    // A new session starts afresh.
    open(f, persona);
    EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), 0u);
    f.stopAllProcess();
    qv::Clock::setShared(nullptr);
}

TEST_F(RestWatchLog, AnAnswerBetweenTimeOutsResetsTheCountAndWithoutTheWatchNothingCounts) {
    auto clock = std::make_shared<qv::ManualClock>();
    qv::Clock::setShared(clock);
    qvrest::setTimeoutScaleForTesting(0.05 * kSlowdown);
    for (const bool watch : {true, false}) {
        RestPersona persona;
        persona.addFault({"/api/v2/device-info", {}, 1, 1, RestFault::Hold, 0, {}});
        persona.addFault({"/api/v2/device-info", {}, 3, 2, RestFault::Hold, 0, {}});
        QVNetworkComFrwk f;
        open(f, persona);
        Callbacks calls;
        if (watch) f.setCallBackFunAndDelegate(&Callbacks::record, &calls);
        QVariantMap resp;
        EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), qvrest::kUnknown); // time-out: 1
        EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), 0u);               // answer: 0
        EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), qvrest::kUnknown); // time-out: 1
        EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), qvrest::kUnknown); // time-out: 2
        const size_t sent = persona.peer().requests().size();
        EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), watch ? qvrest::kUnknown : 0u);
        EXPECT_EQ(persona.peer().requests().size(), watch ? sent : sent + 1) << "watch " << watch;
        f.stopAllProcess();
    }
    qv::Clock::setShared(nullptr);
}

TEST_F(RestWatchLog, TheAsynchronousPathRunsOneRequestAtATimeOffTheMainThreadWithoutTheToken) {
    RestPersona persona;
    QVNetworkDevice device(persona.address());
    device.sessionID = "tok";
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<QVariantMap, bool>> answers;
    auto handler = [&](const QVariantMap& r) {
        std::lock_guard l(m);
        answers.push_back({r, QThread::currentThread() == QCoreApplication::instance()->thread()});
        cv.notify_all();
    };
    EXPECT_EQ(device.requestAsync({"/api/v2/session/", "POST", {{"mode", "create"}}, qvrest::kJson}, handler),
              0u);
    EXPECT_EQ(device.requestAsync({"api/v2/device-info", "get", {}, qvrest::kQuery}, handler), 0u);
    EXPECT_EQ(device.requestAsync({QString(), "GET", {}, qvrest::kQuery}, handler), qvrest::kUnknown);
    EXPECT_EQ(device.requestAsync({"/x", QString(), {}, qvrest::kQuery}, handler), qvrest::kUnknown);
    {
        std::unique_lock l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::duration<double>(10 * kSlowdown), [&] {
            return answers.size() == 2;
        })) << "the queued requests were not answered";
    }
    EXPECT_EQ(answers[0].first.value(qvrest::ResponseData).toMap().value("session_id"), "sess-1");
    EXPECT_EQ(answers[1].first.value(qvrest::ResponseErrorCode).toUInt(), qvrest::kHttpStatusNotOK);
    EXPECT_FALSE(answers[0].second);
    const auto requests = persona.peer().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].target, "/api/v2/device-info");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[0].headers.count("authorization") + requests[1].headers.count("authorization"), 0u);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(RestWatchLog, TheLogBeginsWithTheSystemHeaderAndShowsNumbersAsHexLinesWithoutSecrets) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("restlog"));
    const QString path = dir + "/QVNetworkComFrwk.log";
    QVNetworkComFrwk::setLogInfo(path, 3, 10240);
    RestPersona persona;
    QVariantList inquiry;
    for (int i = 0; i < 20; ++i)
        inquiry << i;
    persona.setMore([&inquiry](const RestRequest& r) -> RestAnswer {
        if (r.path() == "/api/v2/device-info")
            return jsonAnswer(
                {{"inquiry", inquiry}, {"list", QVariantList{QVariantMap{{"codes", QVariantList{255, 1}}}}}});
        return {0, {}};
    });
    QVNetworkComFrwk f;
    open(f, persona, {{"password", "hunter2-secret"}});
    QVariantMap resp;
    ASSERT_EQ(f.getDeviceInfoProcess({}, &resp, 0), 0u);

    const QByteArray text = readAll(path);
    EXPECT_TRUE(text.startsWith("[Hardware Information]\nHost Name: PC\nModel Name: "))
        << text.left(200).constData();
    const qsizetype entry = text.indexOf("\n\n[");
    ASSERT_GT(entry, 0);
    EXPECT_TRUE(QRegularExpression(R"(^\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\] _Finest_ Request\nmethod: POST\n)")
                    .match(QString::fromUtf8(text.mid(entry + 2)))
                    .hasMatch())
        << text.mid(entry + 2, 200).constData();
    EXPECT_TRUE(text.contains("\"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \""));
    EXPECT_TRUE(text.contains("\"10 11 12 13 \""));
    EXPECT_TRUE(text.contains("\"FF 01 \"")) << "a dictionary inside an array is prepared too";
    EXPECT_TRUE(text.contains("Authorization: Bearer ********"));
    EXPECT_FALSE(text.contains("hunter2-secret"));
    EXPECT_FALSE(text.contains("sess-1"));
    EXPECT_EQ(text.count("[Hardware Information]"), 1);
}

TEST_F(RestWatchLog, LevelsKeepTheirTypesAndAFullFileIsRotatedBeforeTheNextLine) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("restlog"));
    const QString path = dir + "/QVNetworkComFrwk.log";
    QVNetworkComLogManager& log = QVNetworkComLogManager::sharedManager();

    // Level 1: warnings and errors only; no request or answer entries.
    QVNetworkComFrwk::setLogInfo(path, 1, 2048);
    RestPersona persona;
    QVNetworkComFrwk f;
    open(f, persona);
    EXPECT_FALSE(QFile::exists(path));
    log.addLog("an info line", 5);
    log.addLog("an error line", 7);
    QByteArray text = readAll(path);
    EXPECT_TRUE(text.contains("] _Error_ an error line\n"));
    EXPECT_FALSE(text.contains("info line"));
    EXPECT_FALSE(text.contains("Request"));
    QVNetworkComFrwk::setLogInfo(path, 0, 2048);
    log.addLog("off", 8);
    EXPECT_FALSE(readAll(path).contains("off"));

    // 2,048 KB: a file of exactly that size is renamed with its date before the next line, which
    // begins the new file without the header; one byte less is written on.
    struct Case {
        qint64 size;
        bool rotated;
    };
    for (const Case c : {Case{2097151, false}, Case{2097152, true}}) {
        for (const QString& name : QDir(dir).entryList(QDir::Files))
            QFile::remove(dir + "/" + name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(c.size, 'a'));
        }
        QVNetworkComFrwk::setLogInfo(path, 3, 2048);
        log.addLog("next line", 7);
        const QStringList rotated = QDir(dir).entryList({"QVNetworkComFrwk_*.log"}, QDir::Files);
        EXPECT_EQ(rotated.size(), c.rotated ? 1 : 0) << c.size;
        text = readAll(path);
        if (c.rotated) {
            EXPECT_TRUE(
                QRegularExpression(R"(^QVNetworkComFrwk_\d{14}\.log$)").match(rotated.value(0)).hasMatch());
            EXPECT_EQ(QFileInfo(dir + "/" + rotated.value(0)).size(), c.size);
            EXPECT_TRUE(text.startsWith("[")) << "no header after a rotation";
            EXPECT_TRUE(text.endsWith("] _Error_ next line\n"));
        } else {
            EXPECT_TRUE(text.startsWith(QByteArray(16, 'a')));
            EXPECT_TRUE(text.endsWith("] _Error_ next line\n"));
        }
    }
}

} // namespace
