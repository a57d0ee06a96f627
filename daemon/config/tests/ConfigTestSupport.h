/*
 * Gives the store tests their shared fixture, environment and small builders for profile and
 * device maps. StoreTest installs the keyring and environment before a test body can open the
 * store, and takes the store down before removing them. Derived fixtures change the surroundings
 * by overriding environment(), usually starting from fixedEnvironment(). Tests can also reach the
 * setting file directly, to prepare it or to see what was saved.
 */
#pragma once

// A fresh home, an in-memory keyring and a fixed environment for every test of the store.

#include "QVMonitorConfigController.h"

#include "qv/Paths.h"
#include "qv/keychain/Keychain.h"
#include "qv/plist/QtPlist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace qv::config::testing {

// Members not replaced here keep the system's behaviour, among them the writer of the setting
// file. The two language numbers differ, so a test can tell which one a default was taken from.
inline ConfigEnvironment fixedEnvironment() {
    ConfigEnvironment env = ConfigEnvironment::system();
    env.countryCode = [] { return QStringLiteral("DE"); };
    env.firstLocalisation = [] { return QStringLiteral("en"); };
    env.systemLanguageId = [] { return 11; };
    env.resourceLanguageId = [] { return 10; };
    env.receiptLanguageForCountry = [](const QString&) { return 1006; };
    env.isLanguagePackInstalled = [](int) { return true; };
    env.computerName = [] { return QStringLiteral("Desk Computer"); };
    env.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
    return env;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& dir : {qv::paths::configHome(), qv::paths::dataHome()}) {
            // Deletes both directories with everything in them, so the tests must run with these
            // paths pointing at a throwaway home.
            QDir(QString::fromStdString(dir)).removeRecursively();
            QDir().mkpath(QString::fromStdString(dir));
        }
        keyring = std::make_shared<qv::keychain::InMemoryStore>();
        qv::keychain::setDefaultStore(keyring);
        // The virtual call reaches a derived fixture's version, which is possible here but would
        // not be in the constructor of this class.
        QVMonitorConfigController::setEnvironment(environment());
    }
    void TearDown() override {
        // The store goes first, while its keyring and environment are still in place. Environment
        // closures may hold a pointer to the fixture, so the environment must be reset before the
        // fixture is destroyed.
        QVMonitorConfigController::deallocInstance();
        QVMonitorConfigController::setEnvironment(std::nullopt);
        qv::keychain::setDefaultStore(nullptr);
    }
    virtual ConfigEnvironment environment() { return fixedEnvironment(); }

    static QString settingPath() { return QVMonitorConfigController::getQVDazuSettingFilePath(); }
    static QVariantMap readSettingFile() { return qv::plist::readPlist(settingPath()).toMap(); }
    // Returns void because ASSERT_TRUE needs that. A failure leaves only this helper, and the
    // calling test goes on.
    static void writeSettingFile(const QVariantMap& root) {
        QDir().mkpath(QFileInfo(settingPath()).absolutePath());
        ASSERT_TRUE(qv::plist::writePlist(settingPath(), root, qv::plist::Format::Xml));
    }
    static void writeRaw(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QVMonitorConfigController* store() { return QVMonitorConfigController::shareInstance(); }
    // Closes and opens the store again, as the daemon's next start does.
    static QVMonitorConfigController* restart() {
        QVMonitorConfigController::deallocInstance();
        return QVMonitorConfigController::shareInstance();
    }

    // Kept by the fixture so that a test can make the keyring fail after it has been installed.
    std::shared_ptr<qv::keychain::InMemoryStore> keyring;
};

// The ID is inserted last, so it replaces any "ProfileID" already in `values`.
inline QVariantMap profile(const QString& id, QVariantMap values = {}) {
    values.insert(QStringLiteral("ProfileID"), id);
    return values;
}

inline QVariantMap device(const QString& serial, int type, QVariantMap values = {}) {
    values.insert(QStringLiteral("DeviceSerialNo"), serial);
    values.insert(QStringLiteral("DeviceType"), type);
    return values;
}

} // namespace qv::config::testing
