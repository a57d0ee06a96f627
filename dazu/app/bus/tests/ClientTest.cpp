// The home application's bus client against scripted peers playing the registration engine and the
// scan daemon on a private bus: what each request sends, and what becomes of what comes back.
#include "dazu/QVCommunicationClient.h"

#include "QVDBManager/StackSearches.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TypedValue.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <csignal>
#include <gtest/gtest.h>
#include <mutex>

using namespace qv::dazu;
using qv::testing::waitUntil;
using Client = QVCommunicationClient;
using Peer = qv::testing::BusPeer;

namespace {

// Serves three ends: the name the scripted engine takes on the bus, the destination stored in a
// Case, and the SRC_NAME of messages fed straight to route(). Using one constant for all of them
// keeps the scripted peers and the direct messages in agreement.
const QString kEngine = QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE);
const QString kDaemon = QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE);

using qv::testing::typedText;

// Accepts upper-case hexadecimal groups of 8, 4, 4, 4 and 12 digits, anchored at both ends. The
// type is checked first because toString() would also turn other types into text, and the id has
// to travel as a string. A missing key gives an invalid QVariant, which fails the type check.
bool isSessionID(const QVariant& v) {
    static const QRegularExpression re("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    return v.typeId() == QMetaType::QString && re.match(v.toString()).hasMatch();
}

// Spells out the list type for the expected maps. Inside a QVariantMap initializer a bare {"O1"}
// would become a QVariant holding the string O1, not a list of one element, so even lists of a
// single value go through here.
QVariantList L(std::initializer_list<QVariant> values) {
    return QVariantList(values);
}

// What handlers saw, in order, from whichever thread.
struct Log : std::enable_shared_from_this<Log> {
    std::mutex mutex;
    QStringList entries;
    // Runs parallel to entries: handler() appends to both under one lock, so messages[i] is what
    // the handler tagged entries[i] received.
    QList<QVariantMap> messages;
    // Filled by error() handlers alone, so the codes have their own order and cannot be matched by
    // index with entries.
    std::vector<int> codes;
    Client::MessageHandler handler(const QString& tag) {
        // The closure holds a shared pointer to the log, not a reference, so a handler still
        // registered in the shared client after its test has ended writes into a live object.
        return [self = shared_from_this(), tag](const QVariantMap& m) {
            std::lock_guard lock(self->mutex);
            self->entries << tag;
            self->messages << m;
        };
    }
    Client::CommunicateError error() {
        return [self = shared_from_this()](const QVXPCError& e) {
            std::lock_guard lock(self->mutex);
            self->codes.push_back(e.code);
        };
    }
    // Returns a copy taken under the lock, so a test can poll it inside waitUntil while handlers
    // keep appending.
    QStringList seen() {
        std::lock_guard lock(mutex);
        return entries;
    }
    std::vector<int> errors() {
        std::lock_guard lock(mutex);
        return codes;
    }
    // Empties the log but leaves handlers already handed out attached to it, so a test can
    // register once and check several rounds separately.
    void clear() {
        std::lock_guard lock(mutex);
        entries.clear();
        messages.clear();
        codes.clear();
    }
};

// Builds a message as the bus would deliver it. An empty action leaves the ACTION key out
// altogether instead of storing an empty string, which is what the monitor rows and the row
// without an action need. A SRC_NAME in extra is overwritten by source.
QVariantMap message(const QString& source, const QString& action, QVariantMap extra = {}) {
    extra.insert("SRC_NAME", source);
    if (!action.isEmpty()) extra.insert("ACTION", action);
    return extra;
}

class ClientTest : public ::testing::Test {
protected:
    // Connects the shared client once for the whole suite, before the first test. Tests that use
    // client() depend on this connection; those that build their own Client do not.
    static void SetUpTestSuite() {
        // Starts at -1, so a callback that never runs fails the check as surely as an error code
        // does. The callback writes to this local by reference and the check follows at once, so
        // the result has to arrive before connectXPC returns.
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    // The client and the bus service are shared by all tests in the process, so a timeout
    // shortened by one test would carry over into the next. gtest also runs this after a failed
    // ASSERT, which a reset at the end of the test body would miss.
    void TearDown() override {
        client().setRequestTimeoutMs(Client::kDefaultRequestTimeoutMs);
        QVXPCService::sharedXPCService()->setSendTimeoutMs(QVXPCService::kDefaultSendTimeoutMs);
    }
    static Client& client() { return qvCommunicateClient(); }
    // The engine, recording and answering by its script.
    static std::unique_ptr<Peer> engine(QStringList rules = {}) {
        // Each rule becomes its own --on argument, and several rules may name the same action; one
        // message then triggers each of them in turn. Without rules the peer records what it gets
        // and stays silent.
        QStringList args{"--name", kEngine};
        for (const QString& r : rules)
            args << "--on" << r;
        auto peer = std::make_unique<Peer>("QvhRegister", args);
        // Waits for the peer before any request goes out, since a send to a name that is not on
        // the bus ends with the process-not-found code. EXPECT is used because ASSERT returns
        // without a value and cannot stand in a function that returns one.
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // Takes no rules: the daemon is needed here just to record what it receives, and the tests
    // feed its replies and broadcasts to route() themselves.
    static std::unique_ptr<Peer> daemon() {
        auto peer = std::make_unique<Peer>("QvhResident", QStringList{"--name", kDaemon});
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // The message the peer recorded under a session id.
    static QVariantMap recorded(Peer& peer, const QString& session) {
        QVariantMap found;
        waitUntil([&] {
            for (const QVariant& r : peer.records())
                if (r.toMap().value("SESSIONID") == session) found = r.toMap();
            return !found.isEmpty();
        });
        return found;
    }
    // gtest builds a new fixture object for each test, so each test starts with an empty log of
    // its own, while handlers left from earlier tests keep writing to theirs.
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

// ---- what each request sends ----

struct Case {
    const char* name;
    // Selects the peer whose records are searched, so a request sent to the wrong program shows up
    // as a message that was not found.
    QString destination;
    // True when the request has to carry a PROCESSSESSIONID; false means the key must be absent,
    // not just empty.
    bool progress;
    // Returns the session id under which the message was sent. Most calls get it from the client
    // and ignore confirmSession; the three confirm calls are given the id by the caller, so their
    // lambdas send confirmSession and hand it back.
    std::function<QString(Client&, const QString& confirmSession)> call;
    QVariantMap expected; // without SESSIONID and PROCESSSESSIONID
};

// Sends the whole table first and only then checks it, matching each row to its recorded message
// by session id. A new request needs a row here with its complete set of keys, because the
// comparison is exact: an extra key fails just as a missing one does.
TEST_F(ClientTest, EveryRequestSendsExactlyItsKeys) {
    using H = Client::MessageHandler;
    // An empty handler: this test looks at what goes out, and the peers have no rules, so no reply
    // comes back.
    const H h;
    // The call parameter is auto because each lambda has a type of its own; it is converted to the
    // std::function when the Case is built.
    auto engineCase = [](const char* name, bool progress, auto call, QVariantMap expected) {
        return Case{name, kEngine, progress, call, std::move(expected)};
    };
    // Stands for any map argument. The rows that use it expect the same map back under the
    // request's key, which shows that nested maps cross the bus unchanged.
    const QVariantMap search{{"keyword", "x"}};
    const QVariantMap record{{"contentId", "C1"}};
    const std::vector<Case> cases = {
        engineCase("importFiles", true,
                   [&](Client& c, const QString&) { return c.importFiles({"/a.pdf"}, "F1", {0}, h, h, {}); },
                   {{"ACTION", "ACTION_FILE_IMPORT"},
                    {"FILES", L({"/a.pdf"})},
                    {"DST_FOLDER_ID", "F1"},
                    {"REPLACE_OPTION", L({0})}}),
        engineCase("moveFiles", true,
                   [&](Client& c, const QString&) {
                       // Two files with two different options: the lists must arrive in the order
                       // given, so that option 1 stays with O1 and option 2 with O2.
                       return c.moveFiles({"O1", "O2"}, "F1", {1, 2}, h, h, {});
                   },
                   {{"ACTION", "ACTION_FILE_MOVE"},
                    {"FILEIDS", L({"O1", "O2"})},
                    {"DST_FOLDER_ID", "F1"},
                    {"REPLACE_OPTION", L({1, 2})}}),
        engineCase("copyFiles", true,
                   [&](Client& c, const QString&) { return c.copyFiles({"O1"}, "F2", {3}, h, h, {}); },
                   {{"ACTION", "ACTION_FILE_COPY"},
                    {"FILEIDS", L({"O1"})},
                    {"DST_FOLDER_ID", "F2"},
                    {"REPLACE_OPTION", L({3})}}),
        engineCase("moveToTrashFiles", true,
                   [&](Client& c, const QString&) { return c.moveToTrashFiles({"O1"}, true, h, h, {}); },
                   {{"ACTION", "ACTION_FILE_REMOVE"}, {"FILEIDS", L({"O1"})}, {"ISDELSYNCDATA", true}}),
        engineCase("delFromDBForFiles", true,
                   [&](Client& c, const QString&) { return c.delFromDBForFiles({"O1"}, false, h, h, {}); },
                   {{"ACTION", "ACTION_FILE_DELETE"}, {"FILEIDS", L({"O1"})}, {"ISDELSYNCDATA", false}}),
        engineCase("removeTrash", true,
                   [&](Client& c, const QString&) { return c.removeTrash(false, {"D1"}, {}, h, h, {}); },
                   {{"ACTION", "ACTION_TRASH_REMOVE"},
                    {"ALL_ITEM", false},
                    {"FOLDERIDS", L({"D1"})},
                    {"FILEIDS", QVariantList()}}),
        engineCase("returnTrash", true,
                   [&](Client& c, const QString&) { return c.returnTrash(true, {}, {"O1"}, {2}, h, h, {}); },
                   {{"ACTION", "ACTION_TRASH_RETURN"},
                    {"ALL_ITEM", true},
                    {"FOLDERIDS", QVariantList()},
                    {"FILEIDS", L({"O1"})},
                    {"REPLACE_OPTION", L({2})}}),
        engineCase("favoriteFiles", true,
                   [&](Client& c, const QString&) { return c.favoriteFiles(true, {"O1"}, h, h, {}); },
                   {{"ACTION", "ACTION_FILE_FAVORITE"}, {"FAVORITE", true}, {"FILEIDS", L({"O1"})}}),
        engineCase("dataSync", true,
                   [&](Client& c, const QString&) { return c.dataSync(false, {"O1"}, h, h, {}); },
                   {{"ACTION", "ACTION_FILE_DATASYNC"}, {"DATASYNC", false}, {"FILEIDS", L({"O1"})}}),
        engineCase("ChangeFilesType", true,
                   [&](Client& c, const QString&) { return c.ChangeFilesType(true, {"O1"}, h, h, {}); },
                   {{"ACTION", "ACTION_FILE_INVOICE"}, {"ISINVOICE", true}, {"FILEIDS", L({"O1"})}}),
        engineCase("editFilesFinishFromPreview", true,
                   [&](Client& c, const QString&) { return c.editFilesFinishFromPreview({"O1"}, h, h, {}); },
                   {{"ACTION", "ACTION_FILE_EDIT_FROM_PREVIEW"}, {"FILEIDS", L({"O1"})}}),
        engineCase("resetAIOCRStatus", true,
                   [&](Client& c, const QString&) { return c.resetAIOCRStatus({"C1"}, h, h, {}); },
                   {{"ACTION", "ACTION_FILE_RESETAISTATUS"}, {"FILEIDS", L({"C1"})}}),
        engineCase("getDatasInAIOCR without a folder", false,
                   [&](Client& c, const QString&) { return c.getDatasInAIOCR(std::nullopt, h, {}); },
                   {{"ACTION", "ACTION_FILE_GETDATASINAIOCR"}}),
        engineCase("getDatasInAIOCR with a folder", false,
                   [&](Client& c, const QString&) { return c.getDatasInAIOCR(QString("F1"), h, {}); },
                   {{"ACTION", "ACTION_FILE_GETDATASINAIOCR"}, {"FOLDERID", "F1"}}),
        engineCase("reRecognise", false,
                   [&](Client& c, const QString&) { return c.reRecognise({"O1"}, 5, 3, 1, 2, h, {}); },
                   {{"ACTION", "ACTION_RE_RECOGNISE"},
                    {"OBJECTIDS", L({"O1"})},
                    {"RECOGNISE_LANG", 5},
                    {"RECOGNISE_TYPE", 3},
                    {"NEED_SEARCHABLEPDF", 1},
                    {"OMBRA_OCRTYPE", 2}}),
        engineCase(
            "exportFiles", false,
            [&](Client& c, const QString&) { return c.exportFiles({"O1"}, "/apps/X.app", 1, 2, h, {}); },
            {{"ACTION", "ACTION_EXTER_EXPORT"},
             {"FILEIDS", L({"O1"})},
             {"EXPORT_APP_PATH", "/apps/X.app"},
             {"EXPORT_OPTION", 1},
             {"EXPORT_FORMAT", 2}}),
        engineCase("deleteBookRawData", true,
                   [&](Client& c, const QString&) { return c.deleteBookRawData({"O1"}, h, h, {}); },
                   {{"ACTION", "ACTION_BOOK_RAWDATA_DELETE"}, {"OBJECTIDS", L({"O1"})}}),
        engineCase("searchFiles without key paths", false,
                   [&](Client& c, const QString&) { return c.searchFiles(search, std::nullopt, h, {}); },
                   {{"ACTION", "ACTION_FILE_SEARCH"}, {"SEARCH", search}}),
        engineCase(
            "searchFiles with key paths", false,
            [&](Client& c, const QString&) { return c.searchFiles(search, QStringList{"labels"}, h, {}); },
            {{"ACTION", "ACTION_FILE_SEARCH"}, {"SEARCH", search}, {"RELATIONSHIP_KEYPATHS", L({"labels"})}}),
        engineCase("listManager", false,
                   [&](Client& c, const QString&) { return c.listManager(search, h, {}); },
                   {{"ACTION", "ACTION_FILE_LIST_MANAGER"}, {"LIST_INFO", search}}),
        engineCase("getContentsEditByScanTo", false,
                   [&](Client& c, const QString&) { return c.getContentsEditByScanTo(h, {}); },
                   {{"ACTION", "ACTION_EDITBYSCANTO_GETCONTENTS"}}),
        engineCase(
            "newOSCheckFoderAccess", false,
            [&](Client& c, const QString&) { return c.newOSCheckFoderAccess("/v/d", true, false, h, {}); },
            {{"ACTION", "ACTION_NEWOS_CHECKFOLDERACCESS"}, {"PATH", "/v/d"}, {"ISDIR", 1}, {"ISNETWORK", 0}}),
        engineCase("saveA3Merge replaces ACTION and SESSIONID of the results", false,
                   [&](Client& c, const QString&) {
                       // The results map brings its own ACTION and SESSIONID, and both have to
                       // give way while Pages passes through. If the old session id survived, the
                       // lookup by the returned id would find no message and the row would fail.
                       return c.saveA3Merge({{"ACTION", "X"}, {"SESSIONID", "old"}, {"Pages", 2}}, h, {});
                   },
                   {{"ACTION", "A3_MERGE"}, {"Pages", 2}}),
        engineCase("saveEditJpegCollection", false,
                   [&](Client& c, const QString&) {
                       // The caller's keys are placed at the top level of the message beside
                       // ACTION, not nested under a key of their own.
                       return c.saveEditJpegCollection({{"Files", L({"a"})}}, h, {});
                   },
                   {{"ACTION", "ACTION_EDIT_JPEG_COLLECTION"}, {"Files", L({"a"})}}),
        engineCase("saveRemoveBackground", false,
                   [&](Client& c, const QString&) {
                       // Same shape as the collection above: the result map itself becomes the
                       // message, with ACTION added to it.
                       return c.saveRemoveBackground({{"Result", 1}}, h, {});
                   },
                   {{"ACTION", "ACTION_BOOK_HOSEI"}, {"Result", 1}}),
        engineCase("initMetaData", true,
                   [&](Client& c, const QString&) { return c.initMetaData({"Vendor"}, h, h, {}); },
                   {{"ACTION", "ACTION_FILE_METADATA_INIT"}, {"METAOPTIONTYPE", L({"Vendor"})}}),
        engineCase("searchCandidatesMetaData without a predicate", true,
                   [&](Client& c, const QString&) {
                       // std::nullopt has to leave CANDIDATEPREDICATE out entirely. The expected
                       // map lacks the key, so a null or empty value sent in its place would fail
                       // the row.
                       return c.searchCandidatesMetaData({"Title"}, true, std::nullopt, "ab", 8, h, h, {});
                   },
                   {{"ACTION", "ACTION_FILE_METADATA_SEARCH_CANDIDATES"},
                    {"METAOPTIONTYPE", L({"Title"})},
                    {"ISKEYWORDSEARCH", true},
                    {"KEY_WORD", "ab"},
                    {"LIMIT_COUNT", 8}}),
        engineCase("searchCandidatesMetaData with a predicate", true,
                   [&](Client& c, const QString&) {
                       // The counterpart with a predicate: the same request gains exactly one key,
                       // and the keyword flag is switched to show that it follows the argument.
                       return c.searchCandidatesMetaData({"Title"}, false, search, "ab", 8, h, h, {});
                   },
                   {{"ACTION", "ACTION_FILE_METADATA_SEARCH_CANDIDATES"},
                    {"METAOPTIONTYPE", L({"Title"})},
                    {"ISKEYWORDSEARCH", false},
                    {"KEY_WORD", "ab"},
                    {"LIMIT_COUNT", 8},
                    {"CANDIDATEPREDICATE", search}}),
        engineCase("addMetaData", true,
                   [&](Client& c, const QString&) { return c.addMetaData("Vendor", "Shop", "P1", h, h, {}); },
                   {{"ACTION", "ACTION_FILE_METADATA_ADD"},
                    {"METAOPTIONTYPE", "Vendor"},
                    {"METANAME", "Shop"},
                    {"METAID", "P1"}}),
        engineCase("editMetaData", true,
                   [&](Client& c, const QString&) {
                       // The enumerator travels as a plain number, here 1, which is what the
                       // engine's side of the message has to be able to read. Renumbering the
                       // enumeration would change the message and fail this row.
                       return c.editMetaData({"O1"}, search, QVHMETAINFO_RESULT_SOURCE::areaRecognized, h, h,
                                             {});
                   },
                   {{"ACTION", "ACTION_FILE_METADATA_EDIT"},
                    {"METAIDS", L({"O1"})},
                    {"METAINFOKIND", search},
                    {"METAINFO_RESULT_SOURCE", 1}}),
        engineCase("initLabel", false, [&](Client& c, const QString&) { return c.initLabel(h, {}); },
                   {{"ACTION", "ACTION_LABEL_INIT"}}),
        engineCase("renameLabel", false,
                   [&](Client& c, const QString&) { return c.renameLabel("L1", "New", h, {}); },
                   {{"ACTION", "ACTION_LABEL_RENAME"}, {"LABEL_ID", "L1"}, {"LABEL_NAME", "New"}}),
        engineCase("orderLabel", false,
                   [&](Client& c, const QString&) {
                       // Given out of alphabetical order on purpose of the check: the sequence is
                       // the content of this request, so L2 must still come before L1 on arrival.
                       return c.orderLabel({"L2", "L1"}, h, {});
                   },
                   {{"ACTION", "ACTION_LABEL_ORDER"}, {"LABEL_IDS", L({"L2", "L1"})}}),
        engineCase("removeLabel", false,
                   [&](Client& c, const QString&) { return c.removeLabel("L1", h, {}); },
                   {{"ACTION", "ACTION_LABEL_REMOVE"}, {"LABEL_ID", "L1"}}),
        engineCase("initFolder", false, [&](Client& c, const QString&) { return c.initFolder(h, {}); },
                   {{"ACTION", "ACTION_FOLDER_INIT"}}),
        engineCase("searchFloder", false,
                   [&](Client& c, const QString&) { return c.searchFloder("D1", h, {}); },
                   {{"ACTION", "ACTION_FOLDER_SEARCH"}, {"OBJECTID", "D1"}}),
        engineCase(
            "addFolder", false,
            [&](Client& c,
                const QString&) { return c.addFolder("N", "D1", AddFolderOption::SameAdd, h, {}); },
            {{"ACTION", "ACTION_FOLDER_ADD"}, {"FOLDER_NAME", "N"}, {"DST_FOLDER_ID", "D1"}, {"OPTION", 1}}),
        engineCase("renameFolder", false,
                   [&](Client& c, const QString&) {
                       // SameHold goes out as the number 3 under REPLACE_OPTION, a single value
                       // here, whereas the file and folder moves send a list under the same key.
                       return c.renameFolder("D1", "N", ReplaceFolderOption::SameHold, h, {});
                   },
                   {{"ACTION", "ACTION_FOLDER_RENAME"},
                    {"FOLDERID", "D1"},
                    {"FOLDER_NAME", "N"},
                    {"REPLACE_OPTION", 3}}),
        engineCase("moveFloder", true,
                   [&](Client& c, const QString&) { return c.moveFloder({"D1"}, "D2", {0}, h, h, {}); },
                   {{"ACTION", "ACTION_FOLDER_MOVE"},
                    {"FOLDERIDS", L({"D1"})},
                    {"DST_FOLDER_ID", "D2"},
                    {"REPLACE_OPTION", L({0})}}),
        engineCase("orderFolder", false,
                   [&](Client& c, const QString&) { return c.orderFolder({"D1"}, h, {}); },
                   {{"ACTION", "ACTION_FOLDER_ORDER"}, {"FOLDERIDS", L({"D1"})}}),
        engineCase("moveToTrashFloder", true,
                   [&](Client& c, const QString&) { return c.moveToTrashFloder({"D1"}, false, h, h, {}); },
                   {{"ACTION", "ACTION_FOLDER_REMOVE"}, {"FOLDERIDS", L({"D1"})}, {"ISDELSYNCDATA", false}}),
        engineCase("unwarpFolder", false,
                   [&](Client& c, const QString&) { return c.unwarpFolder("D1", true, h, {}); },
                   {{"ACTION", "ACTION_FOLDER_UNWRAP"}, {"OBJECTID", "D1"}, {"UNWRAP_STATE", true}}),
        engineCase("updateFloder", true,
                   [&](Client& c, const QString&) { return c.updateFloder("D1", h, h, {}); },
                   {{"ACTION", "ACTION_FOLDER_UPDATE"}, {"OBJECTID", "D1"}}),
        engineCase("delForUpdateFloder", true,
                   [&](Client& c, const QString&) { return c.delForUpdateFloder("D1", true, h, h, {}); },
                   {{"ACTION", "ACTION_FOLDER_UPDATE_DEL"}, {"OBJECTID", "D1"}, {"ISDELSYNCDATA", true}}),
        engineCase("userFolderAdd", true,
                   [&](Client& c, const QString&) { return c.userFolderAdd("/u", h, h, {}); },
                   {{"ACTION", "ACTION_USERFOLDER_ADD"}, {"PATH", "/u"}}),
        engineCase("userRootFolderAdd", true,
                   [&](Client& c, const QString&) { return c.userRootFolderAdd("/r", h, h, {}); },
                   {{"ACTION", "ACTION_USERFOLDER_ROOT_ADD"}, {"PATH", "/r"}}),
        engineCase("userFolderRemove", true,
                   [&](Client& c, const QString&) { return c.userFolderRemove("D1", true, h, h, {}); },
                   {{"ACTION", "ACTION_USERFOLDER_REMOVE"}, {"OBJECTID", "D1"}, {"ISDELSYNCDATA", true}}),
        engineCase("getSyncFiles", true,
                   [&](Client& c, const QString&) { return c.getSyncFiles(search, true, h, h, {}); },
                   {{"ACTION", "ACTION_FILE_GETSYNCFILES"}, {"SEARCHINFO", search}, {"DOMERGE", true}}),
        engineCase(
            "saveSyncFiles", true,
            [&](Client& c, const QString&) { return c.saveSyncFiles({record}, "/s", false, h, h, {}); },
            {{"ACTION", "ACTION_SAVE_SYNCFILES"},
             {"FILES", L({record})},
             {"SAVEFOLDER", "/s"},
             {"OPENFILE", false}}),
        engineCase("saveSyncFilePreview", true,
                   [&](Client& c, const QString&) { return c.saveSyncFilePreview(record, "/s", h, h, {}); },
                   {{"ACTION", "ACTION_SAVE_SYNCFILES_PREVIEW"}, {"FILES", record}, {"SAVEFOLDER", "/s"}}),
        engineCase("removeSyncFiles", true,
                   [&](Client& c, const QString&) { return c.removeSyncFiles({record}, h, h, {}); },
                   {{"ACTION", "ACTION_DELETE_SYNCDATA"}, {"FILES", L({record})}}),
        engineCase("unsetSyncService without confirmation", true,
                   [&](Client& c, const QString&) { return c.unsetSyncService(2, std::nullopt, h, h, {}); },
                   {{"ACTION", "ACTION_UNSET_SYNCSERVICE"}, {"SERVICETYPE", 2}}),
        engineCase("unsetSyncService with confirmation", true,
                   [&](Client& c, const QString&) { return c.unsetSyncService(2, QString("yes"), h, h, {}); },
                   {{"ACTION", "ACTION_UNSET_SYNCSERVICE"}, {"SERVICETYPE", 2}, {"UNSETCONFIRM", "yes"}}),
        engineCase("mergeSyncDatas", true,
                   [&](Client& c, const QString&) { return c.mergeSyncDatas(true, h, h, {}); },
                   {{"ACTION", "ACTION_MERGE_SYNCDATAS"}, {"MERGESYNCERROR", true}}),
        engineCase("dataSyncUploadProgress", true,
                   [&](Client& c, const QString&) { return c.dataSyncUploadProgress(h, h, {}); },
                   {{"ACTION", "ACTION_UPLOAD_PROGRESS"}}),
        Case{"getConnectAppList",
             kDaemon,
             false,
             [&](Client& c, const QString&) { return c.getConnectAppList(h, {}); },
             {{"ACTION", "ACTION_DAZU_GET_ALL_EXTAPPLIST"}}},
        Case{"getProfileAllTags",
             kDaemon,
             false,
             [&](Client& c, const QString&) { return c.getProfileAllTags(h, {}); },
             {{"ACTION", "ACTION_DAZU_GET_ALL_LABELS"}}},
        engineCase("exportCheckContinue", false,
                   [&](Client& c, const QString&) { return c.exportCheckContinue(h, {}); },
                   {{"ACTION", "ACTION_EXP_CHECKCONTINUE"}}),
        engineCase("importCheckContinue", false,
                   [&](Client& c, const QString&) { return c.importCheckContinue(h, {}); },
                   {{"ACTION", "ACTION_IMP_CHECKCONTINUE"}}),
        engineCase(
            "importCheckMerge by path, both empty", false,
            [&](Client& c, const QString&) { return c.importCheckMerge("", "", "/z.zip", h, {}); },
            {{"ACTION", "ACTION_IMP_CHECKMERGE"}, {"DST_FOLDER_PATH", ""}, {"EXPORTINFO_FILE", "/z.zip"}}),
        engineCase(
            "importCheckMerge by id", false,
            [&](Client& c, const QString&) { return c.importCheckMerge("D1", "", "/z.zip", h, {}); },
            {{"ACTION", "ACTION_IMP_CHECKMERGE"}, {"DST_FOLDER_ID", "D1"}, {"EXPORTINFO_FILE", "/z.zip"}}),
        engineCase("exportUserData start", true,
                   [&](Client& c, const QString&) { return c.exportUserData("D1", "/e.qv", 1, 0, h, h, {}); },
                   {{"ACTION", "ACTION_CONTENT_EXPORT"},
                    {"FOLDERID", "D1"},
                    {"EXPORT_DATA_FILE", "/e.qv"},
                    {"NEED_META_INFO", 1}}),
        engineCase("exportUserData continue", true,
                   [&](Client& c, const QString&) { return c.exportUserData("D1", "/e.qv", 1, 1, h, h, {}); },
                   {{"ACTION", "ACTION_CONTENT_EXPORT"}, {"CONTINUE_RESULT", 1}}),
        engineCase("importUserData by id", true,
                   [&](Client& c, const QString&) {
                       // Both an id and a path are passed, and the last flag decides which is
                       // sent: false sends D1 as DST_FOLDER_ID and drops /p. The numbers before it
                       // are the merge option 2, the meta info flag 1 and the continue value 0,
                       // which starts a new import and so sends the full set of keys.
                       return c.importUserData("D1", "/p", "/z.zip", "/i.plist", 2, 1, 0, false, h, h, {});
                   },
                   {{"ACTION", "ACTION_CONTENT_IMPORT"},
                    {"DST_FOLDER_ID", "D1"},
                    {"ZIP_FILE", "/z.zip"},
                    {"EXPORTINFO_FILE", "/i.plist"},
                    {"MERGE_OPTION", 2},
                    {"NEED_META_INFO", 1}}),
        engineCase("importUserData by path, continue 2 starts anew", true,
                   [&](Client& c, const QString&) {
                       // With the flag true the path /p is sent and D1 is dropped. The continue
                       // value 2 behaves like 0: the full set of keys goes out and CONTINUE_RESULT
                       // does not appear.
                       return c.importUserData("D1", "/p", "/z.zip", "/i.plist", 2, 0, 2, true, h, h, {});
                   },
                   {{"ACTION", "ACTION_CONTENT_IMPORT"},
                    {"DST_FOLDER_PATH", "/p"},
                    {"ZIP_FILE", "/z.zip"},
                    {"EXPORTINFO_FILE", "/i.plist"},
                    {"MERGE_OPTION", 2},
                    {"NEED_META_INFO", 0}}),
        engineCase("importUserData continue", true,
                   [&](Client& c, const QString&) {
                       // A continue value of 1 resumes, so the message shrinks to ACTION and
                       // CONTINUE_RESULT. Folder, archive, merge option and meta info flag are
                       // ignored even though the caller passes them.
                       return c.importUserData("D1", "/p", "/z.zip", "/i.plist", 2, 1, 1, false, h, h, {});
                   },
                   {{"ACTION", "ACTION_CONTENT_IMPORT"}, {"CONTINUE_RESULT", 1}}),
        engineCase("exportCalculateSize", true,
                   [&](Client& c, const QString&) { return c.exportCalculateSize("D1", h, h, {}); },
                   {{"ACTION", "ACTION_EXP_CALCULATE_SIZE"}, {"FOLDERID", "D1"}}),
        engineCase("confirmExecute", false,
                   [&](Client& c, const QString& s) {
                       // The session id is the caller's, and the lambda returns it so that the
                       // checking loop can find this message the same way as the others.
                       c.confirmExecute(s, 1, {});
                       return s;
                   },
                   {{"ACTION", "ACTION_CONFIRM_EXECUTE"}, {"CONFIRM_EXECUTE", 1}}),
        engineCase("confirmCancel", false,
                   [&](Client& c, const QString& s) {
                       // The empty third argument names no progress handler to drop; it leaves no
                       // trace in the message, which holds just the value 0 under CONFIRM_CANCEL.
                       c.confirmCancel(s, 0, "", {});
                       return s;
                   },
                   {{"ACTION", "ACTION_CONFIRM_CANCEL"}, {"CONFIRM_CANCEL", 0}}),
        engineCase("confirmInterrupt", false,
                   [&](Client& c, const QString& s) {
                       // The method speaks of interrupting, but the message uses the PAUSE names
                       // for both the action and the value.
                       c.confirmInterrupt(s, 1, "", {});
                       return s;
                   },
                   {{"ACTION", "ACTION_CONFIRM_PAUSE"}, {"CONFIRM_PAUSE", 1}}),
    };

    // Both peers have to be on the bus before the first call and stay alive until the last check,
    // because the records are read from them in the second loop.
    auto enginePeer = engine();
    auto daemonPeer = daemon();
    QStringList sessions;
    std::vector<std::shared_ptr<Log>> results;
    for (const Case& c : cases) {
        results.push_back(std::make_shared<Log>());
        // Made anew for every row, so the three confirm messages can be told apart; the other rows
        // leave it unused.
        const QString confirmSession = Client::getSessionID();
        sessions << c.call(client(), confirmSession);
    }
    QSet<QString> processSessions;
    // Rows and sessions share their index, since the first loop appended exactly one session id
    // per case.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(isSessionID(sessions[i]));
        // Counts the id among all rows: two requests sharing one would make their replies
        // indistinguishable.
        EXPECT_EQ(sessions.count(sessions[i]), 1);
        // Takes a copy, because the checks below strip the varying keys from it one by one until
        // only the fixed ones are left to compare.
        QVariantMap sent = recorded(c.destination == kEngine ? *enginePeer : *daemonPeer, sessions[i]);
        ASSERT_FALSE(sent.isEmpty());
        // The client must sign with its own bus name. take() also removes the key, so it does not
        // disturb the final comparison.
        EXPECT_EQ(sent.take("SRC_NAME"), QString(qv::xpc::QVXPC_PROCESS_DAZU));
        sent.remove("SESSIONID");
        // take() on a missing key yields an invalid QVariant, so isValid() tells whether the key
        // was sent at all.
        const QVariant process = sent.take("PROCESSSESSIONID");
        EXPECT_EQ(process.isValid(), c.progress);
        if (c.progress) {
            EXPECT_TRUE(isSessionID(process));
            // Progress and reply are found through separate ids. Were they equal, or reused
            // between requests, progress of one operation could reach the handler of another.
            EXPECT_NE(process.toString(), sessions[i]);
            EXPECT_FALSE(processSessions.contains(process.toString()));
            processSessions.insert(process.toString());
        }
        // Compared through typedText because QVariant equality in Qt 6 converts between number
        // types and would take int 1 for true. The table relies on the difference: ISDIR is sent
        // as the number 1, ISDELSYNCDATA as a bool. Plain std::string also lets gtest print both
        // sides on failure.
        EXPECT_EQ(typedText(sent).toStdString(), typedText(c.expected).toStdString());
    }
}

// ---- outcomes over the bus ----

TEST_F(ClientTest, RepliesReachOneShotHandlersOnceAndKeptHandlersUntilTheFinalReply) {
    // Six rules for three requests: a move is answered twice and a copy three times, each with
    // more replies than its handler may see. The first copy reply goes out under the request's own
    // name, ACTION_FILE_COPY, which does not end the request; the other two use the default reply
    // name.
    auto peer =
        engine({"ACTION_FILE_MOVE reply", "ACTION_FILE_MOVE reply", "ACTION_FILE_COPY reply ACTION_FILE_COPY",
                "ACTION_FILE_COPY reply", "ACTION_FILE_COPY reply", "ACTION_LABEL_INIT reply"});
    // The label request has to be sent last, because its single reply is the signal that the
    // replies to the other two have been dealt with.
    const QString move = client().moveFiles({"O1"}, "F1", {0}, log->handler("move"), {}, log->error());
    const QString copy = client().copyFiles({"O1"}, "F1", {0}, log->handler("copy"), {}, log->error());
    client().initLabel(log->handler("label"), log->error());
    // The peer answers in order, so once the last reply is in, so are the others.
    ASSERT_TRUE(waitUntil([&] { return log->seen().contains("label"); }));
    // Four entries from six replies. The second move reply finds its handler gone. The copy
    // handler gets the first reply, is kept, gets the second, which is final, and misses the
    // third.
    EXPECT_EQ(log->seen(), QStringList({"move", "copy", "copy", "label"}));
    // One zero per request: the error handler is told about a successful send too, so code 0 must
    // not be treated as a failure by callers.
    EXPECT_EQ(log->errors(), std::vector<int>({0, 0, 0}));
    EXPECT_FALSE(client().hasHandler(move));
    EXPECT_FALSE(client().hasHandler(copy));
}

TEST_F(ClientTest, SendResultsReachTheErrorHandlerAndAFailedSendEndsTheRequest) {
    {
        // No daemon runs: 8, and nothing is left waiting.
        const QString session = client().getConnectAppList(log->handler("reply"), log->error());
        // Waits for the send result, which may arrive after the call has already returned a
        // session id.
        ASSERT_TRUE(waitUntil([&] { return !log->errors().empty(); }));
        EXPECT_EQ(log->errors(), std::vector<int>{qv::xpc::kCodeProcessNotFound});
        // The reply handler must go together with the failed send; otherwise it would wait for an
        // answer that cannot come.
        EXPECT_FALSE(client().hasHandler(session));
    }
    // The code from the first part would otherwise satisfy the next wait at once.
    log->clear();
    {
        // An engine that stops answering while the message is on its way: 7.
        auto peer = engine();
        // Shortened before the request so that the failure shows after 300 ms instead of the
        // default wait. TearDown puts the default back.
        QVXPCService::sharedXPCService()->setSendTimeoutMs(300);
        // The process is stopped, not ended, and only after engine() has seen it ready. Its name
        // was found, so the send fails for want of an answer and not because the program is
        // unknown, which is what separates this code from the one in the first part.
        ASSERT_TRUE(qv::testing::stopProcess(peer->pid()));
        const QString session =
            client().moveFiles({"O1"}, "F1", {0}, log->handler("reply"), {}, log->error());
        ASSERT_TRUE(waitUntil([&] { return !log->errors().empty(); }));
        EXPECT_EQ(log->errors(), std::vector<int>{qv::xpc::kCodeConnectionError});
        EXPECT_FALSE(client().hasHandler(session));
    }
}

TEST_F(ClientTest, ASilentPeerEndsTheRequestWithATimeout) {
    auto peer = engine();
    // Concerns the wait for the reply, not for the send: the peer accepts the message at once and
    // then says nothing, having no rules.
    client().setRequestTimeoutMs(200);
    const QString session =
        client().exportCalculateSize("D1", log->handler("reply"), log->handler("progress"), log->error());
    // Two codes are due from one request: 0 when the message has been delivered, then the timeout
    // 200 ms into the silence. Waiting for just one would stop at the 0.
    ASSERT_TRUE(waitUntil([&] { return log->errors().size() == 2; }));
    EXPECT_EQ(log->errors(), std::vector<int>({0, kCodeRequestTimeout}));
    EXPECT_FALSE(client().hasHandler(session));
    // The caller is never given the progress id, so it is read from the message the engine
    // recorded. The timeout has to remove the progress handler as well as the reply handler.
    const QString process = recorded(*peer, session).value("PROCESSSESSIONID").toString();
    EXPECT_FALSE(client().hasProcessHandler(process));
    // A late reply finds nobody.
    client().route(message(kEngine, "ACTION_EXP_CALCULATE_SIZE_RE", {{"SESSIONID", session}}));
    // Neither tag may appear: the timeout reached the error handler alone, and the reply routed
    // afterwards was dropped.
    EXPECT_TRUE(log->seen().isEmpty());
}

// The folder tree waits for the engine less long than the other requests: a silent engine ends it
// after its own bound while a request without one still waits.
TEST_F(ClientTest, TheFolderTreeEndsAtItsOwnBound) {
    auto peer = engine();
    // Set explicitly so that the label request is certain to wait under the general default,
    // against which the folder tree's shorter bound is measured.
    client().setRequestTimeoutMs(Client::kDefaultRequestTimeoutMs);
    QElapsedTimer waited;
    // Started before either request, so the elapsed time cannot come out shorter than the tree's
    // real wait.
    waited.start();
    // Sent first and still expected to be waiting when the tree gives up. Its error handler
    // discards the codes: if it logged them, its own 0 would be the second entry, and the wait
    // below would end before the tree's timeout.
    const QString labels = client().initLabel(log->handler("labels"), [](const QVXPCError&) {});
    const QString tree = client().initFolder(log->handler("tree"), log->error());
    ASSERT_TRUE(waitUntil([&] { return log->errors().size() == 2; },
                          qv::testing::programBoundMs(Client::kFolderTreeBoundMs + 10000)));
    EXPECT_EQ(log->errors(), std::vector<int>({0, kCodeRequestTimeout}));
    // Guards against ending too early; the limit passed to waitUntil, the bound plus a margin of
    // 10000 ms, guards against ending too late.
    EXPECT_GE(waited.elapsed(), Client::kFolderTreeBoundMs);
    EXPECT_FALSE(client().hasHandler(tree));
    // The older request outlives the younger one, so the tree's end comes from its own bound and
    // not from a general one.
    EXPECT_TRUE(client().hasHandler(labels));
    // The engine's late answer ends the other request.
    client().route(message(kEngine, "ACTION_LABEL_INIT_RE", {{"SESSIONID", labels}}));
    // Besides the check itself, this leaves no open request behind in the client that the
    // following tests share.
    EXPECT_FALSE(client().hasHandler(labels));
}

TEST_F(ClientTest, RequestsOutsideTheContractAreRefusedWithCode1) {
    // An id and a path together are refused. The request table shows the accepted forms: an id
    // alone sends DST_FOLDER_ID, and both empty sends an empty DST_FOLDER_PATH.
    const QString merge =
        client().importCheckMerge("D1", "/p", "/z.zip", log->handler("reply"), log->error());
    // The last number is the continue value 2, while the table has 0 starting an export and 1
    // resuming it. An import, by contrast, takes 2 and starts anew.
    const QString transfer =
        client().exportUserData("D1", "/e", 0, 2, log->handler("reply"), {}, log->error());
    // An empty session id is how the caller learns at once that nothing was started; the error
    // handler is told as well.
    EXPECT_TRUE(merge.isEmpty());
    EXPECT_TRUE(transfer.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return log->errors().size() == 2; }));
    // No engine runs in this test, so a message that had really been sent would have ended with
    // the process-not-found code. The parameter code shows that the refusal comes before the send.
    EXPECT_EQ(log->errors(), std::vector<int>({qv::xpc::kCodeParameterError, qv::xpc::kCodeParameterError}));
}

TEST_F(ClientTest, AForgedSourceNameIsIgnored) {
    // This is the handler the claim is aimed at: the name is one that the routing accepts from the
    // engine but not from the menu-bar program.
    client().registerNotice("ACTION_SCAN_FILE_ADD", log->handler("scan"));
    client().registerNotice("ACTION_PROFILE_NOTIFICATION", log->handler("profile"));
    // The menu-bar program claims to be the engine; the bus names the sender by its registration.
    Peer forger("QVMenuBar", {"--name", QString(qv::xpc::QVXPC_PROCESS_MENUBAR), "--claim", kEngine, "--send",
                              "QVXPC_PROCESS_DAZU:ACTION_SCAN_FILE_ADD", "--send",
                              "QVXPC_PROCESS_DAZU:ACTION_MENUBAR_OPENSCANWINDOW"});
    ASSERT_TRUE(forger.ready());
    // The second message is one the menu-bar program may send, and it reaches the profile handler.
    // Since it was sent after the scan message, its arrival means the first has already been dealt
    // with, so the missing scan entry is not just a matter of waiting longer.
    ASSERT_TRUE(waitUntil([&] { return log->seen().contains("profile"); }));
    EXPECT_EQ(log->seen(), QStringList{"profile"});
    // messages is read directly here, without an accessor that locks, so the test takes the mutex
    // itself.
    std::lock_guard lock(log->mutex);
    // The delivered message carries the registered name, not the claimed one; the routing decides
    // by this value.
    EXPECT_EQ(log->messages.first().value("SRC_NAME"), QString(qv::xpc::QVXPC_PROCESS_MENUBAR));
}

// ---- handlers and routing, fed directly ----

TEST_F(ClientTest, ProgressComesBeforeTheReplyAndEndsWithIt) {
    // Has no rules, so the request stays open and only the messages routed below reach the
    // handlers.
    auto peer = engine();
    const QString session =
        client().moveFiles({"O1"}, "F1", {0}, log->handler("reply"), log->handler("progress"), {});
    const QString process = recorded(*peer, session).value("PROCESSSESSIONID").toString();
    ASSERT_FALSE(process.isEmpty());
    // Carries the progress id but no session id, so only the progress handler runs and the request
    // stays open.
    client().route(message(kEngine, "ACTION_FILE_MOVE_RE", {{"PROCESSSESSIONID", process}}));
    // Carries both ids: the progress handler runs first, then the reply handler, and then both are
    // removed. The same message routed once more finds neither, so three messages leave three
    // entries.
    client().route(
        message(kEngine, "ACTION_FILE_MOVE_RE", {{"PROCESSSESSIONID", process}, {"SESSIONID", session}}));
    client().route(
        message(kEngine, "ACTION_FILE_MOVE_RE", {{"PROCESSSESSIONID", process}, {"SESSIONID", session}}));
    EXPECT_EQ(log->seen(), QStringList({"progress", "progress", "reply"}));
    EXPECT_FALSE(client().hasHandler(session));
    EXPECT_FALSE(client().hasProcessHandler(process));
}

TEST_F(ClientTest, ConfirmationsDropExactlyTheNamedProgressHandler) {
    auto peer = engine();
    // Registers a bare progress handler without a request and returns its id, which allows the
    // confirm calls to be tested apart from any operation.
    const QString a = client().saveProcessBlockRetSessionID(log->handler("a"));
    const QString b = client().saveProcessBlockRetSessionID(log->handler("b"));
    // An empty progress id must drop nothing; with two handlers registered, a drop of all or of
    // the latest would be noticed.
    client().confirmCancel(Client::getSessionID(), 1, "", {});
    EXPECT_TRUE(client().hasProcessHandler(a));
    EXPECT_TRUE(client().hasProcessHandler(b));
    // Names a, so b has to survive. The first argument is the session of the confirm message
    // itself and plays no part in choosing the handler.
    client().confirmInterrupt(Client::getSessionID(), 1, a, {});
    EXPECT_FALSE(client().hasProcessHandler(a));
    EXPECT_TRUE(client().hasProcessHandler(b));
    // The client is shared, so the handler still left is taken out by hand.
    client().unRegisterProcessNotice(b);
}

TEST_F(ClientTest, TheRoutingBranches) {
    Client c; // not connected: fed directly
    // Uses the name as the tag too, so the log lists exactly which registrations ran, and in what
    // order.
    auto reg = [&](const QString& name) { c.registerNotice(name, log->handler(name)); };
    for (const char* name :
         {"ACTION_SCAN_FILE_ADD", "ACTION_CONTENT_INFO_CHANGE", "ACTION_DAZU_OPEN_MAIN_WINDOW",
          "ACTION_PROFILE_NOTIFICATION", "ACTION_SCANNING_INFO", "ACTION_RES_ADDEZR", "smecspsf", "smecspcc",
          "ACTION_DAZU_REGISTER_QCLOUD_MODE", "ACTION_DAZU_REGISTER_QUVINDRA_ACCOUNT", "ACTION_QCLOUD_UPDATE",
          "ACTION_SELECT_FOLDER", "ACTION_FILE_INFO_CHANGE"})
        reg(name);
    // One handler serves several rows with the same session id. It has to outlast the third row,
    // which calls it, because the daemon reply in the fifth row expects it again.
    const QString reply = c.saveCommunBlockRetSessionID(log->handler("reply"));
    // Further senders by bus name. The routing looks at the source first, so the same action can
    // be delivered from one program and dropped from another.
    const QString wizard = qv::xpc::QVXPC_PROCESS_DAZU_WIZARD, cloud = qv::xpc::QVXPC_PROCESS_QCLOUD,
                  menubar = qv::xpc::QVXPC_PROCESS_MENUBAR, monitor = qv::xpc::QVXPC_PROCESS_IMGPROCESS_DAZU,
                  converter = qv::xpc::QVXPC_PROCESS_DATA_CONVERT;
    // One message and the tags it must produce, in order; an empty list means that no handler may
    // run.
    struct Row {
        const char* what;
        QVariantMap message;
        QStringList expected;
    };
    // Actions are reused across sources so that silence proves something: ACTION_SCAN_FILE_ADD has
    // a handler and is delivered from the engine, yet must be dropped from the wizard and the
    // converter. Monitor messages have no ACTION; their handler name is EventClass joined to
    // EventID, so smec and spsf give smecspsf.
    const std::vector<Row> rows = {
        {"engine broadcast, even with a session id",
         message(kEngine, "ACTION_SCAN_FILE_ADD", {{"SESSIONID", reply}}),
         {"ACTION_SCAN_FILE_ADD"}},
        {"engine broadcast from the daemon's vocabulary",
         message(kEngine, "ACTION_DAZU_OPEN_MAIN_WINDOW"),
         {"ACTION_DAZU_OPEN_MAIN_WINDOW"}},
        {"an engine name the routing does not list is a reply",
         message(kEngine, "ACTION_FILE_INFO_CHANGE", {{"SESSIONID", reply}}),
         {"reply"}},
        {"daemon message without a reply handler: profile, then its own",
         message(kDaemon, "ACTION_SCANNING_INFO"),
         {"ACTION_PROFILE_NOTIFICATION", "ACTION_SCANNING_INFO"}},
        {"daemon reply: the reply, then its own, not the profile",
         message(kDaemon, "ACTION_SCANNING_INFO", {{"SESSIONID", reply}}),
         {"reply", "ACTION_SCANNING_INFO"}},
        {"daemon broadcast outside the profile names",
         message(kDaemon, "ACTION_RES_ADDEZR"),
         {"ACTION_RES_ADDEZR"}},
        {"monitor page result",
         message(monitor, "", {{"EventClass", "smec"}, {"EventID", "spsf"}}),
         {"smecspsf"}},
        {"monitor cancel confirmed",
         message(monitor, "", {{"EventClass", "smec"}, {"EventID", "spcc"}}),
         {"smecspcc"}},
        {"monitor, other event", message(monitor, "", {{"EventClass", "smec"}, {"EventID", "smei"}}), {}},
        {"wizard opens the scan window through the profile handler",
         message(wizard, "ACTION_DAZU_OPEN_SCAN_WINDOW"),
         {"ACTION_PROFILE_NOTIFICATION"}},
        {"wizard cloud mode",
         message(wizard, "ACTION_DAZU_REGISTER_QCLOUD_MODE"),
         {"ACTION_DAZU_REGISTER_QCLOUD_MODE"}},
        {"wizard account",
         message(wizard, "ACTION_DAZU_REGISTER_QUVINDRA_ACCOUNT"),
         {"ACTION_DAZU_REGISTER_QUVINDRA_ACCOUNT"}},
        {"wizard, other action", message(wizard, "ACTION_SCAN_FILE_ADD"), {}},
        {"cloud watcher", message(cloud, "ACTION_QCLOUD_UPDATE"), {"ACTION_QCLOUD_UPDATE"}},
        {"cloud watcher, other action", message(cloud, "ACTION_SELECT_FOLDER"), {}},
        {"menu bar, profile name",
         message(menubar, "ACTION_MENUBAR_OPENSCANWINDOW"),
         {"ACTION_PROFILE_NOTIFICATION"}},
        {"menu bar, folder selection", message(menubar, "ACTION_SELECT_FOLDER"), {}},
        {"another program's folder selection",
         message(converter, "ACTION_SELECT_FOLDER"),
         {"ACTION_SELECT_FOLDER"}},
        {"another program, other action", message(converter, "ACTION_SCAN_FILE_ADD"), {}},
        {"no source", QVariantMap{{"ACTION", "ACTION_SELECT_FOLDER"}}, {}},
        {"no action from the engine", message(kEngine, "", {{"SESSIONID", reply}}), {}},
    };
    for (const Row& row : rows) {
        // All rows share one log, so it is emptied before each message.
        log->clear();
        // The handlers run inside route() before it returns, which is why the log can be read on
        // the next line without waiting.
        c.route(row.message);
        // EXPECT lets the remaining rows run after a mismatch, and the row's description names the
        // one that failed.
        EXPECT_EQ(log->seen(), row.expected) << row.what;
    }
}

TEST_F(ClientTest, TypeChangeCompletionsAreOneShotAndFollowTheirSession) {
    // A client of its own, without a connection: registrations and completions stay within this
    // test.
    Client c;
    // Registered first and completed last, to show that a completion picks its handler by session
    // id and not by order of registration.
    c.registerChangeContentType({{"SESSIONID", "S1"}}, log->handler("first"), {});
    // A page message and the finish message of the second change: the finish replaces the page.
    c.registerChangeContentType({{"SESSIONID", "S2"}}, log->handler("page"), {});
    c.registerChangeContentType({{"SESSIONID", "S2"}}, log->handler("second"), {});
    c.registerChangeContentTypeCancel({{"SESSIONID", "S3"}}, log->handler("cancel"), {});
    // Runs second and not page, because a later registration under the same name and session takes
    // the place of the earlier one.
    c.route(message(kEngine, "TYPE_CHANGE_FINISHED", {{"SESSIONID", "S2"}}));
    // The same completion again finds nothing, since the handler was removed when it ran.
    c.route(message(kEngine, "TYPE_CHANGE_FINISHED", {{"SESSIONID", "S2"}}));
    // An unknown session must not fall back to a handler waiting under another one; S1 is still
    // open here and would show up in the log.
    c.route(message(kEngine, "TYPE_CHANGE_FINISHED", {{"SESSIONID", "S9"}}));
    c.route(message(kEngine, "TYPE_CHANGE_FINISHED", {{"SESSIONID", "S1"}}));
    // The engine answers a cancel of no open change with the session under ScanID.
    c.route(message(kEngine, "TYPE_CHANGE_CANCEL_FINISHED", {{"ScanID", "S3"}}));
    // One-shot holds for the ScanID route as well: the handler found that way is removed just like
    // one found by SESSIONID.
    c.route(message(kEngine, "TYPE_CHANGE_CANCEL_FINISHED", {{"ScanID", "S3"}}));
    EXPECT_EQ(log->seen(), QStringList({"second", "first", "cancel"}));

    // Without a session id, the latest registration of the name takes the completion, once.
    log->clear();
    // The empty map gives no session id, so both registrations compete for the same name and only
    // the newer is left.
    c.registerChangeContentTypeErrorRe({}, log->handler("old"), {});
    c.registerChangeContentTypeErrorRe({}, log->handler("new"), {});
    c.route(message(kEngine, "TYPE_CHANGE_REGISTER_ERROR_FINISHED"));
    c.route(message(kEngine, "TYPE_CHANGE_REGISTER_ERROR_FINISHED"));
    EXPECT_EQ(log->seen(), QStringList{"new"});
}

TEST_F(ClientTest, OnlyTheLatestCancelFinishHandlerRuns) {
    Client c;
    // The two registration methods fill the same single place, so the handler set here is replaced
    // by the next call although that goes through the other method.
    c.registerCancelFinishNotifacation(log->handler("first"));
    const QString second = c.regCancelFinishNotice(log->handler("second"), {});
    // Unlike the type-change completions, this handler is not one-shot and takes no notice of the
    // session id: two finishes with different sessions both reach it.
    c.route(message(kEngine, "ACTION_CONFIRM_CANCEL_FINISH", {{"SESSIONID", "S1"}}));
    c.route(message(kEngine, "ACTION_CONFIRM_CANCEL_FINISH", {{"SESSIONID", "S2"}}));
    EXPECT_EQ(log->seen(), QStringList({"second", "second"}));
    // The id returned at registration is also the one on record for the name, so a caller can look
    // it up later.
    EXPECT_EQ(c.notificationID("ACTION_CONFIRM_CANCEL_FINISH"), second);
    // An empty id must be a harmless request that removes nothing; the check after it makes sure
    // the current handler is still there.
    c.unRegisterNotice("");
    EXPECT_TRUE(c.hasHandler(second));
}

TEST_F(ClientTest, SearchRepliesAreUnpackedWhenThePredicateSaysSo) {
    // Packs results the way the engine does: a map whose one key holds an encoded chunk of several
    // results.
    auto chunk = [](QVariantList results) {
        return QVariantMap{{"FetchedResultsKey", qv::db::StackSearches::encodeChunk(results)}};
    };
    // Two real chunks with a foreign map and a bare number between them, so the unpacking has to
    // both join chunks and cope with entries that are not chunks.
    const QVariantList files{chunk({"a", "b", "c"}), QVariantMap{{"other", 1}}, 7, chunk({"d", "e"})};
    auto peer = engine();
    // Passes no predicate, which means the reply is unpacked; the request after it passes one that
    // answers false and must get its list as it came.
    const QString unpacked = client().searchFiles({}, std::nullopt, log->handler("unpacked"), {});
    const QString kept = client().searchFiles({}, std::nullopt, log->handler("kept"), {},
                                              [](const QVariantMap&) { return false; });
    client().route(message(kEngine, "ACTION_FILE_SEARCH_RE", {{"SESSIONID", unpacked}, {"FILES", files}}));
    client().route(message(kEngine, "ACTION_FILE_SEARCH_RE", {{"SESSIONID", kept}, {"FILES", files}}));
    std::lock_guard lock(log->mutex);
    // ASSERT, because the checks after it index messages[0] and messages[1] and need both to
    // exist.
    ASSERT_EQ(log->entries, QStringList({"unpacked", "kept"}));
    // The chunks a, b, c and d, e are joined in order into one flat list of five; the foreign map
    // and the number 7 are left out.
    EXPECT_EQ(log->messages[0].value("FILES").toList(), QVariantList({"a", "b", "c", "d", "e"}));
    // With the predicate false all four entries arrive still packed, including the two that
    // unpacking would drop.
    EXPECT_EQ(log->messages[1].value("FILES").toList(), files);
    // An empty list stays an empty list, so a search without hits still gives its handler a FILES
    // value.
    EXPECT_EQ(Client::unarchiveSearchReply({{"FILES", QVariantList()}}).value("FILES").toList(),
              QVariantList());
    // A FILES value that is not a list is passed on as it is, neither cleared nor turned into a
    // list.
    EXPECT_EQ(Client::unarchiveSearchReply({{"FILES", "x"}}).value("FILES"), QVariant("x"));
}

} // namespace
