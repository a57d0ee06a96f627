#pragma once

// The decisions of choosing and applying an internet service that need no widget: whether the
// scanner can send mail, the services the selection lists for a profile and their document-type
// mask, the step a chosen service leads to, the AI test before applying and the services whose
// default folder is fetched.

#include <QList>
#include <QString>

#include <optional>

namespace qv::profiles::settingform {

// One entry of the cloud's service list.
struct ExternalService {
    QString name, displayName;
    QString authorizeURI, authorizeRedirectURI; // the mail service's settings page
    bool authorized = false, allowOnlyBrowsers = false, isEDocService = false, isForAdmin = false,
         enableFolderSelect = false, searchablePDFService = false, canExtractTitle = false,
         isForBusiness = false;
    qint64 availableProfileType = 0, serviceType = 0;
    bool aiCapable() const { return searchablePDFService || canExtractTitle; }
};

// Harrier always; Falcon from firmware "0Z00", Condor from "0E00" (codes trimmed and upper-cased,
// then compared character by character).
bool mailCapable(qint64 deviceType, const QString& firmwareVersion);

// `kind` 2: a service profile (types 0 and 2, mask by its document type 1-4); 3: a cloud profile
// (types 0 and 1, mask by `nAutoDocType` 1-5). The plain list drops the mail service.
struct ServiceSelection {
    QList<ExternalService> services;
    qint64 mask = 0;
};
ServiceSelection serviceSelection(qint64 kind, const QList<ExternalService>& list, qint64 docType,
                                  qint64 nAutoDocType, bool mailList);

enum class SelectionStep {
    Mail,
    RefuseNotEDoc,
    WarnSameAndAuthorise,
    Apply,
    AuthoriseInBrowser,
    AuthoriseInWindow
};
// `eScanMode` is the EScanMode of the detail of the document type shown (none without one);
// `shownService` the service the pane shows.
SelectionStep selectionStep(const ExternalService& chosen, std::optional<qint64> eScanMode,
                            const QString& shownService);

// Whether applying `chosen` first asks to switch the AI options off. `others` holds, for the
// document, business-card and receipt types, the service each uses (name "none" for none), the
// current type taking `chosen`.
struct TypeService {
    qint64 docType = 0;
    QString name;
};
bool aiMessageBeforeApplying(qint64 kind, bool useAI, qint64 docType, qint64 nAutoDocType,
                             const ExternalService& chosen, const QList<TypeService>& details,
                             const QList<ExternalService>& list);

// The services whose default folder is fetched after choosing them (name compared in lower case),
// and which reply fields fill id and title.
struct DefaultFolderRule {
    bool idFromReply = false, titleFromReply = false;
};
std::optional<DefaultFolderRule> defaultFolderRule(const QString& serviceName);

} // namespace qv::profiles::settingform
