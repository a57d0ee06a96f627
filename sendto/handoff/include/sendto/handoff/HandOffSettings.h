#pragma once

// The hand-off settings bundles: HandOffSharePointOnlineSettings (the web address the helper opens
// and whether the scanned files are deleted) and HandOffAppSettings, HandOffOneNoteSettings,
// HandOffTeamsSettings and HandOffNotionSettings (whether the scanned files are deleted). A host (the
// quick menu, the home application's profile settings) loads a bundle, calls its entry and shows the
// window; closing the window reports OK (1) or Cancel (2) to the host through STOHandleCloseSetting,
// once, however it closes.
//
// Everything runs on the host's main thread.

#include "sendto/handoff/HandOffRecords.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::sendto::handoff {

// What tells the five bundles apart.
struct HandOffSettingsIdentity {
    const char* bundle;      // "HandOffOneNoteSettings"
    const char* entry;       // its entry function, "runHandOffOneNoteSettings"
    const char* windowClass; // the window's name, "HandOffOneNoteSetting"
    const char* program;     // the helper whose settings file it edits, "HandOffOneNote"
    const char* settingFile; // the default settings file after the suite prefix
    const char* logPrefix;   // "DTO": "DTOSetting, DTOHandleCloseSetting failed. errCode:[%d]"
    bool sharePoint;         // the bundle with the web address
};
// The identity of a bundle name; none for any other name.
const HandOffSettingsIdentity* settingsIdentityForBundle(const QString& bundle);

// The helper's bundle folder among the home application's helpers (empty when it is not there).
QString helperApplicationPath(const HandOffSettingsIdentity& identity);
// The helper's information file when it is a file; empty (and logged) otherwise.
QString GetQUVNInfoFilePath(const HandOffSettingsIdentity& identity);

// The settings record of a bundle: the whole settings file, and the generic section store of the
// helper's own settings record, which the window does not use. Keys are routed without regard to
// letter case. The SharePoint bundle's record also carries "ShowSetting" and "launchURL".
class DTAPlistInfo : public STDTAPlistInfo {
public:
    explicit DTAPlistInfo(const HandOffSettingsIdentity& identity);

    // Loads the settings file named by the helper's information file; true when it is complete.
    bool readSettingPlistConfig();
    // Replaces the loaded file by the defaults (every other key is dropped).
    bool resetSettingPlistConfig();
    // Writes the file through a temporary file and a rename; false without a path or a dictionary.
    bool saveSettingPlistConfig() const;
    QVariant getConfigForKey(const QString& key) const;
    void setSettingPlistConfig(const QVariant& value, const QString& key);

    QString settingPlistPath() const { return strSettingPlistPath_; }
    QVariantMap settingPlistInfo() const { return dictSettingPlistInfo_; }
    bool hasSettingPlistInfo() const { return hasSettings_; }

private:
    const HandOffSettingsIdentity& identity_;
    QVariantMap dictSettingPlistInfo_;
    bool hasSettings_ = false;
    QString strSettingPlistPath_;
    int nLaunchMode_ = 4;
    int nShowSetting_ = 0;
};

// The settings window: the delete check box and OK and Cancel; the SharePoint bundle adds its header,
// the address field and the first-use note.
class HandOffSettingWindow : public QDialog {
public:
    explicit HandOffSettingWindow(const HandOffSettingsIdentity& identity, QWidget* parent = nullptr);

    int closeMode() const { return m_nCloseMode; }
    const DTAPlistInfo& record() const { return *qvDTSPlistInfo; }
    QCheckBox* deleteCheckBox() const { return btnIsDelete; }
    QLineEdit* addressField() const { return m_input; }
    QLabel* noteLabel() const { return m_settingLab; }
    QPushButton* okButton() const { return okCWnd; }
    QPushButton* cancelButton() const { return cancelCwnd; }

    void okClick();
    void cancelClick();
    // The window closes (OK, Cancel, Escape or its close box): the outcome is reported once.
    void done(int result) override;

private:
    void textDidChange(const QString& text);
    void windowShouldClose();

    const HandOffSettingsIdentity& identity_;
    std::unique_ptr<DTAPlistInfo> qvDTSPlistInfo;
    QLabel* m_headerLab = nullptr;
    QLineEdit* m_input = nullptr;
    QCheckBox* btnIsDelete = nullptr;
    QPushButton* okCWnd = nullptr;
    QPushButton* cancelCwnd = nullptr;
    QLabel* m_settingLab = nullptr;
    int m_nCloseMode = 2;
    bool reported_ = false;
};

// A bundle's entry: a new window, centred and shown, handed to the host (which owns it); always 0.
unsigned runHandOffSettings(const HandOffSettingsIdentity& identity, void** controller);

} // namespace qv::sendto::handoff
