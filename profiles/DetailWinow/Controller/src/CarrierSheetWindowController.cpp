/*
 * Builds and runs sheet 1 of the detail window, where the carrier sheet's processing mode and page
 * size are chosen. updateOnMain takes the slice's object and device type and has windowRefresh
 * draw them. A choice in either pop-up goes through sendChange, which edits a copy and sends it
 * off; the held object changes only when a state comes back. The size pop-up stands for two
 * settings, so the mode decides both what it lists and which setting it writes.
 */
#include "qv/profiles/detail/CarrierSheetWindowController.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/main/QVHelp.h"

#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::profiles {

namespace {
QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}
// The CSProcessMode value that switches the picture, the description and the page-size list to
// their crop variants.
constexpr qint64 kCrop = 2;
} // namespace

// The 1 is the sheet number that updateOnMain compares with the slice's sheetWndID.
CarrierSheetWindowController::CarrierSheetWindowController(QObject* parent)
    : QVDetailSheetWndController(QStringLiteral("CarrierSheetWindowController"), 1, parent) {}

// Device types 30, 31 and 32 share one pair of pictures, 50 has its own, and the rest fall through
// to the general pair. Type 31 in mode 2 gives CarrierSheetSprtFinch, type 50 in mode 1 gives
// CarrierSheetUnit_Plover.
QString CarrierSheetWindowController::pictureName(qint64 deviceType, qint64 mode) {
    const bool crop = mode == kCrop;
    if (deviceType == 30 || deviceType == 31 || deviceType == 32)
        return crop ? QStringLiteral("CarrierSheetSprtFinch") : QStringLiteral("CarrierSheetUnitFinch");
    if (deviceType == 50)
        return crop ? QStringLiteral("CarrierSheetSprt_Plover") : QStringLiteral("CarrierSheetUnit_Plover");
    return crop ? QStringLiteral("CarrierSheetSprt") : QStringLiteral("CarrierSheetUnit");
}

// Lays out empty controls only; their values come from windowRefresh. The widgets have `w` or a
// child of it as parent, so they go when the window goes.
void CarrierSheetWindowController::buildWindow(QWidget* w) {
    w->setWindowTitle(text("IDS_TITLE_A3_WND"));
    boxSaveAs = new QGroupBox(text("IDS_TITLE_CSPROCESSMODE"), w);
    boxSaveAs->setObjectName(QStringLiteral("boxSaveAs"));
    popMode = new QComboBox(boxSaveAs);
    popMode->setObjectName(QStringLiteral("popMode"));
    popMode->setMinimumWidth(200);
    imagePicture = new QLabel(boxSaveAs);
    imagePicture->setObjectName(QStringLiteral("imagePicture"));
    imagePicture->setFixedSize(160, 120);
    imagePicture->setAlignment(Qt::AlignCenter);
    txtDetail = new QLabel(boxSaveAs);
    txtDetail->setObjectName(QStringLiteral("txtDetail"));
    txtDetail->setWordWrap(true);
    txtDetail->setMinimumHeight(48);
    txtDetail->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    boxPaperSize = new QGroupBox(text("IDS_TITLE_CSPAGESIZECODE"), w);
    boxPaperSize->setObjectName(QStringLiteral("boxPaperSize"));
    popImageSize = new QComboBox(boxPaperSize);
    popImageSize->setObjectName(QStringLiteral("popImageSize"));
    popImageSize->setMinimumWidth(200);
    popImageSize->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Sets btnOK and btnCancel, so it has to run before the layout, the tab order and the
    // connections that use them.
    makeOkCancelButtons(w, btnOK, btnCancel);
    btnHelp = new QPushButton(QStringLiteral("?"), w);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setFixedSize(25, 25);

    auto* mode = new QVBoxLayout(boxSaveAs);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(popMode);
    modeRow->addStretch();
    mode->addLayout(modeRow);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(imagePicture);
    pictureRow->addWidget(txtDetail, 1);
    mode->addLayout(pictureRow);
    auto* size = new QHBoxLayout(boxPaperSize);
    size->addWidget(popImageSize);
    size->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    auto* column = new QVBoxLayout(w);
    column->addWidget(boxSaveAs);
    column->addWidget(boxPaperSize);
    column->addLayout(buttons);
    // With a fixed size, the description, whose text changes with the mode, wraps inside its label
    // and never resizes the window.
    w->setFixedSize(460, 330);
    if (isArabicY()) {
        w->setLayoutDirection(Qt::RightToLeft);
        btnHelp->setLayoutDirection(Qt::RightToLeft);
    }
    // Each call places its second widget right after its first, so the calls have to follow the
    // chain from front to back: mode, size, Help, Cancel, OK.
    QWidget::setTabOrder(popMode, popImageSize);
    QWidget::setTabOrder(popImageSize, btnHelp);
    QWidget::setTabOrder(btnHelp, btnCancel);
    QWidget::setTabOrder(btnCancel, btnOK);

    qv::appkit::setEscKeyEquivalent(btnCancel);
    // Return and Enter are OK's key equivalent.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), w);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // click() ignores a disabled button but not a hidden one, hence the visibility test.
            // Going through click() gives the keys the same path as the mouse.
            if (btnOK->isEnabled() && btnOK->isVisible()) btnOK->click();
        });
    }
    // `activated` reports the user's choices only. Filling the pop-ups from windowRefresh
    // therefore doesn't send a change back to the slice.
    connect(popMode, &QComboBox::activated, this, [this](int) { popModeChange(); });
    connect(popImageSize, &QComboBox::activated, this, [this](int) { popImageSizeChange(); });
    connect(btnOK, &QAbstractButton::clicked, this, [this] { oKAction(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { canCelAction(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpAction(); });
}

void CarrierSheetWindowController::prepareShowWindow(const QVariant&) {
    if (!window()) return;
    // Runs on a later pass of the event loop, after the current call has finished. With `this` as
    // context, the call is dropped if the controller is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (btnOK) btnOK->setFocus();
    });
}

// A value of another type, a state meant for another sheet or one without an object leaves the
// window as it was drawn.
void CarrierSheetWindowController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    if (s.sheetWndID != sheetNumber() || !s.displayObject) return;
    // The pointer is shared with the slice, not copied, which is why sendChange must not edit
    // through it.
    qvDisplayObject = s.displayObject;
    nDeviceType = s.deviceType;
    windowRefresh();
}

// A state can arrive before buildWindow has made the controls; then there is nothing to draw.
void CarrierSheetWindowController::windowRefresh() {
    if (!popMode) return;
    const QVDisplayObject& o = *qvDisplayObject;
    QVControlSetting::setPopButton(popMode, *o.CSProcessMode, true, false);
    const bool crop = o.CSProcessMode->value == kCrop;
    txtDetail->setText(text(crop ? "IDS_TITLE_MODEDESCCROP" : "IDS_TITLE_MODEDESCUNITE"));
    pictureName_ = pictureName(nDeviceType, o.CSProcessMode->value);
    const QImage image = detailPicture(pictureName_, imagePicture->size());
    // A picture that could not be loaded clears the label, so the picture of the previous mode
    // doesn't stay beside the new description.
    imagePicture->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    // Crop mode lists CSSepaPageSizeCode, the other mode CSPageSizeCode. popImageSizeChange has to
    // write to the same setting that is listed here.
    QVControlSetting::setPopButton(popImageSize, crop ? *o.CSSepaPageSizeCode : *o.CSPageSizeCode, true,
                                   false);
}

void CarrierSheetWindowController::sendChange(QVControlID control,
                                              const std::function<void(QVDisplayObject&)>& edit,
                                              const char* who) {
    // The object is the slice's: the change is made on a copy, which the slice then takes.
    const QSharedPointer<QVDisplayObject> edited = qvDisplayObject->copy();
    // The edits write through the object's member pointers, so copy() has to duplicate the
    // settings themselves for the slice's object to stay unchanged.
    edit(*edited);
    sendOspreyChange(edited, control, who);
}

void CarrierSheetWindowController::popModeChange() {
    const qint64 tag = itemTag(popMode, popMode->currentIndex());
    // `activated` also fires when the item already shown is picked again; no change is sent then.
    if (qvDisplayObject->CSProcessMode->value == tag) return;
    sendChange(
        QVControlID::kCSProcessMode, [tag](QVDisplayObject& o) { o.CSProcessMode->value = tag; },
        "popModeChange");
}

void CarrierSheetWindowController::popImageSizeChange() {
    const qint64 mode = itemTag(popMode, popMode->currentIndex());
    const qint64 tag = itemTag(popImageSize, popImageSize->currentIndex());
    // The size tag belongs to the list of the current mode: in mode 1 it goes to CSPageSizeCode,
    // otherwise to CSSepaPageSizeCode.
    if (mode == 1) {
        if (qvDisplayObject->CSPageSizeCode->value == tag) return;
        sendChange(
            QVControlID::kCSPageSizeCode, [tag](QVDisplayObject& o) { o.CSPageSizeCode->value = tag; },
            "popImageSizeChange");
        return;
    }
    sendChange(
        QVControlID::kCSSepaPageSizeCode, [tag](QVDisplayObject& o) { o.CSSepaPageSizeCode->value = tag; },
        "popImageSizeChange");
}

// Each choice was already sent when it was made, so there is nothing left to collect from the
// controls here.
void CarrierSheetWindowController::oKAction() {
    closeSheet(qvDisplayObject, true, "oKAction");
}

// Passes the same object as OK; only the false flag tells closeSheet that the sheet was cancelled.
void CarrierSheetWindowController::canCelAction() {
    closeSheet(qvDisplayObject, false, "canCelAction");
}

void CarrierSheetWindowController::helpAction() {
    QVHelp::openURLInBrowser(nDeviceType, QStringLiteral("ope_screen_paperfeed"), 0, false, QString(),
                             QString());
}

} // namespace qv::profiles
