#pragma once

// The local web service starts scans for web pages on this computer; when a scan it asked for
// ends, the daemon tells it with the scan-end event ('wsec'/'wsid', no parameters).

#include <QString>

#include <sys/types.h>

namespace qv::resident::scan {

// The web service's program name (its bundle identifier is bundleIdWebService()).
inline constexpr char kWebServiceProgramName[] = "QuvindraWebSDKService";

// Whether the end of a scan for this outside application (its id and bundle identifier) is told to
// the web service: an extension application (200-299) that is the web service.
bool isNeedSendEventToWebSDK(int applicationId, const QString& applicationBundle);

// The running web service's process, or 0.
pid_t webServiceProcessID();

// Sends the scan-end event to the process without waiting on the calling thread (the send itself
// is bounded); a failed send is logged.
void sendScanningEndEventToWebSDK(pid_t pid);

} // namespace qv::resident::scan
