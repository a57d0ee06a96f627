// The cloud document commands as one table over document statuses and services, and the account's
// country code.
#include "dazu/contentlist/QVHCloudChecks.h"

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// An invalid QVariant leaves the "status" key out, so doc(QVariant()) is a document with no status
// at all, while doc(9) is a map holding only status 9. A valid status replaces one already present
// in `more`.
QVariantMap doc(QVariant status, QVariantMap more = {}) {
    if (status.isValid()) more.insert("status", status);
    return more;
}

class CloudChecksTest : public ::testing::Test {
protected:
    // The callbacks read the members when they are called, not here, so a test can change
    // `services` or `locale` halfway through and the next check sees the new value.
    void SetUp() override {
        CommandContext c;
        c.cloudExternalServices = [this] { return services; };
        c.cloudAccountLocale = [this] { return locale; };
        c.systemTerritory = [] { return QStringLiteral("JP"); };
        setCommandContext(std::move(c));
    }
    // The callbacks hold `this`, and gtest destroys the fixture after each test, so the context
    // has to be emptied here or it would point into a dead object.
    void TearDown() override { setCommandContext({}); }
    // One entry for each way the type can turn out: the number 0, another number, and "0" as a
    // string. Only the first lets a status 9 document be saved, so the string must not be
    // converted to a number.
    QVariant services = QVariantMap{
        {"external_services", QVariantList{QVariantMap{{"name", "Box"}, {"external_service_type", 0}},
                                           QVariantMap{{"name", "Sheet"}, {"external_service_type", 2}},
                                           QVariantMap{{"name", "Text"}, {"external_service_type", "0"}}}}};
    QString locale;
};

TEST_F(CloudChecksTest, CommandsByStatus) {
    using V = bool (*)(const QVariantList&);
    const V save = QVHFileListCommonCtl::validateBeforeQCloudSaveDataToService;
    const V resave = QVHFileListCommonCtl::validateBeforeQCloudReSaveDataToService;
    const V rename = QVHFileListCommonCtl::validateBeforeQCloudReName;
    const V type = QVHFileListCommonCtl::validateBeforeQCloudTypeChange;
    const V folder = QVHFileListCommonCtl::validateBeforeQCloudSaveFileToFolder;
    const V pdf = QVHFileListCommonCtl::validateBeforeQCloudPDFSearch;
    // The two mail documents differ only in their error code, so a different result between them
    // comes from the code and not from the service name.
    const QVariantMap mailErr{{"release_external_service", "Quvindra Mail"}, {"errorCode", "B11Fg103"}};
    const QVariantMap mailOther{{"release_external_service", "Quvindra Mail"}, {"errorCode", "B11Fg999"}};
    // The six flags stand in the order of the function pointers above; a new command needs its
    // flag at the same position in each row.
    struct Case {
        const char* name;
        QVariantList docs;
        bool save, resave, rename, type, folder, pdf;
    };
    // The last row shows that a pair is not simply the sum of its documents: `type` is true for
    // status 1 and for status 4 alone, yet false for both together, while `folder` stays true. The
    // two mail rows differ only in `resave`, and an empty pdf id blocks `pdf` where the non-string
    // id 5 does not.
    const Case cases[] = {
        {"empty", {}, false, false, false, false, false, false},
        {"status 1", {doc(1)}, false, false, true, true, true, true},
        {"status 4", {doc(4)}, false, true, false, true, true, false},
        {"no status", {doc(QVariant())}, true, true, true, true, true, true},
        {"string status is none", {doc("1")}, true, true, true, true, true, true},
        {"negative status is none", {doc(-1)}, true, true, true, true, true, true},
        {"status 9, service type 0",
         {doc(9, {{"release_external_service", "Box"}})},
         true,
         false,
         false,
         false,
         false,
         false},
        {"status 9, service type 2",
         {doc(9, {{"release_external_service", "Sheet"}})},
         false,
         false,
         false,
         false,
         false,
         false},
        {"status 9, service type a string",
         {doc(9, {{"release_external_service", "Text"}})},
         false,
         false,
         false,
         false,
         false,
         false},
        {"status 9, service absent",
         {doc(9, {{"release_external_service", "None"}})},
         false,
         false,
         false,
         false,
         false,
         false},
        {"status 9, no release name", {doc(9)}, false, false, false, false, false, false},
        {"status 4, mail address error", {doc(4, mailErr)}, false, false, false, true, true, false},
        {"status 4, other mail error", {doc(4, mailOther)}, false, true, false, true, true, false},
        {"status 1, empty pdf id", {doc(1, {{"pdf_file_id", ""}})}, false, false, true, true, true, false},
        {"status 1, pdf id not a string",
         {doc(1, {{"pdf_file_id", 5}})},
         false,
         false,
         true,
         true,
         true,
         true},
        {"two documents 1 and 4", {doc(1), doc(4)}, false, false, false, false, true, false},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // name tells which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(save(c.docs), c.save) << c.name;
        EXPECT_EQ(resave(c.docs), c.resave) << c.name;
        EXPECT_EQ(rename(c.docs), c.rename) << c.name;
        EXPECT_EQ(type(c.docs), c.type) << c.name;
        EXPECT_EQ(folder(c.docs), c.folder) << c.name;
        EXPECT_EQ(pdf(c.docs), c.pdf) << c.name;
    }
    // The same "Box" document was savable in the table. With the list gone its service type can't
    // be looked up, and the answer turns to false.
    services = QVariant();
    EXPECT_FALSE(save({doc(9, {{"release_external_service", "Box"}})})) << "no service list";

    // One matching document is enough: doc(1) names no mail service, but the second document does.
    EXPECT_TRUE(QVHFileListCommonCtl::isContainEmailSerViceFile({doc(1), doc(4, mailOther)}));
    EXPECT_FALSE(QVHFileListCommonCtl::isContainEmailSerViceFile({doc(1)}));
    // Here the error code decides as well: the mail document with the other code and the plain
    // status 4 document both give false.
    EXPECT_TRUE(QVHFileListCommonCtl::isContainEmailAddressErrFile({doc(4, mailErr)}));
    EXPECT_FALSE(QVHFileListCommonCtl::isContainEmailAddressErrFile({doc(4, mailOther), doc(4)}));
}

TEST_F(CloudChecksTest, CountryCodeOfTheAccount) {
    struct Case {
        QString locale, code;
    };
    // "en_GB" gives the part after the underscore, and the line break in the third case is
    // dropped. An empty locale falls back to the territory of the context, "JP", and "de", which
    // has no underscore, comes back whole.
    for (const Case& c : {Case{"en_GB", "GB"}, Case{"", "JP"}, Case{"en_GB\n", "GB"}, Case{"de", "de"}}) {
        locale = c.locale;
        EXPECT_EQ(QVHFileListCommonCtl::getCountryCode(), c.code) << c.locale.toStdString();
    }
}

} // namespace
