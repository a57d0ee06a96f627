#include "qv/profiles/edit/CommonFuncForEdit.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/edit/ProfileFormControls.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace qv::profiles {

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
        const int limit = form->scanSettingTabView ? form->scanSettingTabView->width() : path->width();
        if (path->sizeHint().width() > limit)
            path->setToolTip(path->text());
        else if (!path->toolTip().isEmpty())
            path->setToolTip(QString());
    }
    if (d.Destination && d.Destination->value == 4 && form->txtFilePathForNP) {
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
    try {
        store->dispatch(AddEditBaseAction::editActionCreator().updateDisplayObject(displayObject));
    } catch (const std::exception& e) {
        QV_LOG_ERROR(QStringLiteral("updateCurrentDisplayObject(displayObject:): %1")
                         .arg(QString::fromUtf8(e.what())));
    }
}

} // namespace qv::profiles
