/*
 * Reads, merges and writes the print settings, which lie in two property lists. The options file
 * is a flat map; the settings file holds the launch mode and, in a nested map, the four layout
 * values and the show-dialog flag. Lookups prefer the nested map once it exists. The path must be
 * set and the options read before the settings, so that resetSettingPlistConfig() can carry older
 * values over. Changes stay in memory until the two save methods are called.
 */
#include "sendto/print/STPPlistInfo.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "sendto/shared/SendKitShared.h"

#include <QDir>
#include <QFileInfo>

namespace qv::sendto::print {

namespace {

// Shared by the whole process: setLaunchMode() sets it, and readSettingPlistConfig() may replace
// it with the stored mode.
int g_nLaunchMode = 0;
bool gbLaunchFromQV = false;

// The keys that belong in the nested map. A key added here is also filled in by
// resetSettingPlistConfig(), so it needs an entry in defaultOptions().
const char* const kLayoutKeys[] = {kSTPSaveFile, kSTPMagnification, kSTPAutoRotate, kSTPCentering};

bool isLayoutKey(const QString& key) {
    for (const char* k : kLayoutKeys)
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Finds the spelling already in the map, exact match first, so that an insert overwrites that
// entry and does not add a twin in other letter case. With no match the given key comes back and a
// new entry is made.
QString storedKey(const QVariantMap& dictionary, const QString& key) {
    if (dictionary.contains(key)) return key;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0) return it.key();
    return key;
}

QVariant valueIgnoringCase(const QVariantMap& dictionary, const QString& key) {
    return dictionary.value(storedKey(dictionary, key));
}

QVariantMap defaultOptions() {
    return {{"STPPrinterName", QString()},
            {"STPCopies", 1},
            {kSTPMagnification, 0},
            {kSTPAutoRotate, 1},
            {kSTPCentering, 1},
            {kSTPSaveFile, 1},
            {"STPPreView", 0},
            {kSTPShowPreView, 1}};
}

} // namespace

int launchMode() {
    return g_nLaunchMode;
}
void setLaunchMode(int mode) {
    g_nLaunchMode = mode;
}
bool launchFromQV() {
    return gbLaunchFromQV;
}
void setLaunchFromQV(bool fromQV) {
    gbLaunchFromQV = fromQV;
}

QString printInfoPlistPath() {
    return QDir(QString::fromStdString(paths::resourceDir("PrintSendExtras"))).filePath("QuvindraInfo.plist");
}

QString printSettingFilePath(int mode) {
    // Modes other than the organizer's all ask with kind 0. The names below are used only if the
    // suite's own file gives no path.
    const int kind = mode == sendkit::kLaunchKindOrganizer ? sendkit::kLaunchKindOrganizer : 0;
    const QString named = sendkit::GetSettingFilePathFromQVInfo(printInfoPlistPath(), kind);
    if (!named.isEmpty()) return named;
    return QDir(QString::fromStdString(paths::preferencesDir()))
        .filePath(QString::fromLatin1(kSuitePrefix) +
                  (mode == 3 ? QStringLiteral(".STPrintSettingForOrganizer.plist")
                             : QStringLiteral(".PrintSendLauncherSetting.plist")));
}

QString printOptionsFilePath(bool hostIsLauncher) {
    // The launcher's file is used when the launcher is the host or the process-wide flag is set;
    // other hosts have their own.
    const QString name = hostIsLauncher || gbLaunchFromQV ? QStringLiteral(".PrintSendLauncher.plist")
                                                          : QStringLiteral(".QMPrintSendLauncher.plist");
    return QDir(QString::fromStdString(paths::preferencesDir()))
        .filePath(QString::fromLatin1(kSuitePrefix) + name);
}

int STPPlistInfo::setPlistPath(const QString& path) {
    optionsPath_ = path;
    return 0;
}

// A missing file is created with the defaults at once. One that exists but cannot be read gives an
// empty map, so lookups fall back to the caller's default and the file stays as it is until the
// next save.
int STPPlistInfo::readPlistConfig() {
    if (optionsPath_.isEmpty()) return -4;
    if (!QFileInfo(optionsPath_).isFile()) return resetPlistConfig();
    QVariantMap read;
    options_ = sendkit::STOReadPlist(optionsPath_, &read) == sendkit::noErr ? read : QVariantMap();
    return 0;
}

// Gives -4 without a path or loaded options and -8 when the write fails.
int STPPlistInfo::savePlistConfig() const {
    if (optionsPath_.isEmpty() || !options_) return -4;
    QDir().mkpath(QFileInfo(optionsPath_).absolutePath());
    return sendkit::STOSavePlist(optionsPath_, *options_) == sendkit::noErr ? 0 : -8;
}

int STPPlistInfo::resetPlistConfig() {
    options_ = defaultOptions();
    if (optionsPath_.isEmpty()) optionsPath_ = printOptionsFilePath(false);
    // The result is not passed on: if the write fails, the defaults still serve from memory.
    savePlistConfig();
    return 0;
}

// Once the nested map exists it alone answers for layout keys: one missing there is not looked up
// in the options, and the result is invalid. The show-dialog flag then counts as 1. The launch
// mode comes from the top level of the settings, and other keys from the options.
QVariant STPPlistInfo::getConfigForKey(const QString& key) const {
    const bool inSettings = settings_ && settings_->contains(kQuvindraSettings);
    if (isLayoutKey(key)) {
        if (inSettings) return valueIgnoringCase(settings_->value(kQuvindraSettings).toMap(), key);
        return options_ ? valueIgnoringCase(*options_, key) : QVariant();
    }
    if (key.compare(QLatin1String(kSTPShowPreView), Qt::CaseInsensitive) == 0) {
        if (inSettings) {
            const QVariant value = valueIgnoringCase(settings_->value(kQuvindraSettings).toMap(), key);
            return value.isValid() ? value : QVariant(1);
        }
        return options_ ? valueIgnoringCase(*options_, key) : QVariant();
    }
    if (key.compare(QLatin1String(kLaunchMode), Qt::CaseInsensitive) == 0 && settings_)
        return valueIgnoringCase(*settings_, key);
    return options_ ? valueIgnoringCase(*options_, key) : QVariant();
}

// Writes to the place getConfigForKey() reads from. Before the settings are loaded, a layout or
// show-dialog value is dropped.
void STPPlistInfo::setPlistConfig(const QVariant& value, const QString& key) {
    if (isLayoutKey(key) || key.compare(QLatin1String(kSTPShowPreView), Qt::CaseInsensitive) == 0) {
        if (!settings_) return;
        if (settings_->contains(kQuvindraSettings)) {
            // toMap() returns a copy, so the changed map has to be put back.
            QVariantMap inner = settings_->value(kQuvindraSettings).toMap();
            inner.insert(storedKey(inner, key), value);
            settings_->insert(kQuvindraSettings, inner);
        } else if (options_) {
            options_->insert(storedKey(*options_, key), value);
        }
        return;
    }
    if (key.compare(QLatin1String(kLaunchMode), Qt::CaseInsensitive) == 0 && settings_) {
        settings_->insert(storedKey(*settings_, key), value);
        return;
    }
    if (options_) options_->insert(storedKey(*options_, key), value);
}

// The default applies when the value is missing or not a number; a stored 0 is returned as 0.
int STPPlistInfo::intForKey(const QString& key, int defaultValue) const {
    bool ok = false;
    const int value = getConfigForKey(key).toInt(&ok);
    return ok ? value : defaultValue;
}

// False does not mean that nothing was loaded: the file may have been read but lack the nested map
// or its save-file entry. Callers answer false with resetSettingPlistConfig(), which fills the
// gaps.
bool STPPlistInfo::readSettingPlistConfig() {
    settingPath_ = printSettingFilePath(g_nLaunchMode);
    settings_.reset();
    if (QFileInfo(settingPath_).isFile()) {
        QVariantMap read;
        if (sendkit::STOReadPlist(settingPath_, &read) == sendkit::noErr) settings_ = read;
    }
    if (!settings_) return false;
    // Mode 3 was asked for by the caller and is kept; otherwise a stored mode takes over for the
    // whole process.
    if (g_nLaunchMode != 3) {
        bool ok = false;
        const int stored = valueIgnoringCase(*settings_, kLaunchMode).toInt(&ok);
        if (ok) g_nLaunchMode = stored;
    }
    if (!settings_->contains(kQuvindraSettings)) return false;
    const QVariantMap inner = settings_->value(kQuvindraSettings).toMap();
    return inner.contains(storedKey(inner, kSTPSaveFile));
}

bool STPPlistInfo::saveSettingPlistConfig() {
    // Needs an earlier read or reset, which set the path and the map.
    if (settingPath_.isEmpty() || !settings_) return false;
    if (g_nLaunchMode == 3) settings_->insert(kLaunchMode, 3);
    QDir().mkpath(QFileInfo(settingPath_).absolutePath());
    return sendkit::STOSavePlist(settingPath_, *settings_) == sendkit::noErr;
}

// Only fills gaps: a layout value already in the nested map stays, a missing one comes from the
// options, and failing that from the defaults. A stored save-file value of 0 thus survives while a
// missing centring becomes 1. Nothing is written to disk here.
bool STPPlistInfo::resetSettingPlistConfig() {
    if (settingPath_.isEmpty()) settingPath_ = printSettingFilePath(g_nLaunchMode);
    if (!settings_) settings_ = QVariantMap();
    QVariantMap inner = settings_->value(kQuvindraSettings).toMap();
    const QVariantMap defaults = defaultOptions();
    for (const char* key : kLayoutKeys) {
        if (inner.contains(storedKey(inner, key))) continue;
        const QVariant fromOptions = options_ ? valueIgnoringCase(*options_, key) : QVariant();
        inner.insert(key, fromOptions.isValid() ? fromOptions : defaults.value(key));
    }
    if (!inner.contains(storedKey(inner, kSTPShowPreView))) {
        const QVariant fromOptions = options_ ? valueIgnoringCase(*options_, kSTPShowPreView) : QVariant();
        inner.insert(kSTPShowPreView, fromOptions.isValid() ? fromOptions : QVariant(1));
        // The options get the flag too if they lacked it, so both maps agree.
        if (options_ && !fromOptions.isValid()) options_->insert(kSTPShowPreView, 1);
    }
    settings_->insert(kQuvindraSettings, inner);
    settings_->insert(kLaunchMode, g_nLaunchMode);
    return true;
}

// Gives the text key and not the text itself. An unlisted code gives an empty string, which
// errorAlert() takes as nothing to show.
QString STPPlistInfo::getLocalizableString(int code) {
    switch (code) {
    case -11:
        return QStringLiteral("OutLetErrMsg");
    case -9:
        return QStringLiteral("FilePathErrMsg");
    case -8:
        return QStringLiteral("FileOpErrMsg");
    case -7:
        return QStringLiteral("PrintInfoErrMsg");
    case -6:
        return QStringLiteral("PrintOpErrMsg");
    case -5:
        return QStringLiteral("NibLoadErrMsg");
    case -4:
        return QStringLiteral("InstanceErrMsg");
    case -2:
        return QStringLiteral("MemoryErrMsg");
    case -1:
        return QStringLiteral("ParamErrMsg");
    case 2:
        return QStringLiteral("PrintCancelMsg");
    case 3:
        return QStringLiteral("PrintExitMsg");
    case 4:
        return QStringLiteral("OK_BUTTON");
    case 5:
        return QStringLiteral("CANCEL_BUTTON");
    default:
        return {};
    }
}

} // namespace qv::sendto::print
