// The REST framework's communication log. The line tags, the levels, the system-profile header, the
// rotated file's name and the appending helper are the telegram framework's, whose log this one
// follows.
#include "QVNetworkComLogManager.h"

#include "QVLog/QVLog.h"
#include "QvSvcPCWIFI/LogManager.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <stdexcept>

void qvrestDiagnostic(const QString& text) {
    QV_LOG_INFO(text.toStdString());
}

QVNetworkComLogManager& QVNetworkComLogManager::sharedManager() {
    static QVNetworkComLogManager manager; // made once, also when threads ask at the same time
    return manager;
}

void QVNetworkComLogManager::setLogInfo(const QString& path, int32_t levelSetting, uint32_t maxFileKBSize) {
    QMutexLocker locker(&m_lock);
    m_logFilePath = path;
    m_outputLevel = QvSvcPCWIFILogManager::outputLevelForSetting(levelSetting);
    m_maxFileSize = uint64_t(maxFileKBSize) * 1024;
}

bool QVNetworkComLogManager::setLogModeLevel(int32_t levelSetting) {
    QMutexLocker locker(&m_lock);
    m_outputLevel = QvSvcPCWIFILogManager::outputLevelForSetting(levelSetting);
    return true;
}

int32_t QVNetworkComLogManager::outputLevel() const {
    QMutexLocker locker(&m_lock);
    return m_outputLevel;
}

QString QVNetworkComLogManager::createLogMessageFromLog(const QString& message, int32_t type) {
    return "[" + QDateTime::currentDateTime().toString("yyyy/MM/dd HH:mm:ss") + "]" +
           QvSvcPCWIFILogManager::labelForLevel(type) + " " + message + "\n";
}

void QVNetworkComLogManager::addLog(const QString& message, int32_t type) {
    QMutexLocker locker(&m_lock);
    const QString line = createLogMessageFromLog(message, type);
    if (m_outputLevel != 9 && type >= m_outputLevel) {
        if (!m_logFilePath.isEmpty()) outputLog(line);
    } else if (type >= 6) {
        qvrestDiagnostic(message);
    }
}

bool QVNetworkComLogManager::outputLog(const QString& line) {
    QMutexLocker locker(&m_lock);
    if (m_outputLevel == 9) return true;
    try {
        if (!QFile::exists(m_logFilePath)) {
            bool ok = false;
            const QString header = QvSvcPCWIFILogManager::createSystemProfeleString(&ok);
            if (!ok)
                qvrestDiagnostic(
                    "QVNetworkComLogManager/outputLog: the system information could not be read");
            else
                qvpcwifi::outputAppendToFilePath(header, m_logFilePath);
        }
        if (uint64_t(QFileInfo(m_logFilePath).size()) >= m_maxFileSize) backUpOldLog();
        qvpcwifi::outputAppendToFilePath(line, m_logFilePath);
        return true;
    } catch (const std::exception& e) {
        qvrestDiagnostic("QVNetworkComLogManager/outputLog:");
        qvrestDiagnostic(QString::fromUtf8(e.what()));
        return false;
    }
}

void QVNetworkComLogManager::backUpOldLog() {
    if (!QFile::exists(m_logFilePath)) return;
    // A failed rename (a file of that name from the same second) leaves the line to the large file.
    QFile::rename(m_logFilePath,
                  QvSvcPCWIFILogManager::backupPathFor(m_logFilePath, QDateTime::currentDateTime()));
}

namespace {
QVariant masked(const QVariant& value, const QString& key) {
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = it.key() == key ? QVariant(QString::fromLatin1(QVNetworkComLogManager::kMask))
                                         : masked(it.value(), key);
        return map;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant& v : list)
            v = masked(v, key);
        return list;
    }
    return value;
}

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

QString printed(const QVariant& prepared) {
    if (!prepared.isValid()) return QStringLiteral("(null)");
    if (prepared.typeId() == QMetaType::QVariantMap || prepared.typeId() == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(prepared).toJson(QJsonDocument::Indented));
    if (prepared.typeId() == QMetaType::QByteArray)
        return QStringLiteral("{length = %1 bytes}").arg(prepared.toByteArray().size());
    return prepared.toString();
}
} // namespace

QVariant QVNetworkComLogManager::formatLog(const QVariant& object, int range) {
    if (object.typeId() != QMetaType::QVariantMap) return object;
    QVariantMap map = object.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QVariant& v = it.value();
        if (v.typeId() == QMetaType::QVariantList) {
            QVariantList list = v.toList();
            if (std::all_of(list.cbegin(), list.cend(), isNumber)) {
                QStringList lines;
                QString line;
                for (qsizetype i = 0; i < list.size(); ++i) {
                    line +=
                        QString::asprintf("%02llX ", static_cast<unsigned long long>(list[i].toLongLong()));
                    if ((i + 1) % range == 0) lines << line, line.clear();
                }
                if (!line.isEmpty()) lines << line;
                it.value() = lines;
            } else {
                for (QVariant& e : list)
                    if (e.typeId() == QMetaType::QVariantMap) e = formatLog(e, range);
                it.value() = list;
            }
        } else if (v.typeId() == QMetaType::QVariantMap) {
            it.value() = formatLog(v, range);
        }
    }
    return map;
}

QString QVNetworkComLogManager::formatRequestString(const QString& method, const QString& url,
                                                    const QList<QPair<QByteArray, QByteArray>>& headers,
                                                    const QByteArray& body, int range) {
    QString text = "method: " + method + "\n";
    text += "url:    " + url + "\n";
    for (const auto& [name, value] : headers) {
        QString shown = QString::fromUtf8(value);
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0) {
            const qsizetype blank = shown.indexOf(' ');
            shown = (blank > 0 ? shown.left(blank + 1) : QString()) + kMask;
        }
        text += "head:   " + QString::fromUtf8(name) + ": " + shown + "\n";
    }
    if (method == "POST" || method == "PUT" || method == "PATCH") {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        const QVariant parsed = doc.isNull() ? QVariant() : doc.toVariant();
        text += "body:\n" + printed(formatLog(masked(parsed, "password"), range)) + "\n";
    }
    return text;
}

QString QVNetworkComLogManager::formatResponseString(const QVariant& answer, int range, int status,
                                                     const QString& error) {
    if (!answer.isValid()) return {};
    return "error: " + (error.isEmpty() ? QStringLiteral("(null)") : error) + "\n" +
           QStringLiteral("code:%1\n").arg(status) + "data:\n" +
           printed(formatLog(masked(answer, "session_id"), range));
}
