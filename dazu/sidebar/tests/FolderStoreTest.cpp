// The folder branch against a real document store and an in-process engine: folders created,
// renamed, moved and deleted through the action creators, the tree, the opened rows and the
// selection checked after each step with the model tester attached.
#include "FolderTestSupport.h"

#include "QVDBManager/FolderOperations.h"
#include "qv/appkit/OutlineAdapter.h"

#include <QTest>

using namespace sidebartest;

namespace {

using FO = qv::db::FolderOperations;

class FolderStoreRun : public FolderBranch {
protected:
    // The shown rows below This PC, a level deeper per ">".
    QStringList shown(const QModelIndex& parent, int depth = 0) {
        QStringList out;
        for (int r = 0; r < model().rowCount(parent); ++r) {
            const QModelIndex i = model().index(r, 0, parent);
            out << QString(depth, QLatin1Char('>')) + i.data().toString();
            if (sidebar->slidebarView()->isExpanded(i)) out << shown(i, depth + 1);
        }
        return out;
    }
    void changed(const QVariantMap& save) { dispatch(QVFolderActionCreator::register_(QVariantList{save})); }
    bool showsExactly(const QStringList& expected) { return shown(thisPC()) == expected; }
};

TEST_F(FolderStoreRun, CreateRenameMoveDeleteKeepTheTreeOpenedRowsAndSelection) {
    makeLibrary();
    FolderSidebar& s = open();
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("Library"); }));
    expand(find("Library"));
    expand(find("Level 1"));
    s.slidebarView()->setCurrentIndex(find("Side"));
    const QStringList start{"Library", ">Level 1", ">>Level 2", ">Side", "User 1", "Network"};
    ASSERT_EQ(shown(thisPC()), start);

    struct Step {
        const char* what;
        std::function<void()> run;
        QStringList tree;
        QString selected;
    };
    const std::vector<Step> steps{
        {"create",
         [&] { dispatch(QVFolderActionCreator::create("Fresh", store.id("Level 1"), [] {})); },
         {"Library", ">Level 1", ">>Fresh", ">>Level 2", ">Side", "User 1", "Network"},
         "Side"},
        {"rename",
         [&] { dispatch(QVFolderActionCreator::rename("Zulu", store.id("Fresh"), QString(), {}, {})); },
         {"Library", ">Level 1", ">>Level 2", ">>Zulu", ">Side", "User 1", "Network"},
         "Side"},
        {"move",
         [&] {
             changed(store.edit([](qv::db::TransactionContext&, const foldertest::FolderStore::Lookup& f) {
                 FO::move(*f("Fresh"), *f("Level 2"));
             }));
         },
         {"Library", ">Level 1", ">>Level 2", ">Side", "User 1", "Network"},
         "Side"},
        {"delete the selected nested folder",
         [&] {
             changed(store.edit([](qv::db::TransactionContext& t, const foldertest::FolderStore::Lookup& f) {
                 FO::deleteFolder(*f("Side"), t);
             }));
         },
         {"Library", ">Level 1", ">>Level 2", "User 1", "Network"},
         "Library"},
        {"delete a top-level folder",
         [&] {
             s.slidebarView()->setCurrentIndex(find("Network"));
             changed(store.edit([](qv::db::TransactionContext& t, const foldertest::FolderStore::Lookup& f) {
                 FO::deleteFolder(*f("Network"), t);
             }));
         },
         {"Library", ">Level 1", ">>Level 2", "User 1"},
         "Library"},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_TRUE(waitUntil([&] { return showsExactly(step.tree) && s._reloadFolders.isEmpty(); }))
            << step.what << ": " << shown(thisPC()).join(',').toStdString();
        EXPECT_EQ(selectedName().toStdString(), step.selected.toStdString()) << step.what;
    }
    // The moved folder is below the closed Level 2, where it was moved to.
    expand(find("Level 2"));
    EXPECT_EQ(names(find("Level 2")), QStringList{"Zulu"});
    EXPECT_EQ(engine->added(), QStringList{"Fresh"});
    EXPECT_EQ(engine->renamed(), (QList<QStringList>{{store.id("Fresh"), "Zulu"}}));
}

// A name typed in place and ended by Return is sent once, and its field goes with the edit: the
// reloaded rows show the new name, not a field left over them.
TEST_F(FolderStoreRun, ANameTypedInPlaceAndEndedByReturnLeavesNoFieldBehind) {
    makeLibrary();
    FolderSidebar& s = open();
    ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("Library"); }));
    expand(find("Library"));
    const QModelIndex side = find("Side");
    s.slidebarView()->setCurrentIndex(side);
    s.editSidebarItem(element(side), s.outline()->rowForItem(side));
    ASSERT_TRUE(waitUntil([&] { return editing(); }));
    QVHFolderListTextField* field = openField();
    field->setText("Renamed");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return names(find("Library")).contains("Renamed"); }));
    ASSERT_TRUE(waitUntil([&] { return !editing(); })) << "a field stays over the renamed row";
    EXPECT_EQ(engine->renamed(), (QList<QStringList>{{store.id("Side"), "Renamed"}}));
}

} // namespace
