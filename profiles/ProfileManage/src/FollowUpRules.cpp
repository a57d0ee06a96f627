#include "qv/profiles/ProfileMethods.h"

#include "qv/profiles/Lookups.h"

namespace qv::profiles {

bool NSProfileMethods::eScanModeSupportCheck(qint64 deviceType) const {
    if (deviceType == 31) return false;
    return m_env.regionCode() == QLatin1String("JP");
}

bool NSProfileMethods::isNotRegisterToDazuCheck(const QVDisplayObject& o) const {
    const auto* apps = std::get_if<DisplayAppList>(&o.ApplicationID->content);
    if (!apps) return false;
    const auto app = find(*apps, QString::number(o.ApplicationID->value));
    if (!app || app->ApplicationType != 3) return false;
    if (o.Destination->value == 2 || o.Destination->value == 3) return false;
    return (!o.NotRegisterToDazu->canSave && app->bNotRegisterToDazu) ||
           (o.NotRegisterToDazu->value == 1 && !o.SaveFolder->canSave);
}

// The rules below react to the controls the conversion leaves as they are; until they are in place
// the conversion's form keeps the values and lists the checks gave it.
UIError NSProfileMethods::applicationIDValueCheckandSet(QVDisplayObject&, bool, qint64) {
    return {};
}
void NSProfileMethods::updateDisplayObjectForEScan(QVDisplayObject&, bool, qint64) {}
void NSProfileMethods::updateDocDetailForEScan(QVDisplayObject&, QVDisplayModeDetail&, bool) {}
void NSProfileMethods::updateDisplayObjectWithSettingCheck(QVDisplayObject&, qint64) {}
void NSProfileMethods::updateFileFormatByApp(QVDisplayObject&, qint64) {}
void NSProfileMethods::updateDestinationForActionPickerClassic(QVDisplayObject&, qint64) {}
void NSProfileMethods::updatePDFPasswordByApp(QVDisplayObject&) {}
void NSProfileMethods::updatePDFSearchAbleByApp(QVDisplayObject&, qint64) {}
void NSProfileMethods::setControlsisHiddenByDeviceType(QVDisplayObject&, qint64) {}
void NSProfileMethods::updateisHiddenForScanSetting(QVDisplayObject&) {}
void NSProfileMethods::updateDisplayObjectControlsContent(QVDisplayObject&, qint64, bool, const QVProfile&) {}
void NSProfileMethods::updateDisplayObjectControlsDisplay(QVDisplayObject&, qint64, const QVProfile&) {}

} // namespace qv::profiles
