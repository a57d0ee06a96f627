// The fields of a name-card host's record that the name-card libraries read and rewrite. The host owns
// the record; every field is a UTF-16 area, rewritten by clearing the whole area and copying the new
// text's units.
#pragma once

struct NMCN_CARD {
    char16_t name[132];
    char16_t nameReading[132];
    char16_t company[264];
    char16_t companyReading[132];
    char16_t address[132];
    // The address as it was before the card's address was split (written by the split).
    char16_t savedAddress[132];
};
