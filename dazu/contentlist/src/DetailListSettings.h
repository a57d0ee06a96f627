#pragma once

// What the detail tables read of the home settings: the receipts' five tax slots and whether the
// reading columns are offered. Kept apart from the tables' own headers, whose cell types share
// names with the settings' route types.

#include <QString>

#include <array>

namespace qv::dazu::detailsettings {

struct TaxColumn {
    // The slot is configured and its ShowTax is 1.
    bool shown = false;
    QString name;
};

// The tax slots GST, PST, HST, QST and other, in that order; hidden and unnamed when the settings
// cannot be read or hold no entry for a slot.
std::array<TaxColumn, 5> taxColumns();

// The reading (kana) columns are offered: the system's first language is Japanese or Chinese.
bool kanaColumnsOffered();

} // namespace qv::dazu::detailsettings
