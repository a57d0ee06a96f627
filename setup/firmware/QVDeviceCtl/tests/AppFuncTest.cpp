// The Harrier's application functions over USB (chunked JSON reads and posts, busy and not-ready
// replies, error data) and its USB keep-alive on the test clock.

#include "RavenFixture.h"

#include "qv/firmware/FirmCommon.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

using namespace qv;
using namespace qv::device;
using namespace qv::firmware;
using namespace qv::scannersim;

namespace {

struct AppFunc : fwtest::Raven {
    void openHarrier() { open(config(0x031A, "Quvindra Harrier"), 51); }
    // The application-function parameter lists that arrived, in order.
    std::vector<std::vector<uint8_t>> appRequests() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& r : flash->received())
            if (r.params.size() >= 16 && std::memcmp(r.params.data(), "EXEC APP FUNC   ", 16) == 0)
                out.push_back(r.params);
        return out;
    }
    std::vector<std::vector<uint8_t>> receiveCdbs() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& c : sim->cdbs())
            if (c[0] == 0x1C) out.emplace_back(c.begin(), c.begin() + 6);
        return out;
    }
    static uint32_t be32(const std::vector<uint8_t>& v, size_t at) {
        return uint32_t(v[at]) << 24 | uint32_t(v[at + 1]) << 16 | uint32_t(v[at + 2]) << 8 | v[at + 3];
    }
};

} // namespace

TEST_F(AppFunc, LongReplyInChunks) {
    openHarrier();
    std::vector<uint8_t> big(10000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t('a' + i % 26);
    flash->setAppReply(20, big);
    const std::string request = R"({"target":"wizard_status"})";
    std::vector<uint8_t> reply;
    const size_t before = sim->cdbs().size();
    ASSERT_EQ(dev->doGetExecAppFunc(20, reinterpret_cast<const uint8_t*>(request.data()),
                                    uint32_t(request.size()), &reply, 1),
              QV_OK);
    EXPECT_EQ(reply, big);
    const auto requests = appRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(be32(requests[0], 24), 0u);
    EXPECT_EQ(be32(requests[1], 24), 4076u);
    EXPECT_EQ(be32(requests[2], 24), 8152u);
    for (const auto& r : requests) {
        EXPECT_EQ(be32(r, 16), 20u);
        EXPECT_EQ(be32(r, 20), request.size());
        EXPECT_EQ(r[36], 1);
        EXPECT_EQ(std::string(r.begin() + 40, r.end()), request);
    }
    std::vector<std::vector<uint8_t>> receives;
    const auto all = sim->cdbs();
    for (size_t i = before; i < all.size(); ++i)
        if (all[i][0] == 0x1C) receives.emplace_back(all[i].begin(), all[i].begin() + 6);
    ASSERT_EQ(receives.size(), 3u);
    const uint32_t asked[] = {20 + 4076, 20 + 4076, 20 + 1848};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(uint32_t(receives[i][2] << 16 | receives[i][3] << 8 | receives[i][4]), asked[i]) << i;
}

TEST_F(AppFunc, RepliesThatFail) {
    openHarrier();
    std::vector<uint8_t> reply;
    // Shorter than the reply header.
    flash->setAppReply(20, {'{', '}'});
    flash->replaceNextReply(std::vector<uint8_t>(19, 0));
    EXPECT_EQ(dev->doGetExecAppFunc(20, nullptr, 0, &reply, 1), QV_ERR_READ_DATA);
    EXPECT_TRUE(reply.empty());
    // An error with its text: handed back for the caller to read.
    const std::string error =
        R"({"error_code": 1234, "message": "the scanner is in another mode of its own"})";
    flash->setAppReply(20, std::vector<uint8_t>(error.begin(), error.end()), 0x02);
    EXPECT_EQ(dev->doGetExecAppFunc(20, nullptr, 0, &reply, 1), QV_ERR_READ_DATA);
    EXPECT_EQ(std::string(reply.begin(), reply.end()), error);
    QByteArray text;
    EXPECT_EQ(dev->DoGetProfileInfoForTamarack(&text, 10), 1234u);
    // Busy ten times within one exchange: not ready, after 15 seconds on the clock; the process
    // function then tries again and gets the reply.
    const std::string good = R"({"wizard_status": 1})";
    flash->setAppReply(20, std::vector<uint8_t>(good.begin(), good.end()));
    flash->setAppBusy(10);
    const uint64_t before = clock.sleptMicros();
    EXPECT_EQ(dev->doGetExecAppFunc(20, nullptr, 0, &reply, 1), kErrNotReadyReply);
    EXPECT_GE(clock.sleptMicros() - before, 15ull * 1000 * 1000);
    flash->setAppBusy(12);
    QVariantMap request, answer;
    ASSERT_EQ(dev->getExecAppProcessForTamarack(10, &request, &answer, 1), QV_OK);
    EXPECT_EQ(request.value(QStringLiteral("target")).toString(), QStringLiteral("wizard_status"));
    EXPECT_EQ(answer.value(QStringLiteral("wizard_status")).toInt(), 1);
    ASSERT_EQ(dev->DoGetProfileInfoForTamarack(&text, 10), QV_OK);
    EXPECT_EQ(QJsonDocument::fromJson(text).object().value(QStringLiteral("wizard_status")).toInt(), 1);
}

TEST_F(AppFunc, PostsInChunks) {
    openHarrier();
    std::vector<uint8_t> body(5000);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = uint8_t(i);
    std::vector<uint8_t> reply;
    ASSERT_EQ(dev->doPostExecAppFunc(21, body.data(), uint32_t(body.size()), &reply, 1, 0), QV_OK);
    const auto requests = appRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(be32(requests[0], 20), 5000u);
    EXPECT_EQ(be32(requests[1], 20), 5000u);
    EXPECT_EQ(be32(requests[0], 24), 0u);
    EXPECT_EQ(be32(requests[1], 24), 4056u);
    EXPECT_EQ(be32(requests[0], 28), 4056u);
    EXPECT_EQ(be32(requests[1], 28), 944u);
    EXPECT_EQ(flash->postedBody(), body);

    QVariantMap answer;
    const size_t sent = flash->received().size();
    EXPECT_EQ(dev->postExecAppProcessForTamarack(10, {}, &answer, 1, 0), kFirmErrGeneral);
    EXPECT_EQ(flash->received().size(), sent);
    ASSERT_EQ(dev->postExecAppProcessForTamarack(4106,
                                                 {{QStringLiteral("target"), QStringLiteral("wizard_status")},
                                                  {QStringLiteral("detail"), 0}},
                                                 &answer, 1, 0),
              QV_OK);
    const QJsonObject posted =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(flash->postedBody().data()),
                                           qsizetype(flash->postedBody().size())))
            .object();
    EXPECT_EQ(posted.value(QStringLiteral("mode")).toString(), QStringLiteral("apply"));
    EXPECT_EQ(
        posted.value(QStringLiteral("parameters")).toObject().value(QStringLiteral("target")).toString(),
        QStringLiteral("wizard_status"));
}

// The keep-alive reads the hardware status about five seconds after the start and then every ten,
// on the test clock, while the device is open; the release stops it.
TEST_F(AppFunc, KeepAliveReadsOnTheClock) {
    plug(config(0x031A, "Quvindra Harrier"), 51);
    ASSERT_EQ(dev->CreateDevice(), QV_OK);
    EXPECT_TRUE(dev->keepAliveRunning());
    const uint64_t start = clock.nowMicros();
    auto statusReads = [&] {
        size_t n = 0;
        for (const auto& c : sim->cdbs())
            n += c[0] == 0xC2;
        return n;
    };
    const size_t opening = statusReads();
    std::vector<uint64_t> readAt;
    for (int step = 0; step < 260 && readAt.size() < 3; ++step) {
        ASSERT_TRUE(clock.waitForWaiters(1, 10)) << "the keep-alive did not wait for its next tick";
        clock.advanceMicros(100 * 1000);
        if (statusReads() - opening > readAt.size()) readAt.push_back(clock.nowMicros() - start);
        // The tick after the wait has to have run before the next count.
        ASSERT_TRUE(clock.waitForWaiters(1, 10)) << "the keep-alive did not come back to its wait";
        if (statusReads() - opening > readAt.size()) readAt.push_back(clock.nowMicros() - start);
    }
    ASSERT_EQ(readAt.size(), 3u);
    EXPECT_NEAR(double(readAt[0]), 4.9e6, 0.21e6);
    EXPECT_NEAR(double(readAt[1] - readAt[0]), 10e6, 0.21e6);
    EXPECT_NEAR(double(readAt[2] - readAt[1]), 10e6, 0.21e6);
    ASSERT_EQ(dev->ReleaseDevice(), QV_OK);
    EXPECT_FALSE(dev->keepAliveRunning());
}
