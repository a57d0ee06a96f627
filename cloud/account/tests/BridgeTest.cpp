// The cloud bridge of the older dialogs: which reply reaches which waiter, and which window gets a
// nonce.

#include "qv/cloud/account/QCloudController.h"

#include "qv/cloud/QCRestFrmwk.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/BusTestEnvironment.h"

#include <gtest/gtest.h>

namespace a = qv::cloud::account;

namespace {

// Wraps a map as the info of an unnamed, senderless notification. The tests pass it straight to
// the bridge's handlers, so nothing is posted and only the map decides what a handler does.
qv::Notification note(const QVariantMap& info) {
    return qv::Notification{QString(), nullptr, info};
}

TEST(CloudBridge, FolderRepliesGoToTheirWaitersInOrderAndErrorsCarryTheirMessage) {
    a::QCloudController bridge;
    std::vector<QString> got;
    // Each waiter records its own name and the folder id it was given, or "none" when it is called
    // with nullopt. It holds a reference to got and a bare pointer to the name, so got must
    // outlive the bridge's queue and the names must be string literals.
    auto waiter = [&](const char* name) {
        return [&got, name](const std::optional<QVariantMap>& info) {
            got.push_back(QString(name) + ":" +
                          (info ? info->value("current_id").toString() : QString("none")));
        };
    };
    // The queue order matters: one folder reply uses up one waiter from the front. The success
    // below therefore goes to "first" and the error after it to "second".
    bridge.arrBlock.push_back(waiter("first"));
    bridge.arrBlock.push_back(waiter("second"));
    std::vector<QString> warnings;
    // The hooks are static and shared by every bridge, and this one refers to a local vector. They
    // have to be emptied before the test returns.
    a::QCloudController::applicationHooks().showWarning = [&](const QString& m) { warnings.push_back(m); };
    bridge.didSuccessfullReceiveDataNotification(note({{QC_RestFunc_Type, 42}, {"current_id", "f2"}}));
    // An error for function 42 does two things: it calls the next waiter with nullopt and shows a
    // warning. The message key holds the code in decimal, so 0x10406 is looked up as 66566.
    bridge.didReceiveErrorNotification(note({{QC_RestFunc_Type, 42}, {cloud_error_code, 0x10406}}));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "first:f2");
    EXPECT_EQ(got[1], "second:none");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], qv::strings::localizedString("qcloud_getfolderinfo_err_66566"));
    // The same code under another function type falls back to the general qcloud_err_ key.
    bridge.didReceiveErrorNotification(note({{QC_RestFunc_Type, 8}, {cloud_error_code, 0x10406}}));
    EXPECT_EQ(warnings.back(), qv::strings::localizedString("qcloud_err_66566"));
    EXPECT_NE(warnings[0], warnings.back()) << "the folder list has a sentence of its own";
    // The comparisons above would also hold if both sides were only the key, so this loop checks
    // that real sentences were shown.
    for (const QString& w : warnings)
        EXPECT_FALSE(w.isEmpty() || w.startsWith("qcloud_")) << w.toStdString();
    // A data reply carrying an error code is dropped.
    bridge.arrBlock.push_back(waiter("third"));
    bridge.didSuccessfullReceiveDataNotification(
        note({{QC_RestFunc_Type, 42}, {cloud_error_code, 5}, {"current_id", "x"}}));
    // The waiter stays queued, since the dropped reply neither calls it nor removes it.
    EXPECT_EQ(bridge.arrBlock.size(), 1u);
    a::QCloudController::applicationHooks() = {};
}

TEST(CloudBridge, ANonceReachesOneWindowAndTheListKeepsItsServices) {
    a::QCloudController bridge;
    bool google = true, sync = true;
    std::vector<QString> reached;
    // This must be a reference: the bridge reads the shared hooks, not a copy.
    auto& app = a::QCloudController::applicationHooks();
    app.hasAppAuthCtl = [] { return true; };
    app.hasAppAuthCtlForGoogleDrive = [&] { return google; };
    app.hasAppAuthCtrlForSyncRefreshToken = [&] { return sync; };
    app.appAuthCtlSetNonce = [&](const QString& n) { reached.push_back("app:" + n); };
    app.googleDriveSetNonce = [&](const QString& n) { reached.push_back("google:" + n); };
    app.syncRefreshSetNonce = [&](const QString& n) { reached.push_back("sync:" + n); };
    // Only this hook turns sync off; the test never does so itself. That "n3" gets past the sync
    // window shows that the bridge called it after delivering "n2".
    app.clearAppAuthCtrlForSyncRefreshToken = [&] { sync = false; };
    // All three windows are open here and Google Drive is asked first. With it closed, "n2" goes
    // to the sync window, and once that is cleared "n3" is left to the general one.
    bridge.didSuccessfullReceiveDataNotification(note({{QC_RestFunc_Type, 63}, {"nonce", "n1"}}));
    google = false;
    bridge.didSuccessfullReceiveDataNotification(note({{QC_RestFunc_Type, 63}, {"nonce", "n2"}}));
    bridge.didSuccessfullReceiveDataNotification(note({{QC_RestFunc_Type, 63}, {"nonce", "n3"}}));
    EXPECT_EQ(reached, (std::vector<QString>{"google:n1", "sync:n2", "app:n3"}));
    app = {};

    // The entry that is not a map is skipped without leaving a gap, so Box ends up at index 1 of
    // two.
    bridge.didSuccessfullReceiveDataNotification(
        note({{QC_RestFunc_Type, 8},
              {"external_services", QVariantList{QVariantMap{{"name", "Drive"}}, QString("junk"),
                                                 QVariantMap{{"name", "Box"}}}}}));
    ASSERT_EQ(bridge.arrExService.size(), 2);
    EXPECT_EQ(bridge.arrExService[1].name, QString("Box"));
    bridge.didSuccessfullReceiveDataNotification(note({{QC_RestFunc_Type, 8}}));
    EXPECT_EQ(bridge.arrExService.size(), 2) << "a reply without a list keeps the last one";
    // The map has no refresh token, so that member stays unset while the access token and the
    // region URL are taken over.
    bridge.didRefreshAccessTokenAutomaticNotification(
        note({{"access_token", "a"}, {"api_url", "https://x/"}}));
    EXPECT_EQ(bridge.accessToken, QString("a"));
    EXPECT_FALSE(bridge.refreshToken.has_value());
    EXPECT_EQ(bridge.regionURL, QString("https://x/"));
}

} // namespace
