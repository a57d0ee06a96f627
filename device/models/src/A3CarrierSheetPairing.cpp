/*
 * Pairs the two halves of an A3 carrier sheet over successive calls, with the state between calls
 * held in the caller's flag and last half code.
 */
#include "qv/device/A3CarrierSheetPairing.h"

#include "qv/device/DevLog.h"

namespace qv::device {

uint32_t PairA3CarrierSheetHalf(const QV_SCAN_PARAMS& p, A3PairFlag* flag, int32_t* lastHalf,
                                bool separateMode, const char* src) {
    if (!flag || !lastHalf) return QV_ERR_BAD_ARGUMENT;
    const A3PairFlag f = *flag;
    // Complete is not pending, so the next half after a finished pair starts a new one.
    const bool pending = f == A3PairFlag::SecondHalfSeen || f == A3PairFlag::FirstHalfSeen;
    if (!p.carrierSheet) {
        if (pending) return QV_DEVFAIL(src, 86, "A3CarrierSheet failed");
        *flag = A3PairFlag::None;
        return QV_OK;
    }
    // Separate mode drops a waiting half without an error.
    if (separateMode) {
        *flag = A3PairFlag::None;
        return QV_OK;
    }
    if (p.frontCsType == 2) {
        if (pending) return QV_DEVFAIL(src, 86, "A3CarrierSheet failed(A6)");
        *flag = A3PairFlag::None;
        return QV_OK;
    }
    if (pending) {
        // After half 1, another 1 fails with 87 and the pair stays pending; a 2 completes it.
        if (int32_t(p.halfCode) == *lastHalf) return QV_DEVFAIL(src, 87, "A3CarrierSheet failed");
        *lastHalf = 0;
        *flag = A3PairFlag::Complete;
        return QV_OK;
    }
    *lastHalf = int32_t(p.halfCode);
    if (p.halfCode == 1)
        *flag = A3PairFlag::FirstHalfSeen;
    else if (p.halfCode == 2)
        *flag = A3PairFlag::SecondHalfSeen;
    else
        return QV_DEVFAIL(src, QV_ERR_BAD_ARGUMENT, "A3CarrierSheet failed");
    return QV_OK;
}

} // namespace qv::device
