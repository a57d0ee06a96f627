#pragma once

// What the controller's sources share: the controller's state, the values a request keeps for the
// handling of its reply, and the queue entries.

#include "qv/cloud/api/QVDazuQCloudController.h"

#include "QVLog/QVLog.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qv::cloud {

inline constexpr char kControllerFile[] = "QVDazuQCloudController";

// The values a request keeps for its reply. The controller holds the last ones written (one slot
// each); each queued request carries a copy of them as they were when it was sent, so a reply
// stores the values of its own request, whichever controller handles it.
struct Kept {
    bool useQcloud = false;
    QString nickName;
    QString accountName;
    int64_t colorID = 1;
    bool improvement = false;
    bool levelSuccess = false, levelError = false, levelAccept = false, levelHold = false;
    bool ignoreNotFoundError = false;
    bool targetRegion = false;
    int64_t urlType = 7;
    // The clickable PDF links' providers, when the request was their update.
    std::optional<std::pair<QString, QString>> pdfProviders;
};

struct QueueEntry {
    ReplyCallback callback;
    Kept kept;
};

struct QVDazuQCloudQueController::Impl {
    std::mutex lock;
    std::map<int64_t, QueueEntry> callbackQue;
    int64_t queqingIndex = 0; // the build's first index at the first request

    // Stores the kept values beside the callback waiting under the index.
    void attach(int64_t index, const Kept& kept);
    // Removes and returns the entry under the index.
    std::optional<QueueEntry> take(int64_t index);
};

struct QVDazuQCloudController::State : std::enable_shared_from_this<QVDazuQCloudController::State> {
    mutable std::mutex lock; // the properties, the kept values and the observer list
    QString domain;
    int64_t useTestCertification = 0;
    QString mobileUUID, osVersion, appVersion, mobileName, appLocale, appLang;
    int64_t silentConnect = 0;
    std::atomic<int64_t> initRestFramework{0};
    Kept kept;
    std::vector<qv::ObserverToken> observers;
    std::mutex regionLock;

    QString domainNow() const {
        std::lock_guard guard(lock);
        return domain;
    }
    QString localeNow() const {
        std::lock_guard guard(lock);
        return appLocale;
    }
    QString uuidNow() const {
        std::lock_guard guard(lock);
        return mobileUUID;
    }

    void addObservers();
    void removeObservers();

    RegionCheck checkRegionValid(int64_t postType, const std::optional<QString>& checkLocal);
    // The server-domain request; `index` receives the queue index of the callback.
    uint64_t setServerDomainReply(int64_t domainMode, ReplyCallback reply, int64_t postType, int64_t* index);
    RestCommunicationResult syncSetServerDomain(int64_t domainMode, int64_t postType);
    // (status, whether the request method must return it at once).
    std::pair<uint64_t, bool> checkInitAndSetServerDomain(int64_t queIndex, int64_t postType);

    // The request sequence every request method follows. `keep` writes the request's kept values
    // (may be empty); `call` calls the client with the queue index and answers its status, or none
    // when the method stops early (the callback is removed and 1 returned).
    uint64_t request(const char* name, const char* function, ReplyCallback reply, int64_t postType,
                     const std::function<void(Kept&)>& keep,
                     const std::function<std::optional<unsigned>(int64_t index)>& call);

    void onSuccess(const qv::Notification& notification);
    void onError(const qv::Notification& notification);
    void onRefresh(const qv::Notification& notification);
};

// Whether a reply's queue index is one of this build's.
bool ownIndex(int64_t index);

// Calls the callback under the index 0.1 s from now on a background thread.
void delayExecQue(int64_t queIndex, const qv::Notification& notification, bool communicationResult,
                  int fileError);

// "_QVCError(rawValue: 2)", as the status prints itself in the error lines.
std::string statusText(uint64_t status);

// Reading the notices' values by type.
std::optional<QString> textValue(const QVariantMap& map, const QString& key);
std::optional<int64_t> integerValue(const QVariantMap& map, const QString& key);
std::optional<bool> booleanValue(const QVariantMap& map, const QString& key);

} // namespace qv::cloud
