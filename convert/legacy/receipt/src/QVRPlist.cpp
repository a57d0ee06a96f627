#include "convert/legacy/receipt/QVRPlist.h"

#include "convert/engine/QVRLog.h"
#include "convert/engine/RMExtensions.h"
#include "convert/legacy/receipt/QVRCommon.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace qv::convert::receipt {

namespace {

using namespace qv::convert::rm;

QVariant readNonNumberAsFalse(const QVariantMap& dict, const QString& key, bool absent) {
    if (!dict.contains(key)) return absent;
    return qv::plist::variantIsNumber(dict.value(key))
               ? qv::plist::variantAsBool(dict.value(key)).value_or(false)
               : false;
}

int defaultOCRMode() {
    const QLocale locale;
    const QString region = QLocale::territoryToCode(locale.territory());
    static const QMap<QString, int> modes{
        {"US", 1001}, {"GB", 1002}, {"FR", 1006}, {"DE", 1007}, {"IT", 1005}, {"ES", 1008}, {"RU", 1009},
        {"PT", 1000}, {"AU", 1010}, {"SG", 1012}, {"CN", 1013}, {"TW", 1014}, {"KR", 1015}};
    if (region == QLatin1String("CA")) return locale.language() == QLocale::French ? 1004 : 1003;
    return modes.value(region, 1011);
}

QString regionCurrency() {
    const QString region = QLocale::territoryToCode(QLocale().territory());
    static const QMap<QString, QString> codes{{"US", "USD"}, {"CA", "CAD"}, {"GB", "GBP"}, {"FR", "EUR"},
                                              {"DE", "EUR"}, {"IT", "EUR"}, {"ES", "EUR"}, {"PT", "EUR"},
                                              {"RU", "RUB"}, {"AU", "AUD"}, {"CN", "CNY"}, {"TW", "TWD"},
                                              {"KR", "KRW"}, {"SG", "SGD"}};
    return codes.value(region);
}

} // namespace

QVRPlist& QVRPlist::getPlist() {
    static QVRPlist shared(QString(), userFilePath());
    return shared;
}

QString QVRPlist::userFilePath() {
    return QString::fromStdString(qv::paths::configHome()) + '/' + QLatin1String(qv::kSuitePrefix) +
           QStringLiteral(".QuvindraReceiptInfo.plist");
}

QVRPlist::QVRPlist(const QString& templatePath, const QString& userPath) {
    QVRDebugScope scope("-[QVRPlist initWithPlistPath:]");
    loadData(templatePath.isEmpty() ? QString::fromStdString(qv::paths::resourceDir("QvhConverter")) +
                                          QStringLiteral("/receipt.plist")
                                    : templatePath);
    loadPrePlistData(userPath);
}

void QVRPlist::loadData(const QString& path) {
    QVRDebugScope scope("-[QVRPlist loadData]");
    if (!QFileInfo::exists(path)) {
        QVRLog("%s file not exist.", "loadPlist");
        return;
    }
    dictPlistData = qv::plist::readPlist(path).toMap();
    arrListView = getArray(dictPlistData, "ListView").value_or(QVariantList());
    iCreatorCheck = getInt(dictPlistData, "CreatorCheck", 0);
}

void QVRPlist::convertCustList(QVariantList& list, const QVariantList& templateColumns) {
    auto lidOf = [](const QVariant& v) { return v.toMap().value("LID").toString(); };
    auto inTemplate = [&](const QString& lid) {
        for (const QVariant& c : templateColumns)
            if (lidOf(c).compare(lid, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (i < list.size() && !inTemplate(lidOf(list[i]))) {
            const QString lid = lidOf(list[i]);
            list.removeIf([&](const QVariant& v) { return lidOf(v) == lid; });
        }
    auto indexIn = [&](const QString& lid) -> qsizetype {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (lidOf(list[i]).compare(lid, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    for (qsizetype t = templateColumns.size() - 1; t >= 0; --t) {
        const QVariantMap column = templateColumns[t].toMap();
        if (indexIn(column.value("LID").toString()) >= 0) continue;
        QVariantMap entry;
        setObjectEx(entry, column.value("LID"), "LID");
        setObjectEx(entry, column.value("Shown"), "Shown");
        const qsizetype before = t + 1 < templateColumns.size() ? indexIn(lidOf(templateColumns[t + 1])) : -1;
        if (before >= 0)
            list.insert(before, entry);
        else
            list.append(entry);
    }
}

void QVRPlist::loadPrePlistData(const QString& userPath) {
    QVRDebugScope scope("-[QVRPlist loadPrePlistData]");
    bool loaded = false;
    outdated = false;
    QVariantList columns;
    if (!QFileInfo::exists(userPath)) {
        QVRLog("The definition file was made because the definition file did not exist, and it started.");
        dictPrePlistData = dictPlistData;
        for (const char* key : {"SearchBar", "ListView", "CreatorCheck", "LogLevel"})
            dictPrePlistData.remove(key);
        convertCustList(columns, arrListView);
    } else {
        const QVariant read = qv::plist::readPlist(userPath);
        if (read.typeId() != QMetaType::QVariantMap) {
            QVRLog("The definition file was made because the definition file was empty, and it started.");
            dictPrePlistData = {};
            convertCustList(columns, arrListView);
        } else {
            loaded = true;
            dictPrePlistData = read.toMap();
            const auto list = getArray(dictPrePlistData, "ListView");
            if (list && list->size() == 17) {
                columns = *list;
            } else {
                outdated = true;
                columns = list.value_or(QVariantList());
                convertCustList(columns, arrListView);
            }
        }
    }
    arrCustListView = columns;
    dictUiInitialize = getDictionary(dictPrePlistData, "UI Initialize").value_or(QVariantMap());
    const auto split = getDictionary(dictPrePlistData, "Split");
    if (!split || getArray(*split, "TV Titles").value_or(QVariantList()).size() != 9) {
        dictSplit = getDictionary(dictPlistData, "Split").value_or(QVariantMap());
        outdated = outdated || loaded;
    } else {
        dictSplit = *split;
    }
    bWndMax = readNonNumberAsFalse(dictUiInitialize, "Windows Max", true).toBool();
    iSeleInboxIndex = getInt(dictUiInitialize, "Selected Inbox Index", 0);
    iImgViewLayout = getInt(dictUiInitialize, "ImageView Layout", 1);
    bSortDesc = getBOOL(dictUiInitialize, "Sort desc");
    iExportFormat = getInt(dictPrePlistData, "ExportType", 0);
    bFirstLaunch = readNonNumberAsFalse(dictPrePlistData, "First Launch", true).toBool();
    strCustomCurrency = trimBlanks(getString(dictPrePlistData, "Custom Currency").value_or(QString()));
    getDefaultCurrency(dictPrePlistData.value("Default Currency Value"));
    nOCRTag = getInt(dictPrePlistData, "OCR Tag", defaultOCRMode());
    bDBUpgradeSuccess = getBOOL(dictPrePlistData, "DB Upgrade");
    bDBRepairSuccess = getBOOL(dictPrePlistData, "DB Repair");
    // An outdated file stays as it is: the earlier product's files are only read here.
}

void QVRPlist::getDefaultCurrency(const QVariant& storedValue) {
    QStringList currencies = QVRgetLocalString("IDS_SETTING_CURRENCY_ARRAY").split('/');
    nDefaultCurrency = getInt(dictPrePlistData, "Default Currency", -1);
    if (nDefaultCurrency == 99) nDefaultCurrency = 13;
    if (bFirstLaunch) {
        static const QStringList known{"US", "CA", "GB", "FR", "DE", "IT", "ES",
                                       "RU", "PT", "AU", "CN", "TW", "KR", "SG"};
        if (!known.contains(QLocale::territoryToCode(QLocale().territory())))
            bShowDefaultCurrencySetting = true;
        if (nDefaultCurrency > 0 && nDefaultCurrency < currencies.size()) {
            static const int mapped[] = {0, 2, 4, 5, 7, 8, 11};
            nDefaultCurrency = nDefaultCurrency <= 6 ? mapped[nDefaultCurrency] : 0;
        }
    }
    if (!isEmptyString(strCustomCurrency)) {
        currencies << QStringLiteral("-") << strCustomCurrency;
        if (nDefaultCurrency == currencies.size() - 2) nDefaultCurrency = -1;
    }
    if (nDefaultCurrency < 0 || nDefaultCurrency > currencies.size() - 1) {
        strDefaultCurrency = regionCurrency();
        nDefaultCurrency = int(currencies.indexOf(strDefaultCurrency));
    }
    strDefaultCurrency = nDefaultCurrency >= 0 && nDefaultCurrency < currencies.size()
                             ? currencies[nDefaultCurrency]
                             : QString();
    if (storedValue.typeId() == QMetaType::QString && storedValue.toString() != strDefaultCurrency &&
        currencies.contains(storedValue.toString())) {
        strDefaultCurrency = storedValue.toString();
        nDefaultCurrency = int(currencies.indexOf(strDefaultCurrency));
    }
}

QString QVRPlist::getKeyPath(const QVariantMap& column) {
    const QString table = column.value("MasterTable").toString();
    const QString key = column.value("MasterKey").toString();
    if (table.isEmpty() || table.compare(QLatin1String("Receipt"), Qt::CaseInsensitive) == 0) return key;
    return QStringLiteral("Entity%1.%2").arg(table, key);
}

std::optional<QVariantMap> QVRPlist::getDataBykey(const QString& key, const QVariant& value) const {
    for (const QVariant& c : arrListView) {
        const QVariantMap column = c.toMap();
        const QVariant candidate =
            key.isEmpty() ? QVariant(QVRgetLocalString(column.value("LID").toString())) : column.value(key);
        if (candidate.isValid() && candidate == value) return column;
    }
    return std::nullopt;
}

std::optional<QVariantMap> QVRPlist::getCustDataByLid(const QString& lid) const {
    for (const QVariant& c : arrCustListView)
        if (c.toMap().value("LID").toString() == lid) return c.toMap();
    return std::nullopt;
}

bool QVRPlist::saveOutType() {
    const QString folder = currentDBFolder();
    if (folder.isEmpty()) return false;
    const QString path = QDir(folder).filePath(QStringLiteral("receipt_settings.plist"));
    QVariantMap settings = qv::plist::readPlist(path).toMap();
    settings.insert("ExportType", iExportFormat);
    settings.insert("Default Currency", nDefaultCurrency == 13 ? 99 : nDefaultCurrency);
    settings.insert("OCR Tag", nOCRTag);
    settings.insert("DB Upgrade", bDBUpgradeSuccess);
    settings.insert("DB Repair", bDBRepairSuccess);
    settings.insert("First Launch", bFirstLaunch);
    settings.insert("Custom Currency", strCustomCurrency);
    if (!strDefaultCurrency.isNull()) settings.insert("Default Currency Value", strDefaultCurrency);
    return qv::plist::writePlist(path, settings, qv::plist::Format::Xml);
}

} // namespace qv::convert::receipt
