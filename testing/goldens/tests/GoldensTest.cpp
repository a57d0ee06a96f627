// The golden comparison: per-pixel levels, the share of differing pixels, the diff picture of a
// failure and the goldens QV_UPDATE_GOLDENS names.

#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

using namespace qv::testing;

namespace {

// The failures these tests make on purpose never land in the folder where a whole test run keeps
// the pictures of its failed comparisons.
[[maybe_unused]] const bool kNoRunFailureFolder = (::unsetenv("QV_GOLDEN_FAILURES_DIR"), true);

QImage grey(int w = 100, int h = 100) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(120, 120, 120));
    return image;
}

// `count` pixels of the first rows with their green channel moved by `levels`.
QImage changed(int count, int levels) {
    QImage image = grey();
    for (int i = 0; i < count; ++i)
        image.setPixel(i % 100, i / 100, qRgb(120, 120 + levels, 120));
    return image;
}

} // namespace

TEST(Goldens, APixelDiffersBeyondTheLevelsAndAPictureFailsBeyondTheShare) {
    static_assert(kGoldenChannelLevels == 24);
    struct Case {
        const char* what;
        QImage shot;
        qint64 differing;
        bool passes;
    } cases[] = {
        {"identical", grey(), 0, true},
        {"noise within the levels everywhere", changed(10000, 24), 0, true},
        {"one level beyond, one pixel", changed(1, 25), 1, true},
        {"0.1 % of the pixels", changed(10, 100), 10, true},
        {"just over 0.1 %", changed(11, 100), 11, false},
        {"a changed band", changed(300, -60), 300, false},
        {"another size", grey(100, 99), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageComparison r = compareImages(c.shot, grey());
        EXPECT_EQ(r.differing, c.differing);
        EXPECT_EQ(r.passes(), c.passes);
    }
}

TEST(Goldens, AFailureLeavesTheShotAndItsDiffAndOnlyNamedGoldensAreWritten) {
    const QString dir = QString::fromStdString(makeTempDir("goldens"));
    ASSERT_TRUE(grey().save(dir + "/panel.png"));
    ASSERT_TRUE(grey().save(dir + "/other.png"));

    compareWithGolden(changed(5, 100), dir, "panel"); // within the share
    EXPECT_NONFATAL_FAILURE(compareWithGolden(changed(500, 100), dir, "panel"), "500 of 10000 pixels differ");
    const QString base = QString::fromStdString(::testing::TempDir()) + "panel";
    const QImage diff(base + "-diff.png");
    ASSERT_FALSE(diff.isNull());
    EXPECT_EQ(diff.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_NE(diff.pixel(99, 99), qRgb(255, 0, 0));
    EXPECT_TRUE(QFileInfo::exists(base + "-actual.png"));

    // A run that names a folder for the failed pictures finds them there too, and the message says
    // where (the temporary folder goes with the test).
    const QString kept = QString::fromStdString(makeTempDir("failures")) + "/made";
    ::setenv("QV_GOLDEN_FAILURES_DIR", kept.toLocal8Bit().constData(), 1);
    compareWithGolden(changed(5, 100), dir, "other"); // passes: nothing is kept
    EXPECT_NONFATAL_FAILURE(compareWithGolden(changed(500, 100), dir, "panel"),
                            "the picture and its differences are in " + (kept + "/panel").toStdString());
    ::unsetenv("QV_GOLDEN_FAILURES_DIR");
    EXPECT_EQ(QImage(kept + "/panel-diff.png"), diff);
    EXPECT_TRUE(QFileInfo::exists(kept + "/panel-actual.png"));
    EXPECT_FALSE(QFileInfo::exists(kept + "/other-actual.png"));

    ::setenv("QV_UPDATE_GOLDENS", "first, panel", 1);
    EXPECT_EQ(goldensToUpdate(), (QStringList{"first", "panel"}));
    compareWithGolden(changed(500, 100), dir, "panel"); // named: written, not compared
    EXPECT_EQ(QImage(dir + "/panel.png").pixel(0, 0), changed(500, 100).pixel(0, 0));
    EXPECT_NONFATAL_FAILURE(compareWithGolden(changed(500, 100), dir, "other"), "pixels differ");
    ::unsetenv("QV_UPDATE_GOLDENS");
    EXPECT_EQ(QImage(dir + "/other.png"), grey().convertToFormat(QImage(dir + "/other.png").format()));
}

TEST(Goldens, ASettlingPictureIsJudgedOnceItPassesOrItsTimeIsOver) {
    const QString dir = QString::fromStdString(makeTempDir("goldens-settled"));
    ASSERT_TRUE(grey().save(dir + "/late.png"));
    int grabs = 0;
    compareWithGoldenOnceSettled([&] { return ++grabs < 4 ? changed(500, 100) : grey(); }, dir, "late");
    EXPECT_EQ(grabs, 4) << "grabbed until it passed, not after";
    EXPECT_NONFATAL_FAILURE(compareWithGoldenOnceSettled([] { return changed(500, 100); }, dir, "late", 300),
                            "500 of 10000");
}

// Short clients side by side, as a test's xdotool calls beside the program it drives: each one is
// served, also one that connects just as the last other client leaves.
TEST(VirtualDisplay, ClientsComingAndGoingSideBySideAreAllServed) {
    if (!VirtualDisplay::shared().ok() || QStandardPaths::findExecutable("xdpyinfo").isEmpty())
        GTEST_SKIP() << "no X server or xdpyinfo here";
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t)
        clients.emplace_back([&failed] {
            char program[] = "xdpyinfo";
            char* argv[] = {program, nullptr};
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            for (int i = 0; i < 100; ++i) {
                pid_t pid = 0;
                int status = 0;
                if (posix_spawnp(&pid, program, &actions, nullptr, argv, environ) != 0 ||
                    ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    ++failed;
            }
            posix_spawn_file_actions_destroy(&actions);
        });
    for (std::thread& c : clients)
        c.join();
    EXPECT_EQ(failed, 0) << "of 400 clients";
}
