/*
 * Supplies the fixed key lists of the state slices and the replaceable registrar that adds and
 * removes them. Each list is built at its first call and then returned by reference. A recording
 * registrar fills the slot until another is set, so sliceRegistrar() has an object to return from
 * the first call on.
 */
#include "Slices.h"

namespace qv::dazu::app {

const QStringList& cloudDocumentSliceKeys() {
    static const QStringList keys = {QStringLiteral("qCloudDocList"), QStringLiteral("qCloudDocMetaInfo"),
                                     QStringLiteral("qCloudSettingInfo"),
                                     QStringLiteral("qCloudExternalServices")};
    return keys;
}

const QStringList& mainWindowSliceKeys() {
    static const QStringList keys = {QStringLiteral("CardNumbers"),
                                     QStringLiteral("CardTypes"),
                                     QStringLiteral("Categorys"),
                                     QStringLiteral("CurrencySigns"),
                                     QStringLiteral("PaymentMethods"),
                                     QStringLiteral("Vendors"),
                                     QStringLiteral("Cardnames"),
                                     QStringLiteral("Companys"),
                                     QStringLiteral("Taxtypes"),
                                     QStringLiteral("TaxCategorys"),
                                     QStringLiteral("Notices"),
                                     QStringLiteral("Error"),
                                     QStringLiteral("DocTypeChangeProgressInfo"),
                                     QStringLiteral("Regions"),
                                     QStringLiteral("ExtAppList")};
    return keys;
}

// These are kind names and not slice keys: "Category" here, "Categorys" in mainWindowSliceKeys().
const QStringList& initialOptionKinds() {
    static const QStringList kinds = {
        QStringLiteral("CardNumber"),   QStringLiteral("CardType"),      QStringLiteral("Category"),
        QStringLiteral("CurrencySign"), QStringLiteral("PaymentMethod"), QStringLiteral("Vendor"),
        QStringLiteral("TaxType"),      QStringLiteral("TaxCategory"),   QStringLiteral("Company"),
        QStringLiteral("FullName"),     QStringLiteral("Region")};
    return kinds;
}

// A subset of mainWindowSliceKeys(); the others, such as "Error" and "Regions", are not removed.
const QStringList& reducersRemovedOnQuit() {
    static const QStringList keys = {QStringLiteral("CardNumbers"),    QStringLiteral("CardTypes"),
                                     QStringLiteral("Categorys"),      QStringLiteral("CurrencySigns"),
                                     QStringLiteral("PaymentMethods"), QStringLiteral("Vendors"),
                                     QStringLiteral("Notices")};
    return keys;
}

// A key already present is skipped, so appending a list twice leaves one entry per key, in the
// order of first arrival.
bool RecordingSliceRegistrar::appendReducers(const QStringList& keys) {
    for (const QString& key : keys)
        if (!registered.contains(key)) registered << key;
    return true;
}

bool RecordingSliceRegistrar::removeReducers(const QStringList& keys) {
    for (const QString& key : keys)
        registered.removeAll(key);
    return true;
}

bool RecordingSliceRegistrar::loadInitialState() {
    ++initialLoads;
    return true;
}

namespace {
// Building the default inside the function makes it ready for the first caller, whatever the order
// of static initialisation.
std::unique_ptr<SliceRegistrar>& slot() {
    static std::unique_ptr<SliceRegistrar> registrar = std::make_unique<RecordingSliceRegistrar>();
    return registrar;
}
} // namespace

SliceRegistrar& sliceRegistrar() {
    return *slot();
}

void setSliceRegistrar(std::unique_ptr<SliceRegistrar> registrar) {
    // Null puts back a fresh recording registrar with no keys, so the slot never becomes empty.
    // The previous registrar is destroyed here, which ends any reference obtained earlier from
    // sliceRegistrar().
    slot() = registrar ? std::move(registrar) : std::make_unique<RecordingSliceRegistrar>();
}

} // namespace qv::dazu::app
