#pragma once

// The profile windows' asynchronous requests to the maker's cloud. A window asks by name with its
// parameters; the answer comes once, on the GUI thread, within a bounded time: the reply of the
// cloud client, "not issued" when the request could not be queued, or a time-out. No window waits in
// a nested run loop. The shipped service answers "not issued" until the cloud client is in the
// program; tests install a scripted one.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace qv::profiles::settingform {

namespace cloud_requests {
inline constexpr char kImageProcessingSetting[] = "getImageProcessingSetting";
inline constexpr char kCloudProfiles[] = "getCloudProfiles";
inline constexpr char kAccountInfo[] = "checkAccountInfo";
inline constexpr char kUsePolicyVersion[] = "checkUsePolicyVersion";
inline constexpr char kPostProfiles[] = "postProfiles";
inline constexpr char kUpdateImageProcessingSetting[] = "updateImageProcessingSetting";
inline constexpr char kGetScanSetting[] = "getScanSetting";
inline constexpr char kPostScanSetting[] = "postScanSetting";
inline constexpr char kDeleteProfiles[] = "deleteProfiles";
inline constexpr char kPostCloudProfiles[] = "postCloudProfiles";
} // namespace cloud_requests

// The checks made of several requests (kAccountInfo, kCloudProfiles, kUsePolicyVersion) answer a
// successful reply whose "code" is their outcome: for the account 0 ready, 1 not signed in, 2 the
// cloud service not turned on, 3 no answer, 4 the cloud-information file unusable; for the cloud
// profiles 0 (with "profiles"), the service's error code or -1; for the use policy 0 agreed, 1 a
// newer one to agree to, 2 not readable.

struct CloudReply {
    bool issued = true; // false: the request was not queued (nothing was sent)
    bool timedOut = false;
    bool success = false;
    qint64 fileError = 0; // non-zero: the cloud-information file was unusable
    QVariantMap userInfo; // the response dictionary, or the failure's information
};

class QVCloudRequestService {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
    using Reply = std::function<void(const CloudReply&)>;

    virtual ~QVCloudRequestService() = default;

    // Sends the request; `reply` runs exactly once on the GUI thread, at the latest after `timeout`.
    void request(const QString& name, const QVariantMap& parameters, Reply reply,
                 std::chrono::milliseconds timeout = kDefaultTimeout);

    static QVCloudRequestService& shared();
    // Replaces the service (tests); null restores the shipped one.
    static void setShared(std::unique_ptr<QVCloudRequestService> service);

protected:
    // Queues the request; false when it could not be. `done` may be called from any thread, once.
    virtual bool issue(const QString& name, const QVariantMap& parameters,
                       std::function<void(CloudReply)> done) = 0;
};

// The service until the cloud client is in the program: nothing is issued.
class UnavailableCloudRequestService : public QVCloudRequestService {
protected:
    bool issue(const QString&, const QVariantMap&, std::function<void(CloudReply)>) override { return false; }
};

// Answers each request name from a script, off the GUI thread, and records what was asked.
class ScriptedCloudRequestService : public QVCloudRequestService {
public:
    struct Answer {
        bool issue = true;
        bool answer = true; // false: never answers (the time-out ends the request)
        CloudReply reply;
    };
    void script(const QString& name, Answer answer);
    QList<std::pair<QString, QVariantMap>> requests() const;

protected:
    bool issue(const QString& name, const QVariantMap& parameters,
               std::function<void(CloudReply)> done) override;

private:
    mutable std::mutex mutex_;
    QMap<QString, Answer> script_;
    QList<std::pair<QString, QVariantMap>> requests_;
};

} // namespace qv::profiles::settingform
