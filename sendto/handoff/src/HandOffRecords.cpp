#include "sendto/handoff/HandOffRecords.h"

#include "sendto/handoff/HandOffFiles.h"

#include "qv/plist/QtPlist.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QUuid>

namespace qv::sendto::handoff {

namespace {

qint64 integerOf(const QVariant& v, qint64 fallback = 0) {
    return plist::variantAsInteger(v).value_or(fallback);
}

// A copy that shares no container with the original.
QVariant deepCopy(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantMap) {
        QVariantMap out;
        const QVariantMap in = v.toMap();
        for (auto it = in.cbegin(); it != in.cend(); ++it)
            out.insert(QString(it.key().constData(), it.key().size()), deepCopy(it.value()));
        return out;
    }
    if (v.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        for (const QVariant& e : v.toList())
            out << deepCopy(e);
        return out;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        return QString(s.constData(), s.size());
    }
    return v;
}

void normalise(QVariantMap& content, int position) {
    QVariantList files = content.value(QStringLiteral("FileDataArray")).toList();
    for (QVariant& f : files) {
        QVariantMap file = f.toMap();
        file.insert(QStringLiteral("FileID"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        if (file.contains(QStringLiteral("FilePath")))
            file.insert(QStringLiteral("OldFilePath"), file.value(QStringLiteral("FilePath")));
        f = file;
    }
    if (content.contains(QStringLiteral("FileDataArray")))
        content.insert(QStringLiteral("FileDataArray"), files);
    content.insert(QStringLiteral("TransactionType"),
                   integerOf(content.value(QStringLiteral("reserveInteger0"))) == 0 ? 1 : 0);
    for (const char* key : {"PaymentAccount", "PaymentAccountFullName", "BankAccount", "BankAccountFullName",
                            "Memo", "Description", "PaymentAccountId", "BankAccountId", "CategoryId"})
        content.insert(QLatin1String(key), QString());
    const QString notAllowed = QStringLiteral(":\t\r\n");
    for (const char* key : {"Vendor", "PaymentMethod"})
        content.insert(QLatin1String(key),
                       removeNotAllowedCharacter(content.value(QLatin1String(key)).toString(), notAllowed));
    const QString terms = content.value(QStringLiteral("Terms")).toString();
    content.insert(QStringLiteral("Terms"),
                   terms.isEmpty() ? QString() : QString::number(std::atoi(terms.toUtf8().constData())));
    const QVariant amount = content.value(QStringLiteral("Amount"));
    bool numeric = false;
    const double a = amount.toDouble(&numeric);
    if (!amount.isValid() || !numeric || a < 0 || a >= 100000000000.0)
        content.insert(QStringLiteral("Amount"), 0);
    if (content.contains(QStringLiteral("BillDate")))
        content.insert(QStringLiteral("PaymentDate"), content.value(QStringLiteral("BillDate")));
    if (!content.contains(QStringLiteral("BillNo"))) content.insert(QStringLiteral("BillNo"), QString());
    content.insert(QStringLiteral("RefNo"), content.value(QStringLiteral("BillNo")));
    content.insert(QStringLiteral("ContentID"), position);
}

} // namespace

QString contentKey(int n) {
    return QStringLiteral("CONTENT%1").arg(n);
}

QString removeNotAllowedCharacter(const QString& text, const QString& characters) {
    QString out = text;
    for (QChar& c : out)
        if (characters.contains(c)) c = u' ';
    return out.trimmed();
}

// ---- STDTAContentsPlistInfo ----

bool STDTAContentsPlistInfo::setPlistPath(const QString& path) {
    if (path.isNull()) return false;
    strPlistPath_ = path;
    return true;
}

int STDTAContentsPlistInfo::readPlistInfo() {
    if (strPlistPath_.isEmpty() || !QFileInfo(strPlistPath_).isFile()) return kRecordNoFile;
    const QVariant read = plist::readPlist(strPlistPath_);
    if (read.typeId() != QMetaType::QVariantMap) return kRecordNotDictionary;
    const QVariantMap list = read.toMap();
    dictContentsInfo_.clear();
    const QVariantMap info = list.value(QStringLiteral("INFO")).toMap();
    if (info.contains(QStringLiteral("ProfileID")))
        dictContentsInfo_.insert(QStringLiteral("ProfileID"), info.value(QStringLiteral("ProfileID")));
    const QVariantMap contents = list.value(QStringLiteral("CONTENTS")).toMap();
    const qint64 count = integerOf(contents.value(QStringLiteral("ContentsCount")));
    const QVariantList data = contents.value(QStringLiteral("ContentsData")).toList();
    dictContentsInfo_.insert(QStringLiteral("ContentsCount"),
                             qMax<qint64>(0, qMin<qint64>(count, data.size())));
    for (qint64 i = 1; i <= count && i <= data.size(); ++i) {
        QVariantMap content = data.at(i - 1).toMap();
        normalise(content, int(i));
        dictContentsInfo_.insert(contentKey(int(i)), content);
    }
    read_ = true;
    return 0;
}

QVariant STDTAContentsPlistInfo::objectForKey(const QString& key) const {
    if (strPlistPath_.isEmpty() || key.isEmpty() || !QFileInfo(strPlistPath_).isFile()) return {};
    return plist::readPlist(strPlistPath_).toMap().value(key);
}

void STDTAContentsPlistInfo::setPlistInfo(const QVariant& value, const QString& key) {
    if (read_) dictContentsInfo_.insert(key, value);
}

bool STDTAContentsPlistInfo::savePlistInfo() const {
    if (strPlistPath_.isEmpty() || !read_) return false;
    return writePlistAtomically(strPlistPath_, dictContentsInfo_);
}

// ---- STDTAFiles ----

void STDTAFiles::setOldContentsInfo(const QStringList& paths) {
    STDTAContentsPlistInfo reader;
    QVariantMap old;
    if (!paths.isEmpty() && reader.setPlistPath(paths.front()) && reader.readPlistInfo() == 0)
        old = reader.getContentsInfoDict();
    QMutexLocker lock(&mutex_);
    dictOldContentsInfo_ = old;
    dictContentsInfo_ = deepCopy(old).toMap();
}

QVariantMap STDTAFiles::getOldContentsInfo() const {
    QMutexLocker lock(&mutex_);
    return dictOldContentsInfo_;
}

QVariantMap STDTAFiles::getContentsInfo() const {
    QMutexLocker lock(&mutex_);
    return dictContentsInfo_;
}

void STDTAFiles::updateContentsInfo(const QVariantMap& contents) {
    QMutexLocker lock(&mutex_);
    dictContentsInfo_ = contents;
}

QStringList STDTAFiles::getEditedNumber() const {
    QMutexLocker lock(&mutex_);
    return arrEditedNumber_;
}

void STDTAFiles::addEditedNumber(const QString& key) {
    if (key.isEmpty()) return;
    QMutexLocker lock(&mutex_);
    arrEditedNumber_.removeOne(key);
    arrEditedNumber_ << key;
}

void STDTAFiles::removeEditedNumber(const QString& key) {
    QMutexLocker lock(&mutex_);
    arrEditedNumber_.removeOne(key);
}

void STDTAFiles::setPaths(const QStringList& paths) {
    arrFilesPath_.clear();
    for (const QString& p : paths)
        arrFilesPath_ << QFileInfo(p).fileName();
}

void STDTAFiles::setOldPaths(const QStringList& paths) {
    arrOldFilesPath_ = paths;
    for (const QString& p : paths)
        arrFilesPath_ << QFileInfo(p).fileName();
}

bool STDTAFiles::isAllFileJPEGs() const {
    for (const QString& p : arrOldFilesPath_) {
        const QString ext = QFileInfo(p).suffix().toLower();
        if (ext != QLatin1String("jpg") && ext != QLatin1String("jpeg")) return false;
    }
    return true;
}

double STDTAFiles::getFileSize(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return 0;
    return double(info.size()) / 1000000.0;
}

double STDTAFiles::getContentSize(const QVariantMap& content) {
    const QVariantList files = content.value(QStringLiteral("FileDataArray")).toList();
    const qint64 count = integerOf(content.value(QStringLiteral("FileCount")));
    double total = 0;
    for (qint64 i = 0; i < count; ++i) {
        const QFileInfo info(files.value(int(i)).toMap().value(QStringLiteral("FilePath")).toString());
        if (!info.exists()) return -1;
        total += double(info.size()) / 1000000.0;
    }
    return total;
}

// ---- STDTAPlistInfo ----

bool STDTAPlistInfo::setPlistPath(const QString& path) {
    if (path.isNull()) return false;
    strPlistPath_ = path;
    return true;
}

int STDTAPlistInfo::resetPlistConfig() {
    dictPlistInfo_ = {{QStringLiteral("STFSaveFolderDisplay"), 1},
                      {QStringLiteral("STFFlieNameHistory"), QVariantList()}};
    hasSettings_ = true;
    return 0;
}

int STDTAPlistInfo::readPlistConfig(const QString& section) {
    if (strPlistPath_.isEmpty()) return kRecordNoFile;
    if (!QFileInfo(strPlistPath_).isFile()) return resetPlistConfig();
    if (const int r = resetPlistConfig()) return r;
    const QVariantMap stored = plist::readPlist(strPlistPath_).toMap().value(section).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        dictPlistInfo_.insert(it.key(), it.value());
    return stored.isEmpty() ? 0 : kRecordNotDictionary;
}

bool STDTAPlistInfo::savePlistConfig(const QString& section) const {
    if (strPlistPath_.isEmpty() || !hasSettings_) return false;
    QVariantMap file =
        QFileInfo(strPlistPath_).isFile() ? plist::readPlist(strPlistPath_).toMap() : QVariantMap();
    file.insert(section, dictPlistInfo_);
    return writePlistAtomically(strPlistPath_, file);
}

void STDTAPlistInfo::setPlistConfig(const QVariant& value, const QString& key) {
    if (hasSettings_) dictPlistInfo_.insert(key, value);
}

void STDTAPlistInfo::addObject(const QVariant& value, const QString& arrayKey) {
    QVariantList list = dictPlistInfo_.value(arrayKey).toList();
    if (const qsizetype at = list.indexOf(value); at >= 0)
        list.removeAt(at);
    else if (list.size() >= 10)
        list.removeLast();
    list.prepend(value);
    dictPlistInfo_.insert(arrayKey, list);
    hasSettings_ = true;
}

void STDTAPlistInfo::setLaunchMode(int mode) {
    nLaunchMode_ = mode;
    dictSettingPlistInfo_.insert(QStringLiteral("LaunchMode"), mode);
}

} // namespace qv::sendto::handoff
