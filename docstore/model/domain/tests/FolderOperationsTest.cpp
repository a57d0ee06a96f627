/*
 * Checks that renaming, moving, trashing, restoring or deleting a folder carries the right part of
 * its subtree along. Small trees are built by hand in a seeded store, and the tests compare index
 * paths, trash flags and the order of children after each operation. Steps within a test build on
 * the tree left by the earlier ones, so their order matters. Refused operations are read as an
 * ErrorKind through kindOf.
 */
#include "DomainFixture.h"

#include "QVDBManager/FolderOperations.h"

#include <gtest/gtest.h>

using namespace qv::db;
using FO = FolderOperations;

namespace {
using domaintest::kindOf;
using FolderPtr = std::shared_ptr<QVFolderMO>;

// The index path is given by the caller and not derived from the parent, so a test can also build
// a folder whose path does not match its place.
FolderPtr folder(TransactionContext& t, const QString& name, const QString& indexPath,
                 const FolderPtr& parent = {}) {
    auto f = t.create<QVFolderMO>();
    f->setValue("name", name);
    f->setValue("indexPath", indexPath);
    if (parent) parent->addObject("subFolders", f);
    return f;
}
std::shared_ptr<QVDocumentMO> content(TransactionContext& t, const FolderPtr& in) {
    auto c = t.create<QVDocumentMO>();
    c->setObject("contentFolder", in);
    return c;
}
// Gives the names in the stored order of the sub-folders, which lets the move test check
// positions.
QStringList names(const FolderPtr& f) {
    QStringList out;
    for (const auto& s : f->subFolders())
        out << s->name();
    return out;
}
} // namespace

TEST(DomainFolderOperations, RenameRewritesTheSubtreeByPrefix) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        auto d = folder(t, "D", "file:///D/");
        auto a = folder(t, "A", "file:///D/A/", d);
        auto b = folder(t, "B", "file:///D/A/B/", a);
        // An index path that holds the old path elsewhere than at its start keeps it.
        auto odd = folder(t, "odd", "file:///X/file:///D/A/", a);
        FO::rename(*a, "X");
        EXPECT_EQ(a->indexPath(), "file:///D/X/");
        EXPECT_EQ(b->indexPath(), "file:///D/X/B/");
        EXPECT_EQ(odd->indexPath(), "file:///X/file:///D/A/");
        // The name keeps its blank, while the index path holds it percent-encoded; the second
        // rename must find the prefix left by the first.
        FO::rename(*a, "My Docs");
        EXPECT_EQ(a->indexPath(), "file:///D/My%20Docs/");
        EXPECT_EQ(b->indexPath(), "file:///D/My%20Docs/B/");
        // A name must be a single path component, and a refused one leaves the folder as it was.
        for (const char* bad : {"", "a/b", "..", "."})
            EXPECT_EQ(kindOf([&] { FO::rename(*a, QString::fromLatin1(bad)); }), ErrorKind::param) << bad;
        EXPECT_EQ(a->name(), "My Docs");
        // A folder without an index path can still be renamed; no path is made up for it.
        auto loose = t.create<QVFolderMO>();
        FO::rename(*loose, "N");
        EXPECT_EQ(loose->name(), "N");
        EXPECT_TRUE(loose->indexPath().isNull());
    });
}

TEST(DomainFolderOperations, MovePlacesAndRetypesTheSubtree) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        auto d = folder(t, "D", "file:///D/");
        auto a = folder(t, "A", "file:///D/A/", d);
        auto b = folder(t, "B", "file:///D/A/B/", a);
        auto k = folder(t, "K", "file:///D/A/B/K/", b);
        auto e = folder(t, "E", "file:///E/");
        // The type is set on the target only, so K, two levels below E after the move, shows that
        // the whole subtree takes it over.
        e->setValue("folderType", 2);
        auto p = folder(t, "P", "file:///E/P/", e);
        auto q = folder(t, "Q", "file:///E/Q/", e);
        auto r = folder(t, "R", "file:///E/R/", e);
        // Coming from another parent, B is inserted at index 1, between P and Q, and the later
        // children shift.
        FO::move(*b, *e, 1);
        EXPECT_EQ(b->indexPath(), "file:///E/B/");
        EXPECT_EQ(k->indexPath(), "file:///E/B/K/");
        EXPECT_EQ(k->folderType(), 2);
        EXPECT_EQ(names(e), (QStringList{"P", "B", "Q", "R"}));
        EXPECT_EQ(b->parentFolder(), e);
        EXPECT_TRUE(a->subFolders().empty());
        // Within its own parent a position exchanges; without one nothing changes.
        FO::move(*b, *e, 0);
        EXPECT_EQ(names(e), (QStringList{"B", "P", "Q", "R"}));
        FO::move(*b, *e);
        EXPECT_EQ(names(e), (QStringList{"B", "P", "Q", "R"}));
        // A position past the end means the last one. B and R change places, giving R, P, Q, B;
        // the children between them do not shift.
        FO::move(*b, *e, 9);
        EXPECT_EQ(names(e), (QStringList{"R", "P", "Q", "B"}));
        // A negative position is accepted as well; A has no children left, so Q becomes the only
        // one.
        FO::move(*q, *a, -1);
        EXPECT_EQ(names(a), (QStringList{"Q"}));
        EXPECT_EQ(q->indexPath(), "file:///D/A/Q/");

        // Moving a folder into itself or into a descendant would cut the subtree off in a loop, so
        // both are refused.
        EXPECT_EQ(kindOf([&] { FO::move(*b, *b); }), ErrorKind::moveIntoSelf);
        EXPECT_EQ(kindOf([&] { FO::move(*b, *k); }), ErrorKind::moveIntoSelf);
        // D has no parent, which makes it a top-level folder that may not be moved.
        EXPECT_EQ(kindOf([&] { FO::move(*d, *e); }), ErrorKind::notAllowToMoveTopLevelFolder);
        // A target without an index path gives nothing to build the new paths from.
        auto noPath = t.create<QVFolderMO>();
        EXPECT_EQ(kindOf([&] { FO::move(*p, *noPath); }), ErrorKind::param);
        // The refused moves must leave both the paths and the parent links untouched.
        EXPECT_EQ(b->indexPath(), "file:///E/B/");
        EXPECT_EQ(k->parentFolder(), b);
    });
}

TEST(DomainFolderOperations, TrashAndPutBackTogether) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        const QDateTime early = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
        const QDateTime late = QDateTime::fromSecsSinceEpoch(2000, Qt::UTC);
        auto d = folder(t, "D", "file:///D/");
        auto a = folder(t, "A", "file:///D/A/", d);
        auto b = folder(t, "B", "file:///D/A/B/", a);
        // This content is in the trash before its folder follows, so it must keep its early date
        // and stay there when the folder is put back.
        auto old = content(t, a);
        old->moveToTrash(early);
        auto c = content(t, b);
        auto page = t.create<QVDocumentMO>();
        // The page has no folder of its own and can be reached only through its collection, yet it
        // must follow the folder into the trash and back.
        page->setObject("docCollection", c);

        FO::moveToTrash(*a, late);
        EXPECT_TRUE(a->isInTrash() && b->isInTrash() && c->isInTrash() && page->isInTrash());
        EXPECT_EQ(old->trashedDate(), early);
        EXPECT_EQ(page->trashedDate(), late);

        // B cannot come back while its parent A is still in the trash.
        EXPECT_EQ(kindOf([&] { FO::putBack(*b); }), ErrorKind::inTrash);
        EXPECT_TRUE(b->isInTrash());

        // Only what went into the trash together with A returns, and the new name is applied to
        // the paths below in the same step.
        FO::putBack(*a, QString("A2"));
        EXPECT_FALSE(a->isInTrash() || b->isInTrash() || c->isInTrash() || page->isInTrash());
        EXPECT_TRUE(old->isInTrash());
        EXPECT_EQ(a->indexPath(), "file:///D/A2/");
        EXPECT_EQ(b->indexPath(), "file:///D/A2/B/");
        EXPECT_TRUE(b->value("trashedDate").isNull());
    });
}

TEST(DomainFolderOperations, PutBackUnderANewNameMovesSubFoldersTrashedEarlierToo) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        auto d = folder(t, "D", "file:///D/");
        auto a = folder(t, "A", "file:///D/A/", d);
        auto early = folder(t, "E", "file:///D/A/E/", a);
        auto below = folder(t, "F", "file:///D/A/E/F/", early);
        // E goes first with an earlier date, so putting A back must not restore E or F.
        FO::moveToTrash(*early, QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
        FO::moveToTrash(*a, QDateTime::fromSecsSinceEpoch(2000, Qt::UTC));
        FO::putBack(*a, QString("A2"));
        EXPECT_FALSE(a->isInTrash());
        EXPECT_TRUE(early->isInTrash() && below->isInTrash());
        // Although both stay in the trash, their paths follow the new name; otherwise restoring
        // them later would bring back paths under the old A.
        EXPECT_EQ(early->indexPath(), "file:///D/A2/E/");
        EXPECT_EQ(below->indexPath(), "file:///D/A2/E/F/");
        // Restored without a new name, E keeps the path it received from the rename of A.
        FO::putBack(*early);
        EXPECT_FALSE(early->isInTrash() || below->isInTrash());
        EXPECT_EQ(below->indexPath(), "file:///D/A2/E/F/");
    });
}

TEST(DomainFolderOperations, DeleteTrashesContentsAndDeletesFoldersDeepestFirst) {
    auto s = domaintest::openSeeded();
    std::shared_ptr<QVDocumentMO> c1, c2, below;
    s->performAndWait([&](TransactionContext& t) {
        auto d = folder(t, "D", "file:///D/");
        auto a = folder(t, "A", "file:///D/A/", d);
        auto b = folder(t, "B", "file:///D/A/B/", a);
        auto trashed = folder(t, "T", "file:///D/A/T/", a);
        auto under = folder(t, "U", "file:///D/A/T/U/", trashed);
        auto alias = t.create<QVFolderAliasMO>();
        alias->setObject("originalFolder", b);
        c1 = content(t, a);
        c2 = content(t, b);
        below = content(t, under);
        FO::moveToTrash(*trashed, QDateTime::fromSecsSinceEpoch(5, Qt::UTC));
        // Taking this content out of the trash by hand lets the check below show whether the
        // deletion reached it.
        below->setValue("isInTrash", false);
        // Contents of A and B go to the trash while the folders themselves are deleted, along with
        // the alias of B. The trashed sub-folder T is deleted too, but the walk does not go below
        // it, so U and its content stay as they are.
        FO::deleteFolder(*a, t);
        EXPECT_TRUE(a->isDeleted() && b->isDeleted() && trashed->isDeleted() && alias->isDeleted());
        EXPECT_FALSE(under->isDeleted());
        EXPECT_FALSE(d->isDeleted());
        EXPECT_TRUE(c1->isInTrash() && c2->isInTrash());
        EXPECT_FALSE(below->isInTrash());
    });
    // All three contents still exist, since deleting a folder only trashes them.
    EXPECT_EQ(domaintest::count(*s, QVEntityName::content), 3);
    EXPECT_EQ(domaintest::count(*s, QVEntityName::folder), 2); // D and U
}

TEST(DomainFolderOperations, AContentFileNameIsOneComponent) {
    auto s = domaintest::openSeeded();
    s->performAndWait([&](TransactionContext& t) {
        auto c = t.create<QVDocumentMO>();
        c->rename("report 2024.pdf");
        // Content names follow the same rule as folder names: empty text, a slash or ".." is
        // refused, and the earlier name stays.
        for (const char* bad : {"", "../x.pdf", "a/b.pdf", ".."})
            EXPECT_EQ(kindOf([&] { c->rename(QString::fromLatin1(bad)); }), ErrorKind::param) << bad;
        EXPECT_EQ(c->fileName(), "report 2024.pdf");
    });
}
