#pragma once

// The actions the settings form sends to the add-profile and edit windows' slices, made by the
// window's action creator: the edit window's for EditProfile, the add window's otherwise.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/Identifiers.h"

#include "QVReduxKit/Action.h"

#include <QMetaType>

namespace qv::profiles::settingform {

namespace add_edit_actions {
inline constexpr char UpdateControl[] = "##QVReduxKit-AddEdit-UpdateControl##";
inline constexpr char UpdateForDocType[] = "##QVReduxKit-AddEdit-UpdateForDocType##";
inline constexpr char UpdateDocType[] = "##QVReduxKit-AddEdit-UpdateDocType##";
inline constexpr char UpdateDisplayObject[] = "##QVReduxKit-AddEdit-UpdateDisplayObject##";
inline constexpr char UpdateErrorCode[] = "##QVReduxKit-AddEdit-UpdateErrorCode##";
inline constexpr char UpdateForApp[] = "##QVReduxKit-AddEdit-UpdateForApp##";
inline constexpr char UpdateForAppSetting[] = "##QVReduxKit-AddEdit-UpdateForAppSetting##";
} // namespace add_edit_actions

// The payload: a number (control id, document type or error code) and the display object.
struct AddEditPayload {
    qint64 number = 0;
    QSharedPointer<QVDisplayObject> displayObject;
    QVariantList arguments; // an error's arguments
    // An application's settings and its bundle identifier.
    QVariantMap settingInfo;
    QString bundleID;
};

class AddEditActionCreator {
public:
    explicit AddEditActionCreator(QString slice) : slice_(std::move(slice)) {}
    const QString& slice() const { return slice_; }
    qv::redux::ActionPtr updateForControl(qint64 controlID, const QSharedPointer<QVDisplayObject>& d) const;
    qv::redux::ActionPtr updateForDocType(qint64 docType, const QSharedPointer<QVDisplayObject>& d) const;
    qv::redux::ActionPtr updateDocType(qint64 docType) const;
    qv::redux::ActionPtr updateDisplayObject(const QSharedPointer<QVDisplayObject>& d) const;
    qv::redux::ActionPtr updateErrorCode(qint64 code, const QVariantList& arguments) const;
    // The number is the application chosen before.
    qv::redux::ActionPtr updateForApp(const QSharedPointer<QVDisplayObject>& d,
                                      qint64 oldApplicationID) const;
    qv::redux::ActionPtr updateForAppSetting(const QVariantMap& settingInfo, const QString& bundleID,
                                             const QSharedPointer<QVDisplayObject>& d) const;

    static AddEditActionCreator addActionCreator();
    static AddEditActionCreator editActionCreator();
    static AddEditActionCreator forWindow(QVProfileWndID id);

private:
    qv::redux::ActionPtr make(const char* type, AddEditPayload payload) const;
    QString slice_;
};

} // namespace qv::profiles::settingform

Q_DECLARE_METATYPE(qv::profiles::settingform::AddEditPayload)
