#pragma once

// The rules of the scan window's way to the scanner that need no window: whether a profile may be
// scanned from the screen, whether the shown settings differ from the stored profile, what the
// daemon's answer to a connect request leads to, what the scanner's admission answer leads to, and
// the turning of the scanner-search image.

#include "qv/profiles/Device.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/Profile.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace qv::profiles {
class QVDisplayObject;
}

namespace qv::profiles::scanwindow {

// The kind of a profile by its Destination: 0 folder, 1 shared folder, 2 service, 3 the cloud,
// 4 network folder; any other value counts as 0.
qint64 profileKind(const QVProfile& profile);
bool isCloudKind(qint64 kind); // 2 or 3

// What pressing Scan leads to.
struct ScanDecision {
    enum Kind {
        nothing,   // no scanner or profile selected
        modeSheet, // a cloud profile while the scanner area is in local mode: offer cloud mode
        alert,     // a plain alert with `alertKey`
        ignored,   // a scan request is outstanding
        scan,      // set the scanning bit and send the scan
    } kind = nothing;
    QString alertKey;
};
// `coverViewState` is the window's cover bits (4: a scan was requested).
ScanDecision decideScan(const std::optional<QVDevice>& scanner, const std::optional<QVProfile>& profile,
                        bool cloudMode, qint64 coverViewState);

// 1 when the shown settings differ from the stored ones in what a scan sends (colour mode, button
// definition, resolution per document type, continuous scan), or nothing is shown; else 0.
qint64 scanSettingNeedSync(const QVDisplayObject& stored, const QVDisplayObject* shown);

// ForceConnect of the Connect button: a Plover is taken over at once.
qint64 forceConnectFor(qint64 deviceType);

// What the daemon's answer to a connect request leads to.
struct ConnectStep {
    enum Kind {
        stopOnly,     // only the wait animation stops
        connected,    // the connect panel is refreshed, then the animation stops
        takeOver,     // ask to take the scanner over from `pcName` (Harrier: without a name)
        notFound,     // tell, then refresh the connect panel
        profileLimit, // tell, then refresh the connect panel
        tooManyCloud, // tell how many (`countOver`); the first button opens the delete window
        checkAgain,   // the check-again sheet
    } kind = stopOnly;
    QString pcName;
    qint64 countOver = 0;
    QString logError; // "pcName is nil!", "profilesCountOver is nil!"
};
ConnectStep connectStep(const QVariant& reply, qint64 deviceType);

// What the scanner's admission answer ("DeviceAdmit") leads to once the check-again sheet ended.
struct AdmitStep {
    enum Kind { none, reconnect, message } kind = none;
    qint64 uiError = 0; // a QVUIErrorCode raw value, for `message`
};
AdmitStep admitStep(const QVariantMap& userInfo, bool scannerSelected);

// The search image's next angle: 30 degrees back, within one turn (0, -30, ..., -330, 0).
int nextRotation(int degrees);

} // namespace qv::profiles::scanwindow
