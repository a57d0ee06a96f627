#pragma once

// One event of the cloud service as its notification server sends it: the ten texts of one message.

#include <QString>

namespace qv::cloud::watch {

struct NotificationInfo {
    QString msgKey;
    QString type;
    QString detail;
    QString document;
    QString userId;
    QString invoker;
    QString pages;
    QString serviceName;
    QString docType;
    QString sheets;
};

} // namespace qv::cloud::watch
