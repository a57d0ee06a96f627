#pragma once

// The decisions of writing a profile to the cloud after its service changed that need no widget:
// the profile record posted, the edits made before it is written, the scan-setting copy, how a
// failed image-processing write ends, which document types are offered the new service, and
// whether the change is worth an operation log.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/Profile.h"

#include <QVariantMap>

#include <optional>

namespace qv::profiles::settingform {

inline constexpr qint64 kServiceResetCode = 0x10406;

// A new profile id: a UUID's 32 upper-case hexadecimal digits without hyphens.
QString newHyphenFreeID();
// The record of `postProfilesReply`; `kind` is the profile's destination kind (2 service, 3 cloud).
QVariantMap cloudProfileRecord(const QVProfile& profile, qint64 kind, const QString& serialNo);
// A present but empty id of a service or cloud profile gets a new hyphen-free one; name and
// description lose their surrounding white space.
void prepareForServiceChange(QVDisplayObject& displayObject, qint64 kind);
// The scan setting written back: "scanner_setting" of the reply with the profile's paper size, id
// and mode parameters; none when the reply has no such dictionary.
std::optional<QVariantMap> scanSettingCopy(const QVariant& userInfo, const QVProfile& profile);
// A failed image-processing write: true when it shows the service-reset message and keeps the new
// service (code 0x10406, edit window, cloud profile of type Auto), false for a restore.
bool keepsServiceAfterImageFailure(const QVariant& userInfo, bool editWindow, qint64 kind, qint64 docType);
// The document types offered the service of the document configuration (nAutoDocType 1, a cloud
// profile whose document configuration had no service): every other type without a service but
// unclassified.
struct DetailService {
    qint64 docType = 0;
    std::optional<QString> service;
};
QList<qint64> otherDocTypeTargets(qint64 kind, qint64 nAutoDocType, const QString& previousService,
                                  const QList<DetailService>& details);
// An operation log is written only when the profile's dictionary form changed.
bool operationLogWanted(const QVProfile& before, const QVProfile& after);

} // namespace qv::profiles::settingform
