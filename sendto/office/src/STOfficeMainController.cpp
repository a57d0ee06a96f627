/*
 * Drives one run of the program, from the export list on disk to the end of the process.
 * readPlistInfo has to succeed first; openMainWindow then checks the packages, writes a settings
 * copy into a temporary folder, shows the progress window and reaches exportFileAsync directly or
 * through the output-name dialog. The conversion runs on its own thread, which calls back through
 * handlers: password and open requests block it until the main thread answers, and didFinish hands
 * the result back to the main queue. In launch mode 6 the end is agreed with the engine by
 * notifications; otherwise closeWindow removes the temporary folder and quits.
 */
#include "STOfficeMainController.h"

#include "STOfficeHelpers.h"
#include "STOfficeWindows.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/workspace/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QUuid>

#include <future>
#include <thread>

namespace qv::office {

namespace {

// The output-name dialog: on the user's name it builds the export list and asks before documents
// with those names are replaced; its own overwrite question is never shown.
class OfficeSavePanel : public QFileDialog {
public:
    explicit OfficeSavePanel(QWidget* parent) : QFileDialog(parent) {}
    std::function<bool()> confirm; // false keeps the dialog open
    // Saving ends up here. While confirm returns false the base accept is not reached, so the
    // dialog stays open and finished is not emitted.
    void accept() override {
        if (!confirm || confirm()) QFileDialog::accept();
    }
    // Skips confirm. The overwrite alert uses it once the user has agreed; going through accept()
    // would ask the same question again.
    void acceptConfirmed() { QFileDialog::accept(); }
};

// The one conversion thread. It must be joined before it is assigned again or destroyed, because
// std::thread ends the process when a joinable thread is overwritten or destructed.
std::thread g_conversion;

void centre(QWidget* w) {
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

} // namespace

// context_ is the receiver of the Qt connections made here. It is declared after the window
// controllers and so destroyed before them, which drops those connections before the windows go.
STOfficeMainController::STOfficeMainController() : context_(std::make_unique<QObject>()) {}

// Observers are removed first so that no new notification is delivered to this object. The join
// comes before the members are destroyed, since the conversion's handlers hold this object and the
// raw window pointer.
STOfficeMainController::~STOfficeMainController() {
    *alive_ = false;
    for (const quint64 token : observers_)
        qv::notify::removeObserver(token);
    if (g_conversion.joinable()) g_conversion.join();
}

// Gives an empty map when the entry is missing or is not a dictionary.
QVariantMap STOfficeMainController::settings() const {
    return dictPlistInfo_.value("Quvindra Settings").toMap();
}

// A setting of the build as an integer; none when missing or not a number (a wrong type reads as absent).
std::optional<int> STOfficeMainController::intSetting(const char* name) const {
    const QVariantMap s = settings();
    const QVariant v = s.value(settingKey(name));
    if (!s.contains(settingKey(name)) || !qv::plist::variantIsNumber(v)) return std::nullopt;
    // A number that cannot be expressed as an integer reads as 0, not as absent.
    return int(qv::plist::variantAsInteger(v).value_or(0));
}

// Nothing is stored until the content has proved to be a dictionary, so a failed read leaves the
// earlier list and path in place. The path is kept because openMainWindow reuses its file name for
// the settings copy.
bool STOfficeMainController::readPlistInfo(const QString& path) {
    if (path.isEmpty()) {
        QVLOG_ERROR("PlistPath is nil.");
        return false;
    }
    if (!QFileInfo(path).isFile()) {
        QVLOG_ERROR("Plist is not exist.");
        return false;
    }
    const QVariant content = qv::plist::readPlist(path);
    if (content.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("Plist read failed.");
        return false;
    }
    dictPlistInfo_ = content.toMap();
    const QVariant s = dictPlistInfo_.value("Quvindra Settings");
    // Missing, empty or wrongly typed settings are replaced by the defaults in memory; the file
    // itself is not rewritten.
    if (s.typeId() != QMetaType::QVariantMap || s.toMap().isEmpty()) resetPlistInfo();
    strPlistPath_ = path;
    return true;
}

void STOfficeMainController::resetPlistInfo() {
    dictPlistInfo_.insert("Quvindra Settings", defaultSettings(getDefaultLagOCR()));
}

// Writes only the settings dictionary, not the whole export list, to the file whose path is later
// handed to the wrapper. openMainWindow has to set that path first; until then this returns false.
bool STOfficeMainController::saveSettingInfoForRAVODA() {
    if (strSettingPathForOCR_.isEmpty() || !dictPlistInfo_.contains("Quvindra Settings")) return false;
    return qv::plist::writePlist(strSettingPathForOCR_, settings(), qv::plist::Format::Xml);
}

// Only composes the path; the caller creates the folder. The fresh UUID gives each run a folder of
// its own, which matters because closeWindow deletes it with everything in it.
QString STOfficeMainController::getTempFolderPath() {
    return QString::fromStdString(qv::paths::runtimeDir()) + u'/' + QLatin1String(build().folderWord) + u'/' +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool STOfficeMainController::doOCRPackageCheck() {
    if (!dictPlistInfo_.contains("Quvindra Settings")) {
        QVLOG_ERROR("Quvindra Settings is nil.");
        return false;
    }
    const auto language = intSetting("OcrLanguage");
    if (!language) {
        QVLOG_ERROR("OcrLanguage is nil.");
        return false;
    }
    const int result = doBasePakageCheck(*language);
    if (result == 0) return true;
    qv::appkit::Alert alert;
    // Results 2 and 3 share the base-package message. The alert is modal, so the user has
    // dismissed it before the caller gets false and quits.
    alert.key = result == 1   ? QStringLiteral("STO_MSG_ENGLISHPAKAGENOTEXIST")
                : result == 4 ? QStringLiteral("STO_MSG_LANGUAGEPACKAGEERROR")
                              : QStringLiteral("STO_MSG_BASEPACKAGEERROR");
    alert.message = getLocalString(alert.key);
    alert.buttons = {getLocalString(QStringLiteral("STO_BUTTON_OK"))};
    qv::appkit::AlertPresenter::current().runModal(alert);
    return false;
}

// In launch mode 6 the "Files" entries are dictionaries with a "SrcPath"; in the other modes they
// are plain strings. Entries of another type are dropped, so ["/a.pdf", 5] gives one path.
QStringList STOfficeMainController::inputPaths() const {
    const QVariantList files = dictPlistInfo_.value("Files").toList();
    if (dictPlistInfo_.value("LaunchMode").toInt() == 6) return getAllSrcPathsFromArray(files);
    QStringList paths;
    for (const QVariant& v : files)
        if (v.typeId() == QMetaType::QString) paths << v.toString();
    return paths;
}

void STOfficeMainController::openMainWindow() {
    const bool launchedByEngine = dictPlistInfo_.value("LaunchMode").toInt() == 6;
    // The answers are observed before anything can be posted to the engine, so that an early
    // failure's answer is not missed.
    if (launchedByEngine) {
        for (const char* what : {"DoChange_RE", "CancelClose_RE", "Close_RE"}) {
            const QString name = noteName(what);
            QString error;
            const quint64 token = qv::notify::addObserver(
                name,
                [this, name](const qv::notify::DistributedNotification&) { handleAnyNotification(name); },
                &error);
            if (token == 0) QVLOG_ERROR("cannot observe %s: %s", qUtf8Printable(name), qUtf8Printable(error));
            observers_.push_back(token);
        }
    }
    const bool ai = qv::plist::variantAsBool(dictPlistInfo_.value("BAIMode")).value_or(false);
    // Until the folder exists there is nothing to clean up, so these early exits call quit
    // directly. The caller must have set quit by then, as calling an empty std::function throws.
    if (!doOCRPackageCheck()) return quit();
    const QString folder = getTempFolderPath();
    if (!QDir().mkpath(folder)) {
        QVLOG_ERROR("Create Temporary Directory Failed.");
        return quit();
    }
    // Only the owner may list, enter or change the folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    strSettingPathForOCR_ = folder + u'/' + QFileInfo(strPlistPath_).fileName();
    // From here on failures go through closeWindow, because the temporary folder exists and has to
    // be removed.
    if (!saveSettingInfoForRAVODA()) {
        QVLOG_ERROR("Ocr plist create Failed.");
        closeWindow();
        return;
    }
    if (!qv::plist::variantIsNumber(dictPlistInfo_.value("LaunchMode"))) {
        QVLOG_ERROR("LaunchMode is nil.");
        return closeWindow();
    }
    if (dictPlistInfo_.value("Files").typeId() != QMetaType::QVariantList) {
        QVLOG_ERROR("Files is nil.");
        return closeWindow();
    }
    const QStringList paths = inputPaths();
    // One entry per path in the same order. A file that does not exist still adds an empty map, so
    // index i describes path i.
    fileAttributes_.clear();
    for (const QString& p : paths)
        fileAttributes_ << getFileModifyDateAndSize(p);
    if (!dictPlistInfo_.contains("Quvindra Settings")) {
        QVLOG_ERROR("Quvindra Settings is nil.");
        return closeWindow();
    }
    const auto rename = intSetting("RenameBeforeSave");
    if (!rename) {
        QVLOG_ERROR("RenameBeforeSave is nil.");
        return closeWindow();
    }
    windowController_ = std::make_unique<STOfficeWindowController>();
    addQuitCommand(windowController_.get());
    windowController_->adjustSize();
    centre(windowController_.get());
    qv::appkit::orderFront(windowController_.get());
    if (launchedByEngine) windowController_->launchMode = 6;
    windowController_->bAI = ai;
    windowController_->updateProgressForFile(1, int(paths.size()));
    // With the value 1 the conversion waits for the output-name dialog; any other value starts it
    // now with no names chosen.
    if (*rename == 1)
        openPanel(QString());
    else
        exportFileAsync();
}

void STOfficeMainController::openPanel(const QString& proposedName) {
    auto* panel = new OfficeSavePanel(windowController_.get());
    savePanel_ = panel;
    panel->setObjectName(QStringLiteral("savePanel"));
    panel->setWindowTitle(getLocalString(QStringLiteral("STO_SAVE_PANEL_TITLE")));
    panel->setAcceptMode(QFileDialog::AcceptSave);
    // The dialog's own overwrite question is off because it would cover only the typed name, not
    // the numbered names derived from it. The non-native dialog is needed so that saving runs
    // through the overridden accept().
    panel->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    panel->setNameFilter(QStringLiteral("*.") + QLatin1String(build().extension));
    panel->setDefaultSuffix(QLatin1String(build().extension));
    panel->selectFile(proposedName);
    panel->setWindowModality(Qt::WindowModal);
    // Builds the export list from the chosen name and returns true only when none of the documents
    // exists yet. Otherwise it shows a sheet and returns false at once; the sheet's answer
    // finishes the dialog later.
    panel->confirm = [this, panel] {
        const QString chosen = panel->selectedFiles().value(0);
        if (chosen.isEmpty()) return false;
        const QFileInfo info(chosen);
        QString name = info.fileName();
        const QString ext = u'.' + QLatin1String(build().extension);
        // The extension is cut off in any letter case, so that the number can go in front of it. A
        // name that was nothing but the extension is refused.
        if (name.endsWith(ext, Qt::CaseInsensitive)) name.chop(ext.size());
        if (name.isEmpty()) return false;
        const QString base = info.absolutePath() + u'/' + name;
        QVariantList list;
        QStringList existing;
        const int count = int(dictPlistInfo_.value("Files").toList().size());
        for (int i = 0; i < count; ++i) {
            // The first document keeps the plain name and the others are numbered from 1: for
            // three files named "Scan" the bases are Scan, Scan_1 and Scan_2.
            const QString path = i == 0 ? base + ext : base + u'_' + QString::number(i) + ext;
            const bool exists = QFileInfo::exists(path);
            if (exists) existing << path;
            // The flag is already 1 for existing documents before the user has agreed. That holds
            // because the dialog is accepted only after a yes, and another attempt builds the list
            // anew.
            list << QVariantMap{{"ExportPath", path}, {"OverWriteFlag", exists ? 1 : 0}};
        }
        sameFileList_ = list;
        hasSameFileList_ = true;
        if (existing.isEmpty()) return true;
        auto& view = STOfficeRenameAlertController::shareManager();
        view.updateRect(getLocalString(QStringLiteral("STO_MSG_SAME_FILE")).arg(sameNameListText(existing)));
        qv::appkit::Alert alert;
        alert.key = QStringLiteral("STO_MSG_SAME_FILE");
        alert.style = 1;
        alert.accessory = &view;
        alert.buttons = {getLocalString(QStringLiteral("STO_BUTTON_OK")),
                         getLocalString(QStringLiteral("STO_BUTTON_CANCEL"))};
        alert.escapeButton = 1;
        // The sheet answers after this function has returned, when the panel may already be gone;
        // the guard is then null.
        QPointer<OfficeSavePanel> guard(panel);
        qv::appkit::AlertPresenter::current().showSheet(panel, alert, [guard](int button) {
            if (button == 0 && guard) guard->acceptConfirmed();
        });
        return false;
    };
    QObject::connect(panel, &QFileDialog::finished, context_.get(), [this, panel](int result) {
        // The name is read while the panel still exists, so that a dialog reopened after a cancel
        // can propose it again. The panel is deleted later because it is still emitting this
        // signal.
        const QString name = QFileInfo(panel->selectedFiles().value(0)).fileName();
        panel->deleteLater();
        if (result == QDialog::Accepted)
            exportFileAsync();
        else
            showPanelCancelAlert(name);
    });
    panel->open();
}

void STOfficeMainController::showPanelCancelAlert(const QString& name) {
    qv::appkit::Alert alert;
    alert.key = QStringLiteral("STO_MSG_PANEL_CANCEL_CONFIRM");
    alert.message = getLocalString(alert.key);
    alert.style = 1;
    alert.buttons = {getLocalString(QStringLiteral("STO_BUTTON_YES")),
                     getLocalString(QStringLiteral("STO_BUTTON_NO"))};
    alert.escapeButton = 1;
    // Yes gives up the whole run; any other answer opens a new dialog with the earlier name.
    qv::appkit::AlertPresenter::current().showSheet(windowController_.get(), alert, [this, name](int button) {
        if (button == 0)
            closeWindow();
        else
            openPanel(name);
    });
}

// A failed post is only logged. The caller is not told.
void STOfficeMainController::post(const char* what, const QVariantMap& userInfo) {
    const QString name = noteName(what);
    QString error;
    if (!qv::notify::postNotification(name, userInfo, &error))
        QVLOG_ERROR("%s could not be posted: %s", qUtf8Printable(name), qUtf8Printable(error));
}

// Ends a run whose conversion never started. In launch mode 6 the window stays open after the post
// until one of the observed answers arrives.
void STOfficeMainController::failBeforeConversion(const char* message) {
    QVLOG_ERROR("%s", message);
    if (dictPlistInfo_.value("LaunchMode").toInt() == 6)
        post("DoChange", {{"ErrorCode", 1}}); // the engine's answer closes the window
    else
        closeWindow();
}

// Checks every setting it needs before it starts the thread, so a missing value ends the run with
// no file touched. It works on the main thread and returns as soon as the conversion has started.
void STOfficeMainController::exportFileAsync() {
    if (!qv::plist::variantIsNumber(dictPlistInfo_.value("LaunchMode")))
        return failBeforeConversion("LaunchMode is nil.");
    const int launchMode = dictPlistInfo_.value("LaunchMode").toInt();
    const QStringList paths = inputPaths();
    if (paths.isEmpty()) return failBeforeConversion("Files is nil.");
    if (!dictPlistInfo_.contains("Quvindra Settings"))
        return failBeforeConversion("Quvindra Settings is nil.");
    const auto language = intSetting("OcrLanguage");
    if (!language) return failBeforeConversion("OcrLanguage is nil.");
    const int wrapperLanguage = convertLangIdForRAVODA(*language);
    const auto deleteSetting = intSetting("DeleteScanFile");
    if (!deleteSetting) return failBeforeConversion("DeleteScanFile is nil.");
    bool deleteFlag = false;
    if (launchMode == 6) {
        // The engine names each document; the names of the output dialog are not used.
        sameFileList_.clear();
        for (const QVariant& v : dictPlistInfo_.value("Files").toList()) {
            const QVariantMap entry = v.toMap();
            // Skips the same entries as inputPaths, which keeps the export list aligned with the
            // paths by index.
            if (entry.value("SrcPath").typeId() != QMetaType::QString) continue;
            const QString des = entry.value("DesPath").toString().trimmed();
            // A document path must be absolute and plain: no "..", no empty name.
            const bool plain =
                des.startsWith(u'/') && QDir::cleanPath(des) == des && !QFileInfo(des).fileName().isEmpty();
            // A refused path leaves an empty variant in its place rather than shortening the list,
            // so later documents keep their index. "/out/../a" is refused because its cleaned form
            // "/a" differs.
            sameFileList_ << (plain ? QVariant(QVariantMap{{"ExportPath", des}, {"OverWriteFlag", 0}})
                                    : QVariant());
        }
        hasSameFileList_ = true;
    } else if (*deleteSetting == 1) {
        const QVariant notRegister = dictPlistInfo_.value("NotRegisterToDazu");
        if (!qv::plist::variantIsNumber(notRegister))
            return failBeforeConversion("NotRegisterToDazu is nil.");
        // Scans are deleted by the conversion only when "DeleteScanFile" and "NotRegisterToDazu"
        // are both 1 and the launch mode is not 5. In launch mode 6 the flag stays false, and
        // didFinish does the deleting.
        deleteFlag = launchMode != 5 && notRegister.toInt() == 1;
    }
    const auto openSetting = intSetting("OpenDocument");
    if (!openSetting) return failBeforeConversion("OpenDocument is nil.");
    openFlag_ = launchMode != 6 && *openSetting != 0;
    // From here a quit request is refused until closeWindow sets this again.
    isAppShouldTerminate_ = false;
    STOfficeWindowController* window = windowController_.get();
    // The window's return value goes back to the caller of the progress function, so it must be
    // passed on. The raw window pointer holds because the destructor joins the thread before the
    // window is destroyed.
    QVOCRWrapper::shared().setCallBack([window](int current, int total) {
        QVLOG_INFO("currentPage = %ld, totalPages = %ld", long(current), long(total));
        return window->updateProgress(current, total);
    });
    const int count = int(paths.size());
    QVOCRWrapper::Handlers h;
    auto alive = alive_;
    // Widgets belong to the main thread, so the update is queued. The index counts from 0 and the
    // display from 1: index 0 of 3 files shows as 1 of 3.
    h.process = [window, count](int index) {
        qv::mainQueueAsync([window, index, count] { window->updateProgressForFile(index + 1, count); });
    };
    h.password = [this](const QString& path) { return passwordRequest(path); };
    h.cancelMode = [window] { return window->cancelMode(); };
    h.open = [this](const QString& path) { return openDocument(path); };
    h.didFinish = [this](const QVariantList& errors, bool cancelled, const QVariantList& successes) {
        didFinish(errors, cancelled, successes);
    };
    const QVariantList exportList = hasSameFileList_ ? sameFileList_ : QVariantList();
    const QString settingPath = strSettingPathForOCR_;
    const QVariantList attributes = fileAttributes_;
    const bool open = openFlag_;
    // Waits for an earlier conversion, since assigning over a joinable thread would end the
    // process.
    if (g_conversion.joinable()) g_conversion.join();
    // Everything is captured by value, so the thread works on its own copies of the lists and
    // handlers and later changes to the members do not reach it.
    g_conversion = std::thread([=] {
        QVOCRWrapper::shared().exportFiles(paths, settingPath, exportList, attributes, deleteFlag, open,
                                           wrapperLanguage, h);
    });
}

// Must run off the main thread: there the wait would block the very queue that shows the sheet.
// The promise is shared because it cannot be copied while the callbacks holding it can, and it
// takes one answer only, as a second set_value throws.
QVariantMap STOfficeMainController::passwordRequest(const QString& path) {
    // The conversion thread waits for the sheet's answer; the sheet lives on the main thread.
    auto answer = std::make_shared<std::promise<QVariantMap>>();
    std::future<QVariantMap> done = answer->get_future();
    qv::mainQueueAsync([this, answer, path] {
        // The controller is created for the first locked file and reused for later ones, so its
        // Quit command is added once.
        if (!pwdController_) {
            pwdController_ = std::make_unique<STOfficePasswordController>();
            addQuitCommand(pwdController_.get());
        }
        pwdController_->beginSheetWindow(windowController_.get(), path,
                                         [answer](const QVariantMap& result) { answer->set_value(result); });
    });
    return done.get();
}

bool STOfficeMainController::openDocument(const QString& path) {
    // The desktop's application is started from the main thread; the conversion waits for its answer.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> done = answer->get_future();
    qv::mainQueueAsync([answer, path] {
        std::string error;
        const bool ok = qv::workspace::openWithDefaultApplications({path.toStdString()}, &error);
        if (!ok) QVLOG_WARN("%s could not be opened: %s", qUtf8Printable(path), error.c_str());
        answer->set_value(ok);
    });
    // The two flags add up over all files of the run: one success is enough to set anyOpened_.
    // They are atomic because this thread writes them and the main thread reads them.
    const bool opened = done.get();
    if (opened)
        anyOpened_ = true;
    else
        openFailed_ = true;
    return opened;
}

// Called on the conversion thread. The scans are deleted here, and everything that touches alerts
// or closes windows is queued to the main thread afterwards.
void STOfficeMainController::didFinish(const QVariantList& errors, bool cancelled,
                                       const QVariantList& successes) {
    STOfficeWindowController* window = windowController_.get();
    const int launchMode = dictPlistInfo_.value("LaunchMode").toInt();
    if (launchMode == 6) {
        const QStringList inputs = inputPaths();
        QStringList remove;
        // With bClickYes and the delete flag all inputs go, converted or not; with bClickYes alone
        // none do. Without it only converted scans are deleted, and only while "IsSaveTmpPDF" is
        // 0. A missing value also reads as 0, so of three inputs with one failure two are removed.
        if (window->bClickYes() && window->changFileDeleteFlag()) {
            remove = inputs;
        } else if (!window->bClickYes()) {
            const QVariantMap s = settings();
            if (s.isEmpty())
                QVLOG_WARN("dictSetting is nil.");
            else if (!s.contains("IsSaveTmpPDF"))
                QVLOG_WARN("IsSaveTmpPDF is nil.");
            // Only scans whose document was written go: a scan that failed stays for another try.
            if (s.value("IsSaveTmpPDF").toInt() == 0) remove = getAllSrcPathsFromArray(successes);
        }
        for (const QString& p : remove) {
            // A file that is already gone is neither a success nor an error, so nothing is logged
            // for it.
            QFile f(p);
            if (f.remove())
                QVLOG_INFO("删除成功：%s", qUtf8Printable(p));
            else if (f.exists())
                QVLOG_ERROR("删除失败：%s，错误信息：%s", qUtf8Printable(p), qUtf8Printable(f.errorString()));
        }
    }
    window->setWindowWillCloseFlag(true);
    const int inputCount = int(inputPaths().size());
    qv::mainQueueAsync([this, errors, cancelled, successes, launchMode, inputCount] {
        // Shown only if opening was wanted and no document opened at all; a single success
        // suppresses it. The message names the folder of the first document.
        if (openFlag_ && openFailed_ && !anyOpened_ && !successes.isEmpty()) {
            // No application opens the documents: they are kept where they were written.
            qv::appkit::Alert alert;
            alert.key = QStringLiteral("STO_MSG_NO_APPLICATION");
            alert.message = getLocalString(alert.key).arg(QDir::toNativeSeparators(
                QFileInfo(successes.first().toMap().value("DesPath").toString()).absolutePath()));
            alert.style = 1;
            alert.buttons = {getLocalString(QStringLiteral("STO_BUTTON_OK"))};
            qv::appkit::AlertPresenter::current().runModal(alert);
        }
        // After a cancel the errors are not shown, and the run ends through the branches below.
        if (!cancelled && !errors.isEmpty()) {
            if (!errorResultController_)
                errorResultController_ = std::make_unique<STOfficeErrorResultController>();
            addQuitCommand(errorResultController_.get());
            STOfficeErrorResultController* e = errorResultController_.get();
            if (launchMode == 6) {
                e->launchMode = 6;
                // With 3 inputs and 1 error, 1 < 3 is a partial success and the written documents
                // go along in finalResult. With 3 errors there is nothing to hand over.
                if (errors.size() < inputCount) {
                    e->finalResult = {{"ErrorCode", 0}, {"FilesDic", successes}};
                    e->bAllfaild = false;
                } else {
                    e->bAllfaild = true;
                }
            }
            e->setArrData(errors);
            centre(e);
            // The error window has to be visible before closeWindow runs, because closeWindow
            // quits the program when it finds no visible error window.
            qv::appkit::orderFront(e);
            closeWindow();
            return;
        }
        if (launchMode == 6) {
            if (cancelled) {
                post("CancelClose", {});
            } else {
                QVLOG_NOTICE("------全部成功文件路径：%lld", qlonglong(successes.size()));
                post("DoChange", {{"ErrorCode", 0}, {"FilesDic", successes}});
            }
            return; // the engine's answer closes the window
        }
        closeWindow();
    });
}

void STOfficeMainController::handleAnyNotification(const QString& name) {
    // Queued because the work below closes windows, which has to happen on the main thread.
    // "Close_RE" ends the program even with the error window open; the other two answers leave
    // that window standing.
    qv::mainQueueAsync([this, name] {
        if (name == noteName("Close_RE")) {
            if (errorResultController_) errorResultController_->closeForGood();
            return quit();
        }
        closeWindow();
    });
}

// The program's Quit command (Ctrl+Q) in one of its windows.
void STOfficeMainController::addQuitCommand(QWidget* window) {
    // The shortcut is a child of the window and is deleted with it. Its window context makes it
    // act only while that window is active, so each window needs its own.
    auto* command = new QShortcut(QKeySequence::Quit, window);
    command->setContext(Qt::WindowShortcut);
    QObject::connect(command, &QShortcut::activated, context_.get(),
                     [this] { applicationShouldTerminate(); });
}

bool STOfficeMainController::applicationShouldTerminate() {
    // From the start of the conversion until the window closes a quit would leave half-converted
    // files and an engine without an answer: it is refused.
    if (!isAppShouldTerminate_) {
        QVLOG_INFO("A quit during the conversion is refused.");
        QApplication::beep();
        return false;
    }
    if (quit) quit();
    return true;
}

// The flag is set first so that quit requests are accepted again. A second call is harmless for
// the folder, since it is removed only while it exists.
void STOfficeMainController::closeWindow() {
    isAppShouldTerminate_ = true;
    if (windowController_) windowController_->closeForGood();
    if (!strSettingPathForOCR_.isEmpty()) {
        // Removes the settings copy's whole parent folder, which openMainWindow created for this
        // run alone.
        QDir folder = QFileInfo(strSettingPathForOCR_).dir();
        if (folder.exists()) folder.removeRecursively();
    }
    // The program lives on while the error-result window is open.
    if (!errorResultController_ || !errorResultController_->isVisible()) quit();
}

} // namespace qv::office
