#pragma once

// One home application per user: an exclusive flock on a file in the user's runtime folder, held
// for the life of the process (the kernel drops it however the process ends). The holder listens on
// a local socket beside it; a second instance hands its URL or a reopen over and leaves.

#include <QByteArray>
#include <QObject>

#include <functional>

class QLocalServer;

namespace qv::dazu::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; false when another instance holds it.
    bool acquire();
    // Listens for forwarded lines ("open <url>", "reopen"), each handed to `received`.
    bool listen(std::function<void(const QByteArray&)> received);
    // Hands `line` to the running instance; false when none answers.
    static bool forward(const QByteArray& line);

    static QString lockPath();
    static QString socketPath();

private:
    int fd_ = -1;
    QLocalServer* server_ = nullptr;
};

} // namespace qv::dazu::app
