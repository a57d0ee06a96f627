// Which update items apply: installed products and versions, the support list, the operating
// system, dates, the updater's own version, the serial and country conditions, the version chains,
// and the grouping of relations and packages.

#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include <algorithm>
#include <functional>
#include <set>

namespace {

constexpr qint64 kMinSize = 100000;
constexpr qint64 kMaxSize = INT64_C(9999900000);

bool isExclude(const QString& option) {
    return option.trimmed().compare(u"exclude", Qt::CaseInsensitive) == 0;
}

bool asciiAlnum(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (c.unicode() > 127 || !c.isLetterOrNumber()) return false;
    return true;
}

void info(const QString& text) {
    RKX_ULOG(RKX_LOG_INFORMATION, text);
}

// A single item, or the versions of its chain.
std::vector<std::shared_ptr<RKXDownloadInfo>> versionsOf(const RKXMainController& c,
                                                         const RKXUpdateDetail& item) {
    if (item.moreThanOneArrary.size() >= 2) return item.moreThanOneArrary;
    std::vector<std::shared_ptr<RKXDownloadInfo>> one;
    c.setOneMoreUpdateDetail(one, item);
    return one;
}

bool hasBundle(const RKXRelationList& list, const QString& id) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r->bundleID == id; });
}

bool hasBundleAndVersion(const RKXRelationList& list, const QString& id, const QString& version) {
    return std::any_of(list.begin(), list.end(), [&](const auto& r) {
        return r->bundleID == id && RKXCommon::compareVersion(r->version, version) == 0;
    });
}

QString sizeText(qint64 numSize) {
    const QString mb = RKXGlobalData::localLanguage() == u"ar"
                           ? RKXCommon::getMBFileSizeForAr(numSize, kMinSize, kMaxSize)
                           : RKXCommon::getMBFileSize(numSize, kMinSize, kMaxSize);
    QString format =
        RKXCommon::GetLocalString(QStringLiteral("RKXUpdater"), QStringLiteral("UPDATE_DETAIL_SIZE"));
    if (!format.contains(u"%@")) format = QStringLiteral("%@ MB");
    return format.replace(QStringLiteral("%@"), mb);
}

} // namespace

// ---- installed products ---------------------------------------------------------------------------

int RKXMainController::getManualIndexInGroup(const QString& bundleId) {
    for (int n = 2; n <= 30; ++n)
        if (bundleId.toUpper() == RKXManualBundleID(n).toUpper()) return n;
    return -1;
}

QString RKXMainController::versionRecordPath(const QString& id) const {
    QString name;
    const QString lower = kRKXSuitePrefixLower;
    if (id == RKXManagerBundleID())
        name = lower + QStringLiteral(".Manager.plist");
    else if (id == kRKXMakerPrefix + QStringLiteral(".Nomiro"))
        name = kRKXSuitePrefix + QStringLiteral(".Nomiro.plist");
    else if (id == lower + QStringLiteral(".Organizer") ||
             id == lower + QStringLiteral(".QuvindraConnectApplication") ||
             id == RKXEvernoteEditionBundleID() || id == lower + QStringLiteral(".Manual") ||
             id == lower + QStringLiteral(".Receipt"))
        name = id + QStringLiteral(".plist");
    else if (const int n = getManualIndexInGroup(id); n > 0)
        name = RKXManualBundleID(n) + QStringLiteral(".plist");
    else if (id.compare(RKXUpdaterBundleID(), Qt::CaseInsensitive) == 0)
        name = id + QStringLiteral(".version.plist");
    else if (id.compare(RKXHomeBundleID(), Qt::CaseInsensitive) == 0)
        name = lower + QStringLiteral(".Zove.plist");
    else
        name = id + QStringLiteral(".plist");
    return RKXCommon::softwareFolder() + u'/' + name;
}

QString RKXMainController::getLocalVersionInfo(const QString& id) const {
    const QString path = versionRecordPath(id);
    if (!QFileInfo::exists(path)) {
        info(
            QStringLiteral("Info:RKXMainController::getLocalVersionInfo: Plist file does not exist.(Path:%1)")
                .arg(path));
        return {};
    }
    RKXPlistCommon plist;
    plist.setFilePath(path);
    if (!plist.readPlistFile(true)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral(
                     "Error:RKXMainController::getLocalVersionInfo: Reading plist file Failed.(Path:%1)")
                     .arg(path));
        return {};
    }
    const QVariant version = plist.getPlistInfo().toMap().value(QStringLiteral("Version"));
    return version.typeId() == QMetaType::QString ? version.toString() : QString();
}

bool RKXMainController::checkAlphaInstalled(const QString& id) const {
    RKXPlistCommon plist;
    plist.setFilePath(versionRecordPath(id));
    if (!plist.readPlistFile(true)) return false;
    const QVariant mark = plist.getPlistInfo().toMap().value(QStringLiteral("NoUpdate"));
    return mark.isValid() && mark.toLongLong() == 1;
}

bool RKXMainController::checkAppHasInstalledByID(const QString& id) const {
    if (id.isEmpty()) return false;
    if (id.compare(RKXUpdaterBundleID(), Qt::CaseInsensitive) == 0) return true;
    if (id.compare(RKXHomeBundleID(), Qt::CaseInsensitive) == 0)
        return RKXCommon::installStatusOfDazu() != -1;
    // Every other product: its version record names an application that exists.
    const QString record = QFileInfo(versionRecordPath(id)).fileName();
    return RKXCommon::isAppInstalledWithPlistName(record, QStringLiteral(""));
}

// ---- support, serials and countries ---------------------------------------------------------------

bool RKXMainController::isSupportSoftForUpdate(const QString& id) {
    if (id == RKXUpdaterBundleID() || id == RKXHomeBundleID() || id == RKXManagerBundleID() ||
        id == RKXEvernoteEditionBundleID())
        return true;
    for (int n = 7; n <= 30; ++n)
        if (id == RKXManualBundleID(n)) return true;
    return false;
}

bool RKXMainController::isMajorOCRPackage(const QString& id) {
    for (int n = 1; n <= 5; ++n)
        if (id == kRKXSuitePrefixLower + QStringLiteral(".OCRPackage00") + QString::number(n)) return true;
    return false;
}

bool RKXMainController::checkSerialNo(const QStringList& prefixes, const QString& storedSerial,
                                      const QStringList& options, int* index) const {
    const int last = int(prefixes.size()) - 1;
    if (index) *index = last;
    const QString serial = descrambledSerial(storedSerial).toLower();
    for (int i = 0; i <= last; ++i) {
        if (serial.startsWith(prefixes[i].toLower())) {
            if (index) *index = i;
            return !isExclude(options.value(i));
        }
    }
    return last >= 0 && isExclude(options.value(last));
}

QString RKXMainController::descrambledSerial(const QString& storedSerial) const {
    const QByteArray scrambled = storedSerial.toLatin1().left(255 * 3);
    const qsizetype groups = scrambled.size() / 3;
    std::vector<unsigned char> clear(size_t(groups) + 1, 0), key(size_t(groups) + 1, 0);
    for (qsizetype i = 0; i < groups && i < _serialKeyPhrase.size(); ++i)
        key[size_t(i)] = static_cast<unsigned char>(_serialKeyPhrase[i]);
    Decryption(scrambled.constData(), clear.data(), key.data(), _serialOffset);
    const QString serial = QString::fromUtf8(reinterpret_cast<const char*>(clear.data()));
    std::fill(clear.begin(), clear.end(), 0);
    return serial;
}

bool RKXMainController::checkUpdateLocalConditionInfo(const RKXConditionInfo* condition) const {
    if (!condition || !condition->localConditionInfo) return true; // "Special Support"
    const QString local = condition->localConditionInfo->local.trimmed();
    const bool exclude = isExclude(condition->localConditionInfo->lOption);
    if (local.isEmpty()) return true;
    QStringList codes;
    for (const QString& part : local.toLower().split(u','))
        if (const QString code = part.trimmed(); code.size() == 2 && asciiAlnum(code)) codes << code;
    if (codes.isEmpty()) return true;
    const QString country =
        (currentCountryCode ? currentCountryCode() : RKXCommon::countryCodeByQCloudInfo()).toLower();
    if (country.isEmpty()) return true;
    return exclude ? !codes.contains(country) : codes.contains(country);
}

// ---- chains and sorting ---------------------------------------------------------------------------

void RKXMainController::setOneMoreUpdateDetail(std::vector<std::shared_ptr<RKXDownloadInfo>>& chain,
                                               const RKXUpdateDetail& item) const {
    auto entry = std::make_shared<RKXDownloadInfo>();
    entry->title = item.title;
    entry->bundleId = item.bundleID;
    QString format = RKXCommon::GetLocalString(QStringLiteral("RKXUpdater"), QStringLiteral("DOWNLOAD"));
    entry->status = format.contains(u"%@") ? format.replace(QStringLiteral("%@"), item.title) : item.title;
    entry->serverModuleURL = item.moduleURL;
    entry->sha256 = item.sha256;
    entry->signature = item.signature;
    if (item.relationTo) entry->relationTo = *item.relationTo;
    entry->relationBy = item.relationBy;
    entry->numSize = item.numSize;
    entry->numActualSize = item.numActualSize;
    entry->isFromUpdateXML = item.isFromUpdateXML;
    entry->versionVL = item.versionVL;
    entry->version = item.version;
    if (item.packageTo) entry->packageTo = *item.packageTo;
    entry->packageBy = item.packageBy;
    chain.push_back(std::move(entry));
}

bool RKXMainController::bundleIDAndVersionSort(const std::shared_ptr<RKXUpdateDetail>& a,
                                               const std::shared_ptr<RKXUpdateDetail>& b) {
    if (a->bundleID == b->bundleID) return RKXCommon::compareVersion(a->version, b->version) < 0;
    return a->bundleID < b->bundleID;
}

bool RKXMainController::pubDateSort(const std::shared_ptr<RKXUpdateDetail>& a,
                                    const std::shared_ptr<RKXUpdateDetail>& b) {
    return a->pubDate > b->pubDate;
}

void RKXMainController::sortUpdateDetailByID(RKXUpdateList& list) {
    if (list.size() <= 1) return;
    std::stable_partition(list.begin(), list.end(), [](const auto& item) {
        return !isMajorOCRPackage(item->bundleID) &&
               item->bundleID != kRKXNewerSuitePrefix + QStringLiteral(".DazuOCRPackage004");
    });
}

// ---- the selection --------------------------------------------------------------------------------

void RKXMainController::getNeedUpdateDetailFromArray(const RKXUpdateList& items) {
    _updateDetail.clear();
    const QString updaterVersion = getLocalVersionInfo(RKXUpdaterBundleID());
    if (!RKXCommon::checkVersionFormat(updaterVersion)) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getNeedUpdateDetailFromArray: Failed to get "
                                "version of Quvindra OnlineUpdate."));
        return;
    }
    const QStringList serials = _serialNoList;
    const QDateTime now = currentDate ? currentDate() : QDateTime::currentDateTimeUtc();
    const QString os = currentOSVersion ? currentOSVersion() : QSysInfo::productVersion();
    bool updaterSeen = false;
    const QString self = QStringLiteral("Info:RKXMainController::getNeedUpdateDetailFromArray: ");

    for (const auto& itemPtr : items) {
        RKXUpdateDetail& item = *itemPtr;
        const QString id = item.bundleID;
        if (!isSupportSoftForUpdate(id)) {
            info(self + QStringLiteral("(%1) is not supported for updating.").arg(id));
            continue;
        }
        if (!item.exclude.isNull()) {
            bool excluded = false;
            for (const QString& part : item.exclude.split(u','))
                if (part.trimmed() == os) excluded = true;
            if (excluded) {
                info(self + QStringLiteral("current MAC OS is not support (%1).").arg(id));
                continue;
            }
        }
        if (now >= item.delDate) {
            info(self + QStringLiteral("(%1) has been deleted.").arg(id));
            continue;
        }
        if (!item.onlineUpdateVersion.isNull() &&
            RKXCommon::compareVersion(item.onlineUpdateVersion, updaterVersion) > 0) {
            info(self + QStringLiteral("(%1) needs a newer updater.").arg(id));
            continue;
        }
        const QString installed = getLocalVersionInfo(id);
        if (installed.isNull() || !QFileInfo::exists(item.appPath)) continue;
        if (!RKXCommon::checkVersionFormat(installed)) {
            info(self + QStringLiteral("local version of (%1) format is not right.").arg(id));
            continue;
        }
        if (checkAlphaInstalled(id)) {
            info(self + QStringLiteral("(%1) is an alpha build.").arg(id));
            continue;
        }
        if (RKXCommon::compareVersion(installed, item.version) >= 0) {
            info(self + QStringLiteral("local version of (%1) is higher than version in xml.").arg(id));
            continue;
        }
        const bool isUpdater = id == RKXUpdaterBundleID();
        if (isUpdater) {
            if ((!item.targetVersion.isNull() &&
                 RKXCommon::compareVersion(item.targetVersion, installed) > 0) ||
                (!item.targetMaxVersion.isNull() &&
                 RKXCommon::compareVersion(item.targetMaxVersion, installed) <= 0)) {
                info(self +
                     QStringLiteral("the window of (%1) does not hold the installed version.").arg(id));
                continue;
            }
            if (updaterSeen) {
                info(QStringLiteral(
                    "Info:RKXMainController::getNeedUpdateDetailFromArray: this is not the first position "
                    "in xml,only the first readed and correct OnlineUpdate can be install."));
                continue;
            }
            updaterSeen = true;
        }
        // Conditions.
        bool supported = true;
        if (item.conditions && !item.conditions->empty()) {
            QStringList prefixes, options;
            std::vector<RKXConditionInfo*> owners;
            if (!serials.isEmpty()) {
                for (const auto& condition : *item.conditions) {
                    const QString option =
                        isExclude(condition->sOption) ? condition->sOption : QStringLiteral("include");
                    if (condition->serial.isEmpty()) continue;
                    for (const QString& part : condition->serial.split(u',')) {
                        const QString prefix = part.trimmed();
                        if (!asciiAlnum(prefix)) continue;
                        prefixes << prefix.left(5);
                        options << option;
                        owners.push_back(condition.get());
                    }
                }
            }
            supported = false;
            if (!prefixes.isEmpty()) {
                for (const QString& serial : serials) {
                    int index = -1;
                    if (checkSerialNo(prefixes, serial, options, &index) &&
                        checkUpdateLocalConditionInfo(owners[size_t(index)])) {
                        supported = true;
                        break;
                    }
                }
                info(self + QStringLiteral("serial check of (%1): %2")
                                .arg(id, supported ? "Support" : "Not Support"));
            } else {
                for (const auto& condition : *item.conditions)
                    if (checkUpdateLocalConditionInfo(condition.get())) {
                        supported = true;
                        break;
                    }
            }
        }
        if (!supported) {
            info(self + QStringLiteral("conditions of (%1) is not support.").arg(id));
            continue;
        }
        _updateDetail.push_back(itemPtr);
    }

    removePackageInfoByLocalVersion(_updateDetail);
    removeInvalidPackageInfo(_updateDetail);
    std::stable_sort(_updateDetail.begin(), _updateDetail.end(), bundleIDAndVersionSort);
    removePackageInfoByMinAndMaxVersion(_updateDetail);
    createPackageTo(_updateDetail);
    createPackageBy(_updateDetail);

    // Version chains.
    for (size_t i = 0; i < _updateDetail.size();) {
        auto head = _updateDetail[i];
        if (head->bundleID == RKXUpdaterBundleID()) {
            ++i;
            continue;
        }
        const QString installed = getLocalVersionInfo(head->bundleID);
        if ((!head->targetVersion.isNull() &&
             RKXCommon::compareVersion(installed, head->targetVersion) < 0) ||
            (!head->targetMaxVersion.isNull() &&
             RKXCommon::compareVersion(head->targetMaxVersion, installed) <= 0)) {
            info(self + QStringLiteral(
                            "min version of (%1) is higher than local version or max version is lower than "
                            "local.")
                            .arg(head->bundleID));
            _updateDetail.erase(_updateDetail.begin() + qsizetype(i));
            continue;
        }
        std::vector<std::shared_ptr<RKXDownloadInfo>> chain;
        setOneMoreUpdateDetail(chain, *head);
        qint64 actual = head->numActualSize, install = head->numInstallSize;
        while (i + 1 < _updateDetail.size() && _updateDetail[i + 1]->bundleID == head->bundleID) {
            const auto next = _updateDetail[i + 1];
            const QString previous = chain.back()->version;
            if ((!next->targetVersion.isNull() &&
                 RKXCommon::compareVersion(next->targetVersion, previous) > 0) ||
                (!next->targetMaxVersion.isNull() &&
                 RKXCommon::compareVersion(next->targetMaxVersion, previous) <= 0) ||
                RKXCommon::compareVersion(next->version, previous) <= 0) {
                info(self + QStringLiteral(
                                "min version of (%1) is higher than before version or max version is lower "
                                "than before when same software is more than one.")
                                .arg(next->bundleID));
                _updateDetail.erase(_updateDetail.begin() + qsizetype(i + 1));
                continue;
            }
            setOneMoreUpdateDetail(chain, *next);
            actual += next->numActualSize;
            install += next->numInstallSize;
            _updateDetail.erase(_updateDetail.begin() + qsizetype(i));
            head = next;
        }
        if (chain.size() >= 2) {
            head->moreThanOneArrary = chain;
            head->numActualSize = actual;
            head->numInstallSize = install;
            head->numSize = RKXCommon::formatSize(actual, kMinSize, kMaxSize);
            head->strSize = sizeText(head->numSize);
        }
        ++i;
    }

    // Relation pruning.
    for (const auto& item : _updateDetail) {
        if (!item->relationTo) continue;
        auto& relations = *item->relationTo;
        relations.erase(
            std::remove_if(relations.begin(), relations.end(),
                           [&](const std::shared_ptr<RKXRelationInfo>& r) {
                               const QString installed = getLocalVersionInfo(r->bundleID);
                               const bool needed = installed.isNull() ||
                                                   (RKXCommon::checkVersionFormat(installed) &&
                                                    RKXCommon::compareVersion(installed, r->version) < 0);
                               const auto offered = getUpdateDetail(r->bundleID, _updateDetail);
                               const bool available =
                                   offered && RKXCommon::compareVersion(offered->version, r->version) >= 0;
                               return !(needed && available);
                           }),
            relations.end());
    }
    if (!createRelationTo(_updateDetail, true)) return;
    createRelationBy(_updateDetail);
    if (checkRelationAndPackageHaveNotSame(_updateDetail)) {
        createRelationAndPackageToArray(_updateDetail);
        createRelationAndPackageByArray(_updateDetail);
    } else {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getNeedUpdateDetailFromArray: Failed to analyze "
                                "update XML file.(Between the two software have package and relation.)"));
        _updateErrorMsgFlag = 6;
        _isDownloadUpdateXMLSuc = false;
        _updateDetail.clear();
    }
}

// ---- grouping -------------------------------------------------------------------------------------

std::shared_ptr<RKXUpdateDetail> RKXMainController::getUpdateDetail(const QString& id,
                                                                    const RKXUpdateList& list) {
    for (const auto& item : list)
        if (item->bundleID == id) return item;
    return nullptr;
}

std::shared_ptr<RKXUpdateDetail> RKXMainController::getUpdateDetailAndVersion(const QString& id,
                                                                              const QString& version,
                                                                              const RKXUpdateList& list) {
    for (const auto& item : list) {
        if (item->bundleID != id) continue;
        if (RKXCommon::compareVersion(item->version, version) == 0) return item;
        if (item->moreThanOneArrary.size() >= 2)
            for (const auto& entry : item->moreThanOneArrary)
                if (RKXCommon::compareVersion(entry->version, version) == 0) return item;
    }
    return nullptr;
}

bool RKXMainController::createRelationTo(RKXUpdateList& list, bool updateXML) {
    const RKXUpdateList snapshot = list;
    std::function<bool(const QString&, RKXRelationList&, std::vector<const RKXUpdateDetail*>&)> step =
        [&](const QString& id, RKXRelationList& out, std::vector<const RKXUpdateDetail*>& path) -> bool {
        const auto item = getUpdateDetail(id, snapshot);
        if (!item) return true;
        if (std::find(path.begin(), path.end(), item.get()) != path.end()) {
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral("Error:RKXMainController::getSubRelation: Two update detail which is "
                                    "related by each other have been found."));
            if (updateXML) {
                _isDownloadUpdateXMLSuc = false;
                if (!RKXGlobalData::isSilentStart()) _updateErrorMsgFlag = 6;
            } else {
                _isDownloadInstallXMLSuc = false;
                if (!RKXGlobalData::isSilentStart()) {
                    _notInstallErrorMsgFlag = 6;
                    showErrorMessage();
                }
            }
            return false;
        }
        path.push_back(item.get());
        if (item->relationTo) {
            const RKXRelationList relations = *item->relationTo;
            for (const auto& r : relations)
                if (!step(r->bundleID, out, path)) {
                    (updateXML ? _isDownloadUpdateXMLSuc : _isDownloadInstallXMLSuc) = false;
                    return false;
                }
        }
        out.push_back(std::make_shared<RKXRelationInfo>(RKXRelationInfo{item->bundleID, item->version}));
        path.pop_back();
        return true;
    };
    for (const auto& item : list) {
        RKXRelationList out;
        std::vector<const RKXUpdateDetail*> path;
        if (!step(item->bundleID, out, path)) {
            list.clear();
            return false;
        }
        if (!out.empty()) out.pop_back();
        RKXRelationList unique;
        for (const auto& r : out)
            if (!hasBundle(unique, r->bundleID)) unique.push_back(r);
        item->relationTo = unique;
    }
    return true;
}

void RKXMainController::createRelationBy(RKXUpdateList& list) const {
    for (const auto& x : list) {
        x->relationBy.clear();
        for (const auto& y : list)
            if (y->relationTo && hasBundle(*y->relationTo, x->bundleID))
                x->relationBy.push_back(
                    std::make_shared<RKXRelationInfo>(RKXRelationInfo{y->bundleID, y->version}));
    }
}

void RKXMainController::removePackageInfoByLocalVersion(RKXUpdateList& list) const {
    for (const auto& item : list) {
        if (!item->packageTo) continue;
        auto& entries = *item->packageTo;
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::shared_ptr<RKXRelationInfo>& p) {
                                         if (!checkAppHasInstalledByID(p->bundleID)) return true;
                                         const QString installed = getLocalVersionInfo(p->bundleID);
                                         return !RKXCommon::checkVersionFormat(installed) ||
                                                RKXCommon::compareVersion(installed, p->version) >= 0;
                                     }),
                      entries.end());
    }
}

void RKXMainController::removeInvalidPackageInfo(RKXUpdateList& list) const {
    for (size_t i = 0; i < list.size();) {
        const auto& item = list[i];
        bool invalid = false;
        if (item->packageTo)
            for (const auto& p : *item->packageTo)
                if (!getUpdateDetailAndVersion(p->bundleID, p->version, list)) invalid = true;
        if (invalid) {
            info(QStringLiteral(
                     "Info:RKXMainController::removeInvalidPackageInfo: a package partner of (%1) is not "
                     "offered.")
                     .arg(item->bundleID));
            list.erase(list.begin() + qsizetype(i));
        } else {
            ++i;
        }
    }
}

void RKXMainController::removePackageInfoByMinAndMaxVersion(RKXUpdateList& list) const {
    std::shared_ptr<RKXUpdateDetail> previous;
    for (size_t i = 0; i < list.size();) {
        const auto item = list[i];
        bool remove = false;
        auto above = [](const QString& bound, const QString& version) {
            return !bound.isEmpty() && RKXCommon::compareVersion(bound, version) > 0;
        };
        auto notAbove = [](const QString& bound, const QString& version) {
            return !bound.isEmpty() && RKXCommon::compareVersion(bound, version) <= 0;
        };
        if (previous && previous->bundleID == item->bundleID) {
            remove = RKXCommon::compareVersion(item->version, previous->version) == 0 ||
                     above(item->targetVersion, previous->version) ||
                     notAbove(item->targetMaxVersion, previous->version);
        } else {
            const QString installed = getLocalVersionInfo(item->bundleID);
            remove = !RKXCommon::checkVersionFormat(installed) || above(item->targetVersion, installed) ||
                     notAbove(item->targetMaxVersion, installed);
        }
        if (remove) {
            list.erase(list.begin() + qsizetype(i));
            removeInvalidPackageInfo(list);
            previous.reset();
            i = 0;
        } else {
            previous = item;
            ++i;
        }
    }
}

void RKXMainController::createPackageTo(RKXUpdateList& list) const {
    const RKXUpdateList snapshot = list;
    std::function<void(const QString&, const QString&, RKXRelationList&, std::set<const RKXUpdateDetail*>&)>
        step = [&](const QString& id, const QString& version, RKXRelationList& out,
                   std::set<const RKXUpdateDetail*>& seen) {
            const auto item = getUpdateDetailAndVersion(id, version, snapshot);
            if (!item) {
                info(QStringLiteral(
                    "Info:RKXMainController::getSubPackage: The update detail is nil which is package "
                    "have been found."));
                return;
            }
            if (!seen.insert(item.get()).second) {
                info(QStringLiteral(
                    "Info:RKXMainController::getSubPackage: Two update detail which is package by each "
                    "other have been found."));
                return;
            }
            if (item->packageTo) {
                const RKXRelationList partners = *item->packageTo;
                for (const auto& p : partners)
                    step(p->bundleID, p->version, out, seen);
            }
            out.push_back(std::make_shared<RKXRelationInfo>(RKXRelationInfo{item->bundleID, item->version}));
        };
    for (const auto& item : list) {
        RKXRelationList out;
        std::set<const RKXUpdateDetail*> seen;
        step(item->bundleID, item->version, out, seen);
        if (!out.empty()) out.pop_back();
        RKXRelationList unique;
        for (const auto& r : out)
            if (!hasBundleAndVersion(unique, r->bundleID, r->version)) unique.push_back(r);
        item->packageTo = unique;
    }
}

void RKXMainController::createPackageBy(RKXUpdateList& list) const {
    for (const auto& x : list) {
        RKXRelationList by;
        for (const auto& y : list)
            if (y->packageTo && hasBundleAndVersion(*y->packageTo, x->bundleID, x->version) &&
                !hasBundleAndVersion(by, y->bundleID, y->version))
                by.push_back(std::make_shared<RKXRelationInfo>(RKXRelationInfo{y->bundleID, y->version}));
        x->packageBy = by;
    }
}

bool RKXMainController::checkRelationAndPackageHaveNotSame(const RKXUpdateList& list) const {
    for (const auto& item : list) {
        if (!item->relationTo) continue;
        for (const auto& version : versionsOf(*this, *item))
            for (const auto& r : *item->relationTo)
                if (hasBundle(version->packageTo, r->bundleID)) return false;
    }
    return true;
}

void RKXMainController::createRelationAndPackageToArray(RKXUpdateList& list) const {
    std::function<void(const QString&, RKXRelationList&, std::set<QString>&)> step =
        [&](const QString& id, RKXRelationList& out, std::set<QString>& seen) {
            const auto item = getUpdateDetail(id, list);
            if (!item || !seen.insert(id).second) return;
            const auto versions = versionsOf(*this, *item);
            for (size_t v = 0; v < versions.size(); ++v) {
                const RKXRelationList* entries = nullptr;
                if (!versions[v]->packageTo.empty())
                    entries = &versions[v]->packageTo;
                else if (v + 1 == versions.size() && item->relationTo)
                    entries = &*item->relationTo;
                if (!entries) continue;
                for (const auto& e : *entries)
                    if (!hasBundle(out, e->bundleID) &&
                        getUpdateDetailAndVersion(e->bundleID, e->version, list)) {
                        out.push_back(e);
                        step(e->bundleID, out, seen);
                    }
            }
        };
    for (const auto& item : list) {
        RKXRelationList out;
        std::set<QString> seen;
        step(item->bundleID, out, seen);
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](const auto& r) { return r->bundleID == item->bundleID; }),
                  out.end());
        item->relationAndPackageTo = out;
    }
}

void RKXMainController::createRelationAndPackageByArray(RKXUpdateList& list) const {
    std::function<void(const QString&, RKXRelationList&, std::set<QString>&)> step =
        [&](const QString& id, RKXRelationList& out, std::set<QString>& seen) {
            const auto item = getUpdateDetail(id, list);
            if (!item || !seen.insert(id).second) return;
            const auto versions = versionsOf(*this, *item);
            auto take = [&](const RKXRelationList& entries) {
                for (const auto& e : entries)
                    if (!hasBundle(out, e->bundleID) &&
                        getUpdateDetailAndVersion(e->bundleID, e->version, list)) {
                        out.push_back(e);
                        step(e->bundleID, out, seen);
                    }
            };
            for (size_t v = 0; v < versions.size(); ++v) {
                take(versions[v]->packageBy);
                if (v + 1 == versions.size()) take(item->relationBy);
            }
        };
    for (const auto& item : list) {
        RKXRelationList out;
        std::set<QString> seen;
        step(item->bundleID, out, seen);
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](const auto& r) { return r->bundleID == item->bundleID; }),
                  out.end());
        item->relationAndPackageBy = out;
    }
}
