/*
 * Draws one document type's scan settings from the detail slice of the store and turns the user's
 * input into actions for the reducer. State comes in through pickState and updateOnMain, which
 * hold on to the shown detail; viewRefresh then fills the controls and setControlPosition lays
 * them out. Ordinary edits go out through sendEdited, which changes a copy and dispatches it, so
 * the held state waits for the reducer's answer. A scan mode change on a cloud profile works
 * differently: it writes the new mode into the held detail first, shows an indicator, and then
 * goes through the requests in cloudRequests or is put back by revertCloudChange.
 */
#include "qv/profiles/detail/QVDetailScanModeViewController.h"

#include "DetailControls.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/detail/ScanModeMessages.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

namespace qv::profiles {

namespace {
using qv::dazu::QVButtonStyle;
using qv::dazu::QVColorButton;
using T = DetailProfileActionTypes;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}
// A missing control reads as 0, so a caller cannot tell it from a control whose value is 0.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}
// A missing model counts as hidden, so the layout reserves no row for it.
bool hiddenModel(const ControlPtr& c) {
    return !c || c->isHidden;
}
using detail_controls::makeCheck;
using detail_controls::makeLabel;
QComboBox* makePop(QWidget* parent, const char* name, double width) {
    auto* p = new QComboBox(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->resize(int(width), 25);
    return p;
}
// A firmware code as the ordering rule compares it.
QString normalisedFirmware(const QString& code) {
    // Both steps matter because optionHidden compares codes as plain strings: " 0p10 " becomes
    // "0P10", while a lower-case letter would sort after every capital one.
    return code.trimmed().toUpper();
}
} // namespace

// The order is fixed: buildControls creates customView, customGeometry_ is then made for that
// widget, and setControlPosition works with both geometries.
QVDetailScanModeViewController::QVDetailScanModeViewController(QWidget* parent)
    : QVProfileBaseViewController(parent), geometry_(this) {
    setObjectName(QStringLiteral("QVDetailScanModeViewController"));
    resize(kViewWidth, kViewHeight);
    // Gives no device when there is no common state or when the stored value has another type. It
    // is a replaceable function, and confirmCloud tests it for being set before calling it.
    selectedDevice = []() -> std::optional<QVDevice> {
        const auto common = QVProfileCommon::getCommonState();
        const QVariant device = common ? common->value(QStringLiteral("SelectDevice")) : QVariant();
        if (device.userType() != qMetaTypeId<QVDevice>()) return std::nullopt;
        return device.value<QVDevice>();
    };
    // Also replaceable. viewRefresh calls it for device type 19 alone, the one type whose option
    // button depends on the firmware.
    firmwareVersion = [] {
        return QVProfileCommon::getDeviceFirmwareVersion(QVProfileCommon::currentState());
    };
    buildControls();
    customGeometry_ = PaneGeometry(customView);
    setControlPosition();
}

// Creates every control once and connects it; values and visibility come later from viewRefresh.
// Controls made on the pane itself are placed through geometry_, those made on customView through
// customGeometry_.
void QVDetailScanModeViewController::buildControls() {
    customView = new QWidget(this);
    customView->setObjectName(QStringLiteral("customView"));
    customView->setGeometry(0, 0, kViewWidth, kViewHeight);
    // customView covers the whole pane. At the bottom of the stacking order it cannot take clicks
    // meant for the controls that sit on the pane itself.
    customView->lower();
    labelScanMode = makeLabel(this, "labelScanMode", "IDS_TITLE_ESCANMODE");
    labelColorMode = makeLabel(this, "labelColorMode", "IDS_TITLE_COLORMODE");
    labelScanSide = makeLabel(this, "labelScanSide", "IDS_TITLE_BUTTONDEFINATION");
    labelImageQuality = makeLabel(this, "labelImageQuality", "IDS_TITLE_RESOLUTIONS");
    labelImageRotation = makeLabel(this, "labelImageRotation", "IDS_TITLE_MUKIHOSEI");
    for (QLabel* l : {labelScanMode, labelColorMode, labelScanSide, labelImageQuality, labelImageRotation})
        l->resize(160, 20);
    popbtnScanMode = makePop(this, "popbtnScanMode", 260);
    // The item data, not the row, is what viewRefresh and selectScanMode search for, and it has to
    // match the values of EScanMode.
    popbtnScanMode->addItem(text("IDS_SCANMODE_COMMON"), 0);
    popbtnScanMode->addItem(text("IDS_SCANMODE_ESCAN"), 1);
    popbtnColorMode = makePop(this, "popbtnColorMode", 260);
    popbtnScanSide = makePop(this, "popbtnScanSide", 260);
    popbtnImageQuality = makePop(this, "popbtnImageQuality", 260);
    popbtnImageRotation = makePop(this, "popbtnImageRotation", 260);
    // The tag ties a popup to its model: ispopbtnChange compares it with each model's identifier
    // to find the value to check against.
    popbtnColorMode->setProperty("tag", qint64(QVControlID::kColorMode));
    popbtnScanSide->setProperty("tag", qint64(QVControlID::kButtonDefination));
    popbtnImageQuality->setProperty("tag", qint64(QVControlID::kResolutions));
    popbtnImageRotation->setProperty("tag", qint64(QVControlID::kMukiHosei));
    chkSkipBlankPage = makeCheck(this, "chkSkipBlankPage", "IDS_TITLE_SKIPBLANKPAGE");
    labelImageSetting = makeLabel(this, "labelImageSetting", "IDS_LABEL_IMAGESETTING");
    labelImageSetting->setWordWrap(true);
    labelImageSetting->resize(160, 25);
    // The three correction boxes and their descriptions belong to customView. It starts at 0,0
    // with the pane's size, so both geometries can use the same coordinates.
    chkAutoHosei = makeCheck(customView, "chkAutoHosei", "IDS_TITLE_AUTOHOSEI");
    chkRedEyeHosei = makeCheck(customView, "chkRedEyeHosei", "IDS_TITLE_REDEYEHOSEI");
    chkFadingHosei = makeCheck(customView, "chkFadingHosei", "IDS_TITLE_FADINGHOSEI");
    labelAutoHoseiDesc = makeLabel(customView, "labelAutoHoseiDesc", "IDS_TITLE_AUTOHOSEIDESC");
    labelRedEyeHoseiDesc = makeLabel(customView, "labelRedEyeHoseiDesc", "IDS_TITLE_REDEYEHOSEIDESC");
    labelFadingHoseiDesc = makeLabel(customView, "labelFadingHoseiDesc", "IDS_TITLE_FADINGHOSEIDESC");
    labelFadingHoseiDesc->setWordWrap(true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{chkSkipBlankPage, chkAutoHosei, chkRedEyeHosei, chkFadingHosei,
                                         labelAutoHoseiDesc, labelRedEyeHoseiDesc})
        w->resize(fittingSize(w).toSize());
    labelFadingHoseiDesc->resize(fittingSize(labelFadingHoseiDesc).toSize());
    labelButtonDefinationDesc = makeLabel(this, "labelButtonDefinationDesc");
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->resize(21, 21);
    btnOption = new QVColorButton(this);
    btnOption->setObjectName(QStringLiteral("btnOption"));
    btnOption->setText(text("IDS_TITLE_OPTION"));
    btnOption->style = QVButtonStyle::customButton;
    btnOption->doThemeChange();
    // The text gets 20 of padding but the button is never narrower than 90: a text 60 wide gives
    // 90, one 100 wide gives 120.
    btnOption->resize(std::max(90, int(fittingSize(btnOption).width()) + 20), 25);

    // Qt emits activated for a choice by the user, not for setCurrentIndex, so viewRefresh can
    // move the popups without sending an action. The same holds for clicked and setChecked on the
    // boxes below.
    for (QComboBox* p : {popbtnColorMode, popbtnScanSide, popbtnImageQuality, popbtnImageRotation})
        connect(p, &QComboBox::activated, this, [this, p](int) { controlModeAction(p); });
    connect(popbtnScanMode, &QComboBox::activated, this, [this](int) { scanModeAction(); });
    connect(chkSkipBlankPage, &QCheckBox::clicked, this, [this] { skipBlankPageChange(); });
    connect(chkAutoHosei, &QCheckBox::clicked, this, [this] { chkAutoHoseiAction(); });
    connect(chkRedEyeHosei, &QCheckBox::clicked, this, [this] { chkRedEyeHoseiAction(); });
    connect(chkFadingHosei, &QCheckBox::clicked, this, [this] { chkFadingHoseiAction(); });
    connect(btnOption, &QAbstractButton::clicked, this, [this] { optionAction(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpAction(); });
    geometry_.adoptChildren();
}

// Cuts both trees down to the detail slice. A tree without it gives an invalid QVariant, which
// updateOnMain turns away by its type.
std::pair<QVariant, QVariant> QVDetailScanModeViewController::pickState(const QVariant& oldState,
                                                                        const QVariant& newState) {
    const auto slice = [](const QVariant& tree) { return tree.toMap().value(kDetailWindowSlice); };
    return {slice(oldState), slice(newState)};
}

// Takes over a published state and redraws. States are ignored while a sheet is open, that is
// while sheetWndID is not 0, and when they carry no display object.
void QVDetailScanModeViewController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    if (s.sheetWndID != 0 || !s.displayObject) return;
    // These three are taken over before the lookup below, so they change even when the shown type
    // has no detail; the detail, docType_ and nDeviceType change only when it has one.
    qvDisplayObject = s.displayObject;
    qvProfile = s.profileInfo;
    profileWndID = s.profileWndID;
    const auto detail = findDetail(s.displayObject->DocDetails, QString::number(s.docType));
    // A state without the shown type's configuration leaves the pane as it was.
    if (!detail) return;
    qvDisplayModeDetail = detail;
    docType_ = s.docType;
    nDeviceType = s.deviceType;
    viewRefresh();
}

// Folds each pair of rotation values into one: 2 and 5 give 5, 3 and 6 give 3, 4 and 7 give 7, and
// other values such as 0 and 1 pass through. Results map to themselves, so viewRefresh can apply
// it to a value that ratationSelect has already mapped.
qint64 QVDetailScanModeViewController::simplexRotation(qint64 duplex) {
    switch (duplex) {
    case 2:
    case 5:
        return 5;
    case 3:
    case 6:
        return 3;
    case 4:
    case 7:
        return 7;
    default:
        return duplex;
    }
}

// An empty topic means that the device type has no help page here, and btnHelpAction then opens
// nothing.
QString QVDetailScanModeViewController::helpTopic(qint64 deviceType) {
    if (deviceType == 17 || deviceType == 19 || deviceType == 51) return QStringLiteral("ope_scan_set_photo");
    if (deviceType == 18 || deviceType == 23 || deviceType == 52)
        return QStringLiteral("ope_scan_set_photo_direct");
    return {};
}

// viewRefresh passes the profile kind as d and the EScanMode value as e. Kinds 2, 3 and 4 normally
// hide the button whatever the mode. Device type 51 hides it for them only in mode 1: d = 2 with e
// = 0 shows the button, with e = 1 hides it.
bool QVDetailScanModeViewController::optionHidden(qint64 deviceType, qint64 d, qint64 e,
                                                  const QString& firmware) {
    const bool remote = d == 2 || d == 3 || d == 4;
    if (deviceType == 51) return remote && e == 1;
    if (deviceType == 19) {
        // The codes are compared character by character, so "0M10" sorts before "0R00" and follows
        // the plain rule, while "0R05" does not. From "0R00" on, kind 4 hides the button only in
        // mode 1. An empty code sorts first and counts as below the limit.
        if (normalisedFirmware(firmware) < QLatin1String("0R00")) return remote;
        return d == 2 || d == 3 || (d == 4 && e == 1);
    }
    return remote;
}

// Reads the type from the shown detail's own model, or 0 without one. docType_ is the separate key
// with which sendEdited finds the detail again in a copy.
qint64 QVDetailScanModeViewController::docTypeValue() const {
    return val(qvDisplayModeDetail->DocType);
}

// Copies the held models into the controls, then adjusts visibility, and lays out at the end. It
// returns before touching a control if one of the nine models is missing, so the pane is not left
// half drawn.
void QVDetailScanModeViewController::viewRefresh() {
    const QVDisplayModeDetail& m = *qvDisplayModeDetail;
    if (!m.SkipBlankPage || !m.Resolutions || !m.EScanMode || !m.ColorMode || !m.ButtonDefination ||
        !m.MukiHosei || !m.AutoHosei || !m.RedEyeHosei || !m.FadingHosei)
        return;
    const bool family = nDeviceType == 51 || nDeviceType == 52;
    QVControlSetting::setCheckButton(chkSkipBlankPage, *m.SkipBlankPage, false);
    QVControlSetting::setPopButton(popbtnImageQuality, *m.Resolutions, true, family);
    // The scan mode keeps its own two items; its model gives the value and the states.
    popbtnScanMode->setCurrentIndex(popbtnScanMode->findData(m.EScanMode->value));
    popbtnScanMode->setEnabled(m.EScanMode->isEnable);
    popbtnScanMode->setHidden(m.EScanMode->isHidden);
    labelScanMode->setEnabled(m.EScanMode->isEnable);
    labelScanMode->setHidden(m.EScanMode->isHidden);
    QVControlSetting::setPopButton(popbtnColorMode, *m.ColorMode, true, family);
    QVControlSetting::setPopButton(popbtnScanSide, *m.ButtonDefination, true, family);
    QVControlSetting::setPopButton(popbtnImageRotation, *m.MukiHosei, true, family);
    QVControlSetting::setCheckButton(chkAutoHosei, *m.AutoHosei, false);
    QVControlSetting::setCheckButton(chkRedEyeHosei, *m.RedEyeHosei, false);
    QVControlSetting::setCheckButton(chkFadingHosei, *m.FadingHosei, false);

    const qint64 side = m.ButtonDefination->value;
    // On these device types document type 2 treats side 1 like side 2 when the rotation is shown.
    const bool cards = (nDeviceType == 30 || nDeviceType == 31 || nDeviceType == 32) && docTypeValue() == 2;
    // Shows the folded rotation without changing the model: a MukiHosei value of 2 selects the
    // item tagged 5. If the popup has no such item, the selection made by setPopButton stays.
    if (side == 2 || (cards && side == 1)) {
        const int i = popbtnImageRotation->findData(simplexRotation(m.MukiHosei->value));
        if (i >= 0) popbtnImageRotation->setCurrentIndex(i);
    }
    // True when the correction boxes are hidden, as setCheckButton has just left them. isHidden
    // reads the widget's own flag, so it gives the right answer even while the pane is not on
    // screen.
    const bool corrections = chkAutoHosei->isHidden();
    for (QLabel* l : {labelImageSetting, labelAutoHoseiDesc, labelRedEyeHoseiDesc, labelFadingHoseiDesc})
        l->setHidden(corrections);

    // The side description starts out hidden and comes back only for document type 4 on the listed
    // device types; the help button follows it.
    labelButtonDefinationDesc->setHidden(true);
    static const QList<qint64> photoScanners{17, 18, 19, 23, 51, 52};
    if (docTypeValue() == 4 && photoScanners.contains(nDeviceType)) {
        labelButtonDefinationDesc->setHidden(false);
        if (side == 2) labelButtonDefinationDesc->setText(text("IDS_TITLE_BUTTONDEFINATIONSIMPLEXDESC"));
        if (side == 1) labelButtonDefinationDesc->setText(text("IDS_TITLE_BUTTONDEFINATIONDUPLEXDESC"));
    }
    btnHelp->setHidden(labelButtonDefinationDesc->isHidden());
    const qint64 d = qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject));
    btnOption->setHidden(
        optionHidden(nDeviceType, d, m.EScanMode->value, nDeviceType == 19 ? firmwareVersion() : QString()));
    // Has to come last, since the layout reads the hidden flags and measures the description text
    // set above.
    setControlPosition();
}

// Works with y growing upwards: a row's origin is the y of the row above, minus the gap, minus its
// own height. With a gap of 10, a row 20 high below one at 300 lands at 270. Every position
// depends on earlier ones, so the statements must stay in order from top to bottom.
void QVDetailScanModeViewController::setControlPosition() {
    PaneGeometry& g = geometry_;
    const QVDisplayModeDetail& m = *qvDisplayModeDetail;
    const double X1 = labelPositionX, X2 = btnPositionX, Y0 = controlPositionY, G = RadioDistance;
    const bool scanModeHidden = hiddenModel(m.EScanMode);
    // A popup sits 2 above its label. Both columns then go down by the same steps, so this offset
    // carries through to the rotation row.
    g.setOrigin(labelScanMode, X1, Y0);
    g.setOrigin(popbtnScanMode, X2, Y0 + 2);
    // With the scan mode row hidden, the colour mode takes its place at the top instead of leaving
    // a gap.
    g.setOrigin(labelColorMode, X1,
                scanModeHidden ? Y0 : g.y(labelScanMode) - G - g.height(labelImageQuality));
    g.setOrigin(popbtnColorMode, X2,
                scanModeHidden ? Y0 + 2 : g.y(popbtnScanMode) - G - g.height(labelImageQuality));
    g.setOrigin(labelScanSide, X1, g.y(labelColorMode) - G - g.height(labelScanSide));
    g.setOrigin(popbtnScanSide, X2, g.y(popbtnColorMode) - G - g.height(labelScanSide));
    const bool desc = !labelButtonDefinationDesc->isHidden();
    // The text changes with the side, so the label is measured again on every layout. Both columns
    // then go down by the description's height plus 5 more, which keeps labels and popups level.
    if (desc) {
        const QSizeF fit = fittingSize(labelButtonDefinationDesc);
        g.setSize(labelButtonDefinationDesc, fit.width(), fit.height());
        g.setOrigin(labelButtonDefinationDesc, X2 + 5,
                    g.y(popbtnScanSide) - 5 - g.height(labelButtonDefinationDesc));
        g.setOrigin(btnHelp, X2 + g.width(labelButtonDefinationDesc) + 7,
                    g.y(popbtnScanSide) - 2 - g.height(btnHelp));
        g.setOrigin(labelImageQuality, X1,
                    g.y(labelScanSide) - (G + g.height(labelButtonDefinationDesc) + 5) -
                        g.height(labelColorMode));
        g.setOrigin(popbtnImageQuality, X2, g.y(labelButtonDefinationDesc) - G - g.height(labelColorMode));
    } else {
        g.setOrigin(labelImageQuality, X1, g.y(labelScanSide) - G - g.height(labelColorMode));
        g.setOrigin(popbtnImageQuality, X2, g.y(popbtnScanSide) - G - g.height(labelColorMode));
    }
    g.setOrigin(labelImageRotation, X1, g.y(labelImageQuality) - G - g.height(labelImageRotation));
    g.setOrigin(popbtnImageRotation, X2, g.y(popbtnImageQuality) - G - g.height(labelImageRotation));
    g.setOrigin(chkSkipBlankPage, X2, g.y(labelImageRotation) - G - g.height(chkSkipBlankPage));

    PaneGeometry& c = customGeometry_;
    // Without the corrections the option button follows the blank page box, with its right edge 3
    // inside the popups: for a popup 260 wide and a button 90 wide it starts at X2 + 167.
    if (chkAutoHosei->isHidden()) {
        g.setOrigin(btnOption, X2 + g.width(popbtnImageRotation) - g.width(btnOption) - 3,
                    g.y(chkSkipBlankPage) - G - g.height(btnOption));
    } else {
        // A text wider than the label wraps, and the height of 40 makes room for a second line.
        const bool wide = fittingSize(labelImageSetting).width() > g.width(labelImageSetting);
        g.setSize(labelImageSetting, g.width(labelImageSetting), wide ? 40 : 25);
        // The corrections hang below the blank page box, or below the rotation label when that box
        // is hidden. The cast gives both branches one pointer type; QLabel and QCheckBox pointers
        // have no common type by themselves.
        const QWidget* r =
            chkSkipBlankPage->isHidden() ? static_cast<QWidget*>(labelImageRotation) : chkSkipBlankPage;
        g.setOrigin(labelImageSetting, X1, g.y(r) - 10 - g.height(labelImageSetting));
        // From here on positions measured on the pane are used inside customView, which relies on
        // the two sharing their coordinates.
        c.setOrigin(chkAutoHosei, X2, g.y(r) - 10 - c.height(chkAutoHosei));
        const double below = MinDistance - 5;
        c.placeBelow(labelAutoHoseiDesc, X2 + 5, chkAutoHosei, below);
        c.placeBelow(chkRedEyeHosei, X2, labelAutoHoseiDesc, 5);
        c.placeBelow(labelRedEyeHoseiDesc, X2 + 5, chkRedEyeHosei, below);
        c.placeBelow(chkFadingHosei, X2, labelRedEyeHoseiDesc, 5);
        const QSizeF fit = fittingSize(labelFadingHoseiDesc);
        // For a popup 260 wide at X2 the limit is 195. With the side description shown, a text
        // that reaches it is cut to 195 and gets a height of 32 for two lines; otherwise it stays
        // on one line of 16.
        const double limit = g.right(popbtnImageRotation) - X2 - 65;
        if (desc && fit.width() >= limit)
            c.setSize(labelFadingHoseiDesc, limit, 32);
        else
            c.setSize(labelFadingHoseiDesc, fit.width(), 16);
        c.placeBelow(labelFadingHoseiDesc, X2 + 5, chkFadingHosei, below);
        // Both extra rows use up height, so the button moves up beside the last description. That
        // text ends at X2 + 200 at most and the button starts at X2 + 210 for a popup 260 wide,
        // which is what the limit above makes room for.
        if (desc && !scanModeHidden)
            g.setOrigin(btnOption, X2 + g.width(popbtnImageRotation) - 50,
                        c.y(chkFadingHosei) - g.height(btnOption));
        else
            g.setOrigin(btnOption, X2 + g.width(popbtnImageRotation) - g.width(btnOption) - 3,
                        c.y(labelFadingHoseiDesc) - 2 - g.height(btnOption));
    }
    const bool rtl = isArabicY();
    // Applied once all origins are known, since the positions are derived from one another before
    // any mirroring.
    g.apply(rtl);
    c.apply(rtl);
    // Qt mirrors AlignLeft in a right-to-left widget unless AlignAbsolute is added, so under the
    // window's right-to-left direction these texts sit on the right.
    if (rtl) {
        for (QLabel* l : {labelScanMode, labelColorMode, labelScanSide, labelImageQuality, labelImageRotation,
                          labelImageSetting})
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        for (QCheckBox* b : {chkSkipBlankPage, chkAutoHosei, chkRedEyeHosei, chkFadingHosei})
            b->setLayoutDirection(Qt::RightToLeft);
        btnHelp->setLayoutDirection(Qt::RightToLeft);
    }
}

// Despite its name it returns true when the picked value equals the model's, so there is nothing
// to send. A tag that matches no model also gives true, and controlModeAction then does nothing.
bool QVDetailScanModeViewController::ispopbtnChange(qint64 cotroltag, qint64 currenttag) const {
    const QVDisplayModeDetail& m = *qvDisplayModeDetail;
    for (const ControlPtr& c : {m.Resolutions, m.ColorMode, m.ButtonDefination, m.MukiHosei})
        if (c && cotroltag == c->identifier) return c->value == currenttag;
    return true;
}

// The one way out for ordinary edits: copy the object, edit the copy, then build and dispatch the
// action. The action is built after the edit has run, so a caller may let its edit set variables
// that its action reads. Both run before this returns, which makes capturing locals by reference
// valid.
void QVDetailScanModeViewController::sendEdited(
    const std::function<void(QVDisplayObject&, QVDisplayModeDetail&)>& edit,
    const std::function<qv::redux::ActionPtr(const QSharedPointer<QVDisplayObject>&)>& action,
    const char* who) {
    // The slice's object stays as it is until the reducer publishes the change.
    const QSharedPointer<QVDisplayObject> edited = qvDisplayObject->copy();
    // The detail has to be looked up in the copy; qvDisplayModeDetail belongs to the object that
    // the store published. Without a match nothing is dispatched.
    const auto detail = findDetail(edited->DocDetails, QString::number(docType_));
    if (!detail) return;
    edit(*edited, *detail);
    detailDispatch(action(edited), who);
}

// Keeps the rotation in step with the side. Going to side 2 with rotation 2 chosen remembers 2 and
// 5 and sets 5; going back to the other side finds 5 and restores 2. The popup still shows the
// rotation from before the change, so it is the source of the value to remember.
void QVDetailScanModeViewController::ratationSelect(qint64 side, QVDisplayModeDetail& detail) {
    if (!detail.MukiHosei) return;
    if (side == 2) {
        const qint64 t = itemTag(popbtnImageRotation, popbtnImageRotation->currentIndex());
        doubleRotationValue = t;
        if (t > 7) return;
        // 0 and 1 mean the same on both sides, so they need no folding and singleRotationValue
        // keeps its earlier value.
        if (t == 0 || t == 1) {
            detail.MukiHosei->value = t;
            return;
        }
        singleRotationValue = simplexRotation(t);
        detail.MukiHosei->value = singleRotationValue;
        return;
    }
    // Restores only a value that the switch to side 2 had set. A rotation picked since then
    // differs from it and stays.
    if (detail.MukiHosei->value == singleRotationValue) detail.MukiHosei->value = doubleRotationValue;
}

// Serves four popups. Qt also reports a choice of the item already selected, so unchanged values
// are dropped first.
void QVDetailScanModeViewController::controlModeAction(QComboBox* sender) {
    const qint64 tag = widgetTag(sender);
    const qint64 current = itemTag(sender, sender->currentIndex());
    if (ispopbtnChange(tag, current)) return;
    // Copied before the edit, so that a resolution change on device types 51 and 52 can send the
    // earlier object along with the edited one.
    const QSharedPointer<QVDisplayObject> before = qvDisplayObject->copy();
    const qint64 type = docTypeValue();
    // The colour mode goes out with an unedited copy; the new value travels in the action and is
    // left to the reducer to apply.
    if (sender == popbtnColorMode) {
        sendEdited([](QVDisplayObject&, QVDisplayModeDetail&) {},
                   [&](const QSharedPointer<QVDisplayObject>& o) {
                       return makeDetailAction(
                           T::ColorModeChange,
                           DetailColorModeChange{o, type, current, QVControlID::kColorMode});
                   },
                   "controlModeAction(_:)");
        return;
    }
    // Both are filled in by the edit and read by the action, in the order that sendEdited
    // guarantees.
    QVControlID id = QVControlID::kApplicationID;
    bool withPrevious = false;
    sendEdited(
        [&](QVDisplayObject& o, QVDisplayModeDetail& d) {
            id = QVControlSetting::getCurrentControlID(tag, current, d);
            if (sender == popbtnScanSide) ratationSelect(current, d);
            if (sender == popbtnImageQuality && (nDeviceType == 51 || nDeviceType == 52)) {
                // Resolution 4 counts when it has just been picked or, for a profile whose DocType
                // is 0, when one of its types has it. If neither is so and ContinueScan is 2,
                // LongPageSizeScan is set to 1.
                bool veryHigh = current == 4;
                if (val(o.DocType) == 0)
                    for (const auto& each : o.DocDetails)
                        veryHigh = veryHigh || (each && val(each->Resolutions) == 4);
                if (!veryHigh && val(o.ContinueScan) == 2 && o.LongPageSizeScan)
                    o.LongPageSizeScan->value = 1;
                withPrevious = true;
            }
        },
        [&](const QSharedPointer<QVDisplayObject>& o) {
            return makeDetailAction(T::ActionChange,
                                    DetailActionChange{o, id, type, withPrevious ? before : nullptr});
        },
        "controlModeAction(_:)");
}

// Shared by the check boxes. The pointer to member names the model, so the same field can be
// reached in the copied detail. Qt has toggled the box before clicked arrives, so isChecked gives
// the new state.
void QVDetailScanModeViewController::checkAction(QCheckBox* box, ControlPtr QVDisplayModeDetail::*model,
                                                 QVControlID id, const char* who) {
    const qint64 on = box->isChecked() ? 1 : 0;
    const qint64 type = docTypeValue();
    sendEdited(
        [&](QVDisplayObject&, QVDisplayModeDetail& d) {
            if (d.*model) (d.*model)->value = on;
        },
        [&](const QSharedPointer<QVDisplayObject>& o) {
            return makeDetailAction(T::ActionChange, DetailActionChange{o, id, type, nullptr});
        },
        who);
}

// This handler and the three below differ only in their box, model and control ID; the text names
// the caller for the dispatch.
void QVDetailScanModeViewController::skipBlankPageChange() {
    checkAction(chkSkipBlankPage, &QVDisplayModeDetail::SkipBlankPage, QVControlID::kSkipBlankPage,
                "skipBlankPageChange(_:)");
}
void QVDetailScanModeViewController::chkAutoHoseiAction() {
    checkAction(chkAutoHosei, &QVDisplayModeDetail::AutoHosei, QVControlID::kAutoHosei,
                "chkAutoHoseiAction(_:)");
}
void QVDetailScanModeViewController::chkRedEyeHoseiAction() {
    checkAction(chkRedEyeHosei, &QVDisplayModeDetail::RedEyeHosei, QVControlID::kRedEyeHosei,
                "chkRedEyeHoseiAction(_:)");
}
void QVDetailScanModeViewController::chkFadingHoseiAction() {
    checkAction(chkFadingHosei, &QVDisplayModeDetail::FadingHosei, QVControlID::kFadingHosei,
                "chkFadingHoseiAction(_:)");
}

qint64 QVDetailScanModeViewController::profileKind() const {
    return qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject));
}

// Moves the popup only. No action follows, because activated is not emitted for setCurrentIndex,
// and a mode without an item leaves the popup alone.
void QVDetailScanModeViewController::selectScanMode(qint64 mode) {
    const int i = popbtnScanMode->findData(mode);
    if (i >= 0) popbtnScanMode->setCurrentIndex(i);
}

// Relies on the detail having an EScanMode, which scanModeAction tests before it starts a change.
void QVDetailScanModeViewController::sendEScanChange(qint64 mode) {
    const qint64 type = docTypeValue();
    sendEdited([mode](QVDisplayObject&, QVDisplayModeDetail& d) { d.EScanMode->value = mode; },
               [type](const QSharedPointer<QVDisplayObject>& o) {
                   return makeDetailAction(T::EScanChange, DetailEScanChange{o, type});
               },
               "scanModeAction(_:)");
}

// Chooses among four routes. Going to mode 1 asks first, with a separate message for cloud kinds;
// going to mode 0 is sent at once for other kinds and asks first for cloud kinds. The held model
// is not changed here.
void QVDetailScanModeViewController::scanModeAction() {
    const qint64 mode = popbtnScanMode->currentData().toLongLong();
    const QVDisplayModeDetail& m = *qvDisplayModeDetail;
    if (!m.EScanMode || m.EScanMode->value == mode) return;
    const qint64 kind = profileKind();
    const bool cloud = kind == 2 || kind == 3;
    // The answer may come after the pane has gone. QPointer is then null and the answer is
    // dropped.
    QPointer<QVDetailScanModeViewController> self(this);
    const auto answer = [self](void (QVDetailScanModeViewController::*handler)(int)) {
        return [self, handler](int response) {
            if (self) (self.data()->*handler)(response);
        };
    };
    if (mode == 1 && !cloud)
        // The pane answers this message's help itself, not every later message's.
        showScanModeMessage(window(), ScanModeMessage::toEScan,
                            answer(&QVDetailScanModeViewController::escanModeMsgCallback), [self] {
                                if (self) self->alertShowHelp();
                            });
    else if (mode == 1)
        showScanModeMessage(window(), ScanModeMessage::toEScanForCloud,
                            answer(&QVDetailScanModeViewController::escanModeMsgCallbackForCloud), {});
    else if (!cloud)
        sendEScanChange(0);
    else
        showScanModeMessage(window(), ScanModeMessage::toNormalForCloud,
                            answer(&QVDetailScanModeViewController::normalScanModeMsgCallbackForCloud), {});
}

// The model has not changed on this path, so refusing only has to move the popup back.
void QVDetailScanModeViewController::escanModeMsgCallback(int response) {
    if (response == kScanModeFirstButton)
        sendEScanChange(1);
    else
        selectScanMode(0);
}

// The two cloud answers share confirmCloud; the numbers are the mode to set and the mode the popup
// returns to on refusal.
void QVDetailScanModeViewController::escanModeMsgCallbackForCloud(int response) {
    confirmCloud(response, 1, 0);
}

void QVDetailScanModeViewController::normalScanModeMsgCallbackForCloud(int response) {
    confirmCloud(response, 0, 1);
}

// One set of requests shared by all panes, created on first use and returned by reference so that
// it can be filled in from outside. A request may be unset, so each is tested before it is called.
QVDetailScanModeViewController::CloudRequests& QVDetailScanModeViewController::cloudRequests() {
    static CloudRequests requests;
    return requests;
}

// Starts a confirmed cloud change. Kind 3 first asks whether such a profile already exists; the
// other kind goes straight to the update.
void QVDetailScanModeViewController::confirmCloud(int response, qint64 target, qint64 fallback) {
    const std::optional<QVDevice> device = selectedDevice ? selectedDevice() : std::nullopt;
    if (!device) return;
    if (response != kScanModeFirstButton) {
        selectScanMode(fallback);
        return;
    }
    // Written into the held detail before the request, because the later steps read it back as the
    // attempted mode. From here on a failure has to go through revertCloudChange, which also
    // closes the indicator.
    qvDisplayModeDetail->EScanMode->value = target;
    QVProfileIndicator::Shared(QVProfileWndID::Detail).showIndicatorWindow(window());
    const bool eScan = target == 1;
    if (profileKind() != 3) {
        updateProfileSettingForScanModeChange(eScan);
        return;
    }
    const auto& check = cloudRequests().checkSPExistence;
    if (!check) {
        revertCloudChange("IDS_MSG_INNERERROR");
        return;
    }
    // The reply counts only while this pane still shows the profile it was asked for, and only
    // until the check timed out.
    QPointer<QVDetailScanModeViewController> self(this);
    const QSharedPointer<QVDisplayModeDetail> asked = qvDisplayModeDetail;
    // Each check gets its own number, and 0 means that none is pending. Whichever comes first,
    // reply or timeout, sets 0, so the other finds a mismatch: if check 1 times out and check 2
    // starts, a late reply to 1 is ignored.
    const quint64 serial = ++checkSerial_;
    pendingCheck_ = serial;
    QTimer::singleShot(cloudTimeout, this, [this, serial] {
        if (pendingCheck_ != serial) return;
        pendingCheck_ = 0;
        revertCloudChange("IDS_MSG_CLOUD_COMMUNICATION_FAILED");
    });
    check(*device, [self, asked, serial](const QVariant& userInfo, bool success) {
        // Queued on qApp, so the body runs on the main thread whichever thread the reply came in
        // on, and the pane is touched only there.
        QMetaObject::invokeMethod(
            qApp,
            [self, asked, serial, userInfo, success] {
                if (!self || self->pendingCheck_ != serial) return;
                self->pendingCheck_ = 0;
                // Another detail is shown by now, so the reply says nothing about it: the
                // indicator closes and its mode is left alone.
                if (self->qvDisplayModeDetail != asked) {
                    QVProfileIndicator::Shared(QVProfileWndID::Detail).closeIndicatorWindow();
                    return;
                }
                self->getQVProfileIDForScanModeChange(userInfo, success);
            },
            Qt::QueuedConnection);
    });
}

// Judges the reply to the existence check: a conflicting profile or a cloud error puts the mode
// back, anything else goes on to the update.
void QVDetailScanModeViewController::getQVProfileIDForScanModeChange(const QVariant& userInfo,
                                                                     bool isSuccess) {
    auto& indicator = QVProfileIndicator::Shared(QVProfileWndID::Detail);
    if (userInfo.typeId() != QMetaType::QVariantMap) {
        indicator.closeIndicatorWindow();
        return;
    }
    const QVariantMap info = userInfo.toMap();
    // Reads back the attempted mode that confirmCloud stored in the model.
    const bool eScan = val(qvDisplayModeDetail->EScanMode) == 1;
    if (isSuccess) {
        QStringList ids;
        bool unnamedDefault = false;
        for (const QVariant& entry : info.value(QStringLiteral("profiles")).toList()) {
            if (entry.typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap profile = entry.toMap();
            const QVariant kind = profile.value(QStringLiteral("prof_type"));
            // Accepts both integer types but no text: an entry whose prof_type is the string "1"
            // is skipped.
            const bool integer = kind.typeId() == QMetaType::Int || kind.typeId() == QMetaType::LongLong;
            if (!integer || kind.toLongLong() != 1) continue;
            // A default entry without an id is another profile's.
            if (profile.value(QStringLiteral("prof_id")).typeId() != QMetaType::QString)
                unnamedDefault = true;
            ids << profile.value(QStringLiteral("prof_id")).toString();
        }
        const QString own =
            qvDisplayObject->ProfileID ? qvDisplayObject->ProfileID->strValue.value_or(QString()) : QString();
        // With the own ID "A", a list starting with "A" goes on and one starting with "B" is a
        // conflict. A profile without an ID of its own conflicts with any default entry, and an
        // empty list conflicts with nothing.
        if (!ids.isEmpty() && (unnamedDefault || own.isEmpty() || ids.first() != own)) {
            revertCloudChange("IDS_MSG_ALREADY_EXISTED_SP");
            return;
        }
    } else {
        const QVariant code = info.value(QStringLiteral("cloud_error_code"));
        const bool integer = code.typeId() == QMetaType::Int || code.typeId() == QMetaType::LongLong;
        // An integer code other than 66564 stops the change. That code, or a missing or
        // non-integer one, goes on to the update as a success does.
        if (integer && code.toLongLong() != 66564) {
            revertCloudChange("IDS_MSG_CLOUD_COMMUNICATION_FAILED");
            return;
        }
    }
    updateProfileSettingForScanModeChange(eScan);
}

// The indicator is still showing when the request takes over. The pane is handed along so that the
// request can work on it.
void QVDetailScanModeViewController::updateProfileSettingForScanModeChange(bool isEScanMode) {
    const auto& update = cloudRequests().updateProfileSetting;
    if (!update) {
        revertCloudChange("IDS_MSG_INNERERROR");
        return;
    }
    update(this, isEScanMode);
}

// The attempted mode is read from the model before restoreScanMode overwrites it. The indicator
// closes first, so it is gone when the message appears.
void QVDetailScanModeViewController::revertCloudChange(const char* messageKey) {
    QVProfileIndicator::Shared(QVProfileWndID::Detail).closeIndicatorWindow();
    restoreScanMode(val(qvDisplayModeDetail->EScanMode) == 1);
    showScanModeAlert(text(messageKey));
}

// There are just two modes, so the earlier one is the opposite of the attempted one. The model
// needs restoring as well as the popup, because confirmCloud wrote to it.
void QVDetailScanModeViewController::restoreScanMode(bool attemptedEScan) {
    const qint64 mode = attemptedEScan ? 0 : 1;
    if (qvDisplayModeDetail->EScanMode) qvDisplayModeDetail->EScanMode->value = mode;
    selectScanMode(mode);
}

// Created at the first use and kept for later openings.
ScanModeSheetWindowController* QVDetailScanModeViewController::scanModeSheet() {
    if (!scanModeSheetWnd) scanModeSheetWnd = new ScanModeSheetWindowController(this);
    return scanModeSheetWnd;
}

void QVDetailScanModeViewController::optionAction() {
    openDetailSheet(scanModeSheet(), qvDisplayObject, "optionAction(_:)");
}

void QVDetailScanModeViewController::btnHelpAction() {
    const QString topic = helpTopic(nDeviceType);
    if (topic.isEmpty()) return;
    QVHelp::openURLInBrowser(-1, topic, 0, false, QString(), QString());
}

// Positions are counted from the bottom edge, so a new height moves every control while a new
// width changes nothing.
void QVDetailScanModeViewController::resizeEvent(QResizeEvent* event) {
    QVProfileBaseViewController::resizeEvent(event);
    if (event->size().height() != event->oldSize().height()) geometry_.apply(isArabicY());
}

} // namespace qv::profiles
