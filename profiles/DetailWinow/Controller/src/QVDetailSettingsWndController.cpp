/*
 * Runs the detail settings window: a header with the document type chooser, four tabbed panes and
 * a footer with the buttons. prepareShowWindow registers the reducer, builds the window once and
 * checks the language package; after that each state from the store passes through updateOnMain to
 * windowRefresh, which shows pending errors and redraws the header. Changes go back as actions
 * carrying a copy of the display object, and OK, Cancel, Escape and the close button only send a
 * request, with close doing the actual closing. An error found by the language check waits in
 * lagError_ until the next redraw shows it.
 */
#include "qv/profiles/detail/QVDetailSettingsWndController.h"

#include "qv/profiles/detail/QVDetailScanModeViewController.h"

#include "dazu/common/UI/QVCheckButtonGroupBase.h"
#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/detail/DetailSheets.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/detail/FileFormatOptionSheetController.h"
#include "qv/profiles/detail/OfficeFormatOptionSheetController.h"
#include "qv/profiles/detail/QVDetailFileFormatViewController.h"
#include "qv/profiles/detail/QVDetailFileNameViewController.h"
#include "qv/profiles/detail/QVDetailFileSizeViewController.h"
#include "qv/profiles/detail/QVDetailOtherSettingsWndController.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVButtons.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::profiles {

namespace {
QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

void dispatchToProfileStore(const qv::redux::ActionPtr& action) {
    ProfileStore::dispatchLogged(action, QStringLiteral("detail window: dispatch"));
}

// Codes 9 to 12 are handled by languageErrorCheck; 43 and 45 have answers of their own in
// showPendingError, where other setting errors share cancelCallBack.
constexpr qint64 kEnglishPackageNotExist = 9, kBasePackageError = 10, kLanguagePackageError = 11,
                 kBaseAndLanguagePackageError = 12, kExcellentResolutionsAndLongPage = 43,
                 kOfficeFileFormatChange = 45;

qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}

// The raw values of the setting errors (counted from 1) and of the interface errors.
bool isSettingError(qint64 raw) {
    return raw >= 1 && raw <= 54;
}

// Qt paints the Window colour of a child widget only with autoFillBackground on, so setting the
// palette alone would show nothing.
void fill(QWidget* w, const QColor& c) {
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
} // namespace

QVDetailSettingsWndController::QVDetailSettingsWndController(QObject* parent)
    : QVDetailWndController(parent) {}

// Builds the contents once: tabView_ marks a finished build, and later openings reuse the same
// widgets and panes.
void QVDetailSettingsWndController::buildWindow() {
    QWidget* w = loadWindow();
    if (tabView_) return;
    w->setWindowTitle(text("IDS_TITLE_DETAIL_WND"));
    headView_ = new QFrame(w);
    headView_->setObjectName(QStringLiteral("headView"));
    labelDocType_ = new QLabel(text("IDS_TITLE_DOCTYPE"), headView_);
    labelDocType_->setObjectName(QStringLiteral("labelDocType"));
    popDocType_ = new QComboBox(headView_);
    popDocType_->setObjectName(QStringLiteral("popDocType"));
    popDocType_->setMinimumWidth(160);
    txtDocType_ = new QLabel(headView_);
    txtDocType_->setObjectName(QStringLiteral("txtDocType"));
    txtDocType_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The chooser and this fixed text share one place in the header; refreshDocType decides which
    // of them shows.
    txtDocType_->hide();
    auto* head = new QHBoxLayout(headView_);
    head->setSpacing(5);
    head->addWidget(labelDocType_);
    head->addWidget(popDocType_);
    head->addWidget(txtDocType_);
    head->addStretch();
    connect(popDocType_, &QComboBox::activated, this, [this](int) { docTypeAction(); });

    tabView_ = new qv::dazu::QVBorderTabView(w);
    tabView_->setObjectName(QStringLiteral("tabView"));
    // There may be no state yet at this point; the title is then empty until windowRefresh sets
    // it.
    const QString fileNameTitle =
        state_.displayObject ? QVControlSetting::getFileNameTitle(*state_.displayObject) : QString();
    fileNamePane_ = new QVDetailFileNameViewController(nullptr);
    scanModePane_ = new QVDetailScanModeViewController(nullptr);
    fileFormatPane_ = new QVDetailFileFormatViewController(nullptr);
    fileSizePane_ = new QVDetailFileSizeViewController(nullptr);
    QList<qv::dazu::QVTabViewItem*> items{
        new qv::dazu::QVTabViewItem(fileNameTitle, fileNamePane_, QStringLiteral("FileName")),
        new qv::dazu::QVTabViewItem(text("IDS_TITLE_SCAN_MODE"), scanModePane_, QStringLiteral("ScanMode")),
        new qv::dazu::QVTabViewItem(text("IDS_TITLE_FILE_FORMAT"), fileFormatPane_,
                                    QStringLiteral("FileFormat")),
        new qv::dazu::QVTabViewItem(text("IDS_TITLE_FILE_SIZE"), fileSizePane_, QStringLiteral("FileSize"))};
    // Right to left the row of tabs reads from the right: the file name is the last item.
    if (isArabicY()) std::reverse(items.begin(), items.end());
    for (qv::dazu::QVTabViewItem* item : items)
        tabView_->addTabViewItem(item);
    // Kept because its title depends on the profile and windowRefresh has to relabel it. After the
    // reversal the file name is at 3 instead of 0.
    fileNameItem_ = items[isArabicY() ? 3 : 0];
    tabView_->setSegBtnWidth(120);
    // The panes' size inside the box, below the header.
    tabView_->setMinimumSize(QVDetailFileNameViewController::kViewWidth + 2,
                             QVDetailFileNameViewController::kViewHeight +
                                 int(qv::dazu::QVBorderTabView::kSegHeight) + 1);
    // Connected after the tabs are in, so a selection made while they were being added does not
    // reach tabSelected.
    connect(tabView_, &qv::dazu::QVBorderTabView::didSelectTabViewItem, this,
            [this](qv::dazu::QVTabViewItem*) { tabSelected(); });

    footView_ = new QFrame(w);
    footView_->setObjectName(QStringLiteral("footView"));
    btnHelp_ = new QPushButton(QStringLiteral("?"), footView_);
    btnHelp_->setObjectName(QStringLiteral("btnHelp"));
    btnHelp_->setFixedSize(25, 25);
    btnHelp_->setToolTip(text("IDS_TOOLTIP_BTNHELP"));
    btnOK_ = new QPushButton(text("IDS_TITLE_OK"), footView_);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnCancel_ = new QPushButton(text("IDS_TITLE_CANCEL"), footView_);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnOK_->setDefault(true);
    connect(btnOK_, &QPushButton::clicked, this, &QVDetailSettingsWndController::wndOkButtonAction);
    connect(btnCancel_, &QPushButton::clicked, this, &QVDetailSettingsWndController::cancelAction);
    connect(btnHelp_, &QPushButton::clicked, this, &QVDetailSettingsWndController::helpAction);
    auto* buttons = new QHBoxLayout(footView_);
    buttons->addWidget(btnHelp_);
    buttons->addStretch();
    buttons->addWidget(btnCancel_);
    buttons->addWidget(btnOK_);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(headView_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 8);
    body->addWidget(tabView_);
    column->addLayout(body, 1);
    column->addWidget(footView_);
    // Tab from the rate buttons goes on to Cancel.
    fileSizePane_->checkGroup->nextView = btnCancel_;
    if (isArabicY()) w->setLayoutDirection(Qt::RightToLeft);
    // Escape takes the same way out as Cancel, including the reset of the rotation memory.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    connect(escape, &QShortcut::activated, this, &QVDetailSettingsWndController::cancelAction);
    // Lets eventFilter catch the window's close button.
    w->installEventFilter(this);
    // Comes after the widgets are built, since doThemeChange returns at once without the header.
    // The observer then repeats it on later theme changes.
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
    windowDidLoad();
}

// Gives -1 before the window is built.
int QVDetailSettingsWndController::selectedTab() const {
    return tabView_ ? tabView_->indexOfTabViewItem(tabView_->selectedTabViewItem()) : -1;
}

void QVDetailSettingsWndController::tabSelected() {
    // Tab from the rate buttons goes on to Cancel.
    if (fileSizePane_) fileSizePane_->checkGroup->nextView = btnCancel_;
    endFieldEditing();
}

// A line edit that loses the focus emits editingFinished, so moving the focus makes a half-typed
// value count before the tab or the document type changes.
void QVDetailSettingsWndController::endFieldEditing() {
    // Unless the focus is on OK, Cancel, the chooser or a tab, the window takes it: a field's edit ends.
    QWidget* w = window();
    QWidget* focus = w ? w->focusWidget() : nullptr;
    if (focus && focus != btnOK_ && focus != btnCancel_ && focus != popDocType_ &&
        !qobject_cast<qv::dazu::QVSegmentButton*>(focus))
        w->setFocus();
}

// Called at build time and again for theme changes, so it has to cope with a window that does not
// exist yet.
void QVDetailSettingsWndController::doThemeChange() {
    QWidget* w = window();
    if (!w || !headView_) return;
    const bool dark = qv::appkit::isDarkModeOC();
    fill(w, dark ? QColor(30, 32, 34) : QColor(Qt::white));
    fill(headView_, dark ? QColor(30, 32, 34) : QColor(Qt::white));
    fill(footView_, dark ? qv::dazu::grey(68) : qv::dazu::grey(241));
    if (tabView_) tabView_->setProfileTabColors(dark);
    if (fileFormatPane_ && fileFormatPane_->labelchkSearchPDFDesc) {
        QPalette p = fileFormatPane_->labelchkSearchPDFDesc->palette();
        p.setColor(QPalette::WindowText, dark ? qv::dazu::grey(163) : qv::dazu::grey(102));
        fileFormatPane_->labelchkSearchPDFDesc->setPalette(p);
    }
}

// The reducer must be added just once. The flag stays false when there is no store or adding
// fails, so the next opening tries again.
void QVDetailSettingsWndController::registerReducer() {
    if (reducerRegistered_) return;
    const auto store = ProfileStore::shared();
    if (!store) return;
    reducerRegistered_ = ProfileStore::appendProfileReducers(store.get(), {DetailWindowReducer().reducer()});
}

// Prepares one opening, with the index of the tab to show as the parameter. The reducer is
// registered before the window is built, so the actions that the controls send have a receiver.
void QVDetailSettingsWndController::prepareShowWindow(const QVariant& param) {
    registerReducer();
    // Read before buildWindow, which sets tabView_ and would make every opening look like a
    // repeated one.
    const bool wasLoaded = tabView_ != nullptr;
    buildWindow();
    const auto type = param.typeId();
    // Without an integer the window is built, but no tab is selected and no language check runs.
    if (type != QMetaType::Int && type != QMetaType::LongLong) return;
    viewID_ = param.toLongLong();
    // The tabs stand in reverse order here, so 0, the file name, becomes 3 and 1, the scan mode,
    // becomes 2.
    if (isArabicY()) viewID_ = viewID_ == 0 ? 3 : viewID_ == 1 ? 2 : viewID_;

    // Each opening checks the language package of the shown type once more, on the slice that the
    // opener has just seeded.
    isEndShowMsg_ = false;
    isUpdate_ = false;
    lagError_ = 0;
    // state_ follows the store only through updateOnMain and may still hold the previous opening,
    // so the slice is read directly. state_ serves when there is no store or no slice.
    DetailProfileState seeded = state_;
    if (const auto store = ProfileStore::shared())
        if (const auto tree = store->currentState()) {
            const QVariant slice = tree->value(kDetailWindowSlice);
            if (slice.userType() == qMetaTypeId<DetailProfileState>())
                seeded = slice.value<DetailProfileState>();
        }
    const auto seededDetail =
        seeded.displayObject ? findDetail(seeded.displayObject->DocDetails, QString::number(seeded.docType))
                             : nullptr;
    // Only leaves a code in lagError_. The message itself comes with the next windowRefresh.
    if (seededDetail) checkLanguagePackage(*seeded.displayObject, *seededDetail, seeded.docType);

    // The index is checked against the tabs, so a wrong one leaves the selection alone. The focus
    // goes to OK rather than into a field.
    const auto select = [this] {
        if (tabView_ && viewID_ >= 0 && viewID_ < tabView_->numberOfTabViewItems())
            tabView_->selectTabViewItemAt(int(viewID_));
        if (btnOK_) btnOK_->setFocus();
    };
    if (!wasLoaded) {
        select();
        return;
    }
    // A window that is shown again selects its tab on the next pass of the event loop, after the
    // current call has finished. The captured pointer keeps the detail alive until then, and the
    // timer is dropped if the controller goes away.
    QTimer::singleShot(0, this, [this, select, seededDetail] {
        select();
        // The length limit is set again for naming method 2 only.
        if (seededDetail && val(seededDetail->FileNamingMethod) == 2) setFileNameFormatter(*seededDetail, -1);
        // Once the window is on screen every listener draws the slice as it stands.
        QTimer::singleShot(100, this, [this] { redrawFromStore(); });
    });
}

// The name may be 250 characters long for formats 7 to 9 and 251 for the others, less the digits
// of the index: format 8 with 4 digits leaves 246, format 1 with 4 digits leaves 247.
void QVDetailSettingsWndController::setFileNameFormatter(const QVDisplayModeDetail& detail, qint64 docType) {
    if (!fileNamePane_) return;
    const qint64 format = val(detail.FileFormat);
    const qint64 base = format >= 7 && format <= 9 ? 250 : 251;
    fileNamePane_->setFormatter(base - val(detail.FileIndexDigits), docType);
}

// Hands every listener the current tree as both old and new state, to redraw without a change in
// the store. The window goes first, then the panes.
void QVDetailSettingsWndController::redrawFromStore() {
    const auto store = ProfileStore::shared();
    const auto tree = store ? store->currentState() : std::nullopt;
    if (!tree) return;
    const QVariant whole = QVariant::fromValue(*tree);
    const auto [o, n] = pickState(whole, whole);
    handleChange(o, n);
    for (qv::redux::QVReduxViewController* pane : std::initializer_list<qv::redux::QVReduxViewController*>{
             fileNamePane_, scanModePane_, fileFormatPane_, fileSizePane_}) {
        if (!pane) continue;
        const auto [po, pn] = pane->pickState(whole, whole);
        pane->handleChange(po, pn);
    }
}

// Stores its result in lagError_, where 0 means that there is nothing to report. Service and cloud
// profiles and document type 4 are not checked, and the reset at the top clears what an earlier
// type left behind.
void QVDetailSettingsWndController::checkLanguagePackage(const QVDisplayObject& object,
                                                         const QVDisplayModeDetail& detail, qint64 docType) {
    lagError_ = 0;
    const QVDestination kind = NSProfileMethods::distinguishProfileType(object);
    if (kind == QVDestination::Destination_Service || kind == QVDestination::Destination_QVCloud ||
        val(detail.DocType) == 4)
        return;
    qint64 language = val(detail.PaperLagOcr);
    // Type 3 uses language numbers of its own, which are translated before the check.
    if (docType == 3) language = NSProfileMethods::transferReceiptID(language);
    // basePackageCheck, when set, takes the place of the real package check.
    lagError_ = basePackageCheck ? basePackageCheck(language)
                                 : NSProfileMethods::shared().doBasePakageCheck(language);
}

// A tree without the slice gives an invalid QVariant, which updateOnMain drops by its type.
std::pair<QVariant, QVariant> QVDetailSettingsWndController::pickState(const QVariant& oldState,
                                                                       const QVariant& newState) {
    const auto slice = [](const QVariant& tree) {
        return tree.toMap().value(QStringLiteral("DetailWindow"));
    };
    return {slice(oldState), slice(newState)};
}

void QVDetailSettingsWndController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto next = newValue.value<DetailProfileState>();
    // While a sheet is open only the sheet redraws.
    if (next.sheetWndID != 0 || !next.displayObject) return;
    // A state without the shown type's detail is taken over in part and not drawn.
    if (!findDetail(next.displayObject->DocDetails, QString::number(next.docType))) {
        // docType, deviceType and the error data keep their earlier values here, so state_ goes on
        // describing the type that is drawn.
        state_.profileInfo = next.profileInfo;
        state_.displayObject = next.displayObject;
        state_.displayObjectCopy = next.displayObjectCopy;
        return;
    }
    state_ = next;
    // Once the store reports no error, the memory is cleared, so the same code can raise its
    // message again later.
    if (state_.errorData.errCode == 0) oldErrorCode_ = UIError{0, state_.errorData.errInfo};
    windowRefresh();
}

// Needs a display object, which updateOnMain has checked. An error from the store is raised before
// one from the language check.
void QVDetailSettingsWndController::windowRefresh() {
    showPendingError();
    if (fileNameItem_) fileNameItem_->setLabel(QVControlSetting::getFileNameTitle(*state_.displayObject));
    refreshDocType();
    languageErrorCheck();
}

// Shows either the chooser or a fixed title. A DocType of 0 means that the profile covers several
// types and the user may switch between them.
void QVDetailSettingsWndController::refreshDocType() {
    if (!popDocType_) return;
    const QVDisplayObject& o = *state_.displayObject;
    const auto detail = findDetail(o.DocDetails, QString::number(state_.docType));
    if (detail && detail->DocType) QVControlSetting::setPopButton(popDocType_, *detail->DocType, true, false);
    if (val(o.DocType) != 0) {
        // The profile files one fixed document type: its title in place of the chooser. A profile
        // that saves to a folder or a network folder uses the scanner's own wording.
        const auto type = fromRaw<QVDocType>(state_.docType);
        const qint64 destination = val(o.Destination);
        // A raw value that is no known type gives no key, and the text is then empty.
        const char* key = !type                                  ? nullptr
                          : destination == 0 || destination == 4 ? title(*type, true)
                                                                 : titleForAE(*type, true);
        txtDocType_->setText(key ? text(key) : QString());
        popDocType_->hide();
        txtDocType_->show();
        // Lays out the header at once, so that swapping the two widgets does not wait for the
        // event loop.
        headView_->layout()->activate();
        return;
    }
    txtDocType_->hide();
    popDocType_->show();
    headView_->layout()->activate();
    // Matches by tag, since the row of a type is not its number. Setting the index does not emit
    // activated, so docTypeAction is not called.
    for (int i = 0; i < popDocType_->count(); ++i)
        if (itemTag(popDocType_, i) == state_.docType) popDocType_->setCurrentIndex(i);
}

// Raises a message once per error: a state that repeats code 43 is ignored, but 43 counts as new
// after a state with 0 or with another code.
void QVDetailSettingsWndController::showPendingError() {
    const UIError error = state_.errorData;
    if (error.errCode == 0 || error.errCode == oldErrorCode_.errCode) return;
    // Remembered before the alert opens, so a redraw while it is on screen does not raise a second
    // one.
    oldErrorCode_ = error;
    if (!isSettingError(error.errCode)) return;
    QVariantList arguments;
    // These two messages are shown without arguments, so their details are left out.
    if (error.errCode != kOfficeFileFormatChange && error.errCode != kExcellentResolutionsAndLongPage)
        for (const QString& a : error.errInfo)
            arguments << a;
    QPointer<QVDetailSettingsWndController> self(this);
    const qint64 code = error.errCode;
    // The answer arrives later and goes to the handler for its code. The code is captured because
    // state_ may have moved on by then.
    settingform::showSettingErrorAlert(window(), code, arguments, [self, code](int answer) {
        if (!self) return;
        if (code == kOfficeFileFormatChange)
            self->detailOfficeFileFormatChangeCallback(answer);
        else if (code == kExcellentResolutionsAndLongPage)
            self->errExcellentResolutionsAndLongPageSizeScanONCallBack(answer);
        else
            self->cancelCallBack(answer);
    });
}

// Answers the setting errors that have no handler of their own. The object goes out as a copy, or
// as null when there is no state.
void QVDetailSettingsWndController::cancelCallBack(int response) {
    const auto& object = state_.displayObject;
    // The first button keeps the change, every other answer undoes it.
    dispatchToProfileStore(makeDetailAction(
        DetailProfileActionTypes::ErrorChange,
        DetailErrorChange{response == settingform::kFirstButton, object ? object->copy() : object, false}));
}

// Accepting sends a copy with LongPageSizeScan set to 0, leaving it enabled only if it can be
// saved. Refusing sends an empty object along with the refusal.
void QVDetailSettingsWndController::errExcellentResolutionsAndLongPageSizeScanONCallBack(int response) {
    const bool accepted = response == settingform::kFirstButton;
    auto object = accepted && state_.displayObject ? state_.displayObject->copy()
                                                   : QSharedPointer<QVDisplayObject>::create();
    if (accepted && object->LongPageSizeScan) {
        object->LongPageSizeScan->value = 0;
        object->LongPageSizeScan->isEnable = object->LongPageSizeScan->canSave;
    }
    dispatchToProfileStore(
        makeDetailAction(DetailProfileActionTypes::ErrorChange, DetailErrorChange{accepted, object, false}));
}

// Answers the Office format message; any answer but the first button counts as a refusal and sends
// an empty object.
void QVDetailSettingsWndController::detailOfficeFileFormatChangeCallback(int response) {
    if (response != settingform::kFirstButton || !state_.displayObject) {
        dispatchToProfileStore(
            makeDetailAction(DetailProfileActionTypes::ErrorChange,
                             DetailErrorChange{false, QSharedPointer<QVDisplayObject>::create(), false}));
        return;
    }
    // The profile moves to the document type so that it can keep an Office format: the document
    // takes the chosen format, every other type gets back its format from before the window opened.
    auto object = state_.displayObject->copy();
    const auto shown = findDetail(object->DocDetails, QString::number(state_.docType));
    // The format selected in the pane comes first, since it may not be in the state yet. A
    // negative value there means none, and then the shown detail's format is used, or 0.
    const qint64 chosen = fileFormatPane_ && fileFormatPane_->curFileFormat() >= 0
                              ? fileFormatPane_->curFileFormat()
                          : shown ? val(shown->FileFormat)
                                  : 0;
    NSProfileMethods& rules = NSProfileMethods::shared();
    if (object->DocType) object->DocType->value = 1;
    const auto snapshot = state_.displayObjectCopy;
    // Pairs each detail with the one of the same type in the snapshot. If type 2 had format 1
    // before and has 7 now, it returns to 1, while type 1 takes the chosen format whatever the
    // snapshot says.
    if (snapshot)
        for (const auto& before : snapshot->DocDetails)
            for (const auto& d : object->DocDetails) {
                if (!d->FileFormat) continue;
                if (val(d->DocType) == 1) {
                    d->FileFormat->value = chosen;
                } else if (val(d->DocType) == val(before->DocType)) {
                    d->FileFormat->value = val(before->FileFormat);
                    // Runs the rules for each restored format, so that settings that depend on it
                    // can follow.
                    rules.updateForControlValueChange(QVControlID::kFileFormat, val(before->FileFormat),
                                                      val(d->DocType), *object, state_.deviceType,
                                                      state_.profileInfo);
                }
            }
    // Comes last, when the profile's DocType is already 1 and the other types have their formats
    // back.
    rules.updateForControlValueChange(QVControlID::kFileFormat, chosen, val(object->DocType), *object,
                                      state_.deviceType, state_.profileInfo);
    // The only answer that sets the last flag, which sets it apart from an ordinary accepted
    // error.
    dispatchToProfileStore(
        makeDetailAction(DetailProfileActionTypes::ErrorChange, DetailErrorChange{true, object, true}));
}

// Shows the message for a code left by checkLanguagePackage, and prepares the change that goes
// with it before the user answers.
void QVDetailSettingsWndController::languageErrorCheck() {
    // Codes 9 and 10 appear once per opening; prepareShowWindow clears the flag for the next one.
    if (isEndShowMsg_ && (lagError_ == kEnglishPackageNotExist || lagError_ == kBasePackageError)) return;
    if (!isSettingError(lagError_)) return;
    const qint64 code = lagError_;
    // Cleared before the alert opens, so a redraw in the meantime finds nothing to show.
    lagError_ = 0;
    // What the message changes goes to the reducer with the answer, on a copy.
    auto object = state_.displayObject->copy();
    const auto detail = findDetail(object->DocDetails, QString::number(state_.docType));
    bool changed = false;
    // Code 9 disables the language, 10 offers the updater, 11 falls back to the default language,
    // and 12 offers the updater and sets a fixed language, 1000 for type 3 and 99 for the others.
    if (code == kEnglishPackageNotExist) {
        if (detail && detail->PaperLagOcr) detail->PaperLagOcr->isEnable = false;
        changed = true;
        isEndShowMsg_ = true;
    } else if (code == kBasePackageError) {
        isUpdate_ = true;
        isEndShowMsg_ = true;
    } else if (code == kLanguagePackageError) {
        if (detail && detail->PaperLagOcr)
            detail->PaperLagOcr->value = NSProfileMethods::shared().getDefaultLagOCR(state_.docType);
        changed = true;
    } else if (code == kBaseAndLanguagePackageError) {
        isUpdate_ = true;
        isEndShowMsg_ = true;
        if (detail && detail->PaperLagOcr) detail->PaperLagOcr->value = state_.docType == 3 ? 1000 : 99;
        changed = true;
    }
    QPointer<QVDetailSettingsWndController> self(this);
    settingform::showSettingErrorAlert(window(), code, {}, [self, object, changed](int answer) {
        if (!self) return;
        const bool first = answer == settingform::kFirstButton;
        // Only codes 10 and 12 set isUpdate_, so for the others the first button merely confirms.
        if (first && self->isUpdate_) settingform::launchOnlineUpdater();
        // A language the message replaced stays replaced whatever the answer.
        dispatchToProfileStore(makeDetailAction(DetailProfileActionTypes::LanguageError,
                                                DetailLanguageError{first || changed, object}));
    });
}

// Switches the document type, but only after the file name of the type being left has passed its
// check. The order matters: the edit is ended and the name written to the state before it is
// tested.
void QVDetailSettingsWndController::docTypeAction() {
    if (!popDocType_ || !state_.displayObject) return;
    const qint64 tag = itemTag(popDocType_, popDocType_->currentIndex());
    const auto shown = findDetail(state_.displayObject->DocDetails, QString::number(state_.docType));
    const qint64 shownType = shown ? val(shown->DocType) : state_.docType;
    // Qt also reports a choice of the type already shown, which must not send a change.
    if (tag == shownType) return;
    endFieldEditing();
    if (paneShowsState()) fileNamePane_->setFileNameString();
    // Puts the chooser back when the name is refused, since Qt has already moved it to the new
    // type.
    const auto back = [this, shownType] {
        for (int i = 0; i < popDocType_->count(); ++i)
            if (itemTag(popDocType_, i) == shownType) popDocType_->setCurrentIndex(i);
    };
    if (shown && shown->FileNameHead) {
        const qint64 result = QVControlSetting::isCharValid(*shown->FileNameHead);
        if (result != 0) {
            back();
            settingform::showUIErrorAlert(
                window(), result, {QVControlSetting::getFileNameTitle(*state_.displayObject)}, [](int) {});
            return;
        }
    }
    const auto object = state_.displayObject->copy();
    dispatchToProfileStore(
        makeDetailAction(DetailProfileActionTypes::DoctypeChange, DetailDoctypeChange{tag, object}));
    // Looked up in the copy that was sent, because state_ may still describe the previous type.
    const auto next = findDetail(object->DocDetails, QString::number(tag));
    if (!next) return;
    setFileNameFormatter(*next, tag);
    // An updater offer left over from the previous type must not carry over to the new one.
    isUpdate_ = false;
    // The message, if any, shows when the change redraws the window.
    checkLanguagePackage(*object, *next, tag);
}

void QVDetailSettingsWndController::helpAction() {
    QVHelp::openURLInBrowser(state_.deviceType, QStringLiteral("ope_screen_advanced_setting"), 0, false,
                             QString(), QString());
}

// The help page depends on the device type, so without a selected device it logs an error, opens
// nothing and returns false.
bool QVDetailSettingsWndController::alertShowHelp(const QString& topic, const QString& detailId) {
    const auto common = QVProfileCommon::getCommonState();
    const QVariant device = common ? common->value(QStringLiteral("SelectDevice")) : QVariant();
    if (device.userType() != qMetaTypeId<QVDevice>()) {
        QV_LOG_ERROR(QStringLiteral("alertShowHelp error!"));
        return false;
    }
    QVHelp::openURLInBrowser(device.value<QVDevice>().DeviceType, topic, 0, false, detailId, QString());
    return true;
}

// Returns true when saving may go on. A missing or disabled file name is not checked and does not
// hold up the save.
bool QVDetailSettingsWndController::fileNameCheck() {
    constexpr qint64 kInvalidLimitChar = 18, kInvalidLimitEmpty = 19, kInvalidLimitCharForNP = 73;
    const auto& object = state_.displayObject;
    const auto detail = object ? findDetail(object->DocDetails, QString::number(state_.docType)) : nullptr;
    if (!detail || !detail->FileNameHead || !detail->FileNameHead->isEnable) return true;
    const ControlModel& head = *detail->FileNameHead;
    const QVariantList titled{QVControlSetting::getFileNameTitle(*object)};
    const bool networkFolder = object->Destination && object->Destination->value == 4;
    // A network folder has rules of its own and tests the text itself: from customFileNameText if
    // set, else from the pane's field when it shows this state, else the stored string.
    const qint64 result = networkFolder
                              ? QVControlSetting::isCharValidForNP(
                                    head, customFileNameText ? customFileNameText(state_)
                                          : paneShowsState() ? fileNamePane_->txtCustomFileName->text()
                                                             : head.strValue.value_or(QString()))
                              : QVControlSetting::isCharValid(head);
    if (result == 0) return true;
    // Every result other than 0 stops the save; these branches only choose the message. For a
    // network folder the message for 73 also offers help.
    if (result == kInvalidLimitEmpty || (!networkFolder && result == kInvalidLimitChar))
        settingform::showUIErrorAlert(window(), result, titled, [](int) {});
    else if (networkFolder && result == kInvalidLimitCharForNP) {
        QPointer<QVDetailSettingsWndController> self(this);
        settingform::showUIErrorAlert(
            window(), result, {}, [](int) {},
            [self](const QString& topic, const QString& detailId) {
                if (self) self->alertShowHelp(topic, detailId);
            });
    }
    return false;
}

void QVDetailSettingsWndController::sendWindowAction(QVProfileWndAction action) {
    sendDetailWindowAction(QVProfileWndID::Detail, state_.profileWndID, action, "detail window: dispatch");
}

// Compares pointers, not contents: the pane must have drawn this very object. Otherwise its field
// may still hold a name that belongs to an earlier state.
bool QVDetailSettingsWndController::paneShowsState() const {
    return fileNamePane_ && state_.displayObject && fileNamePane_->displayObject() == state_.displayObject;
}

// The typed name has to reach the state before the check. If the check fails, the window stays
// open with the rotation memory intact.
void QVDetailSettingsWndController::wndOkButtonAction() {
    if (paneShowsState()) fileNamePane_->setFileNameString();
    if (!fileNameCheck()) return;
    if (scanModePane_) scanModePane_->resetRotationMemory();
    sendWindowAction(QVProfileWndAction::save);
}

// Asks for the close through the store and does not close the window itself.
void QVDetailSettingsWndController::cancelAction() {
    if (scanModePane_) scanModePane_->resetRotationMemory();
    sendWindowAction(QVProfileWndAction::close);
}

// The flag marks a close that comes from the program, so eventFilter lets it through instead of
// turning it into another Cancel.
void QVDetailSettingsWndController::close() {
    closing_ = true;
    QVDetailWndController::close();
    closing_ = false;
}

bool QVDetailSettingsWndController::eventFilter(QObject* watched, QEvent* event) {
    // The close button asks as Cancel does; the window stays until the entry controller closes it.
    if (watched == window() && event->type() == QEvent::Close && !closing_) {
        // Both steps are needed: ignore refuses the close, and returning true keeps the event from
        // the window, whose default handling would accept it.
        event->ignore();
        cancelAction();
        return true;
    }
    return QVDetailWndController::eventFilter(watched, event);
}

// Registers a maker for each window under the class name of its base controller, so whoever opens
// a window needs only the base class. It has to run before the first of these windows is
// requested.
void installDetailWindows() {
    QVProfileWindowFactory::install(
        QString::fromLatin1(QVDetailWndController::staticMetaObject.className()),
        [](QObject* parent) { return new QVDetailSettingsWndController(parent); });
    QVProfileWindowFactory::install(
        QString::fromLatin1(QVDetailOtherWndController::staticMetaObject.className()),
        [](QObject* parent) { return new QVDetailOtherSettingsWndController(parent); });
    // The two option windows as windows of their own, opened from the settings form.
    QVProfileWindowFactory::install(
        QString::fromLatin1(FileFormatOptionWndController::staticMetaObject.className()),
        [](QObject* parent) {
            // The option sheet's controller is wrapped so that the same code can serve as a window
            // of its own.
            return new DetailOwnWindow<FileFormatOptionWndController>(new FileFormatOptionSheetController,
                                                                      parent);
        });
    QVProfileWindowFactory::install(
        QString::fromLatin1(NewFileFormatOptionWndController::staticMetaObject.className()),
        [](QObject* parent) {
            return new DetailOwnWindow<NewFileFormatOptionWndController>(
                new OfficeFormatOptionSheetController, parent);
        });
}

} // namespace qv::profiles
