// The address dictionaries of business cards and the match of an address against them.
#include "Cards.h"

namespace ocrhub {

// No address dictionary is installed with the wrapper: an address gives no evidence.
int addr_match(const AddressPart* /*address*/, int32_t /*country*/) {
    return -1;
}

} // namespace ocrhub
