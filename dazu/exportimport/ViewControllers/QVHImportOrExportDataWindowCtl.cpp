#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"

#include "dazu/exportimport/ViewControllers/QVHDataViewController.h"
#include "dazu/exportimport/ViewControllers/QVHImportPages.h"
#include "dazu/exportimport/ViewControllers/QVHMoveTypeViewCtl.h"
#include "dazu/exportimport/ZipUtility/ArchiveAccess.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/state/QVFolderDataManager.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/strings/LocalizedString.h"
#include "qv/volumes/Volumes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace qv::dazu {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

bool isArabic() {
    return qv::appkit::firstPreferredLanguage().startsWith(QLatin1String("ar"));
}

constexpr char kHomeFolderName[] = "Quvindra Zove";
constexpr int kHomeFolderNameLength = 13;

// The file path of a folder record's "indexPath" URL text, none when it has none.
std::optional<QString> filePathOf(const SidebarNode& record) {
    if (!record) return std::nullopt;
    const QVariant value = record->value(QStringLiteral("indexPath"));
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QUrl url(value.toString());
    if (!url.isValid() || url.path().isEmpty()) return std::nullopt;
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

std::optional<QString> textOf(const SidebarNode& record, const char* key) {
    if (!record) return std::nullopt;
    const QVariant value = record->value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

// The top folders of This PC, each with its full record.
QList<std::pair<SidebarNode, SidebarNode>> topFolders() {
    QVFolderDataManager& table = QVFolderDataManager::shared();
    std::lock_guard guard(table.lock);
    QList<std::pair<SidebarNode, SidebarNode>> result;
    if (!table.thisPCFolder) return result;
    const QVariant items = table.thisPCFolder->value(QStringLiteral("subFolders"));
    if (!items.canConvert<SidebarNodeList>()) return result;
    for (const SidebarNode& node : items.value<SidebarNodeList>())
        result.append({node, table._getSidebarInfoItem(node)});
    return result;
}

// `path` begins with `prefix` at a whole component.
bool beginsWithComponents(const QString& path, const QString& prefix) {
    if (!path.startsWith(prefix)) return false;
    return path.size() == prefix.size() || prefix.endsWith(QLatin1Char('/')) ||
           path.at(prefix.size()) == QLatin1Char('/');
}

QString lastComponent(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? p : p.mid(slash + 1);
}

QString withoutLastComponent(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QString();
    return slash == 0 ? QStringLiteral("/") : p.left(slash);
}

std::optional<int64_t> intOf(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d == double(int64_t(d))) return int64_t(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> stringOf(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

} // namespace

std::optional<SelectedActionTag> selectedActionTagFromRaw(int raw) {
    if (raw == 1) return SelectedActionTag::Import;
    if (raw == 2) return SelectedActionTag::Export;
    return std::nullopt;
}

std::optional<QVariantMap> readExportSummary(const QString& path, const char* object) {
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.read(ZipHandler::kMaxExportInfoBytes + 1);
    if (bytes.size() > ZipHandler::kMaxExportInfoBytes) return std::nullopt;
    const auto parsed = QVHImportOrExportDataWindowCtl::getFoundationObj(QString::fromUtf8(bytes));
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant summary = parsed->toMap().value(QLatin1String(object));
    if (summary.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return summary.toMap();
}

// ---- volumes ----

VolumeProbe VolumeProbe::system() {
    VolumeProbe probe;
    probe.facts = [](const QString& path) {
        VolumeFacts facts;
        const QByteArray p = QFile::encodeName(path);
        struct stat st {};
        if (::stat(p.constData(), &st) == 0) facts.fileSystemNumber = uint64_t(st.st_dev);
        struct statvfs vfs {};
        if (::statvfs(p.constData(), &vfs) == 0)
            facts.freeBytes = int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
        return facts;
    };
    probe.isNetwork = [](const QString& path) { return qv::volumes::isOnNetworkVolume(path.toStdString()); };
    probe.volumeName = [](const QString& path) {
        const auto mount = qv::volumes::mountOf(path.toStdString());
        if (!mount) return QString();
        const QString point = QString::fromStdString(mount->mountPoint);
        return point == QLatin1String("/") ? point : lastComponent(point);
    };
    return probe;
}

VolumeProbe& QVHImportOrExportDataWindowCtl::volumeProbe() {
    static VolumeProbe probe = VolumeProbe::system();
    return probe;
}

// ---- the window ----

QVHImportOrExportDataWindowCtl* QVHImportOrExportDataWindowCtl::shareWndCtl() {
    static QPointer<QVHImportOrExportDataWindowCtl> instance;
    if (!instance) instance = new QVHImportOrExportDataWindowCtl();
    return instance;
}

QVHImportOrExportDataWindowCtl::QVHImportOrExportDataWindowCtl() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("QVHImportOrExportDataWindowCtl"));
    setProperty(kWindowControllerProperty, QLatin1String(kImportExportWindowController));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(620, 440);
    folderSelectViewCtrl_ = new QVHImportFolderSelectViewController(this);
    sameNameFolderCheckVctrl_ = new QVHSameNameFolderCheckViewCtrl(this);
    importCheckDoneVctrl_ = new QVHImportCheckDoneViewCtrl(this);
    importFinishedVctl_ = new QVHImportFinishedViewCtl(this);
    for (QWidget* page : std::initializer_list<QWidget*>{folderSelectViewCtrl_, sameNameFolderCheckVctrl_,
                                                         importCheckDoneVctrl_, importFinishedVctl_})
        page->hide();
    moveTypeViewCtrl_ = new QVHMoveTypeViewCtl(this);
    qApp->installEventFilter(this);
}

QVHImportOrExportDataWindowCtl::~QVHImportOrExportDataWindowCtl() {
    if (!extractionFolder_.isEmpty()) QDir(extractionFolder_).removeRecursively();
}

std::function<void(qint64)>& QVHImportOrExportDataWindowCtl::windowStateSender() {
    static std::function<void(qint64)> sender = [](qint64 state) {
        qv::profiles::QVTaskController::shared().XPCProfileWindowStatus(
            state, 0, [](const qint64&) {},
            [](const QVXPCError& error) {
                QVLOG_ERROR("windowWillClose(_:): profile window state not sent: %lld %s",
                            static_cast<long long>(error.code), qPrintable(error.localizedFailureReason));
            });
    };
    return sender;
}

void QVHImportOrExportDataWindowCtl::openWizard() {
    if (isVisible()) return;
    windowStateSender()(2);
    loadInitState();
    show();
    raise();
    activateWindow();
}

void QVHImportOrExportDataWindowCtl::loadInitState() {
    setWindowTitle(text("IDS_UserData_ImExport_MainWindow_Title"));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    doThemeChange();
    loadContainerView(moveTypeViewCtrl_);
    if (QVHDataViewController* data = moveTypeViewCtrl_->exportPage()) data->reloadFolders();
    folderSelectViewCtrl_->reloadFolders();
}

void QVHImportOrExportDataWindowCtl::loadContainerView(QWidget* containerView) {
    if (!containerView) return;
    const QSize page = containerView->sizeHint().expandedTo(containerView->minimumSize());
    const QSize content = size();
    const int dw = page.width() - content.width();
    const int dh = page.height() - content.height();
    // Remove the current page; pages are kept, only taken out of the window.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->hide();
    const QPoint topLeft = pos();
    resize(content.width() + dw, content.height() + dh);
    move(topLeft);
    containerView->setParent(this);
    containerView->setGeometry(rect());
    containerView->show();
    current_ = containerView;
    // A page that has its own appear handling sets what it shows there.
    if (containerView->metaObject()->indexOfMethod("viewDidAppear()") >= 0)
        QMetaObject::invokeMethod(containerView, "viewDidAppear", Qt::DirectConnection);
}

void QVHImportOrExportDataWindowCtl::doThemeChange() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, qv::appkit::isDarkModeOC() ? QColor(50, 52, 54) : QColor(Qt::white));
    setPalette(palette);
    setAutoFillBackground(true);
}

void QVHImportOrExportDataWindowCtl::showCancelMessage(SelectedActionTag tag) {
    if (!isVisible()) {
        QVLOG_INFO("ProgressForImExportWnd is nil!");
        return;
    }
    qv::appkit::Alert alert;
    alert.key = tag == SelectedActionTag::Export
                    ? QStringLiteral("IDS_UserData_ImExport_Export_Cancel_Confirm_Title")
                    : QStringLiteral("IDS_UserData_ImExport_Import_Cancel_Confirm_Title");
    alert.message = qv::strings::localizedString(alert.key);
    alert.style = 1;
    alert.buttons = {text("IDS_UserData_ImExport_Termination_Button_Title"),
                     text("IDS_UserData_ImExport_Cancel_Button_Title")};
    const int termination =
        int(alert.buttons.indexOf(text("IDS_UserData_ImExport_Termination_Button_Title")));
    if (termination >= 0) alert.defaultButton = termination;
    alert.escapeButton = 1;
    QPointer<QVHImportOrExportDataWindowCtl> self(this);
    qv::appkit::AlertPresenter::current().showSheet(this, alert, [self](int index) {
        if (index != 0 || !self) return;
        QTimer::singleShot(0, self, [self] {
            if (self) self->close();
        });
    });
}

bool QVHImportOrExportDataWindowCtl::eventFilter(QObject* watched, QEvent* event) {
    // The appearance follows the application's palette.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) doThemeChange();
    return QWidget::eventFilter(watched, event);
}

void QVHImportOrExportDataWindowCtl::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) windowWillClose();
}

void QVHImportOrExportDataWindowCtl::keyPressEvent(QKeyEvent* event) {
    // Escape would close the window without the closing steps of a page's Cancel: leave it to the pages.
    if (event->key() == Qt::Key_Escape) return event->accept();
    QWidget::keyPressEvent(event);
}

void QVHImportOrExportDataWindowCtl::windowWillClose() {
    if (closing_) return;
    closing_ = true;
    windowStateSender()(0);
    if (!exportInfoFilePath.isEmpty()) {
        const QString content = withoutLastComponent(withoutLastComponent(exportInfoFilePath));
        const QFileInfo info(content);
        // Removed without following links: only our own extraction below the private folder.
        if (!content.isEmpty() && info.exists() && !info.isSymLink() &&
            content.startsWith(dstExportInfoFolderPath()))
            QDir(content).removeRecursively();
    }
    resetViewStates();
    closing_ = false;
}

void QVHImportOrExportDataWindowCtl::resetViewStates() {
    if (!moveTypeViewCtrl_) return;
    moveTypeViewCtrl_->resetState();
    if (QVHDataViewController* data = moveTypeViewCtrl_->exportPage(); data && data->isViewLoaded())
        data->resetState();
    if (QVHImportDataSelectViewController* archive = moveTypeViewCtrl_->importPage()) {
        archive->resetState();
        archive->importTypeSelectViewCtrl->resetState();
        archive->importTypeSelectViewCtrl->srcFolderSelectVctrl->resetState();
    }
    sameNameFolderCheckVctrl_->resetState();
    if (folderSelectViewCtrl_->isViewLoaded()) folderSelectViewCtrl_->resetState();
}

// ---- paths, sizes and free space ----

QString QVHImportOrExportDataWindowCtl::dstExportInfoFolderPath() const {
    if (extractionFolder_.isEmpty() || !QFileInfo(extractionFolder_).isDir()) {
        const std::string runtime = qv::paths::runtimeDir();
        qv::paths::ensureDir(runtime);
        extractionFolder_ = QString::fromStdString(qv::paths::makeTempDir(runtime, "exportinfo-"));
    }
    return extractionFolder_;
}

std::optional<QVariant> QVHImportOrExportDataWindowCtl::getFoundationObj(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        QVLOG_ERROR("getFoundationObj(_:): failed to getFoundationObj!");
        return std::nullopt;
    }
    return document.toVariant();
}

QString QVHImportOrExportDataWindowCtl::exportContinueRecordPath() {
    return QString::fromStdString(qv::paths::applicationSupportDir()) +
           QStringLiteral("/Quelt/Quvindra Zove/ExportInfo/ExportInfo.json");
}

QString QVHImportOrExportDataWindowCtl::importContinueRecordPath() {
    return QString::fromStdString(qv::paths::applicationSupportDir()) +
           QStringLiteral("/Quelt/Quvindra Zove/ImportInfo/ExportInfo.json");
}

std::optional<QString> QVHImportOrExportDataWindowCtl::homeFolderPath() {
    const auto tops = topFolders();
    if (tops.isEmpty()) return std::nullopt;
    return filePathOf(tops.first().second);
}

std::tuple<QString, QString, QString>
QVHImportOrExportDataWindowCtl::getRelativeExportFolderPath(const QString& zipFilePath) {
    QString record;
    if (zipFilePath.isEmpty()) {
        record = exportContinueRecordPath();
    } else if (actionType == SelectedActionTag::Export) {
        return {};
    } else {
        const auto extracted = ZipHandler::unzipExportInfoJSON(zipFilePath, dstExportInfoFolderPath());
        if (!extracted) return {};
        exportInfoFilePath = *extracted;
        record = *extracted;
    }
    const auto summary = readExportSummary(record);
    if (!summary) return {};
    const auto abs = stringOf(*summary, "ExportAbsoluteFolderPath");
    const auto rel = stringOf(*summary, "ExportRelativeFolderPath");
    if (!abs || !rel) return {};
    const QString folderName = lastComponent(*abs);
    const auto tops = topFolders();
    if (tops.isEmpty()) return {};

    if (intOf(*summary, "ExportFolderType") == 1) {
        const SidebarNode home = tops.first().second;
        if (!home) return {QString(), *abs, folderName};
        QString tail;
        const QStringList parts = rel->split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (int i = 1; i < parts.size(); ++i)
            tail += QLatin1Char('/') + parts.at(i);
        const auto homePath = filePathOf(home);
        const QString folderPath = homePath ? *homePath + tail : *abs;
        const auto name = textOf(home, "name");
        return {name ? *name + tail : QString(), folderPath, folderName};
    }

    QList<std::pair<SidebarNode, SidebarNode>> kept;
    for (const auto& top : tops) {
        const auto path = filePathOf(top.second);
        if (path && beginsWithComponents(*abs, *path)) kept.append(top);
    }
    if (kept.isEmpty()) return {QString(), *abs, folderName};
    std::pair<SidebarNode, SidebarNode> chosen = kept.first();
    for (const auto& top : kept) {
        const auto name = textOf(top.second, "name");
        const auto path = filePathOf(top.second);
        if (name && path && *name + abs->mid(path->size()) == *rel) {
            chosen = top;
            break;
        }
    }
    if (!chosen.second) return {};
    auto name = textOf(chosen.second, "name");
    if (!name) return {QString(), *abs, folderName};
    if (const auto alias = textOf(chosen.first, "aliasName"))
        name = alias;
    else if (const auto alias2 = textOf(chosen.second, "aliasName"))
        name = alias2;
    const auto path = filePathOf(chosen.second);
    if (!path) return {QString(), *abs, folderName};
    return {*name + abs->mid(path->size()), *abs, folderName};
}

QString QVHImportOrExportDataWindowCtl::getOriginalZipFilePath(bool isImportContinue) {
    const auto summary =
        readExportSummary(isImportContinue ? importContinueRecordPath() : exportContinueRecordPath());
    if (!summary) return {};
    return stringOf(*summary, "ExportZipPath").value_or(QString());
}

int64_t QVHImportOrExportDataWindowCtl::getRelativeMaxLength(const QString& oldName, const QString& newName,
                                                             bool isMergeFiles, const QString& dstImportPath,
                                                             bool isSrcPlaceImport) const {
    const auto summary = readExportSummary(exportInfoFilePath);
    if (!summary) return 0;
    const auto max = intOf(*summary, "MaxRelativeFolderPathLength");
    const auto type = intOf(*summary, "ExportFolderType");
    const auto rel = stringOf(*summary, "ExportRelativeFolderPath");
    if (!max || !type || !rel) return 0;
    const int64_t dst = dstImportPath.size();
    if (!isMergeFiles) return dst + *max + 1 + newName.size() - oldName.size();
    if (!isSrcPlaceImport || *type != 1) return dst + *max + 1;
    const auto home = homeFolderPath();
    if (!home) return *max;
    if (*rel == QLatin1String(kHomeFolderName)) return home->size() + *max - kHomeFolderNameLength;
    return home->size() + *max + rel->size() - kHomeFolderNameLength - lastComponent(*rel).size();
}

std::optional<std::pair<int64_t, QString>> QVHImportOrExportDataWindowCtl::getExportFolderPathInfo() const {
    const auto summary = readExportSummary(exportInfoFilePath);
    if (!summary) return std::nullopt;
    const auto rel = stringOf(*summary, "ExportRelativeFolderPath");
    const auto max = intOf(*summary, "MaxRelativeFolderPathLength");
    const auto abs = stringOf(*summary, "ExportAbsoluteFolderPath");
    if (!rel || !max || !abs) return std::nullopt;
    if (*rel == QLatin1String(kHomeFolderName))
        return std::pair{abs->size() + *max - kHomeFolderNameLength, *rel};
    return std::pair{withoutLastComponent(*abs).size() + *max + 1, *rel};
}

QString QVHImportOrExportDataWindowCtl::defaultExportFileName() {
    const QDateTime now = QDateTime::currentDateTime();
    // A fixed locale: Western digits and the Gregorian calendar whatever the user's settings.
    return QStringLiteral("Exported-") + QLocale::c().toString(now, QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
}

QString QVHImportOrExportDataWindowCtl::constuctTotalSizeString(int64_t kilobytes) {
    float value = float(kilobytes);
    int unit = 0;
    if (kilobytes >= 1000000) {
        value = value / 1000.0f / 1000.0f;
        unit = 2;
    } else if (kilobytes >= 1000) {
        value = value / 1000.0f;
        unit = 1;
    }
    static const char* const western[] = {"KB", "MB", "GB"};
    static const char* const arabic[] = {"كيلوبايت", "ميغابايت", "غيغابايت"};
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString number = locale.toString(double(value), 'f', 2);
    return number + QString::fromUtf8(isArabic() ? arabic[unit] : western[unit]);
}

QString QVHImportOrExportDataWindowCtl::getVolumeName(const QString& path) const {
    return volumeProbe().volumeName ? volumeProbe().volumeName(path) : QString();
}

bool QVHImportOrExportDataWindowCtl::isSpaceFreeSizeEnough(const QString& dstPath) {
    const VolumeProbe& probe = volumeProbe();
    const QString home = QDir::homePath();
    const VolumeFacts homeFacts = probe.facts(home);
    const VolumeFacts dstFacts = probe.facts(dstPath);
    bool sameVolume = !probe.isNetwork(dstPath);
    if (sameVolume && homeFacts.fileSystemNumber && dstFacts.fileSystemNumber &&
        *homeFacts.fileSystemNumber != *dstFacts.fileSystemNumber)
        sameVolume = false;
    if (!homeFacts.freeBytes || !dstFacts.freeBytes) return true;
    if (sameVolume) {
        fileSizeForDisplay = importTotalFileSize / 1000;
        if (importTotalFileSize <= *dstFacts.freeBytes) return true;
        invalidDstDiskName = getVolumeName(dstPath);
        invalidDstDiskNecessarySize = importTotalFileSize / 1000;
        return false;
    }
    fileSizeForDisplay = importImageFileSize / 1000;
    const bool dazuFits = importManagerFileSize <= *homeFacts.freeBytes;
    if (!dazuFits) {
        invalidDstDiskName = getVolumeName(home);
        invalidDstDiskNecessarySize = importManagerFileSize / 1000;
    }
    if (importImageFileSize <= *dstFacts.freeBytes) return dazuFits;
    invalidDstDiskName = getVolumeName(dstPath);
    invalidDstDiskNecessarySize = importImageFileSize / 1000;
    return false;
}

QString QVHImportOrExportDataWindowCtl::invalidNoEnoughDiskSizeMsg() const {
    return text("IDS_UserData_ImExport_Import_NotEnough_Title")
        .arg(invalidDstDiskName, constuctTotalSizeString(invalidDstDiskNecessarySize));
}

} // namespace qv::dazu
