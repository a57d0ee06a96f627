// The example file names of the detail windows and the text of custom paper-size numbers.

#include "RulesFixture.h"

#include "qv/profiles/Example.h"

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

class Example : public RulesTest {
protected:
    QString example() { return QVExample::getExampleFileName(o, d, 0, &engine()); }
    QString next() { return QVExample::getNextCustomFileName(o, d); }
    QVDisplayObject o;
    QVDisplayModeDetail d;
};

} // namespace

TEST_F(Example, NamingMethodsAndExtensions) {
    d.DocType->value = 1;
    d.FileFormat->value = 1;
    d.FileNamingMethod->value = 1;
    o.Destination->value = 0;
    o.NotRegisterToDazu->value = 1;
    EXPECT_EQ(example(), "[IDS_TITLE_SCAN_DATE].pdf");
    o.NotRegisterToDazu->value = 0;
    EXPECT_EQ(example(), "[IDS_TITLE_SCAN_DATE]");
    d.FileNamingMethod->value = 0;
    EXPECT_EQ(example(), "[IDS_TITLE_PAPER_DATE]_[IDS_TITLE_PAPER_TYPE]");
    d.TypFNUseDate->value = 1;
    EXPECT_EQ(example(), "[IDS_TITLE_SCAN_DATE]_[IDS_TITLE_PAPER_TYPE]");
    d.DocType->value = 4;
    EXPECT_EQ(example(), "");
    d.DocType->value = 3;
    d.TypFNCustomFormat->content = QList<CustomName>{{charType::item, "Vendor"}, {charType::symbol, "_"}};
    EXPECT_EQ(example(), "[IDS_RECEIPT_VENDOR]_");
    d.FileNamingMethod->value = 2;
    o.Destination->value = 4;
    EXPECT_EQ(example(), ".pdf"); // no head: only the extension
    d.FileFormat->value = 4;
    EXPECT_EQ(example(), "");
}

TEST_F(Example, CountersOfCustomNames) {
    d.FileNamingMethod->value = 2;
    d.FileFormat->value = 1;
    d.FileNameHead->strValue = QStringLiteral("Scan");
    d.UseFileIndexDigits->value = 1;
    d.FileIndexDigits->value = 3;
    EXPECT_EQ(example(), "Scan001");
    EXPECT_EQ(next(), "Scan002");
    d.FileIndexDigits->isHidden = true; // hides the example's counter only
    EXPECT_EQ(example(), "Scan");
    EXPECT_EQ(next(), "Scan002");
    d.FileIndexDigits->isHidden = false;
    d.FileIndexDigits->value = 0;
    EXPECT_EQ(example(), "Scan");
    EXPECT_EQ(next(), "Scan1");
    d.UseFileIndexDigits->value = 0;
    EXPECT_EQ(next(), "Scan_001");
    // A network folder: the example has the extension, the next name does not.
    o.Destination->value = 4;
    EXPECT_EQ(example(), "Scan.pdf");
    EXPECT_EQ(next(), "Scan_001");
    o.Destination->value = 0;
    o.NotRegisterToDazu->value = 1;
    EXPECT_EQ(next(), "Scan_001.pdf");
}

TEST_F(Example, OfficeNamesKeepRoomForTheCounter) {
    d.FileNamingMethod->value = 2;
    d.FileFormat->value = 7;
    d.UseFileIndexDigits->value = 1;
    d.FileIndexDigits->value = 3;
    d.FileNameHead->strValue = QString(249, 'w');
    EXPECT_EQ(example(), QString(247, 'w') + "001");
    d.FileFormat->value = 1;
    EXPECT_EQ(example(), QString(249, 'w') + "001");
    // No digits: the decomposed length decides; an accented letter counts two units.
    d.FileFormat->value = 8;
    d.FileIndexDigits->value = 0;
    d.FileNameHead->strValue = QString(248, 'x') + QStringLiteral("\u00e9");
    EXPECT_EQ(next(), QString(248, 'x'));
    d.FileNameHead->strValue = QString(247, 'x') + QStringLiteral("\u00e9");
    EXPECT_EQ(next(), QString(247, 'x') + QStringLiteral("\u00e9") + "1");
}

TEST(PageSizeTypes, NumbersInTheCurrentLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(QVPageSizeTypes::setTextFormatValue(0, 8.5), "8,50");
    EXPECT_EQ(QVPageSizeTypes::setTextFormatValue(1, 210), "210,0");
    EXPECT_EQ(QVPageSizeTypes::setTextFormatValue(1, 1234.5), "1234,5"); // no grouping
    // Half to even at the shown digits.
    EXPECT_EQ(QVPageSizeTypes::setTextFormatValue(1, 100.25), "100,2");
    EXPECT_EQ(QVPageSizeTypes::setTextFormatValue(1, 100.75), "100,8");
    EXPECT_EQ(QVPageSizeTypes::setTextFormatValue(0, 8.125), "8,12");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(QVPageSizeTypes::setTextFormatValue(0, 8.5), "8.50");
    EXPECT_EQ(QVPageSizeTypes::setTextFormatValue(1, std::nullopt), "");
}
