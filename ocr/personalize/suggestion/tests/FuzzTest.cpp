// The receipt dictionary and history readers fed mutated files: every read either gives records of the
// right width or fails with the broken-dictionary error, and never reads out of bounds (run under ASan).
#include "CardReceiptHints/ReceiptDictionary.h"

#include "HintsFixture.h"

#include <filesystem>
#include <random>

namespace crh::test {
namespace {

// The string comes in by value and the generator by reference, so the caller's seed text stays
// intact while each call moves the random sequence on.
std::string mutate(std::string bytes, std::mt19937& random) {
    static const char interesting[] = {'\t',   ',',    '\r',   '\n',   '\0',  '\xC2',
                                       '\x85', '\xE2', '\x80', '\xA8', '\xFF'};
    int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
        // The position may equal the size, which means the end: an insert there appends and a
        // resize changes nothing, while overwrite and erase have no byte to act on and are
        // guarded.
        size_t at = bytes.empty() ? 0 : random() % (bytes.size() + 1);
        switch (random() % 5) {
        case 0:
            if (at < bytes.size()) bytes[at] = static_cast<char>(random());
            break;
        case 1:
            bytes.insert(at, 1, interesting[random() % sizeof interesting]);
            break;
        case 2:
            if (at < bytes.size()) bytes.erase(at, 1 + random() % 4);
            break;
        case 3:
            bytes.resize(at);
            break;
        default:
            // Copies up to 15 of the string's own bytes to another place, which can repeat or
            // splice fields. substr makes a separate string first, so the insert does not read
            // from the buffer it is changing.
            if (!bytes.empty()) bytes.insert(at, bytes.substr(random() % bytes.size(), random() % 16));
        }
    }
    return bytes;
}

// A failed ASSERT returns from this helper only, so the caller has to check HasFatalFailure
// itself.
void expectReadsOrBreaks(const std::function<ReceiptRecords()>& read, size_t width,
                         const std::string& input) {
    try {
        for (const auto& record : read())
            ASSERT_EQ(record.size(), width) << testing::PrintToString(input);
    } catch (const HintsError& error) {
        ASSERT_TRUE(error.isDictionaryError()) << error.description();
        ASSERT_EQ(error.code(), kErrorBrokenDictionary);
    }
}

TEST_F(HintsTest, MutatedDictionaryAndHistoryFiles) {
    UserReceiptDictionary user;
    std::string dictionaryPath = user.GetReceiptDictionaryPath("Japan", "0312345678");
    std::string historyPath = user.GetReceiptDictionaryPathForContentID("Japan", "0312345678");
    std::filesystem::create_directories(std::filesystem::path(historyPath).parent_path());
    const std::string dictionarySeed =
        "0312345678\t東京都港区1-"
        "1\t株式会社山田商店\tヤマダショウテン\r\n0312399999\t\tShop\t\r\n0312300001\ta\tb\tc";
    const std::string historySeed = "content-1,1,0\r\ncontent-2,0,1\r\nx,1,1";
    // The fixed seed gives the same generator sequence on every run.
    std::mt19937 random(152);
    for (int i = 0; i < 3000; ++i) {
        std::string plain = mutate(dictionarySeed, random);
        // Xor gets its own copy, so plain remains the readable text for a failure message.
        std::string scrambled = plain;
        writeFile(dictionaryPath, Utility::Xor(scrambled));
        expectReadsOrBreaks([&] { return user.Read(dictionaryPath); }, 4, plain);
        expectReadsOrBreaks([&] { return user.Search("Japan", "0312345678").records; }, 4, plain);

        std::string history = mutate(historySeed, random);
        // History goes to disk as it is, without the Xor step used for the dictionary.
        writeFile(historyPath, history);
        expectReadsOrBreaks([&] { return user.ReadByContentID(historyPath); }, 3, history);
        if (HasFatalFailure()) return;
    }
}

} // namespace
} // namespace crh::test
