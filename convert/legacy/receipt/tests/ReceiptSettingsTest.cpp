// The receipt product's settings: the template shipped with the converter and the user's file,
// which is only read.
#include "convert/legacy/receipt/QVRCommon.h"
#include "convert/legacy/receipt/QVRPlist.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv::convert::receipt;

namespace {

// QV_RECEIPT_TEMPLATE must expand to a string literal, because QStringLiteral builds its data at
// compile time.
QString templatePath() {
    return QStringLiteral(QV_RECEIPT_TEMPLATE);
}

class ReceiptSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the path of the user's file is composed here; the file exists once a test calls
        // write(), so a test that skips it runs without one.
        dir = QString::fromStdString(qv::testing::makeTempDir("receiptsettings"));
        user = dir + "/jp.co.quelt.QuvindraReceiptInfo.plist";
    }
    // ASSERT_TRUE needs a function returning void, and its failure ends this helper, not the
    // calling test.
    void write(const QVariantMap& settings) {
        ASSERT_TRUE(qv::plist::writePlist(user, settings, qv::plist::Format::Xml));
    }
    QVariantList templateColumns() const {
        return qv::plist::readPlist(templatePath()).toMap().value("ListView").toList();
    }
    QString dir, user;
};

TEST_F(ReceiptSettings, WithoutAUserFileTheTemplateColumnsAreReducedToTheirIdAndShown) {
    const QVRPlist settings(templatePath(), user);
    // The sizes are asserted, not just expected, because the loop below indexes both lists up to
    // 16.
    ASSERT_EQ(settings.arrListView.size(), 17);
    ASSERT_EQ(settings.arrCustListView.size(), 17);
    for (int i = 0; i < 17; ++i) {
        const QVariantMap column = settings.arrCustListView[i].toMap();
        // QVariantMap returns its keys sorted, so this comparison does not depend on the order of
        // insertion.
        EXPECT_EQ(column.keys(), (QStringList{"LID", "Shown"}));
        EXPECT_EQ(column.value("LID"), settings.arrListView[i].toMap().value("LID"));
    }
    EXPECT_TRUE(settings.bWndMax);
    EXPECT_TRUE(settings.bFirstLaunch);
    EXPECT_FALSE(settings.bSortDesc);
    EXPECT_FALSE(settings.bDBUpgradeSuccess);
    EXPECT_EQ(settings.iImgViewLayout, 1);
    EXPECT_FALSE(QFileInfo::exists(user));
}

TEST_F(ReceiptSettings, AnOutdatedUserFileIsMergedInMemoryAndLeftAsItWas) {
    // With template columns t0 to t16, dropping t4 and prepending GONE puts t10 at index 10, so
    // the second removal takes t10. The merge therefore has two gaps to fill, t4 before t5 and t10
    // before t11.
    QVariantList columns = templateColumns();
    columns.removeAt(4);                           // a column the user's file lacks
    columns.prepend(QVariantMap{{"LID", "GONE"}}); // one the template no longer has
    columns.removeAt(10);                          // 16 entries in all
    ASSERT_EQ(columns.size(), 16);
    write({{"ListView", columns},
           {"Default Currency", 99},
           {"UI Initialize", QVariantMap{}},
           {"First Launch", false}});
    // The bytes are taken before the settings object is built, so that the comparison at the end
    // covers everything its constructor does.
    QFile f(user);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    const QVRPlist settings(templatePath(), user);
    EXPECT_TRUE(settings.outdated);
    QStringList lids, templateLids;
    for (const QVariant& c : settings.arrCustListView)
        lids << c.toMap().value("LID").toString();
    for (const QVariant& c : templateColumns())
        templateLids << c.toMap().value("LID").toString();
    EXPECT_FALSE(lids.contains("GONE"));
    EXPECT_EQ(lids, templateLids) << "the missing columns stand before their successors";
    // The 99 written above does not survive the merge of an outdated file.
    EXPECT_EQ(settings.nDefaultCurrency, 13);
    EXPECT_TRUE(settings.bWndMax);
    // The earlier product's file is neither moved nor changed.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(user + "_bak"));
}

TEST_F(ReceiptSettings, SavedSettingsGoBesideTheWorkingCopy) {
    // With every template column and "Split" present the file counts as current, so its currency
    // 99 is kept, unlike in the test before.
    write({{"ListView", templateColumns()},
           {"Split", qv::plist::readPlist(templatePath()).toMap().value("Split")},
           {"Default Currency", 99},
           {"First Launch", false}});
    QVRPlist settings(templatePath(), user);
    EXPECT_FALSE(settings.outdated);
    // The current folder is process-wide state: it has to be set before saveOutType, whose result
    // is read back from there, and is cleared again below for later tests.
    setCurrentDBFolder(dir + "/work");
    QDir().mkpath(dir + "/work");
    settings.bDBRepairSuccess = true;
    ASSERT_TRUE(settings.saveOutType());
    const QVariantMap saved = qv::plist::readPlist(dir + "/work/receipt_settings.plist").toMap();
    EXPECT_EQ(saved.value("Default Currency").toInt(), 99);
    EXPECT_EQ(saved.value("DB Repair"), true);
    setCurrentDBFolder({});
    // A key of the "receipt" table stays bare, while another table's key gets the prefix "Entity",
    // the table name and a dot.
    EXPECT_EQ(QVRPlist::getKeyPath({{"MasterTable", "receipt"}, {"MasterKey", "Tax"}}), "Tax");
    EXPECT_EQ(QVRPlist::getKeyPath({{"MasterTable", "Vendor"}, {"MasterKey", "Value"}}),
              "EntityVendor.Value");
}

} // namespace
