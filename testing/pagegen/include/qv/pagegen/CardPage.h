#pragma once

// Business cards and receipts with known fields: a card's fields drawn from small tables of invented
// people, companies and places, set as the lines of a card (company, department, title, name, address,
// numbers, mail and web address) on a sheet of the card's size; a receipt's shop, date, items, tax,
// total and payment set down a strip of the receipt's width.

#include "qv/pagegen/PageGen.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::pagegen {

enum class CardLanguage { Japanese, English, French, German, Chinese };

// The fields of a card as printed (UTF-8); an empty field is not on the card.
struct CardTruth {
    std::string company, department, title, name, postalCode, address, telephone, fax, mail, web;
};

// The fields of the `seed`-th card of a language.
CardTruth cardTruth(CardLanguage language, uint32_t seed);
// The card's lines from top to bottom.
std::vector<std::string> cardLines(const CardTruth& card, CardLanguage language);
// The card set on white at `dpi`, kCard's size.
std::optional<Page> renderCard(const CardTruth& card, CardLanguage language, int dpi = 300,
                               std::string* error = nullptr);

// The countries receipts are made for.
enum class ReceiptCountry { Japan, UnitedStates, UnitedKingdom, Germany, France, Australia };

struct ReceiptTruth {
    std::string vendor, phone, date; // the date as printed
    int year = 0, month = 0, day = 0;
    std::string tax, total; // amounts as printed, without the currency sign
    std::string currency;   // the currency's code
    bool cash = false;
};

ReceiptTruth receiptTruth(ReceiptCountry country, uint32_t seed);
std::vector<std::string> receiptLines(const ReceiptTruth& receipt, ReceiptCountry country);
// The receipt set on white at `dpi`, kReceipt's width and as long as its lines need.
std::optional<Page> renderReceipt(const ReceiptTruth& receipt, ReceiptCountry country, int dpi = 300,
                                  std::string* error = nullptr);

} // namespace qv::pagegen
