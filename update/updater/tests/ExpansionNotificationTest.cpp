// The install-expansion and notification documents.

#include "RKXGlobalData.h"
#include "RKXInstallExpansionXMLParser.h"
#include "RKXNotifycationXMLParser.h"
#include "RKXPrivacyPolicyXMLParser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <random>

namespace {

class OtherDocuments : public testing::Test {
protected:
    void SetUp() override { RKXGlobalData::reset(); }
    // Each call writes a new file, doc1.xml, doc2.xml and so on, so one document cannot overwrite
    // another within a test. The open is checked with EXPECT because the ASSERT macros return
    // without a value and cannot stand in a function that returns one.
    QString write(const std::string& text) {
        const QString path = dir.filePath(QString("doc%1.xml").arg(++count));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return path;
    }
    QTemporaryDir dir;
    int count = 0;
};

// The id and the body go in as they are, without escaping, so a caller can put in markup, broken
// or not. The body must bring the title, link, description, date and conditions itself.
std::string notification(const std::string& id, const std::string& body) {
    return "<item><itemId>" + id + "</itemId><priority>none</priority>" + body + "</item>";
}

// This body passes all the item checks, so a test that starts from it fails for the one thing it
// changes. The title must stay first and unchanged: the French case below cuts off exactly the 16
// characters of "<title>T</title>" to put others in their place. The date is a leap day, which a
// date check must accept.
const std::string kGoodBody =
    "<title>T</title><link>https://example.invalid/n</link><description>D</description>"
    "<gmt_pubDate>2020/02/29 23:30:00</gmt_pubDate>"
    "<conditions><condition><local option=\"include\">JP</local></condition></conditions>";

TEST_F(OtherDocuments, InstallExpansionItemsAndConditions) {
    RKXInstallExpansionXMLParser parser;
    const auto list = parser.parseXMLFileAtPath(write(
        "<quvIndra><newSoftware>"
        "<item><id>a</id><version>1.0</version></item>"
        "<item><id>b</id><version>1.0.0.1</version><conditions><condition><serial "
        "option=\"exclude\">ABCDE</serial>"
        "</condition><condition></condition><condition><local>JP,DE</local><serial>X</serial></condition>"
        "</conditions></item>"
        "<item><id>c</id><version>2.1.0</version></item>"
        "<item><version>2.1.0</version></item>"
        "</newSoftware></quvIndra>"));
    ASSERT_TRUE(list.has_value());
    // Of the four items two remain. Item a goes because 1.0 has just two parts, and the last one
    // goes because it has no id; versions of three and of four parts are both kept.
    ASSERT_EQ(list->size(), 2u);
    // Dropped items leave no gap, so b, the second in the document, is at index 0.
    const auto& b = *(*list)[0];
    EXPECT_EQ(b.bundleID, "b");
    ASSERT_TRUE(b.conditions.has_value());
    ASSERT_EQ(b.conditions->size(), 2u); // the empty condition is removed
    EXPECT_EQ((*b.conditions)[0]->serialConditionInfo->sOption, "exclude");
    EXPECT_FALSE((*b.conditions)[0]->localConditionInfo);
    EXPECT_EQ((*b.conditions)[1]->localConditionInfo->local, "JP,DE");
    // An item without a conditions element has no list at all, which differs from an empty one.
    EXPECT_FALSE((*list)[1]->conditions.has_value());

    // These refuse the whole document instead of dropping an item: an item beside newSoftware and
    // not in it, the same with an empty newSoftware after it, and a text that breaks off.
    for (const char* bad : {"<quvIndra><item><id>a</id><version>1.0.0</version></item></quvIndra>",
                            "<quvIndra><item><id>a</id></item><newSoftware/></quvIndra>",
                            "<quvIndra><newSoftware><item><id>a</id>"})
        EXPECT_FALSE(parser.parseXMLFileAtPath(write(bad)).has_value()) << bad;
    // The flag belongs to the parser and follows the last document. It is still set after the one
    // that broke off, whose root was right, and a document with another root clears it.
    EXPECT_TRUE(parser._isDownloadFromServer());
    EXPECT_FALSE(parser.parseXMLFileAtPath(write("<update/>")).has_value());
    EXPECT_FALSE(parser._isDownloadFromServer());
}

TEST_F(OtherDocuments, NotificationItemsAndTheirChecks) {
    RKXNotifycationXMLParser parser;
    // The language decides which title is taken, so it has to be set before the parsing.
    parser.setDocumentLanguage("en");
    const std::string document =
        "<quvIndra><information>" + notification("2021.05.01.0001", kGoodBody) +
        // only an empty condition: dropped
        notification("2021.05.01.0002",
                     "<title>T</title><link>l</link><description>D</description>"
                     "<gmt_pubDate>2020/02/29 23:30:00</gmt_pubDate><conditions><condition/>"
                     "</conditions>") +
        // a two-part lower bound: dropped
        notification("2021.05.01.0003",
                     "<title>T</title><link>l</link><description>D</description>"
                     "<gmt_pubDate>2020/02/29 23:30:00</gmt_pubDate><conditions><condition>"
                     "<app><id>x</id><version targetMinVersion=\"1.2\"/></app></condition>"
                     "</conditions>") +
        // a hyphenated date: dropped
        notification("2021.05.01.0004",
                     "<title>T</title><link>l</link><description>D</description>"
                     "<gmt_pubDate>2020-02-29</gmt_pubDate><conditions><condition><local>JP"
                     "</local></condition></conditions>") +
        // an empty condition before a good one, an empty lower bound, ignored stray elements
        "<item onlineUpdateVersion=\" 2.1.0 \"><itemId>2021.05.01.0005</itemId><id>stray</id>"
        "<title lang=\"en\">English</title><title>Default</title><link>l</link><description>D</description>"
        "<gmt_pubDate>2020/02/29 23:30:00</gmt_pubDate><conditions><condition/><condition>"
        "<app option=\"EXCLUDE\"><id>com.example.App</id><version targetMinVersion=\"\" "
        "targetMaxVersion=\"2.0.0\"/></app><serial>ABCDE</serial></condition></conditions></item>" +
        "</information></quvIndra>";
    const auto list = parser.parseXMLFileAtPath(write(document));
    ASSERT_TRUE(list.has_value());
    // Items 0001 and 0005 remain. The three between them each break one rule, and an item that
    // breaks one is dropped without refusing the document.
    ASSERT_EQ(list->size(), 2u);
    const auto& first = *(*list)[0];
    // An item without the onlineUpdateVersion attribute gets 2.0.40; the last item has the
    // attribute, and the blanks around its value are removed.
    EXPECT_EQ(first.strOnlineUpdateVersion, "2.0.40");
    // The date has no zone in the document and is read as UTC, so the result does not depend on
    // the machine's own zone.
    EXPECT_EQ(first.pubDate, QDateTime(QDate(2020, 2, 29), QTime(23, 30), QTimeZone::utc()));
    const auto& last = *(*list)[1];
    EXPECT_EQ(last.notificationId, "2021.05.01.0005");
    EXPECT_EQ(last.strOnlineUpdateVersion, "2.1.0");
    // The title in the reader's language wins over the one without lang, whichever comes first.
    EXPECT_EQ(last.title, "English");
    // The empty condition before the good one is removed and the item stays; in item 0002 nothing
    // was left after that, so the item went.
    ASSERT_EQ(last.arrNotificationConditionInfo->size(), 1u);
    const auto& condition = *(*last.arrNotificationConditionInfo)[0];
    // The option keeps the capitals of the document, so code that compares it has to allow for
    // them.
    EXPECT_EQ(condition.appConditionInfo->appOption, "EXCLUDE");
    EXPECT_EQ(condition.appConditionInfo->appid, "com.example.App");
    EXPECT_EQ(condition.appConditionInfo->targetMaxVersion, "2.0.0");
    EXPECT_EQ(condition.serialConditionInfo->serial, "ABCDE");

    // A French reader: the copy without lang, and an item titled only in en and de goes.
    parser.setDocumentLanguage("fr");
    const auto french = parser.parseXMLFileAtPath(
        write("<quvIndra><information>" +
              notification("2021.05.01.0006", "<title lang=\"en\">E</title><title lang=\"de\">G</title>" +
                                                  kGoodBody.substr(std::string("<title>T</title>").size())) +
              notification("2021.05.01.0007", "<title lang=\"en\">E</title><title>N</title>" +
                                                  kGoodBody.substr(std::string("<title>T</title>").size())) +
              "</information></quvIndra>"));
    ASSERT_TRUE(french.has_value());
    // Item 0006 has titles in en and de alone and is dropped for a French reader. Item 0007 falls
    // back to its title without lang, although an English one stands before it.
    ASSERT_EQ(french->size(), 1u);
    EXPECT_EQ((*french)[0]->title, "N");

    // A wrong root, an item outside information, an itemId directly inside information and a text
    // that breaks off each refuse the whole document.
    const std::vector<std::string> bads{"<update/>",
                                        "<quvIndra>" + notification("x", kGoodBody) + "</quvIndra>",
                                        "<quvIndra><information><itemId>x</itemId></information></quvIndra>",
                                        "<quvIndra><information>" + notification("x", kGoodBody)};
    for (const std::string& bad : bads)
        EXPECT_FALSE(parser.parseXMLFileAtPath(write(bad)).has_value()) << bad;
    // An information element without items is a valid document: the result is an empty list, not a
    // missing one.
    EXPECT_TRUE(parser.parseXMLFileAtPath(write("<quvIndra><information/></quvIndra>"))->empty());
}

// The results are ignored, since a damaged text may parse or not; the test passes when the calls
// return. Each text goes to both parsers, so they also meet documents of the other kind.
TEST_F(OtherDocuments, MutatedDocumentsNeverCrash) {
    const std::string seeds[] = {
        "<quvIndra><newSoftware><item><id>b</id><version>1.0.0.1</version><conditions><condition><serial "
        "option=\"exclude\">ABCDE</serial><local>JP</local></condition></conditions></item></newSoftware></"
        "quvIndra>",
        "<quvIndra><information>" + notification("2021.05.01.0001", kGoodBody) +
            "<item><conditions><condition><app><id>a</id><version "
            "targetMinVersion=\"1.0.0\"/></app></condition>"
            "</conditions></item></information></quvIndra>"};
    // The fixed seed gives the same sequence of numbers in each run, so a text that crashes a
    // parser turns up again in the same round.
    std::mt19937 random(7);
    const char alphabet[] = "<>/\"= &;!-[]?\n";
    RKXInstallExpansionXMLParser expansion;
    RKXNotifycationXMLParser notifications;
    for (const std::string& seed : seeds)
        for (int round = 0; round < 300; ++round) {
            std::string text = seed;
            // A text gets one to five changes. The check for an empty text comes before the
            // position is drawn, because erasing may have removed everything and a remainder by
            // zero is undefined.
            for (int e = 0, n = 1 + int(random() % 5); e < n && !text.empty(); ++e) {
                const size_t at = random() % text.size();
                // Either one character is replaced by one that matters to XML, or up to ten are
                // removed. The sizeof minus one leaves out the string's closing zero byte, and
                // erase stops at the end of the text by itself.
                if (random() % 2)
                    text[at] = alphabet[random() % (sizeof alphabet - 1)];
                else
                    text.erase(at, 1 + random() % 10);
            }
            const QString path = write(text);
            expansion.parseXMLFileAtPath(path);
            notifications.parseXMLFileAtPath(path);
            QFile::remove(path);
        }
}

} // namespace

namespace {

// The privacy-policy document: which page a country and language get, and the documents refused.
TEST(PrivacyPolicyDocument, ThePageOfACountryAndLanguage) {
    // A region element holds several countries separated by blanks, and the blanks around it are
    // removed. A link with lang serves that language, and one without serves the others.
    RKXPrivacyPolicyXMLParser parser;
    const auto list =
        parser.parseData("<quvIndra><item><region> US CA\t</region><link>us.html</link></item>"
                         "<item><region>JP KR</region><link>jp-en.html</link>"
                         "<link lang=\"ko\" kind=\"x\">kr.html</link><link lang=\"ja\">jp-ja.html</link>"
                         "</item></quvIndra>");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->front().region, "US CA");
    struct Case {
        const char *country, *language, *page;
    };
    // JP with ja has a link of its own; JP with en or with no language gets the link without lang.
    // CA is found as the second country of its element, and DE is in no region, which gives an
    // empty path.
    for (const Case& c :
         {Case{"JP", "ja", "jp-ja.html"}, Case{"JP", "en", "jp-en.html"}, Case{"JP", "", "jp-en.html"},
          Case{"KR", "ko", "kr.html"}, Case{"CA", "fr", "us.html"}, Case{"DE", "de", ""}}) {
        SCOPED_TRACE(std::string(c.country) + "/" + c.language);
        EXPECT_EQ(RKXPrivacyPolicyXMLParser::pagePath(*list, c.country, c.language), c.page);
    }
}

TEST(PrivacyPolicyDocument, DocumentsThatGiveNoPage) {
    RKXPrivacyPolicyXMLParser parser;
    // An item without its region or its links refuses the whole document.
    auto list = parser.parseData("<quvIndra><item><region>US</region><link>us.html</link></item>"
                                 "<item><link>x.html</link></item></quvIndra>");
    ASSERT_TRUE(list);
    // Parsing accepts an item that lacks a part, and the check then empties the list in place. A
    // caller has to run both, in this order, before looking for a page; one incomplete item also
    // removes the good one beside it.
    RKXPrivacyPolicyXMLParser::checkPrivacyPolicyInfo(*list);
    EXPECT_TRUE(list->empty());
    list = parser.parseData("<quvIndra><item><region>US</region></item></quvIndra>");
    ASSERT_TRUE(list);
    RKXPrivacyPolicyXMLParser::checkPrivacyPolicyInfo(*list);
    EXPECT_TRUE(list->empty());
    // These already fail in the parsing: an empty link, a region outside an item, a text that
    // breaks off, and a document type that defines an entity from a file, whose content therefore
    // cannot become a page path.
    for (const char* bad : {"<quvIndra><item><region>US</region><link></link></item></quvIndra>",
                            "<quvIndra><region>US</region></quvIndra>", "<quvIndra><item><region>US",
                            "<!DOCTYPE q [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><quvIndra><item>"
                            "<region>US</region><link>&e;</link></item></quvIndra>"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parser.parseData(bad));
    }
    QTemporaryDir dir;
    // A file that does not exist gives no list, like a document that is refused.
    EXPECT_FALSE(parser.parseXMLFileAtPath(dir.filePath("missing.xml")));
}

} // namespace
