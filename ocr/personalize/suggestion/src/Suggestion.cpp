/*
 * Forwards card and receipt calls to four components that the whole process shares, and turns
 * their errors into plain results. Constructing a Suggestion replaces that shared set, and each
 * method here holds the same mutex while it runs, so calls from several threads take turns. Card
 * calls go to a searcher or a learner. Receipt calls first check the country and phone number,
 * then use the country name and the cleaned number as the key into the user and common
 * dictionaries. A HintsError from a lookup or write ends as the caller's own object, false or a
 * log line.
 */
#include "CardReceiptHints/Suggestion.h"

#include "CardReceiptHints/CardDictionary.h"
#include "CardReceiptHints/ReceiptDictionary.h"

#include "QVLog/QVLog.h"

#include <mutex>

// A macro rather than a function, so that __func__ and __LINE__ name the place that logs.
#define CRH_LOG(level, ...) printLog(level, __FILE__, __func__, __LINE__, __VA_ARGS__)

namespace crh {

namespace {

// The components shared by every Suggestion of the process and the lock around every call.
struct Shared {
    // Not recursive: a method that holds it must not call another Suggestion method, or the thread
    // blocks on itself. That is why the methods read s.user and the others directly instead of
    // through the getters.
    std::mutex lock;
    // The four pointers are null until the first Suggestion is constructed. The methods
    // dereference them without a check, relying on that constructor having filled them.
    std::shared_ptr<UserReceiptDictionary> user;
    std::shared_ptr<CommonReceiptDictionary> common;
    std::shared_ptr<CardMetaInfoLearning> learner;
    std::shared_ptr<CardCardReceiptHints> searcher;
};

Shared& shared() {
    // Built on first use; the language guarantees that threads arriving together still get one
    // instance.
    static Shared s;
    return s;
}

const char* shown(const OptText& value) {
    return value ? value->c_str() : "(null)";
}

// The one error line of a failed history lookup or write.
void logHistoryFailure(const HintsError& error) {
    // A dictionary error with any code other than permission denied is reported as a broken
    // dictionary.
    if (error.isDictionaryError())
        CRH_LOG(QVLOG_LEVEL_ERROR, "%s",
                error.code() == kErrorPermissionDenied ? "Permission denied."
                                                       : "Broken User Modified Dictionary.");
    else
        CRH_LOG(QVLOG_LEVEL_ERROR, "Unknow Error.");
}

} // namespace

Suggestion::Suggestion() {
    Shared& s = shared();
    std::lock_guard lock(s.lock);
    CRH_LOG(QVLOG_LEVEL_NOTICE, "[Start] Suggestion's initializing");
    // The new components replace those of earlier instances too. A caller that still holds an old
    // pointer keeps the old object alive, but later calls no longer use it.
    s.user = std::make_shared<UserReceiptDictionary>();
    s.common = std::make_shared<CommonReceiptDictionary>();
    s.learner = std::make_shared<CardMetaInfoLearning>();
    s.searcher = std::make_shared<CardCardReceiptHints>();
    CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] Suggestion's initializing");
}

// As in the next three getters, the lock covers the copying of the pointer and not what the caller
// then does with the object.
std::shared_ptr<UserReceiptDictionary> Suggestion::userReceiptDictionary() const {
    std::lock_guard lock(shared().lock);
    return shared().user;
}

std::shared_ptr<CommonReceiptDictionary> Suggestion::commonReceiptDictionary() const {
    std::lock_guard lock(shared().lock);
    return shared().common;
}

std::shared_ptr<CardMetaInfoLearning> Suggestion::cardMetaInfoLearning() const {
    std::lock_guard lock(shared().lock);
    return shared().learner;
}

std::shared_ptr<CardCardReceiptHints> Suggestion::cardCardReceiptHints() const {
    std::lock_guard lock(shared().lock);
    return shared().searcher;
}

// The returned pointer tells the outcome: a null card gives a new empty card, no match or a
// HintsError gives back the same pointer, and a match gives a new object, even if its values are
// equal.
std::shared_ptr<BusinessCard> Suggestion::GetSuggestedCardInfo(const std::shared_ptr<BusinessCard>& card) {
    Shared& s = shared();
    std::lock_guard lock(s.lock);
    CRH_LOG(QVLOG_LEVEL_NOTICE, "[Start] GetSuggestedCardInfo.");
    if (!card) {
        CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] Null Instance");
        return std::make_shared<BusinessCard>();
    }
    try {
        CardInfo info(*card);
        auto found = s.searcher->Search(info);
        if (!found) return card;
        // Working on a copy leaves the caller's card as it was and carries over the fields that no
        // suggestion covers.
        auto result = std::make_shared<BusinessCard>(*card);
        // The same name is used to read and to write, so it must be known on both sides.
        // SetProperty leaves the card alone for names such as ZipCode or Memo.
        for (const auto& name : CardInfo::SuggestionComponent())
            result->SetProperty(name, found->GetProperty(name));
        CRH_LOG(QVLOG_LEVEL_DEBUG, "CardInResult:  %s, %s, %s, %s, %s", shown(card->Company),
                shown(card->CompanyKana), shown(card->CardAddress), shown(card->Email), shown(card->Website));
        CRH_LOG(QVLOG_LEVEL_DEBUG, "CardOutResult: %s, %s, %s, %s, %s", shown(result->Company),
                shown(result->CompanyKana), shown(result->CardAddress), shown(result->Email),
                shown(result->Website));
        CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] GetSuggestedCardInfo");
        return result;
    } catch (const HintsError&) {
        return card;
    }
}

bool Suggestion::AddCardModifiedInfo(const std::shared_ptr<BusinessCard>& before,
                                     const std::shared_ptr<BusinessCard>& after) {
    Shared& s = shared();
    std::lock_guard lock(s.lock);
    CRH_LOG(QVLOG_LEVEL_NOTICE, "[Start] AddCardModifiedInfo.");
    if (!before || !after) {
        CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] CardBefore or CardAfter is null instance");
        return false;
    }
    try {
        // Both CardInfo objects are built inside the try, so an error while building them also
        // ends as false. The caller cannot tell a pair that was not learned from a failure.
        if (!s.learner->Regist(CardInfo(*before), CardInfo(*after))) return false;
    } catch (const HintsError&) {
        return false;
    }
    CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] AddCardModifiedInfo");
    return true;
}

// Returns the caller's pointer for an undefined country, an invalid number or a failed dictionary
// search. Otherwise the result is a copy, even when neither dictionary had an entry.
std::shared_ptr<Receipt> Suggestion::GetSuggestedReceiptInfo(const std::shared_ptr<Receipt>& receipt,
                                                             int32_t countryId) {
    Shared& s = shared();
    std::lock_guard lock(s.lock);
    CRH_LOG(QVLOG_LEVEL_NOTICE, "[Start] GetSuggestedReceiptInfo. Specified countryId is %d", countryId);
    if (!receipt) {
        CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] Null Instance");
        return std::make_shared<Receipt>();
    }
    if (!ReceiptDictionary::IsDefinedCountryId(countryId)) {
        CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] Specified countryId is undefined.");
        return receipt;
    }
    std::string phoneNumber = receipt->ReceiptPhoneNumber();
    CRH_LOG(QVLOG_LEVEL_DEBUG, "Specified phoneNumber is %s", phoneNumber.c_str());
    // The check and the lookups use the cleaned number; the receipt keeps the number as it was
    // read.
    std::string key = ReceiptDictionary::ConvertInvalidPhoneCharactersToEmpty(phoneNumber);
    if (!ReceiptDictionary::IsValidPhoneNumber(key)) {
        CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] Invalid phoneNumber");
        return receipt;
    }
    auto suggested = receipt->copy();
    CRH_LOG(QVLOG_LEVEL_DEBUG, "Search User Dictionary.");
    std::string country = ReceiptDictionary::GetCountryName(countryId);

    // Both start as allowed, so a missing or unreadable history does not hold back a suggestion.
    bool vendorAllowed = true, readingAllowed = true;
    try {
        auto history = s.user->SearchByContentID(country, key, receipt->ContentID());
        // A history record is content id, vendor flag, reading flag, as UpdateReceiptMetaInfo
        // writes it. With {"r1", "1", "0"} the user has changed the vendor of this receipt before,
        // so the vendor stays and the reading may still be replaced. The size test guards the two
        // index reads.
        if (history.index >= 0 && history.record.size() == 3) {
            vendorAllowed = history.record[1] != "1";
            readingAllowed = history.record[2] != "1";
        }
    } catch (const HintsError& error) {
        logHistoryFailure(error);
    }

    try {
        auto user = s.user->Search(country, key);
        // Fields 2 and 3 of the record are taken as vendor and reading. UpdateReceiptMetaInfo
        // stores fields in the order of LearningProperties, so a change of that order must be
        // matched here.
        if (user.index >= 0) {
            CRH_LOG(QVLOG_LEVEL_DEBUG, "Use User Dictionary");
            if (vendorAllowed)
                suggested->setVendor(ReceiptDictionary::GetVendorNameIncludedDba(receipt->Vendor(),
                                                                                 user.record[2], countryId));
            if (readingAllowed) suggested->setVendorKana(user.record[3]);
        } else if (countryId == 7) {
            CRH_LOG(QVLOG_LEVEL_DEBUG, "Search Common Dictionary.");
            auto common = s.common->Search(country, key);
            if (common.index >= 0) {
                CRH_LOG(QVLOG_LEVEL_DEBUG, "Use Common Dictionary");
                suggested->setVendor(
                    ReceiptDictionary::GetVendorNameIncludedDba(receipt->Vendor(), common.record[2], 7));
                suggested->setVendorKana(common.record[3]);
            }
        }
    } catch (const HintsError&) {
        // Gives back the untouched receipt, dropping a copy that may be half filled.
        return receipt;
    }
    CRH_LOG(QVLOG_LEVEL_DEBUG, "[End] GetSuggestedReceiptInfo. SuggestedVendor:%s, SuggestedVendorKana:%s",
            suggested->Vendor().c_str(), suggested->VendorKana().c_str());
    return suggested;
}

// Makes two writes: the dictionary entry, which decides the result, and the history of changed
// fields, whose failure is merely logged.
bool Suggestion::UpdateReceiptMetaInfo(const std::shared_ptr<Receipt>& before,
                                       const std::shared_ptr<Receipt>& after, int32_t countryId) {
    Shared& s = shared();
    std::lock_guard lock(s.lock);
    CRH_LOG(QVLOG_LEVEL_NOTICE, "[Start] UpdateReceiptMetaInfo. Specified countryId is %d", countryId);
    if (!before || !after) {
        CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] Null Instance");
        return false;
    }
    if (!ReceiptDictionary::IsDefinedCountryId(countryId)) {
        CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] Specified countryId is undefined.");
        return false;
    }
    // The key comes from the corrected receipt, so a corrected phone number files the entry under
    // the new number.
    std::string key = ReceiptDictionary::ConvertInvalidPhoneCharactersToEmpty(after->ReceiptPhoneNumber());
    CRH_LOG(QVLOG_LEVEL_DEBUG, "Specified phoneNumber is %s", key.c_str());
    if (!ReceiptDictionary::IsValidPhoneNumber(key)) {
        CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] Invalid phoneNumber");
        return false;
    }
    std::string country = ReceiptDictionary::GetCountryName(countryId);
    // The reference stays good for the whole call because the constructor needs the same lock to
    // replace the component.
    UserReceiptDictionary& user = *s.user;
    try {
        auto found = user.Search(country, key);
        ReceiptRecords records = std::move(found.records);
        // The matched record is taken out and its successor appended below, so a correction
        // replaces the entry instead of doubling it.
        if (found.index >= 0) records.erase(records.begin() + found.index);
        std::vector<std::string> record;
        for (const auto& name : *user.LearningProperties()) {
            std::string value = after->field(name);
            // The number is cleaned with the same function as the key, so the stored field and the
            // key agree.
            record.push_back(name == "ReceiptPhoneNumber"
                                 ? ReceiptDictionary::ConvertInvalidPhoneCharactersToEmpty(value)
                                 : user.ConvertInvalidCharactersToEmpty(value));
        }
        records.push_back(std::move(record));
        user.Write(country, key, records);
    } catch (const HintsError&) {
        return false;
    }

    SearchReceiptDictionaryResult history;
    try {
        history = user.SearchByContentID(country, key, before->ContentID());
    } catch (const HintsError& error) {
        logHistoryFailure(error);
        history = {};
    }
    bool vendorChanged = before->Vendor() != after->Vendor();
    bool readingChanged = before->VendorKana() != after->VendorKana();
    // A flag once set stays set. If the history holds {"r1", "1", "0"} and now just the reading
    // changes, the new record is {"r1", "1", "1"}.
    bool vendorFlag = vendorChanged, readingFlag = readingChanged;
    if (history.index >= 0) {
        CRH_LOG(QVLOG_LEVEL_NOTICE, "Use User ContentID History Dictionary.");
        vendorFlag = vendorFlag || history.record[1] == "1";
        readingFlag = readingFlag || history.record[2] == "1";
        history.records.erase(history.records.begin() + history.index);
    }
    std::string contentId = after->ContentID();
    // A content id with a comma or a line break would break every entry of the file.
    if (contentId.find(',') != std::string::npos || text::hasLineBreak(contentId)) {
        // The dictionary entry is already written at this point, so the call still returns true
        // and loses no more than the flags.
        CRH_LOG(QVLOG_LEVEL_NOTICE, "The content id cannot be kept in the history: %s", contentId.c_str());
    } else {
        history.records.push_back({contentId, vendorFlag ? "1" : "0", readingFlag ? "1" : "0"});
        try {
            user.WriteByContentID(country, key, history.records);
        } catch (const HintsError& error) {
            logHistoryFailure(error);
        }
    }
    CRH_LOG(QVLOG_LEVEL_NOTICE, "[End] UpdateReceiptMetaInfo");
    return true;
}

} // namespace crh
