/*
 * Shows the options of one scan setting as a panel of buttons, with a title bar and a bottom row
 * for automatic document type or continuous scan tabs. showDetail() opens a setting and refill()
 * refreshes it; both go through fill(), which chooses the options, arranges the row and rebuilds
 * or re-marks the buttons. Clicks change no setting here: they are reported through callbacks, and
 * the owner passes the new state back in. control_, isShowValue_ and tabsShown_ decide together
 * which options are listed and which one is marked.
 */
#include "qv/profiles/scanwindow/QVScanSettingPanel.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/scanwindow/QVScanAreaView.h"
#include "qv/profiles/scanwindow/ScanAreaRules.h"
#include "qv/profiles/scanwindow/ScanWindowRules.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVButtons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace qv::profiles::scanwindow {

namespace {

constexpr int kPanelWidth = 630, kPanelHeight = 330, kTitleHeight = 45, kRowHeight = 60;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

// Takes a frame measured from the parent's bottom left corner and turns it into Qt's top-left
// coordinates. The title bar has y 285 and height 45 in a parent 330 high, so its top is 330 - 285
// - 45 = 0. The parent must have its final size before its children are placed, because both the
// flip and the mirroring use that size.
void place(QWidget* w, QRectF frame, bool mirror = false) {
    QWidget* parent = w->parentWidget();
    const double width = parent ? parent->width() : 0, height = parent ? parent->height() : 0;
    if (mirror) frame = mirrored(frame, width);
    w->setGeometry(QRectF(frame.x(), height - frame.y() - frame.height(), frame.width(), frame.height())
                       .toAlignedRect());
}

QString uiName(qint64 control) {
    switch (control) {
    case kScanAreaColorMode:
        return QStringLiteral("kColorMode");
    case kScanAreaButtonDefination:
        return QStringLiteral("kButtonDefination");
    case kScanAreaResolutions:
        return QStringLiteral("kResolutions");
    case kScanAreaContinueScan:
        return QStringLiteral("kContinueScan");
    case kScanAreaContinueScanForReturnPath:
        return QStringLiteral("kContinueScanForReturnPath");
    default:
        return {};
    }
}

// The name table doubles as the list of settings this panel can open: a control without a name in
// uiName() is refused by showDetail().
bool shownByPanel(qint64 control) {
    return !uiName(control).isEmpty();
}

void blueButton(qv::dazu::QVColorButton* b) {
    b->setCanHover(true);
    b->setCornerRadius(5);
    b->hoverColor = QColor(97, 165, 216);
    b->mouseDownColor = QColor(170, 227, 242);
    b->setTextColor(Qt::white);
    b->setBackgroundColor(QColor(45, 130, 220));
    QFont f = b->font();
    f.setPixelSize(18);
    b->setFont(f);
}

QPushButton* segment(QWidget* parent, QButtonGroup* group, int id, const QString& title,
                     const QString& name) {
    auto* b = new QPushButton(title, parent);
    b->setObjectName(name);
    b->setCheckable(true);
    // A QButtonGroup is exclusive by default, so checking one segment unchecks the others. The id
    // is the segment's position, not the document type or style it stands for.
    group->addButton(b, id);
    return b;
}

} // namespace

QVScanSettingPanel::QVScanSettingPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scanSettingView"));
    setFixedSize(kPanelWidth, kPanelHeight);
    const bool rtl = isArabicY();

    titleBar_ = new QWidget(this);
    titleBar_->setObjectName(QStringLiteral("scanSettingTitleView"));
    place(titleBar_, QRectF(0, kPanelHeight - kTitleHeight, kPanelWidth, kTitleHeight));
    btnBack_ = new qv::dazu::QVColorButton(titleBar_);
    btnBack_->setObjectName(QStringLiteral("sBackBtn"));
    btnBack_->setText(QStringLiteral("\u2190"));
    btnBack_->setToolTip(text("IDS_BTN_BACK"));
    blueButton(btnBack_);
    // Must follow blueButton(), which sets the blue background and white text that are replaced
    // here.
    btnBack_->setBackgroundColor(Qt::transparent);
    btnBack_->setTextColor(QColor(45, 130, 220));
    title_ = new QLabel(titleBar_);
    title_->setObjectName(QStringLiteral("titleValue"));
    title_->setAlignment(Qt::AlignCenter);
    QFont tf = title_->font();
    tf.setPixelSize(18);
    title_->setFont(tf);
    btnSave_ = new qv::dazu::QVColorButton(titleBar_);
    btnSave_->setObjectName(QStringLiteral("sSaveBtn"));
    btnSave_->setText(text("IDS_SCANVIEW_SETTING_SAVE"));
    blueButton(btnSave_);
    btnSave_->setCornerRadius(3);
    btnSave_->hide();
    place(btnBack_, QRectF(10, 7, 40, 31), rtl);
    place(title_, QRectF(120, 7, kPanelWidth - 240, 31));
    place(btnSave_, QRectF(kPanelWidth - 110, 7, 100, 31), rtl);
    // The panel is hidden and its detail dropped before the callback runs, so the owner finds it
    // already closed.
    btnBack_->btnAction = [this](qv::dazu::QVBaseButton*) {
        hide();
        closeDetail();
        if (closeCallBack) closeCallBack();
    };
    btnSave_->btnAction = [this](qv::dazu::QVBaseButton*) {
        if (saveCallBack) saveCallBack();
    };

    settingView_ = new QWidget(this);
    place(settingView_, QRectF(0, 0, kPanelWidth, kPanelHeight - kTitleHeight));
    // This is 330 - 45 = 285, the height below the title bar, and the frames inside settingView_
    // are worked out from it.
    const double H = settingView_->height();
    settingTitle_ = new QLabel(settingView_);
    settingTitle_->setObjectName(QStringLiteral("docTypeTitle"));
    settingTitle_->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    settingTitle_->setFont(tf);
    place(settingTitle_, QRectF(15, H - 64, kPanelWidth - 30, 64));
    content_ = new QWidget(settingView_);
    content_->setObjectName(QStringLiteral("contentView"));
    // Only a starting frame; fill() gives the content its real frame according to the kind of
    // setting.
    place(content_, QRectF(0, kRowHeight, kPanelWidth, H - kRowHeight - 64 + 64));
    row_ = new QWidget(settingView_);
    row_->setObjectName(QStringLiteral("docTypeView"));
    place(row_, QRectF(0, 0, kPanelWidth, kRowHeight));

    btnAutoTable_ = new qv::dazu::QVColorButton(row_);
    btnAutoTable_->setObjectName(QStringLiteral("sAutoTableBtn"));
    btnAutoTable_->setText(text("IDS_SCANVIEW_CONFIG_BUTTON"));
    blueButton(btnAutoTable_);
    place(btnAutoTable_, QRectF(48, kRowHeight - 45 - 8, 534, 45), rtl);
    btnAutoTable_->btnAction = [this](qv::dazu::QVBaseButton*) { showTabs(); };

    // The tabs keep their segments left to right: segment 0 is the leftmost in either direction, and
    // a right-to-left interface gives the segments their values from the right.
    docTabView_ = new QWidget(row_);
    docTabView_->setObjectName(QStringLiteral("autoDocTabView"));
    docTabView_->setLayoutDirection(Qt::LeftToRight);
    place(docTabView_, QRectF(48, 8, 534, 45));
    auto* docRow = new QHBoxLayout(docTabView_);
    docRow->setContentsMargins(0, 0, 0, 0);
    docRow->setSpacing(0);
    docTabs_ = new QButtonGroup(this);
    const char* keys[] = {"IDS_SCANVIEW_DOCTYPE_TITLE_DOCUMENT", "IDS_SCANVIEW_DOCTYPE_TITLE_BUSINESSCARD",
                          "IDS_SCANVIEW_DOCTYPE_TITLE_RECEIPT", "IDS_SCANVIEW_DOCTYPE_TITLE_PHOTO"};
    // docTypeForSegment() gives types counted from 1, hence the - 1 for the array. The text
    // depends on the reading direction, while the id and object name stay tied to the position
    // from the left.
    for (int s = 0; s < 4; ++s)
        docRow->addWidget(segment(docTabView_, docTabs_, s, text(keys[docTypeForSegment(s, rtl) - 1]),
                                  QStringLiteral("docType%1").arg(s)));
    // idClicked comes from clicks, not from setChecked(), so showTabs() can check a segment
    // without reporting a change to the owner.
    connect(docTabs_, &QButtonGroup::idClicked, this, [this](int s) {
        if (changeDocTypeCallBack) changeDocTypeCallBack(s);
    });

    hawthornTabView_ = new QWidget(row_);
    hawthornTabView_->setObjectName(QStringLiteral("continueScanTabView"));
    hawthornTabView_->setLayoutDirection(Qt::LeftToRight);
    place(hawthornTabView_, QRectF(48, 8, 534, 45));
    auto* hawRow = new QHBoxLayout(hawthornTabView_);
    hawRow->setContentsMargins(0, 0, 0, 0);
    hawRow->setSpacing(0);
    hawthornTabs_ = new QButtonGroup(this);
    for (int s = 0; s < 2; ++s) {
        // Style 1 takes the first title and the other style the second; as with the document tabs,
        // the callback receives the segment and not the style.
        const qint64 style = hawthornStyleForSegment(s, rtl);
        hawRow->addWidget(segment(hawthornTabView_, hawthornTabs_, s,
                                  text(style == 1 ? "IDS_TITLE_UTURN" : "IDS_TITLE_RETURNPATH"),
                                  QStringLiteral("hawthorn%1").arg(s)));
    }
    connect(hawthornTabs_, &QButtonGroup::idClicked, this, [this](int s) {
        if (changeForHawthornCallBack) changeForHawthornCallBack(s);
    });
    row_->hide();
}

// The option buttons go after the current event: a click on one may close the panel.
static void dropButtons(QList<qv::dazu::QVColorImageButton*>& buttons) {
    for (auto* b : buttons) {
        // deleteLater() leaves the button alive until the event loop runs again, so it is hidden
        // now to keep it from showing among its replacements.
        b->hide();
        b->deleteLater();
    }
    buttons.clear();
}

// Setting shownControl_ to -1 makes the next fill() build new buttons even for the same setting.
// currentViewID_ is kept, so after the back button it is the isVisible() test that stops refill().
void QVScanSettingPanel::closeDetail() {
    dropButtons(options_);
    shownOptions_.clear();
    shownControl_ = -1;
    control_.reset();
}

// Opens the setting described by the button's first control. A null button, an empty list, or a
// control without a name or title key leaves the panel as it was. The panel is not made visible
// here; that is left to the caller.
void QVScanSettingPanel::showDetail(QVScanSettingBtn* button) {
    if (!button || button->data().isEmpty() || !button->data().first()) return;
    const qint64 id = button->data().first()->identifier;
    if (!shownByPanel(id)) return;
    const auto key = scanSettingTitleKey(id);
    if (!key) return;
    title_->setText(localizedString(*key));
    currentViewID_ = id;
    // Reset before fill(), which reads it: a newly opened setting starts with the button row and,
    // where it applies, the automatic values.
    tabsShown_ = false;
    btnSave_->hide();
    fill(button);
}

// Unlike showDetail(), this keeps tabsShown_, so a refresh does not fold away tabs the user has
// opened. It does nothing until a setting has been opened, or while the panel is hidden.
void QVScanSettingPanel::refill(QVScanSettingBtn* button) {
    if (!button || currentViewID_ == 0 || !isVisible()) return;
    fill(button);
}

// Replaces the configuration button with the document type tabs and brings up the Save button.
// From here on the marks follow the control's own value instead of the automatic ones.
void QVScanSettingPanel::showTabs() {
    tabsShown_ = true;
    btnSave_->show();
    // button() returns null for an id that is not in the group, in which case the checked segment
    // is left alone.
    if (auto* b = docTabs_->button(segmentForDocType(nAutoDocType, isArabicY()))) b->setChecked(true);
    if (QWidget* w = window()) w->update();
    // Has to come before markSelected(), which chooses its source of values by this flag.
    isShowValue_ = false;
    layoutRow();
    markSelected();
    static const char* const titles[] = {
        "IDS_SCANVIEW_DOCTYPE_TITLE_DOCUMENT", "IDS_SCANVIEW_DOCTYPE_TITLE_BUSINESSCARD",
        "IDS_SCANVIEW_DOCTYPE_TITLE_RECEIPT", "IDS_SCANVIEW_DOCTYPE_TITLE_PHOTO"};
    // Types run from 1 to 4 and the array from 0, so type 3 reads titles[2]; a type outside that
    // range gives an empty title.
    settingTitle_->setText(nAutoDocType >= 1 && nAutoDocType <= 4 ? text(titles[nAutoDocType - 1])
                                                                  : QString());
}

// Decides what the bottom row holds: the hawthorn tabs, the document tabs or the configuration
// button, never two of them together. The row itself appears for an automatic document type
// outside the continuous scan settings, or for the hawthorn case. It reads currentViewID_, so that
// must be set before the call.
void QVScanSettingPanel::layoutRow() {
    const bool automatic = docType && docType->value == 0;
    const bool mode =
        currentViewID_ == kScanAreaContinueScan || currentViewID_ == kScanAreaContinueScanForReturnPath;
    const bool hawthorn = mode && deviceType == 50;
    row_->setVisible((automatic && !mode) || hawthorn);
    hawthornTabView_->setVisible(hawthorn);
    docTabView_->setVisible(!hawthorn && tabsShown_);
    btnAutoTable_->setVisible(!hawthorn && !tabsShown_);
    settingTitle_->setVisible(!mode || hawthorn);
    if (hawthorn)
        if (auto* b = hawthornTabs_->button(segmentForHawthornStyle(nHawthornStyle, isArabicY())))
            b->setChecked(true);
}

// Rebuilds the panel from the button's data in a fixed order: state flags, title, row, content
// frame, option list, then buttons. The frames of the options depend on the size of content_, so
// the content has to be placed before they are computed.
void QVScanSettingPanel::fill(QVScanSettingBtn* button) {
    const QList<ControlPtr>& data = button->data();
    // value(0) gives a null pointer for an empty list, so an empty list and a control whose
    // content is not a list of options both end in the error branch, with the earlier buttons
    // still in place.
    const ControlPtr control = data.value(0);
    const auto* content = control ? std::get_if<QList<UIInfo>>(&control->content) : nullptr;
    if (!content) {
        QV_LOG_ERROR("ScanView : UpdateData Error!");
        return;
    }
    control_ = control;
    autoValues_ = button->autoValues();
    const qint64 id = control->identifier;
    const bool automatic = docType && docType->value == 0;
    const bool mode = id == kScanAreaContinueScan || id == kScanAreaContinueScanForReturnPath;
    const bool hawthorn = mode && deviceType == 50;
    // Automatic values are listed only while the document type is automatic, the tabs are closed,
    // the setting is not a continuous scan one and the button itself is on automatic.
    isShowValue_ = automatic && !mode && !tabsShown_ && button->isAuto();
    // An automatic type with the tabs open matches none of these branches, so the title set by
    // showTabs() stays.
    if (hawthorn) {
        settingTitle_->setText(text(nHawthornStyle == 1   ? "IDS_TITLE_UTURN_SCANVIEW"
                                    : nHawthornStyle == 2 ? "IDS_TITLE_RETURNPATH_SCANVIEW"
                                                          : ""));
    } else if (!automatic) {
        settingTitle_->setText(text("IDS_SCANVIEW_CONFIG_TITLE_NOTAUTO"));
    } else if (isShowValue_) {
        settingTitle_->setText(text("IDS_SCANVIEW_CONFIG_TITLE1"));
    }
    layoutRow();
    // Here the content is 285 - 60 - 40 = 185 high and starts 40 below the top; the continuous
    // scan settings take the whole 285.
    if (!mode && !hawthorn) {
        // The content lies above the row and below the title.
        place(content_, QRectF(0, kRowHeight, kPanelWidth, settingView_->height() - kRowHeight - 40));
    } else {
        place(content_, QRectF(0, 0, kPanelWidth, settingView_->height()));
    }
    const QList<UIInfo> entries =
        isShowValue_ && button->autoButtonValues ? *button->autoButtonValues : *content;
    bool jpeg = false;
    // The file format affects which options are offered. Automatic mode asks whether 2 is among
    // the button's format values; otherwise the first control with identifier 27 decides, by
    // whether its value is 2.
    if (isShowValue_ && button->fileFormatValues)
        jpeg = button->fileFormatValues->contains(2);
    else
        for (const ControlPtr& c : data)
            if (c && c->identifier == 27) {
                jpeg = c->value == 2;
                break;
            }
    const QList<UIInfo> shown = scanSettingOptions(id, entries, jpeg);
    // The same options stay as they are (a refresh of the window's state): only the mark follows.
    if (id == shownControl_ && shown == shownOptions_ && options_.size() == shown.size()) {
        markSelected();
        return;
    }
    shownControl_ = id;
    shownOptions_ = shown;
    // Reached when the setting or its options changed, or after closeDetail().
    dropButtons(options_);
    const QList<QRectF> frames = scanSettingOptionFrames(id, int(shown.size()), content_->width(),
                                                         content_->height(), isArabicY(), deviceType);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto* b = new qv::dazu::QVColorImageButton(content_);
        b->setBtnInfo(QVariant::fromValue(shown[i]));
        b->setObjectName(uiName(id) + QString::number(shown[i].value));
        b->setControlID(int(id));
        // The continuous scan settings use the layout with a description beside the title.
        if (mode) b->textLayout = qv::dazu::QVColorImageButton::TextLayoutMode::withDescription;
        b->setCanHover(true);
        b->setBordered(true);
        b->setCornerRadius(5);
        b->selectColor = QColor(177, 212, 235);
        b->hoverColor = QColor(226, 239, 248);
        b->mouseDownColor = QColor(170, 227, 242);
        b->borderColor = QColor(179, 179, 179);
        b->setTextColor(QColor(26, 26, 26));
        b->selectTitleColor = QColor(26, 26, 26);
        b->setBackgroundColor(Qt::white);
        QFont f = b->font();
        f.setPixelSize(18);
        b->setFont(f);
        const qint64 value = shown[i].value;
        // id and value are captured by copy, so a click reports the option this button was made
        // for, whatever the panel's members hold by then.
        b->btnAction = [this, id, value](qv::dazu::QVBaseButton*) {
            if (optionCallBack) optionCallBack(id, value);
        };
        // No mirroring here, because the reading direction already went into
        // scanSettingOptionFrames(). value(i) gives an empty frame if there are fewer frames than
        // options.
        place(b, frames.value(i));
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        b->show();
        options_ << b;
    }
    markSelected();
    // With no automatic option to list, the panel goes straight to the tabs. showTabs() sets
    // tabsShown_, so the next refill lists the control's own content.
    if (isShowValue_ && options_.isEmpty()) showTabs();
}

// In automatic mode an option is marked only if there is exactly one automatic value: a list
// holding just 3 marks the button with tag 3, while 3 and 4 together mark none. Otherwise the
// button whose tag equals the control's value is marked.
void QVScanSettingPanel::markSelected() {
    if (!control_) return;
    for (auto* b : options_) {
        const bool on = isShowValue_
                            ? autoValues_ && autoValues_->size() == 1 && autoValues_->first() == b->tag()
                            : control_->value == b->tag();
        b->setBSelect(on);
    }
}

void QVScanSettingPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    p.fillRect(rect(), dark ? QColor(50, 50, 50) : QColor(242, 242, 242));
    // Painted after the background so that it covers it. The title bar is a plain child widget
    // that does not fill its own background, so its colour is drawn here.
    p.fillRect(titleBar_->geometry(), dark ? QColor(40, 40, 40) : Qt::white);
}

} // namespace qv::profiles::scanwindow
