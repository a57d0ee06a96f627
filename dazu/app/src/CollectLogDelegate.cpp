/*
 * Answers the support-log collection on the application's behalf: collectLog() starts a collection
 * on the main window, and installCollectLogDelegate() fills the collection's hooks. The hooks look
 * up the inquiry window's flag and callbacks at each call, so values set after the installation
 * still count. showInquiryAlert() presents the finished archive through one of these hooks.
 */
#include "CollectLogDelegate.h"

#include "AppDelegate.h"
#include "HomeEnvironment.h"
#include "InquiryHooks.h"
#include "MainMenu.h"

#include "dazu/common/AlertofHelp.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/Modules/collectLog/QVHCollectLog.h"

#include <QPointer>

#include <cstdio>

namespace qv::dazu::app {

// The message that the data is ready; its text names the archive.
inline constexpr char kCollectReadyText[] = "IDS_CollectLog_collectSUCCESS";

// Without a main window there is nothing to carry the sheet, so the archive is not announced; a
// scan block still in force then makes the call send window state 0 instead.
void showInquiryAlert(AppDelegate& delegate, const QString& archivePath) {
    QWidget* window = delegate.environment().homeMainWindow();
    if (!window) {
        std::printf("No Main Window!\n");
        std::fflush(stdout);
        if (isScanInvalid()) sendWndState2Manager(0);
        return;
    }
    // The privacy link of the inquiry's country below the text.
    const InquiryWindowHooks& inquiry = inquiryWindowHooks();
    // Both callbacks must be set; otherwise the alert appears without a link.
    QWidget* link = inquiry.updateViewCTL && inquiry.localContryCode
                        ? inquiry.updateViewCTL(inquiry.localContryCode())
                        : nullptr;
    applicationHelpAlert()->helpAlertForSync(
        window, QLatin1String(kCollectReadyText), localizedString(QStringLiteral("IDS_TITLE_OK")),
        std::nullopt, std::nullopt, false, {}, link, AlertStyle::informational, std::nullopt, {archivePath});
}

void HomeEnvironment::collectLog() {
    QVHCollectLog::collectLog(homeMainWindow(), QString(), kCollectLogMenuMessageType);
}

void installCollectLogDelegate(AppDelegate& delegate) {
    // The lambdas below keep a reference to the delegate, so it must outlive these hooks.
    CollectLogDelegate& d = QVHCollectLog::hooks().delegate;
    d.reachable = true;
    // The scan block of the inquiry sheet, which the collection lifts when it ends.
    homeFlags().isScanInvalid = [] { return inquiryWindowHooks().isScanInvalid; };
    d.isScanInvalid = [] { return isScanInvalid(); };
    d.clearScanInvalid = [] { inquiryWindowHooks().isScanInvalid = false; };
    d.localContryCode = [] {
        const auto& code = inquiryWindowHooks().localContryCode;
        return code ? code() : QString();
    };
    d.updateViewCTLForLogPrivacy = [](const QString& country) -> QWidget* {
        const auto& link = inquiryWindowHooks().updateViewCTLForLogPrivacy;
        return link ? link(country) : nullptr;
    };
    d.showInquiryAlert = [&delegate](const QString& archive) { showInquiryAlert(delegate, archive); };
    d.changeResidentAppObserverByCollectLog = [&delegate](bool start) {
        // companions() may be null; the collection then runs without any change to the daemon's
        // watch.
        if (CompanionWatch* watch = delegate.companions()) watch->changeResidentObserverByCollectLog(start);
    };
}

} // namespace qv::dazu::app
