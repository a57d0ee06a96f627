#pragma once
// The entry class of the card and receipt hints library: completes recognised business cards and
// receipts from what users corrected before, and learns from every correction.
//
// All calls of a process are serialised by one lock (construction included), and no failure reaches
// the caller: at worst nothing is suggested or learned.

#include "CardReceiptHints/CardRecords.h"
#include "CardReceiptHints/Receipt.h"

#include <memory>

namespace crh {

class UserReceiptDictionary;
class CommonReceiptDictionary;
class CardMetaInfoLearning;
class CardCardReceiptHints;

class CRH_EXPORT Suggestion {
public:
    // Makes the process's shared components anew; every instance works through the latest set.
    Suggestion();

    std::shared_ptr<UserReceiptDictionary> userReceiptDictionary() const;
    std::shared_ptr<CommonReceiptDictionary> commonReceiptDictionary() const;
    std::shared_ptr<CardMetaInfoLearning> cardMetaInfoLearning() const;
    std::shared_ptr<CardCardReceiptHints> cardCardReceiptHints() const;

    // The receipt passed in when nothing can be looked up, else a new receipt with the suggested
    // vendor and reading; a new empty receipt for an absent one. Never absent.
    std::shared_ptr<Receipt> GetSuggestedReceiptInfo(const std::shared_ptr<Receipt>& receipt,
                                                     int32_t countryId);
    // True when the correction was recorded in the user receipt dictionary.
    bool UpdateReceiptMetaInfo(const std::shared_ptr<Receipt>& before, const std::shared_ptr<Receipt>& after,
                               int32_t countryId);
    // The card passed in when there is nothing to suggest, else a new card; never absent.
    std::shared_ptr<BusinessCard> GetSuggestedCardInfo(const std::shared_ptr<BusinessCard>& card);
    // True when the correction was learned.
    bool AddCardModifiedInfo(const std::shared_ptr<BusinessCard>& before,
                             const std::shared_ptr<BusinessCard>& after);
};

} // namespace crh
