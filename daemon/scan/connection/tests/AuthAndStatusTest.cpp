#include "AuthInfo.h"
#include "ScanStatusFile.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

#include <deque>
#include <thread>
#include <vector>

namespace qv::resident::connection::test {
namespace {

TEST(ScanStatusFile, ChangesKeepOtherKeysAndConcurrentWritersLoseNothing) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir("status")) + "/ScanStatus.plist";
    ScanStatusFile file(path);
    ASSERT_TRUE(file.update([](QVariantMap& d) { d.insert("OtherProgram", 7); }));
    const QVariantMap profile{
        {"ProfileID", "P1"}, {"Setting Name", "Receipts"}, {"Save Folder", "/srv/scans"}};
    ASSERT_TRUE(file.updateScanStatusPlist(1, profile));
    QVariantMap d = file.read();
    EXPECT_EQ(d.value("ScanStatus").toInt(), 1);
    EXPECT_EQ(d.value("OtherProgram").toInt(), 7);
    EXPECT_EQ(d.value("ScanProfile").toMap().value("ProfileName").toString(), "Receipts");
    ASSERT_TRUE(file.updateScanStatusPlist(0, profile));
    EXPECT_FALSE(file.read().contains("ScanProfile"));

    // Writers in four threads, each adding its own keys: every key arrives.
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&, w] {
            ScanStatusFile mine(path);
            for (int i = 0; i < 25; ++i)
                mine.update([&](QVariantMap& m) { m.insert(QString("w%1-%2").arg(w).arg(i), i); });
        });
    for (auto& t : writers)
        t.join();
    d = file.read();
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 25; ++i)
            EXPECT_TRUE(d.contains(QString("w%1-%2").arg(w).arg(i))) << w << " " << i;
}

TEST(AuthReplies, UsbRecordTamarackResultAndProofBuffer) {
    std::vector<uint8_t> record(auth::kUsbRecordBytes);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = uint8_t(i);
    const QString key = auth::keyFromUsbRecord(record.data(), record.size());
    EXPECT_EQ(key.size(), 88);
    EXPECT_EQ(QByteArray::fromBase64(key.toLatin1()),
              QByteArray(reinterpret_cast<const char*>(&record[20]), 64));
    EXPECT_TRUE(auth::keyFromUsbRecord(record.data(), 83).isEmpty());

    struct Row {
        QVariantMap reply;
        uint32_t code;
        uint32_t status; // written status, 99 = untouched
        const char* key;
    } rows[] = {
        {{}, auth::kResultFailed, 99, ""},
        {{{"auth_info", QVariantMap{}}}, auth::kResultFailed, 99, ""},
        {{{"auth_info", QVariantMap{{"status", 4097}}}}, auth::kStillGenerating, 4097, ""},
        {{{"auth_info", QVariantMap{{"status", 0}, {"data", "S0VZ"}}}}, 0, 0, "S0VZ"},
        {{{"auth_info", QVariantMap{{"status", 5}}}}, auth::kResultFailed, 5, ""},
    };
    for (const Row& r : rows) {
        uint32_t status = 99;
        QString k;
        EXPECT_EQ(auth::parseTamarackResult(r.reply, &status, &k), r.code);
        EXPECT_EQ(status, r.status);
        EXPECT_EQ(k, QString(r.key));
    }

    uint8_t buffer[auth::kKeyBytes];
    // A longer key is cut at 64 bytes; a shorter one is zero-filled.
    ASSERT_TRUE(auth::proofBufferFromKey(QString::fromLatin1(QByteArray(100, 'x').toBase64()), buffer));
    EXPECT_EQ(buffer[63], 'x');
    ASSERT_TRUE(auth::proofBufferFromKey(QString::fromLatin1(QByteArray("ab").toBase64()), buffer));
    EXPECT_EQ(buffer[1], 'b');
    EXPECT_EQ(buffer[2], 0);
    EXPECT_FALSE(auth::proofBufferFromKey("not*base64", buffer));
}

TEST(AuthKeys, KeptInTheKeyringAndMovedOutOfTheOlderFile) {
    qv::keychain::InMemoryStore keyring;
    const QString legacy = QString::fromStdString(qv::testing::makeTempDir("keys")) + "/DeviceAuthCode.plist";
    ASSERT_TRUE(qv::plist::writePlist(legacy, QVariantMap{{"SN1", "a2V5MQ=="}}, qv::plist::Format::Xml));
    AuthKeyStore keys(&keyring, legacy);
    EXPECT_EQ(keys.key("SN1"), "a2V5MQ==");
    EXPECT_FALSE(QFile::exists(legacy));
    EXPECT_TRUE(keys.setKey("SN2", "a2V5Mg=="));
    EXPECT_EQ(keys.key("SN2"), "a2V5Mg==");
    EXPECT_TRUE(keys.remove("SN2"));
    EXPECT_TRUE(keys.key("SN2").isEmpty());

    // A keyring that refuses keeps the older file, so nothing is lost.
    qv::keychain::InMemoryStore locked;
    locked.failWith(qv::keychain::kAuthorizationDenied);
    ASSERT_TRUE(qv::plist::writePlist(legacy, QVariantMap{{"SN3", "a2V5Mw=="}}, qv::plist::Format::Xml));
    AuthKeyStore refused(&locked, legacy);
    EXPECT_TRUE(refused.key("SN3").isEmpty());
    EXPECT_TRUE(QFile::exists(legacy));
}

// A scanner that answers the admission from a script.
class ScriptedScanner : public AuthDevice {
public:
    uint32_t startAnswer = 0;
    std::deque<std::pair<uint32_t, uint32_t>> results; // (answer, state); the last one repeats
    QString key = "S0VZ";
    std::atomic<int> cancels{0}, polls{0};
    uint32_t generate(QString* challenge) override {
        *challenge = "C0FFEE";
        return startAnswer;
    }
    uint32_t result(uint32_t* state, QString* k, const QString&) override {
        ++polls;
        const auto r = results.front();
        if (results.size() > 1) results.pop_front();
        *state = r.second;
        if (r.first == 0) *k = key;
        return r.first;
    }
    uint32_t cancel(const QString&) override { return ++cancels, 0; }
};

TEST(AuthAdmission, Outcomes) {
    struct Row {
        const char* product;
        uint32_t start;
        std::deque<std::pair<uint32_t, uint32_t>> results;
        int outcome;
        int cancels;
        bool fullWait;
    } rows[] = {
        {"Quvindra Plover ", 0, {{22, 0}, {22, 0}, {0, 0}}, QVAuthInfoRequest::kAdmitted, 0, false},
        {"Quvindra Plover ", 0, {{22, 0}}, QVAuthInfoRequest::kNotAdmitted, 1, true},
        {"Quvindra Plover ", 0, {{22, 1}}, QVAuthInfoRequest::kNotAdmitted, 0, true},
        {"Quvindra Harrier", auth::kStartRefused, {{0, 0}}, QVAuthInfoRequest::kNotAllowed, 0, false},
        {"Quvindra Plover ", 21, {{0, 0}}, QVAuthInfoRequest::kNotAllowed, 0, false},
        {"Quvindra Plover ", 7, {{0, 0}}, QVAuthInfoRequest::kFailed, 0, false},
        {"Quvindra Harrier",
         0,
         {{auth::kStillGenerating, 0}, {32, 0}},
         QVAuthInfoRequest::kNotAdmitted,
         1,
         false},
        {"Quvindra Plover ", 0, {{16, 0}}, QVAuthInfoRequest::kNotAdmitted, 0, false},
        {"Quvindra Harrier", 0, {{9, 0}}, QVAuthInfoRequest::kFailed, 0, false},
        // Neither: polled for the whole wait whatever it answers.
        {"Quvindra Robin  ", 0, {{0, 0}}, QVAuthInfoRequest::kNotAdmitted, 1, true},
    };
    int i = 0;
    for (Row& r : rows) {
        qv::ManualClock clock;
        qv::keychain::InMemoryStore keyring;
        AuthKeyStore keys(&keyring, "/nonexistent/keys.plist");
        ScriptedScanner scanner;
        scanner.startAnswer = r.start;
        scanner.results = r.results;
        QVAuthInfoRequest request(scanner, keys, &clock);
        const double begin = clock.now();
        std::atomic<bool> cancelled{false};
        EXPECT_EQ(request.admit("SN", r.product, cancelled), r.outcome) << "row " << i;
        EXPECT_EQ(scanner.cancels.load(), r.cancels) << "row " << i;
        EXPECT_EQ(clock.now() - begin >= QVAuthInfoRequest::kAdmissionWaitSeconds, r.fullWait) << "row " << i;
        EXPECT_EQ(!keys.key("SN").isEmpty(), r.outcome == QVAuthInfoRequest::kAdmitted) << "row " << i;
        ++i;
    }
}

TEST(AuthAdmission, ACancelledRequestSendsNothingAndWithdrawsItsChallenge) {
    qv::keychain::InMemoryStore keyring;
    AuthKeyStore keys(&keyring, "/nonexistent/keys.plist");
    ScriptedScanner scanner;
    scanner.results = {{22, 0}};
    // The system clock: the request polls every 100 ms until it is cancelled.
    QVAuthInfoRequest request(scanner, keys);
    std::atomic<int> replies{0};
    request.start("SN", "Quvindra Plover ", [&](int) { ++replies; });
    while (scanner.polls == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    request.cancel();
    EXPECT_FALSE(request.running());
    EXPECT_EQ(replies.load(), 0);
    EXPECT_EQ(scanner.cancels.load(), 1);
}

} // namespace
} // namespace qv::resident::connection::test
