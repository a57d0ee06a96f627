// The cloud questions against a scripted cloud-request service and an in-memory cloud-information
// file.

#include "qv/preferences/window/CloudServiceQueries.h"

#include "qv/profiles/settingform/CloudRequestService.h"

#include "dazu/common/Routes/DataSyncServices.h"
#include "qv/testing/WaitUntil.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace qv::preferences;
using qv::profiles::settingform::CloudReply;
using qv::profiles::settingform::ScriptedCloudRequestService;

namespace {

// Runs the cloud-service queries with both of their shared services replaced: requests are
// answered from a script, and the cloud information lives in a plain map. Each case clears that
// map, installs a fresh scripted service, runs one query to its callback through ran(), then
// checks what was written or which requests were asked. The map object is shared with the code
// under test, which is how the test sees the query's writes. Both services are global, so each
// test sets them back to null at its end.
struct InfoFile : qv::dazu::QVHCloudServices {
    QVariantMap values;
    bool hasAccount() override { return true; }
    std::pair<int, QVariantMap> getDataSyncSetting() override { return {1, {}}; }
    std::pair<int, QVariantList> getListOfStorageServices() override { return {1, {}}; }
    bool getThumbnail(const QString&, const QString&) override { return false; }
    // An absent key gives nullopt, not an empty QVariant, so a query can tell a value that was not
    // stored from one stored empty.
    std::optional<QVariant> getQCloudInfoPlist(const QString& key) override {
        return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    bool setQCloudInfoPlist(const QVariantMap& dict) override {
        values.insert(dict);
        return true;
    }
    bool setQCloudInfoPlist(const QString& key, const QVariant& value) override {
        values.insert(key, value);
        return true;
    }
};

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "qvpreferences_launcher_tests";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so an existing one is reused. argc and argv
    // are static because Qt keeps using them for as long as the application lives.
    static auto* a =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *a;
}

bool ran(const std::function<void(std::function<void()>)>& query) {
    bool done = false;
    // The callback may come during this call or later from the event loop, so the wait below pumps
    // events before each look at the flag. The result is false if the callback has not come within
    // the limit.
    query([&] { done = true; });
    return qv::testing::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return done;
        },
        20000);
}

CloudReply services(QVariantList list) {
    CloudReply r;
    r.success = true;
    r.userInfo = {{"external_services", list}};
    return r;
}

} // namespace

TEST(CloudServiceQueries, MailServiceAvailability) {
    app();
    auto file = std::make_shared<InfoFile>();
    qv::dazu::setCloudServices(file);
    struct Case {
        const char* what;
        std::optional<CloudReply> reply; // none: not issued
        // An invalid QVariant means the key must not be written, because value() on a missing key
        // returns the same. That differs from false, which is written when a list did arrive but
        // held no entry with exactly this name.
        QVariant written;
    } cases[] = {
        {"named twice",
         services({QVariantMap{{"name", "Quvindra Mail"}}, QVariantMap{{"name", "Quvindra Mail"}}}), true},
        {"in other letter case", services({QVariantMap{{"name", "quvindra mail"}}, QVariantMap{{"id", 3}}}),
         false},
        {"no list", CloudReply{true, false, true, 0, {}}, QVariant()},
        {"a failed answer", CloudReply{true, false, false, 0, {}}, QVariant()},
        {"not issued", std::nullopt, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file->values.clear();
        auto cloud = std::make_unique<ScriptedCloudRequestService>();
        cloud->script(cloud_queries::kEmailServicesList,
                      {c.reply.has_value(), true, c.reply.value_or(CloudReply{})});
        qv::profiles::settingform::QVCloudRequestService::setShared(std::move(cloud));
        ASSERT_TRUE(ran([](auto done) { checkEmailAvailable(done); }));
        EXPECT_EQ(file->values.value("QuvindraMailAvailable"), c.written);
    }
    qv::profiles::settingform::QVCloudRequestService::setShared(nullptr);
    qv::dazu::setCloudServices(nullptr);
}

TEST(CloudServiceQueries, OutsideServicesForTheUsersCountry) {
    app();
    auto file = std::make_shared<InfoFile>();
    qv::dazu::setCloudServices(file);
    struct Case {
        QVariant locale;
        QString country; // empty: nothing asked
    } cases[] = {{"ja", ""}, {QVariant(), ""}, {5, ""}, {"ja_JP", "JP"}, {"zh_Hans_CN", "Hans"}};
    // The country is the second part of the locale between underscores: "ja_JP" gives "JP", and
    // "zh_Hans_CN" gives "Hans", not "CN". A locale without a second part, a missing one or the
    // number 5 gives no country; the query then asks nothing but still calls its callback.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.toString().toStdString());
        file->values.clear();
        if (c.locale.isValid()) file->values.insert("UserLocale", c.locale);
        auto scripted = std::make_unique<ScriptedCloudRequestService>();
        // The pointer is taken before ownership moves to setShared(), so that the recorded
        // requests can be read after the query.
        auto* cloud = scripted.get();
        cloud->script(cloud_queries::kClassicServicesList,
                      {true, true, services({QVariantMap{{"name", "a"}}})});
        cloud->script(cloud_queries::kClassicProcessingSetting, {true, true, CloudReply{}});
        qv::profiles::settingform::QVCloudRequestService::setShared(std::move(scripted));
        ASSERT_TRUE(ran([](auto done) { getExternalServices(false, done); }));
        const auto asked = cloud->requests();
        if (c.country.isEmpty()) {
            EXPECT_TRUE(asked.isEmpty());
            continue;
        }
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[0].first, cloud_queries::kClassicServicesList);
        EXPECT_EQ(asked[0].second.value("contryinfo").toString(), c.country);
        EXPECT_EQ(asked[1].first, cloud_queries::kClassicProcessingSetting);
    }
    qv::profiles::settingform::QVCloudRequestService::setShared(nullptr);
    qv::dazu::setCloudServices(nullptr);
}
