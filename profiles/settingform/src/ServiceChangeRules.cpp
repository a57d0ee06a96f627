/*
 * Builds and adjusts the data that goes with changing a profile's cloud service: a record
 * describing the profile, a tidied ID and texts, a scan setting merged with profile values, and
 * the decisions that follow. The functions share no state. prepareForServiceChange edits its
 * argument in place, while the others return new values.
 */
#include "qv/profiles/settingform/ServiceChangeRules.h"

#include <QUuid>

namespace qv::profiles::settingform {

QString newHyphenFreeID() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(u'-').toUpper();
}

QVariantMap cloudProfileRecord(const QVProfile& p, qint64 kind, const QString& serialNo) {
    qint64 classification = 0, type = 0;
    // Kind 3 with DocType 2 gives classification 5 and type 1; kind 2 with DocType 0 gives 6 and
    // 2. Other kinds keep 0 for both.
    if (kind == 3) {
        classification = p.DocType != 0 ? 5 : 0;
        type = 1;
    } else if (kind == 2) {
        classification = p.DocType != 0 ? p.DocType : 6;
        type = 2;
    }
    return {{QStringLiteral("version"), qint64(1)},
            {QStringLiteral("prof_id"), p.ProfileID},
            {QStringLiteral("prof_name"), p.SettingName},
            {QStringLiteral("prof_desc"), p.Explanation},
            {QStringLiteral("icon_id"), p.ProfileIcon.trimmed().toLongLong()},
            {QStringLiteral("classification_type"), classification},
            {QStringLiteral("prof_type"), type},
            {QStringLiteral("prof_revision"), p.QCloudCommon.ProfileRevision},
            {QStringLiteral("serial_No"), serialNo}};
}

void prepareForServiceChange(QVDisplayObject& d, qint64 kind) {
    // An ID is made only when the string is present but empty; an existing ID or an absent string
    // stays as it is.
    if ((kind == 2 || kind == 3) && d.ProfileID && d.ProfileID->strValue && d.ProfileID->strValue->isEmpty())
        d.ProfileID->strValue = newHyphenFreeID();
    for (const ControlPtr& c : {d.SettingName, d.Explanation})
        if (c && c->strValue) c->strValue = c->strValue->trimmed();
}

std::optional<QVariantMap> scanSettingCopy(const QVariant& userInfo, const QVProfile& p) {
    // The type is tested first because toMap() would turn a wrong type into an empty map and hide
    // the difference.
    if (userInfo.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant setting = userInfo.toMap().value(QStringLiteral("scanner_setting"));
    if (setting.typeId() != QMetaType::QVariantMap) return std::nullopt;
    QVariantMap out = setting.toMap();
    out.insert(QStringLiteral("paper_size"), p.PageSizeCode);
    out.insert(QStringLiteral("prof_id"), p.ProfileID);
    out.insert(QStringLiteral("mode_select_params"), p.RPP);
    return out;
}

bool keepsServiceAfterImageFailure(const QVariant& userInfo, bool editWindow, qint64 kind, qint64 docType) {
    const QVariant code = userInfo.toMap().value(QStringLiteral("cloud_error_code"));
    // toLongLong() would also convert numeric text, so only real integers are let through.
    const bool integer = code.typeId() == QMetaType::Int || code.typeId() == QMetaType::LongLong;
    return integer && code.toLongLong() == kServiceResetCode && editWindow && kind == 3 && docType == 0;
}

QList<qint64> otherDocTypeTargets(qint64 kind, qint64 nAutoDocType, const QString& previousService,
                                  const QList<DetailService>& details) {
    if (nAutoDocType != 1 || previousService != QLatin1String("none") || kind != 3) return {};
    QList<qint64> out;
    // A detail without a service reads as an empty name, not "none", and is left out.
    for (const DetailService& d : details)
        if (d.service.value_or(QString()) == QLatin1String("none") && d.docType != 5) out << d.docType;
    return out;
}

bool operationLogWanted(const QVProfile& before, const QVProfile& after) {
    // Only fields that toDict() writes can count as a change.
    return before.toDict() != after.toDict();
}

} // namespace qv::profiles::settingform
