#pragma once

// What the add and edit windows and their settings form share: the edit slice of a selected profile,
// whether the common state has just turned into an error, fitting a control to its text, the form's
// refreshed tool tips and the reset of a form's cloud service. The state functions are headless; the
// widget functions live in the profile windows' library.

#include "qv/profiles/store/WindowStates.h"

#include "QVReduxKit/Store.h"

#include <memory>

class QWidget;

namespace qv::profiles {

class DetailCloudRules;
namespace settingform {
class QVProfileContentController;
}

class CommonFuncForEdit {
public:
    // Fills the profile part of the edit slice from `selectProfile`: its id, a form made for the
    // slice's scanner (a network folder shown as needing authentication, its pending error kept;
    // any other profile's error from the application check), the baseline copy and the document
    // type (Document for Auto).
    static void getEditProfileState(EditProfileState& editProfileState, const QVProfile& selectProfile);

    // The name the form proposes for a profile of its destination, service and document type
    // (`nAutoDocType`, the automatic document type); empty for a shared folder.
    static QString getProfileName(const QVDisplayObject& qvDisplayObject, qint64 nAutoDocType);

    // The new state's window status carries an error that the old state did not have.
    static bool commonHaveError(const QVariant& oldState, const QVariant& newState);
    static bool commonHaveError(const std::optional<qv::redux::StateDict>& oldState,
                                const std::optional<qv::redux::StateDict>& newState);

    // Widens `sender` to its text when the text needs more than its width less `midWidth`, keeping
    // the right edge in place.
    static void updateControlPos(QWidget* sender, int midWidth);

    // The tool tips the add (AddProfile) or edit (EditProfile) window's form refreshes; any other id
    // does nothing.
    static void addEditWndStateUpdateForNP(settingform::QVProfileContentController* form,
                                           const QVDisplayObject& qvDisplayObject, QVProfileWndID id);

    // The controls a reset of the cloud service recomputes, in order.
    static const QList<QVControlID>& cloudResetControls();
    // Resets every detail's cloud service to none, recomputes the reset controls with `cloud` and
    // hands the object to the edit window's slice (when there is a store).
    static void updateCurrentDisplayObject(const QSharedPointer<QVDisplayObject>& displayObject,
                                           DetailCloudRules& cloud);
};

} // namespace qv::profiles
