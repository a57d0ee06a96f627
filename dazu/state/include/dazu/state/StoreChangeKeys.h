#pragma once
// The keys of a change set's three lists, as the document store's save notifications and the
// registration engine's change reports carry them.

namespace qv::dazu {

inline constexpr char NSInsertedObjectsKey[] = "inserted";
inline constexpr char NSUpdatedObjectsKey[] = "updated";
inline constexpr char NSDeletedObjectsKey[] = "deleted";

} // namespace qv::dazu
