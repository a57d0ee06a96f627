// Which update notices an update shows: those of the versions it jumps over, installed < notice
// version <= offered version, highest first, joined by an empty line.

#include "RKXMainController.h"

#include "update/common/RKXCommon.h"

#include <algorithm>

bool RKXMainController::notificationVersionSort(const RKXUpdateNotificationContent& a,
                                                const RKXUpdateNotificationContent& b) {
    return RKXCommon::compareVersion(a.version, b.version) == 1;
}

QString
RKXMainController::getAllStringNotificationContent(const std::vector<RKXUpdateNotificationContent>& notices) {
    QStringList texts;
    for (const auto& n : notices)
        if (!n.content.isEmpty()) texts << n.content;
    return texts.join(QStringLiteral("\n\n"));
}

void RKXMainController::getNeedNotificationDetailList(const RKXUpdateNotificationList& details) {
    if (details.empty() || _updateDetail.empty()) return;
    for (const auto& item : _updateDetail) {
        const auto detail = std::find_if(details.begin(), details.end(),
                                         [&](const auto& d) { return d.bundleID == item->bundleID; });
        if (detail == details.end() || detail->notificationContent.empty()) continue;
        const QString installed = getLocalVersionInfo(item->bundleID);
        if (installed.isEmpty()) continue; // software that is not installed gets no notices
        auto notices = detail->notificationContent;
        std::stable_sort(notices.begin(), notices.end(), notificationVersionSort);
        std::vector<RKXUpdateNotificationContent> selected;
        for (const auto& n : notices) {
            if (RKXCommon::compareVersion(installed, n.version) != -1) {
                RKX_ULOG(RKX_LOG_INFORMATION,
                         QStringLiteral("Info:RKXMainController::getNeedNotificationDetailList: "
                                        "local version of (") +
                             item->bundleID + QStringLiteral(") is higher than notification version(") +
                             n.version + QStringLiteral(") in xml."));
            } else if (RKXCommon::compareVersion(item->version, n.version) == -1) {
                RKX_ULOG(RKX_LOG_INFORMATION,
                         QStringLiteral("Info:RKXMainController::getNeedNotificationDetailList: "
                                        "notification version of (") +
                             n.version + QStringLiteral(") is higher than update version(") + item->version +
                             QStringLiteral(") in xml."));
            } else {
                selected.push_back(n);
            }
        }
        if (!selected.empty()) item->notificationContentForShow = getAllStringNotificationContent(selected);
    }
}
