// Business cards: the records, the card database, search and learning through the entry class.
#include "CardReceiptHints/CardDictionary.h"

#include "HintsFixture.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace crh::test {
namespace {

using Card = std::shared_ptr<BusinessCard>;

// Filled by position throughout the tests, so the order of the members matters. A plain string
// cannot be absent; tests that need an absent value set it on the card itself.
struct Fields {
    std::string content, zip, company, kana, address, website, email;
};

// An empty string here becomes a present but empty text. The fields not named keep the defaults of
// a new card.
Card makeCard(const Fields& f) {
    auto card = std::make_shared<BusinessCard>();
    card->ContentID = f.content;
    card->ZipCode = f.zip;
    card->Company = f.company;
    card->CompanyKana = f.kana;
    card->CardAddress = f.address;
    card->Website = f.website;
    card->Email = f.email;
    return card;
}

// Each helper call constructs its own Suggestion and so replaces the shared components. What one
// call learns therefore reaches the next through the database file and not through memory.
class HintsCardTest : public HintsTest {
protected:
    // Learns `after` as the correction of `before` (same content id).
    bool learn(const Fields& before, const Fields& after) {
        return Suggestion().AddCardModifiedInfo(makeCard(before), makeCard(after));
    }
    Card suggest(const Card& card) { return Suggestion().GetSuggestedCardInfo(card); }
    // Returns what the command prints. If the pipe cannot be opened the result is empty, so the
    // comparison fails instead of the test crashing. The schema test needs the sqlite3 command
    // line tool.
    static std::string run(const std::string& command) {
        std::string out;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        if (pipe) ::pclose(pipe);
        return out;
    }
};

// ---- records ----

TEST(HintsCardRecordsTest, NewCardHasEighteenEmptyTextsAndTheNoDateValue) {
    BusinessCard card;
    // Lists the text fields by address so that one loop can check that they are present and empty,
    // which differs from absent.
    const OptText* texts[] = {&card.ContentID,       &card.CountryName, &card.FirstName,
                              &card.FirstNameKana,   &card.FamilyName,  &card.FamilyNameKana,
                              &card.Company,         &card.CompanyKana, &card.Department,
                              &card.JobTitle,        &card.ZipCode,     &card.CardAddress,
                              &card.CardPhoneNumber, &card.MobilePhone, &card.FAXNumber,
                              &card.Email,           &card.Website,     &card.Memo};
    for (const OptText* text : texts)
        EXPECT_EQ(*text, std::optional<std::string>(""));
    EXPECT_EQ(card.BusinessCardDate, Utility::InitializeDate());
}

// The split is at the first "@", which stays with the local part, so "a@b@c" gives "a@" and "b@c".
// Because of that, combining is plain joining, and an absent or empty domain leaves the local part
// as it is.
TEST(HintsCardRecordsTest, SplitAndCombineEmail) {
    struct Case {
        std::string email, local, domain;
    };
    const Case cases[] = {
        {"taro@example.jp", "taro@", "example.jp"},
        {"no-at-sign", "no-at-sign", ""},
        {"ends-with@", "ends-with@", ""},
        {"a@b@c", "a@", "b@c"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardInfo::SplitEmail(c.email), (std::vector<std::string>{c.local, c.domain})) << c.email;
    EXPECT_EQ(CardInfo::CombineEmail("taro@", std::string("")), "taro@");
    EXPECT_EQ(CardInfo::CombineEmail("taro@", std::nullopt), "taro@");
    EXPECT_EQ(CardInfo::CombineEmail("taro@", std::string("x.jp")), "taro@x.jp");
}

// Tabs and line breaks are removed but spaces stay, so "1-2\n Chiyoda" becomes "1-2 Chiyoda". An
// absent field becomes an empty one. The content id keeps its characters, because it identifies
// the card.
TEST(HintsCardRecordsTest, CardInfoCleansTheSixFieldsButNotTheContentId) {
    BusinessCard card;
    card.ContentID = "id\t1\n";
    card.ZipCode = "100\r\n-0001";
    card.Company = "Ac\tme";
    card.CompanyKana = std::nullopt;
    card.CardAddress = "1-2\n Chiyoda";
    card.Website = "\twww.example.jp\r";
    card.Email = "ta\nro@exa\tmple.jp";
    CardInfo info(card);
    EXPECT_EQ(info.ContentId, std::optional<std::string>("id\t1\n"));
    EXPECT_EQ(info.ZipCode, "100-0001");
    EXPECT_EQ(info.Company, "Acme");
    EXPECT_EQ(info.CompanyKana, "");
    EXPECT_EQ(info.Address, "1-2 Chiyoda");
    EXPECT_EQ(info.Website, "www.example.jp");
    EXPECT_EQ(info.EmailLocal, "taro@");
    EXPECT_EQ(info.EmailDomain, "example.jp");
    // CardInfo knows this value as "Address", so the name used by BusinessCard finds nothing;
    // unknown names give an empty text.
    EXPECT_EQ(info.GetProperty("CardAddress"), "");
    EXPECT_EQ(info.GetProperty("Memo"), "");
    EXPECT_EQ(info.GetProperty("EmailDomain"), "example.jp");
}

// ZipCode and Memo are not settable by name and keep their values, while "Address" writes
// CardAddress. GetSuggestedCardInfo depends on this to leave the other fields of a card alone.
TEST(HintsCardRecordsTest, SetPropertyAndCopy) {
    BusinessCard card;
    card.Memo = std::nullopt;
    card.ZipCode = "1";
    card.SetProperty("ZipCode", std::string("2"));
    card.SetProperty("Memo", std::string("m"));
    card.SetProperty("Address", std::string("addr"));
    EXPECT_EQ(card.ZipCode, std::optional<std::string>("1"));
    EXPECT_EQ(card.Memo, std::nullopt);
    EXPECT_EQ(card.CardAddress, std::optional<std::string>("addr"));
    // A copy keeps absent values absent and has its own strings, so changing it does not reach the
    // source.
    BusinessCard copy = card;
    EXPECT_EQ(copy.Memo, std::nullopt);
    copy.CardAddress = "other";
    EXPECT_EQ(card.CardAddress, std::optional<std::string>("addr"));
}

// ---- database ----

TEST_F(HintsCardTest, FirstOpenCreatesTheSchema) {
    // Opening creates the file and the tables. The connection is closed again before another
    // process reads the schema.
    CardDicAccess access;
    ASSERT_TRUE(access.DBOpen());
    access.DBClose();
    ASSERT_TRUE(std::filesystem::is_regular_file(cardDbPath()));
    // Compares the exact text, spacing and table order included, so a change to a CREATE statement
    // must be repeated here. SQLite adds sqlite_sequence itself because of AUTOINCREMENT.
    EXPECT_EQ(
        run("sqlite3 '" + cardDbPath() + "' .schema"),
        "CREATE TABLE Company( Id INTEGER PRIMARY KEY AUTOINCREMENT, Value TEXT NOT NULL, NormalizedValue "
        "TEXT NOT NULL);\n"
        "CREATE TABLE sqlite_sequence(name,seq);\n"
        "CREATE TABLE CompanyKana( Id INTEGER PRIMARY KEY AUTOINCREMENT, Value TEXT NOT NULL, "
        "NormalizedValue TEXT NOT NULL);\n"
        "CREATE TABLE Address( Id INTEGER PRIMARY KEY AUTOINCREMENT, Value TEXT NOT NULL, NormalizedValue "
        "TEXT NOT NULL);\n"
        "CREATE TABLE Website( Id INTEGER PRIMARY KEY AUTOINCREMENT, Value TEXT NOT NULL, NormalizedValue "
        "TEXT NOT NULL);\n"
        "CREATE TABLE EmailDomain( Id INTEGER PRIMARY KEY AUTOINCREMENT, Value TEXT NOT NULL, "
        "NormalizedValue TEXT NOT NULL);\n"
        "CREATE TABLE ModifiedCardInfo( ContentId TEXT PRIMARY KEY, ZipCode TEXT, CompanyId INTEGER NOT "
        "NULL, CompanyKanaId INTEGER NOT NULL, AddressId INTEGER NOT NULL, WebsiteId INTEGER NOT NULL, "
        "EmailDomainId INTEGER NOT NULL, CompanyModifiedCount INTEGER NOT NULL DEFAULT 0, "
        "AddressModifiedCount INTEGER NOT NULL DEFAULT 0, WebsiteModifiedCount INTEGER NOT NULL DEFAULT 0, "
        "EmailDomainModifiedCount INTEGER NOT NULL DEFAULT 0, SuggestCount INTEGER NOT NULL DEFAULT 0, "
        "RegisterDate DATETIME NOT NULL DEFAULT (datetime('now', 'localtime')), LastUpdateDate DATETIME NOT "
        "NULL DEFAULT (datetime('now', 'localtime')), LastSuggestDate DATETIME, FOREIGN KEY(CompanyId) "
        "REFERENCES Company(Id), FOREIGN KEY(AddressId) REFERENCES Address(Id), FOREIGN KEY(WebsiteId) "
        "REFERENCES Website(Id), FOREIGN KEY(EmailDomainId) REFERENCES EmailDomain(Id), FOREIGN "
        "KEY(CompanyKanaId) REFERENCES CompanyKana(Id));\n"
        "CREATE TABLE ModifiedCompany( BeforeId INTEGER NOT NULL, AfterId INTEGER NOT NULL, Distance REAL "
        "NOT NULL, ModifiedCount NOT NULL DEFAULT 0, PRIMARY KEY(BeforeId, AfterId), FOREIGN KEY(BeforeId) "
        "REFERENCES Company(Id), FOREIGN KEY(AfterId) REFERENCES Company(Id));\n"
        "CREATE TABLE ModifiedAddress( BeforeId INTEGER NOT NULL, AfterId INTEGER NOT NULL, Distance REAL "
        "NOT NULL, ModifiedCount NOT NULL DEFAULT 0, PRIMARY KEY(BeforeId, AfterId), FOREIGN KEY(BeforeId) "
        "REFERENCES Address(Id), FOREIGN KEY(AfterId) REFERENCES Address(Id));\n"
        "CREATE TABLE ModifiedWebsite( BeforeId INTEGER NOT NULL, AfterId INTEGER NOT NULL, Distance REAL "
        "NOT NULL, ModifiedCount NOT NULL DEFAULT 0, PRIMARY KEY(BeforeId, AfterId), FOREIGN KEY(BeforeId) "
        "REFERENCES Website(Id), FOREIGN KEY(AfterId) REFERENCES Website(Id));\n"
        "CREATE TABLE ModifiedEmailDomain( BeforeId INTEGER NOT NULL, AfterId INTEGER NOT NULL, Distance "
        "REAL NOT NULL, ModifiedCount NOT NULL DEFAULT 0, PRIMARY KEY(BeforeId, AfterId), FOREIGN "
        "KEY(BeforeId) REFERENCES EmailDomain(Id), FOREIGN KEY(AfterId) REFERENCES EmailDomain(Id));\n"
        "CREATE TABLE Config( Key TEXT PRIMARY KEY, Value TEXT NOT NULL);\n");
    // The Db helper gives a row as its columns joined with "|".
    EXPECT_EQ(Db(cardDbPath()).rows("SELECT Key, Value FROM Config"),
              std::vector<std::string>{"Version|1.0.0"});
}

TEST_F(HintsCardTest, SecondOpenLeavesTheFileAlone) {
    CardDicAccess access;
    ASSERT_TRUE(access.DBOpen());
    // With the connection open, a second open answers at once: the removed file is not made again.
    std::filesystem::remove(cardDbPath());
    EXPECT_TRUE(access.DBOpen());
    EXPECT_FALSE(std::filesystem::exists(cardDbPath()));
    access.DBClose();
}

// A file with another version is completed with the tables it lacks, but its version row is not
// overwritten. Opening then succeeds while IsAvailableDB still answers false.
TEST_F(HintsCardTest, AnotherVersionGetsTheSchemaAndKeepsItsVersion) {
    // sqlite3_open makes a file but no folders, so the folder has to be there first.
    std::filesystem::create_directories(learningDir() + "/CardDic");
    {
        sqlite3* db = nullptr;
        sqlite3_open(cardDbPath().c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE Config(Key TEXT PRIMARY KEY, Value TEXT NOT NULL);"
                     "INSERT INTO Config VALUES('Version', '0.9.0');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    CardDicAccess access;
    ASSERT_TRUE(access.DBOpen());
    EXPECT_FALSE(access.IsAvailableDB());
    access.DBClose();
    Db db(cardDbPath());
    EXPECT_EQ(db.one("SELECT Value FROM Config WHERE Key = 'Version'"), "0.9.0");
    // Eleven tables: five for values, four for corrections, ModifiedCardInfo and Config.
    EXPECT_EQ(db.one("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"),
              "11");
}

// The distance is the number of edits divided by the longer length. "book" to "back" is 2 of 4,
// and "ab" to "ba" is 2 of 2 because a swap counts as two edits. "日本" to "日木" is 1 of 2, which
// shows that characters are counted and not bytes. Two empty texts give 0 without a division by
// zero.
TEST(HintsCardDistanceTest, DistancesAndNormalisation) {
    struct Case {
        std::string a, b;
        double distance;
    };
    const Case cases[] = {
        {"", "", 0.0},     {"abc", "", 1.0},      {"", "abc", 1.0},      {"book", "back", 0.5},
        {"ab", "ba", 1.0}, {"abc", "abcd", 0.25}, {"abcd", "abc", 0.25}, {"日本", "日木", 0.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CardDicAccess::CalculateLevenshteinDistance(c.a, c.b), c.distance)
            << c.a << "/" << c.b;
    // Full-width A, a space, full-width B, an ideographic space and full-width 1.
    EXPECT_EQ(CardDicAccess::NormalizeItemValue("\uFF21 \uFF22\u3000\uFF11"), "AB1");
    // Half-width katakana become full-width; a tab stays.
    EXPECT_EQ(CardDicAccess::NormalizeItemValue("\uFF76\uFF85\t"), "カナ\t");
    // The allowed distance shrinks as values get longer: a third at length 3, about 0.273 at 4 and
    // a tenth at 100. SimilarityOfShortValues relies on the first two.
    EXPECT_NEAR(CardCardReceiptHints::SimilarityThreshold(3), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(CardCardReceiptHints::SimilarityThreshold(4), 0.273196, 1e-6);
    EXPECT_NEAR(CardCardReceiptHints::SimilarityThreshold(100), 0.1, 1e-12);
}

TEST_F(HintsCardTest, BlankAndRejectedStatements) {
    CardDicAccess access;
    ASSERT_TRUE(access.DBOpen());
    // A blank statement, here a space and an ideographic space, is answered with an empty row
    // list, unlike a rejected one, which gives no list.
    auto rows = access.ExecuteReader({" \u3000", {}});
    ASSERT_TRUE(rows.has_value());
    EXPECT_TRUE(rows->empty());
    EXPECT_TRUE(logged("SQL isBlank."));
    // Cleared so that the count below sees just the lines of the failing statement.
    logLines().clear();
    EXPECT_FALSE(access.ExecuteNonQueryRetry({"INSERT INTO NoSuchTable VALUES (1)", {}}));
    // Code 1 is SQLITE_ERROR. The count checks that the failure is logged a single time.
    EXPECT_EQ(loggedCount("ExecuteNonQueryRetry error! error code:[1]"), 1u);
    EXPECT_EQ(access.ExecuteReader({"SELECT * FROM NoSuchTable", {}}), std::nullopt);
    access.DBClose();
}

// ---- learning ----

const Fields kBefore{"c1",          "100-0001",         "Acme Inc",         "アクメ",
                     "1-2 Chiyoda", "www.acme.example", "taro@acme.example"};

// A pair can be learned when both cards have the same, non-empty content id and differ in a
// learned field. Each case here breaks one of these conditions.
TEST_F(HintsCardTest, UnlearnablePairsWriteNothing) {
    Fields otherId = kBefore;
    otherId.content = "c2";
    otherId.company = "Acme Corp";
    Fields noId = kBefore;
    noId.content = "";
    Fields noIdAfter = noId;
    noIdAfter.company = "Acme Corp";
    // The local part of an e-mail is personal to a card and is not learned; the domain is the same
    // on both sides, so nothing has changed.
    Fields onlyLocal = kBefore;
    onlyLocal.email = "hanako@acme.example";
    EXPECT_FALSE(learn(kBefore, otherId));
    EXPECT_FALSE(learn(noId, noIdAfter));
    EXPECT_FALSE(learn(kBefore, onlyLocal));
    auto namesOnly = makeCard(kBefore);
    auto namesAfter = makeCard(kBefore);
    // Name, memo and phone number are not among the fields CardInfo takes over, so the two cards
    // look equal to the learner.
    namesAfter->FamilyName = "Yamada";
    namesAfter->Memo = "memo";
    namesAfter->CardPhoneNumber = "03-0000-0000";
    EXPECT_FALSE(Suggestion().AddCardModifiedInfo(namesOnly, namesAfter));
    EXPECT_FALSE(Suggestion().AddCardModifiedInfo(nullptr, namesAfter));
    EXPECT_TRUE(logged("[End] CardBefore or CardAfter is null instance"));
    // The pairs are turned down before the database is opened, so not even an empty file appears.
    EXPECT_FALSE(std::filesystem::exists(cardDbPath()));
}

// Two fields change in one correction, so two correction tables get a row and the other two stay
// empty.
TEST_F(HintsCardTest, FirstCorrectionOfCompanyAndWebsite) {
    Fields after = kBefore;
    after.company = "Acme Incorporated";
    after.website = "acme.example";
    ASSERT_TRUE(learn(kBefore, after));
    EXPECT_TRUE(logged("[End] AddCardModifiedInfo"));
    Db db(cardDbPath());
    // The rows hold ids, and the joins turn them back into text to check the direction from wrong
    // to right value.
    EXPECT_EQ(
        db.one("SELECT b.Value, a.Value, m.ModifiedCount FROM ModifiedCompany m JOIN Company b ON b.Id = "
               "m.BeforeId JOIN Company a ON a.Id = m.AfterId"),
        "Acme Inc|Acme Incorporated|1");
    EXPECT_EQ(db.one("SELECT count(*), max(ModifiedCount) FROM ModifiedWebsite"), "1|1");
    EXPECT_EQ(db.one("SELECT count(*) FROM ModifiedAddress"), "0");
    EXPECT_EQ(db.one("SELECT count(*) FROM ModifiedEmailDomain"), "0");
    // Read in order: zip code, corrected company, the counts 1, 0, 1, 0 for company, address,
    // website and domain, no suggestion so far, and 1 because LastSuggestDate is still null.
    EXPECT_EQ(
        db.one(
            "SELECT c.ZipCode, co.Value, CompanyModifiedCount, AddressModifiedCount, WebsiteModifiedCount, "
            "EmailDomainModifiedCount, SuggestCount, LastSuggestDate IS NULL FROM ModifiedCardInfo c JOIN "
            "Company co ON co.Id = c.CompanyId WHERE ContentId = 'c1'"),
        "100-0001|Acme Incorporated|1|0|1|0|0|1");
}

// The schema has no correction table or count for the reading or the zip code. The pairs are
// accepted all the same, and the second one updates the row of the same content id, so one row
// holds both new values.
TEST_F(HintsCardTest, ReadingOrZipCodeAloneIsLearnedWithoutCounts) {
    Fields reading = kBefore;
    reading.kana = "アクメシャ";
    ASSERT_TRUE(learn(kBefore, reading));
    Fields zip = reading;
    // Starts from the corrected reading, so that the zip code is the one difference in this pair.
    zip.zip = "100-0002";
    ASSERT_TRUE(learn(reading, zip));
    Db db(cardDbPath());
    EXPECT_EQ(db.one("SELECT count(*) FROM ModifiedCompany"), "0");
    EXPECT_EQ(
        db.one(
            "SELECT c.ZipCode, k.Value, CompanyModifiedCount + AddressModifiedCount + WebsiteModifiedCount "
            "+ EmailDomainModifiedCount FROM ModifiedCardInfo c JOIN CompanyKana k ON k.Id = "
            "c.CompanyKanaId"),
        "100-0002|アクメシャ|0");
}

// Equal values share one row, so three cards leave two companies and a single correction counted
// three times. ModifiedCardInfo is keyed by content id and has three rows.
TEST_F(HintsCardTest, SameCorrectionOnThreeCardsCountsThree) {
    for (const char* id : {"a", "b", "c"}) {
        Fields before = kBefore, after = kBefore;
        before.content = after.content = id;
        after.company = "Acme Incorporated";
        ASSERT_TRUE(learn(before, after));
    }
    Db db(cardDbPath());
    EXPECT_EQ(db.rows("SELECT ModifiedCount FROM ModifiedCompany"), std::vector<std::string>{"3"});
    EXPECT_EQ(db.one("SELECT count(*) FROM Company"), "2");
    EXPECT_EQ(db.one("SELECT count(*) FROM ModifiedCardInfo"), "3");
}

TEST_F(HintsCardTest, DistancesOfLearnedCorrections) {
    // An empty value is stored as a row of its own, and filling it is a distance of 1 because the
    // whole text is new.
    Fields fromEmpty = kBefore;
    fromEmpty.address = "";
    Fields filled = kBefore;
    ASSERT_TRUE(learn(fromEmpty, filled));
    Fields spaced = kBefore;
    // The second space disappears in normalisation, so both names become "AcmeInc" and the
    // distance is 0. They still take two rows, because the values as written differ.
    spaced.company = "Acme  Inc";
    ASSERT_TRUE(learn(filled, spaced));
    Db db(cardDbPath());
    EXPECT_EQ(db.one("SELECT count(*) FROM Address WHERE Value = ''"), "1");
    EXPECT_EQ(db.one("SELECT Distance FROM ModifiedAddress"), "1.0");
    EXPECT_EQ(db.one("SELECT Distance FROM ModifiedCompany"), "0.0");
    EXPECT_EQ(db.one("SELECT count(*) FROM Company WHERE NormalizedValue = 'AcmeInc'"), "2");
}

// The table is dropped after the schema was made, so the correction fails partway. The empty
// tables show that its other inserts are undone as well.
TEST_F(HintsCardTest, AFailedStatementRollsTheCorrectionBack) {
    Fields after = kBefore;
    after.website = "acme.example";
    CardDicAccess access;
    ASSERT_TRUE(access.DBOpen());
    access.DBClose();
    Db(cardDbPath()).exec("DROP TABLE ModifiedWebsite");
    EXPECT_FALSE(learn(kBefore, after));
    Db db(cardDbPath());
    EXPECT_EQ(db.one("SELECT count(*) FROM Company"), "0");
    EXPECT_EQ(db.one("SELECT count(*) FROM ModifiedCardInfo"), "0");
}

// A plain file stands where the database folder should be, so neither the folder nor the database
// can be made.
TEST_F(HintsCardTest, ADatabaseThatCannotBeOpenedLearnsNothing) {
    std::filesystem::create_directories(learningDir());
    writeFile(learningDir() + "/CardDic", "not a folder");
    Fields after = kBefore;
    after.company = "Acme Incorporated";
    EXPECT_FALSE(learn(kBefore, after));
    EXPECT_TRUE(logged("Open Database failed.[" + cardDbPath() + "]"));
}

// ---- search ----

class HintsCardSearchTest : public HintsCardTest {
protected:
    // A corrected card of zip 100-0001 whose values are `after`.
    void learnEntry(const std::string& id, Fields after, const std::string& lastUpdate = {}) {
        // Before and after differ in the company alone, which makes the pair learnable and leaves
        // the remaining values as the entry to be found.
        Fields before = after;
        before.content = after.content = id;
        before.company = "Before " + id;
        // An ASSERT in a helper returns from the helper and not from the test that called it.
        ASSERT_TRUE(learn(before, after));
        // The database stamps rows with whole seconds, so entries learned in one test could tie.
        // Tests that depend on which is newer set the date themselves.
        if (!lastUpdate.empty())
            Db(cardDbPath())
                .exec("UPDATE ModifiedCardInfo SET LastUpdateDate = '" + lastUpdate +
                      "' WHERE ContentId = '" + id + "'");
    }
    // The content id is left empty for learnEntry to fill in. The local part "x" differs from the
    // one in query(), so a test can see whose local part ends up in the result.
    static Fields entry(std::string company) {
        return {"",
                "100-0001",
                std::move(company),
                "アクメ",
                "1-2 Chiyoda",
                "www.acme.example",
                "x@acme.example"};
    }
    // Uses a content id that was not learned and an empty reading, so that a suggested reading
    // shows up in the result.
    static Fields query(std::string company) {
        return {"new",         "100-0001",         std::move(company), "",
                "1-2 Chiyoda", "www.acme.example", "taro@acme.example"};
    }
};

// A search needs a zip code and more than two filled fields among company, address, website and
// e-mail. The second card has two left. Both come back as the same object, and the database folder
// is not created.
TEST_F(HintsCardSearchTest, CardsThatAreNotSearchedNeverOpenTheDatabase) {
    Fields noZip = query("Acme");
    noZip.zip = "";
    Fields twoFields = query("Acme");
    twoFields.website = "";
    twoFields.email = "";
    for (const Fields& f : {noZip, twoFields}) {
        auto card = makeCard(f);
        EXPECT_EQ(suggest(card), card);
    }
    EXPECT_FALSE(std::filesystem::exists(learningDir() + "/CardDic"));
}

// "Acme" is contained in both company names, so both entries agree and the later date decides.
TEST_F(HintsCardSearchTest, NewestAgreeingEntryWinsAndIsCounted) {
    learnEntry("old", entry("Acme Holdings"), "2020-01-01 00:00:00");
    learnEntry("new1", entry("Acme Group"), "2021-01-01 00:00:00");
    auto card = makeCard(query("Acme"));
    card->FirstName = "Taro";
    card->CardPhoneNumber = "03-1111-2222";
    // Left absent on purpose, to check that the copied result does not turn it into an empty text.
    card->Memo = std::nullopt;
    auto result = suggest(card);
    ASSERT_NE(result, card);
    EXPECT_EQ(result->Company, std::optional<std::string>("Acme Group"));
    EXPECT_EQ(result->CompanyKana, std::optional<std::string>("アクメ"));
    EXPECT_EQ(result->Email, std::optional<std::string>("taro@acme.example"));
    EXPECT_EQ(result->FirstName, std::optional<std::string>("Taro"));
    EXPECT_EQ(result->CardPhoneNumber, std::optional<std::string>("03-1111-2222"));
    EXPECT_EQ(result->Memo, std::nullopt);
    EXPECT_EQ(result->ZipCode, std::optional<std::string>("100-0001"));
    EXPECT_EQ(result->ContentID, std::optional<std::string>("new"));
    Db db(cardDbPath());
    // The winner alone gets a suggestion count and date; an entry that merely agreed is not
    // touched.
    EXPECT_EQ(
        db.rows("SELECT ContentId, SuggestCount, LastSuggestDate IS NOT NULL FROM ModifiedCardInfo ORDER BY "
                "ContentId"),
        (std::vector<std::string>{"new1|1|1", "old|0|0"}));
}

// The newer entry has the same company, address and website pattern but another domain, so the
// search passes over it and goes on to the older one.
TEST_F(HintsCardSearchTest, AnEntryDisagreeingOnTheDomainIsSkipped) {
    learnEntry("older", entry("Acme Holdings"), "2020-01-01 00:00:00");
    Fields otherDomain = entry("Acme Group");
    otherDomain.email = "x@other-domain.example";
    learnEntry("newer", otherDomain, "2021-01-01 00:00:00");
    auto result = suggest(makeCard(query("Acme")));
    EXPECT_EQ(result->Company, std::optional<std::string>("Acme Holdings"));
}

// The entry would agree in its values, but it was learned from this very content id, so the card
// comes back as the same object.
TEST_F(HintsCardSearchTest, ALearnedContentGetsNothing) {
    learnEntry("known", entry("Acme Group"));
    Fields q = query("Acme");
    q.content = "known";
    auto card = makeCard(q);
    EXPECT_EQ(suggest(card), card);
}

TEST_F(HintsCardSearchTest, SimilarityOfShortValues) {
    // The two entries differ in the company alone, so that value decides each case. "abcd" is
    // newer and therefore wins where both would agree, as with "ab".
    learnEntry("three", entry("abc"), "2020-01-01 00:00:00");
    learnEntry("four", entry("abcd"), "2021-01-01 00:00:00");
    struct Case {
        std::string company;
        std::optional<std::string> suggested; // absent: nothing suggested
    };
    const Case cases[] = {
        {"abx", std::nullopt},    // one of three units differs: distance 1/3 is not below the threshold
        {"abcx", "abcd"},         // one of four: 0.25 < 0.273196
        {"ab", "abcd"},           // contained in the entry's value
        {"xabcdx", std::nullopt}, // the entry's value inside the recognised one only counts by distance
    };
    for (const auto& c : cases) {
        auto card = makeCard(query(c.company));
        auto result = suggest(card);
        // The same pointer means that nothing was suggested; comparing values alone would not show
        // that.
        if (!c.suggested)
            EXPECT_EQ(result, card) << c.company;
        else
            EXPECT_EQ(result->Company, c.suggested) << c.company;
    }
}

TEST_F(HintsCardSearchTest, EmptyWebsiteAgreesAndReadingFollowsOnlyTheEntrysCompany) {
    learnEntry("e", entry("Acme Group"));
    // Three filled fields are left, which is still enough to search. The empty website does not
    // count against the entry, and it stays empty in the result.
    Fields noWebsite = query("Acme");
    noWebsite.website = "";
    auto result = suggest(makeCard(noWebsite));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Website, std::optional<std::string>(""));
    EXPECT_EQ(result->Company, std::optional<std::string>("Acme Group"));

    // The card's own (empty) company is kept, and so is its reading.
    Fields noCompany = query("");
    noCompany.kana = "ジブン";
    // The reading is taken from the entry together with its company. Here the company is not
    // taken, so the card's own reading must not be replaced by one that belongs to another name.
    result = suggest(makeCard(noCompany));
    EXPECT_EQ(result->Company, std::optional<std::string>(""));
    EXPECT_EQ(result->CompanyKana, std::optional<std::string>("ジブン"));
    EXPECT_EQ(result->CardAddress, std::optional<std::string>("1-2 Chiyoda"));

    // An e-mail without "@" is kept as it is.
    Fields noAt = query("Acme");
    // Without "@" the whole text is the local part, so there is no domain to replace.
    noAt.email = "taro";
    EXPECT_EQ(suggest(makeCard(noAt))->Email, std::optional<std::string>("taro"));
}

// Each step is learned on three cards. The newest entries say Xray Systems, which is nothing like
// Bravo Trading, so a match has to be found by following the corrections back from Xray to Delta
// to Bravo.
TEST_F(HintsCardSearchTest, RepeatedCorrectionsChainBackwards) {
    auto correct = [&](const std::string& id, const std::string& from, const std::string& to,
                       const std::string& date) {
        // Both sides come from entry(), so they agree in everything but the company.
        Fields before = entry(from), after = entry(to);
        before.content = after.content = id;
        ASSERT_TRUE(learn(before, after));
        Db(cardDbPath())
            .exec("UPDATE ModifiedCardInfo SET LastUpdateDate = '" + date + "' WHERE ContentId = '" + id +
                  "'");
    };
    for (int i = 0; i < 3; ++i) {
        correct("bd" + std::to_string(i), "Bravo Trading", "Delta Works", "2020-01-01 00:00:00");
        correct("dx" + std::to_string(i), "Delta Works", "Xray Systems", "2021-01-01 00:00:00");
    }
    auto result = suggest(makeCard(query("Bravo Trading")));
    // A direct match would give Delta Works, the correction of Bravo Trading; the later name shows
    // that two steps were followed.
    EXPECT_EQ(result->Company, std::optional<std::string>("Xray Systems"));

    // A loop of corrections (Xray to Yankee and back, three times each) ends the walk.
    for (int i = 0; i < 3; ++i) {
        correct("xy" + std::to_string(i), "Xray Systems", "Yankee Ltd", "2022-01-01 00:00:00");
        correct("yx" + std::to_string(i), "Yankee Ltd", "Xray Systems", "2022-01-01 00:00:00");
    }
    // A company that matches nothing forces the walk to run until it stops by itself. If the loop
    // were followed without end, this call would not return.
    auto unrelated = makeCard(query("Zulu Foods"));
    EXPECT_EQ(suggest(unrelated), unrelated);
}

// ---- entry class ----

TEST_F(HintsCardTest, AbsentCardGivesANewEmptyCard) {
    // The null case is answered with a usable empty card, so callers need not test the result for
    // null.
    auto result = suggest(nullptr);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Company, std::optional<std::string>(""));
    EXPECT_EQ(result->BusinessCardDate, Utility::InitializeDate());
    EXPECT_TRUE(logged("[End] Null Instance"));
}

// With the reading set as well, the card already equals the suggestion. A new object is still
// returned, so a changed pointer means that an entry was found and not that a value differs.
TEST_F(HintsCardSearchTest, ASuggestionIsANewObjectEvenWhenEqual) {
    learnEntry("e", entry("Acme Group"));
    Fields same = query("Acme Group");
    same.kana = "アクメ";
    auto card = makeCard(same);
    auto result = suggest(card);
    ASSERT_NE(result, card);
    EXPECT_EQ(result->Company, card->Company);
    EXPECT_EQ(result->CompanyKana, card->CompanyKana);
    EXPECT_EQ(result->Email, card->Email);
    EXPECT_TRUE(logged("[End] GetSuggestedCardInfo"));
}

TEST_F(HintsCardTest, InstancesShareTheLatestComponents) {
    Suggestion first;
    // Keeping this pointer holds the first component in memory, so the new one cannot land at the
    // same address and make the comparison below misleading.
    auto firstLearner = first.cardMetaInfoLearning();
    Suggestion second;
    // The second constructor replaced the component for the first instance too, which is why both
    // now return the same pointers.
    EXPECT_NE(first.cardMetaInfoLearning(), firstLearner);
    EXPECT_EQ(first.cardMetaInfoLearning(), second.cardMetaInfoLearning());
    EXPECT_EQ(first.cardCardReceiptHints(), second.cardCardReceiptHints());
    EXPECT_EQ(first.userReceiptDictionary(), second.userReceiptDictionary());
    EXPECT_EQ(first.commonReceiptDictionary(), second.commonReceiptDictionary());
}

} // namespace
} // namespace crh::test
