#pragma once

// Reads the notification document: the maker's news items with their conditions on installed
// applications, scanner serial numbers and countries.

#include "RKXRecords.h"

#include <optional>

class RKXNotifycationXMLParser {
public:
    std::optional<RKXNotificationList> parseXMLFileAtPath(const QString& path);
    bool _isDownloadFromServer() const { return isDownloadFromServer_; }
    void set_isDownloadFromServer(bool value) { isDownloadFromServer_ = value; }
    void setDocumentLanguage(const QString& code) {
        language_ = code;
        languageSet_ = true;
    }
    void checkNotifycationDetail(RKXNotificationList& items) const;

private:
    bool isDownloadFromServer_ = false;
    QString language_;
    bool languageSet_ = false;
};
