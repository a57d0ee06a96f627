#pragma once
// The two whole files the writing peer alternates; the reading test checks that it only sees these.

#include "CardReceiptHints/Receipt.h"

#include <string>

namespace crh::test {

inline ReceiptRecords peerRecords(int which, const std::string& key) {
    if (which == 0) return {{key, "address one", "Vendor One", "ベンダーワン"}};
    ReceiptRecords records;
    for (int i = 0; i < 40; ++i)
        records.push_back({key.substr(0, 5) + std::to_string(10000 + i), "address two " + std::to_string(i),
                           "Vendor Two", "ベンダーツー"});
    return records;
}

} // namespace crh::test
