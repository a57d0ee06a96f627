/*
 * Builds the scan area: the Scan button, four round setting buttons around it and an alert button,
 * plus a panel for when scanning is disabled. A display object enters through setData, which hands
 * its controls to the buttons, and each button works out its picture and colours from them. Clicks
 * leave through callbacks, and a changed value goes through saveDetail to the owner. Frames are
 * given from the bottom left and are mirrored for right-to-left layouts. Device and state fields
 * are read when texts and visibility are computed, so they must be set before the calls that use
 * them.
 */
#include "qv/profiles/scanwindow/QVScanAreaView.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/UserColors.h"

#include "QVLog/QVLog.h"

#include <QEvent>

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace qv::profiles::scanwindow {

namespace {

QString localText(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

void place(QWidget* w, QRectF frame, bool mirror = false) {
    placeFromBottomLeft(w, frame, mirror);
}

// Handed to inactiveImage, so that the choice of a disabled picture can depend on which image
// files are present.
bool imageExists(const QString& name) {
    return QFile::exists(namedImageFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A missing profile, an unknown colour or a failed tint gives a null pixmap, which clears the
// label instead of leaving the previous user's icon.
QPixmap userIcon(const std::optional<QVProfile>& profile) {
    if (!profile) return {};
    const auto colour = fromRaw<UserColor>(profile->UserColor);
    if (!colour) return {};
    const auto image = tintImage(*colour, QStringLiteral("user"), false, ProfileIconSuffix::large);
    if (!image || image->isNull()) return {};
    return QPixmap::fromImage(image->scaled(25, 25, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void setColours(qv::dazu::QVColorButton* b, QColor back, QColor hover, QColor down) {
    b->hoverColor = hover;
    b->mouseDownColor = down;
    b->setBackgroundColor(back);
}

// Shared by the Scan button and the disabled panel, so both drop the user icon and name for the
// same device modes.
bool hidesUserLine(const QVDevice& device) {
    return device.DeviceMode == 2 || device.DeviceMode == 3;
}

} // namespace

// Converts a frame measured from the bottom left into Qt's top-left coordinates. In a parent 200
// high, a frame at y = 10 with height 25 lands at 200 - 10 - 25 = 165. The parent must already
// have its final size, so callers run this again on each resize. Mirroring touches x only, and
// fractions grow outwards to whole pixels.
void placeFromBottomLeft(QWidget* w, QRectF frame, bool mirror) {
    QWidget* parent = w->parentWidget();
    const double width = parent ? parent->width() : 0, height = parent ? parent->height() : 0;
    if (mirror) frame = mirrored(frame, width);
    w->setGeometry(QRectF(frame.x(), height - frame.y() - frame.height(), frame.width(), frame.height())
                       .toAlignedRect());
}

// ---- setting buttons

QVScanSettingBtn::QVScanSettingBtn(QWidget* parent) : qv::dazu::QVIconButton(parent) {
    setCanHover(true);
    setFocusPolicy(Qt::StrongFocus);
    disabledColor = QColor(179, 179, 179);
    setColours(this, QColor(45, 130, 220), QColor(97, 165, 216), QColor(170, 227, 242));
}

// Only the first control drives the picture; any further ones are just kept with it.
void QVScanSettingBtn::setData(const QList<ControlPtr>& data) {
    data_ = data;
    setImage();
}

void QVScanSettingBtn::setImageData(const ControlPtr& control) {
    imageData_ = control;
    setImage();
}

// Stores the values without redrawing. Call it before setData, because setImage reads the
// automatic flag to decide on the colours.
void QVScanSettingBtn::setAutoValues(const std::optional<QList<qint64>>& values) {
    autoValues_ = values;
    isAuto_ = values.has_value();
}

void QVScanSettingBtn::clearImage() {
    imageName_.clear();
    image = QImage();
    update();
}

// Derives the look from the first control, the optional image control and the automatic flag. No
// look at all leaves the button as it is, while a look without an image clears the picture.
void QVScanSettingBtn::setImage() {
    const auto look = scanSettingLook(data_.value(0), imageData_, isAuto_);
    if (!look) return;
    // In automatic mode the current background colours stay as they were; only the picture is
    // replaced.
    if (!isAuto_) {
        if (look->orange)
            setColours(this, QColor(255, 170, 30), QColor(255, 151, 0), QColor(255, 205, 30));
        else
            setColours(this, QColor(45, 130, 220), QColor(97, 165, 216), QColor(170, 227, 242));
    }
    if (!look->image) {
        clearImage();
        return;
    }
    // The picture depends on the enabled state at this moment, which is why changeEvent runs this
    // method again when that state changes.
    imageName_ = isEnabled() ? *look->image : inactiveImage(*look->image, imageExists);
    image = namedImage(imageName_);
    update();
}

void QVScanSettingBtn::changeEvent(QEvent* event) {
    qv::dazu::QVIconButton::changeEvent(event);
    // The base class handles the event first. A button that has not been given data has no picture
    // to swap, so it is skipped.
    if (event->type() == QEvent::EnabledChange && !data_.isEmpty()) setImage();
}

void QVScanSettingBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The disc is 52 across and starts at x = 1, with its shadow 2 lower, so the button needs 54
    // in both directions.
    const double s = 2, b = 52;
    p.setPen(Qt::NoPen);
    // Dropping the shadow makes a pressed or disabled button look flat.
    if (!bMouseDown() && isEnabled()) {
        p.setBrush(QColor(179, 179, 179));
        p.drawEllipse(QRectF(s / 2, s, b, b));
    }
    p.setBrush(backFillColor());
    p.drawEllipse(QRectF(s / 2, 0, b, b));
    if (!image.isNull()) {
        // Fits the picture into a 36 box and centres it on the disc. A 72 by 48 image becomes 36
        // by 24, drawn at x = 1 + 8 = 9 and y = 14.
        const QSizeF size = image.size().scaled(QSize(36, 36), Qt::KeepAspectRatio);
        p.drawImage(
            QRectF(s / 2 + (b - size.width()) / 2, (b - size.height()) / 2, size.width(), size.height()),
            image);
    }
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // The ring is inset by 1 so that its 2 wide pen stays inside the disc.
        p.drawEllipse(QRectF(s / 2 + 1, 1, b - 2, b - 2));
    }
}

// ---- alert button

QVAlertButton::QVAlertButton(QWidget* parent, double size) : qv::dazu::QVIconButton(parent), size_(size) {
    image = namedImage(QStringLiteral("icn_caution_scan"));
    setCanHover(true);
    disabledColor = Qt::transparent;
    setIsLocalProfile(false);
}

// Red marks a local profile and orange any other; the constructor starts with orange.
void QVAlertButton::setIsLocalProfile(bool local) {
    isLocalProfile_ = local;
    if (local)
        setColours(this, QColor(247, 47, 57), QColor(255, 77, 94), QColor(206, 41, 57));
    else
        setColours(this, QColor(247, 147, 30), QColor(255, 166, 85), QColor(255, 185, 128));
}

void QVAlertButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The disabled look is a lighter shade of the current background, so red and orange remain
    // distinguishable.
    p.setBrush(isEnabled() ? backFillColor() : backgroundColor.lighter(150));
    p.drawEllipse(QRectF(0, 0, size_, size_));
    if (!image.isNull()) {
        // The symbol takes 60 percent of the disc: at a size of 40 it is fitted into a 24 box.
        const QSizeF s = image.size().scaled(QSize(int(size_ * 0.6), int(size_ * 0.6)), Qt::KeepAspectRatio);
        p.drawImage(QRectF((size_ - s.width()) / 2, (size_ - s.height()) / 2, s.width(), s.height()), image);
    }
}

// ---- scan button

QVScanBtn::QVScanBtn(QWidget* parent) : qv::dazu::QVColorButton(parent) {
    setCornerRadius(10);
    setCanHover(true);
    setFocusPolicy(Qt::StrongFocus);
    disabledColor = QColor(179, 179, 179);
    setColours(this, QColor(45, 130, 220), QColor(97, 165, 216), QColor(170, 227, 242));
    cloudLabel_ = new QLabel(localText("IDS_TITLE_USE_SCANNER_BUTTON"), this);
    cloudLabel_->setObjectName(QStringLiteral("labelForCloud"));
    cloudLabel_->setAlignment(Qt::AlignCenter);
    cloudLabel_->setWordWrap(true);
    cloudLabel_->setStyleSheet(QStringLiteral("color: black; font-size: 18px;"));
    labelInfo_ = new QLabel(this);
    labelInfo_->setObjectName(QStringLiteral("labelInfo"));
    labelInfo_->setAlignment(Qt::AlignCenter);
    labelInfo_->setWordWrap(true);
    labelInfo_->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    iconScan_ = new QLabel(this);
    iconUser_ = new QLabel(this);
    iconUser_->setObjectName(QStringLiteral("iconUser"));
    labelUser_ = new QLabel(this);
    labelUser_->setObjectName(QStringLiteral("labelUser"));
    labelUser_->setStyleSheet(QStringLiteral("color: rgb(204, 245, 255); font-size: 15px;"));
    // The labels cover much of the button. Letting mouse events through keeps clicks and hover
    // working over the text and icons.
    for (QLabel* l : {cloudLabel_, labelInfo_, iconScan_, iconUser_, labelUser_})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    setIsShowAlterInfo(false);
    setIsCloudMode(false);
}

// Fills the explanation and user line; without a profile both become empty. Set devState and
// selectDevice first, since the tool tip and the visibility of the user line depend on them.
void QVScanBtn::setProfile(const std::optional<QVProfile>& profile) {
    profile_ = profile;
    labelInfo_->setText(profile ? scanButtonExplanation(profile->Explanation) : QString());
    // The tool tip carries the raw explanation, while the label shows the result of
    // scanButtonExplanation. State 6 gets no tool tip.
    labelInfo_->setToolTip(profile && devState != 6 ? profile->Explanation : QString());
    labelUser_->setText(profile ? profile->UserName : QString());
    iconUser_->setPixmap(userIcon(profile));
    // Setting the same flag again is deliberate: it re-evaluates the user line against the current
    // device.
    setIsShowAlterInfo(isShowAlterInfo_);
    updateLayout();
}

void QVScanBtn::setIsShowAlterInfo(bool on) {
    isShowAlterInfo_ = on;
    labelInfo_->setVisible(on);
    // The explanation needs only the flag; the user line also needs a device mode that does not
    // hide it.
    const bool user = on && !hidesUserLine(selectDevice);
    iconUser_->setVisible(user);
    labelUser_->setVisible(user);
}

void QVScanBtn::setIsCloudMode(bool on) {
    isCloudMode_ = on;
    updateLayout();
}

// The tool tip is chosen from devState as well as the new flag, so devState must be current before
// this call. An empty key removes the tip.
void QVScanBtn::setScanEnabled(bool on) {
    setEnabled(on);
    const QString key = scanButtonToolTipKey(selectDevice.DeviceType, devState, on);
    setToolTip(key.isEmpty() ? QString() : localizedString(key));
}

void QVScanBtn::resizeEvent(QResizeEvent* event) {
    qv::dazu::QVColorButton::resizeEvent(event);
    updateLayout();
}

void QVScanBtn::updateLayout() {
    const double W = width(), H = height();
    const bool rtl = isArabicY();
    const QImage icon = namedImage(isCloudMode_ ? QStringLiteral("Scan_circle") : QStringLiteral("scan"));
    iconScan_->setPixmap(QPixmap::fromImage(icon));
    const QSizeF is = icon.size();
    const double shadow = 3;
    // Centres the icon on the face, leaving out the 3 point shadow strip below it. At H = 103 with
    // a 60 high icon, the result is 20 + 3 = 23 from the bottom, which leaves 20 above.
    place(iconScan_,
          QRectF((W - is.width()) / 2, (H - is.height() - shadow) / 2 + shadow, is.width(), is.height()));
    place(labelInfo_, QRectF(10, H - 10 - 38, W - 20, 38));
    // The label must first take its natural width, which is then capped so that a long user name
    // cannot fill the whole button.
    labelUser_->adjustSize();
    const double uw = std::min<double>(labelUser_->width(), W - 20 - 25);
    // Right-to-left is worked out by hand here, without the mirror flag of place. At W = 300 and a
    // name 80 wide, the name sits at x = 210 with its icon at 177; in right-to-left the name is at
    // 10 and the icon at 98.
    const double ux = rtl ? 10 : W - uw - 10;
    const double ix = rtl ? 10 + uw + 8 : ux - 25 - 8;
    place(labelUser_, QRectF(ux, 10, uw, 25));
    place(iconUser_, QRectF(ix, 10, 25, 25));
    cloudLabel_->setVisible(isCloudMode_);
    if (isCloudMode_) {
        // Reads the geometry the icon was given above, so the cloud text is centred on it and must
        // be placed after it, then raised over it.
        const QRect c = iconScan_->geometry();
        cloudLabel_->setGeometry(QRect(0, 0, int(W - 30), int(H - 30)));
        cloudLabel_->move(c.center() - cloudLabel_->rect().center());
        cloudLabel_->raise();
    }
}

void QVScanBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double W = width(), H = height(), s = 3, r = cornerRadius();
    QColor fill;
    if (!isEnabled()) {
        fill = disabledColor;
    } else if (bMouseDown()) {
        fill = mouseDownColor;
    } else {
        // Only the normal and hover states get the grey shadow. Its bottom 3 points stay visible
        // because the face is drawn 3 shorter; without it the button looks pushed in.
        p.setBrush(QColor(179, 179, 179));
        p.drawRoundedRect(QRectF(0, s, W, H - s), r, r);
        fill = bHover() ? hoverColor : backgroundColor;
    }
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, W, H - s), r, r);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRoundedRect(QRectF(1, 1, W - 2, H - s - 2), r, r);
    }
}

// ---- disabled-scan panel

QVDisableScanButton::QVDisableScanButton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("disableScanButton"));
    labelInfo_ = new QLabel(this);
    labelInfo_->setObjectName(QStringLiteral("labelInfo"));
    labelInfo_->setAlignment(Qt::AlignCenter);
    labelInfo_->setWordWrap(true);
    labelInfo_->setStyleSheet(QStringLiteral("color: rgb(45, 130, 220); font-size: 18px;"));
    iconUser_ = new QLabel(this);
    labelUser_ = new QLabel(this);
    labelUser_->setObjectName(QStringLiteral("labelUser"));
    labelUser_->setStyleSheet(QStringLiteral("color: rgb(26, 26, 26); font-size: 15px;"));
    setIsShowAlterInfo(false);
}

// The message does not depend on the profile, which supplies just the user name and icon. State 6
// shows no tool tip, as on the Scan button.
void QVDisableScanButton::setProfile(const std::optional<QVProfile>& profile) {
    profile_ = profile;
    const QString info = localText("IDS_SCANVIEW_DisableScanButton_INFO");
    labelInfo_->setText(info);
    labelInfo_->setToolTip(devState == 6 ? QString() : info);
    labelUser_->setText(profile ? profile->UserName : QString());
    iconUser_->setPixmap(userIcon(profile));
    setIsShowAlterInfo(isShowAlterInfo_);
    updateLayout();
}

void QVDisableScanButton::setIsShowAlterInfo(bool on) {
    isShowAlterInfo_ = on;
    // Type 51 hides the user line whatever its device mode is, in addition to the modes hidden on
    // the Scan button.
    const bool user = on && selectDevice.DeviceType != 51 && !hidesUserLine(selectDevice);
    iconUser_->setVisible(user);
    labelUser_->setVisible(user);
}

void QVDisableScanButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

void QVDisableScanButton::updateLayout() {
    const double W = width(), H = height();
    const bool rtl = isArabicY();
    const bool tamarack = selectDevice.DeviceType == 51 || selectDevice.DeviceType == 52;
    // The 126 high message is centred for types 51 and 52 and otherwise starts 40 from the bottom,
    // clear of the user line. At H = 200 the centred one starts at 37.
    place(labelInfo_, QRectF(25, tamarack ? (H - 126) / 2 : 40, W - 50, 126), rtl);
    labelUser_->adjustSize();
    // The cap leaves room for the icon, the gap and both margins. At W = 300 the name gets at most
    // 217 and starts at x = 58, which puts the icon exactly on the left margin of 25.
    const double uw = std::min<double>(labelUser_->width(), W - 50 - 25 - 8);
    const double ux = W - uw - 25;
    place(labelUser_, QRectF(ux, 10, uw, 25), rtl);
    place(iconUser_, QRectF(ux - 25 - 8, 10, 25, 25), rtl);
}

void QVDisableScanButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(217, 217, 217));
}

// ---- the area

QVScanAreaView::QVScanAreaView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scanAreaView"));
    btnColorMode_ = new QVScanSettingBtn(this);
    btnDefination_ = new QVScanSettingBtn(this);
    btnContinueScan_ = new QVScanSettingBtn(this);
    btnResolutions_ = new QVScanSettingBtn(this);
    btnScan_ = new QVScanBtn(this);
    btnAlert_ = new QVAlertButton(this);
    const struct {
        qv::dazu::QVBaseButton* button;
        const char* tip;
        const char* id;
    } buttons[] = {{btnScan_, "IDS_SCANVIEW_TOOLTIP_SCAN", "sDoScan"},
                   {btnColorMode_, "IDS_SCANVIEW_TOOLTIP_PROFILE_COLOR", "kColorMode"},
                   {btnDefination_, "IDS_SCANVIEW_TOOLTIP_PROFILE_SIDE", "kButtonDefination"},
                   {btnContinueScan_, "IDS_SCANVIEW_TOOLTIP_PROFILE_CONTINUESCAN", "kContinueScan"},
                   {btnResolutions_, "IDS_SCANVIEW_TOOLTIP_PROFILE_RESOLUTIONS", "kResolutions"},
                   {btnAlert_, "IDS_SCANVIEW_TOOLTIP_ALERT_DETAIL", "kCloudSetting"}};
    for (const auto& b : buttons) {
        b.button->setToolTip(localText(b.tip));
        b.button->setObjectName(QString::fromLatin1(b.id));
    }
    // The callbacks are tested at click time, so the owner may set or replace them after
    // construction, and a click without one does nothing.
    btnScan_->btnAction = [this](qv::dazu::QVBaseButton*) {
        if (scanAction) scanAction();
    };
    btnAlert_->btnAction = [this](qv::dazu::QVBaseButton*) {
        if (showAlert) showAlert();
    };
    // The button is captured by value, so a single openSetting callback can tell which of the four
    // was clicked.
    for (QVScanSettingBtn* b : {btnColorMode_, btnDefination_, btnContinueScan_, btnResolutions_})
        b->btnAction = [this, b](qv::dazu::QVBaseButton*) {
            if (openSetting) openSetting(b);
        };
    btnAlert_->hide();
    updateLayout();
}

// The Scan button keeps its own copy of the device for its tool tip and user line, so set the
// device here before giving that button a profile.
void QVScanAreaView::setSelectDevice(const QVDevice& device) {
    selectDevice_ = device;
    btnScan_->selectDevice = device;
    updateLayout();
}

void QVScanAreaView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

void QVScanAreaView::updateLayout() {
    const double W = width(), H = height();
    // Firmware version counts as well as device type, so a changed device needs a new layout even
    // at the same size.
    const ScanAreaFrames f = scanAreaFrames(selectDevice_.DeviceType, selectDevice_.FirmwareVersion, W, H);
    const bool rtl = isArabicY();
    place(btnScan_, f.scan, rtl);
    place(btnColorMode_, f.colorMode, rtl);
    place(btnDefination_, f.defination, rtl);
    place(btnResolutions_, f.resolutions, rtl);
    place(btnContinueScan_, f.continueScan, rtl);
    place(btnAlert_, f.alert, rtl);
    // The alert button must stay on top where its frame meets another button.
    btnAlert_->raise();
    // Tab runs through the setting buttons, then the Scan button, in the order they are seen.
    QWidget* order[] = {btnColorMode_, btnResolutions_, btnScan_, btnDefination_, btnContinueScan_};
    // Five widgets need four links, each one naming the successor of the widget before it.
    for (int i = 0; i + 1 < 5; ++i)
        setTabOrder(order[i], order[i + 1]);
}

// Keeps the shared object, not a copy, and passes its controls to the buttons. Null clears the
// four pictures and stops; later calls to saveDetail then just log an error.
void QVScanAreaView::setData(const QSharedPointer<QVDisplayObject>& data) {
    data_ = data;
    QVScanSettingBtn* const three[] = {btnColorMode_, btnDefination_, btnResolutions_};
    if (!data) {
        for (QVScanSettingBtn* b : {btnColorMode_, btnDefination_, btnResolutions_, btnContinueScan_})
            b->clearImage();
        update();
        return;
    }
    const qint64 index = shownDocType(*data, nAutoDocType);
    // A document type value of 0 means automatic: the buttons then take their values from the list
    // of details and not from one chosen type.
    const bool automatic = data->DocType && data->DocType->value == 0;
    // These names run parallel to the array three above, so both must keep the same order.
    const char* names[] = {"ColorMode", "ButtonDefination", "Resolutions"};
    for (int i = 0; i < 3; ++i) {
        if (automatic) {
            const AutoButtonValues v = autoButtonValues(data->DocDetails, QString::fromLatin1(names[i]));
            // This has to come before the setData calls below, which draw the buttons using the
            // automatic flag set here. The continue button is not part of this loop.
            three[i]->setAutoValues(v.values);
            three[i]->autoButtonValues = v.options;
        } else {
            three[i]->setAutoValues(std::nullopt);
            three[i]->autoButtonValues.reset();
        }
    }
    if (automatic)
        btnColorMode_->fileFormatValues = autoFileFormatValues(data->DocDetails);
    else
        btnColorMode_->fileFormatValues.reset();
    // Without a detail for the index the buttons keep the controls they already had.
    if (const auto detail = detailOfDocType(*data, index)) {
        btnColorMode_->setData({detail->ColorMode, detail->FileFormat});
        btnDefination_->setData({detail->ButtonDefination, detail->SkipBlankPage});
        btnResolutions_->setData({detail->Resolutions});
        // For type 50 the control the button works on depends on nHawthornStyle, while
        // ContinueScan is handed over as its image control, so the two can differ.
        if (selectDevice_.DeviceType == 50) {
            btnContinueScan_->setData(
                {nHawthornStyle == 1 ? data->ContinueScan : data->ContinueScanForReturnPath});
            btnContinueScan_->setImageData(data->ContinueScan);
        } else {
            btnContinueScan_->setData({data->ContinueScan});
        }
    }
    update();
}

// Switches the setting buttons and the Scan button together. Disabling also swaps their pictures,
// through changeEvent, and removes the tool tips of the setting buttons.
void QVScanAreaView::setAreaEnabled(bool on) {
    enabled_ = on;
    for (QVScanSettingBtn* b : {btnColorMode_, btnDefination_, btnResolutions_, btnContinueScan_})
        b->setEnabled(on);
    // Must precede setScanEnabled, which picks its tool tip by this state.
    btnScan_->devState = devState;
    btnScan_->setScanEnabled(on);
    btnColorMode_->setToolTip(on ? localText("IDS_SCANVIEW_TOOLTIP_PROFILE_COLOR") : QString());
    btnDefination_->setToolTip(on ? localText("IDS_SCANVIEW_TOOLTIP_PROFILE_SIDE") : QString());
    btnContinueScan_->setToolTip(on ? localText("IDS_SCANVIEW_TOOLTIP_PROFILE_CONTINUESCAN") : QString());
    btnResolutions_->setToolTip(on ? localText("IDS_SCANVIEW_TOOLTIP_PROFILE_RESOLUTIONS") : QString());
}

void QVScanAreaView::setCanHover(bool on) {
    for (QVScanSettingBtn* b : {btnColorMode_, btnDefination_, btnResolutions_, btnContinueScan_})
        b->setCanHover(on);
    // In state 6 the Scan and alert buttons get the opposite of the flag: passing false turns
    // hover off for the four setting buttons and on for these two.
    const bool single = devState == 6;
    btnScan_->setCanHover(single ? !on : on);
    btnAlert_->setCanHover(single ? !on : on);
}

// Returns null for a control that belongs to none of the four buttons, so callers have to check.
QVScanSettingBtn* QVScanAreaView::getScanSettingButtonByID(qint64 control) const {
    const auto which = scanSettingButtonForControl(control);
    if (!which) return nullptr;
    switch (*which) {
    case ScanSettingButton::colorMode:
        return btnColorMode_;
    case ScanSettingButton::defination:
        return btnDefination_;
    case ScanSettingButton::resolutions:
        return btnResolutions_;
    case ScanSettingButton::continueScan:
        return btnContinueScan_;
    }
    // Reached only if the enumeration holds a value without a case above.
    return nullptr;
}

// Applies one changed control to the stored object through saveScanAreaDetail and passes the
// object on only if that returns a value. The buttons are not refreshed by this method itself;
// setData does that.
void QVScanAreaView::saveDetail(qint64 control, qint64 value, bool allTypes) {
    if (!data_) {
        QV_LOG_ERROR("ScanView : SaveDetail Error!");
        return;
    }
    const auto leave =
        saveScanAreaDetail(*data_, selectDevice_.DeviceType, nAutoDocType, control, value, allTypes);
    if (leave && saveDisplayObject) saveDisplayObject(data_, *leave);
}

void QVScanAreaView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Dark or light is judged by the lightness of the window colour, with 128 as the first light
    // value, so the area follows the palette it is given.
    p.fillRect(rect(), palette().color(QPalette::Window).lightness() < 128 ? QColor(50, 50, 50)
                                                                           : QColor(217, 217, 217));
}

} // namespace qv::profiles::scanwindow
