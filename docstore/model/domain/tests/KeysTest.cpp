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

TEST(DomainKeys, ClientKeyPathsUseColumnNames) {
    EXPECT_EQ(ItemKey::receiptKeysForKeywordSearchForClient(),
              (QStringList{"receiptInfo.comments", "receiptInfo.vendorKana", "receiptInfo.reserveText43",
                           "receiptInfo.reserveText45", "receiptInfo.reserveText41"}));
    EXPECT_EQ(ItemKey::invoiceKeysForKeywordSearchForClient(), QStringList{"receiptInfo.reserveText44"});
    EXPECT_EQ(ItemKey::documentKeysForKeywordSearchForClient(), QStringList{"documentInfo.documentMemo"});
    EXPECT_EQ(ItemKey::photoKeysForKeywordSearchForClient(), QStringList{"photoInfo.photoMemo"});
    EXPECT_EQ(ItemKey::contentKeysForKeywordSearchForClient(), QStringList{"title"});
    const auto refs = ItemKey::receiptKeysForKeywordSearch_RefType_ForClient();
    ASSERT_EQ(refs.size(), 9u);
    EXPECT_EQ(refs.front().first, "receiptInfo.taxCategory");
    EXPECT_EQ(refs[7].second, refs[4].second); // sub-category searches the category's value
    EXPECT_EQ(ItemKey::cardKeysForKeywordSearch_RefType_ForClient().front().first, "businessCardInfo.region");
    EXPECT_NE(ItemKey::scanInfoCreateDateKey, ItemKey::createDateKey);
    EXPECT_EQ(ItemKey::scanInfoCreateDateKey.key(), ItemKey::createDateKey.key());
    EXPECT_EQ(ItemKey::zipCode_XYKey.key(), "zipCode_XY");
    const auto& edit = ItemKey::receiptKeysForUIEdit();
    auto has = [](const KeyList& l, const QVItemAttributeKey& k) {
        return std::find(l.begin(), l.end(), k) != l.end();
    };
    EXPECT_FALSE(has(ItemKey::receiptKeysForUI(), ItemKey::duedateKey));
    EXPECT_TRUE(has(ItemKey::invoiceKeysForUI(), ItemKey::termsKey));
    EXPECT_TRUE(has(edit, ItemKey::duedateKey) && !has(edit, ItemKey::uncheckedKey));
    EXPECT_EQ(ItemKey::extractedTitleInfoForUI()[3], ItemKey::extractedTitleInfo_RectTop);
}

TEST(DomainKeys, ChangeableDefaultsStartAtTheirValuesAndTakeNewOnes) {
    EXPECT_EQ(defaultTaxCategoryValue(), TaxCategory::unknown);
    EXPECT_EQ(defaultTaxTypeValue(), TaxType::personal);
    EXPECT_EQ(defaultPaymentMethodValue(), PaymentMethod::unknown);
    EXPECT_EQ(defaultUnCheckedFlagValue(), UnCheckedFlag::unChecked);
    const std::vector<TaxCategory> all = allTaxCategories();
    EXPECT_EQ(all, (std::vector{TaxCategory::unknown, TaxCategory::deduction, TaxCategory::notDeduction}));

    setDefaultTaxCategoryValue(TaxCategory::deduction);
    setDefaultTaxTypeValue(TaxType::business);
    setDefaultPaymentMethodValue(PaymentMethod::cash);
    setDefaultUnCheckedFlagValue(UnCheckedFlag::checked);
    setAllTaxCategories({TaxCategory::notDeduction});
    EXPECT_EQ(defaultTaxCategoryValue(), TaxCategory::deduction);
    EXPECT_EQ(defaultTaxTypeValue(), TaxType::business);
    EXPECT_EQ(defaultPaymentMethodValue(), PaymentMethod::cash);
    EXPECT_EQ(defaultUnCheckedFlagValue(), UnCheckedFlag::checked);
    EXPECT_EQ(allTaxCategories(), std::vector{TaxCategory::notDeduction});

    setDefaultTaxCategoryValue(TaxCategory::unknown);
    setDefaultTaxTypeValue(TaxType::personal);
    setDefaultPaymentMethodValue(PaymentMethod::unknown);
    setDefaultUnCheckedFlagValue(UnCheckedFlag::unChecked);
    setAllTaxCategories(all);
}

TEST(DomainKeys, EnumerationsAndFlags) {
    EXPECT_EQ(ContentProcessStatus::allExtracting, 0x415);
    EXPECT_EQ(QVContentAIOCRStatus::aiErrorAll, 0x3C00);
    EXPECT_FALSE(dataSyncStatusFromRawValue(3));
    EXPECT_EQ(dataSyncStatusFromRawValue(999), DataSyncStatus::syncErr_Other);
    for (int raw : {0, 5}) {
        EXPECT_FALSE(docTypeFromRawValue(raw));
        EXPECT_FALSE(folderTypeFromRawValue(raw));
        EXPECT_FALSE(fileTypeFromRawValue(raw));
    }
    EXPECT_EQ(description(DocType::bussinessCard), "bussiness card");
    EXPECT_FALSE(taxCategoryFromRawValue(0));
    EXPECT_EQ(taxCategoryFromRawValue(99), TaxCategory::unknown);
    EXPECT_EQ(taxTypeFromRawValue(99), TaxType::other);
    EXPECT_EQ(description(PaymentMethod::card), "CARD");
    EXPECT_EQ(description(PaymentMethod::other), "Other");
    EXPECT_FALSE(paymentMethodFromRawValue(4));
    EXPECT_FALSE(businessCardStatusFromRawValue(2));
    EXPECT_FALSE(unCheckedFlagFromRawValue(2));
    EXPECT_EQ(allOCRLanguages().size(), 27u);
    EXPECT_EQ(metaInfoKindFromRawValue("BusinessCard"), MetaInfoKind::card);
    EXPECT_FALSE(metaInfoKindFromRawValue("businesscard"));
    EXPECT_EQ(description(FolderType::qvDazuFolder), "Quvindra Zove Folder");
    EXPECT_EQ(TaxCategoryResource::sequence().size(), 4u);
    EXPECT_EQ(sequenceOf(99, TaxCategoryResource::sequence()), 1);
    EXPECT_EQ(sequenceOf(7, TaxCategoryResource::sequence()), 0);
}

// The store keeps a folded copy of exactly the text the keyword search looks through.
TEST(DomainKeys, KeywordTextHasFoldedCopies) {
    QSet<QString> keyword;
    for (const auto* list :
         {&ItemKey::contentKeysForKeywordSearch(), &ItemKey::documentKeysForKeywordSearch(),
          &ItemKey::photoKeysForKeywordSearch(), &ItemKey::cardKeysForKeywordSearch(),
          &ItemKey::receiptKeysForKeywordSearch(), &ItemKey::invoiceKeysForKeywordSearch()})
        for (const auto& k : *list) {
            const auto* a = Model::shared().entity(k.entityName()).attribute(k.key());
            ASSERT_TRUE(a) << k.key().toStdString();
            EXPECT_TRUE(a->folded) << k.key().toStdString();
            keyword.insert(k.key());
        }
    for (const auto* e : Model::shared().entities())
        for (const auto& a : e->ownAttributes) {
            if (a.folded) {
                EXPECT_TRUE(keyword.contains(a.name)) << a.name.toStdString();
            }
        }
}
