/*
 * Checks pure conversions by comparing their results with literal values: the error reply built
 * from a received message, the log text made of a message, and the mapping between raw numbers,
 * document types and content info file names. The tests share no state, so they can run in any
 * order.
 */
#include "LogText.h"
#include "NotificationController.h"

#include <gtest/gtest.h>

using namespace qv::reg;

TEST(ErrorReply, FormFollowsTheReceivedAction) {
    struct Case {
        const char* name;
        QVariantMap received;
        QVariantMap expected;
    };
    // The action picks the form: a scan cancel gains FROMSCAN and loses its session, a type change
    // gets a fixed error action, and ACTION_FILE_DELETE gets the suffix _RE. A missing or
    // non-string action leaves no ACTION in the reply, but the session stays.
    const Case cases[] = {
        {"scan keeps its action and scan id, never the session",
         {{"ACTION", "CANCEL_SCAN"}, {"ScanID", "S1"}, {"SESSIONID", "x"}},
         {{"ACTION", "CANCEL_SCAN"}, {"FROMSCAN", 1}, {"ScanID", "S1"}, {"ERROR_CODE", 5}}},
        {"type change",
         {{"ACTION", "TYPE_CHANGE_CANCEL"}, {"SESSIONID", "T"}},
         {{"ACTION", "TYPE_CHANGE_REGISTER_ERROR"}, {"SESSIONID", "T"}, {"ERROR_CODE", 5}}},
        {"home without session",
         {{"ACTION", "ACTION_FILE_DELETE"}},
         {{"ACTION", "ACTION_FILE_DELETE_RE"}, {"ERROR_CODE", 5}}},
        {"no action", {{"SESSIONID", "Q"}}, {{"SESSIONID", "Q"}, {"ERROR_CODE", 5}}},
        {"action not a string", {{"ACTION", 3}, {"SESSIONID", "Q"}}, {{"SESSIONID", "Q"}, {"ERROR_CODE", 5}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convertReceivedInfoToErrorInfo(5, c.received), c.expected) << c.name;
}

TEST(LogText, SecretsAreMaskedAtAnyDepth) {
    const QVariantMap message{
        {"ACTION", "ACTION_SET_SYNCSERVICE"},
        {"PassWord", "hunter2"},
        {"ACCOUNT", QVariantList{QVariantMap{{"refresh_token", "abc123"}, {"user", "u"}}}}};
    const QString text = describeForLog(message);
    EXPECT_FALSE(text.contains("hunter2")) << text.toStdString();
    EXPECT_FALSE(text.contains("abc123")) << text.toStdString();
    EXPECT_TRUE(text.contains("ACTION_SET_SYNCSERVICE"));
    EXPECT_TRUE(text.contains("user = u"));
}

#include "EngineTypes.h"

TEST(EngineTypes, RangesMappingAndContentFileNames) {
    // Limits differ per enum: 3 is refused for FeedbackState but accepted for DrowoutState.
    EXPECT_FALSE(engineEnumFromRaw<QVContentType>(0));
    EXPECT_FALSE(engineEnumFromRaw<QVContentType>(5));
    EXPECT_FALSE(engineEnumFromRaw<OCRType>(0));
    EXPECT_FALSE(engineEnumFromRaw<FeedbackState>(3));
    EXPECT_TRUE(engineEnumFromRaw<DrowoutState>(3));
    EXPECT_FALSE(engineEnumFromRaw<OCRSource>(6));
    EXPECT_TRUE(engineEnumFromRaw<QVHCActionType>(9));
    for (int64_t doc = 1; doc <= 4; ++doc)
        EXPECT_EQ(convertContentTypeToDocType(convertDocTypeToContentType(doc)), doc);
    EXPECT_EQ(convertDocTypeToContentType(3), QVContentType::Card);
    EXPECT_EQ(getContentTypeByJsonFile("/a/b/ReceiptInfo.json"), 4);
    // Matching is case-sensitive: the lower-case name gives 1, not 4.
    EXPECT_EQ(getContentTypeByJsonFile("receiptinfo.json"), 1);
    EXPECT_EQ(getContentInfoJsonName(0), "UnclassifiedInfo.json");
    EXPECT_EQ(getContentInfoJsonName(5), "UnclassifiedInfo.json");
    EXPECT_TRUE(RAW_MANAGED_FOLDER_HEAD().endsWith("/Quelt/Quvindra Zove/Managed/Content/raw/"));
}
