// The card store's queries and records over stores the generator makes in the newest layout.
#include "convert/engine/QVHCNomiroDB.h"

#include "qv/testing/CardStore.h"
#include "qv/testing/TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

using namespace qv::convert;
using Key = QVHCNomiroEntity::CodingKeys;

namespace {

QString makeStore(const qv::testing::CardStoreContent& content) {
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("nomiro")) + "/cards.cxdb";
    QString error;
    EXPECT_TRUE(qv::testing::makeCardStore(folder, 53, content, &error)) << error.toStdString();
    return folder + "/Nomiro1.sqldb";
}

// The card ids of every row of a card cursor, finalizing it.
QStringList cardIds(std::unique_ptr<SqliteResult> r) {
    QStringList ids;
    if (!r) return ids;
    do {
        ids << QVHCNomiroEntity(r.get()).text(Key::cardid).value_or("?");
    } while (r->moveNext() == DBResult::DB_SUCCESS);
    r->finalize();
    return ids;
}

class NomiroReader : public ::testing::Test {
protected:
    void TearDown() override { SqliteDB::release(); }
};

TEST_F(NomiroReader, CardsComeBackOncePerMembership) {
    QVHCNomiroDB db;
    db.open(makeStore(qv::testing::standardCardContent(53)));
    // Seven memberships, two of them of the deleted card; the card without any is not counted.
    EXPECT_EQ(db.getTotalCardCount(false), 7);
    EXPECT_EQ(db.getTotalCardCount(true), 2);
    struct Case {
        std::optional<QString> folder;
        bool trash;
        QStringList ids;
    };
    for (const Case& c : {Case{"F'A", false, {"C001", "C006"}},
                          // C001 is filed in B by its key; the deleted C003 is left out.
                          Case{"F-B", false, {"C001"}}, Case{"F-INBOX", false, {"C002"}},
                          Case{std::nullopt, false, {"C005"}}, Case{QString(""), false, {}},
                          Case{"F'A' or 1=1 --", false, {}}, Case{std::nullopt, true, {"C003", "C003"}}}) {
        SCOPED_TRACE(c.folder.value_or("(none)").toStdString());
        EXPECT_EQ(cardIds(db.getCardData(c.folder, c.trash)), c.ids);
    }
}

TEST_F(NomiroReader, FoldersByParentAndType) {
    QVHCNomiroDB db;
    db.open(makeStore(qv::testing::standardCardContent(53)));
    using F = QVHCNomiroFolderEntity::CodingKeys;
    for (const std::optional<QString>& top : {std::optional<QString>(), std::optional<QString>("")}) {
        auto r = db.getFolders(top);
        ASSERT_TRUE(r);
        const QVHCNomiroFolderEntity all(r.get());
        EXPECT_EQ(all.text(F::folder_id), "F-ALL");
        EXPECT_EQ(all.text(F::folder_name), "All data");
        EXPECT_EQ(all.integer(F::folder_type), 1);
        EXPECT_EQ(all.value(F::create_date), QVariant(590000000.0));
        EXPECT_EQ(r->moveNext(), DBResult::DB_NO_DATA);
        r->finalize();
    }
    auto r = db.getFolders(QString("F-ALL"));
    ASSERT_TRUE(r);
    QList<int> types;
    do {
        types << QVHCNomiroFolderEntity(r.get()).integer(F::folder_type).value_or(-1);
    } while (r->moveNext() == DBResult::DB_SUCCESS);
    r->finalize();
    EXPECT_EQ(types, (QList<int>{2, 3, 3}));
    EXPECT_FALSE(db.getFolders(QString("nobody")));
}

// Values pass through as the store holds them; a value of another kind is absent, and absent
// fields have no key in the JSON text.
TEST_F(NomiroReader, RecordValuesAndTheirJson) {
    QVHCNomiroDB db;
    db.open(makeStore(qv::testing::standardCardContent(53)));
    auto r = db.getCardData(QString("F-INBOX"), false);
    ASSERT_TRUE(r);
    const QVHCNomiroEntity card(r.get());
    r->finalize();
    EXPECT_FALSE(card.value(Key::company).isValid());
    EXPECT_FALSE(card.value(Key::check).isValid());                 // a text in an integer column
    EXPECT_EQ(card.value(Key::accept_date), QVariant(599000000.0)); // an integer date as a double
    EXPECT_EQ(card.value(Key::register_date), QVariant(600000002.5));
    EXPECT_EQ(card.integer(Key::_pk), 2);
    EXPECT_EQ(card.integer(Key::input_type), 0);
    EXPECT_EQ(card.text(Key::full_name), "Person 2");

    const auto json = card.toJsonString();
    ASSERT_TRUE(json);
    EXPECT_FALSE(json->contains('\n'));
    const QJsonObject o = QJsonDocument::fromJson(json->toUtf8()).object();
    EXPECT_FALSE(o.contains("company"));
    EXPECT_FALSE(o.contains("check"));
    EXPECT_EQ(o.value("cardid").toString(), "C002");
    EXPECT_EQ(o.value("deletedflag").toInt(-1), 0);
    EXPECT_EQ(o.value("accept_date").toDouble(), 599000000.0);

    const auto back = QVHCNomiroEntity::fromJsonString(*json);
    ASSERT_TRUE(back);
    for (int i = 0; i < QVHCNomiroEntity::kFieldCount; ++i)
        EXPECT_EQ(back->value(Key(i)), card.value(Key(i))) << QVHCNomiroEntity::keyText(Key(i)).toStdString();
    EXPECT_FALSE(QVHCNomiroEntity::fromJsonString(R"({"company": 5})"));
    EXPECT_FALSE(QVHCNomiroEntity::fromJsonString(R"({"_pk": 1.5})"));
    EXPECT_FALSE(QVHCNomiroEntity::fromJsonString("[1]"));

    // A record without a row has no field; the keys name their cases.
    EXPECT_EQ(QVHCNomiroEntity().toJsonString(), "{}");
    EXPECT_EQ(QVHCNomiroEntity::codingKey("web_page_address_xy"), Key::web_page_address_xy);
    EXPECT_EQ(QVHCNomiroEntity::codingKey("_pk"), Key::_pk);
    EXPECT_FALSE(QVHCNomiroEntity::codingKey("Company"));
    EXPECT_EQ(QVHCNomiroEntity::keyText(Key::zip_postalcode_xy), "zip_postalcode_xy");
}

TEST_F(NomiroReader, ACardWithAnEndlessDateHasNoJson) {
    qv::testing::CardStoreContent content;
    content.rows = {{"ZCARD",
                     {{"Z_PK", 1},
                      {"ZCARDID", "X1"},
                      {"ZDELETEDFLAG", 0},
                      {"ZREGISTER_DATE", std::numeric_limits<double>::infinity()}}},
                    {"ZCARDBELONG", {{"Z_PK", 1}, {"ZCARDID", "X1"}, {"ZFOLDER_ID", "F"}}}};
    QVHCNomiroDB db;
    db.open(makeStore(content));
    auto r = db.getCardData(QString("F"), false);
    ASSERT_TRUE(r);
    const QVHCNomiroEntity card(r.get());
    r->finalize();
    EXPECT_TRUE(std::isinf(card.real(Key::register_date).value_or(0)));
    EXPECT_FALSE(card.toJsonString());
    // No card matching gives nothing; an empty store counts 0.
    EXPECT_FALSE(db.getCardData(QString("other"), false));
    EXPECT_EQ(db.getTotalCardCount(true), 0);
}

} // namespace
