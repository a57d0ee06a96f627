/*
 * Helpers of the profile windows that touch names, controls and the store: proposing a profile
 * name for a destination, widening a control to its text, setting tooltips on the form, and
 * resetting the cloud settings of a display object. Only the reset reaches the store, through the
 * edit window's action creator; the others work on what they are given.
 */
#include "qv/profiles/edit/CommonFuncForEdit.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/edit/ProfileFormControls.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"
#include "dazu/common/QVErrorDefine.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace qv::profiles {

// Picks the name pattern by destination; a missing destination counts as -1 and, like 1, gives an
// empty name. The document title in the pattern comes from `nAutoDocType`, while `d.DocType` only
// decides between the automatic and the titled pattern.
QString CommonFuncForEdit::getProfileName(const QVDisplayObject& d, qint64 nAutoDocType) {
    const auto text = [](const char* key, const QStringList& arguments = {}) {
        return qv::dazu::formatWithArguments(localizedString(key), arguments);
    };
    // The range check guards the cast to the enum; outside 0 to 5 the title is empty.
    const QString docTitle =
        nAutoDocType >= 0 && nAutoDocType <= 5
            ? localizedString(QString::fromLatin1(title(static_cast<QVDocType>(nAutoDocType), true)))
            : QString();
    const qint64 docType = d.DocType ? d.DocType->value : 0;
    switch (d.Destination ? d.Destination->value : -1) {
    case 0:
        return docType == 0 ? text("IDS_NAME_AUTO_FOLDER") : text("IDS_NAME_FOLDER", {docTitle});
    case 2: {
        QString service;
        const std::optional<QString> chosen = d.QCloudConfig && d.QCloudConfig->ExternalService
                                                  ? d.QCloudConfig->ExternalService->strValue
                                                  : std::nullopt;
        if (chosen) {
            // The general word for a service stands in for "none", for a name not in the list and
            // for a service without a display name. With nothing chosen, `service` stays empty.
            service = text("IDS_DESTINATION_SERVICE");
            if (*chosen != QLatin1String("none"))
                for (const auto& s : settingform::QVProfileContentController::serviceList())
                    if (s.name == *chosen) {
                        if (!s.displayName.isEmpty()) service = s.displayName;
                        break;
                    }
        }
        return docType == 0 ? text("IDS_NAME_AUTO_SERVICE", {service})
                            : text("IDS_NAME_SERVICE", {docTitle, service});
    }
    case 3:
        return text("IDS_SPNAME_AUTO");
    case 4:
        return text("IDS_DESTINATIONNETWORKFOLDER_SAVE", {docTitle});
    default:
        return {};
    }
}

// Grows the control to the left, so its right edge stays. With x 200, width 100, `midWidth` 10 and
// a natural width of 95, 95 exceeds 90: the width becomes 115 and x 185, and the right edge is
// still 300.
void CommonFuncForEdit::updateControlPos(QWidget* sender, int midWidth) {
    if (!sender) return;
    const int fit = sender->sizeHint().width();
    QRect frame = sender->geometry();
    if (fit <= frame.width() - midWidth) return;
    const int oldWidth = frame.width();
    frame.setWidth(fit + 20);
    frame.moveLeft(frame.x() - (frame.width() - oldWidth));
    sender->setGeometry(frame);
}

void CommonFuncForEdit::addEditWndStateUpdateForNP(settingform::QVProfileContentController* form,
                                                   const QVDisplayObject& d, QVProfileWndID id) {
    if (id != QVProfileWndID::AddProfile && id != QVProfileWndID::EditProfile) return;
    if (!form) return;
    if (form->popDestination)
        form->popDestination->setToolTip(localizedString("IDS_TOOLTIP_NOTREGISTERTOHOME"));
    if (QLabel* path = form->txtTitlePath) {
        // The label may itself be wider than the tab view that shows it, so the tab view's width
        // is the limit when there is one.
        const int limit = form->scanSettingTabView ? form->scanSettingTabView->width() : path->width();
        if (path->sizeHint().width() > limit)
            path->setToolTip(path->text());
        else if (!path->toolTip().isEmpty())
            path->setToolTip(QString());
    }
    if (d.Destination && d.Destination->value == 4 && form->txtFilePathForNP) {
        // Only a present but empty text clears the tooltip; without a `DestinationUI` text the
        // field's own content is used.
        const bool emptyShown =
            d.DestinationUI && d.DestinationUI->strValue && d.DestinationUI->strValue->isEmpty();
        form->txtFilePathForNP->setToolTip(emptyShown ? QString() : form->txtFilePathForNP->text());
    }
}

const QList<QVControlID>& CommonFuncForEdit::cloudResetControls() {
    static const QList<QVControlID> controls{
        QVControlID::kColorMode,        QVControlID::kResolutions,  QVControlID::kFileFormat,
        QVControlID::kButtonDefination, QVControlID::kQTbl,         QVControlID::kEScanMode,
        QVControlID::kFolderPath,       QVControlID::kBusinessMode, QVControlID::kTransferFileType,
        QVControlID::kFileNamingMethod};
    return controls;
}

// Changes the object in place, so each holder of the pointer sees the reset even when there is no
// store or the dispatch fails. Every document detail gets its service set to "none" and its folder
// texts emptied, then the ten controls are run through the cloud rules.
void CommonFuncForEdit::updateCurrentDisplayObject(const QSharedPointer<QVDisplayObject>& displayObject,
                                                   DetailCloudRules& cloud) {
    if (!displayObject) return;
    const QString none = QStringLiteral("none");
    for (const auto& detail : displayObject->DocDetails) {
        if (!detail) continue;
        if (const auto& c = detail->QCloudConfig) {
            if (c->ExternalService) c->ExternalService->strValue = none;
            for (const ControlPtr& empty : {c->FolderID, c->FolderPath, c->FolderTitle})
                if (empty) empty->strValue = QString();
        }
        for (QVControlID control : cloudResetControls())
            cloud.controlAction(control, *detail, none, nullptr);
    }
    const auto store = ProfileStore::shared();
    if (!store) return;
    // An exception from the dispatch is logged and goes no further to the caller.
    try {
        store->dispatch(AddEditBaseAction::editActionCreator().updateDisplayObject(displayObject));
    } catch (const std::exception& e) {
        QV_LOG_ERROR(QStringLiteral("updateCurrentDisplayObject(displayObject:): %1")
                         .arg(QString::fromUtf8(e.what())));
    }
}

} // namespace qv::profiles
