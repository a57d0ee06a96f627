/*
 * Exercises the exchange of JSON documents and binary data between the driver and an application
 * on a simulated touch panel. A post is split into chunks that the panel records, and a request is
 * answered by a responder the test installs beforehand, whose reply the driver collects piece by
 * piece. Around these two paths the tests check busy retries, error replies, the documents built
 * for each mode, and the zip archive that carries scan profiles. SetUp opens the scanner for each
 * test, and its session id, ABCDEF0123, turns up in several of the documents.
 */
#include "FalconFixture.h"

#include "qv/Paths.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <zip.h>

using namespace qv;
using namespace qv::device;
using namespace qv::device::devtest;
using namespace qv::scannersim;

namespace {

struct FalconAppFunc : FalconFixture {
    void SetUp() override { openAs(kHarrier); }
    static std::vector<uint8_t> json(const QVariantMap& m) {
        const QByteArray b = QJsonDocument(QJsonObject::fromVariantMap(m)).toJson(QJsonDocument::Compact);
        return std::vector<uint8_t>(b.begin(), b.end());
    }
    // Bytes that are not JSON give an empty map, so a wrong message shows up as a failed
    // comparison in the test.
    static QVariantMap parse(const std::vector<uint8_t>& v) {
        return QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size())))
            .object()
            .toVariantMap();
    }
};

// Files the profile zip left in the runtime folder.
QStringList workLeftovers() {
    // Matches folders as well as files, so a work folder left behind is found even when it is
    // empty.
    return QDir(QString::fromStdString(qv::paths::runtimeDir())).entryList({"profilezip*"}, QDir::AllEntries);
}

// A zip archive with the given entries (name, size of zeros).
QByteArray makeZip(const std::vector<std::pair<std::string, QByteArray>>& entries) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("t.zip").toStdString();
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_EXCL, &err);
    for (const auto& [name, bytes] : entries) {
        // The final 0 leaves the buffer with the caller. libzip reads it when the archive is
        // closed, so the entries must stay alive and unchanged until then.
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(z, name.c_str(), s, 0);
    }
    // The archive is written to disk at this point; reading the file any earlier would find
    // nothing.
    zip_close(z);
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST_F(FalconAppFunc, PostedPartsAreChunkedWithTheirOffsetsAndTotals) {
    const std::vector<uint8_t> data(10000, 'j');
    QByteArray reply;
    ASSERT_EQ(dev->doPostExecAppFunc(7, data.data(), 10000, &reply, 1, 0, 200000), QV_OK);
    auto chunks = panel->appPostChunks();
    ASSERT_EQ(chunks.size(), 3u);
    // A chunk is 4096 bytes with its 40-byte header, which leaves 4056 for data: 10000 = 4056 +
    // 4056 + 1888. The command's three-byte length covers header and data, so the last one says
    // 1928.
    const uint32_t offsets[] = {0, 4056, 8112}, lengths[] = {4056, 4056, 1888};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chunks[i].offset, offsets[i]);
        EXPECT_EQ(chunks[i].length, lengths[i]);
        EXPECT_EQ(chunks[i].total, 10000u);
        EXPECT_EQ(chunks[i].kind, 1);
    }
    EXPECT_EQ(panel->lastAppMessage(), data);
    EXPECT_EQ(lastCdb(0x1D)[2] << 16 | lastCdb(0x1D)[3] << 8 | lastCdb(0x1D)[4], 1888 + 40);

    const std::vector<uint8_t> binary(100, 'b');
    // A second part is posted with a starting offset. The total it announces is offset plus
    // length, 300 + 100 = 400, so the panel can place it after the first part.
    ASSERT_EQ(dev->doPostExecAppFunc(7, binary.data(), 100, &reply, 2, 300, 200000), QV_OK);
    const auto last = panel->appPostChunks().back();
    EXPECT_EQ(panel->appPostChunks().size(), 4u);
    EXPECT_EQ(last.total, 400u);
    EXPECT_EQ(last.offset, 300u);
    EXPECT_EQ(last.length, 100u);
    EXPECT_EQ(last.kind, 2);

    // A post without data still sends one chunk of length zero; skipping it would mean the
    // function is never called.
    ASSERT_EQ(dev->doPostExecAppFunc(7, nullptr, 0, &reply, 1, 0, 200000), QV_OK);
    EXPECT_EQ(panel->appPostChunks().size(), 5u);
    EXPECT_EQ(panel->appPostChunks().back().length, 0u);
}

// The wait passed in also selects the number of attempts: 7 at 500000 microseconds, 8 at 3000000
// and 10 at 200000. The driver sleeps after each busy answer, the last included, so the total is
// attempts times wait, for example 7 * 500000.
TEST_F(FalconAppFunc, BusySchedulesOfAPost) {
    struct Row {
        uint32_t wait;
        int asks;
        uint64_t slept;
    } rows[] = {{500000, 7, 7 * 500000}, {3000000, 8, 8 * 3000000ull}, {200000, 10, 10 * 200000}};
    for (const Row& r : rows) {
        panel->setBusyReplies(-1);
        // The panel's counter and the clock run on through the rows, so each row compares
        // differences.
        const int before = panel->busyAnswers();
        const uint64_t slept = clock.sleptMicros();
        QByteArray reply;
        EXPECT_EQ(dev->doPostExecAppFunc(2, nullptr, 0, &reply, 1, 0, r.wait), QV_ERR_BUSY_EXCEEDED);
        EXPECT_EQ(panel->busyAnswers() - before, r.asks) << r.wait;
        EXPECT_EQ(clock.sleptMicros() - slept, r.slept) << r.wait;
    }
}

TEST_F(FalconAppFunc, RequestedRepliesAreCollectedInChunks) {
    std::vector<uint8_t> answer(9000);
    for (size_t i = 0; i < answer.size(); ++i)
        answer[i] = uint8_t(i * 13);
    panel->setAppGetResponder([&](uint32_t, const std::vector<uint8_t>&) {
        return TouchPanelSim::AppReply{0, answer};
    });
    const std::vector<uint8_t> request = json({{"system", "parsed"}});
    QByteArray reply;
    ASSERT_EQ(dev->doGetExecAppFunc(0, request.data(), uint32_t(request.size()), &reply, 1), QV_OK);
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.end()), answer);
    const auto asks = panel->appGetAsks();
    ASSERT_EQ(asks.size(), 3u);
    EXPECT_EQ(asks[0].received, 0u);
    EXPECT_EQ(asks[1].received, 4076u);
    EXPECT_EQ(asks[2].received, 8152u);
    EXPECT_EQ(asks[0].allocation, 4096u);
    // A reply block has a 20-byte header, so 4096 bytes bring 4076 of data. After two of them 9000
    // - 8152 = 848 remain, and the last request is cut down to that plus the header.
    EXPECT_EQ(asks[2].allocation, 848u + 20u);
    EXPECT_EQ(panel->lastAppRequest(), request);
}

TEST_F(FalconAppFunc, ShortBlocksNotReadyAndErrorReplies) {
    // Starts with content, so that the empty reply further down shows the driver cleared it.
    QByteArray reply = "x";
    panel->setShortAppReply();
    EXPECT_EQ(dev->doGetExecAppFunc(0, nullptr, 0, &reply, 1), uint32_t(QV_ERR_READ_DATA));

    // A panel that is not ready ends in the same code as one that stays busy. It is switched back
    // below so that the error replies get through.
    panel->setNotReady(true);
    EXPECT_EQ(dev->doGetExecAppFunc(0, nullptr, 0, &reply, 1), QV_ERR_BUSY_EXCEEDED);
    EXPECT_TRUE(reply.isEmpty());
    panel->setNotReady(false);

    // An error reply still reaches the caller, and its error_code becomes the answer.
    const std::vector<uint8_t> err = json({{"error_code", 2}, {"detail", "no profiles here"}});
    panel->setAppGetResponder([&](uint32_t, const std::vector<uint8_t>&) {
        return TouchPanelSim::AppReply{0x22, err};
    });
    EXPECT_EQ(dev->doGetExecAppFunc(6, nullptr, 0, &reply, 1), uint32_t(QV_ERR_READ_DATA));
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.end()), err);
    QByteArray text;
    QVariantMap info;
    // The same error reply that fails the plain request counts as success here: having no profiles
    // is a valid state, and the caller gets an empty document.
    ASSERT_EQ(dev->DoGetProfileInfoForTamarack(&text, 1, &info), QV_OK) << "no profiles in the scanner";
    EXPECT_EQ(QJsonDocument::fromJson(text).object().size(), 0);
}

TEST_F(FalconAppFunc, PostingModesBuildTheirDocuments) {
    QVariantMap reply;
    // No parameters are passed in, so the target and the session id checked below were added by
    // the driver. Mode 0x1002 goes out under function code 4.
    ASSERT_EQ(dev->postExecAppProcessForTamarack(0x1002, {}, &reply, 1, 0), QV_OK);
    EXPECT_EQ(panel->appPostChunks().back().code, 4u);
    const QVariantMap doc = parse(panel->lastAppMessage());
    EXPECT_EQ(doc.value("mode").toString(), "keep_alive");
    const QVariantMap p = doc.value("parameters").toMap();
    EXPECT_EQ(p.value("target").toString(), "device_resource");
    EXPECT_EQ(p.value("connector_id").toMap().value("local_id").toString(), "ABCDEF0123");

    const size_t before = cdbCount();
    // An unknown mode is turned down before a command is sent, as the unchanged command count
    // shows.
    EXPECT_EQ(dev->postExecAppProcessForTamarack(0x4000, {}, &reply, 1, 0), uint32_t(QV_ERR_GENERAL));
    EXPECT_EQ(cdbCount(), before);

    panel->setAppPostResponder([&](uint32_t, const std::vector<uint8_t>&) {
        return TouchPanelSim::AppReply{0x30, json({{"error_code", 77}})};
    });
    // The error_code inside the reply document is returned as it is, not folded into one of the
    // driver's own codes.
    EXPECT_EQ(dev->postExecAppProcessForTamarack(5, {}, &reply, 1, 0), 77u);
}

// Two loops are nested: the whole post is repeated, and each post has its own busy attempts. The
// ntp check makes 4 posts of 8 attempts, 32 in all; the qcloud check makes 15 posts of 10 and
// brings the running count to 182.
TEST_F(FalconAppFunc, ServerChecksRetryByTheirBusyWait) {
    panel->setBusyReplies(-1);
    QVariantMap reply;
    EXPECT_EQ(dev->postExecAppProcessForTamarack(0x100005, {{"target", "ntp"}}, &reply, 1, 0),
              QV_ERR_BUSY_EXCEEDED);
    EXPECT_EQ(panel->busyAnswers(), 4 * 8);
    EXPECT_EQ(dev->postExecAppProcessForTamarack(0x100005, {{"target", "qcloud"}}, &reply, 1, 0),
              QV_ERR_BUSY_EXCEEDED);
    EXPECT_EQ(panel->busyAnswers(), 4 * 8 + 15 * 10);
}

TEST_F(FalconAppFunc, RequestsKeepAReplyThatIsNotJsonAsData) {
    panel->setAppGetResponder([](uint32_t, const std::vector<uint8_t>&) {
        return TouchPanelSim::AppReply{0, {0x89, 'P', 'N', 'G'}};
    });
    QVariantMap reply;
    ASSERT_EQ(dev->getExecAppProcessForTamarack(9, {}, &reply), QV_OK);
    // The hex escape stops at the P, which is no hex digit, so this is the byte 0x89 followed by
    // PNG. The call succeeds and the caller finds the raw bytes under this one key.
    EXPECT_EQ(reply.value("BinaryData").toByteArray(), QByteArray("\x89PNG"));
}

TEST_F(FalconAppFunc, SettingsFromTheirReplyDocuments) {
    QVariantMap answer{
        {"system", QVariantMap{{"base_conf", QVariantMap{{"nw_usage_mode", 0}, {"wifi_mode_device", 1}}}}}};
    // The responder holds answer by reference, so assigning a new document to it further down
    // changes the next reply without installing another responder.
    panel->setAppGetResponder([&](uint32_t, const std::vector<uint8_t>&) {
        return TouchPanelSim::AppReply{0, json(answer)};
    });
    int64_t mode = 0;
    ASSERT_EQ(dev->getWifiModeForTamarack(&mode), QV_OK);
    // The result is worked out from two fields of the reply: usage mode 0 together with device
    // mode 1 gives 3.
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(parse(panel->lastAppRequest()).value("system").toString(), "base_conf");

    answer = {{"network",
               QVariantMap{
                   {"wlan", QVariantMap{{"profile", QVariantList{QVariantMap{{"ssid", "Lab"}, {"auth", ""}}}},
                                        {"status", QVariantMap{{"ap_connection_status", "connected"}}},
                                        {"interface", QVariantMap{{"ipv4_addr", "10.1.1.1"}}}}}}}};
    QVariantMap d;
    ASSERT_EQ(dev->getDeviceDetailInfoForTamarack(&d), QV_OK);
    const QVariantMap ap = d.value(falconkeys::WiFiAPInfo).toMap();
    EXPECT_EQ(ap.value(falconkeys::WiFiSSID).toString(), "Lab");
    // The reply has an empty auth string. The driver leaves the key out in that case, so callers
    // must test for its presence.
    EXPECT_FALSE(ap.contains(falconkeys::WiFiAuthType));
    EXPECT_EQ(ap.value(falconkeys::WiFiAPConnectStatus).toInt(), 0);
    EXPECT_EQ(ap.value(falconkeys::WiFiIPv4Info).toString(), "10.1.1.1");
}

TEST_F(FalconAppFunc, ProfileZipRoundTripsAndLeavesNoFiles) {
    const QVariantMap profiles{{"profiles", QVariantList{QVariantMap{{"name", "Receipts"}, {"dpi", 300}}}}};
    const QVariantMap info{{"revision", 4}};
    const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(profiles)).toJson();
    QVariantMap reply;
    ASSERT_EQ(dev->DoSetProfileInfoForTamarack(text, 0x1001, &reply, info, {}), QV_OK);
    const auto chunks = panel->appPostChunks();
    ASSERT_GE(chunks.size(), 2u);
    // Taking the first chunk as the whole JSON part works because this document fits into one
    // chunk. The zip then starts at exactly this offset in the joined message.
    const uint32_t jsonSize = chunks.front().length;
    EXPECT_EQ(chunks.back().kind, 2);
    EXPECT_EQ(chunks.back().offset, jsonSize);
    const std::vector<uint8_t> message = panel->lastAppMessage();
    EXPECT_EQ(
        parse(std::vector<uint8_t>(message.begin(), message.begin() + jsonSize)).value("mode").toString(),
        "apply");
    const QByteArray zip(reinterpret_cast<const char*>(message.data()) + jsonSize,
                         int(message.size() - jsonSize));
    EXPECT_TRUE(workLeftovers().isEmpty());

    // The scanner answers the read with the same archive.
    panel->setAppGetResponder([&](uint32_t, const std::vector<uint8_t>&) {
        return TouchPanelSim::AppReply{0, {zip.begin(), zip.end()}};
    });
    QByteArray back;
    // Filled beforehand to show that the read adds to the caller's map: the old entry must survive
    // next to the revision from the archive.
    QVariantMap gotInfo{{"kept", true}};
    ASSERT_EQ(dev->DoGetProfileInfoForTamarack(&back, 1, &gotInfo), QV_OK);
    EXPECT_EQ(QJsonDocument::fromJson(back).object().toVariantMap(), profiles);
    EXPECT_EQ(gotInfo.value("revision").toInt(), 4);
    EXPECT_TRUE(gotInfo.value("kept").toBool());
    EXPECT_EQ(parse(panel->lastAppRequest()).value("local_id").toString(), "ABCDEF0123");
    EXPECT_TRUE(workLeftovers().isEmpty());
}

TEST_F(FalconAppFunc, ProfileZipRefusesEscapingOrOversizedEntriesAndWritesNothing) {
    const QByteArray ok = R"({"a":1})";
    // One archive for each refused case: a parent path, an absolute path, a subfolder, and an
    // entry one byte over the limit. The first also holds a good profile, so a single bad entry
    // has to reject the whole archive.
    const std::vector<std::vector<std::pair<std::string, QByteArray>>> bad = {
        {{"profile.json", ok}, {"../escape.json", ok}},
        {{"/abs.json", ok}},
        {{"dir/profile.json", ok}},
        {{"profile.json", QByteArray(int(QVDevCtlFalcon::kMaxZipEntry) + 1, ' ')}},
    };
    for (const auto& entries : bad) {
        QVariantMap profile, info;
        // Both flags start as true, so finding hasProfile false means the failing call reset it.
        bool hasProfile = true, hasInfo = true;
        EXPECT_EQ(QVDevCtlFalcon::ConvertZipDataToProfileData(makeZip(entries), &profile, &info, &hasProfile,
                                                              &hasInfo),
                  uint32_t(QV_ERR_GENERAL))
            << entries.back().first;
        EXPECT_FALSE(hasProfile);
        EXPECT_TRUE(profile.isEmpty());
        EXPECT_TRUE(workLeftovers().isEmpty());
    }
    // The work folder lies in the runtime folder, so the parent path in the first archive would
    // have put its file here.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(qv::paths::runtimeDir()) + "/escape.json"));
}

TEST_F(FalconAppFunc, EmptyProfileTextPostsOnlyTheJsonPartAnnouncingOneMore) {
    QVariantMap reply;
    ASSERT_EQ(dev->DoSetProfileInfoForTamarack({}, 0x1001, &reply, {}, {}), QV_OK);
    ASSERT_EQ(panel->appPostChunks().size(), 1u);
    const auto c = panel->appPostChunks().front();
    EXPECT_EQ(c.kind, 1);
    // With no archive to follow, the announced total is still one more than what is sent: a
    // document of 200 bytes would announce 201.
    EXPECT_EQ(c.total, c.length + 1);
}

TEST_F(FalconAppFunc, ReleasingTheScannerEndsItsSession) {
    ASSERT_EQ(dev->ReleaseDevice(), QV_OK);
    // Stops the test when nothing was posted, since back() on an empty list is undefined.
    ASSERT_FALSE(panel->appPostChunks().empty());
    // The closing message must go out while the scanner can still be reached, so the release has
    // to post it before giving up the connection.
    EXPECT_EQ(panel->appPostChunks().back().code, 32u);
    const QVariantMap doc = parse(panel->lastAppMessage());
    EXPECT_EQ(doc.value("mode").toString(), "delete");
    EXPECT_EQ(doc.value("parameters").toMap().value("local_id").toString(), "ABCDEF0123");
}
