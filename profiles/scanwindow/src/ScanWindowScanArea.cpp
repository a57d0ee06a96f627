// The scan window's ordinary scan area, its setting panel and the window's frames.

#include "qv/profiles/scanwindow/QVScanViewWindowController.h"

#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/scanwindow/QVScanAreaView.h"
#include "qv/profiles/scanwindow/QVScanAreaViewForTamarack.h"
#include "qv/profiles/scanwindow/QVScanFooterAreaView.h"
#include "qv/profiles/scanwindow/QVScanSettingPanel.h"
#include "qv/profiles/scanwindow/ScanViewReducer.h"
#include "qv/profiles/scanwindow/TamarackRules.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"

namespace qv::profiles {

using namespace scanwindow;

namespace {

// buildTamarackArea() fixes its area at the same 630, so the two values have to change together.
constexpr int kWindowWidth = 630;

void dispatchLogged(const qv::redux::ActionPtr& action, const char* operation) {
    ProfileStore::dispatchLogged(action, QLatin1String(operation));
}

// Places `w` at a frame given from its parent's bottom-left corner.
void place(QWidget* w, const QRectF& frame) {
    // Qt measures y downwards from the top, so the frame is flipped: in a parent 400 high, a frame
    // at y 20 with height 60 gets its top at 320. The parent's current height is used, so a parent
    // must have its final size before its children are placed.
    const double height = w->parentWidget() ? w->parentWidget()->height() : 0;
    w->setGeometry(QRectF(frame.x(), height - frame.y() - frame.height(), frame.width(), frame.height())
                       .toAlignedRect());
}

} // namespace

// The callbacks capture this, so the area and the panel must not fire them once the controller is
// gone. scanArea_ and stdArea_ point to the same widget, which is how showTamarackScanView() comes
// to change its visibility too.
void QVScanViewWindowController::buildStandardArea(QWidget* main) {
    stdArea_ = new QVScanAreaView(main);
    scanArea_ = stdArea_;
    btnScan_ = stdArea_->btnScan();
    stdArea_->scanAction = [this] { doScan(); };
    stdArea_->openSetting = [this](QVScanSettingBtn* b) { openScanSetting(b); };
    stdArea_->showAlert = [this] {
        hookCalls << QStringLiteral("showSettingMessage");
        showSettingMessage(stdArea_->btnAlert()->isLocalProfile(), false);
    };
    // A copy is dispatched, so later edits in the area do not reach into the dispatched object.
    // Null data returns before leave is looked at, so the view then stays as it is.
    stdArea_->saveDisplayObject = [this](const QSharedPointer<QVDisplayObject>& data, bool leave) {
        if (!data) return;
        dispatchLogged(
            makeScanViewAction(ScanViewActionTypes::saveDisplayObject, QVariant::fromValue(data->copy())),
            "saveDisplayObject");
        if (leave) showCurrenMainView(ScanViewID::scan);
    };
    disableScan_ = new QVDisableScanButton(main);
    disableScan_->hide();
    settingPanel_ = new QVScanSettingPanel(main);
    settingPanel_->hide();
    docTypes_ = settingPanel_->docTypeTabs();
    settingPanel_->closeCallBack = [this] { unSaveCloseSetting(); };
    settingPanel_->saveCallBack = [this] { saveScanSetting(); };
    settingPanel_->optionCallBack = [this](qint64 control, qint64 value) {
        saveScanSettingOption(control, value);
    };
    settingPanel_->changeDocTypeCallBack = [this](int segment) { changeDocType(segment); };
    settingPanel_->changeForHawthornCallBack = [this](int segment) { changeForHawthorn(segment); };
}

// This may hand back the slice's own object, so a caller has to copy it before anything edits it.
// With no profile selected the result is null.
QSharedPointer<QVDisplayObject>
QVScanViewWindowController::shownDisplayObject(const ScanViewState& state, const QVDevice& scanner) const {
    const auto index = selectedIndex();
    if (!index) return {};
    const QVProfile& p = selectDeviceProfiles[*index];
    QSharedPointer<QVDisplayObject> shown = state.displayObject;
    // The profile the user picked, until the slice follows it.
    const bool same = shown && shown->ProfileID && shown->ProfileID->strValue == p.ProfileID;
    if (!same)
        shown = NSProfileMethods::shared().profileST2DisplayObject(scanner.DeviceType, p, false, false);
    return shown;
}

// At most one of the three areas ends up visible: a reserved profile shows the disabled button in
// place of either scan area, and the open setting panel hides the ordinary area and that button.
void QVScanViewWindowController::showStandardScanView(const ScanViewState& state, const QVDevice* scanner) {
    if (!stdArea_) return;
    const bool tamarack = scanner && isTamarack(scanner->DeviceType);
    const auto profile = selectedProfile();
    const auto tree = ProfileStore::shared() ? ProfileStore::shared()->currentState() : std::nullopt;
    const bool reserved = profile && tree && QVProfileCommon::isReserveProfile(*tree, profile->ApplicationID);
    stdArea_->setVisible(!tamarack && !reserved && currentViewID != ScanViewID::scanSetting);
    if (tamarack_) tamarack_->setVisible(tamarack && !reserved);
    disableScan_->setVisible(reserved && currentViewID != ScanViewID::scanSetting);
    disableScan_->devState = deviceStateOrig;
    if (scanner) disableScan_->selectDevice = *scanner;
    disableScan_->setProfile(profile);
    disableScan_->setIsShowAlterInfo(showUserInfo);
    if (!scanner || tamarack) {
        layoutWindowFrames();
        return;
    }
    stdArea_->setSelectDevice(*scanner);
    stdArea_->nHawthornStyle = state.nHawthornType;
    stdArea_->nAutoDocType = state.nDocType;
    const auto shown = shownDisplayObject(state, *scanner);
    // The area works on its own copy: the slice's object stays as the store has it.
    stdArea_->setData(shown ? shown->copy() : QSharedPointer<QVDisplayObject>());
    QVScanBtn* scan = stdArea_->btnScan();
    scan->devState = deviceState;
    scan->setProfile(profile);
    scan->setIsShowAlterInfo(showUserInfo);
    scan->setIsCloudMode(scanMode == qv::profiles::ScanMode::CloudMode);
    applyAreasEnabled();
    // The panel follows the state too.
    settingPanel_->deviceType = scanner->DeviceType;
    settingPanel_->nHawthornStyle = state.nHawthornType;
    settingPanel_->nAutoDocType = state.nDocType;
    // Read after setData(), so that the panel gets the document type of the area's new copy and
    // not of the previous data.
    settingPanel_->docType = stdArea_->data() ? stdArea_->data()->DocType : ControlPtr();
    if (currentViewID == ScanViewID::scanSetting)
        settingPanel_->refill(stdArea_->getScanSettingButtonByID(settingPanel_->currentViewID()));
    layoutWindowFrames();
}

// The snapshot in displayObject is what unSaveCloseSetting() sends back to the slice, so it is
// taken before the panel opens and an option can change. Without data it is null, and closing then
// restores nothing.
void QVScanViewWindowController::openScanSetting(QVScanSettingBtn* button) {
    if (!stdArea_ || !settingPanel_) return;
    displayObject = stdArea_->data() ? stdArea_->data()->copy() : QSharedPointer<QVDisplayObject>();
    settingPanel_->btnSave()->hide();
    showCurrenMainView(ScanViewID::scanSetting);
    if (button) settingPanel_->showDetail(button);
}

// The change is handed to the scan area, because saveScanSetting() later stores what
// stdArea_->data() holds.
void QVScanViewWindowController::saveScanSettingOption(qint64 control, qint64 value) {
    if (!stdArea_ || !settingPanel_) return;
    stdArea_->saveDetail(control, value, settingPanel_->isShowValue());
}

void QVScanViewWindowController::saveScanSetting() {
    // The shown settings become the profile's: the daemon stores them and keeps the profile as the
    // scanner's current one.
    if (stdArea_ && stdArea_->data()) {
        // storeTamarackChange() takes its input from newDisPlayObject and serves the ordinary area
        // as well, so this member has to be set before the call.
        newDisPlayObject = stdArea_->data()->copy();
        storeTamarackChange();
    }
    showCurrenMainView(ScanViewID::scan);
}

void QVScanViewWindowController::unSaveCloseSetting() {
    if (displayObject)
        dispatchLogged(
            makeScanViewAction(ScanViewActionTypes::saveDisplayObject, QVariant::fromValue(displayObject)),
            "unSaveCloseSetting");
    showCurrenMainView(ScanViewID::scan);
}

// currentViewID has to change first, because showStandardScanView() reads it to decide what is
// visible. Asking for the view already shown does nothing.
void QVScanViewWindowController::showCurrenMainView(ScanViewID viewID) {
    if (currentViewID == viewID) return;
    currentViewID = viewID;
    const bool setting = viewID == ScanViewID::scanSetting;
    const auto scanner = selectedScanner();
    const bool tamarack = scanner && isTamarack(scanner->DeviceType);
    if (settingPanel_) {
        settingPanel_->setVisible(setting && !tamarack);
        if (setting)
            settingPanel_->raise();
        else
            settingPanel_->closeDetail();
    }
    if (area_) area_->setVisible(!setting);
    if (scrollBar_) scrollBar_->setVisible(!setting);
    // The order matters: showTamarackScanView() makes the ordinary area visible for any other
    // scanner, and showStandardScanView() then hides it again for the setting panel or a reserved
    // profile.
    if (shown_) {
        showTamarackScanView(*shown_, scanner ? &*scanner : nullptr);
        showStandardScanView(*shown_, scanner ? &*scanner : nullptr);
    } else if (stdArea_) {
        stdArea_->setVisible(!setting && !tamarack);
    }
    if (setting && settingPanel_) settingPanel_->setFocus();
}

// Segment 0 is style 1, or style 2 in a right-to-left layout. Segment 2 would give 3 or 0, and
// both are turned away.
void QVScanViewWindowController::changeForHawthorn(int segment) {
    // A segment past the two styles changes nothing.
    const qint64 style = hawthornStyleForSegment(segment, isArabicY());
    if (style != 1 && style != 2) return;
    dispatchLogged(
        makeScanViewAction(ScanViewActionTypes::setHawthornType, QVariant::fromValue(QVHawthornStyle(style))),
        "changeForHawthorn");
}

// The frames depend on the model, the document type and the switch, so a change to one of them
// needs a new pass. Without a scanner the model is 0, and without Tamarack data the document type
// is 1.
void QVScanViewWindowController::layoutWindowFrames() {
    QWidget* w = window();
    if (!w || !mainView_) return;
    const auto scanner = selectedScanner();
    const qint64 type = scanner ? scanner->DeviceType : 0;
    qint64 docType = 1;
    if (tamarack_ && tamarack_->data() && tamarack_->data()->DocType)
        docType = tamarack_->data()->DocType->value;
    const qint64 nSwitch = tamarack_ ? tamarack_->nSwitch() : 0;
    // The window keeps its top edge; keepOnScreen() moves it back inside the screen when it grows.
    const QRectF now(0, 0, kWindowWidth, w->height());
    const ScanWindowFrames f = scanWindowFrames(type, docType, nSwitch, now, 0);
    // The window's frame includes the title bar's 22 points, which the window system draws here.
    const QSize content(int(f.content.width()), int(f.content.height()));
    // The window is resized before place() runs, since the frames are flipped against the parent's
    // height.
    if (w->size() != content) w->setFixedSize(content);
    place(footer_, f.footer);
    place(mainView_, f.main);
    place(scannerArea_, f.scanner);
    place(area_, f.profileList);
    // Only y is reset; x keeps the strip's horizontal position.
    collection_->collectionView()->move(collection_->collectionView()->x(), 0);
    place(scrollBar_, f.scrollBar);
    // All three areas get the same frame, hidden ones too, so they can replace one another without
    // moving.
    for (QWidget* a : {static_cast<QWidget*>(stdArea_), static_cast<QWidget*>(disableScan_),
                       static_cast<QWidget*>(tamarack_)})
        if (a) place(a, f.area);
    // These two take their sizes from mainView_ and stdArea_, so they come after both have been
    // placed.
    if (settingPanel_) settingPanel_->setGeometry(mainView_->rect());
    if (connectView_ && stdArea_) connectView_->setGeometry(stdArea_->rect());
    // The bar is raised first so that an open panel still covers it.
    scrollBar_->raise();
    if (settingPanel_ && settingPanel_->isVisible()) settingPanel_->raise();
}

} // namespace qv::profiles
