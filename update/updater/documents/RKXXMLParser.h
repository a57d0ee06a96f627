#pragma once

// Reads the update document and the install document into items, with the common part of the
// install document and the update document's OCR-package preconditions; picks the texts of the
// user's language, checks every item and drops the invalid ones, and makes the size texts.

#include "RKXRecords.h"

#include <QString>

#include <optional>

struct RKXUpdateDocument {
    RKXUpdateList arrUpdateDetail;
    std::optional<std::vector<std::shared_ptr<RKXOCRPackConditionInfo>>> arrOCRCondition;
};

struct RKXInstallDocument {
    RKXUpdateList arrUpdateDetail;
    std::shared_ptr<RKXUpdateCommonInfo> updateCommonInfo;
};

class RKXXMLParser {
public:
    std::optional<RKXUpdateDocument> parseXMLFileAtPath(const QString& path);
    std::optional<RKXInstallDocument> parseXMLInstallFileAtPath(const QString& path);

    // The document began with `quvIndra` (else it is not one of the service's).
    bool _isDownloadFromServer() const { return isDownloadFromServer_; }
    void set_isDownloadFromServer(bool value) { isDownloadFromServer_ = value; }
    void set_bManagerWW(bool value) { bManagerWW_ = value; }
    bool _bManagerWW() const { return bManagerWW_; }
    // The user's document language (null: none); the tests give one.
    void setDocumentLanguage(const QString& code) {
        language_ = code;
        languageSet_ = true;
    }

    // The checks of the items (exposed for the selection's tests).
    void checkUpdateDetail(RKXUpdateList& items) const;
    void checkInstallDetail(RKXUpdateList& items) const;

private:
    struct State;
    bool read(const QString& path, bool updateXML, State& state);
    QString language() const;
    bool checkSize(RKXUpdateDetail& item, const char* check) const;

    bool isDownloadFromServer_ = false;
    bool bManagerWW_ = true;
    QString language_;
    bool languageSet_ = false;
};
