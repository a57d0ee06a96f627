// Incoming messages from outside: mutated and truncated property lists, missing and mistyped keys
// reach the routing and the search-result unpacking, which drop what they cannot use.
#include "dazu/QVCommunicationClient.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

using namespace qv::dazu;
using Client = QVCommunicationClient;

namespace {

// Builds a message the way the tests feed it to route(). QVariantMap::insert replaces an existing
// value, so the source and action given here win over entries of the same names in extra.
QVariantMap from(const char* source, const char* action, QVariantMap extra = {}) {
    extra.insert("SRC_NAME", source);
    extra.insert("ACTION", action);
    return extra;
}

// A client with a handler on every name and session the seeds use; counts what reached them.
struct Fixture {
    // The handlers capture this, so a Fixture must stay where it was built; a copy would leave
    // them counting into the old object.
    Client client;
    // Atomic, so the count stays right whichever thread a handler runs on.
    std::atomic<int> delivered{0};
    QString session;
    QString process;
    Fixture() {
        auto count = [this](const QVariantMap&) { ++delivered; };
        for (const char* name :
             {"ACTION_SCAN_FILE_ADD", "ACTION_PROFILE_NOTIFICATION", "ACTION_SCANNING_INFO", "smecspsf",
              "ACTION_QCLOUD_UPDATE", "ACTION_SELECT_FOLDER", "TYPE_CHANGE_FINISHED"})
            client.registerNotice(name, count);
        // These two handlers are filed under IDs the client hands out, not under a name, so a
        // message reaches them only by carrying the ID back.
        session = client.saveCommunBlockRetSessionID(count);
        process = client.saveProcessBlockRetSessionID(count);
    }
};

} // namespace

TEST(CorpusTest, MutatedAndTruncatedMessagesAreRoutedOrDroppedWithoutHarm) {
    Fixture f;
    const QVariantList chunk{
        QVariantMap{{"FetchedResultsKey", qv::plist::toPlistData(QVariantList{QVariantMap{{"title", "t"}}},
                                                                 qv::plist::Format::Binary)}}};
    // The fifth seed names its event in two parts, and the fixture registers the parts run
    // together: "smec" and "spsf" become "smecspsf".
    const std::vector<QVariantMap> seeds = {
        from(
            "QVXPC_PROCESS_DBREGISTE", "ACTION_FILE_MOVE_RE",
            {{"SESSIONID", f.session}, {"PROCESSSESSIONID", f.process}, {"ERROR_CODE", 0}, {"FILES", chunk}}),
        from("QVXPC_PROCESS_DBREGISTE", "ACTION_SCAN_FILE_ADD",
             {{"INFO", QVariantMap{{"Content", QVariantList()}}}}),
        from("QVXPC_PROCESS_DBREGISTE", "TYPE_CHANGE_FINISHED", {{"SESSIONID", "S1"}}),
        from("QVXPC_PROCESS_DEVICE", "ACTION_SCANNING_INFO", {{"SESSIONID", f.session}, {"ScanningInfo", 3}}),
        from("QVXPC_PROCESS_IMGPROCESS_DAZU", "", {{"EventClass", "smec"}, {"EventID", "spsf"}}),
        from("QVXPC_PROCESS_QCLOUD", "ACTION_QCLOUD_UPDATE"),
        from("QVXPC_PROCESS_DATA_CONVERT", "ACTION_SELECT_FOLDER"),
    };
    // A fixed seed makes mt19937 give the same numbers on each run, so a failing mutation can be
    // repeated.
    std::mt19937 random(20261219);
    int decoded = 0;
    for (const QVariantMap& seed : seeds) {
        const QByteArray data = qv::plist::toPlistData(seed, qv::plist::Format::Binary);
        ASSERT_FALSE(data.isEmpty());
        // Each seed gets 100 mutations of each kind; with seven seeds that makes 2100 inputs.
        for (int round = 0; round < 300; ++round) {
            QByteArray mutated = data;
            switch (round % 3) {
            case 0: // truncated
                // The remainder lies between 0 and size - 1, so at least one byte is lost and the
                // result may be empty.
                mutated.truncate(int(random() % data.size()));
                break;
            case 1: // bytes flipped
                // The first pass runs whatever is drawn and a fifth cannot, so one to four bytes
                // are overwritten.
                for (int i = 0; i < 1 + int(random() % 4); ++i)
                    mutated[int(random() % mutated.size())] = char(random());
                break;
            default: // bytes inserted
                // One to eight copies of a single byte go in before an existing byte, which shifts
                // everything behind them.
                mutated.insert(int(random() % mutated.size()),
                               QByteArray(1 + int(random() % 8), char(random())));
                break;
            }
            const QVariant value = qv::plist::fromPlistData(mutated);
            // Damage may leave no property list, or one whose root is not a map; neither is a
            // message, so only maps go on.
            if (value.typeId() != QMetaType::QVariantMap) continue;
            ++decoded;
            f.client.route(value.toMap());
            Client::unarchiveSearchReply(value.toMap());
        }
    }
    // Guards the test itself: if no mutation decoded, the loop would have reached neither route()
    // nor the unpacking and still passed.
    EXPECT_GT(decoded, 0);
    f.client.route(std::nullopt);
}

TEST(CorpusTest, MissingAndMistypedKeysReachNoHandler) {
    Fixture f;
    // Several rows carry a registered name in the wrong type. QVariant::toString() would turn the
    // byte array "ACTION_SCAN_FILE_ADD" into that very name, so the row fails if routing converts
    // instead of checking the type.
    const std::vector<QVariantMap> bad = {
        {{"ACTION", "ACTION_SCAN_FILE_ADD"}},
        {{"SRC_NAME", 7}, {"ACTION", "ACTION_SCAN_FILE_ADD"}},
        {{"SRC_NAME", QVariantList{"QVXPC_PROCESS_DBREGISTE"}}, {"ACTION", "ACTION_SCAN_FILE_ADD"}},
        {{"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}},
        {{"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}, {"ACTION", QByteArray("ACTION_SCAN_FILE_ADD")}},
        {{"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"},
         {"ACTION", "ACTION_FILE_MOVE_RE"},
         {"SESSIONID", QVariantMap()}},
        {{"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"},
         {"ACTION", "X"},
         {"PROCESSSESSIONID", QVariantList{f.process}},
         {"SESSIONID", 12}},
        {{"SRC_NAME", "QVXPC_PROCESS_DEVICE"}, {"ACTION", 1}, {"SESSIONID", f.session}},
        {{"SRC_NAME", "QVXPC_PROCESS_IMGPROCESS_DAZU"},
         {"EventClass", QByteArray("smec")},
         {"EventID", "spsf"}},
        {{"SRC_NAME", "QVXPC_PROCESS_IMGPROCESS_DAZU"}, {"EventClass", "smec"}},
        {{"SRC_NAME", "QVXPC_PROCESS_QCLOUD"}, {"ACTION", true}},
        {{"SRC_NAME", "QVXPC_PROCESS_DATA_CONVERT"}, {"ACTION", 3.5}},
    };
    for (const QVariantMap& m : bad)
        f.client.route(m);
    EXPECT_EQ(f.delivered, 0);
    // Search results of the wrong shape are dropped from the list, not passed on half-read.
    const QVariantMap reply{
        {"FILES", QVariantList{QVariantMap{{"FetchedResultsKey", QByteArray("garbage")}},
                               QVariantMap{{"FetchedResultsKey", "text"}}, QByteArray("x")}}};
    // The three entries fail in different ways: bytes that do not decode, text in place of bytes,
    // and an entry that is not a map. The FILES list must come back empty.
    EXPECT_EQ(Client::unarchiveSearchReply(reply).value("FILES").toList(), QVariantList());
}
