// The update and install documents: structure, language choice, the checks that drop single items,
// the install document's result codes, and mutated documents that must never crash the reader.

#include "RKXGlobalData.h"
#include "RKXIdentifiers.h"
#include "RKXXMLParser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <random>

namespace {

// One item of a document, written as the service writes it; fields can be replaced or left out.
struct ItemBuilder {
    // The key is only a handle for replacing an element; the value is the complete element with
    // its attributes. The map sorts by key, so xml() writes appPath before id and title whatever
    // the order here, and elements added later fall into their sorted place. The values as they
    // stand make an item that both readers accept.
    std::map<std::string, std::string> fields{
        {"id", "<id>com.example.Viewer</id>"},
        {"title", "<title>Viewer</title>"},
        {"appPath", "<appPath>/opt/quvindra/Viewer</appPath>"},
        {"version", "<version targetMinVersion=\"1.0.0\">1.2.3</version>"},
        {"link", "<link>https://example.invalid/viewer</link>"},
        {"description", "<description>Fixes.</description>"},
        {"pub", "<gmt_pubDate>2024/05/01 09:00:00</gmt_pubDate>"},
        {"del", "<gmt_delDate>2099/01/01 00:00:00</gmt_delDate>"},
        {"module", "<module size=\"1234567\" installSize=\"2000000\">https://example.invalid/v.zip</module>"},
    };
    // Replaces an element or adds a new one. Returning a reference allows chains such as
    // ItemBuilder().set(...).set(...); the result is copied into a list or a case before the
    // temporary is gone.
    ItemBuilder& set(const std::string& key, const std::string& xml) {
        fields[key] = xml;
        return *this;
    }
    ItemBuilder& drop(const std::string& key) {
        fields.erase(key);
        return *this;
    }
    std::string xml() const {
        std::string out = "<item>";
        for (const auto& [key, value] : fields)
            out += value;
        return out + "</item>";
    }
};

// The extra text goes after the update element but still inside the root, which is where the
// ocrPack element is expected.
std::string updateDocument(const std::vector<ItemBuilder>& items, const std::string& extra = {}) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quvIndra><update>";
    for (const auto& item : items)
        out += item.xml();
    return out + "</update>" + extra + "</quvIndra>";
}

// The defaults give a document that is accepted. The result code is written before the items
// because the reader turns down a document in which an item comes first. An empty license argument
// leaves that element out.
std::string installDocument(const std::vector<ItemBuilder>& items, const std::string& code = "OK01-0001",
                            const std::string& value = "OK",
                            const std::string& license = "<license>L</license>") {
    std::string out = "<?xml version=\"1.0\"?><quvIndra><return_info code=\"" + code + "\">" + value +
                      "</return_info><auth>065066</auth>" + license + "<newSoftware>";
    for (const auto& item : items)
        out += item.xml();
    return out + "</newSoftware></quvIndra>";
}

class Documents : public testing::Test {
protected:
    // The reset clears global settings left by an earlier test. Tests that need another language
    // change it on their own parser afterwards.
    void SetUp() override {
        RKXGlobalData::reset();
        parser.setDocumentLanguage("en");
    }
    // Each call writes a new file, doc1.xml, doc2.xml and so on. The QFile is closed when the
    // function returns, so the text is complete on disk before a reader opens the path. The length
    // is passed explicitly because mutated texts may contain zero bytes.
    QString write(const std::string& text) {
        const QString path = dir.filePath(QString("doc%1.xml").arg(++count));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return path;
    }
    // Keeps the order of the document, so comparing with a list also checks the order.
    QStringList ids(const RKXUpdateList& items) const {
        QStringList out;
        for (const auto& item : items)
            out << item->bundleID;
        return out;
    }

    QTemporaryDir dir;
    int count = 0;
    RKXXMLParser parser;
};

TEST_F(Documents, AnUpdateItemAsTheServiceWritesIt) {
    const auto doc = parser.parseXMLFileAtPath(write(updateDocument(
        {ItemBuilder()
             .set("version", "<version targetMinVersion=\"1.0.0\" targetMaxVersion=\"1.2.0\">1.2.3</version>")
             .set("category", "<category><item><id>com.example.Base</id><version>2.0.0</version></item>"
                              "<item><id>com.example.Bad</id><version>2.0</version></item>"
                              "<item><id>com.example.None</id></item></category>")
             .set("conditions", "<conditions><condition><serial option=\"exclude\">ABCDE,FGHIJ</serial>"
                                "<local option=\"include\">JP,US</local></condition></conditions>")
             .set("module", "<module size=\"1\" installSize=\"5\">https://example.invalid/v.zip</module>")},
        "<ocrPack><precondition><id>com.example.OCR</id><version>1.0.0</version></precondition></ocrPack>")));
    ASSERT_TRUE(doc.has_value());
    // The flag concerns the document as a whole. Another test below shows it true even where no
    // items result.
    EXPECT_TRUE(parser._isDownloadFromServer());
    ASSERT_EQ(doc->arrUpdateDetail.size(), 1u);
    const RKXUpdateDetail& item = *doc->arrUpdateDetail[0];
    EXPECT_EQ(item.bundleID, "com.example.Viewer");
    // The three-part version 1.2.3 is also kept in the form V1.2L3.
    EXPECT_EQ(item.versionVL, "V1.2L3");
    // targetVersion takes the targetMinVersion attribute, the lower end of the range.
    EXPECT_EQ(item.targetVersion, "1.0.0");
    EXPECT_EQ(item.targetMaxVersion, "1.2.0");
    // The size is kept twice: numActualSize has the 1 from the document, while numSize is raised
    // to 100000, shown as 0.1 MB. A size of 300000 stays as it is, as a later test shows. The
    // install size is taken over unchanged.
    EXPECT_EQ(item.numActualSize, 1);
    EXPECT_EQ(item.numSize, 100000);
    EXPECT_EQ(item.strSize, "0.1 MB");
    EXPECT_EQ(item.numInstallSize, 5);
    // The date in the document has no zone and is read as UTC, so the result does not depend on
    // the zone of the machine.
    EXPECT_EQ(item.pubDate, QDateTime(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc()));
    // Reading a document does not choose the item for the update.
    EXPECT_FALSE(item.isUpdate);
    EXPECT_TRUE(item.isFromUpdateXML);
    ASSERT_TRUE(item.relationTo.has_value());
    ASSERT_EQ(item.relationTo->size(), 1u); // the two-part version and the missing one are removed
    EXPECT_EQ((*item.relationTo)[0]->bundleID, "com.example.Base");
    ASSERT_TRUE(item.conditions.has_value());
    // The serial and the local element belong to one condition, so they give one entry and not
    // two.
    ASSERT_EQ(item.conditions->size(), 1u);
    EXPECT_EQ((*item.conditions)[0]->sOption, "exclude");
    EXPECT_EQ((*item.conditions)[0]->serial, "ABCDE,FGHIJ");
    EXPECT_EQ((*item.conditions)[0]->localConditionInfo->local, "JP,US");
    ASSERT_TRUE(doc->arrOCRCondition.has_value());
    EXPECT_EQ((*doc->arrOCRCondition)[0]->bundleID, "com.example.OCR");
}

TEST_F(Documents, BadItemsAreDroppedAlone) {
    // Every case spoils exactly one field of an otherwise good item, so the name tells which check
    // dropped it. The sizes show that a module needs a positive number: 0, -5 and letters all
    // fail.
    struct Case {
        const char* name;
        ItemBuilder item;
    };
    const Case cases[] = {
        {"colon in appPath", ItemBuilder().set("appPath", "<appPath>C:/x</appPath>")},
        {"line feed in appPath", ItemBuilder().set("appPath", "<appPath>/a\nb</appPath>")},
        {"two-part version", ItemBuilder().set("version", "<version>1.2</version>")},
        {"hyphenated date", ItemBuilder().set("pub", "<gmt_pubDate>2024-05-01</gmt_pubDate>")},
        {"no delDate", ItemBuilder().drop("del")},
        {"size 0", ItemBuilder().set("module", "<module size=\"0\" installSize=\"1\">u</module>")},
        {"size -5", ItemBuilder().set("module", "<module size=\"-5\" installSize=\"1\">u</module>")},
        {"size letters", ItemBuilder().set("module", "<module size=\"abc\" installSize=\"1\">u</module>")},
        {"no installSize", ItemBuilder().set("module", "<module size=\"10\">u</module>")},
        {"no title", ItemBuilder().drop("title")},
        {"bad targetMinVersion",
         ItemBuilder().set("version", "<version targetMinVersion=\"1.x.0\">1.2.3</version>")},
        {"no link", ItemBuilder().drop("link")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemBuilder good;
        good.set("id", "<id>com.example.Good</id>");
        // The case is const, so a copy gets the new id. The bad item stands before the good one,
        // which proves that reading goes on after an item is dropped.
        ItemBuilder bad = c.item;
        bad.set("id", "<id>com.example.Bad</id>");
        const auto doc = parser.parseXMLFileAtPath(write(updateDocument({bad, good})));
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(ids(doc->arrUpdateDetail), QStringList{"com.example.Good"});
    }
    // An install item without description keeps a single space.
    const auto install =
        parser.parseXMLInstallFileAtPath(write(installDocument({ItemBuilder().drop("description")})));
    ASSERT_TRUE(install.has_value());
    ASSERT_EQ(install->arrUpdateDetail.size(), 1u);
    EXPECT_EQ(install->arrUpdateDetail[0]->description, " ");
    // Tells the two kinds of document apart: items from an update document have this flag set.
    EXPECT_FALSE(install->arrUpdateDetail[0]->isFromUpdateXML);
    // These two values stand outside the items, and the number keeps its leading zero because it
    // is handled as text.
    EXPECT_EQ(install->updateCommonInfo->auth, "065066");
    EXPECT_EQ(install->updateCommonInfo->license, "L");
}

TEST_F(Documents, WholeDocumentsThatGiveNothing) {
    struct Case {
        const char* name;
        std::string text;
        // The value _isDownloadFromServer() should have afterwards. It is true as soon as the
        // document is readable and has the right root, even when it gives no items.
        bool fromServer;
    };
    const Case cases[] = {
        {"root other than quvIndra", "<other><update/></other>", false},
        {"not XML", "this is not XML", false},
        {"no update element", "<quvIndra><item><id>x</id></item></quvIndra>", true},
        {"category and package",
         updateDocument(
             {ItemBuilder().set("category", "<category></category>").set("package", "<package></package>")}),
         true},
        {"entity from outside",
         "<?xml version=\"1.0\"?><!DOCTYPE q [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><quvIndra><update>"
         "<item><id>&x;</id></item></update></quvIndra>",
         false},
    };
    // One parser reads all the cases in turn. The last one expects false directly after a case
    // with true, so the flag must be set anew for each document.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An item with both a category and a package makes the whole document fail, unlike the
        // faults in the previous test, which cost only the item. The document that declares an
        // external entity is refused outright.
        EXPECT_FALSE(parser.parseXMLFileAtPath(write(c.text)).has_value());
        EXPECT_EQ(parser._isDownloadFromServer(), c.fromServer);
    }
    // A file that does not exist and an empty file both end without a result.
    EXPECT_FALSE(parser.parseXMLFileAtPath(dir.filePath("missing.xml")).has_value());
    EXPECT_FALSE(parser.parseXMLFileAtPath(write("")).has_value());
}

TEST_F(Documents, InstallResultCodes) {
    const ItemBuilder item;
    // The code OK01-0002 is a success without items: the result exists, but the item in the
    // document is ignored and no licence is set. The same code with the value NG is a failure.
    auto empty = parser.parseXMLInstallFileAtPath(write(installDocument({item}, "OK01-0002")));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->arrUpdateDetail.empty());
    EXPECT_TRUE(empty->updateCommonInfo->license.isNull());
    EXPECT_FALSE(
        parser.parseXMLInstallFileAtPath(write(installDocument({item}, "OK01-0002", "NG"))).has_value());
    // A code that does not report success fails even though the value is still OK. With OK01-0001,
    // a complete document also needs its licence.
    EXPECT_FALSE(parser.parseXMLInstallFileAtPath(write(installDocument({item}, "NG01-0001"))).has_value());
    EXPECT_FALSE(
        parser.parseXMLInstallFileAtPath(write(installDocument({item}, "OK01-0001", "OK", ""))).has_value());
    // An item before the result code.
    EXPECT_FALSE(parser
                     .parseXMLInstallFileAtPath(write("<quvIndra>" + item.xml() +
                                                      "<return_info code=\"OK01-0001\">OK</return_info>"
                                                      "<license>L</license></quvIndra>"))
                     .has_value());
    // Malformed text after two complete items keeps those items, without a licence.
    ItemBuilder second;
    second.set("id", "<id>com.example.Second</id>");
    // The text breaks off inside the closing tag of the third item's id. The result code has been
    // read and two items are complete, so these two are kept and the unfinished one is left out.
    const std::string broken = "<quvIndra><return_info code=\"OK01-0001\">OK</return_info><newSoftware>" +
                               item.xml() + second.xml() + "<item><id>x</i";
    const auto partial = parser.parseXMLInstallFileAtPath(write(broken));
    ASSERT_TRUE(partial.has_value());
    EXPECT_EQ(ids(partial->arrUpdateDetail), (QStringList{"com.example.Viewer", "com.example.Second"}));
    EXPECT_TRUE(partial->updateCommonInfo->license.isNull());
}

TEST_F(Documents, LanguageOfTheCopies) {
    struct Case {
        const char* preferred;
        const char* title; // "" : the item is dropped
    };
    // The language marks are those used in the documents and differ from the system's codes:
    // Portuguese is "po" here, and the Chinese copies are marked by region. None of these copies
    // is without a mark; the loop adds that one.
    const std::string titles = "<title lang=\"en\">English</title><title lang=\"po\">Portugues</title>"
                               "<title lang=\"zh-tw\">Hant</title><title lang=\"zh-CN\">Hans</title>"
                               "<title lang=\"de\">Deutsch</title>";
    // Some readers are led to a related copy: zh-HK gets the traditional Chinese one and gsw the
    // German one. sv and fr-FR have no copy of their own and get the one without a mark.
    const Case withDefault[] = {{"pt-BR", "Portugues"}, {"zh-Hant-TW", "Hant"}, {"zh-HK", "Hant"},
                                {"zh-Hans-CN", "Hans"}, {"gsw", "Deutsch"},     {"sv", "Default"},
                                {"fr-FR", "Default"},   {"en-GB", "English"}};
    for (const Case& c : withDefault) {
        SCOPED_TRACE(c.preferred);
        parser.setDocumentLanguage(RKXDocumentLanguage(c.preferred));
        const auto doc = parser.parseXMLFileAtPath(
            write(updateDocument({ItemBuilder().set("title", titles + "<title>Default</title>")})));
        ASSERT_TRUE(doc.has_value());
        ASSERT_EQ(doc->arrUpdateDetail.size(), 1u);
        EXPECT_EQ(doc->arrUpdateDetail[0]->title, c.title);
    }
    // Without a copy for everyone, a French reader gets no title: the item goes.
    parser.setDocumentLanguage(RKXDocumentLanguage("fr"));
    // English is no fallback. With only English and Japanese titles the French reader has none,
    // and an item without a title is dropped.
    const auto doc = parser.parseXMLFileAtPath(write(updateDocument({ItemBuilder().set(
        "title", "<title lang=\"en\">English</title><title lang=\"ja\">Japanese</title>")})));
    ASSERT_TRUE(doc.has_value());
    EXPECT_TRUE(doc->arrUpdateDetail.empty());
    // A language for which documents have no mark gives a null string.
    EXPECT_TRUE(RKXDocumentLanguage("id").isNull());
}

TEST_F(Documents, WebLicenceAndTheManagersJapaneseEdition) {
    // The licence element has a key but no text, which marks an agreement shown as a web page. The
    // key is kept and license stays null.
    const auto doc = parser.parseXMLFileAtPath(
        write(updateDocument({ItemBuilder().set("license", "<license apiResultKey=\"K1\"></license>")})));
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->arrUpdateDetail.size(), 1u);
    EXPECT_TRUE(doc->arrUpdateDetail[0]->license.isNull());
    EXPECT_EQ(doc->arrUpdateDetail[0]->apiResultKey, "K1");

    const std::string manager = "<id>" + RKXManagerBundleID().toStdString() + "</id>";
    // With this switch off, the manager's item is usable only if it brings a moduleJP element.
    // Without one the item is dropped, although its ordinary module is present.
    parser.set_bManagerWW(false);
    EXPECT_TRUE(parser.parseXMLFileAtPath(write(updateDocument({ItemBuilder().set("id", manager)})))
                    ->arrUpdateDetail.empty());
    const auto jp = parser.parseXMLFileAtPath(write(updateDocument(
        {ItemBuilder()
             .set("id", manager)
             .set("moduleJP", "<moduleJP size=\"300000\" installSize=\"9\">jp.zip</moduleJP>")})));
    ASSERT_EQ(jp->arrUpdateDetail.size(), 1u);
    // Address and size come from moduleJP and replace those of the ordinary module, whose size is
    // 1234567.
    EXPECT_EQ(jp->arrUpdateDetail[0]->moduleURL, "jp.zip");
    EXPECT_EQ(jp->arrUpdateDetail[0]->numSize, 300000);
}

// Mutated copies of good documents: whatever comes back, the reader neither crashes nor reads out of
// bounds (run under AddressSanitizer in the sanitizer tree).
TEST_F(Documents, MutatedDocumentsNeverCrash) {
    // The category and the conditions are added so that the mutations also reach the code that
    // reads nested elements.
    ItemBuilder rich;
    rich.set("category", "<category><item><id>a</id><version>1.0.0</version></item></category>")
        .set("conditions",
             "<conditions><condition><serial option=\"x\">A</serial><local>JP</local></condition>"
             "</conditions>");
    const std::string seeds[] = {
        updateDocument({rich, ItemBuilder()}, "<ocrPack><precondition><id>o</id>"
                                              "<version>1.0.0</version></precondition></ocrPack>"),
        installDocument({ItemBuilder().set("instchk", "<instchk><instchkkey>k</instchkkey>"
                                                      "<instchkpath>p</instchkpath></instchk>")})};
    // The fixed seed makes a build repeat the same mutations on every run, so a failure can be
    // reproduced.
    std::mt19937 random(20240501);
    // The last character written is a zero byte on purpose. sizeof also counts the terminator that
    // the compiler adds, and the - 1 below leaves out just that one, so zero bytes do get into the
    // texts.
    const char alphabet[] = "<>/\"= &;!-[]?xq\n\0";
    for (const std::string& seed : seeds) {
        for (int round = 0; round < 300; ++round) {
            // Every round starts from the untouched seed and makes 1 to 6 edits, so most of the
            // structure survives and the reader gets past the first elements.
            std::string text = seed;
            const int edits = 1 + int(random() % 6);
            // Erasing can use up the whole text, and the remainder by a size of 0 below would be
            // undefined.
            for (int e = 0; e < edits && !text.empty(); ++e) {
                const size_t at = random() % text.size();
                switch (random() % 3) {
                case 0:
                    text[at] = alphabet[random() % (sizeof alphabet - 1)];
                    break;
                case 1:
                    // Removes 1 to 8 characters; erase() stops at the end of the text if fewer are
                    // left.
                    text.erase(at, 1 + random() % 8);
                    break;
                default:
                    // Copies up to 23 characters from elsewhere in the text, which can double tags
                    // or nest them wrongly. substr() returns a separate string, so inserting into
                    // the same text is well defined.
                    text.insert(at, text.substr(random() % text.size(), random() % 24));
                    break;
                }
            }
            const QString path = write(text);
            // Both readers get every text, so each of them also meets documents of the other kind.
            // The results are ignored, since a mutated text may still be valid.
            parser.parseXMLFileAtPath(path);
            parser.parseXMLInstallFileAtPath(path);
            // Two seeds with 300 rounds each would otherwise leave 600 files behind until the end
            // of the test.
            QFile::remove(path);
        }
    }
}

} // namespace
