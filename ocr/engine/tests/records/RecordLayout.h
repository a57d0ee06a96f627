// Field tables for the record layout tests: each row is a field's offset and width, listed in the
// order the record is documented, with the width it is documented to have.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace glyphread::records {

struct FieldRow {
    const char* name;
    size_t offset;
    size_t size;
    size_t width; // documented width in bytes
};

#define QV_FIELD(T, f, w)                                                                                    \
    ::glyphread::records::FieldRow {                                                                         \
#f, offsetof(T, f), sizeof(((T*)nullptr)->f), (w)                                                    \
    }

// Offsets strictly increase in the documented order, no field overlaps the next, each field has
// its documented width and the last one ends inside the record.
inline void expectLayout(const char* record, size_t recordSize, const std::vector<FieldRow>& rows) {
    SCOPED_TRACE(record);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rows[i].size, rows[i].width);
        if (i > 0) {
            EXPECT_GE(rows[i].offset, rows[i - 1].offset + rows[i - 1].size) << "after " << rows[i - 1].name;
        }
    }
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.back().offset + rows.back().size, recordSize);
}

} // namespace glyphread::records
