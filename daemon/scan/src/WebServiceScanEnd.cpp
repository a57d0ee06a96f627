#include "WebServiceScanEnd.h"

#include "ResidentUtils.h"

#include "QVLog/QVLog.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appevents/AppEvents.h"

#include <QThreadPool>

namespace qv::resident::scan {

namespace {
// The event needs no answer: the send waits only for its receipt, and never long.
constexpr int kSendBoundMs = 3000;
} // namespace

bool isNeedSendEventToWebSDK(int applicationId, const QString& applicationBundle) {
    if (applicationId < 200 || applicationId > 299) return false;
    return !applicationBundle.isEmpty() &&
           applicationBundle.compare(bundleIdWebService(), Qt::CaseInsensitive) == 0;
}

pid_t webServiceProcessID() {
    const pid_t pid =
        getLaunchAppProcessIDByBundleID(bundleIdWebService(), QString::fromLatin1(kWebServiceProgramName));
    return pid == pid_t(-1) ? 0 : pid;
}

void sendScanningEndEventToWebSDK(pid_t pid) {
    if (pid <= 0) {
        QVLOG_WARN("sent scan finish to webSDK fail; the web service does not run.");
        return;
    }
    QThreadPool::globalInstance()->start([pid] {
        const qv::appevents::SendResult r = qv::appevents::sendEvent(
            pid, qv::appevents::fourCharCode("wsec"), qv::appevents::fourCharCode("wsid"), {}, kSendBoundMs);
        // A receipt that is late is no failure of the send: the event was delivered.
        if (r.status != qv::appevents::kNoError && r.status != qv::appevents::kTimeout)
            QVLOG_ERROR("sent scan finish to webSDK fail; %d %s", r.status, qUtf8Printable(r.errorText));
    });
}

} // namespace qv::resident::scan
