// Mutated binary property lists of application records: decoding and loading never crash, and a
// record that loads is always complete.

#include "qv/plist/QtPlist.h"
#include "qv/profiles/Applications.h"

#include "QVLog/QVLog.h"

#include <gtest/gtest.h>

#include <random>

using namespace qv::profiles;

// Damages copies of one valid binary property list and checks what still loads. The seed is an
// application record with an added nested entry; each of 3000 rounds overwrites a few bytes,
// sometimes cuts the tail, then decodes. Only results that are still a map go on to the two
// application records.
TEST(RecordFuzz, MutatedPlistsLoadOrAreRefused) {
    qv::log::setLogSink([](int, const char*) {}, false);
    QVCustomApplication app;
    app.ApplicationName = "Mail";
    app.ApplicationLocation = "/opt/mail";
    app.SupportFormat = 2;
    QVariantMap dict = app.toDict();
    dict.insert("Nested", QVariantMap{{"a", QVariantList{1, 2.5, true, "x"}}});
    bool ok = false;
    const QByteArray seed = qv::plist::toPlistData(dict, qv::plist::Format::Binary, &ok);
    ASSERT_TRUE(ok);

    // The fixed seed gives the same mutations on each run, so a failing round can be repeated.
    std::mt19937 rng(4242);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray data = seed;
        const int flips = 1 + int(rng() % 4);
        for (int i = 0; i < flips; ++i)
            data[int(rng() % data.size())] = char(rng() % 256);
        // The remainder is at most size - 1, so a cut always shortens the data and may leave it
        // empty.
        if (rng() % 8 == 0) data.truncate(int(rng() % data.size()));
        const QVariant decoded = qv::plist::fromPlistData(data);
        if (decoded.typeId() != QMetaType::QVariantMap) continue;
        const QVCustomApplication a = QVCustomApplication().load(decoded.toMap());
        const QVExtApplication e = QVExtApplication().load(decoded.toMap());
        EXPECT_EQ(a.toDict().size(), 5);
        EXPECT_EQ(e.toDict().size(), 6);
        ++loaded;
    }
    // Without this the test would also pass if no mutated list ever reached the records.
    EXPECT_GT(loaded, 0);
    qv::log::setLogSink(nullptr);
}
