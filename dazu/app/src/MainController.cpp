/*
 * Turns the command line into launch options and opens the windows they name. create() parses the
 * arguments and may refuse a controller; showWindows() then walks the option bits, and the main
 * window is made on first need through the installable hook, or as a stub. A window gets its menu
 * titles and is handed to onMainWindowCreated once per creation, so hooks and callback must be set
 * before the first show.
 */
#include "MainController.h"

#include "MainMenu.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/defaults/Defaults.h"

#include <QLabel>
#include <QMenuBar>

#include <cstdio>

namespace qv::dazu::app {

namespace {

// A decimal integer with an optional sign; nothing else.
std::optional<qint64> decimal(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // toLongLong skips surrounding blanks by itself, so the comparison with the trimmed text is
    // what turns " 5" away.
    if (!ok || text.trimmed() != text) return std::nullopt;
    return value;
}

} // namespace

std::optional<LaunchOptions> parseLaunchOptions(const QStringList& arguments) {
    LaunchOptions result;
    std::printf("init() %s %s\n", qPrintable(arguments.value(0)), qPrintable(arguments.mid(1).join(u' ')));
    const qsizetype show = arguments.indexOf(QStringLiteral("-showOptions"));
    if (show >= 0 && show + 1 < arguments.size()) {
        // Text that is no number counts as 1, the main window; only a real 0 refuses the
        // controller. Without a following value the defaults stay.
        const qint64 value = decimal(arguments[show + 1]).value_or(1);
        if (value == 0) return std::nullopt;
        result.options = value;
        if (value == cloudDocument) result.cloudDefaultsWritten = true;
        if (show + 2 < arguments.size()) {
            const QString parameter = arguments[show + 2];
            // The whole value is compared, not its bits: "-showOptions 16 abc" sets folderId to
            // "abc", while a combination such as 17 leaves the parameter unread.
            switch (value) {
            case scanWindow:
                if (parameter == QLatin1String("notOnlineUpdate"))
                    result.isOnlineUpdate = false;
                else if (parameter == QLatin1String("addfromResident"))
                    result.isNewProfileAdd = true;
                break;
            case recentScan:
                result.recentlyScanPlsitPath = parameter;
                break;
            case specifiedFolder:
                result.folderId = parameter;
                break;
            case cloudDocument:
                result.selCloudDocID = parameter;
                break;
            default:
                break;
            }
        }
    }
    const qsizetype mode = arguments.indexOf(QStringLiteral("-launchMode"));
    if (mode >= 0 && mode + 1 < arguments.size())
        if (const auto value = decimal(arguments[mode + 1])) result.launchMode = static_cast<int>(*value);
    return result;
}

MainWindowStub::MainWindowStub(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("QVHMainWnd"));
    // The shared helpers find the main window by its controller.
    setProperty(kWindowControllerProperty, QLatin1String(kMainWindowController));
    setWindowTitle(localizedString(QStringLiteral("IDS_Default_Window_Name")));
    // The items are built without text; ensureMainWindow() titles them afterwards.
    buildMainMenu(menuBar());
    setCentralWidget(new QLabel(this));
    resize(960, 640);
}

std::unique_ptr<MainController> MainController::create(const QStringList& arguments) {
    auto options = parseLaunchOptions(arguments);
    if (!options) return nullptr;
    if (options->cloudDefaultsWritten) {
        auto* defaults = qv::Defaults::standard();
        defaults->setValue(QStringLiteral("isQcloud"), true);
        defaults->setValue(QStringLiteral("SelectedCloudItemType"), 7);
    }
    return std::make_unique<MainController>(*options);
}

MainController::MainController(LaunchOptions options)
    : isNewProfileAdd(options.isNewProfileAdd), options_(std::move(options)) {}

MainController::~MainController() {
    // The QPointer is null if the window was already destroyed elsewhere, so nothing is deleted
    // twice.
    delete mainWC_;
}

MainWindowHooks& mainWindowHooks() {
    static MainWindowHooks hooks;
    return hooks;
}

QMainWindow* MainController::ensureMainWindow() {
    // The pointer also clears when the window is destroyed, so a later call builds a new one and
    // repeats the steps below.
    if (!mainWC_) {
        const auto& make = mainWindowHooks().make;
        mainWC_ = make ? make() : new MainWindowStub;
        mainMenuTitleLanguageUpdate(mainWC_->menuBar(), menuMode);
        // Runs after mainWC_ is set and the menu is titled, so the callback can already use both.
        if (onMainWindowCreated) onMainWindowCreated(mainWC_);
    }
    return mainWC_;
}

void MainController::showMainWindow() {
    QMainWindow* window = ensureMainWindow();
    window->show();
    window->raise();
    window->activateWindow();
}

void MainController::showWindows() {
    const qint64 o = options_.options;
    if (mainWC_) mainMenuTitleLanguageUpdate(mainWC_->menuBar(), menuMode);
    // The windows other than the main one belong to their own programs' parts; what they would open
    // is kept in the log.
    static const std::pair<qint64, const char*> steps[] = {
        {mainWindow, "mainWindow"},
        {scanWindow, "scanWindow"},
        {preferences, "preferences"},
        {editProfile, "editProfile"},
        {editProfileFromMenu, "editProfileFromMenu"},
        {addProfileFromMenu, "addProfileFromMenu"},
        {preferencesFromMenu, "preferencesFromMenu"},
        {preferencesFromResident, "preferencesFromResident"},
        {deferredPreferences, "deferredPreferences"},
        {recentScan, "recentScan"},
        {cloudDocument, "cloudDocument"},
        {specifiedFolder, "specifiedFolder"},
    };
    // Steps follow the table's order, not the bit values: 0x24 logs preferences before
    // editProfile. With 0x9 the main window is shown twice, the second time only raising the
    // existing one.
    for (const auto& [bit, name] : steps) {
        if (!(o & bit)) continue;
        log_ << QString::fromLatin1(name);
        if (bit == mainWindow || bit == recentScan || bit == cloudDocument || bit == specifiedFolder)
            showMainWindow();
    }
}

} // namespace qv::dazu::app
