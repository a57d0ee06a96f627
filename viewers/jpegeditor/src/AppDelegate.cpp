/*
 * Takes a hand-over from another process, checks who sent it and passes its content to the page
 * list.
 */
#include "JpegEditor.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"

namespace qv::jpegeditor {

void handleOpenApplicationEvent(pid_t senderPid, const QByteArray& archive) {
    if (senderPid <= 0) return;
    // Only the home application hands contents over; anything else changes nothing.
    if (qv::launch::Registry::shared().bundleIdOfPid(senderPid) != QLatin1String(qv::kHomeAppBundleId))
        return;
    MainWindowController* window = getMainWindow();
    // Recorded before the archive is read, so it holds even when that is empty or unreadable.
    if (window) window->pidForQuvindraDazu = senderPid;
    QVHSendInfoRef sendInfo;
    try {
        sendInfo = archive.isEmpty() ? nullptr : QVHSendInfo::unarchive(archive);
    } catch (const std::exception& error) {
        // sendInfo stays null here, so the open content is kept.
        QVH_NOTICE(QString::fromUtf8(error.what()));
    }
    if (sendInfo && window) window->sidebarController()->updateContentFromDazu(sendInfo);
}

} // namespace qv::jpegeditor
