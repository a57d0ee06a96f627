/*
 * Keeps one office program's settings file in memory and edits it through a window that a host
 * opens by a C entry function. The window's constructor loads the file or falls back to defaults,
 * fills the controls and then checks the OCR packages, which decides the language menu and whether
 * OK can be pressed. OK copies the controls into the in-memory map and writes it; Cancel leaves
 * the file alone. Both end in closeEvent, which reports the launch mode and the close mode once.
 * QV_OFFICE_BUILD selects which controls exist, and absent ones stay null pointers.
 */
#include "STOfficeSettings.h"

#include "QVOCRWrapper.h"
#include "STOfficeHelpers.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appkit/AppKit.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/OCRLanguages.h"
#include "qv/strings/LocalizedString.h"
#include "sendto/shared/SendKitShared.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace qv::office {

namespace {

// The language menu's order of the application language ids; only installed ones are shown.
constexpr int kMenuOrder[] = {10,  12,  11,  13,  15,  16,  14,  2,   3,   1,   4,   100, 200,
                              201, 202, 300, 301, 302, 304, 305, 306, 307, 308, 309, 310, 17};
// The id that checkLanguagePack selects when the stored language cannot be used.
constexpr int kEnglish = 10;

// Compares the full key, as settingKey forms it, and ignores case. setSettingPlistConfig uses this
// to refuse keys that do not belong to this build.
bool isBuildKey(const QString& key) {
    for (const QString& name : settingNames())
        if (key.compare(settingKey(name.toLatin1().constData()), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Turns a key written in any case into the spelling this build stores. Without it a write in
// another case would add a second entry to the case-sensitive map and leave the old one in place.
// An unknown key comes back unchanged.
QString canonicalKey(const QString& key) {
    for (const QString& name : settingNames()) {
        const QString k = settingKey(name.toLatin1().constData());
        if (key.compare(k, Qt::CaseInsensitive) == 0) return k;
    }
    return key;
}

// key selects the localised caption, while name becomes the object name, which stays the same in
// every language.
QCheckBox* checkBox(QWidget* parent, const char* key, const char* name) {
    auto* box = new QCheckBox(getLocalString(QLatin1String(key)), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A label set flush with the reading direction's start (English texts in a right-to-left window too).
QLabel* label(QWidget* parent, const char* key) {
    auto* l = new QLabel(getLocalString(QLatin1String(key)), parent);
    l->setWordWrap(true);
    l->setAlignment((QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return l;
}

// Searches the executable path anew on each call. The result is empty when nothing is found, and
// showMessage then disables the update button.
QString updaterPath() {
    return QStandardPaths::findExecutable(QStringLiteral("RKXUpdater"));
}

} // namespace

QString officeProgramPath() {
    const std::string share = qv::paths::shareDir();
    // With an empty folder name the relative path below would be resolved against the current
    // directory, so the method stops here.
    if (share.empty()) return {};
    const QString path =
        QDir(QString::fromStdString(share))
            .filePath(QStringLiteral("QuvindraDazuMain.app/Contents/Helpers/OfficeBridge/%1.app")
                          .arg(QLatin1String(build().program)));
    // Callers can test for an installed program with isEmpty(), because a path is returned only
    // when the folder exists.
    return QFileInfo(path).isDir() ? path : QString();
}

QString GetQUVNInfoFilePath() {
    const QString program = officeProgramPath();
    const QString path =
        program.isEmpty() ? QString() : program + QStringLiteral("/Contents/Resources/QuvindraInfo.plist");
    // An absent program and a program without the file both give an empty string, which
    // windowShouldClose passes on as it is.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        QVLOG_INFO("GetQUVNInfoFilePath: file QuvindraInfo.plist not exist");
        return {};
    }
    return path;
}

// ---- the settings file ----

bool STOfficePlistInfo::readSettingPlistConfig() {
    const QString program = officeProgramPath();
    // The method ends here before strSettingPlistPath is set, so on a new object a later save
    // returns false as well.
    if (program.isEmpty()) return false;
    // A missing level of the plist turns into an empty map or string, so a missing or malformed
    // information file leaves named empty and the fallback name below is used.
    const QString named =
        qv::plist::readPlist(program + QStringLiteral("/Contents/Resources/QuvindraInfo.plist"))
            .toMap()
            .value("Application")
            .toMap()
            .value("SettingFile")
            .toString();
    // Only a bare file name is taken from the information file: a file of the preferences folder.
    const bool bare = !named.isEmpty() && !named.contains(u'/') && named != "." && named != "..";
    // The path is set before the file is read, so when the read fails and the defaults take over,
    // saveSettingPlistConfig still knows where to create the file. A name such as "sub/x.plist"
    // contains a slash and is replaced by the suite prefix plus the build's own file name.
    strSettingPlistPath =
        QString::fromStdString(qv::paths::preferencesDir()) + u'/' +
        (bare ? named : QLatin1String(qv::kSuitePrefix) + QLatin1String(build().settingFile));
    const QVariant loaded = qv::plist::readPlist(strSettingPlistPath);
    if (loaded.typeId() != QMetaType::QVariantMap) return false;
    dictSettingPlistInfo = loaded.toMap();
    const QVariant mode = dictSettingPlistInfo.value("LaunchMode");
    if (!qv::plist::variantIsNumber(mode)) return false;
    // Taken over before the settings are checked: if a key is missing below, the defaults are
    // still built with the launch mode from the file. A number that does not convert keeps the
    // current value, 4 on a new object.
    nLaunchMode = int(qv::plist::variantAsInteger(mode).value_or(nLaunchMode));
    const QVariant settings = dictSettingPlistInfo.value("Quvindra Settings");
    if (settings.typeId() != QMetaType::QVariantMap) return false;
    // A single missing key rejects the whole file, so the window starts from defaults for all
    // settings instead of mixing stored and default values.
    for (const QString& name : settingNames())
        if (!settings.toMap().contains(settingKey(name.toLatin1().constData()))) return false;
    return true;
}

bool STOfficePlistInfo::resetSettingPlistConfig() {
    // Replaces the whole map, including whatever a failed read left in it. Nothing reaches the
    // disk until saveSettingPlistConfig runs.
    dictSettingPlistInfo = {{"LaunchMode", nLaunchMode},
                            {"Quvindra Settings", defaultSettings(getDefaultLagOCR())}};
    return true;
}

// The launch mode sits at the top level of the map and the build's settings one level down, so
// they are looked up separately. An invalid QVariant means that the key or the whole map is
// missing; the window then shows a default.
QVariant STOfficePlistInfo::getConfigForKey(const QString& key) const {
    if (dictSettingPlistInfo.isEmpty()) return {};
    if (key.compare(QLatin1String("LaunchMode"), Qt::CaseInsensitive) == 0)
        return dictSettingPlistInfo.value("LaunchMode");
    return dictSettingPlistInfo.value("Quvindra Settings").toMap().value(canonicalKey(key));
}

void STOfficePlistInfo::setSettingPlistConfig(const QVariant& value, const QString& key) {
    // Keys of other builds are dropped silently, so okCWndAction can use one list of settings for
    // all builds.
    if (!isBuildKey(key)) return;
    if (dictSettingPlistInfo.value("Quvindra Settings").typeId() != QMetaType::QVariantMap) {
        QVLOG_INFO("Quvindra Settings refresh error");
        return;
    }
    // value() gives a copy of the nested map, so the changed copy has to be put back under its
    // key.
    QVariantMap settings = dictSettingPlistInfo.value("Quvindra Settings").toMap();
    settings.insert(canonicalKey(key), value);
    dictSettingPlistInfo.insert("Quvindra Settings", settings);
}

bool STOfficePlistInfo::saveSettingPlistConfig() {
    if (strSettingPlistPath.isEmpty() || dictSettingPlistInfo.isEmpty()) return false;
    // On a first save the folder may not exist yet, and the file could not be created without it.
    QDir().mkpath(QFileInfo(strSettingPlistPath).absolutePath());
    const bool ok = qv::plist::writePlist(strSettingPlistPath, dictSettingPlistInfo, qv::plist::Format::Xml);
    QVLOG_INFO("Save setting plist result = %d", int(ok));
    return ok;
}

void STOfficePlistInfo::setLaunchMode(int mode) {
    // Field and map are kept in step because both are read: resetSettingPlistConfig builds the
    // defaults from the field, while windowShouldClose takes the mode from the map.
    nLaunchMode = mode;
    dictSettingPlistInfo.insert("LaunchMode", mode);
}

// ---- the settings window ----

STOfficeSettingWinCtl::STOfficeSettingWinCtl() {
    setObjectName(QStringLiteral("STOfficeSetting"));
    // Closing only hides the window, so closeMode() and selectedLanguage() can still be read
    // afterwards. Whoever holds the pointer has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(getLocalString(QStringLiteral("STO_WINDOW_TITLE")));
    auto* layout = new QVBoxLayout(this);
    textSpecifySetting = label(this, "STO_SPECIFY_SETTING");
    textSpecifySetting->setObjectName(QStringLiteral("textSpecifySetting"));
    layout->addWidget(textSpecifySetting);
    layout->addWidget(label(this, "STO_FILE_SETTING"));
    btnRenameBeforeSave = checkBox(this, "STO_RENAME_BEFORE_SAVE", "btnRenameBeforeSave");
    btnOpenDocument = checkBox(this, "STO_DOCUMENT_OPEN", "btnOpenDocument");
    btnDeleteScanFile = checkBox(this, "STO_SCANFILE_DELETE", "btnDeleteScanFile");
    textAvalibeOnlyForSave = label(this, "STO_AVAILIBEL_ONLY_FOR_SAVE");
    for (QWidget* w :
         {static_cast<QWidget*>(btnRenameBeforeSave), static_cast<QWidget*>(btnOpenDocument),
          static_cast<QWidget*>(btnDeleteScanFile), static_cast<QWidget*>(textAvalibeOnlyForSave)})
        layout->addWidget(w);
    auto* form = new QFormLayout;
    popOcrLanguage = new QComboBox(this);
    popOcrLanguage->setObjectName(QStringLiteral("popOcrLanguage"));
    form->addRow(
        getLocalString(QLatin1String(QV_OFFICE_BUILD == 1 ? "STO_CONVERSION_LANGUAGE" : "STO_DOC_LANGUAGE")),
        popOcrLanguage);
    layout->addLayout(form);
#if QV_OFFICE_BUILD != 2
    // Build 2 gets the table option in place of the text and image controls. Code that loads and
    // stores the settings tests the pointers for null because of this.
    layout->addWidget(label(this, "STO_TEXT_SETTING"));
    btnKeepLines = checkBox(this, "STO_KEEP_LINES", "btnKeepLines");
    layout->addWidget(btnKeepLines);
#if QV_OFFICE_BUILD == 0
    btnKeepTextColor = checkBox(this, "STO_KEEP_TEXT_COLOR", "btnKeepTextColor");
    btnHighlightError = checkBox(this, "STO_HIGHLIGHT_ERRORS", "btnHighlightError");
    layout->addWidget(btnKeepTextColor);
    layout->addWidget(btnHighlightError);
#endif
    btnKeepImages = checkBox(this, "STO_KEEP_IMAGES", "btnKeepImages");
    layout->addWidget(btnKeepImages);
    popImageQuality = new QComboBox(this);
    popImageQuality->setObjectName(QStringLiteral("popImageQuality"));
    auto* quality = new QFormLayout;
    quality->addRow(
        getLocalString(QLatin1String(QV_OFFICE_BUILD == 1 ? "STO_IMAGE_QUALITY" : "STO_IMAGE_QUAILITY")),
        popImageQuality);
    layout->addLayout(quality);
    // toggled fires only on a change, so the starting state of the quality menu is set separately
    // in setWindowSettings.
    QObject::connect(btnKeepImages, &QCheckBox::toggled, popImageQuality, &QWidget::setEnabled);
#else
    layout->addWidget(label(this, "STO_TABLE_SETTING"));
    btnTablesOnly = checkBox(this, "STO_TABLE_ONLY", "btnTablesOnly");
    layout->addWidget(btnTablesOnly);
    auto* note = label(this, "STO_TABLE_ONLY_DESC");
    layout->addWidget(note);
#endif
    auto* buttons = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoDefault(false);
    btnHelp->setToolTip(getLocalString(QStringLiteral("STO_BUTTON_HELP")));
    btnHelp->setAccessibleName(btnHelp->toolTip());
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    btnCancel = new QPushButton(getLocalString(QStringLiteral("STO_BUTTON_CANCEL")), this);
    btnOk = new QPushButton(getLocalString(QStringLiteral("STO_BUTTON_OK")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    setFixedWidth(440);
    QObject::connect(btnOk, &QPushButton::clicked, this, [this] { okCWndAction(); });
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { cancelCWndAction(); });
    QObject::connect(btnHelp, &QPushButton::clicked, this, [this] { helpAction(); });
    // activated comes only from a choice by the user. When code changes the menu,
    // setDefaultOcrLanguage updates iSelectLangTag itself.
    QObject::connect(popOcrLanguage, &QComboBox::activated, this,
                     [this](int index) { iSelectLangTag = popOcrLanguage->itemData(index).toInt(); });

    // awakeFromNib: the stored settings, or the defaults
    m_nCloseMode = 2;
    // The defaults stay in memory here; a file that could not be used is overwritten only when OK
    // is pressed.
    if (!stSettingPlistInfo.readSettingPlistConfig()) stSettingPlistInfo.resetSettingPlistConfig();
    setWindowSettings();
    btnOk->setFocus();
    // When the set of OCR packages changes, the menu is rebuilt and the current choice selected
    // again if it is still offered. If checkLanguagePack had blocked the window, iSelectLangTag is
    // 0, which matches no entry, so the first installed language is taken and OK becomes usable
    // again.
    packageObserver_ = qv::notify::addObserver(QStringLiteral("syncDazuOCRPackageSet"),
                                               [this](const qv::notify::DistributedNotification&) {
                                                   const int keep = iSelectLangTag;
                                                   setDefaultOcrLanguage(keep);
                                               });
    // windowDidLoad: the specify-settings note only in launch mode 5, which has no delete setting
    const bool specify = stSettingPlistInfo.nLaunchMode == 5;
    textSpecifySetting->setVisible(specify);
    btnDeleteScanFile->setVisible(!specify);
    textAvalibeOnlyForSave->setVisible(!specify);
    // Runs last because it needs the loaded settings and the finished buttons, and it may disable
    // OK and move the focus set above.
    checkLanguagePack();
}

STOfficeSettingWinCtl::~STOfficeSettingWinCtl() {
    // The callback uses this window, so it must be unregistered before the object is gone.
    if (packageObserver_) qv::notify::removeObserver(packageObserver_);
}

void STOfficeSettingWinCtl::setWindowSettings() {
    // Shows one stored value in its check box, where any non-zero number counts as checked. A null
    // box belongs to another build and is skipped.
    auto on = [this](const char* name, QCheckBox* box, int fallback) {
        if (!box) return;
        const QVariant v = stSettingPlistInfo.getConfigForKey(settingKey(name));
        // A missing key (or one of another type) shows the default.
        box->setChecked(qv::plist::variantIsNumber(v) ? qv::plist::variantAsInteger(v).value_or(0) != 0
                                                      : fallback != 0);
    };
    // The language passed here has no effect on the window, since the language entry of these
    // defaults is not read below.
    const QVariantMap defaults = defaultSettings(kEnglish);
    for (const auto& [name, box] : {std::pair{"RenameBeforeSave", btnRenameBeforeSave},
                                    {"OpenDocument", btnOpenDocument},
                                    {"DeleteScanFile", btnDeleteScanFile},
                                    {"KeepLines", btnKeepLines},
                                    {"KeepTextColor", btnKeepTextColor},
                                    {"HighlightErrorsWithBackgroundColor", btnHighlightError},
                                    {"KeepImages", btnKeepImages},
                                    {"TablesOnly", btnTablesOnly}})
        on(name, box, defaults.value(settingKey(name)).toInt());
    if (popImageQuality) {
        // The entries must exist before setCurrentIndex, which would otherwise have nothing to
        // select.
        setImageQualityPopup();
        const QVariant q = stSettingPlistInfo.getConfigForKey(settingKey("PictureQuality"));
        // A stored 2 selects the low quality. A missing or non-numeric value gives 1, and a stored
        // 5 is out of range and becomes 1 on the next line.
        int index = qv::plist::variantIsNumber(q) ? int(qv::plist::variantAsInteger(q).value_or(1)) : 1;
        if (index < 0 || index > 2) index = 1; // an unknown quality shows the middle one
        popImageQuality->setCurrentIndex(index);
        popImageQuality->setEnabled(btnKeepImages->isChecked());
    }
}

// Data and index of an entry are the same number: high 0, middle 1, low 2. okCWndAction relies on
// this, because it stores the data in one build and the index in another.
void STOfficeSettingWinCtl::setImageQualityPopup() {
    popImageQuality->clear();
    int tag = 0;
    for (const char* key : {"STO_QUALITY_HIGH", "STO_QUALITY_MIDDLE", "STO_QUALITY_LOW"})
        popImageQuality->addItem(getLocalString(QLatin1String(key)), tag++);
}

// Rebuilds the menu in the fixed display order with the language id as item data, which
// setDefaultOcrLanguage searches and the activated handler reads.
void STOfficeSettingWinCtl::setOcrLanguagePopup() {
    popOcrLanguage->clear();
    const QVariantMap all = getAllOCRLanguage();
    for (const int id : kMenuOrder) {
        const QVariantMap entry = all.value(QString::number(id)).toMap();
        if (entry.isEmpty()) continue;
        const QString icon = entry.value("Icon").toString();
        if (!icon.isEmpty() && QFileInfo::exists(icon))
            popOcrLanguage->addItem(QIcon(icon), entry.value("Name").toString(), id);
        else
            popOcrLanguage->addItem(entry.value("Name").toString(), id);
    }
    // Without a language there is nothing valid to store, so OK is locked. The same lines unlock
    // it when packages arrive later.
    const bool any = popOcrLanguage->count() > 0;
    popOcrLanguage->setEnabled(any);
    btnOk->setEnabled(any);
}

// Selects id in a freshly built menu, or the first entry when id is not installed. For id 17
// without its package the index is -1, so entry 0 is selected and iSelectLangTag takes that
// entry's id, which is 10 if English is installed. With an empty menu it becomes 0.
void STOfficeSettingWinCtl::setDefaultOcrLanguage(int id) {
    setOcrLanguagePopup();
    const int index = popOcrLanguage->findData(id);
    popOcrLanguage->setCurrentIndex(index >= 0 ? index : 0);
    iSelectLangTag = popOcrLanguage->currentData().toInt();
}

// buttonKeys are given in button order. With update set, button 0 is the one that starts the
// updater.
void STOfficeSettingWinCtl::showMessage(const QString& key, const QStringList& buttonKeys, bool update) {
    qv::appkit::Alert alert;
    alert.key = key;
    alert.message = getLocalString(key);
    for (const QString& b : buttonKeys)
        alert.buttons << getLocalString(b);
    // Without the online updater its button cannot be pressed.
    if (update && updaterPath().isEmpty()) alert.disabledButtons = {0};
    // The lambda copies update because it may run after this method has returned. The updater is
    // looked up again at that moment, and startDetached lets it outlive this process.
    qv::appkit::AlertPresenter::current().showSheet(this, alert, [update](int button) {
        if (update && button == 0 && !updaterPath().isEmpty()) QProcess::startDetached(updaterPath(), {});
    });
}

// Turns the result of the package check into a message and a menu selection. Only the window
// changes: the stored language stays in the map until OK is pressed.
void STOfficeSettingWinCtl::checkLanguagePack() {
    const QVariant stored = stSettingPlistInfo.getConfigForKey(settingKey("OcrLanguage"));
    const int language = qv::plist::variantIsNumber(stored)
                             ? int(qv::plist::variantAsInteger(stored).value_or(0))
                             : getDefaultLagOCR();
    switch (doBasePakageCheck(language)) {
    case 1:
        showMessage(QStringLiteral("STO_MSG_ENGLISHPAKAGENOTEXIST"), {QStringLiteral("STO_BUTTON_OK")},
                    false);
        // The window stays open but can only be cancelled. The focus has to leave OK, which was
        // given it in the constructor and is now disabled.
        btnOk->setEnabled(false);
        popOcrLanguage->clear();
        popOcrLanguage->setEnabled(false);
        btnCancel->setFocus();
        return;
    // Cases 2 and 4 select English instead of the stored language; of these two, only case 2
    // offers the updater.
    case 2:
        showMessage(QStringLiteral("STO_OCR_baseAndLanguagePackageError"),
                    {QStringLiteral("STO_BUTTON_UPDATE"), QStringLiteral("STO_BUTTON_UPDATELATER")}, true);
        return setDefaultOcrLanguage(kEnglish);
    // The stored language stays selected here, although the updater is offered as in case 2.
    case 3:
        showMessage(QStringLiteral("STO_OCR_basePackageError"),
                    {QStringLiteral("STO_BUTTON_UPDATE"), QStringLiteral("STO_BUTTON_UPDATELATER")}, true);
        return setDefaultOcrLanguage(language);
    case 4:
        showMessage(QStringLiteral("STO_OCR_languagePackageError"), {QStringLiteral("STO_BUTTON_OK")}, false);
        return setDefaultOcrLanguage(kEnglish);
    default:
        return setDefaultOcrLanguage(language);
    }
}

void STOfficeSettingWinCtl::okCWndAction() {
    // A null box writes nothing, so a setting without a control is left as it is. In launch mode 5
    // the delete box is hidden but exists, and it writes back the state it was loaded with.
    auto store = [this](const char* name, QCheckBox* box) {
        if (box) stSettingPlistInfo.setSettingPlistConfig(box->isChecked() ? 1 : 0, settingKey(name));
    };
    store("RenameBeforeSave", btnRenameBeforeSave);
    store("OpenDocument", btnOpenDocument);
    store("DeleteScanFile", btnDeleteScanFile);
    store("KeepLines", btnKeepLines);
    store("KeepTextColor", btnKeepTextColor);
    store("HighlightErrorsWithBackgroundColor", btnHighlightError);
    store("KeepImages", btnKeepImages);
    store("TablesOnly", btnTablesOnly);
    stSettingPlistInfo.setSettingPlistConfig(iSelectLangTag, settingKey("OcrLanguage"));
    if (popImageQuality)
        stSettingPlistInfo.setSettingPlistConfig(QV_OFFICE_BUILD == 1 ? popImageQuality->currentData().toInt()
                                                                      : popImageQuality->currentIndex(),
                                                 settingKey("PictureQuality"));
    stSettingPlistInfo.saveSettingPlistConfig();
    // Must be set before close(), because close() delivers the close event at once and
    // windowShouldClose reports this value.
    m_nCloseMode = 1;
    close();
}

// The help site's page of this window, in the help language of the program's localisation.
QUrl STOfficeSettingWinCtl::helpURL() {
    // arg() is applied to the middle piece before the pieces are joined, so a percent sign in the
    // host or in the page name is left alone.
    return QUrl(getLocalString(QStringLiteral("HelpManualHost")) +
                QStringLiteral("/imaging/downloads/manual/quvindra_help/%1/pc/topic/")
                    .arg(GetHelpLanguageCode(qv::strings::currentLanguage())) +
                QLatin1String(build().helpPage));
}

void STOfficeSettingWinCtl::helpAction() {
    if (!QDesktopServices::openUrl(helpURL()))
        QVLOG_WARN("The help page %s could not be opened.", qUtf8Printable(helpURL().toString()));
}

void STOfficeSettingWinCtl::cancelCWndAction() {
    // Nothing has to be rolled back, since the controls are copied into the map only by
    // okCWndAction.
    m_nCloseMode = 2;
    close();
}

void STOfficeSettingWinCtl::closeEvent(QCloseEvent* event) {
    // The report goes out while the window is still there, and the close is accepted whatever the
    // report returns.
    windowShouldClose();
    event->accept();
}

void STOfficeSettingWinCtl::windowShouldClose() {
    // The object outlives its first close and can receive another close event; the flag keeps the
    // report to one.
    if (reported_) return;
    reported_ = true;
    const int mode = stSettingPlistInfo.getConfigForKey(QStringLiteral("LaunchMode")).toInt();
    const int32_t rc = qv::sendkit::STOHandleCloseSetting(GetQUVNInfoFilePath(), mode, m_nCloseMode);
    QVLOG_INFO("windowShouldClose : %d", int(rc));
    if (rc != 0)
        QVLOG_ERROR("ST%s_SettingClose, STOHandleCloseSetting failed. errCode:[%d]", build().keyPrefix,
                    int(rc));
}

} // namespace qv::office

#if QV_OFFICE_BUILD == 1
// Each build exports its entry function under a name of its own, chosen here.
#define QV_OFFICE_SETTINGS_ENTRY runSTPowerPointConfig
#elif QV_OFFICE_BUILD == 2
#define QV_OFFICE_SETTINGS_ENTRY runSTExcelConfig
#else
#define QV_OFFICE_SETTINGS_ENTRY runSTWordConfig
#endif

// C linkage keeps the symbol name unmangled, so it can be looked up by name. A QApplication must
// already exist, since widgets are created here. The window is handed out through controller as a
// plain pointer that must be cast back to the same class; with a null controller it is shown all
// the same. The return value is 0 on every path.
extern "C" __attribute__((visibility("default"))) int QV_OFFICE_SETTINGS_ENTRY(void** controller) {
    using namespace qv::office;
    QVLOG_INFO("%sSettings Setting Open", build().program);
    auto* window = new STOfficeSettingWinCtl;
    // The size has to be settled before the frame is centred. The available geometry leaves out
    // areas such as the menu bar, so the window is centred in the space that is really free.
    window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    if (controller) *controller = window;
    QVLOG_INFO("%sSettings Setting Open Success", build().program);
    return 0;
}
