#pragma once

// The mail plug-in's settings record: the settings file it shares with the programs that start it
// ("Quvindra Settings" with STMPreview, STMDeleteFile and STMMaxFileSize, and LaunchMode at the top)
// and, for the history record, the common file with the most-recently-used name lists.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace qv::sendto::mail {

inline constexpr char kQuvindraSettings[] = "Quvindra Settings";
inline constexpr char kSTMPreview[] = "STMPreview";
inline constexpr char kSTMDeleteFile[] = "STMDeleteFile";
inline constexpr char kSTMMaxFileSize[] = "STMMaxFileSize";
inline constexpr char kLaunchMode[] = "LaunchMode";
inline constexpr char kSTMFileHistory[] = "STMFileHistory";
inline constexpr int kHistoryLength = 10;

// The launch mode of the running send (1 manager, 2 quick menu, 3 organizer, 4 registration engine).
int launchMode();
void setLaunchMode(int mode);

// The mail launcher's information plist (shipped with the launcher's resources).
QString mailInfoPlistPath();
// The settings file for a launch mode: named by the information plist, else the default name.
QString mailSettingFilePath(int launchMode);
// The common file holding the name history.
QString mailCommonFilePath();

// Whether the application that started the scan (the hand-over's "Application") is the quick menu
// or the earlier quick menu, by the program's name.
bool isQuickMenuApplication(const QString& application);
// Copies the mail settings ("Quvindra Settings" of the mail settings file) into the quick menu's
// preferences, under the mail launcher's identifier in its "Extension App Settings"; the earlier
// quick menu's domain when `application` is the earlier quick menu. False when the settings file
// cannot be read or the preferences were not written.
bool writeConfigToQMSetting(const QString& application);

class STMPlistInfo {
public:
    virtual ~STMPlistInfo() = default;

    bool setPlistPath(const QString& path);
    bool readPlistConfig();
    bool savePlistConfig() const;
    bool resetPlistConfig();

    // Values by key, names compared ignoring case (see the routing in the source).
    QVariant getConfigForKey(const QString& key) const;
    void setPlistConfig(const QVariant& value, const QString& key);

    virtual bool readSettingPlistConfig();
    bool saveSettingPlistConfig();
    virtual bool resetSettingPlistConfig();

    // Puts `text` first in the list under `key` (at most kHistoryLength entries, each once).
    void addObject(const QString& text, const QString& key);

    // The integer value of a key (the default when absent or not a number).
    int intForKey(const QString& key, int defaultValue) const;

    const QString& settingPlistPath() const { return settingPath_; }
    const std::optional<QVariantMap>& settingDictionary() const { return settings_; }

protected:
    std::optional<QVariantMap> own_;      // the own file (the common file)
    std::optional<QVariantMap> settings_; // the settings file
    QString settingPath_;
    QString ownPath_;
};

// Organizer mode: the mail window is never shown and the scanned files are always kept.
class STMPlistInfoForOrganizer : public STMPlistInfo {
public:
    bool readSettingPlistConfig() override;
    bool resetSettingPlistConfig() override;
};

} // namespace qv::sendto::mail
