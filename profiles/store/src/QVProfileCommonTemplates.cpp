// The template questions of the profile windows and their slices read whole.
#include "qv/profiles/store/QVProfileCommon.h"
#include "qv/profiles/store/WindowStates.h"

#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

namespace qv::profiles {

namespace {

// Each send-to application whose templates the add window offers is a fixed one.
constexpr qint64 kApplicationTypeFixed = 1;
// Set on the group built below to tell it apart from the catalogue's own groups.
constexpr qint64 kExtAppGroupType = 99;

} // namespace

// Builds one extra template group from the settings of the send-to applications. The first
// template of the first group serves as the pattern, and make turns it into one template per
// application. If the pattern, the settings or make is missing, the result is nullopt.
std::optional<QVTemplateType>
QVProfileCommon::templateScaning2QVTemplateType(const StateTree& state, const ExtAppTemplateMaker& make) {
    if (!make) return std::nullopt;
    const qint64 deviceType = getDeviceType(state);
    const auto slice = getCommonState(state);
    if (!slice) return std::nullopt;
    const auto groups = templateGroupsFrom(slice->value(QLatin1String(COMMON_KEY_TEMPLATES)));
    if (!groups || groups->isEmpty() || groups->first().Templates.isEmpty()) return std::nullopt;
    const QVTemplate base = groups->first().Templates.first();
    const auto settings = getExtAppSettings(state);
    if (!settings) return std::nullopt;

    QList<QVTemplate> made;
    // A QVariantMap iterates in key order, so the templates come out sorted by bundle ID.
    for (auto it = settings->constBegin(); it != settings->constEnd(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap appSetting = it.value().toMap();
        const QVariant launch = appSetting.value(QStringLiteral("Launch"));
        if (launch.typeId() == QMetaType::QVariantMap) {
            const QVariant hide = launch.toMap().value(QStringLiteral("HideAppList"));
            // Only an integer 1 hides the application; without a "Launch" dictionary or the flag
            // it stays in.
            if (qv::plist::variantIsInteger(hide) && hide.toLongLong() == 1) continue;
        }
        // The settings key is the bundle ID. Settings whose application is not in the common list
        // are skipped.
        const auto app = getAppByID(state, it.key());
        if (!app || app->ApplicationType != kApplicationTypeFixed) continue;
        // make may return nothing for an application, which then gets no template.
        if (auto t = make(deviceType, base, app->ApplicationCommand, app->ApplicationLocation, appSetting))
            made << *t;
    }
    // Callers get nullopt instead of a group with a title and no templates.
    if (made.isEmpty()) return std::nullopt;
    QVTemplateType group;
    group.type = kExtAppGroupType;
    group.Templates = made;
    group.defaultName = qv::strings::localizedString("IDS_EXT_APP_SECTION_NAME");
    return group;
}

namespace {

// Requires the exact type S; a slice held as a plain map gives nullopt, since nothing is loaded
// from maps here.
template <class S> std::optional<S> sliceOf(const StateTree& state, const char* key) {
    if (!state) return std::nullopt;
    const QVariant v = state->value(QLatin1String(key));
    if (v.userType() != qMetaTypeId<S>()) return std::nullopt;
    return v.value<S>();
}

} // namespace

std::optional<EditProfileState> QVProfileCommon::getEditCommonState(const StateTree& state) {
    return sliceOf<EditProfileState>(state, "EditProfile");
}

std::optional<AddProfileState> QVProfileCommon::getAddCommonState(const StateTree& state) {
    return sliceOf<AddProfileState>(state, "AddProfile");
}

} // namespace qv::profiles
