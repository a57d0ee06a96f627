// Receipts: the record, the user and common dictionaries, suggestion and learning through the entry class.
#include "CardReceiptHints/ReceiptDictionary.h"

#include "HintsFixture.h"

#include <filesystem>

namespace crh::test {
namespace {

using namespace std::chrono;
using Records = ReceiptRecords;

// The fixed address shows up later as the second column of each learned record, so a test that
// changes it must also change the expected dictionary text. The phone number goes in as written,
// punctuation included; reducing it to digits is left to the code under test.
std::shared_ptr<Receipt> makeReceipt(const std::string& phone, const std::string& vendor,
                                     const std::string& kana = "", const std::string& content = "") {
    auto r = std::make_shared<Receipt>();
    r->setReceiptPhoneNumber(phone);
    r->setVendor(vendor);
    r->setVendorKana(kana);
    r->setContentID(content);
    r->setReceiptAddress("1-1 Minato");
    return r;
}

// Gives the tests the roots of both dictionaries and lets them plant or inspect files directly.
// Only the record files are scrambled; the correction history beside them is plain text, so tests
// handle it with writeFile and readFile.
class HintsReceiptTest : public HintsTest {
protected:
    // Below this root, Japan/.03123 holds the records of all numbers starting with 03123, while
    // Japan/03123/0312345678 holds the history of that one number.
    std::string userRoot() { return learningDir() + "/ReceiptDic"; }
    std::string commonRoot() { return dataDirs + "/Quelt/Quvindra Zove/Dics/MetaSuggestion/ReceiptDic"; }
    // Writes a scrambled dictionary file with the given text.
    void writeDictionary(const std::string& path, std::string text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Xor changes its argument in place and returns it, which is why text is taken by value:
        // the caller's string stays readable.
        writeFile(path, Utility::Xor(text));
    }
    std::string readDictionary(const std::string& path) {
        // Xor needs a named, changeable string, and applying it a second time restores the plain
        // text.
        std::string bytes = readFile(path);
        return Utility::Xor(bytes);
    }
    // Installs one common dictionary file for Japan and lists it in the index.
    void installCommon(const std::string& prefix, const std::string& text,
                       const std::string& country = "Japan") {
        writeDictionary(commonRoot() + "/" + country + "/." + prefix, text);
        // The index sits at the root, above the country folders, and lists file names with their
        // leading dot. A prefix counts as known only through this list, so writing the dictionary
        // file alone would not be enough.
        writeFile(commonRoot() + "/ReceiptDicNames", "." + prefix + "\n");
    }
    // Folds the outcome into one number: 0 for no error, the code itself for a dictionary error,
    // the negated code for any other HintsError. A broken file gives 16, a missing one -ENOENT.
    // Other exception types pass through and fail the test.
    static int dictionaryErrorCode(const std::function<void()>& f) {
        try {
            f();
        } catch (const HintsError& error) {
            return error.isDictionaryError() ? error.code() : -error.code();
        }
        return 0;
    }
};

// ---- record ----

TEST(HintsReceiptRecordTest, FreshFullAndCopied) {
    Receipt fresh;
    for (const auto& text : fresh.texts())
        EXPECT_EQ(text, "");
    // The constructor below takes seventeen values, but the date is not a text, so sixteen remain
    // here.
    EXPECT_EQ(fresh.texts().size(), 16u);
    EXPECT_EQ(fresh.ReceiptDate(), Utility::InitializeDate());

    Date date = sys_days(year(2024) / March / 5);
    // Each argument is a different word, so two swapped fields cannot go unnoticed.
    Receipt full("address", "amount", "cardNumber", "cardType", "category", "comments", "sign", "payment",
                 "phone", date, "sub", "tax", "taxCategory", "taxType", "vendor", "kana", "content");
    EXPECT_EQ(full.ReceiptAddress(), "address");
    // The order of texts() is not that of the constructor: vendor and kana come first here, while
    // the address, the first argument, is third from the end.
    EXPECT_EQ(full.texts(),
              (std::vector<std::string>{"vendor", "kana", "taxType", "taxCategory", "category", "sub",
                                        "amount", "tax", "payment", "cardType", "cardNumber", "comments",
                                        "sign", "address", "phone", "content"}));
    EXPECT_EQ(full.ReceiptDate(), date);

    auto copy = full.copy();
    EXPECT_EQ(copy->texts(), full.texts());
    EXPECT_EQ(copy->ReceiptDate(), date);
    // The copy must own its fields; if it shared them, this change would show in the original.
    copy->setVendor("changed");
    EXPECT_EQ(full.Vendor(), "vendor");
    EXPECT_EQ(full.field("ReceiptPhoneNumber"), "phone");
    // An unknown field name gives an empty text, not an error, so a misspelt name looks just like
    // an empty field.
    EXPECT_EQ(full.field("NoSuchField"), "");
}

// ---- dictionaries ----

TEST_F(HintsReceiptTest, ReadingTolerantAndBrokenFiles) {
    UserReceiptDictionary user;
    std::string path = userRoot() + "/Japan/.03123";
    struct Case {
        std::string text;
        int error; // 0: reads, 16: broken
        size_t records;
    };
    // A record has exactly four tab-separated columns, and blank lines are skipped. Columns may be
    // empty: "0312399\t\t\t" still counts as four. Three or five columns break the whole file, so
    // in the last case the good first line is lost too.
    const Case cases[] = {
        {"", 0, 0},
        {"\r\n\r\n\n", 0, 0},
        {"0312345\ta\tv\tk\r\n", 0, 1},
        {"0312345\ta\tv\tk\r\n\r\n0312399\t\t\t", 0, 2},
        {"0312345\ta\tv", 16, 0},
        {"0312345\ta\tv\tk\r\n0312399\ta\tv\tk\tx", 16, 0},
    };
    for (const auto& c : cases) {
        writeDictionary(path, c.text);
        // Declared anew for each case: when Read throws, the assignment never happens and the size
        // stays 0.
        Records records;
        EXPECT_EQ(dictionaryErrorCode([&] { records = user.Read(path); }), c.error) << c.text;
        EXPECT_EQ(records.size(), c.records) << c.text;
    }
    EXPECT_TRUE(logged("Broken User Dictionary. error:" + path));
    // Bytes that are not UTF-8 once unscrambled: no records, no error.
    writeDictionary(path, "0312345\t\xff\xfe\tv\tk");
    EXPECT_TRUE(user.Read(path).empty());
    // No file: no records.
    EXPECT_TRUE(user.Read(userRoot() + "/Japan/.09999").empty());
}

TEST_F(HintsReceiptTest, HistoryWithACommaInAContentIdReadsAsEmpty) {
    UserReceiptDictionary user;
    std::string path = user.GetReceiptDictionaryPathForContentID("Japan", "0312345");
    // Only the path has been asked for so far, yet the country folder is already there. The
    // five-digit folder below it is made by the next line.
    EXPECT_TRUE(std::filesystem::is_directory(userRoot() + "/Japan"));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, "a,1,0\r\nb,0,1");
    // A history line is a content id and two flags, separated by commas.
    EXPECT_EQ(user.ReadByContentID(path), (Records{{"a", "1", "0"}, {"b", "0", "1"}}));
    // The id "b,c" turns the second line into four fields. That one line discards the whole
    // history, the valid "a,1,0" included, but unlike Read for records this is logged and not
    // thrown.
    writeFile(path, "a,1,0\r\nb,c,0,1");
    EXPECT_TRUE(user.ReadByContentID(path).empty());
    EXPECT_TRUE(logged("unexpected error occurs when reading the user dictionary. message: Broken User "
                       "Dictionary.(" +
                       path + ")"));
}

TEST_F(HintsReceiptTest, KeysSharingFiveDigitsShareAFileAndOnlyWholeKeysMatch) {
    UserReceiptDictionary user;
    EXPECT_EQ(user.GetReceiptDictionaryPath("Japan", "0312345"), userRoot() + "/Japan/.03123");
    EXPECT_EQ(user.GetReceiptDictionaryPath("Japan", "0312399"), userRoot() + "/Japan/.03123");
    EXPECT_EQ(user.GetReceiptDictionaryPath("Japan", "0312445"), userRoot() + "/Japan/.03124");
    // The key only chooses the file; the list replaces all of its contents. A caller that wants to
    // keep the other numbers sharing the five digits must pass their records as well.
    user.Write("Japan", "0312345", {{"03123456", "a", "Longer", "k"}, {"0312345", "b", "Exact", "k2"}});
    // Records are joined by CRLF, with none after the last one.
    EXPECT_EQ(readDictionary(userRoot() + "/Japan/.03123"),
              "03123456\ta\tLonger\tk\r\n0312345\tb\tExact\tk2");
    auto found = user.Search("Japan", "0312345");
    // The first record's number, 03123456, begins with the key but is not equal to it, so the
    // match is the second record.
    EXPECT_EQ(found.index, 1);
    EXPECT_EQ(found.record, (std::vector<std::string>{"0312345", "b", "Exact", "k2"}));
    EXPECT_EQ(found.records.size(), 2u);
    // Six digits still lead to the file .03123, so its two records come back, but neither number
    // equals the key. Callers must look at the index, since a filled list does not mean a match.
    auto none = user.Search("Japan", "031234");
    EXPECT_EQ(none.index, -1);
    EXPECT_TRUE(none.record.empty());
    EXPECT_EQ(none.records.size(), 2u);
    // Writing an empty list leaves an empty file.
    user.Write("Japan", "0312345", {});
    // Read without unscrambling: the file has no bytes at all, and a later read takes it as no
    // records.
    EXPECT_EQ(readFile(userRoot() + "/Japan/.03123"), "");
}

TEST_F(HintsReceiptTest, AFailedWriteLeavesNoPartOfTheFile) {
    UserReceiptDictionary user;
    // A folder where the file would go: the replacement fails and its temporary file goes again.
    std::filesystem::create_directories(userRoot() + "/Japan/.03123/inside");
    try {
        user.Write("Japan", "0312345", {{"0312345", "a", "v", "k"}});
        ADD_FAILURE() << "no error";
    } catch (const HintsError& error) {
        EXPECT_TRUE(error.isFileSystemError());
    }
    // One failed write logs one line, although the error is also passed on to the caller.
    EXPECT_EQ(loggedCount("the error occurs when writing. message:"), 1u);
    // Everything left in the country folder is listed, so a forgotten temporary file would appear
    // as a second name whatever it is called.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(userRoot() + "/Japan"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{".03123"});
    // Learning reads the file first, and fails there.
    EXPECT_FALSE(
        Suggestion().UpdateReceiptMetaInfo(makeReceipt("0312345", "a"), makeReceipt("0312345", "b"), 7));
}

TEST(HintsReceiptDictionaryTest, CountriesAndPhoneKeys) {
    // Defined ids run from 1 to 15; these are the values just outside and a negative one. An
    // undefined id gives an empty name, so callers test the id before building a path from it.
    for (int32_t id : {0, 16, -1}) {
        EXPECT_EQ(ReceiptDictionary::GetCountryName(id), "") << id;
        EXPECT_FALSE(ReceiptDictionary::IsDefinedCountryId(id)) << id;
    }
    EXPECT_EQ(ReceiptDictionary::GetCountryName(1), "Australia");
    EXPECT_EQ(ReceiptDictionary::GetCountryName(7), "Japan");
    EXPECT_EQ(ReceiptDictionary::GetCountryName(15), "UnitedStates");
    // Five digits are the least allowed, as many as the file name of a dictionary takes from the
    // number.
    EXPECT_FALSE(ReceiptDictionary::IsValidPhoneNumber("1234"));
    EXPECT_TRUE(ReceiptDictionary::IsValidPhoneNumber("12345"));
    // Only ASCII digits stay. The full-width ５６ are dropped and not converted, so 03, 1234 and 78
    // are left, which makes 03123478.
    EXPECT_EQ(ReceiptDictionary::ConvertInvalidPhoneCharactersToEmpty("(03) 1234-５６78 ext"), "03123478");
    EXPECT_EQ(ReceiptDictionary::DBAList().size(), 59u);
}

TEST(HintsReceiptDictionaryTest, LegalFormDesignators) {
    struct Case {
        std::string recognised, learned;
        int32_t country;
        std::string expected;
    };
    // A designator passes from the recognised name to the learned one at the same end, provided
    // that exactly one is found, it stands at the start or the end, and the learned name has none.
    // Otherwise the learned name comes back unchanged. The first row under country 3 in place of
    // 7, Japan, gains nothing.
    const Case cases[] = {
        {"株式会社山田商店", "ヤマダ", 7, "株式会社ヤマダ"},
        {"山田商店(株)", "ヤマダ", 7, "ヤマダ(株)"},
        {"株式会社山田", "有限会社ヤマダ屋", 7, "有限会社ヤマダ屋"}, // the learned name has one already
        {"山田株式会社商店", "ヤマダ", 7, "ヤマダ"},                 // inside: ignored
        {"医療法人社団山田会", "ヤマダ", 7, "ヤマダ"},               // two designators at the start
        {"山田一般財団法人", "ヤマダ", 7, "ヤマダ"},                 // two at the end
        {"一般財団法人山田", "ヤマダ", 7, "一般財団法人ヤマダ"},
        {"一般財団法人", "ヤマダ", 7, "ヤマダ"}, // starts and ends with designators
        {"株式会社山田商店", "ヤマダ", 3, "ヤマダ"},
        {"", "ヤマダ", 7, "ヤマダ"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReceiptDictionary::GetVendorNameIncludedDba(c.recognised, c.learned, c.country), c.expected)
            << c.recognised;
}

TEST_F(HintsReceiptTest, CommonDictionaryListedAndUnlistedPrefixes) {
    installCommon("03123", "0312345\tTokyo\t山田商店\tヤマダショウテン");
    CommonReceiptDictionary common;
    EXPECT_EQ(common.ReceiptDicDirPath(), commonRoot());
    // Columns are number, address, vendor and kana, so index 2 is the vendor.
    EXPECT_EQ(common.Search("Japan", "0312345").record[2], "山田商店");
    // Not listed, no file: empty and the notice.
    EXPECT_TRUE(common.Search("Japan", "0999912").records.empty());
    EXPECT_TRUE(
        logged("The specified phoneNumber 'originally' does not be registered on common dictionaries"));
    // Listed but its file is gone: the read fails.
    std::filesystem::remove(commonRoot() + "/Japan/.03123");
    // The index still lists .03123, so the search goes on to open the file. The minus sign shows
    // that the file system's error arrives as it is, not as a dictionary error.
    EXPECT_EQ(dictionaryErrorCode([&] { common.Search("Japan", "0312345"); }), -ENOENT);
    // Exactly one line, from the missing file: the search for the unlisted number before it did
    // not count as a failure.
    EXPECT_EQ(loggedCount("unexpected error occurs when reading the common receipt dictionary. message:"),
              1u);
}

// ---- suggestion and learning ----

TEST_F(HintsReceiptTest, InputsThatEndAtOnce) {
    Suggestion s;
    // A null receipt is answered with a fresh, empty one, so the caller never gets null back here.
    auto empty = s.GetSuggestedReceiptInfo(nullptr, 7);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->texts(), Receipt().texts());
    EXPECT_EQ(empty->ReceiptDate(), Utility::InitializeDate());
    EXPECT_TRUE(logged("[End] Null Instance"));

    // The number is valid, so the country alone ends these calls.
    auto receipt = makeReceipt("03-1234-5678", "Shop");
    for (int32_t country : {0, 16}) {
        // Pointers are compared: a call that ends early hands back the caller's own object, not a
        // copy.
        EXPECT_EQ(s.GetSuggestedReceiptInfo(receipt, country), receipt);
        EXPECT_FALSE(s.UpdateReceiptMetaInfo(receipt, receipt, country));
    }
    EXPECT_TRUE(logged("[End] Specified countryId is undefined."));
    // Eight characters but only four digits: the length is checked after the punctuation is gone.
    auto shortPhone = makeReceipt("1-2-3--4", "Shop");
    EXPECT_EQ(s.GetSuggestedReceiptInfo(shortPhone, 7), shortPhone);
    EXPECT_FALSE(s.UpdateReceiptMetaInfo(shortPhone, shortPhone, 7));
    EXPECT_TRUE(logged("[End] Invalid phoneNumber"));
    EXPECT_FALSE(s.UpdateReceiptMetaInfo(nullptr, receipt, 7));
}

TEST_F(HintsReceiptTest, NoRecordGivesAnEqualNewReceipt) {
    auto receipt = makeReceipt("03-1234-5678", "Shop", "ショップ", "c1");
    auto result = Suggestion().GetSuggestedReceiptInfo(receipt, 7);
    // With a valid country and number the search runs, and even without a match the result is a
    // new object.
    ASSERT_NE(result, receipt);
    EXPECT_EQ(result->texts(), receipt->texts());
}

TEST_F(HintsReceiptTest, LearnedVendorIsSuggestedWithItsDesignatorAndHidesTheCommonDictionary) {
    installCommon("03123", "0312345678\tTokyo\t共通商店\tキョウツウ");
    Suggestion s;
    // Only the common dictionary knows the number yet.
    auto fromCommon = s.GetSuggestedReceiptInfo(makeReceipt("03-1234-5678", "株式会社キョウツ"), 7);
    // 株式会社 comes from the recognised name and 共通商店 from the dictionary; the misread rest of the
    // recognised name is dropped.
    EXPECT_EQ(fromCommon->Vendor(), "株式会社共通商店");
    EXPECT_EQ(fromCommon->VendorKana(), "キョウツウ");
    EXPECT_TRUE(logged("Use Common Dictionary"));

    auto before = makeReceipt("(03) 1234-5678", "Shop", "", "c1");
    // A tab would add a column and a line break would split the record, and either would make the
    // shared file unreadable. They are removed before writing, as the next check of the file
    // shows.
    auto after = makeReceipt("(03) 1234-5678", "山田\t商店\r\n", "ヤマダ", "c1");
    ASSERT_TRUE(s.UpdateReceiptMetaInfo(before, after, 7));
    EXPECT_EQ(readDictionary(userRoot() + "/Japan/.03123"), "0312345678\t1-1 Minato\t山田商店\tヤマダ");

    // Emptied so that the check for an absent line covers only the next call.
    logLines().clear();
    // A new content id, because c1 now has a history entry saying that its vendor was corrected,
    // and its own vendor would be kept.
    auto other = s.GetSuggestedReceiptInfo(makeReceipt("03-1234-5678", "株式会社ヤマタ", "", "c2"), 7);
    EXPECT_TRUE(logged("Use User Dictionary"));
    EXPECT_FALSE(logged("Search Common Dictionary."));
    EXPECT_EQ(other->Vendor(), "株式会社山田商店");
    EXPECT_EQ(other->VendorKana(), "ヤマダ");
    EXPECT_EQ(other->ReceiptAddress(), "1-1 Minato");
}

TEST_F(HintsReceiptTest, CommonDictionaryOnlyForJapan) {
    // The file is in place and listed under the right prefix, so only the country can keep its
    // record from being used.
    installCommon("61234", "6123456789\tSydney\tCommon Shop\t", "Australia");
    auto receipt = makeReceipt("61 2345 6789", "Recognised");
    auto result = Suggestion().GetSuggestedReceiptInfo(receipt, 1);
    ASSERT_NE(result, receipt);
    EXPECT_EQ(result->Vendor(), "Recognised");
    EXPECT_FALSE(logged("Search Common Dictionary."));
    EXPECT_TRUE(logged("Search User Dictionary."));
}

TEST_F(HintsReceiptTest, HistoryKeepsAUsersOwnCorrectionOfTheSameContent) {
    Suggestion s;
    // Content X: the vendor was corrected.
    ASSERT_TRUE(s.UpdateReceiptMetaInfo(makeReceipt("0312345678", "Shp", "カナ", "X"),
                                        makeReceipt("0312345678", "Shop", "カナ", "X"), 7));
    // The first flag stands for a corrected vendor, the second for a corrected kana. Here only the
    // vendor changed.
    EXPECT_EQ(readFile(userRoot() + "/Japan/03123/0312345678"), "X,1,0");
    // Another content teaches a new reading for the number.
    ASSERT_TRUE(s.UpdateReceiptMetaInfo(makeReceipt("0312345678", "Shop", "カナ", "Y"),
                                        makeReceipt("0312345678", "Shop Two", "ショップ", "Y"), 7));

    // For X the vendor flag is 1, so "Mine" stays; the kana flag is 0, so the latest learned kana
    // is filled in. Z has no history and takes both.
    auto x = s.GetSuggestedReceiptInfo(makeReceipt("0312345678", "Mine", "", "X"), 7);
    EXPECT_EQ(x->Vendor(), "Mine");
    EXPECT_EQ(x->VendorKana(), "ショップ");
    auto z = s.GetSuggestedReceiptInfo(makeReceipt("0312345678", "Mine", "", "Z"), 7);
    EXPECT_EQ(z->Vendor(), "Shop Two");
    EXPECT_EQ(z->VendorKana(), "ショップ");

    // Then only the reading of X: both flags stay 1; one record for the number, the latest, at the end.
    ASSERT_TRUE(s.UpdateReceiptMetaInfo(makeReceipt("0312345678", "Shop", "カナ", "X"),
                                        makeReceipt("0312345678", "Shop", "ショップX", "X"), 7));
    // The entry X,1,0 gained its kana flag and moved behind Y: flags are only added to, and the
    // latest correction stands last.
    EXPECT_EQ(readFile(userRoot() + "/Japan/03123/0312345678"), "Y,1,1\r\nX,1,1");
    // Another number in the same file .03123, placed after the first, so that the next correction
    // has something to move past.
    ASSERT_TRUE(s.UpdateReceiptMetaInfo(makeReceipt("0312399999", "A", "", "W"),
                                        makeReceipt("0312399999", "B", "", "W"), 7));
    ASSERT_TRUE(s.UpdateReceiptMetaInfo(makeReceipt("0312345678", "Shop", "", "X"),
                                        makeReceipt("0312345678", "Shop Last", "", "X"), 7));
    // The new record replaces the old one as a whole. The last correction had no kana, so the
    // earlier ショップX is gone and the column is empty.
    EXPECT_EQ(readDictionary(userRoot() + "/Japan/.03123"),
              "0312399999\t1-1 Minato\tB\t\r\n0312345678\t1-1 Minato\tShop Last\t");
}

TEST_F(HintsReceiptTest, ABrokenUserFileStopsSuggestionAndLearningForItsNumbers) {
    installCommon("03123", "0312345678\tTokyo\t共通商店\tキョウツウ");
    // Three columns make the file unreadable. The bad line belongs to 0312300000, but 0312345678
    // shares the file and is blocked with it.
    writeDictionary(userRoot() + "/Japan/.03123", "0312300000\tonly\tthree");
    Suggestion s;
    for (const char* phone : {"0312345678", "0312300000"}) {
        auto receipt = makeReceipt(phone, "Shop", "", "c");
        // The common dictionary has a good record for the first number, but a failed read of the
        // user file ends the call; it is not treated as "not found".
        EXPECT_EQ(s.GetSuggestedReceiptInfo(receipt, 7), receipt) << phone;
        EXPECT_FALSE(s.UpdateReceiptMetaInfo(receipt, makeReceipt(phone, "Other", "", "c"), 7)) << phone;
    }
    // Learning must not replace a file it could not read, or the records of the other numbers
    // would be lost.
    EXPECT_EQ(readDictionary(userRoot() + "/Japan/.03123"), "0312300000\tonly\tthree");
}

TEST_F(HintsReceiptTest, AContentIdThatWouldBreakTheHistoryIsNotWritten) {
    Suggestion s;
    ASSERT_TRUE(s.UpdateReceiptMetaInfo(makeReceipt("0312345678", "A", "", "good"),
                                        makeReceipt("0312345678", "B", "", "good"), 7));
    // The comma would add a field and the line break would cut the entry in two, and either would
    // make the history of this number read as empty. Only the history entry is left out, so the
    // call still reports success.
    for (const char* id : {"bad,id", "bad\nid"})
        EXPECT_TRUE(s.UpdateReceiptMetaInfo(makeReceipt("0312345678", "B", "", id),
                                            makeReceipt("0312345678", "C", "", id), 7));
    EXPECT_EQ(readFile(userRoot() + "/Japan/03123/0312345678"), "good,1,0");
    // The record itself is learned.
    EXPECT_EQ(s.GetSuggestedReceiptInfo(makeReceipt("0312345678", "x", "", "other"), 7)->Vendor(), "C");
}

TEST_F(HintsReceiptTest, AHistoryFolderThatCannotBeMadeIsLoggedAndSuggestionGoesOn) {
    // Written directly and not learned, so there is a record but no history yet.
    UserReceiptDictionary().Write("Japan", "0312345678", {{"0312345678", "", "Shop", "ショップ"}});
    // A file where the Japan folder's five-digit history folder would go.
    writeFile(userRoot() + "/Japan/03123", "");
    Suggestion s;
    auto result = s.GetSuggestedReceiptInfo(makeReceipt("0312345678", "x", "", "c"), 7);
    EXPECT_EQ(result->Vendor(), "Shop");
    // The record is what decides the result; a history that cannot be kept does not turn learning
    // into a failure.
    EXPECT_TRUE(s.UpdateReceiptMetaInfo(makeReceipt("0312345678", "x", "", "c"),
                                        makeReceipt("0312345678", "y", "", "c"), 7));
    EXPECT_TRUE(logged("Unknow Error."));
}

} // namespace
} // namespace crh::test
