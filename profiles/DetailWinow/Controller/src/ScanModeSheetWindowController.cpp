/*
 * Runs the scan options sheet: it builds the widgets, shows a profile's settings in them and turns
 * user edits into dispatched changes. A new state enters through updateOnMain, which stores the
 * display object and its matching detail, and windowRefresh then sets values and visibility before
 * setControlPosition lays the rows out. Edits never write to the stored objects directly; the
 * handlers work on the pair from editableCopy and hand it to sendChange. Layout depends on
 * visibility, so visibility has to be settled first. For Arabic the slider's sign is flipped both
 * when it is read and when it is set.
 */
#include "qv/profiles/detail/ScanModeSheetWindowController.h"

#include "DetailControls.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/settingform/FormAlerts.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/defaults/Defaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QTimer>

namespace qv::profiles {

namespace {
using detail_controls::makeCheck;
using detail_controls::makeLabel;

// Gap between neighbouring rows of the body, passed to placeBelow.
constexpr double kMinDistance = 8;
constexpr int kContentWidth = 420;
// Message numbers for the two alerts that chkButtonChange can raise.
constexpr qint64 kTypeBleedThrough = 9, kSelectDocumentModeChange = 100;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}
// A missing control reads as 0, so an absent Destination matches none of the values 2, 3 and 4
// that the layout tests for.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}
// A missing control counts as hidden, so callers need no null check of their own.
bool hiddenModel(const ControlPtr& c) {
    return !c || c->isHidden;
}
// Device types that get the document-mode warning and a placed row of document-mode levels. Type
// 51 alone also has a shorter layout when the destination is 2 or 3.
bool tamarack(qint64 deviceType) {
    return deviceType == 51 || deviceType == 52;
}

// The pictures at the slider's ends: a light and a dark sun.
QPixmap brightnessPicture(bool dark) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(110, 110, 110), 1.2));
    painter.setBrush(dark ? QColor(70, 70, 70) : QColor(Qt::white));
    painter.drawEllipse(QRectF(4, 4, 8, 8));
    for (int i = 0; i < 8; ++i) {
        // Each ray is drawn from a fresh state, because translate and rotate add to the current
        // transform. For i = 3 the ray is turned by 135 degrees about the centre (8, 8); without
        // restore the next one would start from that turned and shifted origin.
        painter.save();
        painter.translate(8, 8);
        painter.rotate(45.0 * i);
        // The disc has radius 4 and its outline reaches 4.6, so a ray from 5.5 to 7.5 leaves a gap
        // and still ends inside the 16-pixel picture.
        painter.drawLine(QPointF(0, 5.5), QPointF(0, 7.5));
        painter.restore();
    }
    return p;
}

// The small information mark beside the document-mode check box.
QPixmap informationPicture() {
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(51, 136, 204));
    painter.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    painter.setPen(QPen(Qt::white, 1.6));
    painter.drawLine(QPointF(7, 6), QPointF(7, 10.5));
    painter.drawPoint(QPointF(7, 3.8));
    return p;
}

// The width follows the caption, while the height is fixed at 18 to match the row heights used in
// setControlPosition.
QSizeF checkSize(const QCheckBox* c) {
    return {fittingSize(c).width(), 18};
}
} // namespace

ScanModeSheetWindowController::ScanModeSheetWindowController(QObject* parent)
    : QVDetailSheetWndController(QStringLiteral("ScanModeSheetWindowController"), 2, parent) {}

// Creates the widgets, connects them and records their starting frames. qvDisplayObject and
// qvDisplayModeDetail must already point to objects, because the colouring and layout calls at the
// end read Destination and MMR2 from them.
void ScanModeSheetWindowController::buildWindow(QWidget* w) {
    w->setWindowTitle(text("IDS_TITLE_SCANOPT_WND"));
    w->setFixedSize(kContentWidth, 380);
    bodyView = new QFrame(w);
    bodyView->setObjectName(QStringLiteral("bodyView"));
    bodyView->setAutoFillBackground(true);
    chkBleedThrough = makeCheck(bodyView, "chkBleedThrough", "IDS_TITLE_REDUCEBLEEDTHROUGH");
    chkBrightnessSetting = makeCheck(bodyView, "chkBrightnessSetting", "IDS_TITLE_BWBRIGHTNESSSETTING");
    chkCheckTxtOnly = makeCheck(bodyView, "chkCheckTxtOnly", "IDS_TITLE_DOCUMENTMODE");
    chkKataMuki = makeCheck(bodyView, "chkKataMuki", "IDS_TITLE_KATAMUKIHOSEI");
    const std::pair<QCheckBox*, QVControlID> tags[] = {
        {chkBleedThrough, QVControlID::kReduceBleedThrough},
        {chkBrightnessSetting, QVControlID::kBWBrightnessSetting},
        {chkCheckTxtOnly, QVControlID::kDocumentMode},
        {chkKataMuki, QVControlID::kKatamukiHosei}};
    for (const auto& [box, id] : tags) {
        // chkButtonChange reads this property to learn which setting was clicked, so it must hold
        // the QVControlID number.
        box->setProperty("tag", qint64(id));
        box->resize(checkSize(box).toSize());
        // The clicked signal comes from the user and not from setChecked, so a refresh of the
        // boxes does not return as an edit. The box = box capture makes a plain copy, as a
        // structured binding cannot be captured directly before C++20.
        connect(box, &QCheckBox::clicked, this, [this, box = box] { chkButtonChange(box); });
    }
    imgDocModeview = makeLabel(bodyView, "imgDocModeview");
    imgDocModeview->setPixmap(informationPicture());
    imgDocModeview->resize(14, 14);
    imgDocModeview->setToolTip(text("IDS_DOCMODE_LINK_CLICKDESC"));
    popbtnDocMode = detail_controls::makePop(bodyView, "popbtnDocMode");
    popbtnDocMode->resize(180, 25);
    // Like clicked, activated is sent only for a user's choice. It also fires when the current
    // entry is picked again, which docModeAction filters out.
    connect(popbtnDocMode, &QComboBox::activated, this, [this](int) { docModeAction(); });

    boxMM2view = new QFrame(bodyView);
    boxMM2view->setObjectName(QStringLiteral("boxMM2view"));
    boxMM2view->setAutoFillBackground(true);
    boxMM2view->resize(340, 70);
    sliderMM2 = new QSlider(Qt::Horizontal, boxMM2view);
    sliderMM2->setObjectName(QStringLiteral("sliderMM2"));
    sliderMM2->setRange(-5, 5);
    // The default page step of 10 would cross the whole range from -5 to 5 in one jump.
    sliderMM2->setPageStep(1);
    sliderMM2->setTickPosition(QSlider::TicksBelow);
    sliderMM2->setTickInterval(1);
    connect(sliderMM2, &QSlider::valueChanged, this, [this](int) { sliderChangeAction(); });
    labelLight = makeLabel(boxMM2view, "labelLight", "IDS_TITLE_COLOR_LIGHT");
    labelDark = makeLabel(boxMM2view, "labelDark", "IDS_TITLE_COLOR_DARK");
    labelNormal = makeLabel(boxMM2view, "labelNormal", "IDS_TITLE_COLOR_NORMAL");
    imgLightview = makeLabel(boxMM2view, "imgLightview");
    imgLightview->setPixmap(brightnessPicture(false));
    imgDarkview = makeLabel(boxMM2view, "imgDarkview");
    imgDarkview->setPixmap(brightnessPicture(true));
    labelLight->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labelDark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelNormal->setAlignment(Qt::AlignCenter);
    // The slider box's own rows, placed once.
    box_ = PaneGeometry(boxMM2view);
    box_.setFrame(imgLightview, QRectF(10, 36, 16, 16));
    box_.setFrame(sliderMM2, QRectF(32, 32, 276, 26));
    box_.setFrame(imgDarkview, QRectF(314, 36, 16, 16));
    box_.setFrame(labelLight, QRectF(20, 8, 100, 18));
    box_.setFrame(labelNormal, QRectF(120, 8, 100, 18));
    box_.setFrame(labelDark, QRectF(220, 8, 100, 18));

    btnOK = new qv::dazu::QVColorButton(w);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setText(text("IDS_TITLE_OK"));
    btnCancel = new qv::dazu::QVColorButton(w);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(text("IDS_TITLE_CANCEL"));
    makeOkButton(btnOK);
    makeCancelButton(btnCancel);
    connect(btnOK, &QAbstractButton::clicked, this, [this] { okAction(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { canCelAction(); });
    qv::appkit::setEscKeyEquivalent(btnCancel);

    content_ = PaneGeometry(w);
    // With a width of 420, Cancel starts at 420 - 180 - 20 - 10 = 210 and OK at 310. That leaves
    // 10 between the buttons and 20 to the right edge.
    content_.setFrame(btnCancel, QRectF(kContentWidth - 2 * 90 - 20 - 10, 12, 90, 25));
    content_.setFrame(btnOK, QRectF(kContentWidth - 90 - 20, 12, 90, 25));
    content_.setFrame(bodyView, QRectF(20, 56, kContentWidth - 40, 324));
    body_ = PaneGeometry(bodyView);

    // The captions swap their alignment for right-to-left reading. The slider's direction is
    // handled by negating its value in windowRefresh and sliderChangeAction, so its appearance is
    // not inverted as well.
    if (isArabicY()) {
        for (QCheckBox* c : {chkBleedThrough, chkBrightnessSetting, chkCheckTxtOnly, chkKataMuki})
            c->setLayoutDirection(Qt::RightToLeft);
        labelLight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labelDark->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        sliderMM2->setInvertedAppearance(false);
    }
    box_.apply(isArabicY());
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
    setControlPosition();
}

void ScanModeSheetWindowController::prepareShowWindow(const QVariant&) {
    // Asks the next setControlPosition to centre the sheet. It is set before the window check, so
    // the request stands even if there is no window yet.
    bOpenWnd = true;
    if (!window()) return;
    // The zero timer moves the focus change to the event loop, after the current call has
    // finished.
    QTimer::singleShot(0, this, [this] {
        if (btnOK) btnOK->setFocus();
    });
}

// Takes over a state only if it has the right type, is meant for this sheet and holds a detail for
// its document type. The fields are assigned after all the checks, so a rejected state leaves the
// previous object and detail in place together.
void ScanModeSheetWindowController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    if (s.sheetWndID != sheetNumber() || !s.displayObject) return;
    const auto detail = findDetail(s.displayObject->DocDetails, QString::number(s.docType));
    if (!detail) return;
    qvDisplayObject = s.displayObject;
    nDeviceType = s.deviceType;
    qvDisplayModeDetail = detail;
    windowRefresh();
}

// Returns a copy of the display object and the detail found inside that copy, so that an edit to
// the detail travels with the object to sendChange. If no detail matches, a blank one is returned
// to keep callers from dereferencing null; it does not belong to the object.
std::pair<QSharedPointer<QVDisplayObject>, QSharedPointer<QVDisplayModeDetail>>
ScanModeSheetWindowController::editableCopy() const {
    auto object = qvDisplayObject->copy();
    auto detail = findDetail(object->DocDetails, QString::number(val(qvDisplayModeDetail->DocType)));
    return {object, detail ? detail : QSharedPointer<QVDisplayModeDetail>::create()};
}

// Dispatches the edited object with the id of the control that changed and the document type of
// the stored detail, the same type that editableCopy searches by.
void ScanModeSheetWindowController::sendChange(const QSharedPointer<QVDisplayObject>& object,
                                               QVControlID control, const char* who) {
    detailDispatch(
        makeDetailAction(DetailProfileActionTypes::ActionChange,
                         DetailActionChange{object, control, val(qvDisplayModeDetail->DocType), {}}),
        who);
}

// Hands the tag, the new check state and the copied detail to getCurrentControlID, and the id it
// returns names the change to send. The warnings do not decide anything: their handlers ignore the
// answer, and sendChange is called in either case.
void ScanModeSheetWindowController::chkButtonChange(QCheckBox* sender) {
    if (!sender) return;
    const qint64 tag = sender->property("tag").toLongLong();
    auto [object, detail] = editableCopy();
    const QVControlID id = QVControlSetting::getCurrentControlID(tag, sender->isChecked() ? 1 : 0, *detail);
    if (tag == qint64(QVControlID::kReduceBleedThrough) && chkBleedThrough->isChecked())
        settingform::showUIErrorAlert(window(), kTypeBleedThrough, {}, [](int) {});
    // The warning appears only when document mode is switched on, and a stored preference of 1
    // silences it.
    if (tamarack(nDeviceType) && tag == qint64(QVControlID::kDocumentMode) && chkCheckTxtOnly->isChecked() &&
        qv::Defaults::standard()->value(QLatin1String(PROFILE_KEY_BSHOWMSGAGAINFORDOCMODE)).toLongLong() !=
            1) {
        QWidget* view = setView();
        settingform::showUIErrorAlertWithLinkView(window(), kSelectDocumentModeChange, view,
                                                  [view](int) { view->deleteLater(); });
    }
    sendChange(object, id, "chkButtonChange(_:)");
}

// Builds the alert's extra check box. The box is a child of the returned view and goes with it,
// but the view itself has no parent and the caller must dispose of it. The preference is written
// at each toggle, not when the alert closes.
QWidget* ScanModeSheetWindowController::setView() {
    auto* view = new QWidget;
    auto* box = new QCheckBox(text("IDS_DOCMODE_NOMSG"), view);
    box->setObjectName(QStringLiteral("chkShowMsg"));
    QFont f = box->font();
    f.setPixelSize(13);
    box->setFont(f);
    box->adjustSize();
    box->move(3, 5);
    box->setChecked(false);
    view->resize(box->width() + 10, box->height() + 10);
    connect(box, &QCheckBox::toggled, this, [this](bool on) { chkShowMsgAction(on); });
    return view;
}

// Stores 1 when the box is ticked, and chkButtonChange then skips the warning; 0 lets it appear
// again.
void ScanModeSheetWindowController::chkShowMsgAction(bool on) {
    qv::Defaults::standard()->setValue(QLatin1String(PROFILE_KEY_BSHOWMSGAGAINFORDOCMODE),
                                       qint64(on ? 1 : 0));
}

// Translates the slider position into the model's value and sends it. In Arabic a slider at 3
// stands for the value -3, the reverse of what windowRefresh does.
void ScanModeSheetWindowController::sliderChangeAction() {
    if (!sliderMM2 || !qvDisplayModeDetail->MMR2) return;
    const qint64 value = isArabicY() ? -sliderMM2->value() : sliderMM2->value();
    // A redraw that moves the slider to the model's value is no change.
    if (value == val(qvDisplayModeDetail->MMR2)) return;
    auto [object, detail] = editableCopy();
    if (detail->MMR2) detail->MMR2->value = value;
    sendChange(object, QVControlID::kMMR2, "sliderChangeAction(_:)");
}

void ScanModeSheetWindowController::docModeAction() {
    if (!qvDisplayModeDetail->DocModeValue) return;
    const qint64 tag = itemTag(popbtnDocMode, popbtnDocMode->currentIndex());
    // Choosing the entry that is already set is no change, so nothing is dispatched.
    if (tag == val(qvDisplayModeDetail->DocModeValue)) return;
    auto [object, detail] = editableCopy();
    if (detail->DocModeValue) detail->DocModeValue->value = tag;
    sendChange(object, QVControlID::kDocMode, "docModeAction(_:)");
}

// Edits were dispatched as they were made, so closing only passes the stored object on; the flag
// is what tells OK from Cancel.
void ScanModeSheetWindowController::okAction() {
    closeSheet(qvDisplayObject, true, "okAction(_sender:)");
}

void ScanModeSheetWindowController::canCelAction() {
    closeSheet(qvDisplayObject, false, "canCelAction(_:)");
}

// Brings the widgets in line with the stored detail. Values and the model's own hidden flags come
// first, then the rules for device and destination, then layout and caption colours, which build
// on the result.
void ScanModeSheetWindowController::windowRefresh() {
    if (!chkBleedThrough) return;
    QVDisplayModeDetail& d = *qvDisplayModeDetail;
    const std::pair<QCheckBox*, ControlPtr> boxes[] = {{chkBleedThrough, d.ReduceBleedThrough},
                                                       {chkKataMuki, d.KatamukiHosei},
                                                       {chkCheckTxtOnly, d.DocumentMode},
                                                       {chkBrightnessSetting, d.BWBrightnessSetting}};
    for (const auto& [box, model] : boxes)
        if (model) QVControlSetting::setCheckButton(box, *model, false);
    if (d.DocModeValue) QVControlSetting::setPopButton(popbtnDocMode, *d.DocModeValue, true, false);
    popbtnDocMode->setHidden(hiddenModel(d.DocModeValue));
    imgDocModeview->setHidden(popbtnDocMode->isHidden());
    imgDocModeview->setToolTip(text("IDS_DOCMODE_LINK_CLICKDESC"));
    {
        // Unlike clicked and activated, valueChanged is also sent for setValue, so it is blocked
        // while the model's value is loaded.
        const QSignalBlocker quiet(sliderMM2);
        const qint64 v = val(d.MMR2);
        sliderMM2->setValue(int(isArabicY() ? -v : v));
    }
    const bool mmr2Enabled = d.MMR2 && d.MMR2->isEnable;
    for (QWidget* w : {static_cast<QWidget*>(sliderMM2), static_cast<QWidget*>(imgLightview),
                       static_cast<QWidget*>(imgDarkview)})
        w->setEnabled(mmr2Enabled);
    boxMM2view->setHidden(hiddenModel(d.MMR2));

    const qint64 destination = val(qvDisplayObject->Destination);
    // These rules come after the model's flags and have the last word on the four widgets they
    // touch. Device type 51 with destination 2 or 3 keeps bleed-through and document mode, while
    // destination 4 hides all four and leaves bleed-through.
    if (nDeviceType == 51 && (destination == 2 || destination == 3)) {
        chkBrightnessSetting->hide();
        boxMM2view->hide();
        chkCheckTxtOnly->show();
        chkKataMuki->hide();
    } else {
        const bool networkFolder = destination == 4;
        for (QWidget* w : {static_cast<QWidget*>(chkBrightnessSetting), static_cast<QWidget*>(boxMM2view),
                           static_cast<QWidget*>(chkCheckTxtOnly), static_cast<QWidget*>(chkKataMuki)})
            w->setHidden(networkFolder);
    }
    // The levels belong to the document-mode check box: they go with it.
    if (chkCheckTxtOnly->isHidden()) {
        popbtnDocMode->hide();
        imgDocModeview->hide();
    }
    setControlPosition();
    captionColours();
}

// Adds the title bar to the content height, and gives 0 while there is no window.
int ScanModeSheetWindowController::windowHeight() const {
    return window() ? window()->height() + kTitleBarHeight : 0;
}

// Sizes the sheet for the destination and device, centres it once after opening, and stacks the
// body's rows. Frames are first computed in the PaneGeometry helpers and reach the widgets with
// apply.
void ScanModeSheetWindowController::setControlPosition() {
    QWidget* w = window();
    if (!w || !bodyView) return;
    const qint64 destination = val(qvDisplayObject->Destination);
    const bool harrierOnline = nDeviceType == 51 && (destination == 2 || destination == 3);
    // Each content height is the body height plus the 56 kept for the buttons: 84 + 56 = 140, 124
    // + 56 = 180 and 324 + 56 = 380. In the two short layouts bleedY keeps a fixed distance from
    // the body's height, as 84 - 43 and 124 - 83 are both 41. Change these three values together.
    const int contentHeight = destination == 4 ? 140 : harrierOnline ? 180 : 380;
    const double bodyHeight = destination == 4 ? 84 : harrierOnline ? 124 : 324;
    const double bleedY = destination == 4 ? 43 : harrierOnline ? 83 : headY;
    w->setFixedSize(kContentWidth, contentHeight);
    content_.setFrame(bodyView, QRectF(content_.x(bodyView), 56, content_.width(bodyView), bodyHeight));
    // Centring happens after setFixedSize so that it uses the new size. The flag is cleared so
    // that later refreshes leave the sheet where the user has moved it.
    if (bOpenWnd) {
        bOpenWnd = false;
        if (const QWidget* host = w->parentWidget() ? w->parentWidget()->window() : nullptr)
            w->move(host->geometry().center() - QPoint(w->width() / 2, w->height() / 2));
        else if (const QScreen* screen = w->screen())
            w->move(screen->availableGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
    }
    content_.setOrigin(btnCancel, content_.x(btnCancel), 12);
    content_.setOrigin(btnOK, content_.x(btnOK), 12);
    content_.apply(isArabicY());

    // Sizes are set before any row is placed, since each placement below starts from the row
    // before it.
    body_.setFrame(chkBleedThrough, QRectF(QPointF(headX, bleedY), checkSize(chkBleedThrough)));
    body_.setSize(chkBrightnessSetting, checkSize(chkBrightnessSetting).width(), 18);
    body_.setSize(chkKataMuki, checkSize(chkKataMuki).width(), 18);
    body_.setSize(chkCheckTxtOnly, checkSize(chkCheckTxtOnly).width(), 18);
    body_.setSize(boxMM2view, boxMM2view->width(), boxMM2view->height());
    body_.setSize(popbtnDocMode, popbtnDocMode->width(), popbtnDocMode->height());
    body_.setSize(imgDocModeview, 14, 14);
    // Places the mark and the level list relative to chkCheckTxtOnly, so it may run only after
    // that box has its position.
    const auto docModeRow = [this] {
        body_.setOrigin(imgDocModeview, body_.right(chkCheckTxtOnly) + 3, body_.y(chkCheckTxtOnly) - 1);
        body_.placeBelow(popbtnDocMode, body_.x(chkCheckTxtOnly) + 20, chkCheckTxtOnly, kMinDistance);
    };
    // With the brightness row hidden, document mode moves up directly below bleed-through;
    // otherwise the full stack is built in order.
    if (chkBrightnessSetting->isHidden() && !chkCheckTxtOnly->isHidden()) {
        body_.placeBelow(chkCheckTxtOnly, headX, chkBleedThrough, kMinDistance);
        if (tamarack(nDeviceType)) docModeRow();
    } else {
        body_.placeBelow(chkBrightnessSetting, headX, chkBleedThrough, kMinDistance);
        body_.placeBelow(boxMM2view, headX, chkBrightnessSetting, kMinDistance);
        body_.placeBelow(chkCheckTxtOnly, headX, boxMM2view, kMinDistance);
        if (!tamarack(nDeviceType)) {
            body_.placeBelow(chkKataMuki, headX, chkCheckTxtOnly, kMinDistance);
        } else {
            docModeRow();
            // The level list takes up a row here, so chkKataMuki goes below it and docModeRow has
            // to come first.
            body_.placeBelow(chkKataMuki, headX, popbtnDocMode, kMinDistance);
        }
    }
    body_.apply(isArabicY());
}

// windowRefresh disables the slider and its pictures but not the three captions, so their disabled
// look is made here with a grey text colour. It must run after a change of state as well as of
// theme.
void ScanModeSheetWindowController::captionColours() {
    if (!labelLight) return;
    const bool enabled = qvDisplayModeDetail->MMR2 && qvDisplayModeDetail->MMR2->isEnable;
    const QColor c = !enabled                     ? QColor::fromRgbF(0.4, 0.4, 0.4)
                     : qv::appkit::isDarkModeOC() ? QColor(Qt::white)
                                                  : QColor(Qt::black);
    for (QLabel* l : {labelLight, labelDark, labelNormal}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, c);
        l->setPalette(p);
    }
}

void ScanModeSheetWindowController::doThemeChange() {
    QWidget* w = window();
    if (!w || !bodyView) return;
    const bool dark = qv::appkit::isDarkModeOC();
    // The palette's Window colour is painted only when the widget fills its own background, so
    // both are set.
    const auto fill = [](QWidget* v, const QColor& c) {
        QPalette p = v->palette();
        p.setColor(QPalette::Window, c);
        v->setPalette(p);
        v->setAutoFillBackground(true);
    };
    fill(w, dark ? qv::dazu::grey(68) : qv::dazu::grey(241));
    const QColor body = dark ? QColor(30, 32, 34) : QColor(Qt::white);
    fill(bodyView, body);
    // The slider box gets the same colour as the body so that it does not stand out as a panel.
    fill(boxMM2view, body);
    captionColours();
    btnOK->doThemeChange();
    btnCancel->doThemeChange();
}

} // namespace qv::profiles
