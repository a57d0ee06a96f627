#pragma once
// How predicate values are read, shared by the in-memory evaluator and the SQL translation.

#include <QVariant>
#include <QVariantList>

namespace qv::db::detail {

// A list value: a variant list or a string list.
bool isListValue(const QVariant& v);
// The elements of a list value (a string list as a variant list of its strings).
QVariantList listOf(const QVariant& v);
// No value: an invalid or null variant, or a null object.
bool isAbsentValue(const QVariant& v);

} // namespace qv::db::detail
