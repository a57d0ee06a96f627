#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/Options.h"
#include "QVDBManager/RegionTable.h"
#include "QVDBManager/Resources.h"

#include <gtest/gtest.h>

using namespace qv::db;

TEST(DomainKeys, ListsHaveTheirSizesAndEnds) {
    EXPECT_EQ(ItemKey::contentKeysForUI().size(), 48u);
    EXPECT_EQ(ItemKey::contentKeysForUI_All().size(), 51u);
    EXPECT_EQ(ItemKey::contentKeysForUI().front(), ItemKey::contentIdKey);
    EXPECT_EQ(ItemKey::contentKeysForUI_All().back(), ItemKey::languageKey);
    EXPECT_EQ(ItemKey::subDocKeysForUI().size(), 9u);
    EXPECT_EQ(ItemKey::receiptKeysForUI().size(), 33u);
    EXPECT_EQ(ItemKey::invoiceKeysForUI().size(), 35u);
    EXPECT_EQ(ItemKey::receiptKeysForUIEdit().size(), 34u);
    EXPECT_EQ(ItemKey::cardKeysForUI().size(), 46u);
    EXPECT_EQ(ItemKey::cardKeysForUI().back(), ItemKey::regionKey);
    EXPECT_EQ(ItemKey::folderKeysForUI().size(), 14u);
    EXPECT_EQ(ItemKey::cardKeysForKeywordSearch().size(), 15u);
}
