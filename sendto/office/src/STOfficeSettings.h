#pragma once

// The settings bundle of an office-document program (WordBridgeSettings, PowerPointBridgeSettings,
// ExcelBridgeSettings): the program's settings file and the settings window a host opens through the
// bundle's entry function.

#include "OfficeBuild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#define STOfficeSettingWinCtl QV_OFFICE_CLASS(SettingWinCtl)

namespace qv::office {

// The program's bundle folder among the home application's helpers, and its information file; empty
// when it is not installed.
QString officeProgramPath();
QString GetQUVNInfoFilePath();

class STOfficePlistInfo {
public:
    // True only when the file holds "LaunchMode" and every settings key of the build.
    bool readSettingPlistConfig();
    bool resetSettingPlistConfig();
    QVariant getConfigForKey(const QString& key) const;
    void setSettingPlistConfig(const QVariant& value, const QString& key);
    bool saveSettingPlistConfig();
    void setLaunchMode(int mode);
    int nLaunchMode = 4;
    const QVariantMap& content() const { return dictSettingPlistInfo; }
    const QString& path() const { return strSettingPlistPath; }

private:
    QVariantMap dictSettingPlistInfo;
    QString strSettingPlistPath;
};

class STOfficeSettingWinCtl : public QWidget {
public:
    STOfficeSettingWinCtl();
    ~STOfficeSettingWinCtl() override;

    void okCWndAction();
    void cancelCWndAction();
    void helpAction();
    static QUrl helpURL();
    int closeMode() const { return m_nCloseMode; }
    int selectedLanguage() const { return iSelectLangTag; }

    QComboBox* popOcrLanguage = nullptr;
    QComboBox* popImageQuality = nullptr;
    QCheckBox* btnRenameBeforeSave = nullptr;
    QCheckBox* btnOpenDocument = nullptr;
    QCheckBox* btnDeleteScanFile = nullptr;
    QLabel* textAvalibeOnlyForSave = nullptr;
    QLabel* textSpecifySetting = nullptr;
    QCheckBox* btnKeepLines = nullptr;
    QCheckBox* btnHighlightError = nullptr;
    QCheckBox* btnKeepTextColor = nullptr;
    QCheckBox* btnKeepImages = nullptr;
    QCheckBox* btnTablesOnly = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setWindowSettings();
    void setImageQualityPopup();
    void setOcrLanguagePopup();
    void setDefaultOcrLanguage(int id);
    void checkLanguagePack();
    void showMessage(const QString& key, const QStringList& buttonKeys, bool update);
    void windowShouldClose();

    STOfficePlistInfo stSettingPlistInfo;
    int m_nCloseMode = 2;
    int iSelectLangTag = 0;
    bool reported_ = false;
    quint64 packageObserver_ = 0;
};

} // namespace qv::office
