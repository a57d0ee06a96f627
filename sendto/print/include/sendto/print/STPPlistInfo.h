#pragma once

// The print plug-in's settings: the print options file in the Preferences folder and the settings
// file shared with the hosts ("Quvindra Settings" with the layout flags, LaunchMode at the top), with
// the routing between the two, and the messages of the plug-in's result codes.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace qv::sendto::print {

inline constexpr char kQuvindraSettings[] = "Quvindra Settings";
inline constexpr char kSTPSaveFile[] = "STPSaveFile";
inline constexpr char kSTPMagnification[] = "STPMagnification";
inline constexpr char kSTPAutoRotate[] = "STPAutoRotate";
inline constexpr char kSTPCentering[] = "STPCentering";
inline constexpr char kSTPShowPreView[] = "STPShowPreView";
inline constexpr char kLaunchMode[] = "LaunchMode";

// The launch mode of the running job (1 manager, 2 quick menu, 3 organizer, 4 registration engine).
int launchMode();
void setLaunchMode(int mode);
// Chooses the print options file when the host is not the print launcher.
bool launchFromQV();
void setLaunchFromQV(bool fromQV);

// The print launcher's information plist, the settings file of a launch mode and the print options
// file by the host rule (the launcher's own, else the quick menu's copy).
QString printInfoPlistPath();
QString printSettingFilePath(int launchMode);
QString printOptionsFilePath(bool hostIsLauncher);

class STPPlistInfo {
public:
    int setPlistPath(const QString& path);
    int readPlistConfig();
    int savePlistConfig() const;
    int resetPlistConfig();

    QVariant getConfigForKey(const QString& key) const;
    void setPlistConfig(const QVariant& value, const QString& key);
    int intForKey(const QString& key, int defaultValue) const;

    bool readSettingPlistConfig();
    bool saveSettingPlistConfig();
    bool resetSettingPlistConfig();

    const QString& settingPlistPath() const { return settingPath_; }
    const QString& plistPath() const { return optionsPath_; }

    // The message key of a result code; empty for the codes without one.
    static QString getLocalizableString(int code);

private:
    std::optional<QVariantMap> options_;
    std::optional<QVariantMap> settings_;
    QString settingPath_;
    QString optionsPath_;
};

} // namespace qv::sendto::print
