/*
 * Pins how the client turns a failed reply into a code and a message, and how it names calls,
 * reads the authenticate header, masks log text and accepts reply JSON. The tests call these
 * functions directly, without a server or an event loop, and do not depend on one another. The
 * error mapping is a table in which neighbouring rows often differ in one input, which shows what
 * the choice of code rests on.
 */
#include "QCInternal.h"

#include <gtest/gtest.h>

namespace {

struct MappingCase {
    QCRestFuncType type;
    QCResponseStatusCode status;
    // Null stands for a reply without this field; fromLatin1 turns it into a null QString. The
    // same holds for the description.
    const char* error;
    const char* description;
    // In many rows the last three hexadecimal digits repeat the status in decimal form: 0x11401
    // belongs to 401 and 0x12424 to 424. Codes such as 0x20004 and 0x40001 do not follow this.
    uint64_t code;
    const char* message;
};

TEST(ErrorMapping, StatusTypeErrorAndDescriptionGiveCodeAndMessage) {
    // The same reply can give different codes for different call types: "Invalid otp" with status
    // 400 is 0x21400 for type 9 but 0x10400 for type 12. The error name is matched without regard
    // to letter case, as INVALID_GRANT shows. The description is matched more strictly: "the
    // account is locked." gives 0x18400, while the form with a capital and no full stop gives
    // 0x1F400.
    const MappingCase cases[] = {
        {40, 401, "invalid_token", "The access token is expired", 0x11401, "The access token is expired"},
        {41, 401, "invalid_token", "The access token is expired", 0x10401,
         "client id or client secret is invalid"},
        {9, 400, "invalid_grant", "Invalid otp: 3 tries left", 0x21400, "Invalid otp: 3 tries left"},
        {9, 400, "INVALID_GRANT", "Invalid otp", 0x21400, "Invalid otp"},
        {9, 400, "invalid_grant", "the account is locked.", 0x18400, "the account is locked."},
        {9, 400, "invalid_grant", "The account is locked", 0x1F400, "The account is locked"},
        {9, 400, "invalid_grant", nullptr, 0x19400, "invalid_grant"},
        {10, 400, "invalid_grant", "The refresh token is expired", 0x14400, "The refresh token is expired"},
        {9, 400, "mfa_code_required", nullptr, 0x20400, "mfa_code_required"},
        {9, 400, nullptr, "whatever", 0x1F400, "whatever"},
        {12, 400, "invalid_grant", "Invalid otp", 0x10400, "bad request error"},
        {43, 400, nullptr, nullptr, 0x20004, "locale error"},
        {12, 401, "invalid_token", "Invalid user: User does not exist", 0x20401,
         "Invalid user: User does not exist"},
        {12, 401, "invalid_token", "Invalid user", 0x13401, "Invalid user"},
        {12, 401, nullptr, nullptr, 0x15401, "Undefined error"},
        {12, 401, "invalid_client", nullptr, 0x17401, "invalid_client"},
        {12, 401, "other", "text", 0x1F401, "text"},
        {12, 423, "unknown", nullptr, 0x18400, "account was locked"},
        {12, 424, "external_service_error", nullptr, 0x12424, "external_service_error"},
        {12, 424, nullptr, nullptr, 0x10424, "Undefined error"},
        {42, 510, nullptr, nullptr, 0x10510, "external service unavailable"},
        {12, 510, nullptr, nullptr, 0x40001, "Undefined error"},
        {12, 504, nullptr, nullptr, 0x10504, "gateway timeout"},
        {12, 418, nullptr, nullptr, 0x40001, "Undefined error"},
        {12, 202, nullptr, nullptr, 0x10202, "accepted"},
        {12, 0, nullptr, nullptr, 0x30002, "Time out"},
        {12, -1, nullptr, nullptr, 0x30001, "network error"},
        {12, 200, nullptr, nullptr, 0, "Undefined error"},
    };
    // The message is often the description, or the error name when there is no description, as
    // with invalid_grant for type 9. Other rows have a fixed text, such as "bad request error".
    // Statuses 0 and -1 are no HTTP statuses and give "Time out" and "network error". Status 200
    // has code 0 but still the text "Undefined error", so success shows in the code, not in the
    // message.
    for (const MappingCase& c : cases) {
        const QVariantMap info = getErrorInfoWithStatusCode(c.type, c.status, QString::fromLatin1(c.error),
                                                            QString::fromLatin1(c.description));
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " status " << c.status << " error " << (c.error ? c.error : "-")
                     << " description " << (c.description ? c.description : "-"));
        // The size check catches an additional key that the two value checks would not see.
        EXPECT_EQ(info.size(), 2);
        EXPECT_EQ(info.value(cloud_error_code).toULongLong(), c.code);
        EXPECT_EQ(info.value(cloud_error_message).toString(), QString::fromLatin1(c.message));
    }
}

TEST(FuncNames, NamesByValueAndAFallbackForValuesNotListed) {
    EXPECT_EQ(getFuncName(-1), "QCRestFuncType_Unknown");
    EXPECT_EQ(getFuncName(0), "QCRestFuncType_GetBatchList");
    EXPECT_EQ(getFuncName(43), "QCRestFuncType_SetServerDomain");
    EXPECT_EQ(getFuncName(143), "QCRestFuncType_GetLinkProviderOptions");
    // A value without a name of its own is written into the fallback text, so the number is not
    // lost in a log.
    EXPECT_EQ(getFuncName(53), "QCRestFuncType_53");
    EXPECT_EQ(getFuncName(-7), "QCRestFuncType_-7");
}

TEST(AuthenticateHeader, KeepsOnlyErrorAndDescriptionWithoutQuotes) {
    // The header is folded over a line break, which must not end up in the second key. The scheme
    // word and the realm are dropped.
    const QVariantMap info = qc::QCBaseJson::parseAuthenticateInfoFromHTTPResponse(
        "Bearer realm=\"cloud\", error=\"invalid_token\",\r\n error_description=\"The access token is "
        "expired\"");
    EXPECT_EQ(info, (QVariantMap{{"error", "invalid_token"},
                                 {"error_description", "The access token is expired"}}));
    EXPECT_TRUE(qc::QCBaseJson::parseAuthenticateInfoFromHTTPResponse(QByteArray()).isEmpty());
    // A value holding "=" keeps what stands before it.
    EXPECT_EQ(qc::QCBaseJson::parseAuthenticateInfoFromHTTPResponse("Bearer error=\"a=b\"").value("error"),
              "a");
}

TEST(LogText, SecretsAreMaskedWhereverTheySit) {
    // Secrets sit at the top level and one map deeper. "kept" stands beside the two tokens to show
    // that masking works entry by entry and does not blank the whole inner map.
    const QString text = qc::describeForLog(QVariantMap{
        {"Authorization", "Bearer abc123"},
        {"reply", QVariantMap{{"access_token", "tok-1"}, {"refresh_token", "tok-2"}, {"kept", "visible"}}},
        {"client_secret", "s3cr3t"},
        {"password", "pw"},
        {"otp", "123456"},
        {"nonce", "n-1"}});
    for (const char* secret : {"abc123", "tok-1", "tok-2", "s3cr3t", "pw", "123456", "n-1"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret << " in " << text.toStdString();
    EXPECT_TRUE(text.contains("visible"));
}

TEST(ReplyJson, SizeAndDepthAreCapped) {
    // 60 nested arrays pass and 65 do not, so the limit lies between them; the test does not fix
    // the exact number.
    EXPECT_TRUE(qc::parseReplyJson(QByteArray(60, '[') + QByteArray(60, ']')));
    EXPECT_FALSE(qc::parseReplyJson(QByteArray(65, '[') + QByteArray(65, ']')));
    // Brackets inside strings do not count.
    EXPECT_TRUE(qc::parseReplyJson("{\"k\":\"" + QByteArray(200, '[') + "\"}"));
    EXPECT_FALSE(qc::parseReplyJson("not json"));
    // A bare value is refused by default and accepted when the second argument is true.
    EXPECT_FALSE(qc::parseReplyJson("12"));
    EXPECT_EQ(qc::parseReplyJson("12", true)->toInt(), 12);
}

} // namespace
