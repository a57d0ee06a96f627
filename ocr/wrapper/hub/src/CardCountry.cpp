// The country of a business card as a language-id text: from the card's language alone where it allows
// one country, else by a vote over the evidence of its address, telephone and mail fields.
#include "Cards.h"

#include <cwchar>

namespace ocrhub {

namespace {

// The number is the telephone calling code except for Canada, which has 2 to stay apart from the 1
// of the US. The bit stands for the country in the masks below, and languageId may be null.
struct Country {
    int32_t number;
    uint32_t bit;
    const wchar_t* languageId;
};
constexpr Country kCountries[] = {
    {1, 0x1, L"0x0409"},    {2, 0x2, L"0x0C0C"},   {33, 0x8, L"0x040C"},   {34, 0x10, L"0x0C0A"},
    {39, 0x20, L"0x0410"},  {44, 0x40, L"0x0809"}, {49, 0x80, L"0x0407"},  {351, 0x200, L"0x0816"},
    {55, 0x400, L"0x0416"}, {7, 0x800, L"0x0419"}, {380, 0x1000, nullptr},
};
// The union of the bits in kCountries. A new row needs its bit here too, or a vote without a
// language restriction would not consider it.
constexpr uint32_t kAllCountries = 0x1EFB;
constexpr uint32_t kUS = 0x1, kCA = 0x2, kFR = 0x8, kES = 0x10, kIT = 0x20, kUK = 0x40, kDE = 0x80,
                   kPT = 0x200, kBR = 0x400, kRU = 0x800, kUA = 0x1000;

// The mask holds the countries a language leaves open, and country is the answer when the evidence
// does not settle on one. Language 1 has 67 = 0x43, which is kUS, kCA and kUK, and falls back to
// 1.
struct Language {
    uint32_t mask;
    int32_t country;
};
// Wrapper languages 1 to 7.
constexpr Language kLanguages[] = {{67, 1}, {10, 33}, {128, 49}, {32, 39}, {16, 34}, {1536, 55}, {2048, 7}};

// One code may stand in several rows: "1" votes for both kUS and kCA, so the telephone alone
// cannot separate them.
constexpr struct {
    const wchar_t* code;
    uint32_t bit;
} cntrycd_mag[] = {{L"1", kUS},  {L"1", kCA}, {L"49", kDE},  {L"33", kFR},  {L"44", kUK}, {L"34", kES},
                   {L"39", kIT}, {L"7", kRU}, {L"380", kRU}, {L"351", kPT}, {L"55", kBR}};

constexpr struct {
    const wchar_t* tail;
    uint32_t bit;
} mltail_mag[] = {{L".us", kUS}, {L".de", kDE}, {L".fr", kFR}, {L".uk", kUK}, {L".ca", kCA}, {L".es", kES},
                  {L".it", kIT}, {L".ru", kRU}, {L".ua", kRU}, {L".pt", kPT}, {L".br", kBR}};

// The order in which the address evidence tries the countries.
constexpr uint32_t kAddressOrder[] = {kUS, kUK, kDE, kFR, kCA, kES, kIT, kPT, kBR, kRU, kUA};

// A result of 0 means no restriction, not that no country is possible: VoteRecords widens it to
// kAllCountries.
uint32_t dec_country_language(int32_t language) {
    return language >= 1 && language <= 7 ? kLanguages[language - 1].mask : 0;
}

// Clearing the lowest set bit leaves 0 only when a single bit was set: 0x40 gives 1, while 0x43
// leaves 0x42 and gives 0.
int chk_country_num(uint32_t mask) {
    return mask != 0 && (mask & (mask - 1)) == 0 ? 1 : 0;
}

// Expects a single bit; a mask of several matches no row and gives 0. The variant matters for kUA
// alone: 0 yields the 380 that addr_match is asked about, 1 yields the 7 used as the final answer.
int32_t cnv_rtnAdrz_fromJdgCntry(uint32_t bit, int variant) {
    if (bit == kUA) return variant == 1 ? 7 : 380;
    for (const Country& c : kCountries)
        if (c.bit == bit) return c.number;
    return 0;
}

// Settles a tie by the fixed order of the list, not by bit value: 0x3 gives 2, because kCA is
// tried before kUS.
int32_t cnv_rtnAdrz_fromMultiJdgCntry(uint32_t mask) {
    for (uint32_t bit : {kUK, kDE, kFR, kIT, kES, kCA, kUS, kBR, kPT})
        if ((mask & bit) != 0) return cnv_rtnAdrz_fromJdgCntry(bit, 1);
    return (mask & (kRU | kUA)) != 0 ? 7 : 0;
}

// For languages 1 to 7 the mask is ignored and the language's own country wins; other languages
// depend on the tie order, and an empty mask gives 0.
int32_t cnv_rtnAdrz_fromRecLang(int32_t language, uint32_t mask) {
    if (language >= 1 && language <= 7) return kLanguages[language - 1].country;
    return cnv_rtnAdrz_fromMultiJdgCntry(mask);
}

// Copies at most a field's characters, always terminated.
void CopyPart(wchar_t* to, const wchar_t* from) {
    // A null source leaves the target as it was, so the callers reset their records first.
    if (from == nullptr) return;
    std::wcsncpy(to, from, kPartChars - 1);
    to[kPartChars - 1] = 0;
}

uint32_t dec_country_address_sub(const AddressPart* address, uint32_t mask) {
    for (uint32_t bit : kAddressOrder) {
        if ((mask & bit) == 0) continue;
        const int found = addr_match(address, cnv_rtnAdrz_fromJdgCntry(bit, 0));
        // A negative result ends the search without a vote, even if a later country might have
        // matched.
        if (found < 0) return 0;
        if (found == 1) return bit;
    }
    return 0;
}

// One mask per record, then the vote over them; 0 or -1.
template <typename Record, typename Sub>
int VoteRecords(const char* name, const Record* records, int count, uint32_t mask, uint32_t* out, Sub sub) {
    if (records == nullptr || out == nullptr) {
        ErrorLog(name, 0, "param error");
        return -1;
    }
    if (mask == 0) mask = kAllCountries;
    std::vector<uint32_t> masks;
    for (int i = 0; i < count; ++i)
        masks.push_back(sub(records[i], mask));
    const int32_t vote = dec_country_entry(masks.data(), int(masks.size()));
    *out = uint32_t(vote);
    return 0;
}

} // namespace

// Clears all count records but fills only the first, since the map describes a single card.
void SetAddressParts(const CardFieldMap& map, AddressPart* parts, int count) {
    if (parts == nullptr || count <= 0) {
        ErrorLog("SetAddressParts", 0, "param check failed");
        return;
    }
    for (int i = 0; i < count; ++i)
        parts[i] = AddressPart{};
    for (const auto& [type, entry] : map) {
        if (type == kCardPostalCode) CopyPart(parts[0].postalCode, entry.lineValue);
        if (type == kCardCountry) CopyPart(parts[0].country, entry.lineValue);
        if (type == kCardAddress) CopyPart(parts[0].address, entry.lineValue);
    }
}

// Sets only the number. The prefix and callingCode that dec_country_tel_sub reads keep their
// TelPart{} values.
void SetTelParts(const CardFieldMap& map, TelPart* parts, int count) {
    if (parts == nullptr || count <= 0) {
        ErrorLog("SetTelParts", 0, "param check failed");
        return;
    }
    for (int i = 0; i < count; ++i)
        parts[i] = TelPart{};
    if (const auto it = map.find(kCardTelephone); it != map.end())
        CopyPart(parts[0].number, it->second.lineValue);
}

void SetMailParts(const CardFieldMap& map, MailPart* parts, int count) {
    if (parts == nullptr || count <= 0) {
        ErrorLog("SetMailParts", 0, "param check failed");
        return;
    }
    for (int i = 0; i < count; ++i)
        parts[i] = MailPart{};
    if (const auto it = map.find(kCardMail); it != map.end()) CopyPart(parts[0].mail, it->second.lineValue);
}

// Returns every country that shares the highest count, so the result can hold several bits. Masks
// 0x3, 0x1 and 0 give 0x1; masks 0x3 and 0x40 tie at one vote each and give 0x43.
int32_t dec_country_entry(const uint32_t* masks, int count) {
    int best = 0;
    uint32_t winners = 0;
    for (const Country& c : kCountries) {
        int n = 0;
        for (int i = 0; masks != nullptr && i < count; ++i)
            n += (masks[i] & c.bit) != 0;
        // Without the zero test, countries with no votes would all tie at 0 and win when there is
        // no evidence.
        if (n == 0 || n < best) continue;
        if (n > best) winners = 0;
        best = n;
        winners |= c.bit;
    }
    return int32_t(winners);
}

// Unlike dec_country_entry, a tie gives 0: 2052, 1028, 1028 gives 1028, but 2052, 1028 gives 0.
// Ids outside the table are ignored.
int32_t dec_country_entryCN(const int32_t* ids, int count) {
    struct Region {
        int32_t id;
        int votes;
    } regions[] = {{2052, 0}, {1028, 0}, {3076, 0}, {5124, 0}};
    for (int i = 0; ids != nullptr && i < count; ++i)
        for (Region& r : regions)
            if (r.id == ids[i]) ++r.votes;
    const Region* winner = nullptr;
    bool tie = false;
    for (const Region& r : regions) {
        if (r.votes == 0) continue;
        if (winner == nullptr || r.votes > winner->votes) {
            winner = &r;
            tie = false;
        } else if (r.votes == winner->votes) {
            tie = true;
        }
    }
    return winner != nullptr && !tie ? winner->id : 0;
}

uint32_t chk_mail_tail(const wchar_t* mail, uint32_t mask) {
    if (mail == nullptr || mail[0] == 0) return 0;
    const size_t n = std::wcslen(mail);
    uint32_t out = 0;
    for (const auto& row : mltail_mag) {
        const size_t t = std::wcslen(row.tail);
        // The length test keeps the pointer from starting before the text. The comparison is
        // case-sensitive.
        if ((mask & row.bit) != 0 && n >= t && std::wcscmp(mail + n - t, row.tail) == 0) out |= row.bit;
    }
    return out;
}

// Only a number written with a leading plus counts, and the calling code must match in full.
uint32_t dec_country_tel_sub(const wchar_t* prefix, const wchar_t* callingCode, uint32_t mask) {
    if (prefix == nullptr || prefix[0] != L'+' || callingCode == nullptr || callingCode[0] == 0) return 0;
    uint32_t out = 0;
    for (const auto& row : cntrycd_mag)
        if ((mask & row.bit) != 0 && std::wcscmp(callingCode, row.code) == 0) out |= row.bit;
    return out;
}

int32_t JudgeCountry(const AddressPart* address, int addressCount, const TelPart* tel, int telCount,
                     const MailPart* mail, int mailCount, int32_t language) {
    if (address == nullptr || tel == nullptr || mail == nullptr) {
        ErrorLog("JudgeCountry", 0, "param error");
        return 0;
    }
    const uint32_t mask = dec_country_language(language);
    // A language with one possible country decides at once, without reading the evidence: language
    // 3 has mask 128 and gives 49.
    if (chk_country_num(mask) == 1) return cnv_rtnAdrz_fromJdgCntry(mask, 1);
    // Each kind of evidence is first reduced to one mask, so address, telephone and mail weigh the
    // same however many records they have.
    uint32_t evidence[3] = {};
    const bool ok =
        VoteRecords("dec_country_address", address, addressCount, mask, &evidence[0],
                    [](const AddressPart& a, uint32_t m) { return dec_country_address_sub(&a, m); }) == 0 &&
        VoteRecords("dec_country_tel", tel, telCount, mask, &evidence[1],
                    [](const TelPart& t, uint32_t m) {
                        return dec_country_tel_sub(t.prefix, t.callingCode, m);
                    }) == 0 &&
        VoteRecords("dec_country_mail", mail, mailCount, mask, &evidence[2],
                    [](const MailPart& p, uint32_t m) { return chk_mail_tail(p.mail, m); }) == 0;
    if (ok) {
        const uint32_t winner = uint32_t(dec_country_entry(evidence, 3));
        if (chk_country_num(winner) == 1) return cnv_rtnAdrz_fromJdgCntry(winner, 1);
        // With language 1 and only a calling code of "1", the masks are 0, 0x3 and 0; the tie
        // falls back to the language and gives 1.
        if (winner != 0) return cnv_rtnAdrz_fromRecLang(language, winner);
    }
    return cnv_rtnAdrz_fromRecLang(language, 0);
}

// Both an undecided 0 and 380, whose row has no language id, give "-1". The texts are literals and
// must not be freed.
const wchar_t* cnv_CntrW_fromrtnAdrz(int32_t country) {
    for (const Country& c : kCountries)
        if (c.number == country && c.languageId != nullptr) return c.languageId;
    return L"-1";
}

} // namespace ocrhub
