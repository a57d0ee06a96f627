#pragma once

// Shared helpers of the tool's pages and its communication layer: dotted addresses.

#include <QString>

#include <cstdint>

class QueltSub {
public:
    QueltSub() = delete;

    // A part of a text read as an integer: leading blanks, an optional sign and the digits that
    // follow (none reads 0), anything after them ignored, held to a 32-bit integer.
    static int32_t intValue(QStringView part);
    // Whether the text is a dotted IPv4 address: exactly four parts and three dots, no empty part,
    // each part's integer value, taken as unsigned, at most 255 (leading blanks are skipped).
    static bool check_IP_address(const QString& text);
    // The address with the leading zeros of its parts removed: the integer values of the first four
    // dot-separated parts as "%d.%d.%d.%d" (a missing part reads 0).
    static QString removeZeroSuppress(const QString& text);
};
