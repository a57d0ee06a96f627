// The windows the coordinator opens for the run: the multi-feed review of the scan's sheet list and
// the crop-mode selection after a multi-crop or book scan, with the host that answers them from
// the run.

#include "QVScanRun.h"

#include "Alerts.h"
#include "CropInfoPlist.h"
#include "ImageConfirmation.h"
#include "MultiFeedReview.h"
#include "QVErrorMessageWndController.h"
#include "QVMultiFeedWndController.h"
#include "QVScanController.h"
#include "QVScanCropModeSelectionWndController.h"
#include "QVUIController.h"
#include "ScanModels.h"
#include "ScanWindows.h"

#include "ConfigKeys.h"
#include "Contracts.h"
#include "QVMainConfig.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/device/QVDevCtl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>

namespace qv::resident::scan {

// The window type is named by two constants. The build stops if one is changed without the other.
static_assert(kImgConfirmWindowType == kWindowTypeImageConfirm);

namespace {

// The fields of one sheet of the scan controller's sheet list (a plain string is the face of an
// ordinary sheet).
constexpr char kSheetFace[] = "Face";
constexpr char kSheetBack[] = "Back";
constexpr char kSheetFiles[] = "Files";
constexpr char kSheetStatus[] = "Status";
constexpr char kSheetUnite[] = "Unite";
constexpr char kSheetFaceBlank[] = "FaceBlank";
constexpr char kSheetBackBlank[] = "BackBlank";
constexpr char kSheetPageCount[] = "PageCount";
// The profile's document setting that keeps the correction program out of the crop-mode choice.
constexpr char kEScanMode[] = "EScanMode";

// Missing keys give an ordinary sheet of one page with no blank sides. An entry that is neither a
// string nor a map reads as an empty map and ends with the same defaults.
MultiFeedSheet sheetOf(const QVariant& entry) {
    MultiFeedSheet sheet;
    if (entry.typeId() == QMetaType::QString) {
        sheet.face = entry.toString();
        return sheet;
    }
    const QVariantMap m = entry.toMap();
    sheet.face = m.value(QLatin1String(kSheetFace)).toString();
    sheet.back = m.value(QLatin1String(kSheetBack)).toString();
    sheet.files = m.value(QLatin1String(kSheetFiles)).toStringList();
    sheet.status = m.value(QLatin1String(kSheetStatus), kSheetOrdinary).toInt();
    sheet.unite = m.value(QLatin1String(kSheetUnite)).toBool();
    sheet.faceBlank = m.value(QLatin1String(kSheetFaceBlank)).toBool();
    sheet.backBlank = m.value(QLatin1String(kSheetBackBlank)).toBool();
    sheet.pageCount = m.value(QLatin1String(kSheetPageCount), 1).toInt();
    return sheet;
}

// The reverse of sheetOf, using the same keys; a field added to one must be added to the other.
// The result is a map even for a sheet that came in as a plain string, so readers of the list must
// accept both forms.
QVariant entryOf(const MultiFeedSheet& sheet) {
    return QVariantMap{
        {QLatin1String(kSheetFace), sheet.face},           {QLatin1String(kSheetBack), sheet.back},
        {QLatin1String(kSheetFiles), sheet.files},         {QLatin1String(kSheetStatus), sheet.status},
        {QLatin1String(kSheetUnite), sheet.unite},         {QLatin1String(kSheetFaceBlank), sheet.faceBlank},
        {QLatin1String(kSheetBackBlank), sheet.backBlank}, {QLatin1String(kSheetPageCount), sheet.pageCount}};
}

} // namespace

// The crop-mode selection's host. Its steps after Finish come from a thread of the run's own: the
// run's end steps run on the main thread.
class QVScanRun::CropHost final : public CropModeSelectionHost {
public:
    explicit CropHost(QVScanRun& run) : r(run) {}

    // The pages the server cut for a mode (multi-crop documents or book pages), sheet after sheet
    // as the crop information lists them: each page's preview, else its cut image.
    QStringList pagesOfMode(int mode) const override {
        // The crop information files are read again on each call, so the result follows what is on
        // disk. Any mode other than the book mode lists the multi-crop documents.
        QStringList pages;
        for (const QString& path : std::as_const(r.m_cropInfoPaths)) {
            const std::optional<CropInfoPlist> info = CropInfoPlist::read(path);
            // An unreadable file is skipped and the other files still count; the list can then be
            // shorter than what the server cut.
            if (!info) continue;
            for (const QVariant& v : mode == kCropModeBook ? info->bookImageInfo : info->cropImageInfo) {
                const QVariantMap page = v.toMap();
                const QString preview = page.value(QStringLiteral("Preview Image Path")).toString();
                pages << (preview.isEmpty() ? page.value(QStringLiteral("Crop Image Path")).toString()
                                            : preview);
            }
        }
        return pages;
    }
    // Counts the same list, so the number agrees with pagesOfMode, at the price of reading all the
    // files again.
    int pageCountOfMode(int mode) const override { return int(pagesOfMode(mode).size()); }
    // The window's frame in the daemon's main configuration (-1 when absent or unreadable).
    int mainConfigValue(const QString& key) const override {
        QVariant value;
        const std::optional<int> index = cropWindowKey(key);
        // Keys other than the window's four are refused before the configuration is asked.
        if (!index || !r.m_config || !r.m_config->readMainConfigValue(*index, &value) || !value.isValid())
            return -1;
        // toInt gives 0 for text that is not a number, which would pass for a real position. With
        // `ok` checked, a stored "abc" gives -1 while a stored "0" gives 0.
        bool ok = false;
        const int n = value.toInt(&ok);
        return ok ? n : -1;
    }
    void setMainConfigValue(const QString& key, int value) override {
        const std::optional<int> index = cropWindowKey(key);
        if (!index || !r.m_config || !r.m_config->saveMainConfigValue(*index, value))
            QVLOG_WARN("the crop-mode window's place could not be kept.");
    }
    int scannedSheetCount() const override { return int(r.m_uiScannedPaperCount.load()); }
    int eScanMode() const override {
        return r.m_ctl.m_dictScanSettings.value(QLatin1String(kEScanMode)).toInt();
    }
    QStringList cropInfoPlists() const override { return r.m_cropInfoPaths; }
    void setCropModeForQVCrop(int mode) override { r.m_ctl.m_iCropPaperType = mode; }
    void setPlistByModeForCrop(int value) override { r.m_cropSettings.iCropModeForPlist = value; }
    // The unsigned code is widened and not sign-extended: 0xFFFFFFFF is kept as 4294967295, not as
    // -1. setLastResultCode takes a value that is already 64 bits wide.
    void setLastResult(uint32_t code) override { r.m_lastQVReturn = int64_t(code); }
    // This step and the three after it are only queued: the caller goes on before they have run
    // and gets no result back.
    void postOcurError() override {
        onMain([](QVScanRun& run) { run.doScanError(); });
    }
    void sendCropInfoToQvhImgMonitor() override {
        onMain([](QVScanRun& run) { run.sendCropInfoToQvhImgMonitor(); });
    }
    void sendEndInfoToMonitor(bool cancelled) override {
        onMain([cancelled](QVScanRun& run) { run.sendEndInfoToMonitor(cancelled); });
    }
    void doWithScanCancel(bool needDelete, int32_t code) override {
        onMain([needDelete, code](QVScanRun& run) { run.doWithScanCancel(needDelete, code); });
    }
    void windowTypeChanged(int type) override {
        if (type != 0)
            r.m_ui.setWindowTypeWhenWindowOpen(type);
        else
            r.m_ui.setWindowTypeWhenWindowClose();
    }
    void openHelpPage(const QString& topic) override { LocateHelpPage(topic); }

    void launchOCRProcessAfterImgConfirm() override { r.launchOCRProcessAfterImgConfirm(); }
    // On the run's own thread, which the run joins before its hosts go.
    void runOffMainThread(std::function<void()> steps) override { r.runAfterConfirmation(std::move(steps)); }
    void setLastResultCode(int64_t code) override { r.m_lastQVReturn = code; }
    // The image-confirmation program, started as a child; its end goes on with the scan.
    bool launchImgConfirm(const QStringList& plists, const QString& confirmType) override {
        // The launcher answers 0 for success, which becomes true here.
        return m_confirm.launchImgConfirm(plists, confirmType) == 0;
    }
    QVImageConfirmation& confirmation() { return m_confirm; }

private:
    // Finds the configuration index for a key by building the key string of each of the window's
    // four values and comparing. No match gives nullopt, which keeps the window from reading or
    // writing other settings through this host.
    static std::optional<int> cropWindowKey(const QString& key) {
        for (int index : {qv::config::kMainCropModeWindowWidth, qv::config::kMainCropModeWindowHeight,
                          qv::config::kMainCropModeWindowX, qv::config::kMainCropModeWindowY})
            if (qv::config::QVMainConfig::createKeyString(index) == key) return index;
        return std::nullopt;
    }
    // Runs `step` on the main thread while the run lives.
    void onMain(std::function<void(QVScanRun&)> step) {
        // The weak pointer is tested when the step runs, not when it is queued, so a step still
        // waiting when the run ends is dropped. The raw pointer is used only after that test.
        std::weak_ptr<int> alive = r.m_alive;
        QVScanRun* run = &r;
        if (!mainQueueAsync([alive, run, step = std::move(step)] {
                if (alive.lock()) step(*run);
            }))
            QVLOG_ERROR("a step of the crop handling could not be queued.");
    }

    // Handed to the confirmation as a callback, so the language and open mode come from the run's
    // settings at the time it is called.
    QVImageConfirmation::Launch launchValues() const {
        const SettingsFileContext settings = r.settingsFileContext();
        QVImageConfirmation::Launch how;
        // A program path set in the hooks wins; otherwise the program is expected beside the
        // daemon's own executable.
        how.program = r.m_hooks.imgConfirmProgram.isEmpty()
                          ? QCoreApplication::applicationDirPath() + QStringLiteral("/QVImgConfirm")
                          : r.m_hooks.imgConfirmProgram;
        how.ocrLanguageId = settings.langId;
        how.ocrOpenMode = settings.ocrOpenMode;
        how.hasSSE2 = false; // the processor checks answer as on the platform without SSE2
        return how;
    }

    QVScanRun& r;
    // Declared after `r` because members are built in the order of declaration and these callbacks
    // reach the run through `r`.
    QVImageConfirmation m_confirm{*this, [this] { return launchValues(); },
                                  [this] { return r.getImageHandleMethodBySettings(); },
                                  [this] { return r.m_ui.openMultiCropModeSelectionWnd(); }};
};

// Answers the multi-feed review and owns the crop-mode host as well. The run makes it on first use
// and uses the same one from then on, so its state carries over between windows. The two windows
// are held by QPointer: if one is deleted elsewhere the pointer becomes null, and deleting null
// does nothing.
class QVScanRun::ReviewHost final : public MultiFeedWindowHost {
public:
    explicit ReviewHost(QVScanRun& run) : r(run), m_cropHost(run) {}
    CropHost& cropHost() { return m_cropHost; }
    // The windows hold pointers to this host and to m_cropHost. They are deleted in the
    // destructor's body, while both still exist; the members go only afterwards.
    ~ReviewHost() override {
        delete m_pMultiFeedWnd.data();
        delete m_pCropModeWnd.data();
    }

    // ---- the multi-feed review
    bool openMultiFeed(QVariantList& sheets) {
        // A window left from an earlier review goes before the state it was opened with is
        // replaced.
        delete m_pMultiFeedWnd.data();
        // Only the address is kept. The caller's list must live until closeMultiFeedWindow has
        // written the sheets back.
        m_sheetList = &sheets;
        m_state = MultiFeedScanState{};
        for (const QVariant& entry : sheets)
            m_state.sheets.push_back(sheetOf(entry));
        m_state.latestScanCount = int(m_state.sheets.size());
        // A negative page count would turn into a huge unsigned number, so it is raised to 0: -1
        // becomes 0 and not 4294967295.
        m_state.pageCount = uint32_t(std::max(0, r.m_ctl.m_uiScannedPageCount));
        m_state.scannedPaperCount = r.m_uiScannedPaperCount.load();
        m_state.thumbnail = r.m_lastThumbFront;
        m_state.imfrSaveImageError = r.m_ctl.m_nIMFRSaveImageError;
        m_state.nowScanType = int(r.m_nowScanType);
        m_pMultiFeedWnd = new QVMultiFeedWndController(this);
        const int64_t opened = m_pMultiFeedWnd->openWnd(0, m_state);
        if (opened != 0) QVLOG_WARN("open multi feed window failed (%lld).", static_cast<long long>(opened));
        return true;
    }
    QVMultiFeedWndController* multiFeedWindow() const { return m_pMultiFeedWnd; }

    bool isNeedOpenMultiFeedWindow() const override { return r.m_ui.m_bNeedOpenMultiFeedWindow; }
    void setNeedOpenMultiFeedWindow(bool on) override { r.m_ui.m_bNeedOpenMultiFeedWindow = on; }
    void setMultiFeedNeedDeleteFile(int value) override { m_multiFeedNeedDeleteFile = value; }
    // Without a configuration the answer is 0, and the setter below then does nothing.
    int multifeedDeleteScannedFile() const override {
        return r.m_config ? r.m_config->commonValue(qv::config::kComMultifeedDeleteScannedFile).toInt() : 0;
    }
    void setMultifeedDeleteScannedFile(int value) override {
        if (!r.m_config) return;
        // The choice is saved at once, so it does not depend on a later save of the configuration.
        r.m_config->setCommonValue(value, qv::config::kComMultifeedDeleteScannedFile);
        r.m_config->saveConfig();
    }
    bool isDeviceConnected() const override {
        const device::QVDevCtl* device = r.m_ctl.activeDevice();
        return device && device->DeviceOpened();
    }
    // There is no separate test for sleep: a device counts as awake when it is open.
    bool activeDeviceAwake() const override { return isDeviceConnected(); }
    bool hasPendingImageOrDBError() const override {
        return r.m_bIsNeedShowImageProcessError || r.m_bIsNeedShowDBRegistError;
    }
    void checkAndOpenImageOrDBErrorWindow() override { r.checkAndOpenImageOrDBErrorWindow(); }
    void addScannedPaperCount() override { ++r.m_uiScannedPaperCount; }
    // The scanner's own fed-sheet count restarts with the next batch it prepares (that of the
    // continued scan), and the run counts its sheets itself: nothing reads it before.
    void setDeviceFedSheetCount(int) override {}
    void openErrorWindowWhenSleepOrPowerOff() override {
        QVLOG_WARN("the scanner went to sleep or was switched off during the multi feed review.");
        r.doWithScanCancel(false, 0);
    }
    void continueScan() override { r.continueScan(); }
    void sendEndInfoToMonitor(bool cancelled) override { r.sendEndInfoToMonitor(cancelled); }
    void doWithScanCancel(bool needDelete, int32_t code) override { r.doWithScanCancel(needDelete, code); }
    void closeMultiFeedWindow() override {
        // The review edited the sheets and counters: they go back to the scan before the
        // coordinator reports what is left.
        if (m_sheetList) {
            // The caller's list is refilled in place from the review's copy, so sheets the review
            // removed are gone from it and the remaining ones keep the review's order.
            m_sheetList->clear();
            for (const MultiFeedSheet& sheet : m_state.sheets)
                m_sheetList->append(entryOf(sheet));
            // The address is dropped after use. A second close then leaves the list alone, which
            // may no longer exist by that time.
            m_sheetList = nullptr;
        }
        r.m_ctl.m_uiScannedPageCount = int(m_state.pageCount);
        r.m_uiScannedPaperCount = m_state.scannedPaperCount;
        r.m_ui.closeMultiFeedWindow();
    }
    void windowTypeChanged(int type) override {
        if (type != 0)
            r.m_ui.setWindowTypeWhenWindowOpen(type);
        else
            r.m_ui.setWindowTypeWhenWindowClose();
    }
    void updateMonitorStatus() override { r.m_ui.updateMonitorStatus(); }
    void openHelpPage(const QString& topic) override { LocateHelpPage(topic); }

    // ---- the crop-mode selection
    int64_t openCropMode() {
        // Each opening builds a new window. A nonzero code from loading it ends the attempt there;
        // otherwise the answer is that of openWnd.
        delete m_pCropModeWnd.data();
        m_pCropModeWnd = new QVScanCropModeSelectionWndController(&m_cropHost);
        const int64_t opened = m_pCropModeWnd->openWndNibFile();
        if (opened != 0) return opened;
        return m_pCropModeWnd->openWnd();
    }
    QVScanCropModeSelectionWndController* cropModeWindow() const { return m_pCropModeWnd; }

private:
    QVScanRun& r;
    CropHost m_cropHost;
    MultiFeedScanState m_state;
    QVariantList* m_sheetList = nullptr;
    int m_multiFeedNeedDeleteFile = 0;
    QPointer<QVMultiFeedWndController> m_pMultiFeedWnd;
    QPointer<QVScanCropModeSelectionWndController> m_pCropModeWnd;
};

// The sheets are copied into the review here and written back to `sheets` when the review closes,
// so the caller must keep the list alive until then.
bool QVScanRun::openMultiFeedWindow(QVariantList& sheets) {
    if (!m_reviewHost) m_reviewHost = std::make_shared<ReviewHost>(*this);
    return m_reviewHost->openMultiFeed(sheets);
}

// The answer holds a value on this path, including when opening fails; the caller has to look at
// the code itself.
std::optional<int64_t> QVScanRun::openCropModeSelectionWindow() {
    if (!m_reviewHost) m_reviewHost = std::make_shared<ReviewHost>(*this);
    return m_reviewHost->openCropMode();
}

// Creates the host when there is none, so setting a crop error or a modified status works before
// any window was opened.
QVImageConfirmation& QVScanRun::imageConfirmation() {
    if (!m_reviewHost) m_reviewHost = std::make_shared<ReviewHost>(*this);
    return m_reviewHost->cropHost().confirmation();
}

int QVScanRun::getImageHandleMethodBySettings() const {
    return imageHandleMethod(m_cropSettings.iPaperType);
}

// Unlike imageConfirmation, this does not create the host: a mere question about the process
// leaves the run unchanged, and 0 is the answer when nothing was set up.
qint64 QVScanRun::imageConfirmProcess() const {
    return m_reviewHost ? m_reviewHost->cropHost().confirmation().processId() : 0;
}

void QVScanRun::setCropErrorCode(int64_t code) {
    imageConfirmation().setCropErrorCode(code);
}

void QVScanRun::setCropModifiedStatus(int status) {
    imageConfirmation().setCropModifiedStatus(status);
}

// Decides by the paper type's handling method who handles the cut pages. Method 3 starts the
// confirmation program with type "2" and method 2 with type "1"; any other method leaves the
// choice to the crop-mode selection window.
void QVScanRun::openCropWnd() {
    const int method = getImageHandleMethodBySettings();
    closeProgressWindow();
    // The flag is cleared before the batch is ended, so a second call does not end it again.
    if (m_bDoBatchStarting) {
        m_bDoBatchStarting = false;
        if (isOverheadGroup(m_ctl.m_ucHardWareType)) endOverheadBatch();
    }
    // Set before the two ways part, so that it holds for the selection window and the confirmation
    // program alike.
    m_ctl.setCropWndOpenStatus(true);
    QString type;
    if (method == 3)
        type = QStringLiteral("2");
    else if (method == 2)
        type = QStringLiteral("1");
    if (type.isEmpty()) {
        m_ui.openMultiCropModeSelectionWnd();
        return;
    }
    // The selection window writes this same value through its host. It is set to 0 here because
    // this way goes past that window, and an earlier choice must not carry over.
    m_cropSettings.iCropModeForPlist = 0;
    if (imageConfirmation().launchImgConfirm(m_cropInfoPaths, type) != 0) {
        // The code is stored first, so that it is in place when the error handling runs.
        m_lastQVReturn = int64_t(kImgConfirmLaunchFailed);
        doScanError();
    }
}

// The flag is set even when no window is there to react. An open continue-scan window comes first
// and saves; otherwise the scan window's cancel button is clicked, which takes the same way as the
// user's own click and does nothing while the button is disabled.
void QVScanRun::doOspreyStopButtonClick() {
    m_bOspreyStopButtonClicked = true;
    if (m_pContinueScanMsgWnd && m_pContinueScanMsgWnd->isWindowOpenning())
        m_pContinueScanMsgWnd->saveAction();
    else if (m_pScanWnd && m_pScanWnd->isVisible() && m_pScanWnd->cancelButton())
        m_pScanWnd->cancelButton()->click();
}

// With no visible scan window the notice is dropped; it is not kept for a window opened later.
void QVScanRun::class1WaitStart() {
    if (m_pScanWnd && m_pScanWnd->isVisible()) m_pScanWnd->createAndSetNewScanPreviewForClass1();
}

// Null before the first review and also once the window was deleted, so callers must test it each
// time and not keep the pointer.
QVMultiFeedWndController* QVScanRun::multiFeedWindow() const {
    return m_reviewHost ? m_reviewHost->multiFeedWindow() : nullptr;
}

QVScanCropModeSelectionWndController* QVScanRun::cropModeSelectionWindow() const {
    return m_reviewHost ? m_reviewHost->cropModeWindow() : nullptr;
}

} // namespace qv::resident::scan
