#pragma once

// The actions of the add and edit windows' slices. The common group ("AddEdit") carries every change
// made in the settings form of either window and goes to the slice its creator names; the edit group
// selects and reorders the edit window's profiles; the add group chooses the add window's template.
// Each action carries its own copy of the display object, so a sender that goes on changing its
// object after dispatch never changes the slice behind the store's back.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/Identifiers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Template.h"
#include "qv/profiles/store/ProfileCommonTypes.h"

#include "QVReduxKit/Action.h"

#include <QMetaType>

#include <optional>

namespace qv::profiles {

namespace add_edit_actions {
inline constexpr char UpdateApp[] = "##QVReduxKit-AddEdit-UpdateApp##";
inline constexpr char UpdateIcon[] = "##QVReduxKit-AddEdit-UpdateIcon##";
inline constexpr char UpdateDetailControl[] = "##QVReduxKit-AddEdit-UpdateDetailControl##";
inline constexpr char UpdateControl[] = "##QVReduxKit-AddEdit-UpdateControl##";
inline constexpr char UpdateForDocType[] = "##QVReduxKit-AddEdit-UpdateForDocType##";
inline constexpr char UpdateDocType[] = "##QVReduxKit-AddEdit-UpdateDocType##";
inline constexpr char UpdateDisplayObject[] = "##QVReduxKit-AddEdit-UpdateDisplayObject##";
inline constexpr char UpdateDisplayObjectForUserAppSetting[] =
    "##QVReduxKit-AddEdit-UpdateDisplayObjectForUserAppSetting##";
inline constexpr char UpdateDisplayObjectForAppSetting[] =
    "##QVReduxKit-AddEdit-UpdateDisplayObjectForAppSetting##";
inline constexpr char UpdateAppSetting[] = "##QVReduxKit-AddEdit-UpdateAppSetting##";
inline constexpr char UpdateErrorCode[] = "##QVReduxKit-AddEdit-UpdateErrorCode##";
} // namespace add_edit_actions

namespace edit_profile_actions {
inline constexpr char ChangeProfile[] = "##QVReduxKit-EditProfile-ChangeProfile##";
inline constexpr char MoveProfile[] = "##QVReduxKit-EditProfile-MoveProfile##";
} // namespace edit_profile_actions

namespace add_profile_actions {
inline constexpr char SelTemplate[] = "##QVReduxKit-AddProfile-SelTemplate##";
inline constexpr char ChangeAndSaveTemplate[] = "##QVReduxKit-AddProfile-ChangeAndSaveTemplate##";
inline constexpr char UpdateViewForMail[] = "##QVReduxKit-AddProfile-UpdateViewForMail##";
} // namespace add_profile_actions

// The three groups, in the order of their cases; a type string of no case gives nothing.
enum class AddEditCommonActionTypes {
    UpdateApp,
    UpdateIcon,
    UpdateDetailControl,
    UpdateControl,
    UpdateForDocType,
    UpdateDocType,
    UpdateDisplayObject,
    UpdateDisplayObjectForUserAppSetting,
    UpdateDisplayObjectForAppSetting,
    UpdateAppSetting,
    UpdateErrorCode,
};
enum class EditProfileActionTypes { ChangeProfile, MoveProfile };
enum class AddProfileActionTypes { SelTemplate, ChangeAndSaveTemplate, UpdateViewForMail };

QString rawString(AddEditCommonActionTypes type);
QString rawString(EditProfileActionTypes type);
QString rawString(AddProfileActionTypes type);
std::optional<AddEditCommonActionTypes> addEditCommonActionType(const QString& raw);
std::optional<EditProfileActionTypes> editProfileActionType(const QString& raw);
std::optional<AddProfileActionTypes> addProfileActionType(const QString& raw);

// The payload of the common group: a number (control id, document type, old application or error
// code) with the display object, and what single types add.
struct AddEditPayload {
    qint64 number = 0;
    QSharedPointer<QVDisplayObject> displayObject;
    QVariantList arguments; // an error's arguments
    // An application's settings and its bundle identifier.
    QVariantMap settingInfo;
    QString bundleID;
    // The detail control change: whether a control is named (number), and the document type.
    bool hasControl = true;
    qint64 docType = 0;
    QString iconName;
};

struct MoveProfilePayload {
    qint64 from = 0;
    qint64 to = 0;
    QList<QList<QVProfile>> lists;
};
struct SelTemplatePayload {
    QVTemplate templateInfo;
    qint64 currentTemplateType = -1;
};
struct ChangeAndSaveTemplatePayload {
    QVTemplate templateInfo;
    QList<QVProfile> profiles;
    QList<QVProfile> selectProfiles;
};

// The creators of the common group; the slice goes into each action's reducer name.
class AddEditActionCreator {
public:
    explicit AddEditActionCreator(QString slice) : slice_(std::move(slice)) {}
    const QString& slice() const { return slice_; }

    qv::redux::ActionPtr updateForApp(const QSharedPointer<QVDisplayObject>& d,
                                      qint64 oldApplicationID) const;
    qv::redux::ActionPtr updateIconName(const QString& selectIconName) const;
    qv::redux::ActionPtr updateForDetailControl(std::optional<QVControlID> controlID,
                                                const QSharedPointer<QVDisplayObject>& d,
                                                qint64 docTypeForAuto) const;
    qv::redux::ActionPtr updateForControl(qint64 controlID, const QSharedPointer<QVDisplayObject>& d) const;
    qv::redux::ActionPtr updateForDocType(qint64 docType, const QSharedPointer<QVDisplayObject>& d) const;
    qv::redux::ActionPtr updateDocType(qint64 docType) const;
    qv::redux::ActionPtr updateDisplayObject(const QSharedPointer<QVDisplayObject>& d) const;
    qv::redux::ActionPtr updateDisplayObjectForUserAppSetting() const;
    qv::redux::ActionPtr updateForAppSetting(const QVariantMap& settingInfo, const QString& bundleID,
                                             const QSharedPointer<QVDisplayObject>& d) const;
    qv::redux::ActionPtr updateErrorCode(qint64 code, const QVariantList& arguments) const;
    qv::redux::ActionPtr updateErrorCode(const UIError& uiError) const;

    static AddEditActionCreator addActionCreator();
    static AddEditActionCreator editActionCreator();
    // The edit window's creator for EditProfile, the add window's for any other window.
    static AddEditActionCreator forWindow(QVProfileWndID id);

protected:
    qv::redux::ActionPtr make(const char* type, QVariant payload) const;

private:
    QString slice_;
};

class EditProfileActionCreator : public AddEditActionCreator {
public:
    EditProfileActionCreator() : AddEditActionCreator(QStringLiteral("EditProfile")) {}
    qv::redux::ActionPtr moveProfileAction(qint64 org, qint64 dest,
                                           const QList<QList<QVProfile>>& arrAll) const;
    qv::redux::ActionPtr changeProfile(const QString& profileID) const;
};

class AddProfileActionCreator : public AddEditActionCreator {
public:
    AddProfileActionCreator() : AddEditActionCreator(QStringLiteral("AddProfile")) {}
    qv::redux::ActionPtr changeAndSaveTemplate(const QVTemplate& templateInfo,
                                               const QList<QVProfile>& profiles,
                                               const QList<QVProfile>& selectProfiles) const;
    qv::redux::ActionPtr selTemplate(const QVTemplate& templateInfo, qint64 currentTemplateType) const;
    qv::redux::ActionPtr updateViewForMail(const QSharedPointer<QVDisplayObject>& d) const;
};

} // namespace qv::profiles

Q_DECLARE_METATYPE(qv::profiles::AddEditPayload)
Q_DECLARE_METATYPE(qv::profiles::MoveProfilePayload)
Q_DECLARE_METATYPE(qv::profiles::SelTemplatePayload)
Q_DECLARE_METATYPE(qv::profiles::ChangeAndSaveTemplatePayload)
