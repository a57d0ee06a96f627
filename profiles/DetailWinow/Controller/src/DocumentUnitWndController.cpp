/*
 * Runs the sheet that sets whether two pages are united at a fixed position and on which side,
 * with a picture of the result. A state from the store reaches updateOnMain, which keeps its
 * object and lets windowRefresh fill the controls. A user's change is written into that object and
 * sent with sendOspreyChange. OK and cancel both end in closeSheet and differ only in the
 * confirmed flag.
 */
#include "qv/profiles/detail/DocumentUnitWndController.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/main/QVHelp.h"

#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::profiles {

namespace {
QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}
// The position titles of the Robin model, by position tag.
const char* robinTitle(qint64 tag) {
    switch (tag) {
    case 1:
        return "IDS_DU_POSITION_LEFT_ROBIN";
    case 2:
        return "IDS_DU_POSITION_RIGHT_ROBIN";
    case 3:
        return "IDS_DU_POSITION_TOP_ROBIN";
    case 4:
        return "IDS_DU_POSITION_BOTTOM_ROBIN";
    default:
        // A null result tells windowRefresh to keep the title the item already has.
        return nullptr;
    }
}
} // namespace

// The 7 is this sheet's number: openDetailSheet puts it into the opening state, and updateOnMain
// accepts only states that carry it.
DocumentUnitWndController::DocumentUnitWndController(QObject* parent)
    : QVDetailSheetWndController(QStringLiteral("DocumentUnitWndController"), 7, parent) {}

void DocumentUnitWndController::buildWindow(QWidget* w) {
    using qv::dazu::QVButtonStyle;
    w->setWindowTitle(text("IDS_DOCUMENTUINT_TITLE"));
    boxView = new QFrame(w);
    boxView->setObjectName(QStringLiteral("boxView"));
    btnDUEnable = new QCheckBox(text("IDS_DU_POSITION"), boxView);
    btnDUEnable->setObjectName(QStringLiteral("btnDUEnable"));
    modePopUpButton = new QComboBox(boxView);
    modePopUpButton->setObjectName(QStringLiteral("modePopUpButton"));
    modePopUpButton->setMinimumWidth(200);
    imagePicture = new QLabel(boxView);
    imagePicture->setObjectName(QStringLiteral("imagePicture"));
    imagePicture->setFixedSize(160, 120);
    imagePicture->setAlignment(Qt::AlignCenter);
    robinDes = new QLabel(text("IDS_DU_ROBIN_DES"), boxView);
    robinDes->setObjectName(QStringLiteral("robinDes"));
    robinDes->setWordWrap(true);
    makeOkCancelButtons(w, btnOK, btnCancel);
    btnHelp = new QPushButton(QStringLiteral("?"), w);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setFixedSize(25, 25);

    auto* body = new QVBoxLayout(boxView);
    auto* row = new QHBoxLayout;
    row->addWidget(btnDUEnable);
    row->addWidget(modePopUpButton);
    row->addStretch();
    body->addLayout(row);
    body->addWidget(imagePicture, 0, Qt::AlignHCenter);
    body->addWidget(robinDes);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    auto* column = new QVBoxLayout(w);
    column->addWidget(boxView);
    column->addLayout(buttons);
    w->setFixedSize(440, 260);
    if (isArabicY()) {
        w->setLayoutDirection(Qt::RightToLeft);
        btnHelp->setLayoutDirection(Qt::RightToLeft);
    }

    qv::appkit::setEscKeyEquivalent(btnCancel);
    // clicked and activated come from the user alone, not from setChecked or setCurrentIndex.
    // windowRefresh can therefore set both controls without sending an action back.
    connect(btnDUEnable, &QCheckBox::clicked, this, [this] { documentUnitModeAction(); });
    connect(modePopUpButton, &QComboBox::activated, this, [this](int) { popModeChange(); });
    connect(btnOK, &QAbstractButton::clicked, this, [this] { oKAction(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { canCelAction(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpAction(); });
}

// The focus is set from a zero timer, which runs once the modal loop handles events and the window
// is shown. With this as context the timer is dropped if the controller goes first.
void DocumentUnitWndController::prepareShowWindow(const QVariant&) {
    if (!window()) return;
    QTimer::singleShot(0, this, [this] {
        if (btnOK) btnOK->setFocus();
    });
}

// States of another type, for another sheet or without an object are ignored, so the controls keep
// what they last showed. The object is shared with the state, not copied.
void DocumentUnitWndController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    if (s.sheetWndID != sheetNumber() || !s.displayObject) return;
    qvDisplayObject = s.displayObject;
    nDeviceType = s.deviceType;
    windowRefresh();
}

// Fills the controls from the object, then derives the picture from what they show. The object
// must carry both FixedPositionUnite and DocumentUnitePosition, because they are dereferenced
// directly.
void DocumentUnitWndController::windowRefresh() {
    if (!btnDUEnable) return;
    QVDisplayObject& o = *qvDisplayObject;
    QVControlSetting::setCheckButton(btnDUEnable, *o.FixedPositionUnite, false);
    QVControlSetting::setPopButton(modePopUpButton, *o.DocumentUnitePosition, true, false);
    // A position without an item selects none.
    bool listed = false;
    for (int i = 0; i < modePopUpButton->count(); ++i)
        listed = listed || itemTag(modePopUpButton, i) == o.DocumentUnitePosition->value;
    if (!listed) modePopUpButton->setCurrentIndex(-1);
    // The Robin titles replace those of the filled list, so this has to follow setPopButton. Only
    // the text changes; the tags stay and still identify the positions.
    if (nDeviceType == 32)
        for (int i = 0; i < modePopUpButton->count(); ++i)
            if (const char* key = robinTitle(itemTag(modePopUpButton, i)))
                modePopUpButton->setItemText(i, text(key));
    robinDes->setHidden(nDeviceType != 32);

    // The name follows the pattern detailPicture knows. Unchecked gives the plain name; checked
    // with tag 2 on device type 50 gives "DocumentUnitPosition2_Plover". Checked without a
    // position from 1 to 4 gives an empty name, which gets no suffix and clears the picture.
    QString name = QStringLiteral("DocumentUnitPosition");
    if (o.FixedPositionUnite->value != 0) {
        const qint64 tag = itemTag(modePopUpButton, modePopUpButton->currentIndex());
        name = tag >= 1 && tag <= 4 ? name + QString::number(tag) : QString();
    }
    if (!name.isEmpty()) {
        if (nDeviceType == 50) name += QStringLiteral("_Plover");
        if (nDeviceType == 32) name += QStringLiteral("_Robin");
    }
    pictureName_ = name;
    const QImage image = name.isEmpty() ? QImage() : detailPicture(name, imagePicture->size());
    imagePicture->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

// Writes 1 or 0 into the object the sheet already holds and sends that same object; no copy is
// made here, unlike in sendDetailActionChange.
void DocumentUnitWndController::documentUnitModeAction() {
    qvDisplayObject->FixedPositionUnite->value = btnDUEnable->isChecked() ? 1 : 0;
    sendOspreyChange(qvDisplayObject, QVControlID::kFixedPositionUnite, "documentUnitModeAction");
}

void DocumentUnitWndController::popModeChange() {
    const qint64 tag = itemTag(modePopUpButton, modePopUpButton->currentIndex());
    // activated also fires when the current item is picked again; that changes nothing and sends
    // nothing.
    if (qvDisplayObject->DocumentUnitePosition->value == tag) return;
    qvDisplayObject->DocumentUnitePosition->value = tag;
    sendOspreyChange(qvDisplayObject, QVControlID::kDocumentUnitePosition, "popModeChange");
}

// The changes were sent as they were made, so OK only has to report the object as confirmed.
void DocumentUnitWndController::oKAction() {
    closeSheet(qvDisplayObject, true, "oKAction");
}

void DocumentUnitWndController::canCelAction() {
    closeSheet(qvDisplayObject, false, "canCelAction");
}

// The help page is chosen by the device type of the last accepted state.
void DocumentUnitWndController::helpAction() {
    QVHelp::openURLInBrowser(nDeviceType, QStringLiteral("ope_screen_paperfeed"), 0, false, QString(),
                             QString());
}

} // namespace qv::profiles
