#pragma once

// Reads the install-expansion document: which scanners and countries may be offered a version of a
// new-software product.

#include "RKXRecords.h"

#include <optional>

class RKXInstallExpansionXMLParser {
public:
    std::optional<RKXInstallExpansionList> parseXMLFileAtPath(const QString& path);
    bool _isDownloadFromServer() const { return isDownloadFromServer_; }
    void set_isDownloadFromServer(bool value) { isDownloadFromServer_ = value; }
    void checkInstallExpansionDetail(RKXInstallExpansionList& items) const;

private:
    bool isDownloadFromServer_ = false;
};
