#pragma once

// The ends of the suite's programs that are connected to the session bus, whoever started them.
// A connection's process and bundle identifier are taken when it joins the bus (the bundle
// identifier from its executable, through the registry) and reported when it leaves; connections of
// other programs are not followed. Programs this process launched itself are better watched through
// TerminationWatcher, which does not depend on their bus connection.

#include <QHash>
#include <QObject>
#include <QString>

#include <sys/types.h>

#define QV_LAUNCH_EXPORT __attribute__((visibility("default")))

namespace qv::launch {

class QV_LAUNCH_EXPORT BusTerminations : public QObject {
    Q_OBJECT
public:
    // Follows the session bus from now on, starting with the connections already there.
    explicit BusTerminations(QObject* parent = nullptr);
    ~BusTerminations() override;

    // False when there is no session bus (none is started when DBUS_SESSION_BUS_ADDRESS is unset).
    bool isWatching() const { return watching_; }
    // A suite program of that process is connected and followed.
    bool isFollowing(pid_t pid) const;

signals:
    void terminated(pid_t pid, const QString& bundleId);

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    void follow(const QString& uniqueName);

    struct Peer {
        pid_t pid = 0;
        QString bundleId;
    };
    QHash<QString, Peer> peers_; // by unique connection name
    // Connections whose process is being asked for, and whether they left meanwhile.
    QHash<QString, bool> pending_;
    bool watching_ = false;
};

} // namespace qv::launch
