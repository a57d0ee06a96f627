#pragma once

// The slices of the profile windows that the common reducer builds when they open.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Template.h"
#include "qv/profiles/store/QVProfileCommon.h"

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

// The scan window's slice ("ScanView"). The scan window's own reducer fills it; the common reducer
// reads its profile list and sets its wait flag.
struct ScanViewState {
    QList<QVDevice> devices;
    QList<QVProfile> profiles; // the selected scanner's profiles, in its order
    QSharedPointer<QVDisplayObject> displayObject;
    QString selectDeviceID;
    qint64 nDocType = 0;
    qint64 deviceState = 0;
    bool bWaitControllerShow = false;
    QString accountId;
    qint64 nHawthornType = 0;
};

// The edit window's slice ("EditProfile").
struct EditProfileState {
    QList<QVProfile> mainProfile;
    QString selectProfileID;
    QSharedPointer<QVDisplayObject> qvDisplayObject;
    QSharedPointer<QVDisplayObject> qvDisplayObjectCopy;
    qint64 nAutoDocType = 1;
    QVDevice qvDevice;
    bool bCreateByUser = true;
    QList<QVProfile> qvAllProfiles;
    bool bProfileChanged = false;
    bool bWaitControlShow = false;
    bool bChangeAndSaveProfile = false;
    bool bProfileMoved = false;
    UIError uiError;
};

// The buttons of a detail window's messages, as message ids; the window localises them.
struct DetailMessageButtons {
    QString first;
    QString second;
    friend bool operator==(const DetailMessageButtons&, const DetailMessageButtons&) = default;
};

// A detail-settings window's slice ("DetailWindow"), seeded from the add or edit window.
struct DetailProfileState {
    UIError errorData;
    // The opening window's display object itself, and a copy of it as it was when the detail opened.
    QSharedPointer<QVDisplayObject> displayObject;
    QSharedPointer<QVDisplayObject> displayObjectCopy;
    QVProfileWndID profileWndID = QVProfileWndID::none;
    qint64 docType = 1;
    qint64 deviceType = 0;
    QVProfile profileInfo;
    qint64 sheetWndID = 0;
    DetailMessageButtons msgMode;
    bool bWaitControlShow = false;
    // The undo points of the detail reducer, always deep copies: the object a cancelled sheet goes back
    // to, and the one a declined warning goes back to. They travel in the slice so that every reducer
    // registered under the key sees the same ones.
    QSharedPointer<QVDisplayObject> snapshot;
    QSharedPointer<QVDisplayObject> errorCopy;
    // The most characters the file-name pane's custom-name field takes; 0 until a rule sets it. The
    // pane installs its formatter with it when it redraws.
    qint64 fileNameLimit = 0;

    // A state from its fields; the copy of the display object is taken here.
    static DetailProfileState make(UIError errorData, QSharedPointer<QVDisplayObject> displayObject,
                                   QVProfileWndID profileWndID, qint64 docType, qint64 deviceType,
                                   QVProfile profileInfo, qint64 sheetWndID, DetailMessageButtons msgMode,
                                   bool bWaitControlShow);
    // The state of a window opened on nothing: an empty display object, Document, no scanner, no sheet.
    static DetailProfileState fresh();

    // The pending error, the copies and the limit are not part of a state's identity.
    friend bool operator==(const DetailProfileState& a, const DetailProfileState& b);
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

using qv::redux::StateDict;
// Whether the current user made a profile, asked of the state being reduced.
using ProfileOwnerCheck = std::function<bool(const QString& userID, qint64 destination)>;

// The window-state steps of the common reducer. Each returns the tree unchanged when a slice or
// record it needs is absent or of another type.
namespace window_states {
StateDict openAdd(StateDict tree);
StateDict openEdit(StateDict tree, const ProfileOwnerCheck& mine);
// The edit window comes back from the delete-profile window; `common` is the common settings.
StateDict editFromDeleteWnd(StateDict tree, const ProfileOwnerCheck& mine,
                            const std::optional<QVComSetting>& common);
StateDict openDetail(StateDict tree, const WndActionParam& p);
// Closing a detail window discards its changes; its OK takes them into the window that opened it.
StateDict closeDetail(StateDict tree, const WndActionParam& p);
StateDict detailOK(StateDict tree, const WndActionParam& p);
// The wait flags of the edit window and of the scan window.
StateDict setEditWait(StateDict tree, bool show);
StateDict setScanWait(StateDict tree, bool show);
// The scan window's scanner state, and its scanner list when `devices` is given.
StateDict setScanDeviceState(StateDict tree, qint64 state, const std::optional<QList<QVDevice>>& devices);
// The scan window after the daemon's synchronisation: its scanners replaced, the account taken when
// given, and for its scanner the profile list rebuilt in the scanner's order and the profile shown
// rebuilt when it is another one, a service or cloud profile, or `refresh` asks for it.
StateDict syncScanView(StateDict tree, const QList<QVDevice>& devices, const QList<QVProfile>& profiles,
                       const std::optional<QString>& accountID, bool refresh);
} // namespace window_states

} // namespace qv::profiles

Q_DECLARE_METATYPE(qv::profiles::AddProfileState)
Q_DECLARE_METATYPE(qv::profiles::ScanViewState)
Q_DECLARE_METATYPE(qv::profiles::EditProfileState)
Q_DECLARE_METATYPE(qv::profiles::DetailProfileState)
