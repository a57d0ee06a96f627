#pragma once

// The rows of the two preset category lists, one entry per sequence number with its text in each
// of the ten languages (language type 0 to 9).

namespace qv::convert::receipt {

struct PresetReceiptCategory {
    int sequence;
    int parentSequence; // 0 for a top-level category
    const char* text[10];
};

struct PresetExpenseCategory {
    int sequence;
    const char* text[10];
};

extern const PresetReceiptCategory kPresetReceiptCategories[38];
extern const PresetExpenseCategory kPresetExpenseCategories[19];

} // namespace qv::convert::receipt
