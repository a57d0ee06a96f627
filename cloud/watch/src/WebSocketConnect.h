#pragma once

// The watcher's connection to the cloud service's notification server: the server information from
// the cloud-information store, the four requests that check and renew the access token and find the
// servers, and the WebSocket session whose messages become notices.

#include "ShowUserNotification.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebSocket>

#include <memory>

namespace qv::cloud::watch {

struct ServerInfo {
    QString accessToken;
    QString refreshToken;
    QString regionQcloudUrl;
    QString qCloudServer;
    QString local;
    QString certificationServer;
};

class WebSocketConnect : public QObject {
    Q_OBJECT
public:
    WebSocketConnect();
    ~WebSocketConnect() override;

    void serverInfoInit();
    static QString getInfoFromPlist(const QString& key);
    static bool setInfoToPlist(const QString& key, const QString& value);

    // HTTP statuses (0: no answer).
    int checkTokenValidate(bool secondRequest);
    int getNotificationServerURL(bool secondRequest);
    bool refreshAccessToken(bool firstRequest);
    bool getRegionUrl();

    // Opens the session with the notification server.
    void receiveCommand();
    // Closes the session normally and forgets it.
    void closeSession();
    // After a sign-out: blanks the access and refresh tokens in the store when they are still the
    // ones this session used (a sign-in since then keeps its own), and forgets them here.
    void blankSignedOutTokens();

    ServerInfo qCloudServerInfo;
    ShowUserNotification userNotification;
    QPointer<QWebSocket> ws;
    bool createWebSocketSuccess = false;
    bool serverInfoInited = false;
    QString notificationServerUrl;

    // The name of the in-process notification a failed or abnormally closed session posts.
    static constexpr char kNetWorkError[] = "NetWorkError";
    // The largest message the session takes.
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

private:
    struct Reply {
        int status = 0;
        QByteArray body;
        bool answered = false;
    };
    Reply exchange(const char* name, const QByteArray& method, const QString& url,
                   const QList<std::pair<QByteArray, QByteArray>>& headers, const QByteArray& body = {});
    int checked(const char* name, bool secondRequest, const std::function<Reply()>& send,
                const std::function<bool(const Reply&)>& take);
    void onMessage(const QString& text);
    bool notifyAddressAllowed(const QUrl& url) const;

    QNetworkAccessManager m_network;
};

} // namespace qv::cloud::watch
