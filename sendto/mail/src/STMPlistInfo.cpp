/*
 * Reads, changes and saves mail settings held in two maps: own_, from the path the caller sets,
 * and settings_, from the file that the launch mode selects. The three settings keys live in a
 * nested section of settings_, and getConfigForKey and setPlistConfig decide which map a key
 * belongs to. Setters change memory only; the save methods write to disk. readSettingPlistConfig
 * returns false when the section or one of its keys is missing, and resetSettingPlistConfig fills
 * such gaps. A separate function copies the section into the quick menu's own settings.
 */
#include "sendto/mail/STMPlistInfo.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "sendto/shared/SendKitShared.h"

#include <QDir>
#include <QFileInfo>

namespace qv::sendto::mail {

namespace {

// Shared by every STMPlistInfo in the process: it selects the settings file, and reading that file
// can change it.
int g_nLaunchMode = 0;

void mailLog(const QString& line) {
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "MailSendPlugin", __LINE__, "%s", qPrintable(line));
}

// These three keys are the ones routed to the nested section; other keys go elsewhere.
bool isSettingsKey(const QString& key) {
    return key.compare(QLatin1String(kSTMPreview), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String(kSTMDeleteFile), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String(kSTMMaxFileSize), Qt::CaseInsensitive) == 0;
}

// The key of `dictionary` that equals `key` ignoring case (the key itself when none does).
QString storedKey(const QVariantMap& dictionary, const QString& key) {
    // An exact match wins over one that differs in case. Writers also insert under the returned
    // key, so a stored "stmpreview" is updated instead of gaining a second entry beside it.
    if (dictionary.contains(key)) return key;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0) return it.key();
    return key;
}

QVariant valueIgnoringCase(const QVariantMap& dictionary, const QString& key) {
    return dictionary.value(storedKey(dictionary, key));
}

constexpr int kDefaults[3] = {1, 1, 3}; // STMPreview, STMDeleteFile, STMMaxFileSize
// Same order as kDefaults, since resetSettingPlistConfig reads both with one index.
const char* const kSettingKeys[3] = {kSTMPreview, kSTMDeleteFile, kSTMMaxFileSize};

} // namespace

int launchMode() {
    return g_nLaunchMode;
}
void setLaunchMode(int mode) {
    g_nLaunchMode = mode;
}

QString mailInfoPlistPath() {
    return QDir(QString::fromStdString(paths::resourceDir("MailSendPlugin"))).filePath("QuvindraInfo.plist");
}

// A path named by the info plist takes precedence; the file names built below are the fallback
// when it gives none.
QString mailSettingFilePath(int mode) {
    const int kind = mode == sendkit::kLaunchKindOrganizer ? sendkit::kLaunchKindOrganizer : 0;
    const QString named = sendkit::GetSettingFilePathFromQVInfo(mailInfoPlistPath(), kind);
    if (!named.isEmpty()) return named;
    const QString name =
        QString::fromLatin1(kSuitePrefix) + (mode == 3 ? QStringLiteral(".STMailSettingForOrganizer.plist")
                                                       : QStringLiteral(".MailSendLauncherSetting.plist"));
    return QDir(QString::fromStdString(paths::preferencesDir())).filePath(name);
}

QString mailCommonFilePath() {
    return QDir(QString::fromStdString(paths::preferencesDir()))
        .filePath(QString::fromLatin1(kSuitePrefix) + QStringLiteral(".MailSendLauncherCommon.plist"));
}

namespace {

// The quick menu's program name without the bundle suffix: "ActionPicker" or "ActionPickerClassic".
QString quickMenuName(const QString& application) {
    QString name = QFileInfo(application).fileName();
    if (name.endsWith(QLatin1String(".app"))) name.chop(4);
    return name;
}

} // namespace

bool isQuickMenuApplication(const QString& application) {
    const QString name = quickMenuName(application);
    return name == QLatin1String("ActionPicker") || name == QLatin1String("ActionPickerClassic");
}

// Reads the mail settings file from disk, so changes still in memory are not carried over. The
// application name only picks the domain, and any name but "ActionPickerClassic" gets the newer
// one; isQuickMenuApplication is the test for whether the name belongs to a quick menu.
bool writeConfigToQMSetting(const QString& application) {
    const bool earlier = quickMenuName(application) == QLatin1String("ActionPickerClassic");
    const QString domainName =
        QString::fromLatin1(kSuitePrefix) +
        (earlier ? QStringLiteral(".QuvindraDazuQMSetting") : QStringLiteral(".QuvindraDazuNewQMSetting"));
    const QString path = mailSettingFilePath(0);
    if (path.isEmpty()) {
        mailLog(QStringLiteral("writeConfigToQMSetting, GetPrefsPath() failed."));
        return false;
    }
    const QVariant mail = plist::readPlist(path);
    if (mail.typeId() != QMetaType::QVariantMap) return false;
    Defaults domain(domainName);
    // Both map levels are fetched whole, changed and put back, so the entries of other extensions
    // survive the write.
    QVariantMap settings = domain.mapValue(QStringLiteral("Zereverer Settings"));
    QVariantMap apps = settings.value(QStringLiteral("Extension App Settings")).toMap();
    const QVariantMap mailMap = mail.toMap();
    // Without the section, an entry already in the quick menu's settings stays as it was.
    if (mailMap.contains(QLatin1String(kQuvindraSettings)))
        apps.insert(QString::fromLatin1(kMailLauncherBundleId),
                    mailMap.value(QLatin1String(kQuvindraSettings)));
    settings.insert(QStringLiteral("Extension App Settings"), apps);
    return domain.setValue(QStringLiteral("Zereverer Settings"), settings);
}

bool STMPlistInfo::setPlistPath(const QString& path) {
    ownPath_ = path;
    return !path.isEmpty();
}

// A missing or unreadable file is replaced by the defaults on disk, so the result then tells
// whether that save worked.
bool STMPlistInfo::readPlistConfig() {
    if (ownPath_.isEmpty()) return false;
    if (QFileInfo(ownPath_).isFile()) {
        QVariantMap read;
        if (sendkit::STOReadPlist(ownPath_, &read) == sendkit::noErr) {
            own_ = read;
            return true;
        }
    }
    return resetPlistConfig();
}

bool STMPlistInfo::savePlistConfig() const {
    if (ownPath_.isEmpty() || !own_) return false;
    QDir().mkpath(QFileInfo(ownPath_).absolutePath());
    return sendkit::STOSavePlist(ownPath_, *own_) == sendkit::noErr;
}

bool STMPlistInfo::resetPlistConfig() {
    // The defaults are in place even when no path is set and the result is false.
    own_ = QVariantMap{{kSTMPreview, 1}, {kSTMDeleteFile, 1}, {kSTMMaxFileSize, 3}};
    if (ownPath_.isEmpty()) return false;
    return savePlistConfig();
}

QVariant STMPlistInfo::getConfigForKey(const QString& key) const {
    if (isSettingsKey(key)) {
        // Once the section exists it alone answers for these keys: one missing from it gives an
        // invalid value, with no second look in own_.
        if (settings_ && settings_->contains(kQuvindraSettings))
            return valueIgnoringCase(settings_->value(kQuvindraSettings).toMap(), key);
        return own_ ? valueIgnoringCase(*own_, key) : QVariant();
    }
    if (key.compare(QLatin1String(kLaunchMode), Qt::CaseInsensitive) == 0) {
        if (settings_) return valueIgnoringCase(*settings_, key);
        return own_ ? valueIgnoringCase(*own_, key) : QVariant();
    }
    return own_ ? valueIgnoringCase(*own_, key) : QVariant();
}

// Values for the three settings keys are dropped while settings_ is not loaded; with settings_
// loaded but no section, they go to own_.
void STMPlistInfo::setPlistConfig(const QVariant& value, const QString& key) {
    if (isSettingsKey(key)) {
        if (!settings_) return;
        if (settings_->contains(kQuvindraSettings)) {
            // toMap returns a copy, so the changed section has to be inserted again.
            QVariantMap inner = settings_->value(kQuvindraSettings).toMap();
            inner.insert(storedKey(inner, key), value);
            settings_->insert(kQuvindraSettings, inner);
            return;
        }
        if (own_) own_->insert(storedKey(*own_, key), value);
        return;
    }
    if (key.compare(QLatin1String(kLaunchMode), Qt::CaseInsensitive) == 0 && settings_) {
        settings_->insert(storedKey(*settings_, key), value);
        return;
    }
    if (own_) own_->insert(storedKey(*own_, key), value);
}

// The default stands in for a missing or non-numeric value; a stored 0 is returned as 0.
int STMPlistInfo::intForKey(const QString& key, int defaultValue) const {
    bool ok = false;
    const int value = getConfigForKey(key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool STMPlistInfo::readSettingPlistConfig() {
    // The path is fixed before the stored mode is read, so a later save goes back to this same
    // file even if the mode changes below.
    settingPath_ = mailSettingFilePath(g_nLaunchMode);
    settings_.reset();
    if (QFileInfo(settingPath_).isFile()) {
        QVariantMap read;
        if (sendkit::STOReadPlist(settingPath_, &read) == sendkit::noErr) settings_ = read;
    }
    if (!settings_) return false;
    mailLog(QStringLiteral("readSettingPlistConfig : %1").arg(g_nLaunchMode));
    // Mode 4 is kept whatever the file says; in other modes a numeric stored value replaces the
    // current one.
    if (g_nLaunchMode != 4) {
        bool ok = false;
        const int stored = valueIgnoringCase(*settings_, kLaunchMode).toInt(&ok);
        if (ok) g_nLaunchMode = stored;
    }
    // On these failures settings_ stays loaded, so a reset can complete it without losing the
    // values it has.
    if (!settings_->contains(kQuvindraSettings)) return false;
    const QVariantMap inner = settings_->value(kQuvindraSettings).toMap();
    for (const char* key : kSettingKeys)
        if (!inner.contains(storedKey(inner, key))) return false;
    return true;
}

bool STMPlistInfo::saveSettingPlistConfig() {
    if (settingPath_.isEmpty() || !settings_) return false;
    // Only mode 3 is written here; in other modes the stored value is saved as it stands.
    if (g_nLaunchMode == 3) settings_->insert(kLaunchMode, 3);
    QDir().mkpath(QFileInfo(settingPath_).absolutePath());
    return sendkit::STOSavePlist(settingPath_, *settings_) == sendkit::noErr;
}

// Fills gaps and overwrites no setting. If the section holds only kSTMMaxFileSize = 5 and own_
// holds only kSTMDeleteFile = 0, the 5 stays, 0 is taken from own_, and kSTMPreview becomes 1 from
// kDefaults. Nothing reaches the disk until saveSettingPlistConfig runs.
bool STMPlistInfo::resetSettingPlistConfig() {
    if (settingPath_.isEmpty()) settingPath_ = mailSettingFilePath(g_nLaunchMode);
    if (!settings_) settings_ = QVariantMap();
    QVariantMap inner = settings_->value(kQuvindraSettings).toMap();
    for (int i = 0; i < 3; ++i) {
        const QString key = QString::fromLatin1(kSettingKeys[i]);
        if (inner.contains(storedKey(inner, key))) continue;
        const QVariant fromOwn = own_ ? valueIgnoringCase(*own_, key) : QVariant();
        inner.insert(key, fromOwn.isValid() ? fromOwn : QVariant(kDefaults[i]));
    }
    settings_->insert(kQuvindraSettings, inner);
    mailLog(QStringLiteral("resetSettingPlistConfig : %1").arg(g_nLaunchMode));
    settings_->insert(kLaunchMode, g_nLaunchMode);
    return true;
}

// Keeps the newest entry first without duplicates: adding C to A, B, C gives C, A, B. A new text
// on a full list first cuts it to kHistoryLength - 1 entries, so the prepend brings it back to
// exactly kHistoryLength.
void STMPlistInfo::addObject(const QString& text, const QString& key) {
    QStringList list = getConfigForKey(key).toStringList();
    const qsizetype found = list.indexOf(text); // exact, case-sensitive
    if (found >= 0)
        list.removeAt(found);
    else if (list.size() >= kHistoryLength)
        list.erase(list.begin() + (kHistoryLength - 1), list.end());
    list.prepend(text);
    setPlistConfig(list, key);
}

// Preview off and delete on are forced over whatever the file holds. They are set in settings_, so
// a later save writes them out too. After a failed read they are not applied; the reset below does
// that.
bool STMPlistInfoForOrganizer::readSettingPlistConfig() {
    const bool read = STMPlistInfo::readSettingPlistConfig();
    if (read) {
        setPlistConfig(0, kSTMPreview);
        setPlistConfig(1, kSTMDeleteFile);
    }
    return read;
}

// The base method keeps values already present, so the two fixed ones have to be set after it.
bool STMPlistInfoForOrganizer::resetSettingPlistConfig() {
    const bool reset = STMPlistInfo::resetSettingPlistConfig();
    if (reset) {
        setPlistConfig(0, kSTMPreview);
        setPlistConfig(1, kSTMDeleteFile);
    }
    return reset;
}

} // namespace qv::sendto::mail
