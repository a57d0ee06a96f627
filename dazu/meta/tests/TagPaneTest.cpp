// The tag pane and its add-tag popover offscreen: token sizes, the tokens and add state a content
// gives, the pending tag changes an addition and a removal send (caught at the pane's sender), the
// names the popover offers and their order.
#include "dazu/meta/QVHTagInfoViewCtl.h"

#include "QVDispatch/NotificationCenter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumeta_tag_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
QApplication* const kApp = app();

bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QVariantMap tag(const QString& code, const QString& name, int count = 0) {
    return {{"code", code}, {"value", name}, {"referenceCount", count}};
}

QVariantMap content(const QStringList& codes, const QVariantMap& more = {}) {
    QVariantMap c{{"objectId", "content-1"}, {"labels", codes}};
    for (auto it = more.begin(); it != more.end(); ++it)
        c.insert(it.key(), it.value());
    return c;
}

// The names of the pane's tag tokens, and whether its add token is enabled.
QStringList tokenNames(const QVHTagInfoViewCtl& pane) {
    QStringList names;
    for (const auto& cell : pane.tokenField->tokens)
        if (cell && !cell->isAddToken) names << *cell->labelName;
    return names;
}
bool addEnabled(const QVHTagInfoViewCtl& pane) {
    const auto& tokens = pane.tokenField->tokens;
    return !tokens.empty() && tokens.back() && tokens.back()->isAddToken && tokens.back()->isTokenEditable;
}

struct Sent {
    QStringList ids;
    QVariantMap meta;
};

class TagPane : public ::testing::Test {
protected:
    void SetUp() override {
        QVHTagInfoViewCtl::metaEditSender() = [this](const QStringList& ids, const QVariantMap& meta,
                                                     std::function<void()> done) {
            sent.push_back({ids, meta});
            done();
            return true;
        };
        QVHTagInfoViewCtl::allTagsRequester() = [this](QVHTagInfoViewCtl::TagsReply reply,
                                                       QVHTagInfoViewCtl::TagsError) {
            reply({{"Labels", profileTags}});
        };
        QVHTagInfoViewCtl::scanToCheck() = [](const QVariantList&) { return false; };
        pane = std::make_unique<QVHTagInfoViewCtl>();
        pane->resize(300, 100);
        pane->arrTotalLabels._info = {tag("c1", "Bills", 3), tag("c2", "Tag 10"), tag("c3", "Tag 2")};
        pane->arrTotalLabels._dataVersion = 1;
    }
    void TearDown() override {
        if (pane && pane->addLablePopover) pane->addLablePopover->close();
        pane.reset();
    }
    // The add token clicked: the popover opens with the names it offers.
    void openPopover() {
        qv::NotificationCenter::defaultCenter().post(
            "AddLabelTokenNotification", nullptr,
            {{"IsFromFileListView", false},
             {"Bounds", QRectF(0, 0, 80, 26)},
             {"ContentView", QVariant::fromValue<QObject*>(pane.get())}});
        ASSERT_TRUE(waitUntil([&] { return pane->addLablePopover && pane->addLablePopover->isVisible(); }));
    }
    void result(const QString& name, bool typed) {
        qv::NotificationCenter::defaultCenter().post("CloseAddLabelPopoverForMetaNotification", nullptr,
                                                     {{"LabelName", name}, {"IsNewLabel", typed}});
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QVariantList entries(size_t edit) const {
        return sent.at(edit).meta.value("Label").toMap().value("labels").toList();
    }
    std::unique_ptr<QVHTagInfoViewCtl> pane;
    std::vector<Sent> sent;
    QStringList profileTags{"Zeta", "alpha", "Bills"};
};

} // namespace

TEST(TagCells, TokenWidthsFollowTheTitleTheMarksAndTheLine) {
    struct Case {
        double title;
        bool add, editable;
        double line;
        double width;
        bool narrowed;
    } const cases[] = {
        {50, false, false, 0, 75, false},   {50, false, true, 0, 93, false},
        {50, true, true, 0, 93, false},     {52, false, true, 100, 70, true},
        {52, false, true, 1000, 95, false}, {500, false, true, 0, 543, false},
    };
    for (const Case& c : cases) {
        bool narrowed = false;
        const QSizeF size =
            QVHTagAttachmentCell::tokenSize(QSizeF(c.title, 18), c.add, c.editable, c.line, &narrowed);
        EXPECT_EQ(size.width(), c.width) << c.title << " in " << c.line;
        EXPECT_EQ(size.height(), 26);
        EXPECT_EQ(narrowed, c.narrowed);
    }
}

TEST_F(TagPane, TokensAndTheAddStateFollowTheContent) {
    // Codes without a stored tag give no token; a code listed twice gives one.
    pane->SetLabelsData({content({"gone", "c3", "c1", "c3"})});
    EXPECT_EQ(tokenNames(*pane), (QStringList{"Tag 2", "Bills"}));
    EXPECT_TRUE(addEnabled(*pane));
    EXPECT_TRUE(QVHTagInfoViewCtl::isCanbeAdd);
    ASSERT_FALSE(pane->tokenField->tokens.empty());
    EXPECT_EQ(pane->tokenField->tokens[2], nullptr) << "the add token starts a line of its own";
    pane->SetLabelsData({content({"gone"})});
    EXPECT_TRUE(tokenNames(*pane).isEmpty());
    EXPECT_EQ(pane->tokenField->tokens.size(), 1u);

    // Two stored tags of one code give two tokens.
    pane->arrTotalLabels._info << tag("c1", "Bills again");
    pane->SetLabelsData({content({"c1"})});
    EXPECT_EQ(tokenNames(*pane), (QStringList{"Bills", "Bills again"}));

    // A synchronising content or one in AI-OCR extraction takes no tag; one whose extraction is over does.
    const struct {
        QVariantMap status;
        bool canAdd;
    } states[] = {
        {{{"reserveInteger1", 1}}, false},
        {{{"processStatus", 0x400}}, false},
        {{{"processStatus", qint64(0x80000400)}}, true},
        {{{"reserveInteger1", "1"}}, true},
    };
    for (const auto& s : states) {
        pane->SetLabelsData({content({"c1"}, s.status)});
        EXPECT_EQ(addEnabled(*pane), s.canAdd) << QVariant(s.status).toString().toStdString();
        EXPECT_EQ(pane->AddLevelPopover->labelTextField->isEnabled(), s.canAdd);
    }

    // 99 tags take one more, 100 do not.
    for (int count : {99, 100}) {
        QVariantList all;
        QStringList codes;
        for (int i = 0; i < count; ++i) {
            all << tag(QString::number(i), QStringLiteral("t%1").arg(i));
            codes << QString::number(i);
        }
        pane->arrTotalLabels._info = all;
        pane->SetLabelsData({content(codes)});
        EXPECT_EQ(tokenNames(*pane).size(), count);
        EXPECT_EQ(addEnabled(*pane), count < 100);
        EXPECT_EQ(QVHTagInfoViewCtl::isCanbeAdd, count < 100);
    }

    // Two contents: no tokens, the note instead, 100 high, and a deletion is ignored.
    pane->SetLabelsData({content({"1"}), content({"2"})});
    EXPECT_TRUE(pane->tokenField->tokens.empty());
    EXPECT_FALSE(pane->txfCheckOver->isHidden());
    EXPECT_EQ(pane->savedDefaultHeight, 100);
    qv::NotificationCenter::defaultCenter().post("DeleteLabelTokenNotification", nullptr,
                                                 {{"LabelName", "t1"}});
    EXPECT_TRUE(sent.empty());
}

TEST_F(TagPane, TheEditCarriesEveryPendingChangeInOrder) {
    pane->SetLabelsData({content({"c1"})});
    ASSERT_NO_FATAL_FAILURE(openPopover());
    // The popover offers the store's and the profiles' tags the content lacks.
    EXPECT_EQ(pane->AddLevelPopover->displayedLables(), (QStringList{"alpha", "Zeta"}));
    EXPECT_EQ(pane->AddLevelPopover->addLevelTableView->height(), QVHAddTagPopoverViewCtl::listHeight(2));

    // Blanks only, or a tag the content has: nothing is sent.
    result(QStringLiteral("   "), true);
    result(QStringLiteral("Bills"), true);
    EXPECT_TRUE(sent.empty());

    // A typed name is added trimmed; a picked row leaves the list.
    result(QStringLiteral("  Rent  "), true);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ids, QStringList{"content-1"});
    EXPECT_EQ(entries(0), (QVariantList{QVariantMap{{"name", "Rent"}, {"changeFlag", 1}}}));
    EXPECT_FALSE(pane->isFinished);

    // Until the reply reloads the pane, a further result is refused.
    result(QStringLiteral("Zeta"), false);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(pane->AddLevelPopover->labelTextField->isEnabled());

    // A removal before the reload sends the addition and the removal, in that order.
    qv::NotificationCenter::defaultCenter().post("DeleteLabelTokenNotification", nullptr,
                                                 {{"LabelName", "Bills"}});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(entries(1), (QVariantList{QVariantMap{{"name", "Rent"}, {"changeFlag", 1}},
                                        QVariantMap{{"name", "Bills"}, {"changeFlag", 3}}}));
    // Removing the tag added since the load drops its addition instead.
    qv::NotificationCenter::defaultCenter().post("DeleteLabelTokenNotification", nullptr,
                                                 {{"LabelName", "Rent"}});
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(entries(2), (QVariantList{QVariantMap{{"name", "Bills"}, {"changeFlag", 3}}}));

    // The reload takes the pending changes away and lets the popover add again.
    pane->SetLabelsData({content({})});
    EXPECT_TRUE(pane->dicRtnLabels.value("labels").toList().isEmpty());
    result(QStringLiteral("Zeta"), false);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(entries(3), (QVariantList{QVariantMap{{"name", "Zeta"}, {"changeFlag", 1}}}));
    EXPECT_FALSE(pane->AddLevelPopover->displayedLables().contains("Zeta"));
}

TEST(TagPopover, MostUsedTagsComeFirstThenByNameWithNumbersByValue) {
    const QVariantList info{tag("a", "Tag 10", 1), tag("b", "Tag 2", 1), tag("c", "Zoo", 5),
                            QVariantMap{{"code", "d"}, {"value", 7}}};
    EXPECT_EQ(QVHAddTagPopoverViewCtl::orderedNames(info), (QStringList{"Zoo", "Tag 2", "Tag 10"}));
    EXPECT_EQ(QVHAddTagPopoverViewCtl::listHeight(3), 3 * 20 + 4);
    EXPECT_EQ(QVHAddTagPopoverViewCtl::listHeight(12), 8 * 20 + 4);

    // A picked row closes the popover only while a tag may be added; an empty name posts nothing.
    QVHAddTagPopoverViewCtl popover;
    int closes = 0;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "CloseAddLabelPopoverForMetaNotification", nullptr, [&](const qv::Notification&) { ++closes; });
    popover.setDisplayLables({"Bills", ""});
    popover.resize(220, 120);
    popover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    const QRect first = popover.addLevelTableView->visualRect(popover.arrLevelList->index(0, 0));
    const QRect second = popover.addLevelTableView->visualRect(popover.arrLevelList->index(1, 0));
    QWidget* rows = popover.addLevelTableView->viewport();
    QTest::mouseClick(rows, Qt::LeftButton, {}, first.center());
    EXPECT_EQ(closes, 0);
    popover.isCanbeAdd = true;
    QTest::mouseClick(rows, Qt::LeftButton, {}, second.center());
    EXPECT_EQ(closes, 0);
    // Pressed on the row, released below the list: still a pick.
    QTest::mousePress(rows, Qt::LeftButton, {}, first.center());
    EXPECT_EQ(popover.addLevelTableView->pressedRow(), 0);
    QTest::mouseRelease(rows, Qt::LeftButton, {}, QPoint(first.center().x(), rows->height() + 30));
    EXPECT_EQ(closes, 1);
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}
