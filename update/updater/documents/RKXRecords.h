#pragma once

// The records of the update service's documents: update and new-software items, their relations,
// conditions and the common part of the install document, and the nodes of the update list.
// A null text is an absent value ("nil"); an empty one was given empty.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct RKXRelationInfo {
    QString bundleID, version;
};
using RKXRelationList = std::vector<std::shared_ptr<RKXRelationInfo>>;

struct RKXLocalConditionInfo {
    QString lOption, local;
};

struct RKXConditionInfo {
    QString sOption, serial;
    std::shared_ptr<RKXLocalConditionInfo> localConditionInfo;
};

struct RKXSerialConditionInfo {
    QString sOption, serial;
};

struct RKXOCRPackConditionInfo {
    QString bundleID, version;
};

// One chosen package from download to installation (the fields the selection fills, and the state of
// its download and installation). A group with two or more versions in `moreThanOneArrary` downloads
// and installs them in order.
struct RKXDownloadInfo {
    QString title, bundleId, status, serverModuleURL;
    RKXRelationList relationTo, relationBy, packageTo, packageBy;
    qint64 numSize = 0, numActualSize = 0;
    bool isFromUpdateXML = true;
    QString versionVL, version;
    // The package's SHA-256 (hex) and the maker's signature over it (base64), from the document.
    QString sha256, signature;
    std::vector<std::shared_ptr<RKXDownloadInfo>> moreThanOneArrary;
    bool isSetUpFlag = true, isInstallFlag = true;
    // 0 not downloaded, 1 downloaded or passed over, 2 installing, 3 installed, 4 download failed,
    // 5 install failed.
    int iProcessFlag = 0;
    int indexDownloadFlag = 0, indexInstallFlag = 0;
    QString localModulePath;
};

struct RKXUpdateDetail {
    bool isUpdate = true;
    QString title;
    QString bundleID, appPath, version, targetVersion, versionVL, strSize;
    qint64 numSize = 0, numActualSize = 0, numInstallSize = 0;
    QString linkAddress, description, license, onlineUpdateVersion, exclude, moduleURL;
    QDateTime pubDate, delDate;
    std::optional<RKXRelationList> relationTo;
    RKXRelationList relationBy;
    QString localLicensePath;
    bool isRead = false;
    QStringList instchkKey, instchkPath;
    bool isFromUpdateXML = true;
    QString readme, localReadme, targetMaxVersion;
    std::optional<std::vector<std::shared_ptr<RKXConditionInfo>>> conditions;
    std::vector<std::shared_ptr<RKXDownloadInfo>> moreThanOneArrary;
    std::optional<RKXRelationList> packageTo;
    RKXRelationList packageBy, relationAndPackageTo, relationAndPackageBy;
    QString apiResultKey, moduleURLJP, strSizeJP;
    qint64 numInstallSizeJP = 0;
    QString notificationContentForShow, privacyUrl;
    QString sha256, signature; // of the module, from its "sha256" and "signature" attributes
    QString sha256JP, signatureJP;
};
using RKXUpdateList = std::vector<std::shared_ptr<RKXUpdateDetail>>;

// The update notices of one software item: one text per notice version.
struct RKXUpdateNotificationContent {
    QString version, content;
};
struct RKXUpdateNotificationDetail {
    QString bundleID;
    std::vector<RKXUpdateNotificationContent> notificationContent;
};
using RKXUpdateNotificationList = std::vector<RKXUpdateNotificationDetail>;

struct RKXUpdateCommonInfo {
    QString auth, license, localLicensePath;
    QStringList serialNoList;
    int updateSoftCount = 0, noInstallSoftCount = 0, entrance = 0;
    bool isNoInstallRead = false;
    int setupType = 0;
    QString readMe, localReadMePath;
    bool isOCRPackSupport = false;
};

struct RKXNodeData {
    QString name;
    std::shared_ptr<RKXUpdateDetail> updates;
    bool container = true;
    static RKXNodeData nodeDataWithName(const QString& name) { return {name, nullptr, true}; }
};

struct RKXInstallConditionInfo {
    std::shared_ptr<RKXLocalConditionInfo> localConditionInfo;
    std::shared_ptr<RKXSerialConditionInfo> serialConditionInfo;
};

struct RKXInstallExpansionDetail {
    QString bundleID, version;
    std::optional<std::vector<std::shared_ptr<RKXInstallConditionInfo>>> conditions;
};
using RKXInstallExpansionList = std::vector<std::shared_ptr<RKXInstallExpansionDetail>>;

struct RKXAPPConditionInfo {
    QString appOption, appid, targetMinVersion, targetMaxVersion;
};

struct RKXNotificationConditionInfo {
    std::shared_ptr<RKXAPPConditionInfo> appConditionInfo;
    std::shared_ptr<RKXLocalConditionInfo> localConditionInfo;
    std::shared_ptr<RKXSerialConditionInfo> serialConditionInfo;
};

struct RKXNotificationDetail {
    QString priority, notificationId, title;
    QDateTime pubDate;
    QString strPubDate;
    QDateTime delDate;
    QString description, linkAddress;
    std::optional<std::vector<std::shared_ptr<RKXNotificationConditionInfo>>> arrNotificationConditionInfo;
    QString strOnlineUpdateVersion;
};
using RKXNotificationList = std::vector<std::shared_ptr<RKXNotificationDetail>>;

struct RKXNotificationCommonInfo {
    int notificationHighCount = 0, notificationNoneCount = 0;
    bool isUpdateWindowShowButton = true;
};

struct RKXNotificationNodeData {
    QString name;
    std::shared_ptr<RKXNotificationDetail> noticationDetails;
    bool container = true;
    bool isContainer() const { return container; }
    static RKXNotificationNodeData nodeDataWithName(const QString& name) { return {name, nullptr, true}; }
};

// A node of the update list's tree: a group with its children, or a leaf with its item.
struct RKXTreeNode {
    RKXNodeData data;
    std::vector<RKXTreeNode> children;
    std::shared_ptr<struct RKXNotificationDetail> notification; // the leaf of the notification tree
};
// The tree of a group description: "Name" and "Children", each child a group description (a
// QVariantMap) or an item (std::shared_ptr<RKXUpdateDetail> in a QVariant); anything else is skipped.
struct RKXTreeGroup {
    QString name;
    std::vector<std::variant<RKXTreeGroup, std::shared_ptr<RKXUpdateDetail>>> children;
};
RKXTreeNode RKXTreeNodeFromGroup(const RKXTreeGroup& group);

// Copies of a multilingual element: its attributes plus "value", the text.
using RKXLanguageCopies = std::vector<QVariantMap>;

// The language rule of the documents: the code of the user's first preferred language, or null.
QString RKXDocumentLanguage(const QString& preferred);
QString RKXDocumentLanguage();
// The copy whose "lang" is the user's document code, else the first copy without "lang"; empty
// when neither exists.
std::optional<QVariantMap> RKXPriorityObject(const RKXLanguageCopies& copies,
                                             const QString& documentLanguage);

// A document date "yyyy/MM/dd HH:mm:ss" in GMT; invalid when the text does not read so.
QDateTime RKXDocumentDate(const QString& text);
