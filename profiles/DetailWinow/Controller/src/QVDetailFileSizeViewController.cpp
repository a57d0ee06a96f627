#include "qv/profiles/detail/QVDetailFileSizeViewController.h"

#include "DetailControls.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/detail/DetailSheets.h"

#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVCheckButtonGroupBase.h"

#include <QLabel>

namespace qv::profiles {

namespace {
using qv::dazu::QVCheckButton;
using T = DetailProfileActionTypes;

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}
} // namespace

QVDetailFileSizeViewController::QVDetailFileSizeViewController(QWidget* parent)
    : QVProfileBaseViewController(parent), geometry_(this), groupGeometry_(nullptr) {
    setObjectName(QStringLiteral("QVDetailFileSizeViewController"));
    setFixedSize(kViewWidth, kViewHeight);
    // The group spans the pane, so that its buttons' places are the pane's.
    checkGroup = new qv::dazu::QVCheckButtonGroupBase(this);
    checkGroup->setObjectName(QStringLiteral("checkGroup"));
    checkGroup->setGeometry(0, 0, kViewWidth, kViewHeight);
    groupGeometry_ = PaneGeometry(checkGroup);
    labelCompressionRate = detail_controls::makeLabel(this, "labelCompressionRate", "IDS_TITLE_QTBL");
    labelCompressionRate->resize(160, 20);
    txtMsgShow = detail_controls::makeLabel(this, "txtMsgShow", "IDS_TITLE_FILESIZE_LABEL");
    static const char* const keys[] = {"IDS_COMPRESSQTBL_1", "IDS_COMPRESSQTBL_2", "IDS_COMPRESSQTBL_3",
                                       "IDS_COMPRESSQTBL_4", "IDS_COMPRESSQTBL_5"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QVCheckButton(localizedString(QString::fromLatin1(keys[i])), checkGroup);
        b->setObjectName(QStringLiteral("btnCompressQTbl%1").arg(i + 1));
        b->setProperty("tag", qint64(i + 1));
        b->resize(fittingSize(b).toSize());
        b->action = [this](QVCheckButton* sender) { compressionRateAction(sender); };
        btnCompressQTbl[size_t(i)] = b;
    }
    txtMsgShow->resize(fittingSize(txtMsgShow).toSize());
    checkGroup->setArrCheckBtns({btnCompressQTbl.begin(), btnCompressQTbl.end()});
    geometry_.adoptChildren();
    groupGeometry_.adoptChildren();
    setControlPosition();
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
}

QVDetailFileSizeViewController::~QVDetailFileSizeViewController() {
    qv::appkit::removeObserverForThemeChange(this);
}

std::pair<QVariant, QVariant> QVDetailFileSizeViewController::pickState(const QVariant& oldState,
                                                                        const QVariant& newState) {
    const auto slice = [](const QVariant& tree) { return tree.toMap().value(kDetailWindowSlice); };
    return {slice(oldState), slice(newState)};
}

void QVDetailFileSizeViewController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    // While a sheet is open over the window the pane stays as it is.
    if (s.sheetWndID != 0 || !s.displayObject) return;
    qvDisplayObject = s.displayObject;
    const auto detail = findDetail(s.displayObject->DocDetails, QString::number(s.docType));
    if (!detail) return;
    qvDisplayModeDetail = detail;
    docType_ = s.docType;
    nDeviceType = s.deviceType;
    viewRefresh();
}

void QVDetailFileSizeViewController::compressionRateAction(QVCheckButton* sender) {
    sender->setOn(true);
    const qint64 tag = widgetTag(sender);
    // The slice's object stays as it is until the reducer publishes the change.
    const QSharedPointer<QVDisplayObject> edited = qvDisplayObject->copy();
    const auto detail = findDetail(edited->DocDetails, QString::number(docType_));
    if (!detail || !detail->QTbl) return;
    detail->QTbl->value = tag;
    const qint64 type = detail->DocType ? detail->DocType->value : 0;
    detailDispatch(
        makeDetailAction(T::ColorModeChange, DetailColorModeChange{edited, type, tag, QVControlID::kQTbl}),
        "compressionRateAction(_:)");
}

void QVDetailFileSizeViewController::viewRefresh() {
    const ControlPtr& q = qvDisplayModeDetail->QTbl;
    if (!q) return;
    for (QVCheckButton* b : btnCompressQTbl)
        QVControlSetting::setRadioButton(b, *q, false);
    setControlPosition();
    txtMsgShow->show();
    doThemeChange();
    checkGroup->setArrCheckBtns({btnCompressQTbl.begin(), btnCompressQTbl.end()});
    const ControlPtr& e = qvDisplayModeDetail->EScanMode;
    if (e && e->value == 1) {
        QVControlSetting::setRadioButton(btnCompressQTbl[3], *q, true);
        QVControlSetting::setRadioButton(btnCompressQTbl[4], *q, true);
        txtMsgShow->hide();
        checkGroup->setArrCheckBtns({});
        checkGroup->setArrCheckBtns({btnCompressQTbl[0], btnCompressQTbl[1], btnCompressQTbl[2]});
    }
}

void QVDetailFileSizeViewController::setControlPosition() {
    PaneGeometry& g = geometry_;
    PaneGeometry& b = groupGeometry_;
    const double X2 = btnPositionX, G = RadioDistance;
    g.setOrigin(labelCompressionRate, labelPositionX, controlPositionY);
    const double row = g.height(labelCompressionRate);
    b.setOrigin(btnCompressQTbl[0], X2, controlPositionY + 5);
    b.setOrigin(btnCompressQTbl[1], X2, g.y(labelCompressionRate) - G - row);
    for (size_t i = 2; i < 5; ++i)
        b.setOrigin(btnCompressQTbl[i], X2, b.y(btnCompressQTbl[i - 1]) - G - row);
    g.setOrigin(txtMsgShow, X2, b.y(btnCompressQTbl[4]) - G - g.height(txtMsgShow));
    const bool rtl = isArabicY();
    if (rtl) labelCompressionRate->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    g.apply(rtl);
    b.apply(rtl);
    for (QVCheckButton* button : btnCompressQTbl)
        button->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

void QVDetailFileSizeViewController::doThemeChange() {
    const bool dark = qv::appkit::isDarkModeOC();
    setTextColour(txtMsgShow, dark ? qv::dazu::grey(163) : qv::dazu::grey(102));
    const bool enabled = qvDisplayModeDetail->QTbl && qvDisplayModeDetail->QTbl->isEnable;
    const QPalette system = palette();
    setTextColour(
        labelCompressionRate,
        enabled ? (dark ? system.color(QPalette::Active, QPalette::WindowText) : QColor(Qt::black))
                : (dark ? system.color(QPalette::Disabled, QPalette::WindowText) : qv::dazu::grey(102)));
}

} // namespace qv::profiles
