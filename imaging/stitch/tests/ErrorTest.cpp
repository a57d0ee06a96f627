/*
 * Checks the 64-bit error codes: the checksums that turn an operation's name into 16 bits, the
 * packing of a code, and its way from Throw through a handler's Unify to GetCode or ReturnNoThrow.
 * The status sits in bits 0-7, the raiser's hash in 8-23, the detail in 24-31, the catcher's hash
 * in 32-47 and the extra value from bit 48. The name table and its flag are static and shared by
 * the tests, so the last test clears the table before and after its work and switches the flag off
 * again.
 */
#include "Error64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>

using sheetjoin::ERROR64;

namespace {

TEST(Error64, ChecksumsMatchTheirStandardsCheckValues) {
    // Published CRC definitions quote their check value for exactly these nine digits, which makes
    // the results comparable with other implementations.
    const char* nine = "123456789";
    EXPECT_EQ(ERROR64::FuncnameToHash(nine), 0x906E);
    EXPECT_EQ(ERROR64::FuncnameToHash(""), 0);
    EXPECT_EQ(ERROR64::crc16CCITT(9, nine), 0x906E);
    EXPECT_EQ(ERROR64::crc16XMODEM(9, nine), 0xD64E);
    EXPECT_EQ(ERROR64::crc32XMODEM(9, nine), 0xFC891918u);
    EXPECT_EQ(ERROR64::crc32CCITT(9, nine), 0xCBF43926u);
    // The length argument decides how much is read, not the terminator: with 0 none of the digits
    // count.
    EXPECT_EQ(ERROR64::crc32CCITT(0, nine), 0u);
}

TEST(Error64, CodesCarryStatusHashesDetailAndExtra) {
    const uint64_t h = static_cast<uint64_t>(ERROR64::FuncnameToHash("ConcatenateImages"));
    EXPECT_EQ(ERROR64::MakeErrorCode("ConcatenateImages", 13, ERROR64::Detail(0x0E) | ERROR64::Extra(27)),
              (27ull << 48) + (0x0Eull << 24) + (h << 8) + 13);

    // Raised by the object that unifies it: no caller hash.
    ERROR64 own("Own", 1);
    try {
        own.Throw(4, ERROR64::Detail(2));
    } catch (...) {
        // Unify takes no argument, so it has to run inside the handler, while the exception is
        // still the current one.
        own.Unify();
    }
    EXPECT_EQ(own.GetCode() >> 32, 0u);
    EXPECT_EQ(own.ReturnNoThrow() & 0xFF, 4u);
    // ReturnNoThrow hands the code over and clears it, so the second call finds 0.
    EXPECT_EQ(own.ReturnNoThrow(), 0u);

    // Caught by another operation: its hash goes into bits 32-47 once and stays.
    ERROR64 raiser("Raiser", 1), first("First", 2), second("Second", 3);
    uint64_t code = 0;
    try {
        raiser.Throw(9, 0);
    } catch (uint64_t c) {
        // Throw raises a plain uint64_t; a handler for another integer type would not match it.
        code = c;
    }
    try {
        throw code;
    } catch (...) {
        first.Unify();
    }
    EXPECT_EQ((first.GetCode() >> 32) & 0xFFFF, static_cast<uint64_t>(first.Hash()));
    try {
        throw first.GetCode();
    } catch (...) {
        second.Unify();
    }
    EXPECT_EQ((second.GetCode() >> 32) & 0xFFFF, static_cast<uint64_t>(first.Hash()));

    // Foreign exceptions.
    ERROR64 memory("Memory", 4), other("Other", 5);
    try {
        throw std::bad_alloc();
    } catch (...) {
        memory.Unify();
    }
    EXPECT_EQ(memory.GetCode(), (static_cast<uint64_t>(memory.Hash()) << 8) + 1);
    try {
        throw std::runtime_error("x");
    } catch (...) {
        other.Unify();
    }
    EXPECT_EQ(other.GetCode(), (static_cast<uint64_t>(other.Hash()) << 8) + 8);
    // The number 5 comes back padded to six characters, the width the table uses too.
    EXPECT_EQ(other.NumStr().size(), 6u);
}

TEST(Error64, TheNameTableRecordsOnlyWhileSwitchedOnAndKeepsTheFirstName) {
    ERROR64::mapFuncNumber().clear();
    {
        ERROR64 off("OperationOff", 10);
        off.Check(0x1234);
    }
    EXPECT_TRUE(ERROR64::mapFuncNumber().empty());
    ERROR64::SetFlag("FLAG_CREATE_FUNCTION_NAME_AND_NUMBER_TABLE", true);
    {
        ERROR64 a("OperationA", 20);
        // Checking an operation's own hash puts the "(O hash)" mark in its row; OperationB is
        // never checked and gets eight blanks there instead.
        a.Check(a.Hash());
        // The same name again, with 30: the entry made with 20 stays and the table does not grow.
        ERROR64 again("OperationA", 30);
        ERROR64 b("OperationB", 40);
    }
    ERROR64::SetFlag("FLAG_CREATE_FUNCTION_NAME_AND_NUMBER_TABLE", false);
    ASSERT_EQ(ERROR64::mapFuncNumber().size(), 2u);
    const auto& a = ERROR64::mapFuncNumber().at(ERROR64::FuncnameToHash("OperationA"));
    EXPECT_EQ(a.number, 20);
    char line[64];
    std::snprintf(line, sizeof line, "%04x\t(O %04x)\t000020\tOperationA\n", a.hash, a.hash);
    EXPECT_NE(ERROR64::TableText().find(line), std::string::npos) << ERROR64::TableText();
    std::snprintf(line, sizeof line, "%04x\t        \t000040\tOperationB\n",
                  ERROR64::FuncnameToHash("OperationB"));
    EXPECT_NE(ERROR64::TableText().find(line), std::string::npos);
    ERROR64::mapFuncNumber().clear();
}

} // namespace
