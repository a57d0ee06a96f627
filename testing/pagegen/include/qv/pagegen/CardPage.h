#pragma once

// Business cards with known fields: a card's fields drawn from small tables of invented people,
// companies and places, set as the lines of a card (company, department, title, name, address,
// numbers, mail and web address) on a sheet of the card's size.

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

} // namespace qv::pagegen
