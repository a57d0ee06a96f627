#pragma once

// The account pages' operations: sign-in, sign-out, the reload of the signed-in account and the
// changes of its settings. Each runs its requests one after the other, each waited for, and returns
// one result; what the replies carry is stored by the reply dispatch before the next step. They
// block the calling thread: the pages run them on `accountPageQueue()`, never on the GUI thread.

#include "qv/cloud/api/QVDazuQCloudController.h"

#include "QVDispatch/SerialQueue.h"

#include <QString>

#include <cstdint>
#include <optional>

#define QV_CLOUDACCOUNT_EXPORT __attribute__((visibility("default")))

namespace qv::cloud::account {

// The serial queue the account pages run these operations on.
QV_CLOUDACCOUNT_EXPORT qv::SerialQueue& accountPageQueue();

// Signs in (the token step skipped with `isSkip`, when the caller holds the tokens already), agrees
// the terms are current, reads the account, registers this computer for notices and updates the
// account information. A failure before the account update ends signed out.
QV_CLOUDACCOUNT_EXPORT AccountViewCommunicationResult signIn(int64_t qcloudQueID,
                                                             const std::optional<QString>& user,
                                                             const std::optional<QString>& pass,
                                                             int64_t colorIdForFirstActivation,
                                                             const QString& otp, bool isSkip);
QV_CLOUDACCOUNT_EXPORT AccountViewCommunicationResult privateSignIn(int64_t qcloudQueID, const QString& user,
                                                                    const QString& pass, const QString& otp);
QV_CLOUDACCOUNT_EXPORT AccountViewCommunicationResult privateMobileDevice(int64_t qcloudQueID);
// Undoes a sign-in: deletes this computer's registration (whatever the answer), clears the client
// and resets the store. Posts nothing.
QV_CLOUDACCOUNT_EXPORT void privateSignOut(int64_t qcloudQueID);
// The user's sign-out: as above, then "LogOut" in every case. The result tells only the store's reset.
QV_CLOUDACCOUNT_EXPORT AccountViewCommunicationResult signOut(int64_t qcloudQueID);
QV_CLOUDACCOUNT_EXPORT AccountViewCommunicationResult reloadAccountView(int64_t qcloudQueID);
QV_CLOUDACCOUNT_EXPORT AccountViewCommunicationResult updateUseQCloud(int64_t qcloudQueID, bool useQCloud);
QV_CLOUDACCOUNT_EXPORT AccountViewCommunicationResult updateDeviceSetting(int64_t qcloudQueID,
                                                                          bool levelAccept, bool levelHold,
                                                                          bool levelSuccess, bool levelError);
QV_CLOUDACCOUNT_EXPORT AccountViewCommunicationResult updatePDF(int64_t qcloudQueID, const QString& strMap,
                                                                const QString& strCalendar);
QV_CLOUDACCOUNT_EXPORT AccountViewCommunicationResult
updateAccountSetting(int64_t qcloudQueID, const std::optional<QString>& nickName, int64_t userColor,
                     const std::optional<QString>& accountName, bool joinProgram);

} // namespace qv::cloud::account
