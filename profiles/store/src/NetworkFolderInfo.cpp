// The network folder of a profile: its address checked and split, its server's address found.
#include "qv/profiles/store/QVProfileCommon.h"

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/volumes/Volumes.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace qv::profiles {

namespace {

const QString kScheme = QStringLiteral("smb://");

// The folder path after the server in a typed address ("" without one).
QString pathAfterServer(const QString& text) {
    const qsizetype scheme = text.indexOf(kScheme);
    if (scheme < 0) return {};
    const qsizetype slash = text.indexOf(QLatin1Char('/'), scheme + kScheme.size());
    return slash < 0 ? QString() : text.mid(slash);
}

// Whether the text can be read as a URL as typed: no spaces, controls or characters a URL never
// holds unescaped.
bool isUrlText(const QString& text) {
    static const QString kNever = QStringLiteral("\"<>\\^`{|}");
    for (const QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control || kNever.contains(c)) return false;
    return true;
}

// The decoded path of a "scheme://authority/path" text; "" when it is none.
QString urlPath(const QString& text) {
    if (!isUrlText(text)) return {};
    const qsizetype authority = text.indexOf(QLatin1String("://"));
    // Zero is refused along with "not found", since "://host/path" names no scheme.
    if (authority <= 0) return {};
    qsizetype start = authority + 3;
    while (start < text.size() && !QStringLiteral("/?#").contains(text[start]))
        ++start;
    qsizetype end = start;
    while (end < text.size() && !QStringLiteral("?#").contains(text[end]))
        ++end;
    return QUrl::fromPercentEncoding(text.mid(start, end - start).toUtf8());
}

bool acceptableHost(const QString& host) {
    if (host.isEmpty() || host.size() > 64) return false;
    for (const QChar edge : {host.front(), host.back()})
        if (edge == QLatin1Char('.') || edge == QLatin1Char('-')) return false;
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '-' || u == '.';
        if (!ok) return false;
    }
    return true;
}

} // namespace

// A refusal returns before the display object is touched, so it keeps the network folder it had; 0
// means that host, path and address were written together. `resolve` may be empty, and then
// resolveServerAddress does the lookup.
qint64 QVProfileCommon::setNetworkInfo(QVProfileWndID profileWndID, const QString& saveFolderForNP,
                                       QVDisplayObject& qvDisplayObject,
                                       const std::function<QString()>& folderFieldText,
                                       const std::function<QString(const QString&)>& resolve) {
    constexpr qint64 kRefused = qint64(QVUIErrorCode::invalidLimitCharServerHostAndFolderPath);
    // 1-2: the folder path, from the address or else from the window's folder field.
    QString path = urlPath(saveFolderForNP);
    if (path.isEmpty() &&
        (profileWndID == QVProfileWndID::AddProfile || profileWndID == QVProfileWndID::EditProfile) &&
        folderFieldText)
        path = pathAfterServer(folderFieldText());
    // 3: the server, the text between the scheme and the path.
    QString host;
    const qsizetype scheme = saveFolderForNP.indexOf(kScheme);
    if (scheme >= 0 && !path.isEmpty()) {
        const QString rest = saveFolderForNP.mid(scheme + kScheme.size());
        const qsizetype at = rest.indexOf(path);
        if (at >= 0) host = rest.left(at);
    }
    // 4: the checks.
    if (!acceptableHost(host)) return kRefused;
    // The leading slash counts: "/" alone is too short, "/a" is the shortest path taken, and up to
    // 200 characters may follow the slash.
    if (path.size() < 2 || path.size() > 201 || path.contains(QLatin1Char('\\'))) return kRefused;
    // 5: the server's address; an unknown server is no failure.
    const QString address =
        isIPv4Address(host) ? host : (resolve ? resolve(host) : resolveServerAddress(host));
    if (!qvDisplayObject.SNetworkFolderInfo)
        qvDisplayObject.SNetworkFolderInfo = QSharedPointer<QVNetworkFolderInfoObject>::create();
    QVNetworkFolderInfoObject& info = *qvDisplayObject.SNetworkFolderInfo;
    if (profileWndID == QVProfileWndID::AddProfile) info.IsRequestAuth = 2;
    info.ServerHost = host;
    info.FolderPath = path;
    info.IpAddress = address;
    return 0;
}

QString QVProfileCommon::getFolderPathByVolumes(const QString& folderPath) {
    const auto mount = qv::volumes::mountOf(folderPath.toStdString());
    if (!mount || !qv::volumes::isNetworkFsType(mount->fsType)) return {};
    const QString point = QString::fromStdString(mount->mountPoint);
    QString below = folderPath.mid(point.size()); // "" or "/..."
    QString share;
    if (mount->fsType == "cifs" || mount->fsType == "smb3" || mount->fsType == "smbfs") {
        // The source is "//server/share" (a user name before an "@" is dropped).
        QString source = QString::fromStdString(mount->source);
        if (!source.startsWith(QLatin1String("//"))) return folderPath;
        source = source.mid(2);
        const qsizetype at = source.indexOf(QLatin1Char('@'));
        const qsizetype slash = source.indexOf(QLatin1Char('/'));
        // "user@nas/docs" becomes "nas/docs", while in "nas/a@b" the "@" stands after the slash,
        // belongs to the share and stays.
        if (at >= 0 && (slash < 0 || at < slash)) source = source.mid(at + 1);
        share = source;
    } else if (mount->fsType.rfind("fuse.gvfsd-fuse", 0) == 0) {
        // The desktop's mounts: <mount point>/smb-share:server=S,share=H[,user=U][/...].
        static const QRegularExpression kShare(QStringLiteral("^/smb-share:([^/]*)(/.*)?$"));
        const auto m = kShare.match(below);
        if (!m.hasMatch()) return folderPath;
        QString server, name;
        // The pairs may come in any order, and others such as the user are ignored.
        // "/smb-share:server=nas,share=docs/a" gives "nas/docs", with "/a" left below it.
        for (const QString& pair : m.captured(1).split(QLatin1Char(','))) {
            if (pair.startsWith(QLatin1String("server="))) server = pair.mid(7);
            if (pair.startsWith(QLatin1String("share="))) name = pair.mid(6);
        }
        if (server.isEmpty() || name.isEmpty()) return folderPath;
        share = server + u'/' + name;
        below = m.captured(2);
    } else {
        return folderPath;
    }
    // `below` is empty or begins with its own slash, so a source such as "nas/docs/" would
    // otherwise double it.
    while (share.endsWith(QLatin1Char('/')))
        share.chop(1);
    return QStringLiteral("smb://") + share + below;
}

QString QVProfileCommon::getOsInfoByCommand(const QString& launchPath, const QStringList& arguments,
                                            int timeoutMs) {
    if (launchPath.isEmpty() || !QFileInfo(launchPath).isFile()) return {};
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(launchPath, arguments, QIODevice::ReadOnly);
    // The limit applies to the start and to the run separately, so a call can block for about
    // twice timeoutMs.
    if (!child.waitForStarted(timeoutMs)) return {};
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(child.readAllStandardOutput());
    // Asked only after the conversion to QString above, which is what runs the decoder. One
    // malformed sequence discards the whole output.
    if (utf8.hasError()) return {};
    const auto isBreak = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    while (!text.isEmpty() && isBreak(text.back()))
        text.chop(1);
    qsizetype lead = 0;
    while (lead < text.size() && isBreak(text[lead]))
        ++lead;
    return text.mid(lead);
}

} // namespace qv::profiles
