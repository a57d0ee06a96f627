#pragma once

// A stand-in for the desktop's secret store (the Secret Service, org.freedesktop.secrets) on the
// test's private session bus, so that the programs under test and the test itself keep their
// secrets in one keyring as on a desktop. It holds the items in this process's memory, in one
// unlocked collection that is also the "default" alias (at its own path and under
// /org/freedesktop/secrets/aliases/default), and speaks the "plain" session only (the
// bus is the test's own). It answers what the keyring library asks for a look-up, a store and a
// removal: OpenSession, SearchItems, GetSecrets, Unlock, ReadAlias, Collection.CreateItem and
// Item.Delete, and the service's properties. It serves the bus from a thread of its own.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

namespace qv::testing {

class FakeSecretService {
public:
    struct Item {
        QString label;
        QMap<QString, QString> attributes;
        QByteArray secret;
    };

    FakeSecretService();
    ~FakeSecretService();
    FakeSecretService(const FakeSecretService&) = delete;
    FakeSecretService& operator=(const FakeSecretService&) = delete;

    // False without a private session bus or when the name could not be owned.
    bool isValid() const;
    std::vector<Item> items() const;
    // The secret of the first item whose attributes include `attributes`; empty when none.
    QByteArray secretOf(const QMap<QString, QString>& attributes) const;
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::testing
