/*
 * Holds the data side of the classic edit window: a property-list reader and writer, the state of
 * the batch being edited, and a settings record addressed by section. The two property-list
 * classes take their path first through setPlistPath, since their read and save calls have no path
 * argument. The getters return maps and lists by value, so changing a returned one does not change
 * the record; the change has to go back through a setter.
 */
#pragma once

// The records behind the classic edit window: the export-result reader that normalises each content
// entry, the window's model of the old and working contents sets, and a settings record.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qv::sendto::handoff {

// Results of the readers.
inline constexpr int kRecordNoFile = 0x10001;
inline constexpr int kRecordNotDictionary = 0x10002;
// STDTAWindowController.h uses 0x10005 and 0x10006 for its name check, so a new result here must
// avoid those two to stay distinct.
inline constexpr int kRecordFillFailed = 0x10003;

QString contentKey(int n); // "CONTENT<n>"

// Replaces each of the characters by one space and trims the ends.
QString removeNotAllowedCharacter(const QString& text, const QString& characters);

class STDTAContentsPlistInfo {
public:
    bool setPlistPath(const QString& path);
    int readPlistInfo();
    QVariantMap getContentsInfoDict() const { return dictContentsInfo_; }
    QVariant objectForKey(const QString& key) const;
    void setPlistInfo(const QVariant& value, const QString& key);
    bool savePlistInfo() const;

private:
    QString strPlistPath_;
    QVariantMap dictContentsInfo_;
    bool read_ = false;
};

// The mutex makes this class uncopyable, so it is shared by pointer: STDTAMainControllor holds the
// object as a member, and STDTAWindowController is built with a pointer to it.
class STDTAFiles {
public:
    void setOldContentsInfo(const QStringList& paths);
    QVariantMap getOldContentsInfo() const;
    QVariantMap getContentsInfo() const;
    void updateContentsInfo(const QVariantMap& contents);
    QString getSaveFolder() const { return strSaveFolder_; }
    void setSaveFolder(const QString& folder) { strSaveFolder_ = folder; }
    QStringList getEditedNumber() const;
    void addEditedNumber(const QString& key);
    void removeEditedNumber(const QString& key);
    void setPaths(const QStringList& paths);
    void setOldPaths(const QStringList& paths);
    // Forwards to setPaths, so it takes file paths in spite of its name; updateContentsInfo is the
    // one that takes a contents map.
    void setContentsInfo(const QStringList& paths) { setPaths(paths); }
    QStringList getPaths() const { return arrFilesPath_; }
    QStringList getOldPaths() const { return arrOldFilesPath_; }
    bool isAllFileJPEGs() const;
    static double getFileSize(const QString& path);
    static double getContentSize(const QVariantMap& content);

private:
    // Mutable, so that const getters can lock it too.
    mutable QMutex mutex_;
    QStringList arrFilesPath_;
    QString strSaveFolder_;
    QStringList arrOldFilesPath_;
    QVariantMap dictOldContentsInfo_;
    QVariantMap dictContentsInfo_;
    QStringList arrEditedNumber_;
};

// DTAPlistInfo derives from this class and declares private members of the same names
// (dictSettingPlistInfo_, hasSettings_, nLaunchMode_). Such an object holds both sets, and the
// methods declared here work on the set below.
class STDTAPlistInfo {
public:
    bool setPlistPath(const QString& path);
    int readPlistConfig(const QString& section);
    bool savePlistConfig(const QString& section) const;
    int resetPlistConfig();
    void setPlistConfig(const QVariant& value, const QString& key);
    void addObject(const QVariant& value, const QString& arrayKey);
    QVariantMap plistInfo() const { return dictPlistInfo_; }
    void setLaunchMode(int mode);
    int launchMode() const { return nLaunchMode_; }

private:
    QVariantMap dictPlistInfo_;
    QString strPlistPath_;
    QVariantMap dictSettingPlistInfo_;
    int nLaunchMode_ = 4;
    bool hasSettings_ = false;
};

} // namespace qv::sendto::handoff
