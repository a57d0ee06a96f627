// The sidebar's vocabulary as tables: kinds by raw value, item keys from the store's constants,
// the palette, the pasteboard type and the network test of folder paths.
#include "SidebarTestSupport.h"

#include "dazu/sidebar/SidebarItem.h"

#include "QVDBManager/ItemKeys.h"
#include "qv/volumes/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// Kinds are numbered 1 to 41 without gaps; the conversion yields an empty result for any raw value
// tested outside that range.
TEST(SidebarVocabulary, KindsByRawValue) {
    // 0 and 42 sit directly outside the two ends, so an off-by-one in the range check fails here.
    for (qint64 raw : {0LL, 42LL, -1LL, 1000LL})
        EXPECT_FALSE(sidebarItemTypeFromRaw(raw)) << raw;
    EXPECT_EQ(sidebarItemTypeFromRaw(1), QVSidebarItemType::folder);
    EXPECT_EQ(sidebarItemTypeFromRaw(41), QVSidebarItemType::dataSync);
    // The loop compares numbers only and would still pass if two kinds swapped values; the named
    // checks around it tie particular kinds to their numbers.
    for (qint64 raw = 1; raw <= 41; ++raw)
        EXPECT_EQ(int(*sidebarItemTypeFromRaw(raw)), raw);
    EXPECT_EQ(int(QVSidebarItemType::tag), 30);
    EXPECT_EQ(int(QVSidebarItemType::loading), 31);
    // Only integers carry a kind.
    EXPECT_EQ(sidebarItemTypeOf(QVariant(qlonglong(6))), QVSidebarItemType::thisPC);
    // The integer 0 is refused for its range, the others for their type, even though "6" and 6.0
    // would convert to a valid kind.
    for (const QVariant& v : {QVariant("6"), QVariant(true), QVariant(6.0), QVariant(), QVariant(0)})
        EXPECT_FALSE(sidebarItemTypeOf(v)) << v.typeName();
}

TEST(SidebarVocabulary, ItemKeysAreTheStoresKeys) {
    namespace I = qv::db::ItemKey;
    struct Case {
        const char* key;
        const qv::db::QVItemAttributeKey& store;
        const char* text;
    };
    // Some constants are named differently from their text: importDate is stored as "reserveText0"
    // and fullPath as "indexPath".
    for (const Case& c :
         {Case{QVSidebarItemKey::name, I::nameKey, "name"},
          Case{QVSidebarItemKey::type, I::folderTypeKey, "folderType"},
          Case{QVSidebarItemKey::objectID, qv::db::QVItemAttributeKey::objectIdKey, "objectId"},
          Case{QVSidebarItemKey::importDate, I::importDateKey, "reserveText0"},
          Case{QVSidebarItemKey::isExpanded, I::isExpandedKey, "isExpanded"},
          Case{QVSidebarItemKey::subItems, I::subFoldersKey, "subFolders"},
          Case{QVSidebarItemKey::folderID, I::folderIdKey, "folderId"},
          Case{QVSidebarItemKey::isInTrash, I::isFolderInTrashKey, "isInTrash"},
          Case{QVSidebarItemKey::fullPath, I::indexPathKey, "indexPath"},
          Case{QVSidebarItemKey::sortIndex, I::sortIndexKey, "sortIndex"},
          Case{QVSidebarItemKey::parentObjID, I::parentFolderKey, "parentFolder"},
          Case{SidebarItemKey::isTopLevel, I::isTopLevelKey, "isTopLevel"}}) {
        // Ties the sidebar's key to the store's; the literal below also catches both being changed
        // together.
        EXPECT_EQ(QLatin1String(c.key), c.store.key());
        EXPECT_STREQ(c.key, c.text);
    }
    EXPECT_STREQ(kQVSidebarItemsPBoardType, "kQVSidebarItemsPBoardType");
}

TEST(SidebarVocabulary, Palette) {
    struct Case {
        const QColor& color;
        int r, g, b;
    };
    namespace C = SidebarColor;
    for (const Case& c :
         {Case{C::selectedColor(), 177, 212, 235}, Case{C::focusColor(), 226, 239, 248},
          Case{C::blueLabelColor(), 113, 183, 239}, Case{C::blueBorderColor(), 84, 172, 242},
          Case{C::greenLabelColor(), 136, 201, 101}, Case{C::greenBorderColor(), 138, 215, 94},
          Case{C::redLabelColor(), 239, 114, 99}, Case{C::redBorderColor(), 235, 84, 65},
          Case{C::yellowLabelColor(), 239, 207, 103}, Case{C::yellowBorderColor(), 247, 206, 71},
          Case{C::purpleLabelColor(), 199, 142, 221}, Case{C::purpleBorderColor(), 193, 125, 219},
          Case{C::orangeLabelColor(), 237, 170, 93}, Case{C::orangeBorderColor(), 240, 156, 58},
          Case{C::grayLabelColor(), 165, 165, 165}, Case{C::grayBorderColor(), 149, 149, 149}}) {
        // QColor equality also compares the colour spec, so the same shade built as HSV would not
        // match.
        EXPECT_EQ(c.color, QColor(c.r, c.g, c.b));
        EXPECT_EQ(c.color.alpha(), 255);
    }
    EXPECT_EQ(C::backgroudColor().alpha(), 0);
    // Equal addresses show that repeated calls return one shared object.
    EXPECT_EQ(&C::selectedColor(), &C::selectedColor());
}

TEST(SidebarVocabulary, NetworkPathsByTheMountTable) {
    QTemporaryDir dir;
    const QString nfs = dir.filePath("nfs"), local = dir.filePath("local"), sshfs = dir.filePath("sshfs");
    // The folders must exist before the table is written, because canonicalFilePath() returns an
    // empty string for a missing path.
    for (const QString& d : {nfs, local, sshfs})
        QDir().mkpath(d);
    QFile table(dir.filePath("mountinfo"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // In mountinfo layout the fifth field is the mount point and the type follows the dash; this
    // root entry is the only one covering `local`.
    table.write("22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    table.write(
        ("40 22 0:50 / " + QFileInfo(nfs).canonicalFilePath() + " rw - nfs4 server:/x rw\n").toUtf8());
    table.write(
        ("41 22 0:51 / " + QFileInfo(sshfs).canonicalFilePath() + " rw - fuse.sshfs h:/ rw\n").toUtf8());
    // Closing flushes the buffered lines, which the reader below fetches through a separate QFile.
    table.close();
    // Copied before the assignment, since the reader is shared state that outlives this test.
    const std::function<std::string()> saved = qv::volumes::mountInfoReader();
    qv::volumes::mountInfoReader() = [path = table.fileName()] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    };
    EXPECT_TRUE(isNetWorkPath(nfs));
    EXPECT_TRUE(isNetWorkPath(sshfs));
    EXPECT_FALSE(isNetWorkPath(local));
    // A missing path is not reported as network, even beneath an NFS mount.
    EXPECT_FALSE(isNetWorkPath(nfs + "/not-there"));
    // The checks above are EXPECTs, which continue after a failure, so the restore is still
    // reached.
    qv::volumes::mountInfoReader() = saved;
}

} // namespace
