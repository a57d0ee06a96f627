/*
 * Holds the single shared set of inquiry hooks, created unset on first use.
 */
#include "InquiryHooks.h"

namespace qv::dazu::app {

InquiryWindowHooks& inquiryWindowHooks() {
    static InquiryWindowHooks hooks;
    return hooks;
}

} // namespace qv::dazu::app
