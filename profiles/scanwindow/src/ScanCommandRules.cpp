/*
 * Turns facts about the scanner, the profile and the daemon's replies into small decision values,
 * without touching a window or the store. One function ranks the reasons against starting a scan,
 * others translate reply dictionaries into the next step, and one compares stored settings with
 * shown ones. Everything arrives as an argument and nothing is remembered between calls, so they
 * can be called in any order. A missing scanner, profile or reply code gives a default-constructed
 * result instead of an error.
 */
#include "qv/profiles/scanwindow/ScanCommandRules.h"

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/scanwindow/ScanWindowRules.h"

#include "qv/plist/QtPlist.h"

namespace qv::profiles::scanwindow {

namespace {

enum : qint64 { kFalcon = 17, kPlover = 50, kHarrier = 51 };

qint64 valueOf(const ControlPtr& c) {
    return c ? c->value : 0;
}

std::optional<qint64> integerAt(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return v.toLongLong();
}

} // namespace

// Folds a Destination outside 0 to 4 into 0, so both -1 and 7 are handled as kind 0.
qint64 profileKind(const QVProfile& profile) {
    const qint64 d = profile.Destination;
    return d >= 0 && d <= 4 ? d : 0;
}

bool isCloudKind(qint64 kind) {
    return kind == 2 || kind == 3;
}

ScanDecision decideScan(const std::optional<QVDevice>& scanner, const std::optional<QVProfile>& profile,
                        bool cloudMode, qint64 coverViewState) {
    if (!scanner || !profile) return {};
    const qint64 type = scanner->DeviceType;
    const qint64 kind = profileKind(*profile);
    const bool cloudProfile = isCloudKind(kind);
    // The mode mismatch is tested before the cloud alerts below. A cloud profile in local mode
    // gets the sheet that offers the switch, while a local profile in cloud mode gets a plain
    // alert.
    if (isModeSwitchModel(type) && cloudProfile != cloudMode) {
        if (cloudProfile) return {ScanDecision::modeSheet, {}};
        return {ScanDecision::alert, QStringLiteral("IDS_MSG_WRONG_CLOUDMODE_FOR_LOCALPROFILE")};
    }
    if (cloudProfile) {
        // The firmware test is a string comparison, character by character: "0V01" is greater than
        // "0V00", while "0V00" itself or an empty version is not.
        if (type == kFalcon)
            return {ScanDecision::alert, scanner->FirmwareVersion > QLatin1String("0V00")
                                             ? QStringLiteral("IDS_MSG_SINGLEMODE_CLICKSCAN_FROM_SCANVIEW")
                                             : QStringLiteral("IDS_MSG_CLICKSCAN_FROM_SCANVIEW")};
        if (type == kHarrier)
            return {ScanDecision::alert, QStringLiteral("IDS_MSG_CLICKSCAN_FROM_SCANVIEW_HARRIER")};
        return {ScanDecision::alert, QStringLiteral("IDS_MSG_SINGLEMODE_CLICKSCAN_FROM_SCANVIEW")};
    }
    if (kind == 4)
        return {ScanDecision::alert, type == kHarrier
                                         ? QStringLiteral("IDS_MSG_NP_CLICKSCAN_FROM_SCANVIEW_HARRIER")
                                         : QStringLiteral("IDS_MSG_NP_CLICKSCAN_FROM_SCANVIEW")};
    // Tests one bit of the set, so a cover state holding other bits does not stop a scan here.
    if (coverViewState & qint64(CoverState::scanning)) return {ScanDecision::ignored, {}};
    return {ScanDecision::scan, {}};
}

qint64 scanSettingNeedSync(const QVDisplayObject& stored, const QVDisplayObject* shown) {
    const qsizetype n = stored.DocDetails.size();
    // Compares the whole list when both have the same length, otherwise at most the first entry: 3
    // stored and 2 shown compare 1, and none stored compares 0.
    const qsizetype compared = shown && shown->DocDetails.size() == n ? n : std::min<qsizetype>(n, 1);
    for (qsizetype i = 0; i < compared; ++i) {
        const auto& s = stored.DocDetails[i];
        if (!s || !shown) continue;
        for (const auto& w : shown->DocDetails) {
            // Entries are paired by DocType, not by position, and the first shown match decides. A
            // stored type with no shown counterpart does not count as a difference.
            if (!w || valueOf(w->DocType) != valueOf(s->DocType)) continue;
            if (valueOf(w->ColorMode) != valueOf(s->ColorMode) ||
                valueOf(w->ButtonDefination) != valueOf(s->ButtonDefination) ||
                valueOf(w->Resolutions) != valueOf(s->Resolutions))
                return 1;
            break;
        }
    }
    if (!shown) return 1;
    return valueOf(stored.ContinueScan) != valueOf(shown->ContinueScan) ? 1 : 0;
}

qint64 forceConnectFor(qint64 deviceType) {
    return deviceType == kPlover ? 1 : 0;
}

ConnectStep connectStep(const QVariant& reply, qint64 deviceType) {
    if (reply.typeId() != QMetaType::QVariantMap) return {};
    const QVariantMap m = reply.toMap();
    const auto code = integerAt(m, "ERROR_CODE");
    if (!code) return {};
    ConnectStep step;
    switch (*code) {
    case 0:
        step.kind = ConnectStep::connected;
        break;
    case 1:
        // This model's question names no other computer, so PC_NAME is not required; for other
        // models a missing name leaves the default kind and logs an error.
        if (deviceType == kHarrier) {
            step.kind = ConnectStep::takeOver;
            break;
        }
        if (m.value(QStringLiteral("PC_NAME")).typeId() != QMetaType::QString) {
            step.logError = QStringLiteral("pcName is nil!");
            break;
        }
        step.kind = ConnectStep::takeOver;
        step.pcName = m.value(QStringLiteral("PC_NAME")).toString();
        break;
    case 2:
    case 3:
        step.kind = ConnectStep::notFound;
        break;
    case 4:
        step.kind = ConnectStep::profileLimit;
        break;
    case 5:
        if (const auto over = integerAt(m, "ProfilesCountOver")) {
            step.kind = ConnectStep::tooManyCloud;
            step.countOver = *over;
        } else {
            step.logError = QStringLiteral("profilesCountOver is nil!");
        }
        break;
    case 6:
        step.kind = ConnectStep::checkAgain;
        break;
    default:
        break;
    }
    return step;
}

AdmitStep admitStep(const QVariantMap& userInfo, bool scannerSelected) {
    const auto admit = integerAt(userInfo, "DeviceAdmit");
    if (!admit || !scannerSelected) return {};
    switch (*admit) {
    case 0:
        return {AdmitStep::reconnect, {}};
    case 1:
        return {AdmitStep::message, qint64(QVUIErrorCode::deviceAdmitFailed)};
    case 2:
        return {AdmitStep::message, qint64(QVUIErrorCode::deviceAdmitCancelOrTimeOut)};
    case 3:
        return {AdmitStep::message, qint64(QVUIErrorCode::deviceAdmitInUse)};
    default:
        return {};
    }
}

int nextRotation(int degrees) {
    // The remainder keeps its sign in C++, so the angle runs 0, -30, down to -330, and then -360 %
    // 360 gives 0 again: twelve steps a turn.
    return (degrees - 30) % 360;
}

} // namespace qv::profiles::scanwindow
