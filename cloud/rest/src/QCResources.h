#pragma once

// The resource classes: each builds its URL and content by function type.

#include "QCInternal.h"

namespace qc {

class QCAccountJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCAccessTokenJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCStatusJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
};

class QCFirmInfoJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCNonceJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCNotifyInfoJson : public QCBaseJson {
public:
    explicit QCNotifyInfoJson(const QVariantMap& params = {});

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCUsePolicyJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCDeviceJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCScanSettingJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCScanConfigJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCCameraSettingsJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCVersionCheckJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCLicenseDocumentURLJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCCountryInfoJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

class QCImageJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

// Scan profiles kept in the service, and the conversion of local profiles to and from its form.
class QCProfilesJson : public QCBaseJson {
public:
    using QCBaseJson::QCBaseJson;

    // The application list of the last local-profile or sync-profile call; the answers of those
    // calls are converted with it.
    static QVariantMap extAppList();
    static void setExtAppList(const QVariantMap& list);

    // No dictionary, or one without entries.
    static bool isEmptyDictionary(const QVariant& value);
    // No value, null, blanks only, or the texts "(null)", "<null>" and "null".
    static bool isEmptyString(const QVariant& value);

    // A local profile with its scanner, computer and folder facts in the service's form.
    static QVariantMap getLocalSettingsWithParams(const QVariantMap& params, const QVariantMap& baseParams);
    // One local profile of the service back as { profile, baseDict }.
    static QVariantMap getCloudSettingsWithParams(const QVariantMap& params);

protected:
    void initURL() override;
    void setPostContent(QCURLRequest& request) override;
};

} // namespace qc
