#pragma once

// The slices of the profile windows that the common reducer builds when they open.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Template.h"

#include <QMetaType>
#include <QSharedPointer>

#include <functional>
#include <optional>

namespace qv::profiles {

// The add-profile window's slice ("AddProfile").
struct AddProfileState {
    QSharedPointer<QVDisplayObject> qvDisplayObject;
    // A copy of the display object as it was opened, never the shown object itself.
    QSharedPointer<QVDisplayObject> qvDisplayObjectCopy;
    qint64 nAutoDocType = 1;
    QVDevice qvDevice;
    QVTemplate selectTemplate;
    QList<QVProfile> qvAllProfiles;
    QList<QVProfile> qvSelectProfiles;
    bool bProfileChanged = false;
    UIError uiError;
};

// The document type a window starts with: the display object's own, Document (1) for Auto (0).
qint64 initialDocType(const QVDisplayObject& displayObject);

// A scanner's profiles in its own order, resolved against `profiles`; ids without a profile skipped.
QList<QVProfile> deviceProfileList(const QVDevice& device, const QList<QVProfile>& profiles);

// The profile the edit window selects after the one at `didIndex` was deleted from `mainProfile`:
// the first from that position on that qualifies, else the nearest earlier one, else the one at the
// position; nothing when the position is outside 0..length or no profile is there to give. A profile
// qualifies unless its destination is a service or the cloud (2, 3) and `createdByUser` says it is
// the current user's.
std::optional<QVProfile> selectProfileForDeleted(const QList<QVProfile>& mainProfile, qsizetype didIndex,
                                                 const std::function<bool(const QVProfile&)>& createdByUser);

} // namespace qv::profiles

Q_DECLARE_METATYPE(qv::profiles::AddProfileState)
