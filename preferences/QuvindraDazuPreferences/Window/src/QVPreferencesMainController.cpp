/*
 * Turns window requests kept in the profile store into windows on screen. A request travels from
 * pickState to updateOnMain, which drops repeats, and on to handleRequest, which routes it by
 * action and window id to one handler. Afterwards storeNone puts an empty request in the store, so
 * that the same request can be made again later. The preferences window is made on first need, and
 * most windows over it are also made once, then hidden and reused. Answers from the daemon arrive
 * by the same path, as close or error requests carrying a result. The store holds the settings and
 * the request; this object keeps the windows, the last request and whether the data folder
 * changed.
 */
#include "qv/preferences/window/QVPreferencesMainController.h"

#include "../../Controller/src/PreferenceWindowParts.h"
#include "OcrPackages.h"
#include "ProfileWindowRefresh.h"
#include "qv/preferences/controller/QVOCRSettingViewController.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/window/HelperLauncher.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/preferences/window/QVBasicSettingViewController.h"
#include "qv/profiles/DeviceCodes.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QPointer>

// The model names of the vocabulary, whose header cannot sit beside the messages'.
namespace qv::profiles {
QString getDeviceName(QVDeviceType type);
} // namespace qv::profiles

namespace qv::preferences {

namespace {

// The OCR page's number.
constexpr int kOCRPage = 2;

// A missing key or a value of another type gives an empty map at that level, so a tree without the
// slice ends as an invalid QVariant, which updateOnMain turns away by its type.
QVariant requestOf(const QVariant& tree) {
    return tree.toMap()
        .value(QLatin1String(kPreferenceCommonKey))
        .toMap()
        .value(QLatin1String(PREFERENCESINFO_KEY_PREFERENCES_STATUS));
}

// The "id" of the slice's last opening with the daemon's settings; empty without one.
QString openingId() {
    const auto store = qv::profiles::ProfileStore::shared();
    const auto state = store ? store->currentState() : std::nullopt;
    if (!state) return QString();
    // No level needs its own check: a missing key yields an invalid QVariant, its map is empty,
    // and the string at the end is empty too.
    return state->value(QLatin1String(kPreferenceCommonKey))
        .toMap()
        .value(QLatin1String(PREFERENCESINFO_KEY_OPENFROMMENU))
        .toMap()
        .value(QStringLiteral("id"))
        .toString();
}

} // namespace

// The environment is kept as a function and not called here; preferencesController calls it when
// the window is first needed.
QVPreferencesMainController::QVPreferencesMainController(
    std::function<PreferencesWindowEnvironment()> environment, QObject* parent)
    : QVProfileBaseWindowController(parent), environment_(std::move(environment)) {
    // `done` is called on both paths, with the settings on success and with nullopt on failure, so
    // a caller can tell a failed read from an answer.
    loadSettings = [](SettingsDone done) {
        qv::profiles::QVTaskController::shared().XPCEnvsettingOpen(
            1, [done](const qv::profiles::EnvsettingOpenResult& r) { done(r.Common); },
            [done](const auto& e) {
                QVLOG_ERROR("the daemon's settings could not be read (%d)", e.code);
                done(std::nullopt);
            });
    };
    // The daemon learns that the preferences window has closed; its answer is not needed.
    onWindowClosed = [] {
        qv::profiles::QVTaskController::shared().XPCProfileWindowStatus(
            -3, 0, [](qint64) {},
            [](const auto& e) { QVLOG_ERROR("the preferences window state was not sent (%d)", e.code); });
    };
    startWizard = [](const QStringList& arguments) {
        if (!launchApp(qint64(QVPAppType::wizard), arguments, nullptr, false))
            QVLOG_ERROR("the set-up wizard could not be started");
    };
    // Comes last, so that the callbacks above are already set when the base class starts its work.
    windowDidLoad();
}

QVPreferencesMainController::~QVPreferencesMainController() {
    // The listener is taken off in the destructor's body, while the members that its updates use
    // still exist; they are destroyed after the body has run.
    removeReduxListener();
}

// Makes the controller on the first call and hands out the same one afterwards. An unset
// environment function would throw when called, so a default environment stands in for it. The
// handlers read `controller_` directly when they must not create the window.
QVPreferencesMainWindowController* QVPreferencesMainController::preferencesController() {
    if (!controller_)
        controller_ = std::make_unique<QVPreferencesMainWindowController>(
            environment_ ? environment_() : PreferencesWindowEnvironment{});
    return controller_.get();
}

// Gives null both before the window has been made and while it is hidden, and does not make it.
QWidget* QVPreferencesMainController::openWindow() const {
    return controller_ && controller_->window() && controller_->window()->isVisible() ? controller_->window()
                                                                                      : nullptr;
}

// Cuts the two states down to their requests, so updateOnMain receives a request and not the whole
// tree.
std::pair<QVariant, QVariant> QVPreferencesMainController::pickState(const QVariant& oldState,
                                                                     const QVariant& newState) {
    return {requestOf(oldState), requestOf(newState)};
}

// Takes only values that hold a PreWndActionParam; an invalid QVariant from a slice without a
// request stops at the first line.
void QVPreferencesMainController::updateOnMain(const QVariant& /*oldValue*/, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<PreWndActionParam>()) return;
    const auto request = newValue.value<PreWndActionParam>();
    // The same request again (whatever window it returns to) is the one already handled.
    if (last_ && *last_ == request) return;
    // Remembered before it is handled, because the handlers dispatch to the store and that may
    // lead back here while this call is still running. For example, an opening of page 2 is
    // stored, the empty request from storeNone then replaces it, and a second opening of page 2 no
    // longer equals `last_` and is handled.
    last_ = request;
    handleRequest(request);
}

// The order of the tests matters. Errors come first, so an error whose window id is none still
// reaches handleError; the next test would otherwise log it and drop it. The preferences window
// comes last, after the ids that have their own handlers.
void QVPreferencesMainController::handleRequest(const PreWndActionParam& request) {
    // The move and deletion windows answer their own errors; any other error is one alert, also
    // when it names no window (a failure after the last request was answered).
    if (request.action == PreWndAction::error && request.windowID != PreferenceState::folderChangingWindow &&
        request.windowID != PreferenceState::delRawDataWindow) {
        handleError(request);
        storeNone();
        return;
    }
    // The empty request from storeNone ends here. This branch must not call storeNone itself, or
    // each empty request would lead to another. A real action without a window is logged and goes
    // no further.
    if (request.action == PreWndAction::none || request.windowID == PreferenceState::none) {
        if (request.action != PreWndAction::none) QVLOG_ERROR("WindowCtroller init failed");
        return;
    }
    // Also receives this window's error requests, which the first test lets through. The same
    // holds for the raw data window below.
    if (request.windowID == PreferenceState::folderChangingWindow) {
        handleFolderChanging(request);
        storeNone();
        return;
    }
    if (request.windowID == PreferenceState::delRawDataWindow) {
        handleRawData(request);
        storeNone();
        return;
    }
    // From here down the handlers see no error requests, since those went to handleError; they
    // deal with open and close.
    if (request.windowID == PreferenceState::customCurrencyWindow) {
        handleCustomCurrency(request);
        storeNone();
        return;
    }
    if (request.windowID == PreferenceState::addOrRemoveAppWindow) {
        handleAddOrRemoveApp(request);
        storeNone();
        return;
    }
    if (request.windowID == PreferenceState::setAddOrRemoveAppWindow) {
        handleSetAddOrRemoveApp(request);
        storeNone();
        return;
    }
    if (request.windowID == PreferenceState::scannerDetailWindow) {
        handleScannerDetail(request);
        storeNone();
        return;
    }
    if (request.windowID == PreferenceState::autoPowerOffWindow) {
        handleAutoPowerOff(request);
        storeNone();
        return;
    }
    if (request.windowID == PreferenceState::consumeWindow) {
        handleConsume(request);
        storeNone();
        return;
    }
    if (request.windowID == PreferenceState::IPAddressWindow) {
        handleIPAddress(request);
        storeNone();
        return;
    }
    if (request.windowID == PreferenceState::deviceSelectionWindow) {
        handleDeviceSelection(request);
        storeNone();
        return;
    }
    if (request.windowID == PreferenceState::networkTimeSetWindow) {
        handleNetworkTime(request);
        storeNone();
        return;
    }
    if (request.windowID == PreferenceState::certificateEntryWindow) {
        handleCertificateEntry(request);
        storeNone();
        return;
    }
    if (request.windowID == PreferenceState::scanCheckAgainWindow) {
        handleScanCheckAgain(request);
        storeNone();
        return;
    }
    if (request.windowID != PreferenceState::preferenceWindow) {
        // The other windows belong to pages not built into this window yet.
        QVLOG_NOTICE("preferences window request for window %lld not handled",
                     static_cast<long long>(request.windowID));
        // Cleared like a handled request, so it does not stay in the slice and a later one for the
        // same window is noticed again.
        storeNone();
        return;
    }
    auto* controller = preferencesController();
    QMainWindow* window = controller->window();
    if (request.action == PreWndAction::open) {
        // Stays true until the close below sets it back.
        qv::profiles::ProfileStoreFlags::bPreOpen = true;
        // Cleared at each opening, so that send2Content, at the close, reports only a folder
        // change made since this opening.
        isRootChange = false;
        // An integer names the page; anything else means that no page was asked for. So 2 shows
        // page 2 and runs the package check, 1 shows page 1 without it, and an invalid value shows
        // page 0 with it.
        const bool ok = qv::plist::variantIsInteger(request.param);
        const int page = ok ? request.param.toInt() : 0;
        controller->showPrefrencesWindow(page);
        // The recognition packages are checked once the window is up, opened on its OCR page or
        // on none.
        if (!ok || page == kOCRPage) {
            // A queued call waits until control is back in the event loop, so the check runs after
            // the show() further down and its messages have a visible window to stand over.
            QPointer<QVPreferencesMainController> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self) self->doBasePakageCheck();
                },
                Qt::QueuedConnection);
        }
        // The installed recognition languages may have changed since the last opening.
        controller->ocrController->updateOCRPopButton();
        // An opening that asked the daemon has put its settings into the slice; the openers that
        // did not leave the window to ask.
        const QString opening = openingId();
        // The id tells a new answer from one left in the slice by an earlier opening. With "a" in
        // the slice and nothing remembered, the settings count as brought and "a" is kept; if the
        // next opening still finds "a", the settings are old and loadSettings asks for them.
        const bool broughtSettings = !opening.isEmpty() && opening != settingsOpening_;
        if (broughtSettings) settingsOpening_ = opening;
        if (!broughtSettings && loadSettings)
            loadSettings([](std::optional<qv::profiles::QVComSetting> common) {
                const auto store = qv::profiles::ProfileStore::shared();
                if (common && store)
                    store->dispatch(PreferencesMainActionCreator::updateCommonSetting(*common));
            });
        window->show();
        window->raise();
        window->activateWindow();
    } else if (request.action == PreWndAction::close) {
        // Hidden and not destroyed, so the next opening finds the same controller.
        window->hide();
        qv::profiles::ProfileStoreFlags::bPreOpen = false;
        controller->isFromResident = false;
        if (onWindowClosed) onWindowClosed();
        // Must run before the next opening, which clears the flag it reads.
        send2Content();
        // Closed to add a scanner: the set-up wizard takes over with the scanners on USB.
        if (request.param.typeId() == QMetaType::Bool && request.param.toBool() && startWizard)
            startWizard(wizardArgumentsForAdding());
    }
    // Reached after both opening and closing. The window calls above do not wait for the user, so
    // the slice is emptied while the window is still up.
    storeNone();
}

namespace {

// Reads the store anew at each call, so the result includes changes dispatched before it. Callers
// must deal with nullopt, which stands for a missing store or state.
std::optional<qv::profiles::QVComSetting> sliceCommon() {
    const auto store = qv::profiles::ProfileStore::shared();
    const auto state = store ? store->currentState() : std::nullopt;
    if (!state) return std::nullopt;
    return qv::profiles::comSettingFrom(state->value(QLatin1String(kPreferenceCommonKey))
                                            .toMap()
                                            .value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
}

// Shows the messages one after the other, each once the one before is answered; `last` gets the
// answer to the last.
void showInTurn(QPointer<QWidget> window, QList<qv::profiles::QVProfileError> messages,
                qv::profiles::QVProfileMessage::Callback last) {
    // An empty list ends here without calling `last`, so a caller cannot count on an answer for
    // it.
    if (messages.isEmpty()) return;
    // `messages` is this call's own copy, and the first is taken off before the lambda captures
    // the list, so the lambda holds just the rest. For A, B, C it shows A, then calls itself with
    // B and C, then with C, whose answer goes to `last`.
    const auto first = messages.takeFirst();
    qv::profiles::QVProfileMessage::showMessage(window, first, {},
                                                qv::profiles::QVProfileMessage::AlertStyle::Warning,
                                                [window, messages, last](int answer) {
                                                    // Tests the list left after this message: empty
                                                    // means that this answer was the last one.
                                                    if (messages.isEmpty()) {
                                                        if (last) last(answer);
                                                        return;
                                                    }
                                                    showInTurn(window, messages, last);
                                                });
}

} // namespace

// Looks up the installed recognition packages and tells of what is missing, after turning to the
// OCR page. There are three cases in order: no languages at all, a base package with some chosen
// languages missing, and no base package. If nothing is missing, the page stays as it was.
void QVPreferencesMainController::doBasePakageCheck() {
    using Setting = qv::profiles::QVProfileError::QVSettingErrorCode;
    if (!controller_) return;
    // The messages are answered later, when the window may have gone; a QPointer is null by then
    // instead of dangling.
    QPointer<QWidget> window(controller_->window());
    const auto message = [](Setting code) {
        qv::profiles::QVProfileError e;
        e.value = code;
        return e;
    };
    // Without settings in the slice the lookup uses default languages. That is enough for the
    // first test; the cases about missing languages need the real choice and are left out by the
    // return on `common` below.
    const auto common = sliceCommon();
    const OcrPackageState packages = ocrPackageState(common ? common->OCRLang : qv::profiles::QVOCRLang{});
    if (!packages.languages) {
        controller_->showPrefrencesWindow(kOCRPage);
        showInTurn(window, {message(Setting::englishPackageNotExist)}, {});
        return;
    }
    if (!common) return;
    const int missing = packages.missing;
    if (packages.basePackage) {
        if (!missing) return;
        controller_->showPrefrencesWindow(kOCRPage);
        // The settings are changed before the messages are shown, so the change does not depend on
        // how or when they are answered.
        checkOCRLangToAuto(missing);
        QList<qv::profiles::QVProfileError> messages;
        // `missing` has one bit for each language slot, and each set bit adds a message. A value
        // of 5 is 4 + 1, so two messages are shown one after the other.
        for (int bit : {1, 2, 4})
            if (missing & bit) messages << message(Setting::languagePackageError);
        showInTurn(window, messages, {});
        return;
    }
    controller_->showPrefrencesWindow(kOCRPage);
    // With the base package missing there is one message, whatever the number of missing
    // languages; a nonzero mask selects the text that covers both.
    if (missing) checkOCRLangToAuto(missing);
    // The first button of the base package's messages starts the online updater.
    showInTurn(window, {message(missing ? Setting::baseAndLanguagePackageError : Setting::basePackageError)},
               [](int answer) {
                   if (answer == qv::profiles::kAlertFirstButtonReturn)
                       qv::profiles::QVProfileMessage::launchOnlineUpdateApplication();
               });
}

// `type` is the bit mask of missing languages that doBasePakageCheck got from the package lookup.
// The new languages are sent to the store as a change of "OCRLang" and not written to the slice
// here. Without settings there is nothing to start from, so nothing is sent.
void QVPreferencesMainController::checkOCRLangToAuto(int type) {
    const auto common = sliceCommon();
    if (!common) return;
    const auto languages = withDefaultLanguages(common->OCRLang, type);
    dispatchPreferenceAction(PreferencesMainActionCreator::changeCommonData(
                                 QStringLiteral("OCRLang"), QVariant::fromValue(languages), 0),
                             "checkOCRLangToAuto(type:)");
}

// Collects what the store knows of the scanners for the wizard's command line. Values that are
// missing are passed as nullopt, so without a store the wizard is still started for adding, with
// neither the USB list nor the LCD status.
QStringList QVPreferencesMainController::wizardArgumentsForAdding() {
    const auto store = qv::profiles::ProfileStore::shared();
    const auto state = store ? store->currentState() : std::nullopt;
    const QVariantMap slice =
        state ? state->value(QLatin1String(kPreferenceCommonKey)).toMap() : QVariantMap();
    const QVariant usb = slice.value(QLatin1String(kUSBConnectDeviceKey));
    const QVariant lcd = slice.value(QLatin1String(kLCDStatusKey));
    // The USB value must be a list to be passed on, while the LCD status may be of any type as
    // long as it is valid.
    return wizardArguments(QStringLiteral("-add"),
                           usb.typeId() == QMetaType::QVariantList ? std::optional(usb.toList())
                                                                   : std::nullopt,
                           lcd.isValid() ? std::optional(lcd) : std::nullopt);
}

// Goes from the special cases to the general one: first a window waiting for a scanner's answer,
// then the address window, then an alert built from the error's code. A request without an error
// does nothing here.
void QVPreferencesMainController::handleError(const PreWndActionParam& request) {
    if (!request.error.isValid()) return;
    // An error that names the certificate window ends its wait before the isWaiting test below.
    // With the wait over, the error goes on to the alert that shows its own code.
    if (request.windowID == PreferenceState::certificateEntryWindow && certificate_)
        certificate_->endWaiting();
    // A scanner setting whose answer never came (the bus failed, or its bounded wait ended): the
    // window waiting for it closes its sheet and tells of the failure; the window stays for another try.
    QWidget* waiting = nullptr;
    // Looks at which window is waiting and not at the id in the request, since a failed bus call
    // may name no window. The certificate window is asked first, and one wait is ended per error.
    if (certificate_ && certificate_->isWaiting()) {
        certificate_->endWaiting();
        waiting = certificate_->dialog();
    } else if (networkTime_ && networkTime_->isWaiting()) {
        networkTime_->endWaiting();
        waiting = networkTime_->dialog();
    }
    if (waiting) {
        QVLOG_ERROR("the scanner's setting got no answer: the wait is given up");
        qv::profiles::QVProfileError e;
        // This message is fixed and shows no code. The return after it keeps the general alert
        // from following for the same failure.
        e.value = qv::profiles::QVProfileError::QVEnvErrorCode::userErr2;
        qv::profiles::QVProfileMessage::showMessage(waiting, e, {},
                                                    qv::profiles::QVProfileMessage::AlertStyle::Warning, {});
        return;
    }
    // There is no return in this branch: the alert below still follows if the error carries a
    // code.
    if (request.windowID == PreferenceState::IPAddressWindow && ipAddress_) {
        QVLOG_ERROR("the bus failed while the scanner's address was set: the connection is given up");
        ipAddress_->IPAddressDesign(false);
    }
    // Only a report with a code is shown; the window stays open.
    if (request.error.userType() != qMetaTypeId<qv::profiles::WndActionError>()) return;
    const auto error = request.error.value<qv::profiles::WndActionError>();
    // A scanner type outside the known values gives no type, and the text then uses a fixed model
    // name.
    const auto type = qv::profiles::fromRaw<qv::profiles::QVDeviceType>(getSelectScannerType());
    const QString model = type ? qv::profiles::getDeviceName(*type) : QStringLiteral("Quvindra Plover");
    const QVariantMap param = request.param.toMap();
    const QVariant close = param.value(QString::fromLatin1(qv::profiles::KeyErrorCloseWindow));
    // The window is closed only if the map holds a real bool that is true. A missing key, or a
    // parameter that is no map, leaves it open.
    const bool closes = close.typeId() == QMetaType::Bool && close.toBool();
    QPointer<QVPreferencesMainController> self(this);
    // Copied because `request` is a reference, and the alert's answer may come after the request
    // has gone.
    const PreferenceState window = request.windowID;
    qv::profiles::QVProfileMessage::showModalAlertMessage(
        qv::profiles::QVProfileMessage::errorText(error, model),
        qv::profiles::QVProfileMessage::AlertStyle::Warning, QString(),
        controller_ ? controller_->window() : nullptr, [self, closes, window](int) {
            // Runs once the alert is answered, so the window stays under its message until then.
            if (self && closes) self->closeWindowOf(window);
        });
}

// Hides the window named by an error that asked for closing. One that was not made yet counts as
// nothing to hide, and ids outside the switch, the preferences window among them, are left as they
// are. Hiding keeps the controller for the next opening.
void QVPreferencesMainController::closeWindowOf(PreferenceState window) {
    QWidget* shown = nullptr;
    switch (window) {
    case PreferenceState::customCurrencyWindow:
        shown = customCurrency_ ? customCurrency_->dialog() : nullptr;
        break;
    case PreferenceState::scannerDetailWindow:
        shown = scannerDetail_ ? scannerDetail_->dialog() : nullptr;
        break;
    case PreferenceState::autoPowerOffWindow:
        shown = autoPowerOff_ ? autoPowerOff_->dialog() : nullptr;
        break;
    case PreferenceState::consumeWindow:
        shown = consume_ ? consume_->dialog() : nullptr;
        break;
    case PreferenceState::IPAddressWindow:
        shown = ipAddress_ ? ipAddress_->dialog() : nullptr;
        break;
    case PreferenceState::deviceSelectionWindow:
        shown = deviceSelection_ ? deviceSelection_->dialog() : nullptr;
        break;
    case PreferenceState::certificateEntryWindow:
        shown = certificate_ ? certificate_->dialog() : nullptr;
        break;
    case PreferenceState::networkTimeSetWindow:
        shown = networkTime_ ? networkTime_->dialog() : nullptr;
        break;
    default:
        break;
    }
    if (shown) shown->hide();
}

void QVPreferencesMainController::handleCustomCurrency(const PreWndActionParam& request) {
    if (request.action == PreWndAction::open) {
        // Read from `controller_`, so a request for this window does not bring the preferences
        // window into being; without that window the opening is logged and refused.
        QWidget* preferences = controller_ ? controller_->window() : nullptr;
        if (!preferences) {
            QVLOG_ERROR("WindowCtroller init failed");
            return;
        }
        // Made once and kept: between showings it holds the saved code.
        if (!customCurrency_)
            customCurrency_ = std::make_unique<QVCustomCurrencyWindowController>(preferences);
        // Must come before open() at each showing, since the kept window still has its earlier
        // contents.
        customCurrency_->prepareShowWindow();
        customCurrency_->dialog()->open();
        return;
    }
    // A close before the first opening finds no controller and is passed over.
    if (request.action == PreWndAction::close && customCurrency_) customCurrency_->dialog()->hide();
}

void QVPreferencesMainController::handleAddOrRemoveApp(const PreWndActionParam& request) {
    if (request.action == PreWndAction::open) {
        // Over the preferences window, or on its own when a profile window asked for the list.
        if (!addOrRemoveApp_)
            addOrRemoveApp_ = std::make_unique<QVAddOrRemoveAppWindowController>(
                controller_ ? controller_->window() : nullptr);
        addOrRemoveApp_->prepareShowWindow();
        addOrRemoveApp_->dialog()->open();
        // The window may have no parent to keep it in front, so it is raised and activated
        // explicitly.
        addOrRemoveApp_->dialog()->raise();
        addOrRemoveApp_->dialog()->activateWindow();
        return;
    }
    if (request.action != PreWndAction::close || !addOrRemoveApp_) return;
    addOrRemoveApp_->dialog()->hide();
    // An integer on closing is the window mode whose profile window must reload its applications.
    // A close without one hides the list and refreshes nothing.
    if (qv::plist::variantIsInteger(request.param))
        updateDisplayObjectForUserAppSetting(request.param.toLongLong());
}

// Manages the window that adds or changes one application, over the list from
// handleAddOrRemoveApp. Its result returns to that list as the parameter of the close request.
void QVPreferencesMainController::handleSetAddOrRemoveApp(const PreWndActionParam& request) {
    if (request.action == PreWndAction::open) {
        if (!setAddOrRemoveApp_)
            setAddOrRemoveApp_ = std::make_unique<QVSetAddOrRemoveAppWindowController>(
                addOrRemoveApp_ ? addOrRemoveApp_->dialog() : nullptr);
        setAddOrRemoveApp_->prepareShowWindow();
        setAddOrRemoveApp_->dialog()->open();
        return;
    }
    if (request.action != PreWndAction::close || !setAddOrRemoveApp_) return;
    setAddOrRemoveApp_->dialog()->hide();
    // Without the list there is nothing to take the result or to come back to.
    if (!addOrRemoveApp_) return;
    // A close without an application object changes nothing in the list; the list just comes to
    // the front again.
    if (request.param.userType() == qMetaTypeId<qv::profiles::QVDisplayAppObject>())
        addOrRemoveApp_->setAddOrChangeCustomApp(request.param.value<qv::profiles::QVDisplayAppObject>());
    addOrRemoveApp_->dialog()->raise();
    addOrRemoveApp_->dialog()->activateWindow();
}

void QVPreferencesMainController::updateDisplayObjectForUserAppSetting(qint64 windowMode) {
    refreshProfileWindowApplications(windowMode);
}

void QVPreferencesMainController::handleScannerDetail(const PreWndActionParam& request) {
    if (request.action == PreWndAction::open) {
        QWidget* preferences = controller_ ? controller_->window() : nullptr;
        if (!preferences) {
            QVLOG_ERROR("WindowCtroller init failed");
            return;
        }
        // Made once and kept: between showings it holds the last details.
        if (!scannerDetail_) scannerDetail_ = std::make_unique<QVScannerDetailWndController>(preferences);
        // The parameter is handed over at each opening, so a kept window shows the scanner of this
        // request and not that of the last one.
        scannerDetail_->prepareShowWindow(request.param);
        scannerDetail_->dialog()->open();
        return;
    }
    if (request.action == PreWndAction::close && scannerDetail_) scannerDetail_->dialog()->hide();
}

// Follows the same course as handleScannerDetail, and so does handleConsume: it needs the
// preferences window, makes its own window once, fills it from the parameter before each showing
// and hides it on close.
void QVPreferencesMainController::handleAutoPowerOff(const PreWndActionParam& request) {
    if (request.action == PreWndAction::open) {
        QWidget* preferences = controller_ ? controller_->window() : nullptr;
        if (!preferences) {
            QVLOG_ERROR("WindowCtroller init failed");
            return;
        }
        if (!autoPowerOff_) autoPowerOff_ = std::make_unique<QVAutoPowerOffWindowController>(preferences);
        autoPowerOff_->prepareShowWindow(request.param);
        autoPowerOff_->dialog()->open();
        return;
    }
    if (request.action == PreWndAction::close && autoPowerOff_) autoPowerOff_->dialog()->hide();
}

void QVPreferencesMainController::handleConsume(const PreWndActionParam& request) {
    if (request.action == PreWndAction::open) {
        QWidget* preferences = controller_ ? controller_->window() : nullptr;
        if (!preferences) {
            QVLOG_ERROR("WindowCtroller init failed");
            return;
        }
        if (!consume_) consume_ = std::make_unique<QVConsumeInfoWindowController>(preferences);
        consume_->prepareShowWindow(request.param);
        consume_->dialog()->open();
        return;
    }
    if (request.action == PreWndAction::close && consume_) consume_->dialog()->hide();
}

void QVPreferencesMainController::handleIPAddress(const PreWndActionParam& request) {
    if (request.action == PreWndAction::open) {
        QWidget* preferences = controller_ ? controller_->window() : nullptr;
        if (!preferences) {
            QVLOG_ERROR("WindowCtroller init failed");
            return;
        }
        if (!ipAddress_) ipAddress_ = std::make_unique<QVIPAddressWindowController>(preferences);
        // As with the other kept windows, the parameter is applied before the window is shown.
        ipAddress_->prepareShowWindow(request.param);
        ipAddress_->dialog()->open();
        return;
    }
    if (request.action != PreWndAction::close || !ipAddress_) return;
    // The daemon's answer to the connection comes as a close with its result; the window's own close
    // carries none.
    if (request.error.isValid()) {
        // The return matters: an answer does not hide the window here but leaves the next step to
        // its controller. Only a close without an error goes on to the hide below.
        ipAddress_->connectionAnswered(request.error);
        return;
    }
    ipAddress_->dialog()->hide();
}

// Another window with the plain course: made once over the preferences window, prepared from the
// parameter, hidden on close.
void QVPreferencesMainController::handleDeviceSelection(const PreWndActionParam& request) {
    if (request.action == PreWndAction::open) {
        QWidget* preferences = controller_ ? controller_->window() : nullptr;
        if (!preferences) {
            QVLOG_ERROR("WindowCtroller init failed");
            return;
        }
        if (!deviceSelection_)
            deviceSelection_ = std::make_unique<QVDeviceSelectionWndController>(preferences);
        deviceSelection_->prepareShowWindow(request.param);
        deviceSelection_->dialog()->open();
        return;
    }
    if (request.action == PreWndAction::close && deviceSelection_) deviceSelection_->dialog()->hide();
}

void QVPreferencesMainController::handleScanCheckAgain(const PreWndActionParam& request) {
    if (request.action == PreWndAction::open) {
        // Over the address window that asked for the admission, else over the preferences.
        QWidget* over = controller_ ? controller_->window() : nullptr;
        if (ipAddress_ && ipAddress_->dialog()->isVisible()) over = ipAddress_->dialog();
        if (!over) {
            QVLOG_ERROR("WindowCtroller init failed");
            return;
        }
        // Unlike the other windows, this one can have different parents. It is kept while the
        // parent is the same, and made anew when, for example, it was last over the preferences
        // and now belongs over the address window.
        if (!scanCheckAgain_ || scanCheckAgain_->parentWidget() != over) {
            scanCheckAgain_ = std::make_unique<qv::profiles::scanwindow::QVScanCheckAgainWndController>(over);
            // Set again for each new window, since a new controller does not have it. It sends a
            // close request instead of hiding the window itself, so the closing comes back through
            // handleRequest to the last line of this method and the store is cleared on the way.
            scanCheckAgain_->closeFromPreferences = [] {
                PreWndActionParam close;
                close.windowID = PreferenceState::scanCheckAgainWindow;
                close.beforeWindowID = PreferenceState::IPAddressWindow;
                close.action = PreWndAction::close;
                close.modal = true;
                const auto store = qv::profiles::ProfileStore::shared();
                if (store) store->dispatch(PreferencesMainActionCreator::windowAction(close));
            };
        }
        scanCheckAgain_->prepareShowWindow(request.param);
        scanCheckAgain_->open();
        return;
    }
    if (request.action == PreWndAction::close && scanCheckAgain_) scanCheckAgain_->hide();
}

// Turns the daemon's number into a message and says whether the window closes after it. Code 20
// gives its own message and closes, 32 gives its own message without setting `closes`, and 7 falls
// to the default, which shows the general error with 7 as its argument.
QVPreferencesMainController::CertificateAnswer QVPreferencesMainController::certificateAnswer(qint64 code) {
    using Cert = qv::profiles::QVProfileError::QVCertRegisterErrorCode;
    CertificateAnswer answer;
    switch (code) {
    case 0:
    case -1:
    case -2:
    case -3:
    case 20:
    case 21:
    case 32:
        // The number is cast straight to the enum, so a code may join the list above only if the
        // enum has a value with that same number.
        answer.error.value = static_cast<Cert>(code);
        answer.closes = code == 0 || code == 20 || code == 21;
        break;
    default:
        answer.error.value = qv::profiles::QVProfileError::QVEnvErrorCode::CertRegisterError;
        answer.arguments << code;
        break;
    }
    return answer;
}

void QVPreferencesMainController::handleCertificateEntry(const PreWndActionParam& request) {
    if (request.action == PreWndAction::open) {
        QWidget* preferences = controller_ ? controller_->window() : nullptr;
        if (!preferences) {
            QVLOG_ERROR("WindowCtroller init failed");
            return;
        }
        if (!certificate_) certificate_ = std::make_unique<QVCertificateEntryWindowController>(preferences);
        certificate_->prepareShowWindow(request.param);
        certificate_->dialog()->open();
        return;
    }
    if (request.action != PreWndAction::close || !certificate_) return;
    // Two kinds of close arrive here and are told apart by the type of the error. The type must
    // really be Int or LongLong; a number held as text counts as no answer.
    const QVariant& error = request.error;
    const bool isInteger = error.typeId() == QMetaType::LongLong || error.typeId() == QMetaType::Int;
    // The window's own close carries no answer; the daemon's answer is an integer.
    if (!isInteger) {
        certificate_->endWaiting();
        certificate_->dialog()->hide();
        return;
    }
    // The waiting sheet goes first, so the message does not compete with it over the same dialog.
    certificate_->endWaiting();
    const CertificateAnswer answer = certificateAnswer(error.toLongLong());
    // The answer to the message can come after this controller has been destroyed, so the lambda
    // holds a QPointer and copies `closes`.
    QPointer<QVCertificateEntryWindowController> window(certificate_.get());
    const bool closes = answer.closes;
    // Success is told as well: code 0 shows its message, and the window is hidden once that is
    // answered.
    qv::profiles::QVProfileMessage::showMessage(certificate_->dialog(), answer.error, answer.arguments,
                                                qv::profiles::QVProfileMessage::AlertStyle::Warning,
                                                [window, closes](int) {
                                                    if (window && closes) window->dialog()->hide();
                                                });
}

// Chooses the message for a refused time setting; `harrier` makes a difference for code 5 alone.
// Codes 0 and 3 have no message because handleNetworkTime deals with them before it calls this,
// and nullopt tells it to show nothing.
std::optional<qv::profiles::QVProfileError> QVPreferencesMainController::networkTimeAnswer(qint64 code,
                                                                                           bool harrier) {
    using UI = qv::profiles::QVProfileError::QVUIErrorCode;
    qv::profiles::QVProfileError e;
    switch (code) {
    case 1:
        e.value = UI::scannerOccupyFailForNTP;
        return e;
    case 2:
        e.value = UI::scannerSetFailForNTP;
        return e;
    case 4:
        e.value = UI::scannerNotConnectForNTP;
        return e;
    case 5:
        e.value = harrier ? UI::scannerWifiConnectErrForNTPHARRIER : UI::scannerWifiConnectErrForNTP;
        return e;
    default:
        return std::nullopt;
    }
}

void QVPreferencesMainController::handleNetworkTime(const PreWndActionParam& request) {
    if (request.action == PreWndAction::open) {
        // Opened from a profile window the preferences window may not be up: the window then stands
        // on its own.
        QWidget* preferences = controller_ ? controller_->window() : nullptr;
        // Made once, so the parent present at the first opening, or none, stays for later ones.
        if (!networkTime_) networkTime_ = std::make_unique<QVNetworkTimeSettingWindowController>(preferences);
        networkTime_->prepareShowWindow(request.param);
        networkTime_->dialog()->open();
        return;
    }
    if (request.action != PreWndAction::close || !networkTime_) return;
    const QVariant& error = request.error;
    const bool isInteger = error.typeId() == QMetaType::LongLong || error.typeId() == QMetaType::Int;
    const auto closeWindow = [this] { networkTime_->dialog()->hide(); };
    // No integer means that the window was closed by hand and not by the daemon's answer.
    if (!isInteger) {
        // The add or edit window that opened this one waits for word of the outcome, so a cancel
        // is posted to it. Other openers set no "isFromAddEdit" and get no notice.
        if (request.param.typeId() == QMetaType::QVariantMap &&
            request.param.toMap().value(QStringLiteral("isFromAddEdit")).toBool())
            qv::NotificationCenter::defaultCenter().post(
                QStringLiteral("CloseNetworkTimeSetWindow"), nullptr,
                {{QStringLiteral("action"), QStringLiteral("doCancel")}});
        networkTime_->endWaiting();
        closeWindow();
        return;
    }
    // Ended for whatever code has come, before the cases below part, so that none of them leaves
    // the window waiting.
    networkTime_->endWaiting();
    const qint64 code = error.toLongLong();
    // Code 0 closes the window without a notice; code 3 also closes it, but first tells the
    // profile windows.
    if (code == 0) {
        closeWindow();
        return;
    }
    if (code == 3) {
        // The callback is optional, while the notification is posted in either case. Both go out
        // before the window is hidden.
        if (networkTimeSetForProfileWindows) networkTimeSetForProfileWindows();
        qv::NotificationCenter::defaultCenter().post(QStringLiteral("CloseNetworkTimeSetWindow"), nullptr,
                                                     {{QStringLiteral("action"), QStringLiteral("doOK")}});
        closeWindow();
        return;
    }
    // The remaining codes leave the window open, so another try is possible after the message.
    const auto message = networkTimeAnswer(code, getSelectScannerType() == 51);
    if (!message) return;
    qv::profiles::QVProfileMessage::showMessage(networkTime_->dialog(), *message, {},
                                                qv::profiles::QVProfileMessage::AlertStyle::Warning, {});
}

void QVPreferencesMainController::handleFolderChanging(const PreWndActionParam& request) {
    using Env = qv::profiles::QVProfileError::QVEnvErrorCode;
    using qv::profiles::QVProfileMessage;
    QWidget* preferences = controller_ ? controller_->window() : nullptr;
    if (request.action == PreWndAction::open) {
        if (!preferences) {
            QVLOG_ERROR("WindowCtroller init failed");
            return;
        }
        // Made anew at each opening, unlike most of the windows here, so nothing is carried over
        // from an earlier folder change.
        folderChanging_ = std::make_unique<QVFolderChangingWindowController>(preferences);
        folderChanging_->prepareShowWindow(request.param);
        folderChanging_->dialog()->open();
        return;
    }
    // Both a close and an error act on the window that is up, so without one there is nothing to
    // finish.
    if (!folderChanging_ || !folderChanging_->window()) {
        QVLOG_ERROR("WindowCtroller init failed");
        return;
    }
    QWidget* moveWindow = folderChanging_->window();
    if (request.action == PreWndAction::error) {
        if (!request.error.isValid()) return;
        // The bus failed during the change: the engine is asked to stop it.
        QVLOG_ERROR("the bus failed while the data folder changed: the change is cancelled");
        folderChanging_->cancelFolderChange();
        // Stays -1 if the error holds neither a WndActionError nor something that converts to a
        // number, so the alert has a number in its text in any case.
        qint64 code = -1;
        if (request.error.userType() == qMetaTypeId<qv::profiles::WndActionError>())
            code = request.error.value<qv::profiles::WndActionError>().code;
        else if (request.error.canConvert<qint64>())
            code = request.error.toLongLong();
        QVProfileMessage::showModalAlertMessage(
            qv::strings::localizedString("IDS_MSG_ERROR_COMMON").arg(code),
            QVProfileMessage::AlertStyle::Warning, QString(), moveWindow);
        // Returns without calling folderRootChangeIsSuccess, so the window stays up after this
        // alert.
        return;
    }
    if (request.action != PreWndAction::close) return;
    const QVariant& error = request.error;
    const bool isInteger = error.typeId() == QMetaType::LongLong || error.typeId() == QMetaType::Int;
    QPointer<QVPreferencesMainController> self(this);
    // Passed to the failure message and run when it is answered: only then is the window hidden
    // and the failure reported to the basic settings page.
    const auto failed = [self](int) {
        if (self) self->folderRootChangeIsSuccess(false);
    };
    // Code 15 is tested ahead of the other integers because it counts as a change that took place:
    // no message is shown and the success path is taken.
    if (isInteger && error.toLongLong() == 15) {
        QVLOG_ERROR("the data folder in the database and in the settings differ");
        folderRootChangeIsSuccess(true);
    } else if (isInteger) {
        const qint64 code = error.toLongLong();
        QVLOG_ERROR("moving the data to the new folder failed: %lld", static_cast<long long>(code));
        qv::profiles::QVProfileError e;
        QVariantList arguments;
        const bool moved = controller_->basicController && controller_->basicController->moveData != 0;
        // The codes that count as access problems are 3, 4 and 39 to 44. So 41 gets the access
        // message, while 12 gets the general one with 12 as its argument.
        const bool access = code == 3 || code == 4 || (code >= 39 && code <= 44);
        // A data move is looked at before the code, so with `moveData` set code 41 gives
        // folderChangingError and not the access message. The code itself goes into the text only
        // in the last case.
        if (moved)
            e.value = Env::folderChangingError;
        else if (access)
            e.value = Env::folderChangingError_NOTMOVE_NOAccess;
        else {
            e.value = Env::folderChangingError_NOTMOVE;
            arguments << code;
        }
        // A new folder-access help view goes with the messages about access.
        QWidget* link = nullptr;
        if (moved || access) {
            // The view of an earlier message is deleted first, so at most one exists at a time.
            delete accessHelpView_;
            accessHelpView_ = new QVAccessHelpView(moveWindow);
            accessHelpView_->hide();
            link = accessHelpView_;
        }
        QVProfileMessage::showMessage(moveWindow, e, arguments, QVProfileMessage::AlertStyle::Warning, failed,
                                      link);
    } else if (error.userType() == qMetaTypeId<qv::profiles::WndActionError>()) {
        const qint64 code = error.value<qv::profiles::WndActionError>().code;
        QPointer<QVPreferencesMainController> self(this);
        // A failure on the bus has no message of its own kind, so the common text with the code is
        // used. It ends like the other failures, once answered.
        QVProfileMessage::showModalAlertMessage(
            qv::strings::localizedString("IDS_MSG_ERROR_COMMON").arg(code),
            QVProfileMessage::AlertStyle::Warning, QString(), moveWindow, [self](int) {
                if (self) self->folderRootChangeIsSuccess(false);
            });
    } else {
        // Without an error the parameter tells whether the folder really changed: false closes the
        // window without marking a change, and a parameter that is no bool counts as a change.
        folderRootChangeIsSuccess(request.param.typeId() == QMetaType::Bool ? request.param.toBool() : true);
    }
}

// Opens the window that deletes raw data, or finishes it. However the deletion ended, the window
// is hidden: at once after success, and after the answer to the message if there was an error.
void QVPreferencesMainController::handleRawData(const PreWndActionParam& request) {
    using qv::profiles::QVProfileMessage;
    QWidget* preferences = controller_ ? controller_->window() : nullptr;
    if (request.action == PreWndAction::open) {
        if (!preferences) {
            QVLOG_ERROR("WindowCtroller init failed");
            return;
        }
        if (!delRawData_) delRawData_ = std::make_unique<QVDelRawDataWindowController>(preferences);
        delRawData_->prepareShowWindow();
        delRawData_->dialog()->open();
        return;
    }
    if (!delRawData_ || !delRawData_->window()) {
        QVLOG_ERROR("WindowCtroller init failed");
        return;
    }
    if (request.action == PreWndAction::error) {
        if (!request.error.isValid()) return;
        // Here too the waiting sheet goes before the alert is shown.
        delRawData_->closeWaitingSheet();
        // As in handleFolderChanging, -1 stands for an error that carries no number.
        qint64 code = -1;
        if (request.error.userType() == qMetaTypeId<qv::profiles::WndActionError>())
            code = request.error.value<qv::profiles::WndActionError>().code;
        else if (request.error.canConvert<qint64>())
            code = request.error.toLongLong();
        QPointer<QVPreferencesMainController> self(this);
        QVProfileMessage::showModalAlertMessage(
            qv::strings::localizedString("IDS_MSG_ERROR_COMMON").arg(code),
            QVProfileMessage::AlertStyle::Warning, QString(), preferences, [self](int) {
                if (self) self->closeRawDataWindow();
            });
        return;
    }
    if (request.action != PreWndAction::close) return;
    // The animation stops before any message about the deletion.
    delRawData_->closeWaitingSheet();
    const QVariant& error = request.error;
    // An integer is the daemon's own failure code; it is logged, and the message itself is fixed.
    // A WndActionError is a failure on the bus and shows its code in the common text.
    if (error.typeId() == QMetaType::LongLong || error.typeId() == QMetaType::Int) {
        QVLOG_ERROR("deleting the raw data failed: %lld", static_cast<long long>(error.toLongLong()));
        qv::profiles::QVProfileError e;
        e.value = qv::profiles::QVProfileError::QVEnvErrorCode::rawDataDelErr;
        QPointer<QVPreferencesMainController> self(this);
        QVProfileMessage::showMessage(delRawData_->window(), e, {}, QVProfileMessage::AlertStyle::Warning,
                                      [self](int) {
                                          if (self) self->closeRawDataWindow();
                                      });
    } else if (error.userType() == qMetaTypeId<qv::profiles::WndActionError>()) {
        const qint64 code = error.value<qv::profiles::WndActionError>().code;
        QVLOG_ERROR("deleting the raw data failed on the bus: %lld", static_cast<long long>(code));
        QPointer<QVPreferencesMainController> self(this);
        QVProfileMessage::showModalAlertMessage(
            qv::strings::localizedString("IDS_MSG_ERROR_COMMON").arg(code),
            QVProfileMessage::AlertStyle::Warning, QString(), preferences, [self](int) {
                if (self) self->closeRawDataWindow();
            });
    } else {
        // No error of either kind means that the deletion is done or the window was simply closed,
        // so there is nothing to tell.
        closeRawDataWindow();
    }
}

void QVPreferencesMainController::send2Content() {
    // The flag is set by folderRootChangeIsSuccess and cleared at the next opening, so closing the
    // preferences without a folder change costs no reload.
    if (!isRootChange) return;
    if (reloadMainWindowFolders)
        reloadMainWindowFolders();
    else
        QVLOG_NOTICE("the data folder changed; the main window reloads its folders when it next loads");
}

// Called from the message callbacks, possibly much later, so it checks again that the window is
// there.
void QVPreferencesMainController::closeRawDataWindow() {
    if (delRawData_ && delRawData_->window()) delRawData_->window()->hide();
}

void QVPreferencesMainController::folderRootChangeIsSuccess(bool isChanged) {
    // Only ever set here, not cleared: a failed second change must not hide that an earlier one in
    // the same showing succeeded. The opening of the preferences window resets it.
    if (isChanged) isRootChange = true;
    if (folderChanging_ && folderChanging_->window()) folderChanging_->window()->hide();
    // The basic settings page is told of failure as well as success, after the move window is
    // hidden.
    if (controller_ && controller_->basicController)
        controller_->basicController->rootChangeIsSuccess(isChanged);
}

// Dispatches a default request, which comes back through updateOnMain and replaces `last_`.
// Without this step a repeated request would equal the last one and be dropped, so a window closed
// by the user could not be opened again by the same request.
void QVPreferencesMainController::storeNone() {
    const auto store = qv::profiles::ProfileStore::shared();
    if (!store) return;
    PreWndActionParam none;
    store->dispatch(PreferencesMainActionCreator::windowAction(none));
}

} // namespace qv::preferences
