// The update list's ticks, count and size, and the notification window's text.

#include "RKXNotificationWndController.h"
#include "RKXUpdateListWndController.h"

#include "qv/appkit/AppKit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <deque>

namespace {

// Answers alerts from a queue instead of showing them and records each alert's key, so a test can
// check which questions were asked and in what order. An empty queue answers 0, the value queued
// below for yes, so a test that wants a no must queue 1.
class ScriptedAlerts : public qv::appkit::AlertPresenter {
public:
    std::deque<int> answers;
    QStringList keys;
    int runModal(const qv::appkit::Alert& alert) override {
        keys << alert.key;
        if (answers.empty()) return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // The completion runs before showSheet returns, so a test needs no event loop to see the
    // effect of the answer.
    void showSheet(QWidget*, const qv::appkit::Alert& alert, std::function<void(int)> done) override {
        done(runModal(alert));
    }
};

class Windows : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv for as long as it lives, so both are
        // static. The instance check allows for an application that already exists in the process,
        // as Qt permits only one.
        static int argc = 1;
        static char name[] = "RKXUpdater_windows_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        auto presenter = std::make_unique<ScriptedAlerts>();
        // The raw pointer is taken before ownership moves to setCurrent. It is for use only while
        // this presenter is current, which is from SetUp to TearDown.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    }
    void TearDown() override { qv::appkit::AlertPresenter::setCurrent(nullptr); }

    // An item with chain 1 has no entries in moreThanOneArrary; chain 3 gives three, with versions
    // 0.0.0, 0.1.0 and 0.2.0. The title equals the id, so sorted or joined text can be predicted.
    static std::shared_ptr<RKXUpdateDetail> item(const QString& id, int chain = 1) {
        auto d = std::make_shared<RKXUpdateDetail>();
        d->bundleID = id;
        d->version = "1.0.0";
        d->versionVL = "V1.0L0";
        d->title = id;
        d->numSize = 100000;
        d->isUpdate = false;
        for (int i = 0; chain > 1 && i < chain; ++i) {
            d->moreThanOneArrary.push_back(std::make_shared<RKXDownloadInfo>());
            d->moreThanOneArrary.back()->version = QString("0.%1.0").arg(i);
        }
        return d;
    }
    // Puts the items under one group below the root. The tree and the flat list hold the same
    // shared records, so a test ticks an item by setting isUpdate and then calls clickCheckBox.
    void show(RKXUpdateListWndController& window, const RKXUpdateList& items) {
        RKXTreeGroup group{"Updates", {}};
        for (const auto& i : items)
            group.children.push_back(i);
        RKXUpdateCommonInfo common;
        common.updateSoftCount = int(items.size());
        window.setUpdateDetail(RKXTreeNodeFromGroup(RKXTreeGroup{"VoRoot", {group}}), items, common);
        window.initView();
    }
    ScriptedAlerts* alerts = nullptr;
};

TEST_F(Windows, TicksCountAndTheLimit) {
    RKXUpdateList items;
    for (int i = 0; i < 96; ++i)
        items.push_back(item(QString("a%1").arg(i)));
    // A tick here adds 3 to the count, one for each download record, where the other items add 1.
    auto chain = item("chain", 3);
    items.push_back(chain);
    for (int i = 0; i < 96; ++i)
        items[size_t(i)]->isUpdate = true;
    RKXUpdateListWndController window;
    show(window, items);
    EXPECT_EQ(window.countText(), "96");
    EXPECT_TRUE(window.findChild<QPushButton*>("Update")->isVisibleTo(&window));
    EXPECT_TRUE(window.findChild<QPushButton*>("Update")->isEnabled());

    chain->isUpdate = true;
    window.clickCheckBox(chain); // 96 + 3 = 99: accepted
    EXPECT_TRUE(chain->isUpdate);
    EXPECT_EQ(window.countText(), "99");
    EXPECT_TRUE(alerts->keys.isEmpty());

    chain->isUpdate = false;
    window.clickCheckBox(chain);
    items[0]->isUpdate = false;
    window.clickCheckBox(items[0]);
    auto extra = item("extra");
    // A tick that would make 100: 95 ticked + 3 + ... refuse when above 99.
    items[0]->isUpdate = true;
    window.clickCheckBox(items[0]); // 96
    items[1]->isUpdate = true;      // already ticked: stays 96
    window.clickCheckBox(items[1]);
    EXPECT_EQ(window.countText(), "96");
    RKXUpdateList more = items;
    more.push_back(extra);
    RKXUpdateListWndController second;
    // Both windows work on the same records, so the ticks carry over: the 96 single items and
    // extra make 97 once the chain is off.
    chain->isUpdate = false;
    extra->isUpdate = true; // 97 ticked
    show(second, more);
    EXPECT_EQ(second.countText(), "97");
    chain->isUpdate = true;
    second.clickCheckBox(chain); // 97 + 3 = 100: refused
    // A refusal is written back into the record, and the count stays as it was.
    EXPECT_FALSE(chain->isUpdate);
    EXPECT_EQ(alerts->keys, QStringList{"MSG_ERR_SELECTMAX"});
    EXPECT_EQ(second.countText(), "97");
}

TEST_F(Windows, CoupledItemsAreAskedFor) {
    auto base = item("base"), needs = item("needs");
    // The pair is linked from both ends: one record names what it needs, the other what needs it.
    needs->relationAndPackageTo = {std::make_shared<RKXRelationInfo>(RKXRelationInfo{"base", "1.0.0"})};
    base->relationAndPackageBy = {std::make_shared<RKXRelationInfo>(RKXRelationInfo{"needs", "1.0.0"})};
    RKXUpdateListWndController window;
    show(window, {base, needs});
    EXPECT_EQ(window.countText(), "0");
    EXPECT_EQ(window.sizeText(), "0.0");

    alerts->answers = {0}; // yes: the item it needs is ticked too
    needs->isUpdate = true;
    window.clickCheckBox(needs);
    EXPECT_TRUE(base->isUpdate);
    EXPECT_EQ(window.countText(), "2");
    EXPECT_EQ(alerts->keys, QStringList{"MSG_YESNO_RELATIONON"});

    alerts->answers = {1}; // no: unticking what another needs is taken back
    base->isUpdate = false;
    window.clickCheckBox(base);
    EXPECT_TRUE(base->isUpdate);
    EXPECT_TRUE(needs->isUpdate);
    EXPECT_EQ(alerts->keys.last(), "MSG_YESNO_RELATIONOFF");
    // Names come back sorted, whatever order they were passed in, one per line with two spaces
    // before the version.
    EXPECT_EQ(window.sortCategoryOrPackageCheckBoxMsgInfo({"needs", "base"}), "base  V1.0L0\nneeds  V1.0L0");
}

TEST(NotificationText, AnchorsBecomeLinksAndNothingElseIsMarkup) {
    EXPECT_EQ(
        RKXNotificationWndController::descriptionHtml(
            "See <a href=\"https://a.invalid/x\">this</a> and <b>that</b> <a href=\"https://b\">two</a>"),
        "See <a href=\"https://a.invalid/x\">this</a> and &lt;b&gt;that&lt;/b&gt; <a "
        "href=\"https://b\">two</a>");
    // An anchor that does not qualify is escaped whole, quotes and closing tag included. This one
    // has a target without a scheme and a bare angle bracket in its text.
    EXPECT_EQ(RKXNotificationWndController::descriptionHtml("<a href=\"x\">a<b</a>"),
              "&lt;a href=&quot;x&quot;&gt;a&lt;b&lt;/a&gt;");
}

} // namespace
