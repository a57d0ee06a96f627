#pragma once

// The flat, numbered settings the statistics file of profile changes reports for one profile
// ("ProfileSetting_" keys), made from the profile's dictionary form. 99 under a per-document-type key
// means that the setting does not apply to the profile's document type. Keeps no state; any thread.

#include <QList>
#include <QVariantMap>

#include <optional>

namespace qv::profiles {

class QVProfile;

namespace info_gather {

// The settings of a stored profile dictionary; nothing without one.
std::optional<QVariantMap> getProfileSettingsForOutput(const std::optional<QVariantMap>& dictProfile);
// A network-folder profile as it is reported: its document configurations without text
// recognition, file split or index digits. The given dictionary is not changed.
QVariantMap verifyProfileForNP(const QVariantMap& dictProfile);

// The converters from profile codes to reported codes.
qint64 convertCSProcessMode(qint64 v);
qint64 convertPaperType(qint64 v);
qint64 convertRegisterDazu(qint64 v);
qint64 convertColorMode(qint64 v);
qint64 convertScanSide(qint64 v);
qint64 convertMukiHosei(qint64 v, qint64 side);
qint64 convertFileFormat(qint64 v);
qint64 convertPaperOcr(qint64 language, qint64 docType);
qint64 convertReceiptLang(qint64 language);
qint64 GetOCRLangForCloud(qint64 index);
qint64 convertOcrLang(qint64 language, qint64 docType);
bool isFixOutputValue(qint64 profileDocType, qint64 type);
// The file-name date format code of one configuration (a dictionary) for "NotRegisterToDazu" `n`.
qint64 convertDateFormatForCollect(qint64 n, const QVariantMap& config);

} // namespace info_gather

// The settings the operation log records for the old and the new profile of a change, corrected
// for the scanner model: [old, new], or an empty list when either cannot be made.
QList<QVariantMap> getProfileSettingDict(qint64 deviceType, const QVProfile& oldProfile,
                                         const QVProfile& newProfile);

} // namespace qv::profiles
