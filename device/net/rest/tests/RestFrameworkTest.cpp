// The REST framework against a scripted HTTPS peer: session and bearer token, request forms,
// error bodies, raw answers and multipart bodies.
#include "QVNetworkComFrwk/QVNetworkComFrwk.h"

#include "qv/netsim/RestPersona.h"

#include <gtest/gtest.h>

using qv::netsim::jsonAnswer;
using qv::netsim::RestAnswer;
using qv::netsim::RestPeer;
using qv::netsim::RestRequest;

namespace {

class RestFramework : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qv::netsim::ensureCoreApplication(); }

    // A scanner that opens sessions with the id "tok-1" and answers the rest from `more`.
    static RestPeer::Script scanner(RestPeer::Script more) {
        return [more](const RestRequest& r) -> RestAnswer {
            if (r.path() == "/api/v2/session/" && r.json().value("mode") == "create")
                return jsonAnswer({{"session_id", "tok-1"}});
            if (r.path() == "/api/v2/session/") return jsonAnswer({});
            return more ? more(r) : RestAnswer{404, {}};
        };
    }
    void open(QVNetworkComFrwk& f, RestPeer& peer, bool withConnector = true) {
        QVariantMap resp;
        const QVariantMap req{{"timeout_minute", 481},
                              {"access_mode", 0},
                              {"scanner_code", "abc"},
                              {"connector_id", QVariantMap{{"local_id", "u1"}, {"account_id", ""}}}};
        ASSERT_EQ(f.createSession(peer.address(), req, &resp), 0u);
        if (withConnector) f.setConnectorID({{"local_id", "u1"}, {"account_id", "acc"}});
    }
};

TEST_F(RestFramework, SessionCarriesCheckedParametersAndLaterRequestsTheBearerToken) {
    RestPeer peer(scanner([](const RestRequest&) {
        return jsonAnswer({{"parsed", QVariantMap{{"x", 1}}}});
    }));
    QVNetworkComFrwk f;
    open(f, peer);
    const auto create = peer.requestsTo("/api/v2/session/");
    ASSERT_EQ(create.size(), 1u);
    EXPECT_EQ(create[0].method, "POST");
    EXPECT_EQ(create[0].headers.count("authorization"), 0u);
    const QVariantMap params = create[0].json().value("parameters").toMap();
    EXPECT_EQ(params.value("timeout_minute").toInt(), 1);
    EXPECT_EQ(params.value("scanner_code").toString(), "");
    EXPECT_EQ(params.value("connector_id").toMap(), (QVariantMap{{"local_id", "u1"}}));

    QVariantMap resp;
    EXPECT_EQ(f.getDeviceInfoProcess({{"eep", "parsed"}}, &resp, 0), 0u);
    EXPECT_EQ(resp.value("parsed").toMap().value("x").toInt(), 1);
    const auto info = peer.requestsTo("/api/v2/device-info");
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].query(), "eep=parsed");
    EXPECT_EQ(info[0].headers.at("authorization"), "Bearer tok-1");

    // Hardware status adds the ids to the query; an empty query has no "?".
    EXPECT_EQ(f.getDeviceInfoProcess({{"operation_code", 1}}, &resp, 1), 0u);
    const auto hw = peer.requestsTo("/api/v2/device-info/hardware-status");
    ASSERT_EQ(hw.size(), 1u);
    EXPECT_EQ(hw[0].query(), "account_id=acc&local_id=u1&operation_code=1");
    EXPECT_EQ(f.getNetworkConfigProcess({}, &resp, nullptr, 0), 0u);
    EXPECT_EQ(peer.requestsTo("/api/v2/network-config").at(0).target, "/api/v2/network-config");

    EXPECT_EQ(f.stopAllProcess(), 0u);
    EXPECT_EQ(peer.requestsTo("/api/v2/session/").back().json(), (QVariantMap{{"mode", "delete"}}));
    // Without a device nothing is sent.
    const size_t sent = peer.requests().size();
    EXPECT_EQ(f.getDeviceInfoProcess({}, &resp, 0), qvrest::kUnknown);
    EXPECT_EQ(peer.requests().size(), sent);
}

TEST_F(RestFramework, RequestsThatNeedAConnectorIdAreNotSentWithoutOne) {
    RestPeer peer(scanner(nullptr));
    QVNetworkComFrwk f;
    open(f, peer, false);
    QVariantMap resp;
    EXPECT_EQ(f.postScanControlProcess(3, {}, &resp), qvrest::kUnknown);
    EXPECT_EQ(f.postScanControlProcess(7, {}, &resp), qvrest::kUnknown);
    EXPECT_EQ(peer.requests().size(), 1u); // the session only
}

TEST_F(RestFramework, ErrorBodiesMapTheirTitleAndAreMergedForTheCaller) {
    struct Case {
        int status;
        QVariantMap body;
        uint32_t expected;
    };
    const std::vector<Case> cases{
        {404, {{"title", "no_session"}, {"error_code", 7}, {"status", 404}}, qvrest::kNoSession},
        {400, {{"title", "invalid_parameter"}, {"status", 400}}, qvrest::kInvalidParameter},
        {500, {{"title", "internal_error"}}, qvrest::kInternalError},
        {500, {{"title", "something_else"}}, qvrest::kUnknown},
        {200, {{"unexpected", 1}}, qvrest::kUnknown}, // an end of scan wants an empty answer
    };
    for (const Case& c : cases) {
        RestPeer peer(scanner([&c](const RestRequest&) { return jsonAnswer(c.body, c.status); }));
        QVNetworkComFrwk f;
        open(f, peer);
        QVariantMap resp;
        EXPECT_EQ(f.postScanControlProcess(3, {}, &resp), c.expected)
            << c.body.value("title").toString().toStdString();
        EXPECT_EQ(resp, c.body);
        const QVariantMap sent = peer.requestsTo("/api/v2/scan-control/").at(0).json();
        EXPECT_EQ(sent.value("mode"), "end");
        EXPECT_EQ(sent.value("parameters").toMap().value("connector_id").toMap().value("account_id"), "acc");
    }
    // No answer at all.
    QVNetworkComFrwk f;
    QVariantMap resp;
    {
        RestPeer gone(scanner(nullptr));
        open(f, gone);
    }
    EXPECT_EQ(f.postScanControlProcess(3, {}, &resp), qvrest::kUnknown);
    EXPECT_TRUE(resp.isEmpty());
}

TEST_F(RestFramework, RawAnswersArriveWhole) {
    QByteArray image(10000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    RestPeer peer(scanner([&image](const RestRequest&) { return RestAnswer{200, image}; }));
    QVNetworkComFrwk f;
    open(f, peer);
    QVariantMap resp;
    QByteArray data;
    EXPECT_EQ(f.getScanControlProcess({{"mode", 0}, {"image_block_num", 3}}, 1, &resp, &data), 0u);
    EXPECT_EQ(data, image);
    EXPECT_EQ(peer.requestsTo("/api/v2/scan-control/images").at(0).query(),
              "account_id=acc&image_block_num=3&local_id=u1&mode=0");
}

TEST_F(RestFramework, MultipartBodiesCarryTheJsonPartAndTheFile) {
    RestPeer peer(scanner([](const RestRequest&) { return jsonAnswer({}); }));
    QVNetworkComFrwk f;
    open(f, peer);
    QVariantMap resp;
    EXPECT_EQ(
        f.postProfileProcess(
            {}, &resp, 0,
            {{"boundary", "bnd"}, {"filename", "zipfile"}, {"binary-data", QByteArray("PK\x03\x04zz")}}),
        0u);
    EXPECT_EQ(f.postProfileProcess({}, &resp, 0, {{"boundary", "bnd"}}), 0u);
    const auto posts = peer.requestsTo("/api/v2/profiles/");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].headers.at("content-type"), "multipart/form-data; boundary=bnd");
    const QByteArray& b = posts[0].body;
    EXPECT_TRUE(b.startsWith("--bnd\r\nContent-Disposition: form-data; name=\"json_data\"\r\n"));
    const qsizetype file = b.indexOf("name=\"binary_data\"; filename=\"zipfile\"");
    EXPECT_GT(file, b.indexOf("\"apply\""));
    EXPECT_TRUE(b.contains("application/octet-stream\r\n\r\nPK\x03\x04zz\r\n--bnd--\r\n"));
    EXPECT_FALSE(posts[1].body.contains("binary_data"));
    EXPECT_TRUE(posts[1].body.endsWith("\r\n--bnd--\r\n"));
}

TEST_F(RestFramework, CounterClearSendsEveryFlagAndAppliesOnlyTheKnownSections) {
    RestPeer peer(scanner([](const RestRequest&) { return jsonAnswer({{"status", "success"}}); }));
    QVNetworkComFrwk f;
    open(f, peer);
    QVariantMap resp;
    EXPECT_EQ(
        f.postDeviceInfoProcess({{"eep", QVariantMap{{"count", QVariantMap{{"total", "true"}}}}}}, &resp, 1),
        0u);
    EXPECT_EQ(f.postDeviceInfoProcess({{"eep", QVariantMap{{"a", 1}}}, {"other", 2}}, &resp, 0), 0u);
    EXPECT_EQ(f.postDeviceInfoProcess({}, &resp, 2), qvrest::kUnknown);
    const auto posts = peer.requestsTo("/api/v2/device-info/");
    ASSERT_EQ(posts.size(), 2u);
    const QVariantMap eep = posts[0].json().value("parameters").toMap().value("eep").toMap();
    const QVariantMap count = eep.value("count").toMap();
    EXPECT_EQ(count.size(), 8);
    EXPECT_EQ(count.value("total"), "true");
    EXPECT_EQ(count.value("pick_roller"), "false");
    EXPECT_FALSE(eep.contains("count_fb"));
    const QVariantMap applied = posts[1].json().value("parameters").toMap();
    EXPECT_EQ(posts[1].json().value("mode"), "apply");
    EXPECT_TRUE(applied.contains("eep"));
    EXPECT_FALSE(applied.contains("other"));
}

} // namespace
