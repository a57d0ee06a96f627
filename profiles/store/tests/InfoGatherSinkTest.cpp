// The operation log reaches the home application's information gathering.
#include "qv/profiles/store/InfoGatherProfileLogSink.h"

#include "dazu/common/QVInfoGatherForDazuChange.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::profiles;

namespace {

// Keeps what it is given, in order. A missing row is kept as an empty map, so the call still
// counts as one.
struct Gatherer : qv::dazu::QVInfoGatherForDazuChange {
    void writeGatherInfo(const std::optional<QVariantMap>& row) override {
        rows << row.value_or(QVariantMap{});
    }
    void sendDataDogLog(const QVariantMap& event) override { events << event; }
    std::optional<QString> getAccountName() const override { return std::nullopt; }
    QList<QVariantMap> rows, events;
};

} // namespace

TEST(InfoGatherSink, AnEditsRecordsAndEventReachTheGathering) {
    auto gatherer = std::make_shared<Gatherer>();
    // The instance is process-wide and has to be in place before the log call, since the shared
    // sink is not handed a gatherer.
    qv::dazu::QVInfoGatherForDazuChange::setShareInstance(gatherer);
    QVDevice device;
    device.DeviceType = 16;
    device.DeviceSerialNo = "A0001";
    QVProfile p;
    p.ProfileID = "p1";
    const StateTree state =
        qv::redux::StateDict{{"ProfileCommon", QVariantMap{{"SelectDevice", QVariant::fromValue(device)}}}};
    // A fixed UTC time keeps the logged data independent of the machine's clock and time zone.
    const QDateTime date(QDate(2024, 12, 30), QTime(10, 20, 30), QTimeZone::utc());
    profile_log::showProfileLog(InfoGatherProfileLogSink::shared(), state, profile_log::opEdit, 3, {}, p, {},
                                1, date, "Non", device, false);
    ASSERT_FALSE(gatherer->rows.isEmpty());
    // Only the last row is checked, so an edit may write several; its OperateType must be 2.
    EXPECT_EQ(gatherer->rows.last().value("OperateType").toLongLong(), 2);
    ASSERT_FALSE(gatherer->events.isEmpty());
    EXPECT_EQ(gatherer->events.last().value("EventName").toString(), "Func_ChangeProfile_End");
    // The assertions on the gatherer come before this, because the same call is then repeated with
    // no instance set. That second call has no expectation of its own: it passes by returning
    // normally.
    qv::dazu::QVInfoGatherForDazuChange::setShareInstance(nullptr);
    // Without the gathering nothing is written and nothing fails.
    profile_log::showProfileLog(InfoGatherProfileLogSink::shared(), state, profile_log::opEdit, 3, {}, p, {},
                                1, date, "Non", device, false);
}
