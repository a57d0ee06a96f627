// The quick menu's settings opened from the home window of a fresh home: the suite's own send-to
// applications are listed in their groups, read from the screen through the accessibility bus.
#include "Journey.h"

#include <algorithm>

namespace qv::journeys {
namespace {

class QuickMenuSettingsJourney : public Journey {};

TEST_F(QuickMenuSettingsJourney, AFreshHomeListsTheSuitesApplications) {
    if (!startAccessibility())
        GTEST_SKIP() << "the accessibility bus (at-spi2-core) or python3-pyatspi is missing";
    startEngine();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The daemon's first start writes the send-to applications it installs.
    startDaemon();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    startHome(accessibleEnvironment());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    trigger("quickMenuSettingAction:");
    const QStringList wanted{
        "Quvindra Zove",    "Save, Mail and Print", "Save to Folder", "Send by Mail",           "Print",
        "Office Documents", "Word document",        "Excel workbook", "PowerPoint presentation"};
    QStringList shown;
    EXPECT_TRUE(waitFor([&] {
        shown = run("python3", {QStringLiteral(QV_ATSPI_PRESS), "--pid",
                                QString::number(homeApp_.processId()), "--list"})
                    .out.split(u'\n', Qt::SkipEmptyParts);
        return std::all_of(wanted.begin(), wanted.end(), [&](const QString& name) {
            return std::any_of(shown.begin(), shown.end(),
                               [&](const QString& line) { return line.endsWith(u'\t' + name); });
        });
    })) << "shown: "
        << shown.join(" | ").toStdString() << screen("settings");
}

} // namespace
} // namespace qv::journeys
