#pragma once

// A rules engine over fake answers, under the locale the run names (en_US or ja_JP): an English interface in
// the US, no scanner selected, no OCR language module unless a test gives one, text keys as their own texts,
// the suite's secrets sealed under a key in an in-memory keyring.

#include "qv/keychain/Keychain.h"
#include "qv/profiles/ProfileMethods.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <memory>

namespace qv::profiles::testing {

// Languages the fake module knows, by id, with their names.
QVariantList languageRecords(std::initializer_list<int> ids);

rules::ProfileEnvironment fakeEnvironment();
// The locale the tables run under: $QV_RULES_LOCALE, else en_US.
QString testLocale();

class RulesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh engine over the current environment.
    NSProfileMethods& engine();
    void useLanguages(std::initializer_list<int> ids);
    void selectDevice(qint64 ae, qint64 deviceType = 52);
    void selectNoDevice() { m_device.reset(); }
    // A profile's form with its values and full choice lists, before any check or rule.
    QSharedPointer<QVDisplayObject> filledForm(qint64 deviceType, const QVProfile& p, bool app402 = false);

    rules::ProfileEnvironment env = fakeEnvironment();
    std::shared_ptr<qv::keychain::InMemoryStore> keyring = std::make_shared<qv::keychain::InMemoryStore>();

private:
    std::unique_ptr<NSProfileMethods> m_engine;
    std::optional<QVDevice> m_device;
};

// The values of a control's choices (none when it holds no choice list).
QList<qint64> choiceValuesOf(const ControlContent& content);
inline QList<qint64> choiceValuesOf(const ControlPtr& control) {
    return choiceValuesOf(control->content);
}

// A bare form with one detail per document type given, nothing else set.
QSharedPointer<QVDisplayObject> bareForm(std::initializer_list<qint64> docTypes);

// A profile with one configuration per document type given, each at its defaults.
QVProfile profileWith(std::initializer_list<qint64> docTypes);
QVConfig configOf(qint64 docType);

} // namespace qv::profiles::testing
