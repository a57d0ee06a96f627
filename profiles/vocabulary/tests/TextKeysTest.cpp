// The text-key table, the generated constants and their texts in the English string table.

#include "qv/profiles/TextKeys.h"
#include "qv/profiles/LocalizedString.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

using namespace qv::profiles;

namespace {

// One line of the table. A reserved row is excused from having a text in the English string table.
struct Row {
    QString constant, key, english;
    bool reserved = false;
};

QList<Row> readTable() {
    QFile f(QStringLiteral(QV_TEXTKEYS_TABLE));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<Row> rows;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // Also drops the empty piece that split leaves after a final newline.
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QStringList fields = line.split('\t');
        EXPECT_GE(fields.size(), 2) << line.toStdString();
        // The columns are constant, key, reserved mark and English text. value() gives an empty
        // string for a missing column, so a row with two fields reads as not reserved and without
        // English text.
        rows.append({fields.value(0), fields.value(1), fields.value(3), fields.value(2) == "yes"});
    }
    return rows;
}

QSet<QString> tsSources() {
    QFile f(QStringLiteral(QV_TEXTKEYS_TS));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QSet<QString> out;
    // atEnd is also true after a parse error, so a broken file ends the loop early; the hasError
    // check below tells the two apart.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("source"))
            out.insert(xml.readElementText());
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// Kept at namespace scope because the application object refers to them for its whole life.
int argc = 1;
char arg0[] = "qvprofiles_vocabulary_tests";
char* argv[] = {arg0, nullptr};

} // namespace

TEST(TextKeys, TableIsWellFormedAndEveryLookedUpKeyIsInTheEnglishTable) {
    const QList<Row> rows = readTable();
    // Guards against a truncated table, for which the loop below would pass with little or nothing
    // checked.
    EXPECT_GT(rows.size(), 1000);
    QSet<QString> constants;
    const QSet<QString> sources = tsSources();
    for (const Row& r : rows) {
        // Only constants must be unique; several may share one key, as the lookup test relies on.
        EXPECT_FALSE(constants.contains(r.constant)) << "twice: " << r.constant.toStdString();
        constants.insert(r.constant);
        EXPECT_FALSE(r.key.isEmpty()) << r.constant.toStdString();
        if (!r.reserved && !r.key.endsWith('_')) { // "IDS_RECEIPT_" is the head of item keys
            EXPECT_TRUE(sources.contains(r.key)) << r.key.toStdString();
        }
    }
}

TEST(TextKeys, LookupShowsTheTextAndNeverTheKey) {
    // Made before the first lookup and never deleted.
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    // The texts expected below are English, so another localisation would fail here first.
    EXPECT_EQ(firstPreferredLocalization(), "en");

    // Constants that share a key show one text.
    EXPECT_EQ(localizedString(text::EDITWND_CANCEL), "Cancel");
    EXPECT_EQ(localizedString(text::DETAILWND_CANCEL), localizedString(text::PREFERENCEWND_BTN_CANCEL));
    EXPECT_EQ(localizedString(text::DETAILWORDPAGECOUNTMSG), localizedString(text::DETAILPPTPAGECOUNTMSG));
    EXPECT_EQ(localizedString(text::SEMICOLON), ";");

    // Keys match case-sensitively; a key without a text shows as an empty label.
    EXPECT_STREQ(text::TITLE_CANCEL_SCANMODECHANGE, "iDS_TITLE_CANCEL_SCANMODECHANGE");
    // The key begins with a lower-case i. The next lookup differs only in that letter and finds
    // nothing, so constant and string table must keep the same spelling.
    EXPECT_EQ(localizedString(text::TITLE_CANCEL_SCANMODECHANGE), "Cancel the scan mode change");
    EXPECT_EQ(localizedString("IDS_TITLE_CANCEL_SCANMODECHANGE"), QString());
    EXPECT_EQ(localizedString("ids_title_cancel"), QString());
    EXPECT_EQ(localizedString(text::PREFERENCEWND_WAITING_BTN), "Show the update tool");
}
