/*
 * Builds the redux actions that the add and edit profile windows dispatch. Each update method
 * fills an AddEditPayload and hands it to make, which wraps it in a BaseAction under the creator's
 * slice name. That slice is fixed when a factory constructs the creator, so the same method yields
 * an action for either window, depending on which creator it is called on.
 */
#include "qv/profiles/settingform/AddEditActions.h"

namespace qv::profiles::settingform {

using namespace add_edit_actions;

qv::redux::ActionPtr AddEditActionCreator::make(const char* type, AddEditPayload payload) const {
    return qv::redux::makeAction<qv::redux::BaseAction>(QString::fromLatin1(type), slice_,
                                                        QVariant::fromValue(std::move(payload)));
}

qv::redux::ActionPtr AddEditActionCreator::updateForControl(qint64 controlID,
                                                            const QSharedPointer<QVDisplayObject>& d) const {
    // The payload is filled by position, and its leading number changes meaning with the action
    // type: a control id here, elsewhere a document type, an error code or the old application id.
    // A consumer must check the type before reading it.
    return make(UpdateControl, {controlID, d, {}});
}
qv::redux::ActionPtr AddEditActionCreator::updateForDocType(qint64 docType,
                                                            const QSharedPointer<QVDisplayObject>& d) const {
    return make(UpdateForDocType, {docType, d, {}});
}
qv::redux::ActionPtr AddEditActionCreator::updateDocType(qint64 docType) const {
    return make(UpdateDocType, {docType, {}, {}});
}
qv::redux::ActionPtr
AddEditActionCreator::updateDisplayObject(const QSharedPointer<QVDisplayObject>& d) const {
    // The number has no use in this action, so 0 only fills the slot.
    return make(UpdateDisplayObject, {0, d, {}});
}
qv::redux::ActionPtr AddEditActionCreator::updateErrorCode(qint64 code, const QVariantList& arguments) const {
    return make(UpdateErrorCode, {code, {}, arguments});
}

qv::redux::ActionPtr AddEditActionCreator::updateForApp(const QSharedPointer<QVDisplayObject>& d,
                                                        qint64 oldApplicationID) const {
    return make(UpdateForApp, {oldApplicationID, d, {}});
}
qv::redux::ActionPtr
AddEditActionCreator::updateForAppSetting(const QVariantMap& settingInfo, const QString& bundleID,
                                          const QSharedPointer<QVDisplayObject>& d) const {
    return make(UpdateForAppSetting, {0, d, {}, settingInfo, bundleID});
}

AddEditActionCreator AddEditActionCreator::addActionCreator() {
    return AddEditActionCreator(QStringLiteral("AddProfile"));
}
AddEditActionCreator AddEditActionCreator::editActionCreator() {
    return AddEditActionCreator(QStringLiteral("EditProfile"));
}
AddEditActionCreator AddEditActionCreator::forWindow(QVProfileWndID id) {
    // Every id other than EditProfile falls to the add window's slice.
    return id == QVProfileWndID::EditProfile ? editActionCreator() : addActionCreator();
}

} // namespace qv::profiles::settingform
