#pragma once

// A print scheduler of the test's own: cupsd with its configuration, spool and state in a folder of
// the test, listening on a local socket in that folder, with one raw queue as the default printer
// whose device is a socket the test listens on, so that every job the scheduler prints arrives in the
// test as the bytes it was given. Skipped where cupsd is not installed.

#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class PrivateCups {
public:
    bool start(QString* error) {
        if (!QFile::exists(QStringLiteral("/usr/sbin/cupsd")) ||
            !QFile::exists(QStringLiteral("/usr/sbin/lpadmin"))) {
            *error = QStringLiteral("cupsd is not installed");
            return false;
        }
        folder_ = QString::fromStdString(qv::testing::makeTempDir("cups"));
        for (const char* sub : {"spool", "tmp", "cache", "state", "log"})
            QDir(folder_).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(folder_ + "/tmp", QFileDevice::Permissions(0x7777));
        // The scheduler's filters and backends run as its unprivileged user: the folders down to the
        // spool are opened to it (searched, not listed).
        for (QString path = folder_;
             path.startsWith(QString::fromStdString(qv::testing::testRoot())) && path.size() > 1;
             path = QFileInfo(path).absolutePath())
            QFile::setPermissions(path,
                                  QFile::permissions(path) | QFileDevice::ExeOther | QFileDevice::ExeGroup);
        QFile::setPermissions(folder_ + "/spool", QFileDevice::Permissions(0x7755));
        // A local socket of the test's own folder: nothing else can take it between its choice and
        // the scheduler's start, as another program could take a free port.
        socket_ = folder_ + QStringLiteral("/cupsd.sock");
        listen();
        write("cupsd.conf",
              QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nDefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                  .arg(socket_));
        write("cups-files.conf",
              QStringLiteral("RequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\nStateDir "
                             "%1/state\nServerRoot %1\nErrorLog %1/log/error_log\nAccessLog "
                             "%1/log/access_log\nPageLog %1/log/page_log\n")
                  .arg(folder_));
        cupsd_.start(QStringLiteral("/usr/sbin/cupsd"),
                     {"-f", "-c", folder_ + "/cupsd.conf", "-s", folder_ + "/cups-files.conf"});
        if (!cupsd_.waitForStarted()) {
            *error = QStringLiteral("cupsd did not start");
            return false;
        }
        // The scheduler answers once it listens: add the queue then.
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (lpadmin({"-p", "testqueue", "-E", "-v",
                         QStringLiteral("socket://127.0.0.1:%1").arg(devicePort_), "-m", "raw"}))
                return lpadmin({"-d", "testqueue"});
            if (cupsd_.waitForFinished(50)) break;
        }
        *error = QStringLiteral("the scheduler took no queue: ") +
                 QString::fromUtf8(cupsd_.readAllStandardError());
        return false;
    }
    ~PrivateCups() {
        stop_ = true;
        if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
        cupsd_.terminate();
        cupsd_.waitForFinished(10000);
    }
    QString server() const { return socket_; }
    // The bytes of the jobs received so far (one connection each).
    QList<QByteArray> jobs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_;
    }

private:
    void listen() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        devicePort_ = ntohs(address.sin_port);
        ::listen(listener_, 4);
        thread_ = std::thread([this] {
            while (!stop_) {
                const int c = ::accept(listener_, nullptr, nullptr);
                if (c < 0) return;
                QByteArray job;
                char buffer[65536];
                for (ssize_t n; (n = ::read(c, buffer, sizeof buffer)) > 0;)
                    job.append(buffer, qsizetype(n));
                ::close(c);
                std::lock_guard<std::mutex> lock(mutex_);
                jobs_ << job;
            }
        });
    }
    void write(const char* name, const QString& text) {
        QFile file(QDir(folder_).filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
    }
    bool lpadmin(const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CUPS_SERVER", server());
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral("/usr/sbin/lpadmin"), arguments);
        return p.waitForFinished(10000) && p.exitCode() == 0;
    }

    QString folder_;
    QProcess cupsd_;
    QString socket_;
    int devicePort_ = 0;
    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QList<QByteArray> jobs_;
};
