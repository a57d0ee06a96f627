/*
 * Shows and edits a profile's other settings on a stack of two pages, one for device type 40 and
 * one for the other types. A slice from the store gives updateOnMain the display object, and
 * viewRefresh copies its control models into the widgets and then lays them out. In the other
 * direction, a widget's handler writes the new value into that object and dispatches it with the
 * ID of the changed control. Frames are worked out in PaneGeometry objects with y upwards and
 * reach the widgets when setControlPosition applies them, so the layout methods run before that
 * step.
 */
#include "qv/profiles/detail/QVDetailOtherViewController.h"

#include "DetailControls.h"

#include "qv/profiles/detail/CarrierSheetWindowController.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/CustomSizeAddPaperWndController.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/detail/DetailSheets.h"
#include "qv/profiles/detail/DocumentUnitWndController.h"
#include "qv/profiles/settingform/FormAlerts.h"

#include "dazu/common/UI/QVButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>

namespace qv::profiles {

namespace {
using qv::dazu::QVButtonStyle;
using qv::dazu::QVColorButton;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}
// A missing control counts as 0, the same as a control whose value is 0, so callers cannot tell
// the two apart.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}
bool hiddenModel(const ControlPtr& c) {
    return !c || c->isHidden;
}
using detail_controls::makeButton;
using detail_controls::makeCheck;
using detail_controls::makeLabel;
using detail_controls::makePop;
// Sets a frame given left to right with y upwards inside a view `h` high.
void at(QWidget* w, int x, int yUp, int width, int height, int h) {
    // Qt counts y downwards, so the top is h minus the frame's upper edge: y 325 and height 20 on
    // a 390 high page give 390 - 325 - 20 = 45.
    w->setGeometry(x, h - yUp - height, width, height);
}
// The integer at the start of a field's text (Arabic-Indic digits by value), 0 when there is none.
qint64 integerValue(const QString& text) {
    // Text after the digits is ignored, so "12 s" gives 12. An empty field, a typed 0 and a number
    // too long for 64 bits all give 0, so a caller that cares has to look at the text itself.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = leading.match(switchArabicToLocalY(text));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}
bool isCloudKind(qint64 kind) {
    return kind == 2 || kind == 3;
}
} // namespace

ControlPtr controlModelForTag(QVDisplayObject& object, qint64 tag) {
    // A tag found in the dictionary is matched by field name alone, any other tag by the field's
    // numeric identifier. No match gives a null pointer, which getCurrentControlID checks for.
    const auto& names = QVControlSetting::dictionaryObject();
    const auto named = names.find(tag);
    for (const auto& f : QVDisplayObject::controlFields()) {
        const bool match =
            named != names.end() ? named->second == QLatin1String(f.name) : qint64(f.identifier) == tag;
        if (match) return object.*f.member;
    }
    return {};
}

// Refills a page-size pop-up from the model's item list. If the model holds no such list, nothing
// is touched and the old entries stay.
void fillCustomPageSizes(QComboBox* pop, const ControlModel& m) {
    const auto* items = std::get_if<QList<UIInfo>>(&m.content);
    if (!pop || !items) return;
    pop->clear();
    pop->setEnabled(m.isEnable);
    pop->setHidden(m.isHidden);
    // The entry with value 99 is set apart by a separator only when it comes last. Values 1, 2 and
    // 99 give rows 0 and 1, a separator at 2 and the last entry at 3. The separator takes up a
    // row, which is why the selection below goes by tag and not by list position.
    const bool customLast = !items->isEmpty() && items->last().value == 99;
    const std::optional<QString> lastTitle = items->isEmpty() ? std::nullopt : items->last().title;
    for (const UIInfo& i : *items) {
        if (!i.title) continue;
        if (customLast && i.title == lastTitle) pop->insertSeparator(pop->count());
        QIcon icon;
        if (i.icon && !i.icon->isEmpty()) {
            const QImage image = imageIcon(*i.icon, QSize(20, 20));
            if (!image.isNull()) icon = QIcon(QPixmap::fromImage(image));
        }
        pop->addItem(icon, *i.title, QVariant::fromValue(i.value));
    }
    for (int i = 0; i < pop->count(); ++i)
        if (itemTag(pop, i) == m.value) pop->setCurrentIndex(i);
}

QVDetailOtherViewController::QVDetailOtherViewController(QWidget* parent)
    : QVProfileBaseViewController(parent) {
    setObjectName(QStringLiteral("QVDetailOtherViewController"));
    buildControls();
}

QVDetailOtherViewController::~QVDetailOtherViewController() = default;

void QVDetailOtherViewController::buildControls() {
    resize(kViewWidth, 390);
    tabTabView = new QStackedWidget(this);
    tabTabView->setObjectName(QStringLiteral("tabTabView"));
    tabTabView->setGeometry(0, 0, kViewWidth, 390);
    page0_ = new QWidget;
    page0_->setObjectName(QStringLiteral("sheetFedTab"));
    page1_ = new QWidget;
    page1_->setObjectName(QStringLiteral("ospreyTab"));
    tabTabView->addWidget(page0_);
    tabTabView->addWidget(page1_);
    page0_->resize(kViewWidth, 390);
    page1_->resize(kViewWidth, 620);
    buildSheetFedPage(page0_);
    buildOspreyPage(page1_);
    // The pages are built before this, because the geometry objects take up the child widgets that
    // exist at this moment, and boxScanTime itself is created by buildOspreyPage.
    geometry0_ = PaneGeometry(page0_);
    geometry1_ = PaneGeometry(page1_);
    boxGeometry_ = PaneGeometry(boxScanTime);
    geometry0_.adoptChildren();
    geometry1_.adoptChildren();
    boxGeometry_.adoptChildren();

    // Sizes fitted to the titles.
    for (QWidget* w : std::initializer_list<QWidget*>{
             chkDarkMode, chkMultiCrop, chkDocumentUnit, chkPreCorrection, chkGlazePaper, chkHighQualityImage,
             chkContentsCorrection, chkReduceStraightLine, txtContentsCorrection, labelUnitMsg,
             chkLongPageSizeScan, chkEnablesPaperRP, chkPaperTiltCorrection}) {
        // The width follows the translated title while the height stays as built. Each widget's
        // frame is kept in the geometry of the page it sits on.
        PaneGeometry& g = w->parentWidget() == page0_ ? geometry0_ : geometry1_;
        const QSizeF s = fittingSize(w);
        g.setSize(w, s.width(), g.height(w));
    }
    // A snapshot of the first page after fitting. layoutSheetFed uses it to put back the rows that
    // it places for some device types only.
    built0_ = geometry0_;

    // Tags: the identifiers of the control models, which do not depend on the profile.
    QVDisplayObject& o = *qvDisplayObject;
    const std::pair<QWidget*, ControlPtr> tagged[] = {
        {popModeOsprey, o.ContinueScan},
        {popPaperSizeOsprey, o.PageSizeCode},
        {popScanPaperOsprey, o.PaperType},
        {popSaveOpenOsprey, o.BookDivideType},
        {popTimeScanContinueScanMode, o.OspreyContinueScanMode},
        {popContentsCorrection, o.ContentsCorrectionType},
        {chkMultiCrop, o.Multicrop},
        {chkHighQualityImage, o.HighQualityImage},
        {chkTimeScanStartScanSetting, o.OspreyStartScanSetting},
        {chkTimeScanContinueScanSetting, o.OspreyContinueScanSetting},
        {chkDarkMode, o.DarkMode},
        {chkGlazePaper, o.CheckGlazePaper},
        {chkPreCorrection, o.PreCorrection},
        {chkContentsCorrection, o.ContentsCorrectionSetting},
        {chkReduceStraightLine, o.ReduceStraightLine},
    };
    // popbtnChangeAction and chkChangeAction go by this tag to find the model behind the sender,
    // so a widget wired to them has to be in the table above.
    for (const auto& [w, model] : tagged)
        w->setProperty("tag", model->identifier);

    // activated, clicked and textEdited do not fire for values set from code, so viewRefresh can
    // fill the widgets without sending changes back to the store.
    for (QComboBox* p : {popModeOsprey, popPaperSizeOsprey, popScanPaperOsprey, popSaveOpenOsprey,
                         popTimeScanContinueScanMode, popContentsCorrection})
        connect(p, &QComboBox::activated, this, [this, p](int) { popbtnChangeAction(p); });
    for (QCheckBox* c : {chkMultiCrop, chkPreCorrection, chkHighQualityImage, chkDarkMode, chkGlazePaper,
                         chkTimeScanStartScanSetting, chkTimeScanContinueScanSetting, chkContentsCorrection})
        connect(c, &QCheckBox::clicked, this, [this, c] { chkChangeAction(c); });
    connect(chkReduceStraightLine, &QCheckBox::clicked, this, [this] { reduceStraightLineChange(); });
    connect(chkEnablesPaperRP, &QCheckBox::clicked, this, [this] { chkEnablesPaperForRPAction(); });
    connect(chkPaperTiltCorrection, &QCheckBox::clicked, this, [this] { chkPaperTiltCorrectionAction(); });
    connect(chkDocumentUnit, &QCheckBox::clicked, this, [this] { documentUnitChange(); });
    connect(chkLongPageSizeScan, &QCheckBox::clicked, this, [this] { longPageSizeScanChange(); });
    connect(popMultifeedDetection, &QComboBox::activated, this, [this](int) { multifeedDetectionChange(); });
    connect(popMode, &QComboBox::activated, this, [this](int) { modeChangeAction(); });
    connect(popbtnPaperSize, &QComboBox::activated, this, [this](int) { paperSizeChange(); });
    connect(btnCustomize, &QAbstractButton::clicked, this, [this] { customizeAction(); });
    connect(btnCustomizeOsprey, &QAbstractButton::clicked, this, [this] { customizeAction(); });
    connect(btnCarrierSheet, &QAbstractButton::clicked, this, [this] { b_A3SettingAction(); });
    connect(btnDocumentUnit, &QAbstractButton::clicked, this, [this] { documentUnitSettingAction(); });
    connect(txtTimeScanStartScanTime, &QLineEdit::textEdited, this,
            [this] { controlTextDidChange(txtTimeScanStartScanTime); });
    connect(txtTimeScanContinueScanTime, &QLineEdit::textEdited, this,
            [this] { controlTextDidChange(txtTimeScanContinueScanTime); });
    // valueChanged also fires for setValue from code, unlike the signals above. A value equal to
    // the stored one is dropped here, and the setters block the stepper's signals as well.
    connect(steperTimeScanStartScanTime, &QSpinBox::valueChanged, this, [this](int v) {
        if (v == txtFirstStartTime_) return;
        setTxtFirstStartTime(v);
        firstTimeScanChangeAction();
    });
    connect(steperTimeScanContinueScanTime, &QSpinBox::valueChanged, this, [this](int v) {
        if (v == txtSecondContinueTime_) return;
        setTxtSecondContinueTime(v);
        secondTimeScanChangeAction();
    });
    setTxtFirstStartTime(4);
    setTxtSecondContinueTime(4);
}

// Creates the widgets of the 390 high page with their starting frames. Some of these coincide,
// such as chkLongPageSizeScan and chkEnablesPaperRP at y 264; layoutSheetFed moves them apart when
// both are shown.
void QVDetailOtherViewController::buildSheetFedPage(QWidget* p) {
    const int h = 390;
    txtPopMode = makeLabel(p, "txtPopMode", "IDS_TITLE_CONTINUESCAN");
    popMode = makePop(p, "popMode");
    labelMessage = makeLabel(p, "labelMessage");
    labelMessage->setWordWrap(true);
    chkLongPageSizeScan = makeCheck(p, "chkLongPageSizeScan", "IDS_TITLE_LONGPAGESIZESCAN");
    chkEnablesPaperRP = makeCheck(p, "chkEnablesPaperRP", "IDS_TITLE_CHK_ENABLESPAPRERPHARRIER");
    labelchkEnablesRPDesc = makeLabel(p, "labelchkEnablesRPDesc", "IDS_DESC_LABELCHKENABLESPAPRERPHARRIER");
    labelchkEnablesRPUse = makeLabel(p, "labelchkEnablesRPUse", "IDS_USE_LABELCHKENABLESPAPRERPHARRIER");
    txtPaperSize = makeLabel(p, "txtPaperSize", "IDS_TITLE_PAGESIZECODE");
    popbtnPaperSize = makePop(p, "popbtnPaperSize");
    btnCustomize = makeButton(p, "btnCustomize", "IDS_TITLE_CUSTOMIZE");
    btnCarrierSheet = makeButton(p, "btnCarrierSheet", "IDS_TITLE_A3_SETTING_BTN");
    chkPaperTiltCorrection = makeCheck(p, "chkPaperTiltCorrection", "IDS_TITLE_PAPERTILTCORRECTION");
    labelMultifeedDetection = makeLabel(p, "labelMultifeedDetection", "IDS_TITLE_MIXEDPAPERSIZESCAN");
    popMultifeedDetection = makePop(p, "popMultifeedDetection");
    chkDocumentUnit = makeCheck(p, "chkDocumentUnit", "IDS_TITLE_DOCUMENTUNITE");
    labelUnitMsg = makeLabel(p, "labelUnitMsg", "IDS_MSG_LABEL_UNIT");
    chkReduceStraightLine = makeCheck(p, "chkReduceStraightLine", "IDS_TITLE_REDUCESTRAIGHTLINE");
    btnDocumentUnit = makeButton(p, "btnDocumentUnit", "IDS_BTN_DOCUMENTUINT");
    for (QLabel* l : {labelchkEnablesRPDesc, labelchkEnablesRPUse, labelUnitMsg, labelMessage})
        l->setWordWrap(true);
    for (QLabel* l : {txtPopMode, txtPaperSize, labelMultifeedDetection})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    at(txtPopMode, 0, 325, 170, 20, h);
    at(popMode, 175, 325, 230, 25, h);
    at(labelMessage, 180, 292, 375, 25, h);
    at(chkLongPageSizeScan, 175, 264, 300, 20, h);
    at(chkEnablesPaperRP, 175, 264, 300, 20, h);
    at(labelchkEnablesRPDesc, 192, 236, 360, 20, h);
    at(labelchkEnablesRPUse, 192, 213, 360, 20, h);
    at(txtPaperSize, 0, 257, 170, 20, h);
    at(popbtnPaperSize, 175, 255, 200, 25, h);
    at(btnCustomize, 455, 255, 90, 25, h);
    at(btnCarrierSheet, 455, 217, 90, 25, h);
    at(chkPaperTiltCorrection, 175, 227, 300, 20, h);
    at(labelMultifeedDetection, 0, 182, 170, 20, h);
    at(popMultifeedDetection, 175, 180, 200, 25, h);
    at(chkDocumentUnit, 175, 154, 200, 20, h);
    at(labelUnitMsg, 192, 126, 360, 20, h);
    at(chkReduceStraightLine, 175, 126, 300, 20, h);
    at(btnDocumentUnit, 455, 149, 90, 25, h);
    // The item data, not the row, is the value that multifeedDetectionChange stores in the model,
    // so each number must stay with its title if the order changes.
    for (const auto& [tag, key] :
         {std::pair{0, "IDS_MULTIFEED_DETECTION_CHECK_LENGTH"}, std::pair{1, "IDS_MULTIFEED_DETECTION_NONE"},
          std::pair{2, "IDS_MULTIFEED_DETECTION_CHECK_OVERLAPPING"}})
        popMultifeedDetection->addItem(text(key), QVariant::fromValue(qint64(tag)));
}

// Creates the 620 high page. Each frame counts y from the bottom of its own parent: boxScanTime,
// at y 86 and 155 high, gets its top at 620 - 86 - 155 = 379 on the page.
void QVDetailOtherViewController::buildOspreyPage(QWidget* p) {
    const int h = 620;
    labelpopModeOsprey = makeLabel(p, "labelpopModeOsprey", "IDS_TITLE_CONTINUESCAN");
    labelScanPaperOsprey = makeLabel(p, "labelScanPaperOsprey", "IDS_TITLE_PAPERTYPE");
    labelPaperSizeOsprey = makeLabel(p, "labelPaperSizeOsprey", "IDS_TITLE_PAGESIZECODE");
    labelSaveOpenOsprey = makeLabel(p, "labelSaveOpenOsprey", "IDS_TITLE_BOOKDIVIDETYPE");
    labelSaveOpenOsprey->setWordWrap(true);
    labelMessageOsprey = makeLabel(p, "labelMessageOsprey");
    labelMessageOsprey->setWordWrap(true);
    popModeOsprey = makePop(p, "popModeOsprey");
    popPaperSizeOsprey = makePop(p, "popPaperSizeOsprey");
    popScanPaperOsprey = makePop(p, "popScanPaperOsprey");
    popSaveOpenOsprey = makePop(p, "popSaveOpenOsprey");
    chkMultiCrop = makeCheck(p, "chkMultiCrop", "IDS_TITLE_MULTICROP");
    chkPreCorrection = makeCheck(p, "chkPreCorrection", "IDS_TITLE_PRECORRECTION");
    chkHighQualityImage = makeCheck(p, "chkHighQualityImage", "IDS_TITLE_HIGHQUALITYIMAGE");
    chkDarkMode = makeCheck(p, "chkDarkMode", "IDS_TITLE_DARKMODE");
    btnCustomizeOsprey = makeButton(p, "btnCustomizeOsprey", "IDS_TITLE_CUSTOMIZE");
    chkGlazePaper = makeCheck(p, "chkGlazePaper", "IDS_TITLE_CHECKGLAZEPAPER");
    boxScanTime = new QFrame(p);
    boxScanTime->setObjectName(QStringLiteral("boxScanTime"));
    boxScanTime->setFrameShape(QFrame::StyledPanel);
    chkContentsCorrection = makeCheck(p, "chkContentsCorrection", "IDS_TITLE_CONTENTSCORRECTIONSETTING");
    popContentsCorrection = makePop(p, "popContentsCorrection");
    txtContentsCorrection = makeLabel(p, "txtContentsCorrection", "IDS_TITLE_CONTENTSCORRECTIONTYPE");
    for (QLabel* l : {labelpopModeOsprey, labelScanPaperOsprey, labelPaperSizeOsprey, labelSaveOpenOsprey,
                      txtContentsCorrection})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    at(labelpopModeOsprey, 0, 570, 170, 20, h);
    at(popModeOsprey, 175, 572, 250, 25, h);
    at(labelMessageOsprey, 180, 537, 360, 25, h);
    at(labelScanPaperOsprey, 0, 502, 170, 20, h);
    at(popScanPaperOsprey, 175, 504, 250, 25, h);
    at(labelSaveOpenOsprey, 0, 462, 170, 25, h);
    at(popSaveOpenOsprey, 175, 464, 250, 25, h);
    at(labelPaperSizeOsprey, 0, 427, 170, 20, h);
    at(popPaperSizeOsprey, 175, 424, 250, 25, h);
    at(btnCustomizeOsprey, 445, 424, 90, 25, h);
    at(chkMultiCrop, 175, 392, 300, 20, h);
    at(chkPreCorrection, 175, 357, 300, 20, h);
    at(chkHighQualityImage, 175, 322, 300, 20, h);
    at(chkDarkMode, 175, 287, 300, 20, h);
    at(chkGlazePaper, 175, 252, 300, 20, h);
    at(boxScanTime, 173, 86, 370, 155, h);
    at(chkContentsCorrection, 175, 58, 300, 20, h);
    at(txtContentsCorrection, 40, 30, 300, 20, h);
    at(popContentsCorrection, 190, 32, 200, 25, h);

    // The timed-scan box.
    QFrame* b = boxScanTime;
    // Children of the box are placed by the box height instead of the page height: the first check
    // box, at y 125 and 20 high, lands 155 - 125 - 20 = 10 below the box's top.
    const int bh = 155;
    chkTimeScanStartScanSetting =
        makeCheck(b, "chkTimeScanStartScanSetting", "IDS_TITLE_OspreySTARTSCANSETTING");
    labelTimeScanStartScanInfo1 =
        makeLabel(b, "labelTimeScanStartScanInfo1", "IDS_TITLE_FIRSTTIMESSCANINTERVAL");
    txtTimeScanStartScanTime = new QLineEdit(b);
    txtTimeScanStartScanTime->setObjectName(QStringLiteral("txtTimeScanStartScanTime"));
    steperTimeScanStartScanTime = new QSpinBox(b);
    steperTimeScanStartScanTime->setObjectName(QStringLiteral("steperTimeScanStartScanTime"));
    // The same limits as the pattern for this field in controlTextDidChange, 1 to 10. The second
    // stepper starts at 0 because its field accepts 0.
    steperTimeScanStartScanTime->setRange(1, 10);
    labelTimeScanStartScanInfo2 = makeLabel(b, "labelTimeScanStartScanInfo2", "IDS_TITLE_TIMEUNIT");
    chkTimeScanContinueScanSetting =
        makeCheck(b, "chkTimeScanContinueScanSetting", "IDS_TITLE_OspreyCONTINUESCANSETTING");
    labelCondition = makeLabel(b, "labelCondition", "IDS_TITLE_CONDITION");
    popTimeScanContinueScanMode = makePop(b, "popTimeScanContinueScanMode");
    labelTimeScanContinuScanInfo1 =
        makeLabel(b, "labelTimeScanContinuScanInfo1", "IDS_TITLE_SECONDTIMESSCANINTERVAL");
    txtTimeScanContinueScanTime = new QLineEdit(b);
    txtTimeScanContinueScanTime->setObjectName(QStringLiteral("txtTimeScanContinueScanTime"));
    steperTimeScanContinueScanTime = new QSpinBox(b);
    steperTimeScanContinueScanTime->setObjectName(QStringLiteral("steperTimeScanContinueScanTime"));
    steperTimeScanContinueScanTime->setRange(0, 10);
    labelTimeScanContinuScanInfo2 = makeLabel(b, "labelTimeScanContinuScanInfo2", "IDS_TITLE_TIMEUNIT2");
    for (QSpinBox* s : {steperTimeScanStartScanTime, steperTimeScanContinueScanTime})
        s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    for (QLabel* l : {labelTimeScanStartScanInfo1, labelCondition, labelTimeScanContinuScanInfo1})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    at(chkTimeScanStartScanSetting, 10, 125, 340, 20, bh);
    at(labelTimeScanStartScanInfo1, 10, 97, 150, 20, bh);
    at(txtTimeScanStartScanTime, 166, 96, 40, 22, bh);
    at(steperTimeScanStartScanTime, 208, 96, 19, 22, bh);
    at(labelTimeScanStartScanInfo2, 232, 97, 120, 20, bh);
    at(chkTimeScanContinueScanSetting, 10, 67, 340, 20, bh);
    at(labelCondition, 10, 39, 150, 20, bh);
    at(popTimeScanContinueScanMode, 166, 37, 190, 25, bh);
    at(labelTimeScanContinuScanInfo1, 10, 9, 150, 20, bh);
    at(txtTimeScanContinueScanTime, 166, 8, 40, 22, bh);
    at(steperTimeScanContinueScanTime, 208, 8, 19, 22, bh);
    at(labelTimeScanContinuScanInfo2, 232, 9, 120, 20, bh);
}

std::pair<QVariant, QVariant> QVDetailOtherViewController::pickState(const QVariant& oldState,
                                                                     const QVariant& newState) {
    // A tree without this slice gives an invalid QVariant, which updateOnMain turns away by its
    // type.
    const auto slice = [](const QVariant& tree) { return tree.toMap().value(kDetailWindowSlice); };
    return {slice(oldState), slice(newState)};
}

void QVDetailOtherViewController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    // A slice with a sheet ID or without a display object is ignored, and the pane goes on showing
    // the last one it accepted.
    if (s.sheetWndID != 0 || !s.displayObject) return;
    // This is the pointer from the slice and not a copy, so what the handlers write lands in the
    // very object that the slice refers to.
    qvDisplayObject = s.displayObject;
    selProfile = s.profileInfo;
    // The copy keeps the values as the last slice brought them; paperSizeChangeCallback goes back
    // to it when the user turns a change down.
    qvDisplayObjectCopy = qvDisplayObject->copy();
    n_DeviceType = s.deviceType;
    viewRefresh();
    if (QWidget* w = window()) w->update();
}

// ---- observable texts ----

void QVDetailOtherViewController::setTxtMsg(const QString& t) {
    txtMsg_ = t;
    labelMessage->setText(t);
}

// The field is rewritten only when its number differs, so the same number typed in Arabic-Indic
// digits stays as it is. The separate test for an empty field is needed because empty text reads
// as 0 and would pass for a stored 0.
void QVDetailOtherViewController::setTxtFirstStartTime(qint64 v) {
    txtFirstStartTime_ = v;
    const QString shown = QString::number(v);
    if (integerValue(txtTimeScanStartScanTime->text()) != v || txtTimeScanStartScanTime->text().isEmpty())
        txtTimeScanStartScanTime->setText(shown);
    // The stepper holds 1 to 10, so a stored 0 is shown there as 1. With signals on, that change
    // could come back through the valueChanged handler as an edit to 1 and be dispatched.
    const QSignalBlocker block(steperTimeScanStartScanTime);
    steperTimeScanStartScanTime->setValue(int(v));
}

// Here the text itself is compared, so "07" or digits of another script are replaced by the plain
// number.
void QVDetailOtherViewController::setTxtSecondContinueTime(qint64 v) {
    txtSecondContinueTime_ = v;
    if (txtTimeScanContinueScanTime->text() != QString::number(v))
        txtTimeScanContinueScanTime->setText(QString::number(v));
    const QSignalBlocker block(steperTimeScanContinueScanTime);
    steperTimeScanContinueScanTime->setValue(int(v));
}

// ---- values ----

qint64 QVDetailOtherViewController::profileType() const {
    return qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject));
}

bool QVDetailOtherViewController::isNetworkFolderDestination() const {
    return val(qvDisplayObject->Destination) == 4;
}

// Returns true when there is nothing to do: the selected value is already stored, or the tag is
// none of these six. For the paper type a difference also runs paperSizeSelect, which needs the
// old type, so this has to run before the model is written.
bool QVDetailOtherViewController::ispopbtnChange(qint64 tag, qint64 current) {
    QVDisplayObject& o = *qvDisplayObject;
    if (tag == o.ContinueScan->identifier) return o.ContinueScan->value == current;
    if (tag == o.PageSizeCode->identifier) return o.PageSizeCode->value == current;
    if (tag == o.PaperType->identifier) {
        if (o.PaperType->value == current) return true;
        paperSizeSelect(o.PaperType->value, current);
        return false;
    }
    if (tag == o.BookDivideType->identifier) return o.BookDivideType->value == current;
    if (tag == o.OspreyContinueScanMode->identifier) return o.OspreyContinueScanMode->value == current;
    if (tag == o.ContentsCorrectionType->identifier) return o.ContentsCorrectionType->value == current;
    return true;
}

// Paper type 1 keeps a page size of its own. Leaving it remembers the selected size and coming
// back restores it: with size 5 on show, a change from 1 to 2 remembers 5, and a change from 2 to
// 1 writes 5 into PageSizeCode. Between other types nothing happens.
void QVDetailOtherViewController::paperSizeSelect(qint64 oldPaperType, qint64 currentPaperType) {
    if (oldPaperType == 1)
        oldPaperSizeValue = itemTag(popPaperSizeOsprey, popPaperSizeOsprey->currentIndex());
    if (currentPaperType == 1) qvDisplayObject->PageSizeCode->value = oldPaperSizeValue;
}

// Writes the new value into the model behind the tag and returns the control's ID for the
// dispatch. A tag with no matching ID becomes kProfileID. A tag with no model writes nothing but
// still returns an ID, so the caller dispatches all the same.
QVControlID QVDetailOtherViewController::getCurrentControlID(qint64 controlTag, qint64 currentValue) {
    const auto id = fromRaw<QVControlID>(controlTag).value_or(QVControlID::kProfileID);
    const ControlPtr model = controlModelForTag(*qvDisplayObject, controlTag);
    if (!model) return id;
    // The alert only informs: its answer is not used, and the value is stored below either way.
    if (model->identifier == widgetTag(chkHighQualityImage) && currentValue == 1)
        settingform::showUIErrorAlert(window(), qint64(QVUIErrorCode::typeHighQuality), {}, [](int) {});
    if (model->identifier == widgetTag(popPaperSizeOsprey)) {
        const qint64 before = model->value;
        // Warns when the size goes from 0 or 10 to some other value: 0 to 3 warns, while 0 to 10
        // and 3 to 5 do not. The old value has to be read before the model is overwritten below.
        if ((before == 0 || before == 10) && currentValue != 0 && currentValue != 10)
            settingform::showUIErrorAlert(window(), qint64(QVUIErrorCode::pageSizeChange), {}, [](int) {});
    }
    model->value = currentValue;
    return id;
}

void QVDetailOtherViewController::popbtnChangeAction(QComboBox* sender) {
    const qint64 tag = widgetTag(sender), selected = itemTag(sender, sender->currentIndex());
    // Selecting the current entry again ends here without a dispatch. The test must precede
    // getCurrentControlID, which overwrites the value it compares with.
    if (ispopbtnChange(tag, selected)) return;
    sendOspreyChange(qvDisplayObject, getCurrentControlID(tag, selected), "popbtnChangeAction(_:)");
}

void QVDetailOtherViewController::chkChangeAction(QCheckBox* sender) {
    const QVControlID id = getCurrentControlID(widgetTag(sender), sender->isChecked() ? 1 : 0);
    sendOspreyChange(qvDisplayObject, id, "chkChangeAction(_:)");
}

// This check box carries no tag, so its model is named directly instead of being looked up. The
// value is written before the dispatch because the object itself is what gets sent; the handlers
// that follow keep the same order.
void QVDetailOtherViewController::chkEnablesPaperForRPAction() {
    qvDisplayObject->RPP->value = chkEnablesPaperRP->isChecked() ? 1 : 0;
    sendOspreyChange(qvDisplayObject, QVControlID::kRPP, "chkEnablesPaperForRPAction(_:)");
}

void QVDetailOtherViewController::chkPaperTiltCorrectionAction() {
    qvDisplayObject->PaperTiltCorrection->value = chkPaperTiltCorrection->isChecked() ? 1 : 0;
    sendOspreyChange(qvDisplayObject, QVControlID::kPaperTiltCorrection, "chkPaperTiltCorrectionAction(_:)");
}

void QVDetailOtherViewController::documentUnitChange() {
    qvDisplayObject->DocumentUnite->value = chkDocumentUnit->isChecked() ? 1 : 0;
    sendOspreyChange(qvDisplayObject, QVControlID::kDocumentUnite, "documentUnitChange(_:)");
}

void QVDetailOtherViewController::reduceStraightLineChange() {
    qvDisplayObject->ReduceStraightLine->value = chkReduceStraightLine->isChecked() ? 1 : 0;
    sendOspreyChange(qvDisplayObject, QVControlID::kReduceStraightLine, "reduceStraightLineChange(_:)");
}

void QVDetailOtherViewController::multifeedDetectionChange() {
    const qint64 tag = itemTag(popMultifeedDetection, popMultifeedDetection->currentIndex());
    if (tag == qvDisplayObject->MixedPaperSizeScanwithMultifeed->value) return;
    qvDisplayObject->MixedPaperSizeScanwithMultifeed->value = tag;
    sendOspreyChange(qvDisplayObject, QVControlID::kMixedPaperSizeScanwithMultifeed,
                     "multifeedDetectionChange(_:)");
}

// The value comes from txtFirstStartTime_ and not from the field, so the caller has to set that
// first. After a rejected entry the last accepted number is sent again.
void QVDetailOtherViewController::firstTimeScanChangeAction() {
    qvDisplayObject->FirstTimesScanInterval->value = txtFirstStartTime_;
    sendOspreyChange(qvDisplayObject, QVControlID::kFirstTimesScanInterval, "firstTimeScanChangeAction(_:)");
}

void QVDetailOtherViewController::secondTimeScanChangeAction() {
    qvDisplayObject->SecondTimesScanInterval->value = txtSecondContinueTime_;
    sendOspreyChange(qvDisplayObject, QVControlID::kSecondTimesScanInterval,
                     "secondTimeScanChangeAction(_:)");
}

// Runs after each edit by the user. An entry that fails the pattern is replaced by the last
// accepted number: with 1 stored, typing a 2 after it gives "12", and the field goes back to "1".
// setText does not raise textEdited, so correcting the field does not call this again.
void QVDetailOtherViewController::controlTextDidChange(QLineEdit* field) {
    const bool arabic = isArabicY();
    if (field && field == txtTimeScanStartScanTime) {
        static const QRegularExpression accepted(QStringLiteral("^(10|[1-9])$"));
        const QString typed = field->text();
        // For Arabic the digits are turned into a plain number before the match. An emptied field
        // becomes "0" here, which this pattern refuses.
        const QString tested = arabic ? QString::number(integerValue(typed)) : typed;
        if (accepted.match(tested).hasMatch()) {
            const qint64 v = integerValue(typed);
            txtFirstStartTime_ = v;
            {
                const QSignalBlocker block(steperTimeScanStartScanTime);
                steperTimeScanStartScanTime->setValue(int(v));
            }
            if (arabic) field->setText(QLocale().toString(v));
        } else {
            field->setText(QString::number(txtFirstStartTime_));
        }
        firstTimeScanChangeAction();
    } else if (field && field == txtTimeScanContinueScanTime) {
        static const QRegularExpression accepted(QStringLiteral("^(10|[0-9]{1})$"));
        const QString typed = field->text();
        // This field accepts 0, so an emptied one has to stay empty for the match; integerValue
        // would turn it into 0 and it would pass as a valid entry.
        QString tested =
            arabic ? (typed.isEmpty() ? QString() : QString::number(integerValue(typed))) : typed;
        // Drops leading zeros before the match: "07" becomes "7", while a single "0" stays "0".
        if (tested.startsWith(QLatin1Char('0'))) tested = QString::number(integerValue(tested));
        if (accepted.match(tested).hasMatch())
            setTxtSecondContinueTime(integerValue(tested));
        else
            field->setText(QString::number(txtSecondContinueTime_));
        secondTimeScanChangeAction();
    }
}

// ---- sheets ----

CarrierSheetWindowController* QVDetailOtherViewController::carrierSheetWindow() {
    // Made at the first use and then kept, so each opening gets the same controller. The other two
    // sheets work alike.
    if (!carrierSheetWindow_) carrierSheetWindow_ = new CarrierSheetWindowController(this);
    return carrierSheetWindow_;
}
CustomSizeAddPaperWndController* QVDetailOtherViewController::customSizeAddWnd() {
    if (!customSizeAddWnd_) customSizeAddWnd_ = new CustomSizeAddPaperWndController(this);
    return customSizeAddWnd_;
}
DocumentUnitWndController* QVDetailOtherViewController::documentUnitWindow() {
    if (!documentUnitWindow_) documentUnitWindow_ = new DocumentUnitWndController(this);
    return documentUnitWindow_;
}

void QVDetailOtherViewController::documentUnitSettingAction() {
    openDetailSheet(documentUnitWindow(), qvDisplayObject, "documentUnitSettingAction(_:)");
}
void QVDetailOtherViewController::b_A3SettingAction() {
    openDetailSheet(carrierSheetWindow(), qvDisplayObject, "b_A3SettingAction(_:)");
}
// The customize buttons of both pages lead here.
void QVDetailOtherViewController::customizeAction() {
    openDetailSheet(customSizeAddWnd(), qvDisplayObject, "customizeAction(_:)");
}

// ---- continuous scan, paper size and long page ----

bool QVDetailOtherViewController::veryHighResolutionPresent() const {
    const QVDisplayObject& o = *qvDisplayObject;
    if (val(o.DocType) == 0) {
        for (const auto& d : o.DocDetails)
            if (val(d->Resolutions) == 4) return true;
        return false;
    }
    const auto d = findDetail(o.DocDetails, QString::number(val(o.DocType)));
    return d && val(d->Resolutions) == 4;
}

bool QVDetailOtherViewController::detailMissing() const {
    const QVDisplayObject& o = *qvDisplayObject;
    return val(o.DocType) != 0 && !findDetail(o.DocDetails, QString::number(val(o.DocType)));
}

// Stores the chosen scan mode and what depends on it. On device type 51, for kinds 0, 2 and 3,
// entries 3 and 4 are both stored as ContinueScan 2, with DocumentUnite 1 for entry 3 and 0 for
// entry 4. viewRefresh turns that pair of values back into an entry.
void QVDetailOtherViewController::modeChangeAction() {
    QVDisplayObject& o = *qvDisplayObject;
    const qint64 old = o.ContinueScan->value;
    const qint64 sel = itemTag(popMode, popMode->currentIndex());
    if (old == sel) return;
    const qint64 kind = profileType();
    if (n_DeviceType == 51) {
        if (kind == 0 || kind == 2 || kind == 3) {
            if (sel == 3 || sel == 4) {
                o.ContinueScan->value = 2;
                o.DocumentUnite->value = sel == 3 ? 1 : 0;
            } else {
                o.ContinueScan->value = sel;
            }
        } else {
            // For the other kinds entry 4 also becomes 2, but DocumentUnite is left as it is.
            o.ContinueScan->value = sel == 4 ? 2 : sel;
        }
        const bool toManual = sel == 3 || sel == 4;
        const bool leavingManual = old == 2 && (sel == 0 || sel == 1);
        // For kind 0, manual mode turns the long page on unless a resolution of value 4 applies,
        // which sets it to 0. If the detail that DocType names cannot be found, the value stays as
        // it was. Entry 3 with no such resolution ends as ContinueScan 2, DocumentUnite 1 and
        // LongPageSizeScan 1.
        if (kind == 0) {
            if (toManual) {
                o.LongPageSizeScan->canSave = true;
                if (!detailMissing()) o.LongPageSizeScan->value = veryHighResolutionPresent() ? 0 : 1;
            } else if (leavingManual && !detailMissing()) {
                o.LongPageSizeScan->value = veryHighResolutionPresent() ? 0 : selProfile.LongPageSizeScan;
            }
        } else if (toManual) {
            o.LongPageSizeScan->value = 1;
        } else if (leavingManual) {
            // Goes back to the value in the profile as last received, here without a look at the
            // resolutions.
            o.LongPageSizeScan->value = selProfile.LongPageSizeScan;
        }
    } else {
        // For these kinds, unite does not go together with mode 2 and a page size other than 0, so
        // unite is switched off. paperSizeChange keeps the same rule when the size is what
        // changes.
        if (isCloudKind(kind) && sel == 2 && o.DocumentUnite->value == 1 && o.PageSizeCode->value != 0)
            o.DocumentUnite->value = 0;
        o.ContinueScan->value = sel;
    }
    sendOspreyChange(qvDisplayObject, QVControlID::kContinueScan, "modeChangeAction(_:)");
}

void QVDetailOtherViewController::paperSizeChange() {
    QVDisplayObject& o = *qvDisplayObject;
    const qint64 sel = itemTag(popbtnPaperSize, popbtnPaperSize->currentIndex());
    if (sel == o.PageSizeCode->value) return;
    const qint64 kind = profileType();
    // True when the new size would break the rule that unite in mode 2 needs size 0, the automatic
    // one.
    const bool manualUnite = o.ContinueScan->value == 2 && o.DocumentUnite->value == 1 && sel != 0;
    if (n_DeviceType == 51) {
        if ((kind == 0 || kind == 2 || kind == 3) && manualUnite) {
            // The answer may come after the pane is gone, so the callback holds a guarded pointer.
            // The new size is not in the model yet; until the answer comes, only the pop-up shows
            // it.
            QPointer<QVDetailOtherViewController> self(this);
            settingform::showSettingErrorAlert(window(), qint64(QVSettingErrorCode::unsupportFeedAndSize), {},
                                               [self](int answer) {
                                                   if (self) self->paperSizeChangeCallback(answer);
                                               });
            return;
        }
    } else if (isCloudKind(kind) && manualUnite) {
        o.DocumentUnite->value = 0;
    }
    o.PageSizeCode->value = sel;
    sendOspreyChange(qvDisplayObject, QVControlID::kPageSizeCode, "paperSizeChange(_:)");
}

void QVDetailOtherViewController::paperSizeChangeCallback(int response) {
    if (response == settingform::kFirstButton) {
        QVDisplayObject& o = *qvDisplayObject;
        o.ContinueScan->value = 2;
        o.DocumentUnite->value = 0;
        // The size is read from the pop-up again, as the pending choice is kept nowhere else.
        o.PageSizeCode->value = itemTag(popbtnPaperSize, popbtnPaperSize->currentIndex());
    } else {
        // Any other answer goes back to the copy. Both members then point to the same object until
        // the next slice arrives.
        qvDisplayObject = qvDisplayObjectCopy;
    }
    sendOspreyChange(qvDisplayObject, QVControlID::kPageSizeCode, "paperSizeChangeCallback(response:)");
}

void QVDetailOtherViewController::longPageSizeScanChange() {
    const qint64 state = chkLongPageSizeScan->isChecked() ? 1 : 0;
    if (n_DeviceType != 51 && n_DeviceType != 52) {
        qvDisplayObject->LongPageSizeScan->value = state;
        sendOspreyChange(qvDisplayObject, QVControlID::kLongPageSizeScan, "longPageSizeScanChange(_:)");
        return;
    }
    // Taken before the update call gets the object, so that a refusal can send the earlier values.
    // It replaces the copy made in updateOnMain.
    qvDisplayObjectCopy = qvDisplayObject->copy();
    const qint64 result = NSProfileMethods::shared().updateLongPageSizeScanChange(state, *qvDisplayObject);
    if (result == qint64(QVSettingErrorCode::errLongPageSizeScanONAndExcellentResolutions)) {
        QPointer<QVDetailOtherViewController> self(this);
        settingform::showSettingErrorAlert(window(), result, {}, [self](int answer) {
            if (self) self->errLongPageSizeScanONAndExcellentResolutionsCallBack(answer);
        });
        return;
    }
    sendOspreyChange(qvDisplayObject, QVControlID::kLongPageSizeScan, "longPageSizeScanChange(_:)");
}

void QVDetailOtherViewController::errLongPageSizeScanONAndExcellentResolutionsCallBack(int response) {
    // The first button sends the edited object, any other answer the copy. Unlike
    // paperSizeChangeCallback, this leaves qvDisplayObject pointing to the edited one.
    const auto payload = response == settingform::kFirstButton ? qvDisplayObject : qvDisplayObjectCopy;
    sendOspreyChange(payload, QVControlID::kLongPageSizeScan,
                     "errLongPageSizeScanONAndExcellentResolutionsCallBack(_:)");
}

// ---- refresh ----

void QVDetailOtherViewController::addCustomPageSize(QComboBox* pageSizeButton) {
    fillCustomPageSizes(pageSizeButton, *qvDisplayObject->PageSizeCode);
}

// Brings the whole pane in line with the display object. Texts and hidden states are set first and
// setControlPosition comes last, because the layout measures the texts and asks which widgets are
// hidden.
void QVDetailOtherViewController::viewRefresh() {
    QVDisplayObject& o = *qvDisplayObject;
    const qint64 dt = n_DeviceType;
    tabTabView->setCurrentIndex(dt == 40 ? 1 : 0);
    const qint64 kind = profileType();
    const qint64 mode = val(o.ContinueScan), unite = val(o.DocumentUnite);

    // The description under the mode pop-up.
    const QString general = itemDescription(o.ContinueScan->content, mode);
    if (dt != 51) {
        setTxtMsg(general);
    } else if (kind == 0 || kind == 2 || kind == 3) {
        // Mode 2 has two descriptions here: unite 1 takes the text of entry 3, unite 0 that of
        // entry 4.
        if (mode != 2)
            setTxtMsg(general);
        else if (unite == 1 || unite == 0)
            setTxtMsg(itemDescription(o.ContinueScan->content, unite == 1 ? 3 : 4));
    } else if (kind == 4) {
        setTxtMsg(mode == 2 ? text("IDS_R_CONTINUESCAN_MANUAL_OFF_DESC") : general);
    }

    // The scan-mode pop-up.
    if (dt == 52) {
        QVControlSetting::setPopButton(popMode, *o.ContinueScan, true, true);
    } else if (dt == 51) {
        // The reverse of modeChangeAction: a stored mode 2 is shown as entry 3 or 4, depending on
        // unite. Kind 4 shows it as entry 4 whatever the unite value is.
        if (kind == 0 || kind == 2 || kind == 3) {
            if (mode != 2)
                QVControlSetting::setPopButton(popMode, *o.ContinueScan, true, true);
            else if (unite == 1 || unite == 0)
                QVControlSetting::setNewPopButton(popMode, *o.ContinueScan, unite == 1 ? 3 : 4, true, true);
        } else if (kind == 4) {
            if (mode != 2)
                QVControlSetting::setPopButton(popMode, *o.ContinueScan, true, true);
            else
                QVControlSetting::setNewPopButton(popMode, *o.ContinueScan, 4, true, true);
        }
    } else if (dt != 40) {
        QVControlSetting::setPopButton(popMode, *o.ContinueScan, true, false);
    }

    if (dt != 40) {
        QVControlSetting::setCheckButton(chkDocumentUnit, *o.DocumentUnite, false);
        QVControlSetting::setPopButton(popMultifeedDetection, *o.MixedPaperSizeScanwithMultifeed, true,
                                       false);
        QVControlSetting::updateControlState(labelMultifeedDetection, *o.MixedPaperSizeScanwithMultifeed,
                                             true);
        QVControlSetting::setCheckButton(chkReduceStraightLine, *o.ReduceStraightLine, false);
        QVControlSetting::setCheckButton(chkLongPageSizeScan, *o.LongPageSizeScan, false);
        if (dt == 51) {
            // In mode 2 the long page is shown as on and locked, unless a resolution of value 4
            // applies. Only the widget changes, not the model, and this must come after
            // setCheckButton, which sets the same box. If the named detail is not found, the box
            // stays as the model has it.
            const qint64 docType = val(o.DocType);
            bool force = false;
            if (docType == 0) {
                force = !veryHighResolutionPresent() && mode == 2;
            } else if (const auto d = findDetail(o.DocDetails, QString::number(docType))) {
                force = val(d->Resolutions) != 4 && mode == 2;
            }
            if (force) {
                chkLongPageSizeScan->setChecked(true);
                chkLongPageSizeScan->setEnabled(false);
            }
        }
        QVControlSetting::setCheckButton(chkEnablesPaperRP, *o.RPP, false);
        labelchkEnablesRPDesc->setHidden(o.RPP->isHidden);
        labelchkEnablesRPUse->setHidden(o.RPP->isHidden || dt == 52);
        // Both ways list the items of PageSizeCode; the first one, used when the object holds a
        // custom size, also sets the custom entry apart with a separator.
        if (std::holds_alternative<QVPageSize>(o.CustomPagesize->content))
            addCustomPageSize(popbtnPaperSize);
        else
            QVControlSetting::setPopButton(popbtnPaperSize, *o.PageSizeCode, true, false);
        QVControlSetting::setCheckButton(chkPaperTiltCorrection, *o.PaperTiltCorrection, false);
        // With an automatic size the correction always runs; the rules engine keeps the model so.
        if (val(o.PageSizeCode) == 0) chkPaperTiltCorrection->setChecked(true);
        // Type 51 keeps this button for a network folder destination, while the other types on
        // this page hide it.
        btnCarrierSheet->setHidden(dt == 51 ? o.CSProcessMode->isHidden
                                            : o.CSProcessMode->isHidden || isNetworkFolderDestination());
        btnCustomize->setEnabled(o.PageSizeCode->isEnable);
        btnCustomize->setHidden(kind == 2 || kind == 3 || kind == 4);
    } else {
        QVControlSetting::setPopButton(popModeOsprey, *o.ContinueScan, true, false);
        QVControlSetting::setPopButton(popSaveOpenOsprey, *o.BookDivideType, true, false);
        QVControlSetting::setPopButton(popScanPaperOsprey, *o.PaperType, true, false);
        QVControlSetting::setPopButton(popTimeScanContinueScanMode, *o.OspreyContinueScanMode, true, false);
        QVControlSetting::setPopButton(popPaperSizeOsprey, *o.PageSizeCode, true, false);
        // Runs after setPopButton because it clears and refills the same pop-up. Paper types other
        // than 1 keep the plain list.
        if (val(o.PaperType) == 1 && std::holds_alternative<QVPageSize>(o.CustomPagesize->content))
            addCustomPageSize(popPaperSizeOsprey);
        btnCustomizeOsprey->setEnabled(o.CustomPagesize->isEnable);
        const std::pair<QCheckBox*, ControlPtr> checks[] = {
            {chkMultiCrop, o.Multicrop},
            {chkHighQualityImage, o.HighQualityImage},
            {chkTimeScanStartScanSetting, o.OspreyStartScanSetting},
            {chkTimeScanContinueScanSetting, o.OspreyContinueScanSetting},
            {chkDarkMode, o.DarkMode},
            {chkGlazePaper, o.CheckGlazePaper},
            {chkPreCorrection, o.PreCorrection},
            {chkContentsCorrection, o.ContentsCorrectionSetting},
        };
        for (const auto& [box, model] : checks)
            QVControlSetting::setCheckButton(box, *model, false);
        // These setters block the steppers' signals, so a refresh sends nothing back to the store.
        setTxtFirstStartTime(val(o.FirstTimesScanInterval));
        setTxtSecondContinueTime(val(o.SecondTimesScanInterval));
        for (QWidget* w :
             std::initializer_list<QWidget*>{txtTimeScanContinueScanTime, labelTimeScanContinuScanInfo1,
                                             labelTimeScanContinuScanInfo2, steperTimeScanContinueScanTime})
            QVControlSetting::updateControlState(w, *o.SecondTimesScanInterval, true);
        for (QWidget* w :
             std::initializer_list<QWidget*>{txtTimeScanStartScanTime, labelTimeScanStartScanInfo1,
                                             labelTimeScanStartScanInfo2, steperTimeScanStartScanTime})
            QVControlSetting::updateControlState(w, *o.FirstTimesScanInterval, true);
        QVControlSetting::setPopButton(popContentsCorrection, *o.ContentsCorrectionType, true, false);
        QVControlSetting::updateControlState(txtContentsCorrection, *o.ContentsCorrectionType, true);
    }

    // Common tail.
    labelUnitMsg->setHidden(!((dt == 17 || dt == 19) && (kind == 0 || kind == 1)));
    const qint64 destination = val(o.Destination);
    // Types 17, 19 and 32 show the button for destination 0 only, type 51 for every destination
    // but 4, and the rest hide it.
    if (dt == 17 || dt == 19 || dt == 32)
        btnDocumentUnit->setHidden(destination != 0);
    else if (dt == 51)
        btnDocumentUnit->setHidden(destination == 4);
    else
        btnDocumentUnit->setHidden(true);
    // The unite settings can be opened only with unite on and an automatic size and, outside type
    // 32, only in mode 2.
    const bool uniteAuto = unite == 1 && val(o.PageSizeCode) == 0;
    btnDocumentUnit->setEnabled(dt == 32 ? uniteAuto : uniteAuto && mode == 2);
    setControlPosition();
}

// ---- layout ----

void QVDetailOtherViewController::sizeRPText(QLabel* label) {
    auto& g = geometry0_;
    const double available = g.viewWidth() - afterLabelX_ - 25;
    const double fitted = fittingSize(label).width();
    // Heights for one, two and three lines: with 350 available, a 300 wide text gets 20, a 500
    // wide one 36 and an 800 wide one 55. afterLabelX_ has to be set before this, which
    // layoutSheetFed does.
    g.setSize(label, available, fitted > 2 * available ? 55 : fitted > available ? 36 : 20);
}

// Works out all the frames first and applies them at the end. placeFinalStep follows the layout
// because it overrides one of its placements. Mirroring for right-to-left text is left to apply,
// so the layout code can reckon from left to right throughout.
void QVDetailOtherViewController::setControlPosition() {
    if (n_DeviceType == 40)
        layoutOsprey();
    else
        layoutSheetFed();
    placeFinalStep();
    const bool rtl = isArabicY();
    geometry0_.apply(rtl);
    geometry1_.apply(rtl);
    boxGeometry_.apply(rtl);
    // Mirrored frames do not turn the contents round, so the label alignment and the check box
    // direction are switched separately, and set back when the text runs left to right.
    const Qt::Alignment labels = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    for (QLabel* l : {txtPopMode, txtPaperSize, labelMultifeedDetection, labelpopModeOsprey,
                      labelPaperSizeOsprey, labelSaveOpenOsprey, labelScanPaperOsprey,
                      labelTimeScanStartScanInfo1, labelCondition, labelTimeScanContinuScanInfo1})
        l->setAlignment(labels);
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

// Stacks the rows of the 620 high page from the top down. Each placeBelow goes by the frame its
// anchor has at that moment, so a row must be placed after the one it hangs from.
void QVDetailOtherViewController::layoutOsprey() {
    auto& g = geometry1_;
    g.setOrigin(labelpopModeOsprey, 0, g.y(labelpopModeOsprey));
    g.setOrigin(popModeOsprey, g.width(labelpopModeOsprey) + 5, g.y(popModeOsprey));
    labelX_ = 0;
    afterLabelX_ = g.x(popModeOsprey);
    setFixedSize(width(), 620);
    tabTabView->setGeometry(0, 0, width(), 620);
    page1_->resize(width(), 620);
    // With the pop-up's built height of 25 this is 620 - 25 - 25 = 570, the starting y of the
    // label; its pop-up sits 2 higher.
    headY_ = 620 - geometry0_.height(popMode) - 25;
    g.setOrigin(labelpopModeOsprey, labelX_, headY_);
    g.setOrigin(popModeOsprey, afterLabelX_, headY_ + 2);
    g.placeBelow(labelMessageOsprey, afterLabelX_ + 5, labelpopModeOsprey, MinDistance);
    g.placeBelow(labelScanPaperOsprey, labelX_, labelMessageOsprey, RadioDistance);
    g.placeBelow(popScanPaperOsprey, afterLabelX_, labelMessageOsprey, RadioDistance);
    g.setOrigin(popScanPaperOsprey, afterLabelX_, g.y(popScanPaperOsprey) + 2);
    const double saveWidth = g.width(labelSaveOpenOsprey);
    // A title too wide for its column gets room for a second line: 40 high instead of 25, and
    // moved up by 8 so that it stays about level with its pop-up.
    if (fittingSize(labelSaveOpenOsprey).width() > saveWidth) {
        g.setSize(labelSaveOpenOsprey, saveWidth, 40);
        g.placeBelow(labelSaveOpenOsprey, labelX_, labelScanPaperOsprey, RadioDistance);
        g.setOrigin(labelSaveOpenOsprey, labelX_, g.y(labelSaveOpenOsprey) + 8);
    } else {
        g.setSize(labelSaveOpenOsprey, saveWidth, 25);
        g.placeBelow(labelSaveOpenOsprey, labelX_, labelScanPaperOsprey, RadioDistance);
    }
    g.placeBelow(popSaveOpenOsprey, afterLabelX_, labelScanPaperOsprey, RadioDistance);
    g.setOrigin(popSaveOpenOsprey, afterLabelX_, g.y(popSaveOpenOsprey) + 2);
    g.placeBelow(labelPaperSizeOsprey, labelX_, popSaveOpenOsprey, RadioDistance);
    g.placeBelow(popPaperSizeOsprey, afterLabelX_, popSaveOpenOsprey, RadioDistance);
    g.setOrigin(popPaperSizeOsprey, afterLabelX_, g.y(popPaperSizeOsprey) + 2);
    g.placeBelow(btnCustomizeOsprey, g.viewWidth() - g.width(btnCustomizeOsprey) - RadioDistance - 10,
                 popSaveOpenOsprey, RadioDistance);
    g.placeBelow(chkMultiCrop, afterLabelX_, labelPaperSizeOsprey, RadioDistance);
    g.placeBelow(chkPreCorrection, afterLabelX_, chkMultiCrop, RadioDistance);
    // With both of these hidden, the high-quality box moves up into the row of chkPreCorrection,
    // and chkGlazePaper follows it directly, so no gaps are left.
    if (chkPreCorrection->isHidden() && chkDarkMode->isHidden()) {
        g.placeBelow(chkHighQualityImage, afterLabelX_, chkMultiCrop, RadioDistance);
        g.placeBelow(chkGlazePaper, afterLabelX_, chkHighQualityImage, RadioDistance);
    } else {
        g.placeBelow(chkHighQualityImage, afterLabelX_, chkPreCorrection, RadioDistance);
        g.placeBelow(chkDarkMode, afterLabelX_, chkHighQualityImage, RadioDistance);
        g.placeBelow(chkGlazePaper, afterLabelX_, chkDarkMode, RadioDistance);
    }
    g.placeBelow(boxScanTime, afterLabelX_, chkGlazePaper, RadioDistance);
    g.setOrigin(boxScanTime, g.x(boxScanTime) - 2, g.y(boxScanTime) + 4);
    g.placeBelow(chkContentsCorrection, afterLabelX_, boxScanTime, MinDistance);
    // Mirroring later flips these frames whole, which puts them where the right-to-left rule asks.
    const double edge =
        g.x(boxScanTime) + boxGeometry_.x(labelCondition) + boxGeometry_.width(labelCondition);
    g.placeBelow(txtContentsCorrection, edge - g.width(txtContentsCorrection) + 1, chkContentsCorrection,
                 MinDistance);
    g.placeBelow(popContentsCorrection, edge + 6, chkContentsCorrection, MinDistance);
    g.setOrigin(popContentsCorrection, g.x(popContentsCorrection), g.y(popContentsCorrection) + 2);
}

// Stacks the rows of the first page from the top down. The anchor variables name the row that the
// next one hangs from, so that optional rows which are hidden leave no gap.
void QVDetailOtherViewController::layoutSheetFed() {
    auto& g = geometry0_;
    const QVDisplayObject& o = *qvDisplayObject;
    g.setOrigin(txtPopMode, 0, g.y(txtPopMode));
    g.setOrigin(popMode, g.width(txtPopMode) + 5, g.y(popMode));
    labelX_ = 0;
    afterLabelX_ = g.x(popMode);
    const qint64 kind = profileType();
    const int height = kind == 2 || kind == 3 || kind == 4 ? (n_DeviceType == 51 ? 300 : 200) : 390;
    setFixedSize(width(), height);
    tabTabView->setGeometry(0, 0, width(), height);
    page0_->resize(width(), height);
    // For a 390 high page and a 25 high pop-up this is 390 - 25 - 40 = 325, the y given when the
    // page was built.
    headY_ = height - g.height(popMode) - 40;
    g.setOrigin(txtPopMode, labelX_, headY_);
    g.setOrigin(popMode, afterLabelX_, headY_);

    const double available = g.viewWidth() - g.x(labelMessage) - 5;
    g.setSize(labelMessage, available, fittingSize(labelMessage).width() > available ? 40 : 25);
    g.placeBelow(labelMessage, afterLabelX_ + 5, txtPopMode, MinDistance);

    // The two buttons fitted to their titles, right edges kept, then equally wide.
    for (QWidget* b : {static_cast<QWidget*>(btnCustomize), static_cast<QWidget*>(btnCarrierSheet)}) {
        const double fit = fittingSize(b).width();
        // A 90 wide button whose title needs 100 passes the test, 100 > 85, grows by 100 + 20 - 90
        // = 30 to 120 and moves left by 30. The geometry keeps the new width, so at the next
        // refresh 100 > 115 fails and the button stays as it is.
        if (fit > g.width(b) - 5) {
            const double grow = fit + 20 - g.width(b);
            g.setFrame(b, QRectF(g.x(b) - grow, g.y(b), fit + 20, g.height(b)));
        }
    }
    const double buttonWidth = std::max(g.width(btnCustomize), g.width(btnCarrierSheet));
    g.setSize(btnCustomize, buttonWidth, g.height(btnCustomize));
    g.setSize(btnCarrierSheet, buttonWidth, g.height(btnCarrierSheet));
    const auto rightEdge = [&](QWidget* w) { return g.viewWidth() - g.width(w) - RadioDistance; };

    const bool network = isNetworkFolderDestination();
    const bool rppShown = !hiddenModel(o.RPP);
    const bool longShown = !chkLongPageSizeScan->isHidden();
    // The paper-size row hangs under the lowest optional row on show. The carrier button normally
    // hangs under the paper-size label, but for a network folder destination it starts from the
    // optional rows too.
    QWidget* paperAnchor = labelMessage;
    QWidget* carrierAnchor = network ? static_cast<QWidget*>(labelMessage) : txtPaperSize;
    if (rppShown) {
        g.placeBelow(chkEnablesPaperRP, afterLabelX_, labelMessage, MinDistance);
        sizeRPText(labelchkEnablesRPDesc);
        sizeRPText(labelchkEnablesRPUse);
        g.placeBelow(labelchkEnablesRPDesc, afterLabelX_ + 17, chkEnablesPaperRP, MinDistance);
        g.placeBelow(labelchkEnablesRPUse, afterLabelX_ + 17, labelchkEnablesRPDesc, MinDistance - 5);
        // viewRefresh hides the second label for type 52, and the next row then hangs from the
        // description instead.
        QWidget* rpAnchor = labelchkEnablesRPUse->isHidden() ? static_cast<QWidget*>(labelchkEnablesRPDesc)
                                                             : labelchkEnablesRPUse;
        paperAnchor = rpAnchor;
        if (network) carrierAnchor = labelchkEnablesRPUse;
        if (longShown) {
            g.placeBelow(chkLongPageSizeScan, afterLabelX_, rpAnchor, MinDistance);
            paperAnchor = chkLongPageSizeScan;
            if (network) carrierAnchor = chkLongPageSizeScan;
        }
    } else if (longShown) {
        g.placeBelow(chkLongPageSizeScan, afterLabelX_, labelMessage, MinDistance);
        paperAnchor = chkLongPageSizeScan;
        if (network) carrierAnchor = chkLongPageSizeScan;
    }
    g.placeBelow(txtPaperSize, labelX_, paperAnchor, RadioDistance);
    g.placeBelow(popbtnPaperSize, afterLabelX_, paperAnchor, RadioDistance);
    g.setOrigin(popbtnPaperSize, afterLabelX_, g.y(popbtnPaperSize) + 2);
    g.placeBelow(btnCustomize, rightEdge(btnCustomize), paperAnchor, RadioDistance);
    g.placeBelow(btnCarrierSheet, rightEdge(btnCarrierSheet), carrierAnchor, RadioDistance);
    g.placeBelow(chkPaperTiltCorrection, afterLabelX_, popbtnPaperSize, MinDistance);

    const qint64 dt = n_DeviceType;
    const bool uniteShown = !hiddenModel(o.DocumentUnite);
    // The multifeed row and the unite note are placed for some models only and anchor others: a
    // model that leaves them has them where the page was built, not where the profile shown
    // before put them.
    for (QWidget* w : {static_cast<QWidget*>(labelMultifeedDetection),
                       static_cast<QWidget*>(popMultifeedDetection), static_cast<QWidget*>(labelUnitMsg)})
        g.setFrame(w, built0_.frame(w));
    // Label and pop-up share one anchor, and the pop-up is raised by 2 to sit level with the text.
    const auto multifeedRow = [&](QWidget* anchor) {
        g.placeBelow(labelMultifeedDetection, labelX_, anchor, RadioDistance);
        g.placeBelow(popMultifeedDetection, afterLabelX_, anchor, RadioDistance);
        g.setOrigin(popMultifeedDetection, afterLabelX_, g.y(popMultifeedDetection) + 2);
    };
    // The usual place of the straight-line check: under the unite check if that is shown, else
    // under the multifeed row. Some of the types below change it.
    QWidget* straightAnchor = uniteShown ? static_cast<QWidget*>(chkDocumentUnit) : labelMultifeedDetection;
    if (dt == 23) {
        multifeedRow(txtPaperSize);
        g.placeBelow(chkDocumentUnit, afterLabelX_, labelMultifeedDetection, MinDistance);
    } else if (dt == 17 || dt == 19 || dt == 18 || dt == 16 || dt == 52 || dt == 51) {
        multifeedRow(btnCarrierSheet);
        g.placeBelow(chkDocumentUnit, afterLabelX_, labelMultifeedDetection, MinDistance);
        // On these two types the unite note sits under the unite check, so the straight-line check
        // goes below the note as long as unite is shown.
        if (dt == 17 || dt == 19) {
            g.placeBelow(labelUnitMsg, afterLabelX_ + 17, chkDocumentUnit, MinDistance);
            if (uniteShown) straightAnchor = labelUnitMsg;
        } else if (dt == 18 && uniteShown) {
            straightAnchor = labelUnitMsg;
        } else if (dt == 51 && !uniteShown && network) {
            straightAnchor = txtPaperSize;
        }
    } else if (dt == 31) {
        g.placeBelow(chkDocumentUnit, afterLabelX_, btnCarrierSheet, MinDistance);
    } else if (dt == 32) {
        g.placeBelow(chkDocumentUnit, afterLabelX_, btnCarrierSheet, RadioDistance);
    } else {
        // The multifeed row is not moved for these types, so the anchor is its frame as built.
        g.placeBelow(chkDocumentUnit, afterLabelX_, labelMultifeedDetection, MinDistance);
    }
    // Placed after the branches above, since its anchor can be one of the rows they move.
    g.placeBelow(chkReduceStraightLine, afterLabelX_, straightAnchor, MinDistance);

    const double fit = fittingSize(btnDocumentUnit).width();
    if (fit > g.width(btnDocumentUnit) - 5) {
        const double grow = fit + 20 - g.width(btnDocumentUnit);
        g.setFrame(btnDocumentUnit, QRectF(g.x(btnDocumentUnit) - grow, g.y(btnDocumentUnit), fit + 20,
                                           g.height(btnDocumentUnit)));
    }
    g.setSize(btnDocumentUnit, g.width(btnCarrierSheet), g.height(btnDocumentUnit));
    // Type 51 has the button on the mode row. Elsewhere it goes with the unite check, 5 lower, as
    // in the built frames with 154 for the check and 149 for the button.
    g.setOrigin(btnDocumentUnit, rightEdge(btnDocumentUnit), dt == 51 ? headY_ : g.y(chkDocumentUnit) - 5);
}

void QVDetailOtherViewController::placeFinalStep() {
    // With these rows all hidden, the straight-line check moves up under the paper-size pop-up and
    // so overrides the anchor chosen in layoutSheetFed. isHidden tells whether a widget itself was
    // hidden, so the test also works before the window is on screen.
    if (chkDocumentUnit->isHidden() && btnCustomize->isHidden() && btnCarrierSheet->isHidden() &&
        popMultifeedDetection->isHidden())
        geometry0_.placeBelow(chkReduceStraightLine, afterLabelX_, popbtnPaperSize, MinDistance);
}

} // namespace qv::profiles
