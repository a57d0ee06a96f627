/*
 * Checks how rule text becomes the steps for a message: parseRules turns the lines into a list of
 * steps, and stepsFor picks from it by action and, where a rule has a condition, by the message's
 * values.
 */
#include "Script.h"

#include <gtest/gtest.h>

using namespace qv::buspeer;

TEST(BusPeerScript, RulesParseInOrderAndBadLinesAreNamed) {
    std::vector<Step> steps;
    QString error;
    ASSERT_TRUE(
        parseRules("# comment\nSCAN progress 2\n* set MODE fast  # trailing\n\nSCAN reply\nSTOP exit 3\n",
                   &steps, &error))
        << error.toStdString();
    // The "*" rule applies to every action and keeps its place between the two SCAN rules; STOP
    // gets it as well, hence two steps there.
    const auto scan = stepsFor(steps, "SCAN");
    ASSERT_EQ(scan.size(), 3u);
    EXPECT_EQ(scan[0].verb, QStringLiteral("progress"));
    EXPECT_EQ(scan[1].verb, QStringLiteral("set"));
    EXPECT_EQ(scan[2].verb, QStringLiteral("reply"));
    EXPECT_EQ(stepsFor(steps, "STOP").size(), 2u);
    // A rule with a condition takes only the messages whose key matches.
    std::vector<Step> last;
    ASSERT_TRUE(parseRules("SCAN[LastContent=1] finished\n*[MODE=x] reply\n", &last, &error));
    EXPECT_EQ(stepsFor(last, "SCAN", {{"LastContent", 1}}).size(), 1u);
    EXPECT_TRUE(stepsFor(last, "SCAN", {{"LastContent", 0}}).empty());
    // A missing key does not meet a condition.
    EXPECT_TRUE(stepsFor(last, "SCAN").empty());
    EXPECT_EQ(stepsFor(last, "OTHER", {{"MODE", "x"}}).size(), 1u);
    EXPECT_EQ(scriptValue("12").typeId(), QMetaType::LongLong);
    EXPECT_EQ(scriptValue("1x").toString(), QStringLiteral("1x"));

    for (const char* bad : {"SCAN", "SCAN fly", "SCAN delay soon", "SCAN set KEY", "SCAN reply A B",
                            "X exit y", "SCAN await"}) {
        std::vector<Step> none;
        error.clear();
        EXPECT_FALSE(parseRules(QString("A reply\n") + bad, &none, &error)) << bad;
        EXPECT_TRUE(error.startsWith("line 2")) << error.toStdString();
    }
}
