#pragma once

// The register step of a document-type change: hands the re-processed pages of each content to the
// registration engine, one TYPE_CHANGE message per page, and after the last content the finish
// message whose reply is the change's result. It also sends the cancel and error re-send messages
// and listens for the engine's error broadcast while pages are in flight. Every message of one
// change carries the change's session id, and only replies of that session are taken.
//
// Waits end on the engine's answer, on a failed send, on the engine's death (its bus name no longer
// held by a live process) or after an inactivity time-out; they check the cancel flags at least every
// 0.5 s. Runs on the change's background thread; the bus client's callbacks only fill shared boxes.

#include "dazu/typechange/QVHOcrInfo.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <optional>

namespace qv::dazu {

struct RegReturnStatus {
    enum Kind { registerRe, success, error, crash, cancelled };
    Kind kind = success;
    int code = 0; // registerRe only
    QString description() const;
    bool operator==(const RegReturnStatus& o) const {
        return kind == o.kind && (kind != registerRe || code == o.code);
    }
};

class QVHContentTypeChangeDBPro {
public:
    using RespondCancel = std::function<void(bool)>;
    static constexpr int kDefaultInactivityTimeoutMs = 10 * 60 * 1000;

    explicit QVHContentTypeChangeDBPro(RespondCancel respondCancelBlock);

    const QString sessionID;
    std::atomic<bool> _isRequestCancel{false};
    // -1 no answer yet, 0 go on, 1 cancel.
    std::atomic<int> _isCancelled{-1};
    std::atomic<bool> hasCommunicatedToRegister{false};
    int _totalPageCount = 0;
    std::optional<QVariantMap> results;

    RegReturnStatus dbProcess(const QVHOcrInfo& setting, const QVariantList& imgProResults, bool isLastPage);
    RegReturnStatus sendErrorRe(const QVHOcrInfo& setting);
    RegReturnStatus sendCancel(const QVariantMap& message);
    RegReturnStatus sendLastPage(const QVariantMap& message);
    QVariantMap attachSessionID(QVariantMap message) const;
    void logResultStatus(const QString& phraseName, const RegReturnStatus& rntStatus) const;

    // Longest silence of the engine before a wait ends as a crash of the engine.
    void setInactivityTimeoutMs(int ms) { inactivityMs_ = ms; }

    struct Box;

private:
    enum class CancelPolicy { ask, refuse };
    // Waits until `decide` gives a result; nullopt from it means keep waiting.
    RegReturnStatus wait(Box& box, CancelPolicy policy,
                         const std::function<std::optional<RegReturnStatus>(Box&)>& decide);
    RegReturnStatus sendOne(const QVariantMap& message, int kind);

    static constexpr int kNoErrorRe = INT_MIN;
    // The engine's error broadcast while pages are in flight (kNoErrorRe: none).
    std::shared_ptr<std::atomic<int>> errorRe_ = std::make_shared<std::atomic<int>>(kNoErrorRe);
    RespondCancel _respondCancelHandler;
    int inactivityMs_ = kDefaultInactivityTimeoutMs;
};

} // namespace qv::dazu
