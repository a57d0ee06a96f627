#pragma once

// Which templates the add-profile window offers for the selected scanner, the user's region, the cloud
// service and the mail service, grouped as the scan daemon sends them; the SP test and the profile
// count limit of a scanner. Headless: every answer the window asks of the system comes in `TemplateFilter`.

#include "qv/profiles/Device.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/Template.h"

#include <QVariant>

#include <functional>
#include <optional>

namespace qv::profiles {

inline constexpr qint64 kSPTemplateID = 20;
inline constexpr qint64 kExtAppTemplateGroup = 99;

struct TemplateFilter {
    // The maker's cloud service may be used, and its mail service (shows the mail template).
    bool isAvailableQCloud = false;
    bool isAvailableEmail = false;
    // The AI controls are offered (shows the AI template, whatever its lists say).
    bool showAIControl = false;
    // The selected scanner is of the AE kind.
    bool deviceIsAE = false;
    // The selected scanner's type; nothing without a selected scanner.
    std::optional<qint64> deviceType;
    // The locale's region code ("DE"); empty when the locale has none.
    QString regionCode;
};

// Whether the outline lists the template.
bool isTemplateShown(const QVTemplate& t, const TemplateFilter& f);

struct TemplateGroupRows {
    QVTemplateType group;
    QList<QVTemplate> templates; // the shown ones, in order; never empty
};
// The groups that keep at least one shown template, in order.
QList<TemplateGroupRows> visibleTemplateGroups(const QList<QVTemplateType>& groups, const TemplateFilter& f);

// The group type of the template among `groups` (by TemplateID within the group's list); -1 when no
// group holds it.
qint64 templateGroupType(const QList<QVTemplateType>& groups, const QVTemplate& t);

// The mail service may be used: the cloud may, the scanner is a Falcon, Condor or Harrier, the cloud
// information's "UseQcloud" is the Boolean true, and `mailAvailable` (asked only then) answers true.
bool isEmailAvailable(bool isAvailableQCloud, qint64 deviceType, const QVariant& useQcloud,
                      const std::function<QVariant()>& mailAvailable);

// The scanner already holds its SP: a profile of the scanner's list whose destination is the maker's
// cloud and that `mine` claims for the current user.
bool hasLocalSP(const QVDevice& device, const QList<QVProfile>& profiles,
                const std::function<bool(const QVProfile&)>& mine);

// The scanner can take no further profile: 30 profiles, 100 for a Harrier or Merlin. The UI message
// case (invalidOutOfCount 21 or invalidOutOfCountHARRIER 87) when it cannot.
std::optional<qint64> profileCountError(qint64 deviceType, qsizetype profileCount);

// The title's scanner name: the name alone for the models that carry no serial in it, else
// "name-serial".
QString windowDeviceName(const QVDevice& device);

} // namespace qv::profiles
