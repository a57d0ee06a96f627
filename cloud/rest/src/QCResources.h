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

} // namespace qc
