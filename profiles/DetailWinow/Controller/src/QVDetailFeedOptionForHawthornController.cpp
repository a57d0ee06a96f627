/*
 * Builds a settings page with a U-turn tab and a return path tab above controls common to both,
 * and keeps it in step with a display object. State arrives through pickState and updateOnMain,
 * which stores the object and calls viewRefresh; that fills the controls and ends in
 * setControlPosition. User edits go the other way: a Qt signal runs an action that writes the
 * value into the model and passes the object to sendOspreyChange. Three PaneGeometry tables, one
 * for the page and one for each tab, hold the layout. qvDisplayObject must already be set when
 * buildControls runs.
 */
#include "qv/profiles/detail/QVDetailFeedOptionForHawthornController.h"

#include "DetailControls.h"

#include "qv/profiles/detail/CarrierSheetWindowController.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/CustomSizeAddPaperWndController.h"
#include "qv/profiles/detail/DetailSheets.h"
#include "qv/profiles/detail/DocumentUnitWndController.h"
#include "qv/profiles/detail/QVDetailOtherViewController.h"

#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace qv::profiles {

namespace {
using qv::dazu::QVButtonStyle;
using qv::dazu::QVColorButton;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}
using detail_controls::makeButton;
using detail_controls::makeCheck;
using detail_controls::makeLabel;
using detail_controls::makePop;
QLabel* makePicture(QWidget* parent, const char* name, const char* picture) {
    auto* l = makeLabel(parent, name);
    l->setProperty("pictureName", QString::fromLatin1(picture));
    const QImage image = detailPicture(QString::fromLatin1(picture), QSize(120, 120));
    if (!image.isNull()) l->setPixmap(QPixmap::fromImage(image));
    return l;
}
// Widens a button to its title (right edge kept) when the title does not fit.
void fitButton(PaneGeometry& g, QWidget* b) {
    const double fit = fittingSize(b).width();
    // Keeps 5 pixels of slack. A button 90 wide whose text needs 100 grows to 120 and moves left
    // by 30. A second call then changes nothing, since 100 is not above 115, so repeated layouts
    // do not keep widening it.
    if (fit > g.width(b) - 5) {
        const double grow = fit + 20 - g.width(b);
        g.setFrame(b, QRectF(g.x(b) - grow, g.y(b), fit + 20, g.height(b)));
    }
}
} // namespace

QVDetailFeedOptionForHawthornController::QVDetailFeedOptionForHawthornController(QWidget* parent)
    : QVProfileBaseViewController(parent) {
    setObjectName(QStringLiteral("QVDetailFeedOptionForHawthornController"));
    buildControls();
}

QVDetailFeedOptionForHawthornController::~QVDetailFeedOptionForHawthornController() = default;

// Order matters here: the controls get their sizes first, adoptChildren then copies those into the
// tables, and only after that are the signals connected and the first layout run.
void QVDetailFeedOptionForHawthornController::buildControls() {
    resize(kViewWidth, 549);
    tabViewForHawthorn = new qv::dazu::QVBorderTabView(this);
    tabViewForHawthorn->setObjectName(QStringLiteral("tabViewForHawthorn"));
    tabViewForHawthorn->setGeometry(20, 65, kViewWidth - 40, 380);
    tabViewForHawthorn->isBecomeFirst = true;
    tabViewForHawthorn->setSegBtnWidth(150);
    viewUT_ = new QWidget;
    viewRP_ = new QWidget;
    // The identifiers "0" and "1" are the values tabViewDidSelect stores in hawthornViewId, and
    // updateOnMain compares the two, so they must change together.
    tabUTItem = new qv::dazu::QVTabViewItem(text("IDS_TITLE_UTURN"), viewUT_, QStringLiteral("0"));
    tabRPItem = new qv::dazu::QVTabViewItem(text("IDS_TITLE_RETURNPATH"), viewRP_, QStringLiteral("1"));
    tabViewForHawthorn->addTabViewItem(tabUTItem);
    tabViewForHawthorn->addTabViewItem(tabRPItem);
    // The tab pages need their real height before adoptChildren, because the y flip there
    // subtracts from it.
    const QSize content = tabViewForHawthorn->contentBoxRect().size().toSize();
    viewUT_->resize(content);
    viewRP_->resize(content);

    labelpopModeHawthornUT = makeLabel(viewUT_, "labelpopModeHawthornUT", "IDS_TITLE_CONTINUESCAN");
    popModeHawthornUT = makePop(viewUT_, "popModeHawthornUT");
    labelpopModeHawthornUTDesc = makeLabel(viewUT_, "labelpopModeHawthornUTDesc");
    labelpopMultiFeedModeHawthornUT =
        makeLabel(viewUT_, "labelpopMultiFeedModeHawthornUT", "IDS_TITLE_MIXEDPAPERSIZESCAN");
    popMultiFeedModeHawthornUT = makePop(viewUT_, "popMultiFeedModeHawthornUT");
    imageHawthornUT = makePicture(viewUT_, "imageHawthornUT", "uturn");

    labelpopModeHawthornRP = makeLabel(viewRP_, "labelpopModeHawthornRP", "IDS_TITLE_CONTINUESCAN");
    popModeHawthornRP = makePop(viewRP_, "popModeHawthornRP");
    labelpopModeHawthornRPDesc = makeLabel(viewRP_, "labelpopModeHawthornRPDesc");
    chkAutoScanRP = makeCheck(viewRP_, "chkAutoScanRP", "IDS_TITLE_CHK_AUTOSCANRP");
    chkEnablesPaperRP = makeCheck(viewRP_, "chkEnablesPaperRP", "IDS_TITLE_CHK_ENABLESPAPRERP");
    labelchkEnablesRPDesc = makeLabel(viewRP_, "labelchkEnablesRPDesc", "IDS_DESC_LABELCHKENABLESPAPRERP");
    chkMergeRP = makeCheck(viewRP_, "chkMergeRP", "IDS_TITLE_DOCUMENTUNITE");
    imageHawthornRP = makePicture(viewRP_, "imageHawthornRP", "return");
    btnDocumentUnit = makeButton(viewRP_, "btnDocumentUnit", "IDS_BTN_DOCUMENTUINT");

    labelpopDocSize = makeLabel(this, "labelpopDocSize", "IDS_TITLE_PAGESIZECODE");
    popDocSize = makePop(this, "popDocSize");
    btnCustomize = makeButton(this, "btnCustomize", "IDS_TITLE_CUSTOMIZE");
    btnCarrierSheet = makeButton(this, "btnCarrierSheet", "IDS_TITLE_A3_SETTING_BTN");
    chkReduce = makeCheck(this, "chkReduce", "IDS_TITLE_REDUCESTRAIGHTLINE");
    for (QLabel* l : {labelpopModeHawthornUTDesc, labelpopModeHawthornRPDesc, labelchkEnablesRPDesc})
        l->setWordWrap(true);
    for (QLabel* l :
         {labelpopModeHawthornUT, labelpopMultiFeedModeHawthornUT, labelpopModeHawthornRP, labelpopDocSize})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The initial sizes; the layout places them.
    for (QComboBox* p : {popModeHawthornUT, popMultiFeedModeHawthornUT, popModeHawthornRP, popDocSize})
        p->resize(220, 25);
    for (QWidget* w : std::initializer_list<QWidget*>{labelpopModeHawthornUT, labelpopMultiFeedModeHawthornUT,
                                                      labelpopModeHawthornRP, labelpopDocSize})
        w->resize(150, 20);
    for (QWidget* w :
         std::initializer_list<QWidget*>{chkAutoScanRP, chkEnablesPaperRP, chkMergeRP, chkReduce})
        w->resize(300, 20);
    for (QWidget* w : std::initializer_list<QWidget*>{btnCustomize, btnCarrierSheet, btnDocumentUnit})
        w->resize(90, 25);
    labelpopModeHawthornUTDesc->resize(215, 25);
    labelpopModeHawthornRPDesc->resize(215, 25);
    labelchkEnablesRPDesc->resize(300, 25);

    // Each table covers the direct children of one view, so a control must be laid out through the
    // table of its own parent. The copy is taken once: a child added later is not in the table,
    // and apply leaves it alone until a setter adds it.
    geometry_ = PaneGeometry(this);
    geometryUT_ = PaneGeometry(viewUT_);
    geometryRP_ = PaneGeometry(viewRP_);
    geometry_.adoptChildren();
    geometryUT_.adoptChildren();
    geometryRP_.adoptChildren();
    // Fitted to their texts.
    const std::pair<PaneGeometry*, QWidget*> fitted[] = {
        {&geometry_, labelpopDocSize},          {&geometry_, chkReduce},
        {&geometryUT_, labelpopModeHawthornUT}, {&geometryUT_, labelpopMultiFeedModeHawthornUT},
        {&geometryRP_, labelpopModeHawthornRP}, {&geometryRP_, chkAutoScanRP},
        {&geometryRP_, chkEnablesPaperRP},      {&geometryRP_, chkMergeRP},
    };
    for (const auto& [g, w] : fitted) {
        const QSizeF s = fittingSize(w);
        g->setSize(w, s.width(), g->height(w));
    }
    chkReduce->setProperty("tag", qvDisplayObject->ReduceStraightLine->identifier);

    // activated and clicked fire on user input and not on setCurrentIndex or setChecked, so
    // filling the controls from the model does not send the same values back as changes.
    connect(popDocSize, &QComboBox::activated, this, [this](int) { docSizeChangeAction(); });
    connect(chkReduce, &QCheckBox::clicked, this, [this] { chkReduceAction(); });
    connect(popModeHawthornUT, &QComboBox::activated, this, [this](int) { modeChangeForUTAction(); });
    connect(popMultiFeedModeHawthornUT, &QComboBox::activated, this,
            [this](int) { multiFeedModeForUTAction(); });
    connect(popModeHawthornRP, &QComboBox::activated, this, [this](int) { modeChangeForRPAction(); });
    connect(chkAutoScanRP, &QCheckBox::clicked, this, [this] { chkAutoScanForRPAction(); });
    connect(chkEnablesPaperRP, &QCheckBox::clicked, this, [this] { chkEnablesPaperForRPAction(); });
    connect(chkMergeRP, &QCheckBox::clicked, this, [this] { chkMergeForRPAction(); });
    connect(btnCustomize, &QAbstractButton::clicked, this, [this] { customizeAction(); });
    connect(btnCarrierSheet, &QAbstractButton::clicked, this, [this] { btnCarrierAction(); });
    connect(btnDocumentUnit, &QAbstractButton::clicked, this, [this] { documentUnitSettingAction(); });
    connect(tabViewForHawthorn, &qv::dazu::QVBorderTabView::didSelectTabViewItem, this,
            [this](qv::dazu::QVTabViewItem* item) { tabViewDidSelect(item); });
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
    // The tabs were added before the signal was connected, so the starting tab is taken over by
    // hand to set hawthornViewId and the carrier button.
    tabViewDidSelect(tabViewForHawthorn->selectedTabViewItem());
    setControlPosition();
}

void QVDetailFeedOptionForHawthornController::doThemeChange() {
    const bool dark = qv::appkit::isDarkModeOC();
    tabViewForHawthorn->setBackgroundColor(dark ? QColor(30, 32, 34) : QColor(Qt::white));
    tabViewForHawthorn->setSegOnStateColor(dark ? QColor(0, 96, 128) : QColor(226, 239, 248));
    tabViewForHawthorn->setSegOnStateDarkColor(QColor(0, 96, 128));
}

// Narrows both state trees to their "DetailWindow" entry. A tree that is not a map, or lacks the
// key, gives an invalid QVariant, which the type check in updateOnMain then drops.
std::pair<QVariant, QVariant> QVDetailFeedOptionForHawthornController::pickState(const QVariant& oldState,
                                                                                 const QVariant& newState) {
    const auto slice = [](const QVariant& tree) {
        return tree.toMap().value(QStringLiteral("DetailWindow"));
    };
    return {slice(oldState), slice(newState)};
}

void QVDetailFeedOptionForHawthornController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    // A state with a nonzero sheetWndID or no object leaves the page as it was. viewRefresh and
    // the actions dereference qvDisplayObject without a check, so a null one must not be stored.
    if (s.sheetWndID != 0 || !s.displayObject) return;
    qvDisplayObject = s.displayObject;
    if (hawthornViewId == QLatin1String("0")) btnCarrierSheet->setEnabled(false);
    const auto* selected = tabViewForHawthorn->selectedTabViewItem();
    if (!selected || selected->identifier().toString() != hawthornViewId)
        tabViewForHawthorn->selectTabViewItemWithIdentifier(hawthornViewId);
    viewRefresh();
    if (QWidget* w = window()) w->update();
}

// An item other than tabUTItem, a null one included, counts as the return path: the id becomes "1"
// and the carrier button is enabled.
void QVDetailFeedOptionForHawthornController::tabViewDidSelect(qv::dazu::QVTabViewItem* item) {
    const bool uTurn = item == tabUTItem;
    btnCarrierSheet->setEnabled(!uTurn);
    hawthornViewId = uTurn ? QStringLiteral("0") : QStringLiteral("1");
}

// ---- values ----

void QVDetailFeedOptionForHawthornController::popupRule(QComboBox* pop, const ControlPtr& model,
                                                        QVControlID id, const char* who) {
    const qint64 tag = itemTag(pop, pop->currentIndex());
    // activated also fires when the user picks the entry that is already current, so an unchanged
    // tag returns early and nothing is sent. The model holds the entry's tag and not its index, so
    // the two must not be mixed up.
    if (model->value == tag) return;
    model->value = tag;
    sendOspreyChange(qvDisplayObject, id, who);
}

void QVDetailFeedOptionForHawthornController::checkRule(QCheckBox* box, const ControlPtr& model,
                                                        QVControlID id, const char* who) {
    // No comparison is needed as in popupRule, because a click on a two-state box flips it. The
    // model must hold the new value before the send, which is passed the whole object.
    model->value = box->isChecked() ? 1 : 0;
    sendOspreyChange(qvDisplayObject, id, who);
}

void QVDetailFeedOptionForHawthornController::docSizeChangeAction() {
    popupRule(popDocSize, qvDisplayObject->PageSizeCode, QVControlID::kPageSizeCode,
              "docSizeChangeAction(_:)");
}
void QVDetailFeedOptionForHawthornController::chkReduceAction() {
    checkRule(chkReduce, qvDisplayObject->ReduceStraightLine, QVControlID::kReduceStraightLine,
              "chkReduceAction(_:)");
}
void QVDetailFeedOptionForHawthornController::modeChangeForUTAction() {
    popupRule(popModeHawthornUT, qvDisplayObject->ContinueScan, QVControlID::kContinueScan,
              "modeChangeForUTAction(_:)");
}
void QVDetailFeedOptionForHawthornController::multiFeedModeForUTAction() {
    popupRule(popMultiFeedModeHawthornUT, qvDisplayObject->MixedPaperSizeScanwithMultifeed,
              QVControlID::kMixedPaperSizeScanwithMultifeed, "multiFeedModeForUTAction(_:)");
}
void QVDetailFeedOptionForHawthornController::modeChangeForRPAction() {
    popupRule(popModeHawthornRP, qvDisplayObject->ContinueScanForReturnPath,
              QVControlID::kContinueScanForReturnPath, "modeChangeForRPAction(_:)");
}
void QVDetailFeedOptionForHawthornController::chkAutoScanForRPAction() {
    checkRule(chkAutoScanRP, qvDisplayObject->AutoScan, QVControlID::kAutoScan, "chkAutoScanForRPAction(_:)");
}
void QVDetailFeedOptionForHawthornController::chkEnablesPaperForRPAction() {
    checkRule(chkEnablesPaperRP, qvDisplayObject->RPP, QVControlID::kRPP, "chkEnablesPaperForRPAction(_:)");
}
void QVDetailFeedOptionForHawthornController::chkMergeForRPAction() {
    checkRule(chkMergeRP, qvDisplayObject->DocumentUnite, QVControlID::kDocumentUnite,
              "chkMergeForRPAction(_:)");
}

CarrierSheetWindowController* QVDetailFeedOptionForHawthornController::carrierSheetWindow() {
    // Built on the first call and reused while the pointer is set; the two getters below work
    // alike.
    if (!carrierSheetWindow_) carrierSheetWindow_ = new CarrierSheetWindowController(this);
    return carrierSheetWindow_;
}
CustomSizeAddPaperWndController* QVDetailFeedOptionForHawthornController::customSizeAddWnd() {
    if (!customSizeAddWnd_) customSizeAddWnd_ = new CustomSizeAddPaperWndController(this);
    return customSizeAddWnd_;
}
DocumentUnitWndController* QVDetailFeedOptionForHawthornController::documentUnitWindow() {
    if (!documentUnitWindow_) documentUnitWindow_ = new DocumentUnitWndController(this);
    return documentUnitWindow_;
}

void QVDetailFeedOptionForHawthornController::customizeAction() {
    openDetailSheet(customSizeAddWnd(), qvDisplayObject, "customizeAction(_:)");
}
void QVDetailFeedOptionForHawthornController::btnCarrierAction() {
    openDetailSheet(carrierSheetWindow(), qvDisplayObject, "btnCarrierAction(_:)");
}
void QVDetailFeedOptionForHawthornController::documentUnitSettingAction() {
    openDetailSheet(documentUnitWindow(), qvDisplayObject, "documentUnitSettingAction(_:)");
}

// ---- refresh ----

void QVDetailFeedOptionForHawthornController::viewRefresh() {
    QVDisplayObject& o = *qvDisplayObject;
    QVControlSetting::setPopButton(popModeHawthornUT, *o.ContinueScan, true, false);
    labelpopModeHawthornUTDesc->setText(itemDescription(o.ContinueScan->content, o.ContinueScan->value));
    QVControlSetting::setPopButton(popMultiFeedModeHawthornUT, *o.MixedPaperSizeScanwithMultifeed, true,
                                   false);
    labelpopMultiFeedModeHawthornUT->setEnabled(o.MixedPaperSizeScanwithMultifeed->isEnable);
    labelpopMultiFeedModeHawthornUT->setHidden(o.MixedPaperSizeScanwithMultifeed->isHidden);
    QVControlSetting::setPopButton(popModeHawthornRP, *o.ContinueScanForReturnPath, true, false);
    labelpopModeHawthornRPDesc->setText(
        itemDescription(o.ContinueScanForReturnPath->content, o.ContinueScanForReturnPath->value));
    for (const auto& [box, model] :
         {std::pair{chkAutoScanRP, o.AutoScan}, std::pair{chkEnablesPaperRP, o.RPP}}) {
        // Only the value 1 shows as checked; anything else, not just 0, clears the box.
        box->setChecked(model->value == 1);
        box->setEnabled(model->isEnable);
        box->setHidden(model->isHidden);
    }
    labelchkEnablesRPDesc->setHidden(o.RPP->isHidden);
    QVControlSetting::setCheckButton(chkMergeRP, *o.DocumentUnite, false);
    btnDocumentUnit->setHidden(o.Destination->value != 0);
    // Reads the box itself, so this must follow setCheckButton on chkMergeRP. With the box checked
    // but a page size value of 3, for instance, the button is disabled.
    btnDocumentUnit->setEnabled(chkMergeRP->isChecked() && o.PageSizeCode->value == 0);
    if (std::holds_alternative<QVPageSize>(o.CustomPagesize->content))
        fillCustomPageSizes(popDocSize, *o.PageSizeCode);
    else
        QVControlSetting::setPopButton(popDocSize, *o.PageSizeCode, true, false);
    btnCarrierSheet->setHidden(o.CSProcessMode->isHidden);
    btnCustomize->setEnabled(o.PageSizeCode->isEnable);
    const qint64 kind = qint64(NSProfileMethods::distinguishProfileType(o));
    btnCustomize->setHidden(kind == 2 || kind == 3);
    QVControlSetting::setCheckButton(chkReduce, *o.ReduceStraightLine, false);
    // Runs last, since the layout depends on the new texts and on which controls are hidden.
    setControlPosition();
}

// ---- layout ----

void QVDetailFeedOptionForHawthornController::sizeDescription(PaneGeometry& g, QLabel* label,
                                                              double popWidth) {
    // The label starts 5 further right than the popup, at L + 17 against L + 12, so being 5
    // narrower makes their right edges meet. A popup 220 wide gives w = 215; a text needing 300 on
    // one line gets height 40, one needing 200 gets 25.
    const double w = popWidth - 5;
    g.setSize(label, w, fittingSize(label).width() > w ? 40 : 25);
}

void QVDetailFeedOptionForHawthornController::setControlPosition() {
    auto& g = geometry_;
    auto& ut = geometryUT_;
    auto& rp = geometryRP_;
    // The label column: the multifeed label's fitted width, or a wider label's, so no label is cut.
    const double L = std::max({ut.width(labelpopMultiFeedModeHawthornUT), ut.width(labelpopModeHawthornUT),
                               rp.width(labelpopModeHawthornRP)});
    const double gap = MinDistance;

    // The height is fixed before any y-up value is computed, since frames count from the bottom
    // edge. With 549, the tab view's bottom lies at 549 - 380 - 65 = 104, which leaves its top 65
    // below the page's top.
    setFixedSize(width(), 549);
    const double tabWidth = g.viewWidth() - 40;
    g.setFrame(tabViewForHawthorn, QRectF(g.x(tabViewForHawthorn), g.viewHeight() - 380 - 65, tabWidth, 380));
    g.apply(false); // the tab view's size first: its content box sizes the tab views
    const QSize content = tabViewForHawthorn->contentBoxRect().size().toSize();
    viewUT_->resize(content);
    viewRP_->resize(content);

    // The picture anchors the rest of its tab: the rows below are chained from its bottom at 230.
    // A tabWidth of 560 puts x at 220, which centres the 120 wide picture.
    for (const auto& [pg, picture] : {std::pair{&ut, imageHawthornUT}, std::pair{&rp, imageHawthornRP}})
        pg->setFrame(picture, QRectF(tabWidth / 2 - 60, 230, 120, 120));

    // placeBelow reads the widget's height and the reference's bottom from the table, so sizes
    // must be set before placing, and references placed before what hangs from them. The popup, 25
    // high and 4 below the picture, gets its bottom at 230 - 4 - 25 = 201.
    ut.setSize(labelpopModeHawthornUT, L, ut.height(labelpopModeHawthornUT));
    ut.setSize(labelpopMultiFeedModeHawthornUT, L, ut.height(labelpopMultiFeedModeHawthornUT));
    ut.placeBelow(labelpopModeHawthornUT, 5, imageHawthornUT, gap);
    ut.placeBelow(popModeHawthornUT, L + 12, imageHawthornUT, 4);
    sizeDescription(ut, labelpopModeHawthornUTDesc, ut.width(popModeHawthornUT));
    ut.placeBelow(labelpopModeHawthornUTDesc, L + 17, popModeHawthornUT, gap);
    // This row hangs from the description label, so a description of height 40 pushes it 15
    // further down than one of 25.
    ut.placeBelow(labelpopMultiFeedModeHawthornUT, 5, labelpopModeHawthornUTDesc, 12);
    ut.placeBelow(popMultiFeedModeHawthornUT, L + 12, labelpopModeHawthornUTDesc, gap);

    rp.setSize(labelpopModeHawthornRP, L, rp.height(labelpopModeHawthornRP));
    rp.placeBelow(labelpopModeHawthornRP, 5, imageHawthornRP, gap);
    rp.placeBelow(popModeHawthornRP, L + 12, imageHawthornRP, 4);
    sizeDescription(rp, labelpopModeHawthornRPDesc, rp.width(popModeHawthornRP));
    rp.placeBelow(labelpopModeHawthornRPDesc, L + 17, popModeHawthornRP, gap);
    rp.placeBelow(chkAutoScanRP, L + 12, labelpopModeHawthornRPDesc, gap);
    // With the auto scan box hidden, the next box moves up into its place. isHidden does not turn
    // true merely because the tab is in the background.
    rp.placeBelow(
        chkEnablesPaperRP, L + 12,
        chkAutoScanRP->isHidden() ? static_cast<QWidget*>(labelpopModeHawthornRPDesc) : chkAutoScanRP, gap);
    const double W = tabWidth - L - 17;
    // Picks room for one, two or three lines from the unwrapped width. With W = 400, a text of 350
    // gets 25, one of 500 gets 40 and one of 900 gets 55.
    const double fitted = fittingSize(labelchkEnablesRPDesc).width();
    rp.setSize(labelchkEnablesRPDesc, W, fitted > 2 * W ? 55 : fitted > W ? 40 : 25);
    rp.placeBelow(labelchkEnablesRPDesc, L + 17, chkEnablesPaperRP, gap);
    rp.placeBelow(chkMergeRP, L + 12, labelchkEnablesRPDesc, gap);

    g.setSize(labelpopDocSize, L, g.height(labelpopDocSize));
    // These columns follow those in the tabs: label and popup stand at 5 and L + 12 there, and
    // adding the tab view's x of 20 gives 25 and L + 32.
    g.placeBelow(labelpopDocSize, 25, tabViewForHawthorn, 12);
    g.placeBelow(popDocSize, L + 32, tabViewForHawthorn, gap);
    // Fitting comes before the shared width is taken, so the larger of the two fitted widths
    // serves both buttons and neither title is cut.
    fitButton(g, btnCustomize);
    fitButton(g, btnCarrierSheet);
    const double buttons = std::max(g.width(btnCustomize), g.width(btnCarrierSheet));
    g.setSize(btnCustomize, buttons, g.height(btnCustomize));
    g.setSize(btnCarrierSheet, buttons, g.height(btnCarrierSheet));
    // The tab view ends at 20 + tabWidth, so this keeps the buttons' right edge 10 inside it
    // whatever their width.
    g.placeBelow(btnCustomize, tabWidth + 10 - buttons, tabViewForHawthorn, gap);
    g.placeBelow(btnCarrierSheet, tabWidth + 10 - buttons, btnCustomize, 3);
    fitButton(rp, btnDocumentUnit);
    rp.setSize(btnDocumentUnit, buttons, rp.height(btnDocumentUnit));
    // The button is 25 high and the box 20, so a bottom 5 lower brings their tops level.
    rp.setOrigin(btnDocumentUnit, tabWidth - 10 - buttons, rp.y(chkMergeRP) - 5);
    g.placeBelow(chkReduce, L + 32,
                 btnCarrierSheet->isHidden() ? static_cast<QWidget*>(btnCustomize) : btnCarrierSheet, gap);

    // Mirroring happens only while apply writes to the widgets. The tables keep the left-to-right
    // frames, so running the layout again does not flip the page back.
    const bool rtl = isArabicY();
    g.apply(rtl);
    ut.apply(rtl);
    rp.apply(rtl);
    // The text is aligned towards the popup beside it, and mirroring moves the popup to the
    // label's other side.
    const Qt::Alignment labels = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    for (QLabel* l :
         {labelpopDocSize, labelpopModeHawthornUT, labelpopMultiFeedModeHawthornUT, labelpopModeHawthornRP})
        l->setAlignment(labels);
    // The layout direction puts the check mark on the other side of its text, which apply cannot
    // do, as it only sets rectangles.
    for (QCheckBox* c : {chkReduce, chkAutoScanRP, chkEnablesPaperRP, chkMergeRP})
        c->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

} // namespace qv::profiles
