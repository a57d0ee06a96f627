/*
 * Supplies the fake environment, the forms and the profiles that the rule tests share. A test
 * changes env or the stored device first and then calls engine(), which builds a new rules engine
 * from both. SetUp and TearDown switch two settings of the whole process, the default locale and
 * the default keychain store, so tests on this fixture must not run side by side in one process.
 */
#include "RulesFixture.h"

namespace qv::profiles::testing {

QVariantList languageRecords(std::initializer_list<int> ids) {
    QVariantList out;
    for (int id : ids)
        out.append(
            QVariantMap{{"ID", id}, {"Name", QStringLiteral("Language %1").arg(id)}, {"bMarkerOCR", 0}});
    return out;
}

rules::ProfileEnvironment fakeEnvironment() {
    rules::ProfileEnvironment env;
    env.localLanguage = [] { return Languages::LAN_EN; };
    env.dateFormatRegionCode = [] { return qint64(0); };
    env.isBlackKestrelRegion = [] { return false; };
    env.preferredLanguages = [] { return QStringList{"en-US"}; };
    env.regionCode = [] { return QStringLiteral("US"); };
    // Reads the default locale at the time of the call, so it follows the one SetUp installs.
    env.formatNumber = [](double v, int decimals) { return QLocale().toString(v, 'f', decimals); };
    env.languageInfoWithID = [](int) { return std::optional<QVariantMap>(); };
    env.ocrLanguages = [] { return QVariantList(); };
    env.localString = [](const QString& key) { return key; };
    env.homeDir = [] { return QStringLiteral("/home/user"); };
    env.quickMenuLocation = [] { return QString(); };
    return env;
}

QString testLocale() {
    const QString name = qEnvironmentVariable("QV_RULES_LOCALE");
    return name.isEmpty() ? QStringLiteral("en_US") : name;
}

void RulesTest::SetUp() {
    qv::keychain::setDefaultStore(keyring);
    // Every table runs under each locale the suite is tested in, without any locale of the system.
    const QLocale locale(testLocale());
    QLocale::setDefault(locale);
    // The name is copied into the function because locale ends with SetUp.
    env.preferredLanguages = [name = locale.bcp47Name()] { return QStringList{name}; };
}

void RulesTest::TearDown() {
    QLocale::setDefault(QLocale::c());
    qv::keychain::setDefaultStore(nullptr);
}

// Each call destroys the previous engine, so a reference kept from an earlier call is no longer
// valid.
NSProfileMethods& RulesTest::engine() {
    m_engine = std::make_unique<NSProfileMethods>(env);
    m_engine->selDeviceForDevOn = m_device;
    return *m_engine;
}

// Both answers are replaced from the same records, so the list and the lookup by id cannot
// disagree. An unknown id gives no value.
void RulesTest::useLanguages(std::initializer_list<int> ids) {
    const QVariantList records = languageRecords(ids);
    env.ocrLanguages = [records] { return records; };
    env.languageInfoWithID = [records](int id) -> std::optional<QVariantMap> {
        for (const QVariant& r : records)
            if (r.toMap().value("ID").toInt() == id) return r.toMap();
        return std::nullopt;
    };
}

// Only stores the device; the next engine() call hands it over.
void RulesTest::selectDevice(qint64 ae, qint64 deviceType) {
    QVDevice device;
    device.DeviceType = deviceType;
    device.AEDevice = ae;
    m_device = device;
}

// The details exist and know their document type before the engine fills in values and then choice
// lists.
QSharedPointer<QVDisplayObject> RulesTest::filledForm(qint64 deviceType, const QVProfile& p, bool app402) {
    auto o = QSharedPointer<QVDisplayObject>::create();
    for (const QVConfig& c : p.Configs) {
        auto d = QSharedPointer<QVDisplayModeDetail>::create();
        d->DocType->value = c.DocType;
        o->DocDetails.append(d);
    }
    auto& e = engine();
    e.setDisplayObjectControlsValue(p, *o, deviceType);
    e.setDisplayObjectControlsContent(deviceType, *o, app402);
    return o;
}

QList<qint64> choiceValuesOf(const ControlContent& content) {
    QList<qint64> out;
    // Content of another kind gives a null pointer here and so an empty result.
    if (const auto* list = std::get_if<QList<UIInfo>>(&content))
        for (const UIInfo& i : *list)
            out << i.value;
    return out;
}

QSharedPointer<QVDisplayObject> bareForm(std::initializer_list<qint64> docTypes) {
    auto o = QSharedPointer<QVDisplayObject>::create();
    for (qint64 t : docTypes) {
        auto d = QSharedPointer<QVDisplayModeDetail>::create();
        d->DocType->value = t;
        o->DocDetails.append(d);
    }
    return o;
}

QVConfig configOf(qint64 docType) {
    QVConfig c;
    c.DocType = docType;
    return c;
}

QVProfile profileWith(std::initializer_list<qint64> docTypes) {
    QVProfile p;
    for (qint64 t : docTypes)
        p.Configs.append(configOf(t));
    return p;
}

} // namespace qv::profiles::testing
