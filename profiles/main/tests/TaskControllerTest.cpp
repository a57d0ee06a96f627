// The task controller against scripted peers playing the scan daemon and the registration engine on
// a private bus: what each request sends, what its caller gets back, and that every request ends
// exactly once.
#include "qv/profiles/main/QVTaskController.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/TypedValue.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <mutex>

using namespace qv::profiles;
using qv::testing::waitUntil;
using Client = qv::dazu::QVCommunicationClient;
using Peer = qv::testing::BusPeer;
using TC = QVTaskController;

namespace {

// These two names serve three ends: the peers take them on the bus, the table of requests uses
// them to say which peer must receive a message, and the replies routed by hand carry them as
// SRC_NAME.
const QString kDaemon = QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE);
const QString kEngine = QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE);

using qv::testing::typedText;

// What handlers were called with, from whichever thread.
template <class T> struct Captured : std::enable_shared_from_this<Captured<T>> {
    // Guards both lists. Handlers may run on another thread than the test, so every reader below
    // takes the lock and returns a copy or a number, never a reference into the lists.
    std::mutex mutex;
    std::vector<T> values;
    std::vector<int> errors;
    // The returned lambda owns a share of this object, so a reply that arrives after the test body
    // has dropped its own pointer still writes to live memory. shared_from_this needs an existing
    // shared owner, which is why objects are made through capture() and not on the stack.
    TC::Handler<T> handler() {
        return [self = this->shared_from_this()](const T& v) {
            std::lock_guard lock(self->mutex);
            self->values.push_back(v);
        };
    }
    // Keeps just the code of each error, in order of arrival, so comparing the whole list with a
    // one-element vector checks the value and the number of calls together.
    TC::ErrorHandler error() {
        return [self = this->shared_from_this()](const QVXPCError& e) {
            std::lock_guard lock(self->mutex);
            self->errors.push_back(e.code);
        };
    }
    size_t calls() {
        std::lock_guard lock(mutex);
        return values.size();
    }
    std::vector<int> errorCodes() {
        std::lock_guard lock(mutex);
        return errors;
    }
    // Throws std::out_of_range when no reply came. A true ended() is not enough before calling
    // this, because it is also true after an error alone; check calls() where that matters.
    T first() {
        std::lock_guard lock(mutex);
        return values.at(0);
    }
    // True after a reply or an error. Waiting on either lets a test stop as soon as the wrong
    // outcome arrives, instead of using up its whole time limit.
    bool ended() {
        std::lock_guard lock(mutex);
        return !values.empty() || !errors.empty();
    }
};
template <class T> std::shared_ptr<Captured<T>> capture() {
    return std::make_shared<Captured<T>>();
}

// Ip is filled in on purpose: the table of requests asserts that toDict() leaves it out. The
// creation time is a fixed one in UTC, so it depends neither on the clock nor on the machine's
// time zone.
QVDevice device(const QString& serial) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceName = "Scanner " + serial;
    d.Ip = "192.0.2.7";
    d.CreateDate = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    return d;
}

QVProfile profile(const QString& id) {
    QVProfile p;
    p.ProfileID = id;
    p.SettingName = "Profile " + id;
    return p;
}

// All tests share one process-wide client, connected once for the suite, while each test makes its
// own controllers and starts the peers it needs. Session numbers are what keeps one request's
// traffic apart from another's on that shared client.
class TaskControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int code = -1;
        Client& c = qv::dazu::qvCommunicateClient();
        // The callback writes to a local by reference and the result is read straight after, so
        // this relies on connectXPC reporting before it returns. Starting at -1 makes a callback
        // that never ran fail the assertion as well.
        c.connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    static Client& client() { return qv::dazu::qvCommunicateClient(); }
    static std::unique_ptr<Peer> peer(const QString& process, const QString& name,
                                      const QStringList& rules = {}) {
        QStringList args{"--name", name};
        // Each rule becomes its own pair of arguments, so a rule may contain spaces:
        // "ACTION_DEVICE_STATE reply" is passed as --on followed by that one string.
        for (const QString& r : rules)
            args << "--on" << r;
        auto p = std::make_unique<Peer>(process, args);
        // Checked here so that no test sends its first request to a peer that is not up. It is an
        // EXPECT because a fatal gtest assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(p->ready());
        return p;
    }
    static std::unique_ptr<Peer> daemon(const QStringList& rules = {}) {
        return peer("QvhResident", kDaemon, rules);
    }
    static std::unique_ptr<Peer> engine(const QStringList& rules = {}) {
        return peer("QvhRegister", kEngine, rules);
    }
    // Rules that answer `action` with `keys` (each value written to a property list for the peer).
    static QStringList answer(const QString& action, const QVariantMap& keys) {
        // Static, so numbering goes on across calls and one test can join the rules of several
        // answers without their files overwriting each other. A first call with two keys writes
        // reply-1.plist and reply-2.plist, and the next call starts at 3.
        static int counter = 0;
        QStringList rules;
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
            const QString file =
                QString::fromStdString(qv::testing::testRoot()) + QString("/reply-%1.plist").arg(++counter);
            // Values go through a property list rather than the rule text so that they keep their
            // kind. The tests depend on this: an ERROR_CODE of 0 and one of "0" lead to different
            // results.
            EXPECT_TRUE(qv::plist::writePlist(file, it.value(), qv::plist::Format::Xml));
            // The action text is used as it stands, so it may carry a filter such as
            // ACTION_DEVICE_IP_CONNECT[DeviceSerialNo=N3], which is then repeated in front of
            // every rule made here.
            rules << action + " setfile " + it.key() + " " + file;
        }
        // Comes after the rules that set the keys, so the reply goes out with them in place. For
        // an empty map this is the only rule, which makes a reply with no keys of its own.
        rules << action + " reply";
        return rules;
    }
    // The messages the peer recorded, waiting for `count`.
    static QList<QVariantMap> recorded(Peer& p, int count) {
        // On a timeout the function does not fail but returns what has arrived so far. Callers
        // therefore check the size, or use value(0), which gives an empty map when the message is
        // missing.
        QList<QVariantMap> found;
        waitUntil(
            [&] {
                // The peer's records are read anew on each poll, so the list has to be emptied
                // first or earlier messages would be counted twice.
                found.clear();
                for (const QVariant& r : p.records())
                    found << r.toMap();
                // Uses at least, not exactly: surplus messages also end the wait and are returned,
                // so a caller that compares the size notices them.
                return found.size() >= count;
            },
            10000);
        return found;
    }
    // Works on a copy, so the caller can still inspect the session values in the original. The
    // keys removed belong to the transport and are not part of a request's own content; the two
    // session keys are checked separately in the table test.
    static QVariantMap withoutFrame(QVariantMap m) {
        m.remove("SESSIONID");
        m.remove("SRC_NAME");
        m.remove("PROCESSSESSIONID");
        return m;
    }
};

// ---- what each request sends ----

TEST_F(TaskControllerTest, EveryRequestSendsExactlyItsKeysAndKinds) {
    // Neither peer has rules, so no request gets an answer and the test looks only at what was
    // recorded.
    auto d = daemon();
    auto e = engine();
    TC selected(client());
    // The two controllers differ only in this source. With it the save requests send SEL-1 as
    // DeviceSerialNo; without it they send an empty text, and the key is still present.
    selected.setSelectedDeviceSource([] { return std::optional<QVDevice>(device("SEL-1")); });
    TC none(client());

    const QVDevice dev = device("D-9");
    const QVariantMap devDict = dev.toDict();
    // Makes sure the expected messages below, which are built from devDict, really prove that the
    // address is not sent.
    ASSERT_FALSE(devDict.contains("Ip"));
    const QVProfile prof = profile("P-1");
    const QVariantMap profDict = prof.toDict();
    // Loaded with keys that must be dropped on saving, Custom App Index and Wifi Connected
    // Scanner, next to one that must stay, Show Scan Window. The assertions below would show
    // little if the setting had been left empty.
    const QVComSetting common = QVComSetting().load({{"UserName", "Kim"},
                                                     {"Show Scan Window", 1},
                                                     {"Custom App Index", 2},
                                                     {"Wifi Connected Scanner", QVariantList()}});
    QVCustomApplication app;
    app.ApplicationName = "Viewer";
    QVCertificate cert;
    cert.type = 2;
    cert.Path = "/certs/a.p12";
    cert.Password = "cert-pass";
    const QVariantMap saveCommon = common.toSaveDict();
    for (const char* gone : {"Extern App Index", "Extension App List", "Application List", "Custom App Index",
                             "Wifi Connected Scanner"})
        ASSERT_FALSE(saveCommon.contains(gone)) << gone;
    ASSERT_TRUE(saveCommon.contains("Show Scan Window"));

    // A generic lambda, so the same do-nothing handler converts to the handler type of every
    // request, whatever its result type is.
    auto h = [](auto) {};
    struct Case {
        const char* name;
        // The calls capture the surrounding locals by reference and run later, in the loop, so the
        // table must not outlive this function.
        std::function<void()> call;
        QString destination;
        // The whole message apart from its transport keys. The comparison is exact, so a key that
        // is added, missing or of another kind fails the case; a new key in a request needs an
        // entry here.
        QVariantMap expected;
    };
    const QVariantList profs{profDict}, devs{devDict};
    // Optional flags do not all follow one rule. For ProfileSaveAll and the IsRetry flag, absent
    // or non-zero sends 1 and only 0 sends 0, so 7 and 5 become 1. For UpdateProfile and the
    // ForceConnect of ActionDeviceConnect only 1 sends 1, so 2 becomes 0. IPAddressDesign passes
    // its 2 on unchanged. Status is the text "1" in SetQCloudMode but the number 2 in
    // ScanCloudSync.
    const std::vector<Case> cases = {
        {"ProfileOpen", [&] { none.XPCProfileOpen(h, {}); }, kDaemon, {{"ACTION", "ACTION_PROFILE_OPEN"}}},
        {"ProfileDeviceChange",
         [&] { none.XPCProfileDeviceChange("D-2", h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_PROFILE_DEVCHANGE"}, {"DeviceSerialNo", "D-2"}}},
        {"ProfileSaveAll flags absent",
         [&] { selected.XPCProfileSaveAll({prof}, {dev}, {}, {}, {}, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_PROFILE_SAVE_ALL"},
          {"Profiles", profs},
          {"Devices", devs},
          {"DeviceSerialNo", "SEL-1"},
          {"IsForNPUse", 1},
          {"IsCheckProfileCount", 1}}},
        {"ProfileSaveAll 0, 7, id",
         [&] { none.XPCProfileSaveAll({}, {}, QString("P-3"), 7, 0, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_PROFILE_SAVE_ALL"},
          {"Profiles", QVariantList()},
          {"Devices", QVariantList()},
          {"DeviceSerialNo", ""},
          {"IsForNPUse", 1},
          {"IsCheckProfileCount", 0},
          {"ProfileID", "P-3"}}},
        {"ProfileAppAdd",
         [&] { none.XPCProfileAppAdd({app}, 4, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_PROFILE_APPADD"},
          {"Application List", QVariantList{app.toDict()}},
          {"CustomAppIndex", 4}}},
        {"DeviceSaveDevice",
         [&] { none.XPCDeviceSaveDevice(dev, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_SAVEDEVICE"}, {"Device", devDict}}},
        {"DeviceCertRegister",
         [&] { none.XPCDeviceCertRegister("D-9", cert, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_CERT_REGISTER"},
          {"DeviceSerialNo", "D-9"},
          {"Certificate", QVariantMap{{"type", 2}, {"Path", "/certs/a.p12"}, {"Password", "cert-pass"}}}}},
        {"ProfileWindowStatus",
         [&] { none.XPCProfileWindowStatus(3, 0, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_PROFILE_WINDOW_STATE"},
          {"WindowState", 3},
          {"DeviceSerialNo", ""},
          {"ReLaunchFlag", 0}}},
        {"ProfileScan",
         [&] { none.XPCProfileScan(prof, 1, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_PROFILE_SCAN"}, {"Profile", profDict}, {"NeedSync", 1}}},
        {"DeviceScan without profile",
         [&] { none.XPCDeviceScan(std::nullopt, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_SCAN_SAVE_PROFILE_RE"}}},
        {"EnvsettingOpen",
         [&] { none.XPCEnvsettingOpen(1, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_ENVSETTING_OPEN"}, {"isOpenEnv", 1}}},
        {"EnvsettingSave 2, 1, absent",
         [&] { none.XPCEnvsettingSave(common, 2, 1, {}, {}, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_ENVSETTING_SAVE"},
          {"Common", saveCommon},
          {"UpdateProfile", 0},
          {"isNeedDevice", 1},
          {"AccountChange", 0}}},
        {"EnvsettingSave serial",
         [&] { none.XPCEnvsettingSave(common, 1, 0, 1, QString("D-1"), h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_ENVSETTING_SAVE"},
          {"Common", saveCommon},
          {"UpdateProfile", 1},
          {"isNeedDevice", 0},
          {"AccountChange", 1},
          {"DeviceSerialNo", "D-1"}}},
        {"DeviceDetail",
         [&] { none.XPCDeviceDetail("D-1", h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_DETAIL"}, {"DeviceSerialNo", "D-1"}}},
        {"DeviceDelete",
         [&] { none.XPCDeviceDelete("D-1", h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_DELETE"}, {"DeviceSerialNo", "D-1"}}},
        {"IPAddressDesign",
         [&] { none.XPCIPAddressDesign("192.0.2.9", "D-1", 2, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_IP_CONNECT"},
          {"IP", "192.0.2.9"},
          {"ConnectType", 1},
          {"DeviceSerialNo", "D-1"},
          {"ForceConnect", 2}}},
        {"FirmUpdate",
         [&] { none.XPCFirmUpdate("D-1", h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_FIRMUPDATE"}, {"DeviceSerialNo", "D-1"}}},
        {"FirmUpdateForZQ",
         [&] { none.XPCFirmUpdateForZQ("D-1", h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_FIRMUPDATE"}, {"DeviceSerialNo", "D-1"}}},
        {"DeviceExpendReset",
         [&] { none.XPCDeviceExpendReset("D-1", 2, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_EXPEND_RESET"}, {"DeviceSerialNo", "D-1"}, {"ResetType", 2}}},
        {"DeviceState",
         [&] { none.XPCDeviceState("D-1", h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_STATE"}, {"DeviceSerialNo", "D-1"}}},
        {"GetDeviceStateForZQ absent, 2",
         [&] { none.XPCGetDeviceStateForZQ("D-1", {}, 2, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_GET_DEVICESTATE_FORNP"},
          {"DeviceSerialNo", "D-1"},
          {"IsRetry", 1},
          {"IsNTPOK", 1}}},
        {"GetDeviceStateForZQ 5, 0",
         [&] { none.XPCGetDeviceStateForZQ("D-1", 5, 0, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_GET_DEVICESTATE_FORNP"},
          {"DeviceSerialNo", "D-1"},
          {"IsRetry", 1},
          {"IsNTPOK", 0}}},
        {"GetDeviceStateForZQ 0",
         [&] { none.XPCGetDeviceStateForZQ("D-1", 0, 1, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_GET_DEVICESTATE_FORNP"},
          {"DeviceSerialNo", "D-1"},
          {"IsRetry", 0},
          {"IsNTPOK", 1}}},
        {"DeviceChange",
         [&] { none.XPCDeviceChange(h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_MANAGER_DEVCHANGE"}}},
        {"DeviceProfileChange without profile",
         [&] { none.XPCDeviceProfileChange("D-1", "P-2", {}, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_PROFILECHANGE"},
          {"DeviceSerialNo", "D-1"},
          {"Current Profile ID", "P-2"}}},
        {"DeviceProfileChange with profile",
         [&] { none.XPCDeviceProfileChange("D-1", "P-1", prof, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_PROFILECHANGE"},
          {"DeviceSerialNo", "D-1"},
          {"Current Profile ID", "P-1"},
          {"Profile", profDict}}},
        {"ActionDeviceConnect absent",
         [&] { none.XPCActionDeviceConnect({}, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_CONNECT"}, {"ForceConnect", 0}}},
        {"ActionDeviceConnect 2",
         [&] { none.XPCActionDeviceConnect(2, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_CONNECT"}, {"ForceConnect", 0}}},
        {"ActionDeviceConnect 1",
         [&] { none.XPCActionDeviceConnect(1, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_CONNECT"}, {"ForceConnect", 1}}},
        {"UserNameCheck",
         [&] { none.XPCUserNameCheck("Kim", h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_USERNAME_CHECK"}, {"UserName", "Kim"}}},
        {"GetNTPInfo",
         [&] { none.XPCGetNTPInfo("D-1", h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_GET_NTPINFO"}, {"DeviceSerialNo", "D-1"}}},
        {"SetNTPInfo",
         [&] { none.XPCSetNTPInfo("D-1", 1, "ntp.example", true, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_SET_NTPINFO"},
          {"DeviceSerialNo", "D-1"},
          {"ServerType", 1},
          {"ServerName", "ntp.example"},
          {"IsFromAddEdit", 1}}},
        {"DeviceAdmitCancel",
         [&] { none.XPCDeviceAdmitCancel(h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DEVICE_ADMIT_CANCEL"}}},
        {"WizardDeviceConnect",
         [&] { none.getDazuWizardDeviceConnect(h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_WIZARD_DEVICE_CONNECT"}}},
        {"ProfileAndAppSave",
         [&] { none.XPCProfileAndAppSave({prof}, {dev}, {app}, 1, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_PROFILE_IMPORT_SAVE"},
          {"Profiles", profs},
          {"Devices", devs},
          {"DeviceSerialNo", ""},
          {"Application List", QVariantList{app.toDict()}},
          {"CustomAppIndex", 1}}},
        {"GetScannerNetStatus",
         [&] { none.XPCGetScannerNetStatus("D-1", h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_GET_SCANNER_NET_STATUS"}, {"DeviceSerialNo", "D-1"}}},
        {"SetProxySetting",
         [&] {
             // The dictionary travels whole under ProxyInfo instead of being merged into the
             // message, so its keys cannot clash with ACTION or DeviceSerialNo.
             none.XPCSetProxySetting({{"ProxyName", "proxy"}}, h, {});
         },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_SET_SCANNER_NET_PROXY"},
          {"ProxyInfo", QVariantMap{{"ProxyName", "proxy"}}}}},
        {"GetAccountInfo",
         [&] { none.XPCGetAccountInfo(h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_GET_QCLOUD_ACCOUNT_INFO"}}},
        {"SetAccountInfo",
         [&] {
             // As with the proxy, the caller's dictionary stays nested, here under AccountInfo.
             none.XPCSetAccountInfo({{"account", "a"}}, h, {});
         },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_SET_QCLOUD_ACCOUNT_INFO"}, {"AccountInfo", QVariantMap{{"account", "a"}}}}},
        {"GetScannerSupportQCloud",
         [&] { none.XPCGetScannerSupportQCloud(h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_GET_SCANNER_IS_SUPPORT_QCLOUD"}}},
        {"SetQCloudMode",
         [&] { none.XPCSetQCloudMode(1, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_NOTIFT_QCLOUD_MODE"}, {"Status", "1"}}},
        {"ScanCloudSync",
         [&] { none.XPCScanCloudSync(2, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_DAZU_CLOUD_SYNC"}, {"Status", 2}}},
        {"QCloudProfileSaveAll from state",
         [&] { selected.XPCQCloudProfileSaveAll({}, {dev}, {}, {}, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_PROFILE_SAVE_ALL_FOR_QCLOUD"},
          {"Profiles", QVariantList()},
          {"Devices", devs},
          {"DeviceSerialNo", "SEL-1"}}},
        {"QCloudProfileSaveAll given",
         [&] { selected.XPCQCloudProfileSaveAll({}, {}, device("G-1"), common, h, {}); },
         kDaemon,
         {{"ACTION", "ACTION_PROFILE_SAVE_ALL_FOR_QCLOUD"},
          {"Profiles", QVariantList()},
          {"Devices", QVariantList()},
          {"DeviceSerialNo", "G-1"},
          {"Common", saveCommon}}},
        {"RootChangeCheck",
         [&] { none.XPCRootChangeCheck("/data/new", h, {}); },
         kEngine,
         {{"ACTION", "ACTION_ROOT_CHANGE_CHECK"}, {"PATH", "/data/new"}}},
        {"RootChange",
         [&] { none.XPCRootChange("/data/new", 1, false, true, {}, {}, {}); },
         kEngine,
         {{"ACTION", "ACTION_ROOT_CHANGE"},
          {"PATH", "/data/new"},
          {"MOVEDATA", 1},
          {"ISDELSYNCDATA", true},
          {"OLDHOME_ACCESS", false}}},
        {"RawDataDel",
         [&] { none.XPCRawDataDel({}, {}, {}); },
         kEngine,
         {{"ACTION", "ACTION_RAWDATA_DELETE"}}},
    };
    // One running total for each peer, because a peer records only the messages sent to its own
    // name.
    int daemonCount = 0, engineCount = 0;
    for (const Case& c : cases) {
        c.call();
        Peer& p = c.destination == kDaemon ? *d : *e;
        int& count = c.destination == kDaemon ? daemonCount : engineCount;
        // Waits for this case's message before the next call is made. That keeps the order fixed,
        // so the last record belongs to this case: the first daemon case waits for 1, the second
        // for 2, while the engine's total stays at 0.
        const QList<QVariantMap> got = recorded(p, ++count);
        // Fatal, because after a lost or surplus message every later case would be compared with
        // the wrong record.
        ASSERT_EQ(got.size(), count) << c.name;
        const QVariantMap m = got.last();
        // Compared as text that names each value's kind. A plain QVariant comparison can treat the
        // number 1 and the flag true as equal, and RootChange sends both: MOVEDATA as 1 and
        // ISDELSYNCDATA as true.
        EXPECT_EQ(typedText(withoutFrame(m)), typedText(c.expected)) << c.name;
        // Upper-case hexadecimal without braces, unlike the default output of QUuid::toString. A
        // missing session reads as an empty text and fails the match too.
        static const QRegularExpression uuid(
            "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
        EXPECT_TRUE(uuid.match(m.value("SESSIONID").toString()).hasMatch()) << c.name;
        // Within this table the process session is expected only for RootChange and RawDataDel.
        // The root change check also goes to the engine but is sent without it, as are all
        // requests to the daemon.
        EXPECT_EQ(m.contains("PROCESSSESSIONID"),
                  c.destination == kEngine && c.expected.value("ACTION") != "ACTION_ROOT_CHANGE_CHECK")
            << c.name;
    }
    // Every message under its own session.
    QSet<QString> sessions;
    // Both peers' messages go into one set, so a session used once for the daemon and once for the
    // engine would also make the set smaller than the total.
    for (const QVariantMap& m : recorded(*d, daemonCount) + recorded(*e, engineCount))
        sessions.insert(m.value("SESSIONID").toString());
    EXPECT_EQ(sessions.size(), daemonCount + engineCount);
}

TEST_F(TaskControllerTest, TheEditingDeviceAnswerIsTheDaemonsMessageWithItsActionReplaced) {
    auto d = daemon();
    TC tc(client());
    // Here the daemon is the one asking, so the session is its own and the answer has to return
    // under it instead of a fresh one.
    const QVariantMap question{{"ACTION", "ACTION_DAZU_GET_EDITING_DEVICE_INFO"},
                               {"SESSIONID", "5B1F2C1E-0000-4000-8000-00000000ABCD"},
                               {"DeviceSerialNo", "D-1"}};
    tc.XPCGetEditingDeviceInfoRE(question, {});
    const QVariantMap got = recorded(*d, 1).value(0);
    // Starting from a copy of the question means that every key which is not named here must come
    // back unchanged.
    QVariantMap expected = question;
    expected["ACTION"] = "ACTION_DAZU_GET_EDITING_DEVICE_INFO_RE";
    EXPECT_EQ(typedText(withoutFrame(got)), typedText(withoutFrame(expected)));
    // Needed in addition to the comparison above, since withoutFrame has taken the session out of
    // both sides.
    EXPECT_EQ(got.value("SESSIONID"), question.value("SESSIONID"));
    // An answer waits for no reply, so sending it must not leave a request open.
    EXPECT_EQ(tc.pendingCount(), 0);
}

// ---- what comes back ----

TEST_F(TaskControllerTest, ProfileOpenRepliesAsTheCallerSeesThem) {
    const QVariantMap a = device("A").toDict(), b = device("B").toDict();
    struct Case {
        const char* name;
        QVariantMap reply;
        // Returns void so that it can use ASSERT. A fatal failure inside it leaves only the
        // lambda, not the test, and the loop goes on to the next case.
        std::function<void(const ProfileOpenResult&)> check;
    };
    const std::vector<Case> cases = {
        {"two devices, no selection",
         {{"Devices", QVariantList{a, b}}},
         [](const ProfileOpenResult& r) {
             ASSERT_TRUE(r.Devices && r.SelectDevice && r.DeviceStatus);
             EXPECT_EQ(r.Devices->size(), 2);
             // With no SelectDevice in the reply the first device of the list is taken, and the
             // status is 3.
             EXPECT_EQ(r.SelectDevice->DeviceSerialNo, "A");
             EXPECT_EQ(*r.DeviceStatus, 3);
             EXPECT_FALSE(r.ErrorCode);
         }},
        {"unknown selected serial",
         {{"Devices", QVariantList{a, b}},
          {"SelectDevice", QVariantMap{{"DeviceSerialNo", "Z"}, {"State", 1}}},
          {"ERROR_CODE", 0}},
         [](const ProfileOpenResult& r) {
             // Serial Z matches neither A nor B, and there is no fallback to the first device as
             // there is when the selection is missing. The State sent with it, 1, is still
             // reported.
             EXPECT_FALSE(r.SelectDevice);
             EXPECT_EQ(r.DeviceStatus, 1);
             EXPECT_EQ(r.ErrorCode, 0);
         }},
        {"empty devices",
         {{"Devices", QVariantList()}},
         [](const ProfileOpenResult& r) {
             // An empty list is a present value and differs from a missing one. There is no first
             // device to select, yet the status is 3 as in the first case.
             ASSERT_TRUE(r.Devices);
             EXPECT_TRUE(r.Devices->isEmpty());
             EXPECT_FALSE(r.SelectDevice);
             EXPECT_EQ(r.DeviceStatus, 3);
         }},
        {"selection without devices, icons only, mistyped devices",
         {{"SelectDevice", QVariantMap{{"DeviceSerialNo", "A"}}},
          {"Templates", QVariantMap{{"IconList", QVariantList{"001", "002"}}}},
          {"Profiles", QVariantList{profile("P").toDict(), 5}},
          {"ConnectionType", 2},
          {"ReservedApp", "app"}},
         [](const ProfileOpenResult& r) {
             // Without a device list the selection is ignored altogether: serial A yields no
             // device, and not even a status.
             EXPECT_FALSE(r.Devices);
             EXPECT_FALSE(r.SelectDevice);
             EXPECT_FALSE(r.DeviceStatus);
             // A Templates dictionary that holds nothing but IconList counts as icons only, so the
             // icons are filled in and the templates stay absent.
             EXPECT_FALSE(r.Templates);
             ASSERT_TRUE(r.IconList);
             EXPECT_EQ(r.IconList->size(), 2);
             // The list is given up as a whole; the valid profile P is not delivered without its
             // neighbour.
             EXPECT_FALSE(r.Profiles); // one element is no dictionary
             EXPECT_EQ(r.ConnectType, 2);
             EXPECT_EQ(r.ReservedApp, "app");
         }},
    };
    for (const Case& c : cases) {
        // A new peer for each case, because the rules are handed over as start arguments and all
        // the cases answer the same action.
        auto d = daemon(answer("ACTION_PROFILE_OPEN", c.reply));
        TC tc(client());
        auto got = capture<ProfileOpenResult>();
        tc.XPCProfileOpen(got->handler(), got->error());
        ASSERT_TRUE(waitUntil([&] { return got->ended(); }, 10000)) << c.name;
        ASSERT_EQ(got->calls(), 1u) << c.name;
        // The checks do not print the case themselves, so this adds its name to every failure
        // inside them.
        SCOPED_TRACE(c.name);
        c.check(got->first());
        // Read without a further wait, so the request must already be off the pending list by the
        // time its handler's call can be seen.
        EXPECT_EQ(tc.pendingCount(), 0);
    }
}

TEST_F(TaskControllerTest, EnvironmentSaveRepliesTakeTheirShape) {
    struct Case {
        const char* name;
        QVariantMap reply;
        QString expected;
    };
    // Flattens the variant into one line that a table can hold. An absent code shows as -1 and an
    // absent LCD state as a dash, so a reply with code 4 and LCD state 2 reads "usb [i:19] code 4
    // lcd i:2".
    auto describe = [](const EnvsettingSaveResult& r) -> QString {
        if (std::holds_alternative<std::monostate>(r)) return "none";
        if (auto* code = std::get_if<qint64>(&r)) return "code " + QString::number(*code);
        if (auto* p = std::get_if<EnvsettingSaveProfiles>(&r))
            return QString("profiles %1 code %2")
                .arg(p->Profiles.size())
                .arg(p->ERROR_CODE ? *p->ERROR_CODE : -1);
        // The last alternative is fetched without a test, so a new alternative in the variant has
        // to be handled above this line or std::get throws.
        const auto& u = std::get<EnvsettingSaveUSB>(r);
        return QString("usb %1 code %2 lcd %3")
            .arg(typedText(u.USBConnectDevice))
            .arg(u.ERROR_CODE ? *u.ERROR_CODE : -1)
            .arg(u.LCDStatus ? typedText(*u.LCDStatus) : "-");
    };
    // Together the cases fix an order of precedence: usable profiles come first, then the USB
    // list, then a bare code. A code that accompanies a USB list is carried inside that result. A
    // code sent as text is not converted, and if nothing else is usable the result is empty, but
    // the handler is still called.
    const std::vector<Case> cases = {
        {"bare 0", {{"ERROR_CODE", 0}}, "code 0"},
        {"nothing usable", {{"ERROR_CODE", "0"}}, "none"},
        {"USB alone", {{"USBConnectDevice", QVariantList{19, 30}}}, "usb [i:19,i:30] code -1 lcd -"},
        {"USB with code and LCD",
         {{"USBConnectDevice", QVariantList{19}}, {"ERROR_CODE", 4}, {"LCDStatus", 2}},
         "usb [i:19] code 4 lcd i:2"},
        // A flag is a number to the bridged reads, as a stored boolean is.
        {"LCD state as a flag",
         {{"USBConnectDevice", QVariantList{19}}, {"LCDStatus", true}},
         "usb [i:19] code -1 lcd b:true"},
        {"profiles win",
         {{"Profiles", QVariantList{profile("P").toDict()}}, {"USBConnectDevice", QVariantList{19}}},
         "profiles 1 code -1"},
    };
    for (const Case& c : cases) {
        auto d = daemon(answer("ACTION_ENVSETTING_SAVE", c.reply));
        TC tc(client());
        auto got = capture<EnvsettingSaveResult>();
        tc.XPCEnvsettingSave(QVComSetting(), {}, {}, {}, {}, got->handler(), got->error());
        ASSERT_TRUE(waitUntil([&] { return got->ended(); }, 10000)) << c.name;
        ASSERT_EQ(got->calls(), 1u) << c.name;
        EXPECT_EQ(describe(got->first()), c.expected) << c.name;
    }
}

TEST_F(TaskControllerTest, DeviceRepliesAsTheCallerSeesThem) {
    // One daemon answers each serial number its own way.
    QStringList rules;
    // Collects every answer in one list, so a single daemon serves the whole test.
    auto add = [&](const QString& action, const QVariantMap& reply) { rules += answer(action, reply); };
    // The part in brackets limits the rule to messages with that serial number, so three requests
    // with the same action can get three different answers.
    add("ACTION_DEVICE_IP_CONNECT[DeviceSerialNo=N3]", {{"ERROR_CODE", 3}, {"PC_NAME", "office-pc"}});
    add("ACTION_DEVICE_IP_CONNECT[DeviceSerialNo=E3]", {{"ERROR_CODE", 3}});
    add("ACTION_DEVICE_IP_CONNECT[DeviceSerialNo=Z0]", {{"ERROR_CODE", 0}, {"PC_NAME", "x"}});
    add("ACTION_DEVICE_DELETE", {{"Devices", QVariantList{device("A").toDict(), device("B").toDict()}}});
    add("ACTION_DAZU_GET_DEVICESTATE_FORNP", {{"State", 2}, {"ERROR_CODE", 5}});
    // A key that the firmware requests have no use for, which makes this a reply without an error
    // code.
    add("ACTION_DEVICE_FIRMUPDATE", {{"Other", 1}});
    auto d = daemon(rules);
    TC tc(client());

    auto ip = [&](const QString& serial) {
        auto got = capture<IPAddressDesignResult>();
        tc.XPCIPAddressDesign("192.0.2.1", serial, 0, got->handler(), got->error());
        EXPECT_TRUE(waitUntil([&] { return got->ended(); }, 10000)) << qPrintable(serial);
        // The stand-by value is a number: if no reply came, std::get<QString> throws for N3 and
        // E3, and the comparison with 0 fails for Z0.
        return got->calls() ? got->first() : IPAddressDesignResult(qint64(-99));
    };
    // Code 3 turns the result into the name of the computer, and into an empty text if PC_NAME is
    // missing. With code 0 the result is the number, and the PC_NAME that was sent along is
    // ignored.
    EXPECT_EQ(std::get<QString>(ip("N3")), "office-pc");
    EXPECT_EQ(std::get<QString>(ip("E3")), "");
    EXPECT_EQ(std::get<qint64>(ip("Z0")), 0);

    auto del = capture<DeviceDeleteResult>();
    tc.XPCDeviceDelete("A", del->handler(), del->error());
    ASSERT_TRUE(waitUntil([&] { return del->ended(); }, 10000));
    // Fatal, because the next lines dereference the optional. The reply names no selection, so the
    // first device is taken with state 3, as when a profile is opened.
    ASSERT_TRUE(del->first().SelectDevice);
    EXPECT_EQ(del->first().SelectDevice->DeviceSerialNo, "A");
    EXPECT_EQ(del->first().SelectDevice->State, 3);

    auto zq = capture<DeviceStateForZQResult>();
    tc.XPCGetDeviceStateForZQ("A", {}, 1, zq->handler(), zq->error());
    ASSERT_TRUE(waitUntil([&] { return zq->ended(); }, 10000));
    // The reply also holds ERROR_CODE 5, which does not divert the request to the error handler.
    // WifiMode is missing from the reply and reads as 0.
    EXPECT_EQ(zq->first().State, 2);
    EXPECT_EQ(zq->first().WifiMode, 0);

    // The same reply: an empty dictionary for one caller, 0 for the other.
    auto forZQ = capture<ErrorCodeResult>();
    auto plain = capture<qint64>();
    // Both requests send the same action and are open at once, so only the session tells their
    // replies apart.
    tc.XPCFirmUpdateForZQ("A", forZQ->handler(), forZQ->error());
    tc.XPCFirmUpdate("A", plain->handler(), plain->error());
    ASSERT_TRUE(waitUntil([&] { return forZQ->ended() && plain->ended(); }, 10000));
    EXPECT_FALSE(forZQ->first().ERROR_CODE);
    EXPECT_EQ(plain->first(), 0);
    EXPECT_EQ(tc.pendingCount(), 0);
}

TEST_F(TaskControllerTest, StatusRepliesCarryStatusUnderTheirOwnName) {
    auto d = daemon(answer("ACTION_DAZU_GET_SCANNER_NET_STATUS", {{"Status", 1}, {"DeviceStatus", 3}}) +
                    answer("ACTION_DAZU_GET_QCLOUD_ACCOUNT_INFO", {{"Status", "2"}, {"ERROR_CODE", 0}}));
    TC tc(client());
    auto net = capture<StatusResult>();
    auto account = capture<StatusResult>();
    tc.XPCGetScannerNetStatus("A", net->handler(), net->error());
    tc.XPCGetAccountInfo(account->handler(), account->error());
    ASSERT_TRUE(waitUntil([&] { return net->ended() && account->ended(); }, 10000));
    EXPECT_EQ(net->first().status, 1);
    EXPECT_EQ(net->first().DeviceStatus, 3);
    EXPECT_FALSE(net->first().ERROR_CODE);
    EXPECT_FALSE(account->first().status); // Status as text
    // A Status of the wrong kind leaves only its own field empty; the rest of the reply is still
    // read and the handler is called.
    EXPECT_EQ(account->first().ERROR_CODE, 0);
}

// ---- one outcome for every request ----

TEST_F(TaskControllerTest, ASecondReplyUnderTheSameSessionCallsNothing) {
    // Two reply rules make the daemon answer the one request twice, both times with code 5.
    auto d = daemon({"ACTION_PROFILE_WINDOW_STATE set ERROR_CODE 5", "ACTION_PROFILE_WINDOW_STATE reply",
                     "ACTION_PROFILE_WINDOW_STATE reply"});
    TC tc(client());
    auto got = capture<qint64>();
    tc.XPCProfileWindowStatus(1, 0, got->handler(), got->error());
    ASSERT_TRUE(waitUntil([&] { return got->ended(); }, 10000));
    const QString session = recorded(*d, 1).value(0).value("SESSIONID").toString();
    // The second reply left together with the first; route it again by hand as well.
    client().route(QVariantMap{{"SRC_NAME", kDaemon},
                               {"ACTION", "ACTION_PROFILE_WINDOW_STATE_RE"},
                               {"SESSIONID", session},
                               {"ERROR_CODE", 6}});
    // The condition never holds, so this is a plain pause of 300 ms that gives a wrong second call
    // time to show up.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(got->calls(), 1u);
    // Still the daemon's 5 and not the 6 routed by hand.
    EXPECT_EQ(got->first(), 5);
    EXPECT_TRUE(got->errorCodes().empty());
    // The client must have let go of the session too, otherwise each finished request would leave
    // a handler behind.
    EXPECT_FALSE(client().hasHandler(session));
    EXPECT_EQ(tc.pendingCount(), 0);
}

TEST_F(TaskControllerTest, RepliesWithoutAUsableSessionOrFromAnotherProcessCallNothing) {
    // Has no rules and therefore stays silent, which keeps the request open while the test plays
    // the replies itself.
    auto d = daemon();
    TC tc(client());
    auto got = capture<qint64>();
    tc.XPCFirmUpdate("A", got->handler(), got->error());
    const QString session = recorded(*d, 1).value(0).value("SESSIONID").toString();
    // Without a real session number the replies below would not test what they are meant to.
    ASSERT_FALSE(session.isEmpty());
    // The three replies differ from an acceptable one in one point each: no session at all, a
    // session that is a number instead of text, and the right session from the engine although the
    // request went to the daemon.
    client().route(QVariantMap{{"SRC_NAME", kDaemon}, {"ACTION", "X_RE"}, {"ERROR_CODE", 1}});
    client().route(
        QVariantMap{{"SRC_NAME", kDaemon}, {"ACTION", "X_RE"}, {"SESSIONID", 12}, {"ERROR_CODE", 1}});
    client().route(
        QVariantMap{{"SRC_NAME", kEngine}, {"ACTION", "X_RE"}, {"SESSIONID", session}, {"ERROR_CODE", 1}});
    // Checked without waiting, as route() calls the handler before it returns; the accepted reply
    // further down shows this, since its call is counted at once. The request must stay open,
    // because a rejected reply is no outcome.
    EXPECT_EQ(got->calls(), 0u);
    EXPECT_EQ(tc.pendingCount(), 1);
    // The real answer still gets through.
    client().route(
        QVariantMap{{"SRC_NAME", kDaemon}, {"ACTION", "X_RE"}, {"SESSIONID", session}, {"ERROR_CODE", "7"}});
    // The action X_RE is the same as in the rejected replies and names no known request, so it is
    // the session and the sender that decide.
    ASSERT_EQ(got->calls(), 1u);
    EXPECT_EQ(got->first(), 0); // a text ERROR_CODE counts as none
}

TEST_F(TaskControllerTest, AFailedSendCallsTheErrorHandlerOnceAndLeavesNothingRegistered) {
    // No daemon on the bus.
    TC tc(client());
    auto got = capture<qint64>();
    tc.XPCProfileWindowStatus(2, 0, got->handler(), got->error());
    ASSERT_TRUE(waitUntil([&] { return got->ended(); }, 10000));
    // Another plain pause, so that a second error, for instance from a timer left running, would
    // be seen.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(got->calls(), 0u);
    // Comparing the whole list demands exactly one error with this code.
    EXPECT_EQ(got->errorCodes(), std::vector<int>{8});
    EXPECT_EQ(tc.pendingCount(), 0);
}

TEST_F(TaskControllerTest, SilenceAndUnusableRepliesEndInTheTimeOut) {
    // The daemon answers the state query without "State" and the IP connection without a code.
    auto d = daemon({"ACTION_DEVICE_STATE reply", "ACTION_DEVICE_IP_CONNECT reply"});
    TC tc(client());
    // Set before the requests are made. It leaves time for all three messages to reach the daemon,
    // yet ends well inside the 20 seconds allowed below.
    tc.setRequestTimeoutMs(1500);
    auto state = capture<qint64>();
    auto ip = capture<IPAddressDesignResult>();
    auto silent = capture<DeviceChangeResult>();
    tc.XPCDeviceState("A", state->handler(), state->error());
    tc.XPCIPAddressDesign("192.0.2.1", "A", 0, ip->handler(), ip->error());
    tc.XPCDeviceChange(silent->handler(), silent->error());
    // Kept until the end, because the sessions in these messages are needed to ask the client
    // about its handlers.
    const QList<QVariantMap> sent = recorded(*d, 3);
    ASSERT_EQ(sent.size(), 3);
    ASSERT_TRUE(waitUntil([&] { return state->ended() && ip->ended() && silent->ended(); }, 20000));
    for (auto codes : {state->errorCodes(), silent->errorCodes()})
        EXPECT_EQ(codes, std::vector<int>{TC::kCodeRequestTimeout});
    EXPECT_EQ(ip->errorCodes(), std::vector<int>{TC::kCodeRequestTimeout});
    // A reply that lacks what the request needs does not reach the handler and does not end the
    // request either; the time-out does, just as for the request that got no reply.
    EXPECT_EQ(state->calls() + ip->calls() + silent->calls(), 0u);
    EXPECT_EQ(tc.pendingCount(), 0);
    for (const QVariantMap& m : sent)
        EXPECT_FALSE(client().hasHandler(m.value("SESSIONID").toString()));
}

TEST_F(TaskControllerTest, LongOperationsReportProgressAndCancelUnderTheirSession) {
    // The engine sends two progress messages and then the final reply, all for the one root
    // change.
    auto e = engine({"ACTION_ROOT_CHANGE processprogress 2", "ACTION_ROOT_CHANGE sessionreply"});
    TC tc(client());
    // Unlike Captured, these locals are shared by plain reference, so the test has to wait for all
    // three expected calls before it goes on.
    std::mutex mutex;
    int replies = 0, progress = 0;
    // The session is returned at once, as the caller needs it to cancel the operation later.
    const QString session = tc.XPCRootChange(
        "/data/new", 1, true, false,
        [&](const QVariantMap&) {
            std::lock_guard lock(mutex);
            ++replies;
        },
        [&](const QVariantMap&) {
            std::lock_guard lock(mutex);
            ++progress;
        },
        {});
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            // Progress and the final reply must reach separate handlers. Exact counts are
            // required, so a progress message taken for a reply would let the wait run out.
            return replies == 1 && progress == 2;
        },
        10000));
    const QVariantMap sent = recorded(*e, 1).value(0);
    EXPECT_EQ(sent.value("SESSIONID").toString(), session);
    // The third argument of XPCRootChange goes out as OLDHOME_ACCESS and the fourth as
    // ISDELSYNCDATA. Both are booleans and easy to swap, so the values here are the reverse of
    // those in the table test.
    EXPECT_EQ(sent.value("ISDELSYNCDATA"), false);
    EXPECT_EQ(sent.value("OLDHOME_ACCESS"), true);

    tc.XPCRootChangeCancel(session, {});
    // The cancellation is a message of its own, the second the engine records, and it is tied to
    // the operation only by the repeated session.
    const QVariantMap cancel = recorded(*e, 2).value(1);
    EXPECT_EQ(cancel.value("ACTION"), "ACTION_CONFIRM_CANCEL");
    EXPECT_EQ(cancel.value("SESSIONID").toString(), session);
    EXPECT_EQ(typedText(cancel.value("CONFIRM_CANCEL")), "i:1");
}

// ---- logs ----

std::mutex g_logMutex;
// Global because the log sink is a plain function and has no object in which to keep the lines.
// Every access goes through g_logMutex.
QStringList g_logLines;
void recordLog(int, const char* text) {
    std::lock_guard lock(g_logMutex);
    // Makes a copy of the text, so the line does not depend on the logger's buffer after the call.
    g_logLines << QString::fromUtf8(text);
}

TEST_F(TaskControllerTest, LogsNameKeysButNeverSecrets) {
    qv::log::setLogSink(&recordLog, false);
    // No peer is started here. The requests may fail, since what matters is the lines logged on
    // the way, and an error also counts as ended.
    TC tc(client());
    tc.setRequestTimeoutMs(500);
    auto cert = capture<qint64>();
    auto account = capture<StatusResult>();
    QVCertificate c;
    c.Password = "cert-secret-77";
    tc.XPCDeviceCertRegister("A", c, cert->handler(), cert->error());
    // The secrets sit inside a nested dictionary here, while the certificate's password is a field
    // of its own type, so both ways into a message are covered.
    tc.XPCSetAccountInfo({{"password", "account-secret-88"}, {"AccessToken", "token-99"}}, account->handler(),
                         account->error());
    ASSERT_TRUE(waitUntil([&] { return cert->ended() && account->ended(); }, 10000));
    // Taken off before the lines are read, so that later logging no longer goes to this test's
    // list.
    qv::log::setLogSink(nullptr);
    std::lock_guard lock(g_logMutex);
    const QString all = g_logLines.join('\n');
    // Proves that the sink received the request's log lines at all. Without it the checks for
    // secrets would also pass on an empty log.
    EXPECT_TRUE(all.contains("ACTION_DEVICE_CERT_REGISTER")) << qPrintable(all);
    for (const char* secret : {"cert-secret-77", "account-secret-88", "token-99"})
        EXPECT_FALSE(all.contains(secret)) << secret;
}

} // namespace
