/*
 * Pins the two lookup tables of the bus vocabulary. On the send side a row number gives a target
 * process and an action name; on the receive side a message gives a name, and that name gives a
 * numeric code. The expected values are written out as literals, so renumbering a row or
 * respelling an action fails here even when the tables still agree with each other. The tests call
 * the lookups directly, without a bus or shared state, and can run in any order.
 */
#include "XpcVocabulary.h"

#include "QuvindraXPCFrw/QVXPCKeys.h"

#include <gtest/gtest.h>

#include <set>

using namespace qv::resident;

TEST(SendTable, RowsHaveTheirFixedTargetAndAction) {
    struct Case {
        int row;
        const char* target;
        const char* action;
    };
    // An action name alone does not identify a row: ACTION_DEVICE_SCAN is row 24 towards
    // QVXPC_PROCESS_DAZU and row 95 towards the wizard. Target and action are therefore checked
    // together.
    const Case cases[] = {
        {0, "QVXPC_PROCESS_DAZU", "ACTION_PROFILE_OPEN_RE"},
        {7, "QVXPC_PROCESS_DAZU_WIZARD", "ACTION_DEVICE_BRACKEN_SEARCH_RE"},
        {24, "QVXPC_PROCESS_DAZU", "ACTION_DEVICE_SCAN"},
        {58, "QVXPC_PROCESS_MENUBAR", "ACTION_MENUBAR_DEVCHANGE_RE"},
        {63, "QVXPC_PROCESS_DBREGISTE", "SCAN"},
        {68, "QVXPC_PROCESS_IMGPROCESS_SCAN", "ScanStatus"},
        {69, "QVXPC_PROCESS_IMGPROCESS_SCAN", "SettingFile"},
        {76, "QVXPC_PROCESS_IMGPROCESS_SCAN", "smec"},
        {77, "QVXPC_PROCESS_DAZU", "ACTION_DAZU_FIRMUPDATE"},
        {79, "QVXPC_PROCESS_DAZU", "ACTION_RES_ADDEZR"},
        {95, "QVXPC_PROCESS_DAZU_WIZARD", "ACTION_DEVICE_SCAN"},
        {102, "QVXPC_PROCESS_DATA_CONVERT", "ACTION_CONVERTER_CONVET_FINISH_RE"},
        {103, "QVXPC_PROCESS_DAZU_WIZARD", "ACTION_DEVICE_CERT_REGISTER_RE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(targetNameForSend(c.row), QString::fromLatin1(c.target)) << c.row;
        EXPECT_EQ(actionNameForSend(c.row), QString::fromLatin1(c.action)) << c.row;
    }
    const std::set<QString> targets = {
        "QVXPC_PROCESS_DAZU",    "QVXPC_PROCESS_DAZU_WIZARD",     "QVXPC_PROCESS_DBREGISTE",
        "QVXPC_PROCESS_MENUBAR", "QVXPC_PROCESS_IMGPROCESS_SCAN", "QVXPC_PROCESS_DATA_CONVERT"};
    int rows = 0;
    for (int row = 0; row <= kLastSendRow; ++row) {
        // Empty rows are passed over without a failure, so a row that loses its target is noticed
        // only by the count after the loop.
        if (targetNameForSend(row).isEmpty()) continue;
        ++rows;
        EXPECT_TRUE(targets.count(targetNameForSend(row))) << row;
        EXPECT_FALSE(actionNameForSend(row).isEmpty()) << row;
    }
    EXPECT_EQ(rows, 103); // 0-103 without 78
    // Numbers below, inside the gap of and beyond the table must give empty strings for both
    // lookups.
    for (int row : {-1, 78, 104, 1000}) {
        EXPECT_TRUE(targetNameForSend(row).isEmpty()) << row;
        EXPECT_TRUE(actionNameForSend(row).isEmpty()) << row;
    }
}

TEST(SendTable, FileFormExactlyForTheListedRows) {
    const std::set<int> large = {0, 1, 2, 3, 6, 12, 19, 21, 25, 50, 58};
    for (int row = 0; row <= kLastSendRow + 1; ++row) {
        // Row 13 is the one whose form depends on the message, so it is checked separately below.
        if (row == 13) continue;
        EXPECT_EQ(isNeedUseSend4M1(row, {}), large.count(row) > 0) << row;
        // The Profiles key that switches row 13 to the file form must change nothing for the other
        // rows.
        EXPECT_EQ(isNeedUseSend4M1(row, {{"Profiles", QVariantList{}}}), large.count(row) > 0) << row;
    }
    EXPECT_FALSE(isNeedUseSend4M1(13, {{"Devices", 1}}));
    // The list is empty, so the presence of the key decides, not the amount of data.
    EXPECT_TRUE(isNeedUseSend4M1(13, {{"Profiles", QVariantList{}}}));
}

TEST(ReceiveTable, NamesMapToTheirCodes) {
    EXPECT_EQ(actionTypeForReceive("ACTION_PROFILE_OPEN"), 0);
    EXPECT_EQ(actionTypeForReceive("ACTION_ACCOUNT_SELECT_DEVICE"), 20);
    EXPECT_EQ(actionTypeForReceive("ACTION_DAZU_FIRMUPDATE_RE"), 41);
    EXPECT_EQ(actionTypeForReceive("SCAN_REGISTER_FINISHED"), 53);
    EXPECT_EQ(actionTypeForReceive("ScanPapers"), 62);
    EXPECT_EQ(actionTypeForReceive("PageProcEnd"), 64);
    EXPECT_EQ(actionTypeForReceive("ACTION_CONVERTER_CONVET_FINISH"), 86);
    EXPECT_EQ(actionTypeForReceive("ACTION_MENUBAR_SEND_STATE"), 94);
    // Unknown names give -1 because 0 is a real code. Matching is exact and case-sensitive, and
    // names that are only sent, such as SCAN of row 63, are not accepted here.
    for (const char* unknown :
         {"", "action_profile_open", "ACTION_PROFILE_OPEN_RE", "SCAN", "Refresh Wifi Item"})
        EXPECT_EQ(actionTypeForReceive(unknown), -1) << unknown;
    // Names that are recognised and then ignored by the dispatch.
    const QStringList some = {"ACTION_DEVICE_WIFI_INPUT", "ACTION_MAIN_WINDOW_EXTAPPOPEN",
                              "ACTION_DEVICE_PROFILE_SYNC_RE", "ACTION_DEVICE_SCAN_RE",
                              "ACTION_DEVICE_LETSUSE_RE"};
    // Paired with the names above by position; the loop runs to some.size(), so a name added there
    // needs its code here.
    const int expected[] = {14, 19, 25, 26, 69};
    for (int i = 0; i < some.size(); ++i)
        EXPECT_EQ(actionTypeForReceive(some[i]), expected[i]);
}

TEST(ReceiveTable, ImageServerEventsAreNamedByClassAndId) {
    const QString img = "QVXPC_PROCESS_IMGPROCESS_SCAN";
    auto event = [&](const QString& cls, const QString& id) {
        // ACTION holds a valid name on purpose: a lookup that fell back to it for an image server
        // event would return ACTION_PROFILE_OPEN and fail the checks below.
        return QVariantMap{
            {"SRC_NAME", img}, {"EventClass", cls}, {"EventID", id}, {"ACTION", "ACTION_PROFILE_OPEN"}};
    };
    EXPECT_EQ(actionNameFromReceive(event("smec", "sppe")), "PageProcEnd");
    EXPECT_EQ(actionTypeForReceive(actionNameFromReceive(event("smec", "sppe"))), 64);
    EXPECT_EQ(actionNameFromReceive(event("smec", "spsf")), "ScanPapers");
    EXPECT_EQ(actionNameFromReceive(event("smec", "smpm")), "PasswordType");
    // Class and id must both match; a known half with an unknown one gives an empty name.
    EXPECT_TRUE(actionNameFromReceive(event("smec", "xxxx")).isEmpty());
    EXPECT_TRUE(actionNameFromReceive(event("abcd", "sppe")).isEmpty());
    // Other senders are named by ACTION.
    EXPECT_EQ(actionNameFromReceive({{"SRC_NAME", "QVXPC_PROCESS_DAZU"},
                                     {"ACTION", "ACTION_PROFILE_OPEN"},
                                     {"EventClass", "smec"},
                                     {"EventID", "sppe"}}),
              "ACTION_PROFILE_OPEN");
}
