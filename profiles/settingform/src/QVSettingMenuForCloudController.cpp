/*
 * Shows two check boxes and an explanatory text for a profile's cloud settings and writes the
 * user's clicks back to the store. takeState copies the display object of an add or edit state,
 * and loadViewData fills the boxes from it. A click changes that copy, and changedCloudServiceMenu
 * then dispatches a further copy, so the store's object is never edited in place. The layout is
 * given in coordinates that count upwards from the bottom and is converted by place.
 */
#include "qv/profiles/settingform/QVSettingMenuForCloudController.h"

#include "qv/profiles/settingform/FormPlacement.h"
#include "qv/profiles/settingform/InternetPaneRules.h"

#include "qv/appkit/Appearance.h"
#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>

namespace qv::profiles::settingform {

namespace {
// Heights above the bottom edge: the check box fills 2 to 22, and a single line of text stands on
// it from 22 to 39.
constexpr double kTextBase = 22, kOneLine = 17, kBoxY = 2;

// yUp is the lower edge measured from the bottom of the menu; flipY turns it into the top edge
// that Qt expects. Fractions are cut off by the int conversions.
void place(QWidget* w, double x, double yUp, double width, double h) {
    w->setGeometry(int(x), int(flipY(yUp, h, QVSettingMenuForCloudController::kMenuHeight)), int(width),
                   int(h));
}
} // namespace

QVSettingMenuForCloudController::QVSettingMenuForCloudController(QWidget* parent)
    : QWidget(parent), qvDisplayObject(QSharedPointer<QVDisplayObject>::create()),
      transferFileType(ControlPtr::create()) {
    setObjectName(QStringLiteral("QVSettingMenuForCloudController"));
    transferFileType->identifier = 70;
    resize(kMenuWidth, kMenuHeight);
    saveScanDataAfterCheck = new QCheckBox(this);
    saveScanDataAfterCheck->setObjectName(QStringLiteral("saveScanDataAfterCheck"));
    saveScanDataOnlyImage = new QCheckBox(this);
    saveScanDataOnlyImage->setObjectName(QStringLiteral("saveScanDataOnlyImage"));
    expositoryText = new QLabel(this);
    expositoryText->setObjectName(QStringLiteral("expositoryText"));
    expositoryText->setWordWrap(true);
    expositoryText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(saveScanDataAfterCheck, 20, 92, 480, 20);
    place(expositoryText, 40, kTextBase, 460, kOneLine);
    place(saveScanDataOnlyImage, 20, kBoxY, 480, 20);
    // Must follow the placing, because loadResource starts from the current x and size of the
    // widgets.
    loadResource();
    connect(saveScanDataAfterCheck, &QCheckBox::clicked, this,
            [this] { changeActionSaveScanDataAfterCheckStatus(); });
    connect(saveScanDataOnlyImage, &QCheckBox::clicked, this,
            [this] { changeActionSaveScanDataOnlyImageStatus(); });
}

void QVSettingMenuForCloudController::loadResource() {
    saveScanDataAfterCheck->setText(localizedString("IDS_NAME_CHECK_BEFORE_SEND"));
    saveScanDataOnlyImage->setText(localizedString("IDS_NAME_SAVE_ONLY_IMAGE"));
    expositoryText->setText(localizedString("IDS_MSG_EXPOSITORYTEXT_INFO"));
    // The text may run from its left edge to the right border of the menu, which is wider than the
    // 460 it was first given if the menu allows it.
    const int width = kMenuWidth - expositoryText->x();
    // The height of 10000 is just generous room, so that the measured height depends on word
    // wrapping at this width and not on a limit.
    const QRect fit = QFontMetrics(expositoryText->font())
                          .boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, expositoryText->text());
    // Without a shift the one-line layout stays. With one, the text takes 68 units from base 22
    // and so ends at 90, just under the upper check box, which starts at 92.
    if (const auto shift = sendOnlyImageShift(fit.height())) {
        // The frame grows upwards with its text at the top; the box follows the text's last line.
        place(expositoryText, expositoryText->x(), kTextBase, width, 68);
        place(saveScanDataOnlyImage, saveScanDataOnlyImage->x(), kBoxY + *shift,
              saveScanDataOnlyImage->width(), saveScanDataOnlyImage->height());
    }
    // Mirroring turns each x into kMenuWidth - x - width, so doing it twice would undo it;
    // mirrored_ lets it happen once. It comes after the placement because it needs the final
    // widths: text at 40 with width kMenuWidth - 40 lands at 0.
    if (qv::appkit::isArabicOC() && !mirrored_) {
        mirrored_ = true;
        for (QCheckBox* c : {saveScanDataAfterCheck, saveScanDataOnlyImage})
            c->setLayoutDirection(Qt::RightToLeft);
        for (QWidget* w :
             {static_cast<QWidget*>(saveScanDataAfterCheck), static_cast<QWidget*>(saveScanDataOnlyImage),
              static_cast<QWidget*>(expositoryText)})
            w->move(kMenuWidth - w->x() - w->width(), w->y());
        expositoryText->setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
}

// An add state brings no bCreateByUser, so that field keeps its value here, whereas the overload
// for edit states sets it.
void QVSettingMenuForCloudController::takeState(const AddProfileState& s) {
    qvDisplayObject =
        s.qvDisplayObject ? s.qvDisplayObject->copy() : QSharedPointer<QVDisplayObject>::create();
    nAutoDocType = s.nAutoDocType;
    loadViewData();
}

void QVSettingMenuForCloudController::takeState(const EditProfileState& s) {
    qvDisplayObject =
        s.qvDisplayObject ? s.qvDisplayObject->copy() : QSharedPointer<QVDisplayObject>::create();
    nAutoDocType = s.nAutoDocType;
    bCreateByUser = s.bCreateByUser;
    loadViewData();
}

// Finds the configuration that the boxes show: the profile's own for kind 2, that of the
// nAutoDocType detail for kind 3, and null for other kinds or a missing detail. The result is
// shared with qvDisplayObject, not a copy.
QSharedPointer<QVCloudConfigObject> QVSettingMenuForCloudController::activeConfig() const {
    const qint64 kind = qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject));
    if (kind == 2) return qvDisplayObject->QCloudConfig;
    if (kind == 3) {
        const auto detail = detailOfType(*qvDisplayObject, nAutoDocType);
        return detail ? detail->QCloudConfig : QSharedPointer<QVCloudConfigObject>();
    }
    return {};
}

void QVSettingMenuForCloudController::loadViewData() {
    std::optional<QString> service;
    if (const auto config = activeConfig()) {
        service = config->ExternalService ? config->ExternalService->strValue : std::nullopt;
        // Takes over the configuration's own control, so a later write to its value changes the
        // working copy too. updateControl reads this control and must therefore run afterwards.
        transferFileType = config->TransferFileType;
    }
    // A missing QCloudCommon shows as unticked, as does any ReleaseHold other than 1.
    saveScanDataAfterCheck->setChecked(qvDisplayObject->QCloudCommon &&
                                       qvDisplayObject->QCloudCommon->ReleaseHold == 1);
    QVControlSetting::setCheckButton(saveScanDataOnlyImage, *transferFileType, false);
    updateControl(service);
}

// The box can be used when the profile was created by the user and the control itself is enabled;
// either one being false disables it.
void QVSettingMenuForCloudController::updateControl(const std::optional<QString>& service) {
    saveScanDataOnlyImage->setEnabled(bCreateByUser && transferFileType->isEnable);
    saveScanDataOnlyImage->setHidden(
        sendOnlyImageHidden(bCreateByUser, transferFileType->isHidden, service, nAutoDocType));
}

void QVSettingMenuForCloudController::changeActionSaveScanDataAfterCheckStatus() {
    if (qvDisplayObject->QCloudCommon)
        qvDisplayObject->QCloudCommon->ReleaseHold = saveScanDataAfterCheck->isChecked() ? 1 : 0;
    changedCloudServiceMenu();
}

// For kind 3 the choice goes to every detail that has a cloud configuration, not just the one on
// display, so the setting stays the same across document types.
void QVSettingMenuForCloudController::changeActionSaveScanDataOnlyImageStatus() {
    const qint64 v = saveScanDataOnlyImage->isChecked() ? 1 : 0;
    transferFileType->value = v;
    const qint64 kind = qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject));
    if (kind == 3) {
        for (const auto& detail : qvDisplayObject->DocDetails)
            if (detail && detail->QCloudConfig) detail->QCloudConfig->TransferFileType->value = v;
    } else if (kind == 2) {
        qvDisplayObject->QCloudConfig->TransferFileType->value = v;
    }
    changedCloudServiceMenu();
}

// profileWndID selects the window whose action creator is used; takeState does not set it.
// Exceptions are caught because this runs inside a click handler.
void QVSettingMenuForCloudController::changedCloudServiceMenu() {
    const auto store = ProfileStore::shared();
    if (!store) return;
    try {
        store->dispatch(
            AddEditActionCreator::forWindow(profileWndID).updateDisplayObject(qvDisplayObject->copy()));
    } catch (const std::exception& e) {
        QV_LOG_ERROR(QStringLiteral("dispatch failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace qv::profiles::settingform
