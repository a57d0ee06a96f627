#pragma once
// Runs ours and a peer alternately (the order swapped each repetition) and prints one line: name,
// our median, the peer's median with its range, and the ratio ours / peer.

#include "qv/bench/Interleaved.h"

#include <functional>

namespace benchcompare {

inline void compare(const char* name, int reps, const std::function<void()>& ours,
                    const std::function<void()>& peer, const char* peerName) {
    qv::bench::compareInterleaved(name, reps, ours, peer, "ours", peerName);
}

} // namespace benchcompare
