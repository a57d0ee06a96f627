/*
 * Takes count records out of a plist queue, posts them one by one over HTTPS and puts the refused
 * ones back. sendDownloadCountInfo() drives this: getDownloadCountInfo() empties the queue on disk
 * and hands over its records, sendDownloadInfoFromArray() removes the accepted ones from the list,
 * and saveDownloadInfoToFile() writes the rest back. The lock file is held only around the two
 * accesses to the queue, not while sending, so records may be added meanwhile. Between the two the
 * taken records exist only in the caller's list, so the put-back has to follow the sending.
 */
#include "RKXDownloadCount.h"

#include "update/common/RKXCommon.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThread>
#include <QXmlStreamReader>

namespace {

// The first try and five repeats; with 10 seconds before each repeat, a refused record costs 50
// seconds of waiting.
constexpr int kAttempts = 6;
// 31 looks have 30 one-second pauses between them, so a held lock is waited for about half a
// minute.
constexpr int kLockLooks = 31;

// A file that is no dictionary and a dictionary without entries both give an empty map; `readable`
// tells them apart.
QVariantMap readQueue(const QString& path, bool* readable) {
    const QVariant value = qv::plist::readPlist(path);
    *readable = value.typeId() == QMetaType::QVariantMap;
    return value.toMap();
}

} // namespace

RKXDownloadCount::Paths RKXDownloadCount::suitePaths() {
    // Only the first configuration folder counts, even if a later one holds a queue.
    const std::vector<std::string> dirs = qv::paths::configDirs();
    const QString config = QString::fromStdString(dirs.empty() ? std::string("/etc/xdg") : dirs.front());
    Paths p;
    p.queue = config + QStringLiteral("/DownloadCount/DownloadCount.plist");
    p.lock = config + QStringLiteral("/DownloadCount/DownloadCount.locked");
    p.versionPlist = RKXCommon::softwareFolder() +
                     QStringLiteral("/com.korvath.quelt.Quvindra.OnlineUpdate.version.plist");
    p.replyCopy =
        QString::fromStdString(qv::paths::runtimeDir()) + QStringLiteral("/QuvindraDownloadCountResult.xml");
    return p;
}

RKXDownloadCount::RKXDownloadCount(Paths paths, int secondMs, int logLevel)
    : paths_(std::move(paths)), secondMs_(secondMs), logLevel_(logLevel) {}

void RKXDownloadCount::log(int level, const QString& text) const {
    RKX_LOG(level, logLevel_, text);
}

// Blocks the thread. With secondMs_ at 1000, pause(10) lasts 10 s; with 10 it lasts 100 ms.
// secondMs_ must not be negative, since the unsigned cast would make the wait enormous.
void RKXDownloadCount::pause(int seconds) const {
    QThread::msleep(static_cast<unsigned long>(seconds) * static_cast<unsigned long>(secondMs_));
}

void RKXDownloadCount::sendDownloadCountInfo() {
    QStringList items;
    // False covers an empty queue as well as a failed lock, read or write, so the error line below
    // also appears when there was simply nothing to send.
    if (!getDownloadCountInfo(&items)) {
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXDownloadCount::sendDownloadCountInfo:get DownloadCountInfo failed."));
        return;
    }
    if (items.isEmpty()) {
        log(RKX_LOG_INFORMATION,
            QStringLiteral("Info:RKXDownloadCount::sendDownloadCountInfo:allItems is nil."));
        return;
    }
    // Edits the list in place: what is left in it afterwards was not accepted and goes back to the
    // queue.
    sendDownloadInfoFromArray(items);
    if (!items.isEmpty()) saveDownloadInfoToFile(items);
}

// On true the lock file holds "Monitor" and the caller has to remove it. A missing queue fails at
// once, without waiting and without leaving a lock behind.
bool RKXDownloadCount::createLockFile(const QString& queuePath, const QString& lockPath) {
    if (!QFileInfo::exists(queuePath)) {
        log(RKX_LOG_ERROR, QStringLiteral("Error:RKXDownloadCount::createLockFile:plist file is not exist."));
        return false;
    }
    for (int look = 0; look < kLockLooks; ++look) {
        if (look > 0) pause(1);
        QFile current(lockPath);
        // Only the exact word "WebDL" counts as held. A missing file, or a "Monitor" left by an
        // earlier run, is taken over at once. Reading up to 64 bytes lets longer content differ
        // from the word.
        if (current.open(QIODevice::ReadOnly) && current.read(64) == "WebDL") {
            log(RKX_LOG_ERROR,
                QStringLiteral("Error:RKXDownloadCount::createLockFile:plist file is in use."));
            continue;
        }
        // QSaveFile puts the finished file in place at commit, so a reader never meets half a
        // word. 7 is the length of "Monitor"; if any step fails, the loop simply looks again a
        // second later.
        QSaveFile lock(lockPath);
        if (lock.open(QIODevice::WriteOnly) && lock.write("Monitor") == 7 && lock.commit()) return true;
    }
    return false;
}

// True means that the records were taken off the disk and appended to `items`. In every other case
// `items` is left as it was.
bool RKXDownloadCount::getDownloadCountInfo(QStringList* items) {
    if (!createLockFile(paths_.queue, paths_.lock)) {
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXDownloadCount::getDownloadCountInfo:file locked failed."));
        return false;
    }
    bool result = false;
    bool readable = false;
    QVariantMap queue = readQueue(paths_.queue, &readable);
    const QVariantList queued = queue.value(QStringLiteral("Info")).toList();
    if (!readable) {
        log(RKX_LOG_ERROR, QStringLiteral("Error:RKXDownloadCount::getDownloadCountInfo:plist file is nil."));
    } else if (queued.isEmpty()) {
        log(RKX_LOG_INFORMATION,
            QStringLiteral("Error:RKXDownloadCount::getDownloadCountInfo:allItems is nil."));
    } else {
        // The emptied queue is written before the records are handed over: if the write fails,
        // nothing is handed over and so nothing is posted. Only "Info" is replaced, so other keys
        // of the dictionary are written back unchanged.
        queue.insert(QStringLiteral("Info"), QVariantList());
        result = qv::plist::writePlist(paths_.queue, queue, qv::plist::Format::Xml);
        if (result) {
            for (const QVariant& record : queued)
                items->append(record.toString());
        } else {
            log(RKX_LOG_ERROR,
                QStringLiteral("Error:RKXDownloadCount::getDownloadCountInfo:Save the plist file failed."));
        }
    }
    // Reached on each path after the lock was taken, whatever went wrong between. A failed removal
    // is logged but does not change the result, because the records may already have been handed
    // over.
    if (!QFile::remove(paths_.lock))
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXDownloadCount::getDownloadCountInfo: file delete failed."));
    return result;
}

void RKXDownloadCount::saveDownloadInfoToFile(const QStringList& unsent) {
    if (unsent.isEmpty()) return;
    if (!createLockFile(paths_.queue, paths_.lock)) {
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXDownloadCount::saveDownloadInfoToFile:file locked failed."));
        // Without the lock the queue may not be touched, so the records are written to the log
        // instead.
        for (const QString& record : unsent)
            log(RKX_LOG_ERROR, record);
        return;
    }
    bool readable = false;
    // Read again instead of reusing the earlier contents, because the lock was free during the
    // sending and new records may have arrived.
    QVariantMap queue = readQueue(paths_.queue, &readable);
    QVariantList combined;
    for (const QString& record : unsent)
        combined.append(record);
    // Joins the two lists element by element: unsent [a] and queued [b, c] become [a, b, c].
    combined.append(queue.value(QStringLiteral("Info")).toList());
    queue.insert(QStringLiteral("Info"), combined);
    if (!qv::plist::writePlist(paths_.queue, queue, qv::plist::Format::Xml))
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXDownloadCount::saveDownloadInfoToFile:Save the plist file failed."));
    if (!QFile::remove(paths_.lock))
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXDownloadCount::saveDownloadInfoToFile: file delete failed."));
}

// Walks from the end, because removeAt(i) shifts only later entries, which are already dealt with.
// With [first, middle, last] and "middle" refused, the order of sending is last, middle six times,
// first, and [middle] remains.
void RKXDownloadCount::sendDownloadInfoFromArray(QStringList& items) {
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        bool sent = false;
        for (int attempt = 0; attempt < kAttempts && !sent; ++attempt) {
            // The pause comes before a repeat only, so neither the first try nor the final failure
            // is followed by an idle wait.
            if (attempt > 0) pause(10);
            sent = sendStartupInfo(items[i]);
        }
        if (sent) {
            log(RKX_LOG_INFORMATION,
                QStringLiteral("Info:RKXDownloadCount::saveDownloadInfoPlistToFile:send to server "
                               "success."));
            items.removeAt(i);
        } else {
            log(RKX_LOG_ERROR, QStringLiteral("Error:RKXDownloadCount::saveDownloadInfoPlistToFile:send : ") +
                                   items[i] + QStringLiteral(" to server failed."));
        }
    }
}

// Returns an empty string on every failure. It is asked again for each attempt, so a version
// record that changes during the pauses takes effect at the next one.
QString RKXDownloadCount::getStartupURL() const {
    if (!QFileInfo::exists(paths_.versionPlist)) {
        log(RKX_LOG_ERROR,
            QStringLiteral(
                "Error:RKXDownloadCount::getStartupURL: OnlineUpdate.version.plist does not exist."));
        return {};
    }
    const QVariant record = qv::plist::readPlist(paths_.versionPlist);
    if (record.typeId() != QMetaType::QVariantMap) {
        log(RKX_LOG_ERROR,
            QStringLiteral(
                "Error:RKXDownloadCount::getStartupURL: Failed to read OnlineUpdate.version.plist."));
        return {};
    }
    const QString url = record.toMap().value(QStringLiteral("URL_STARTUP")).toString();
    if (url.isEmpty())
        log(RKX_LOG_ERROR, QStringLiteral("Error:RKXDownloadCount::getStartupURL: Invalid url."));
    return url;
}

bool RKXDownloadCount::sendStartupInfo(const QString& record) {
    // An empty address makes an invalid QUrl, so the failures of getStartupURL() end here as well.
    const QUrl url(getStartupURL());
    if (!url.isValid() || url.scheme() != u"https") {
        log(RKX_LOG_ERROR, QStringLiteral("Error:RKXDownloadCount::sendStartupInfo:url error."));
        return false;
    }
    QNetworkAccessManager manager;
    // A redirect to another scheme, host or port is not followed, so the record goes to no other
    // origin.
    manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkRequest request(url);
    // Ends a stalled transfer after 60000 ms; without it the event loop below could wait for ever.
    request.setTransferTimeout(60000);
    request.setSslConfiguration(RKXCommon::tlsConfiguration());
    const QByteArray body = record.toUtf8();
    // Counted on the UTF-8 bytes, not on the characters of the record, which may be fewer.
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = manager.post(request, body);
    // Turns the asynchronous request into a blocking call. The reply is a child of the local
    // manager, so it has to be read before this function returns.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    // The attribute is missing when no HTTP answer came, as after a failed handshake or a
    // time-out, and toInt() then gives 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->readAll();
    if (status == 0) {
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXStartupInfo::didFailWithError:return error info from server.") +
                reply->errorString());
        return false;
    }
    if (status != 200) {
        log(RKX_LOG_ERROR,
            QStringLiteral("Error:RKXStartupInfo::connectionDidFinishLoading:return error Http State "
                           "Code from server(%1).")
                .arg(status));
        return false;
    }
    // Storing the copy is a condition of success: after six failed tries, a second apart, the
    // record counts as unsent whatever the reply says.
    bool saved = false;
    for (int attempt = 0; attempt <= 5 && !saved; ++attempt) {
        if (attempt > 0) pause(1);
        QSaveFile copy(paths_.replyCopy);
        saved = copy.open(QIODevice::WriteOnly) && copy.write(data) == data.size() && copy.commit();
        if (!saved)
            log(RKX_LOG_ERROR,
                QStringLiteral("Error:RKXDownloadCount::connectionDidFinishLoading: Failed to create "
                               "QuvindraDownloadCountResult.xml file."));
    }
    if (!saved) return false;
    return parseReply(data) == u"OK";
}

QString RKXDownloadCount::parseReply(const QByteArray& xml) {
    if (xml.isEmpty()) return {};
    QXmlStreamReader reader(xml);
    QString current, result;
    bool valid = true;
    while (valid && !reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Starts the text afresh at each opening tag, so for <return_info
            // code="0">OK</return_info> `current` is just "OK" when the element closes.
            current.clear();
            // value() is empty for a missing attribute as well as for an empty one, so both refuse
            // the reply. The code's value itself is not looked at.
            if (reader.name() == u"return_info" &&
                reader.attributes().value(QStringLiteral("code")).isEmpty())
                valid = false;
        } else if (reader.isCharacters()) {
            current += reader.text();
        } else if (reader.isEndElement()) {
            if (reader.name() == u"return_info") result = current;
            // Judged when quvIndra closes, because return_info has been read by then; a missing
            // return_info leaves `result` empty and fails here too.
            if (reader.name() == u"quvIndra" && result != u"OK" && result != u"NG") valid = false;
        } else if (reader.isDTD()) {
            valid = false; // no document types or outside entities
        }
    }
    // A reader error also ends the loop, so a reply cut off after "OK" is discarded although a
    // result was already found.
    if (!valid || reader.hasError()) return {};
    return result;
}
