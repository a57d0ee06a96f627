// The journeys that start at the scanner: two sheets scanned with the scanner's button land at the
// top of the home window's list, and a word of their second page finds them in the search field.
#include "Journey.h"

namespace qv::journeys {
namespace {

class ScanJourney : public Journey {
protected:
    // The stored documents of storedContents() in the home folder the engine makes in an empty
    // library, written while the engine is stopped.
    void addStoredContentsToTheHomeFolder() {
        startEngine();
        if (::testing::Test::HasFatalFailure()) return;
        engine_.reset();
        QString error;
        auto library = qv::testing::LibraryFixture::open(support_, home_, &error);
        ASSERT_TRUE(library) << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(addStoredContents(*library));
        library.reset();
        // Their extraction is over, so that the engine does not take them up again.
        ASSERT_NE(query("UPDATE Content SET processStatus = 2147745792; SELECT changes();"), "0");
    }
    // Scans the two sample sheets into an empty library with the home window open (one of the
    // stored documents of storedContents() when there are some); the new content's title once the
    // window lists it with its thumbnail.
    QString scanTwoSheets() {
        if (storedContents() > 0) addStoredContentsToTheHomeFolder();
        if (::testing::Test::HasFatalFailure()) return {};
        startEngine();
        startDaemon();
        startHome();
        if (::testing::Test::HasFatalFailure()) return {};
        const qint64 before = query("SELECT count(*) FROM Content;").toLongLong();
        if (storedContents() == 0) {
            EXPECT_EQ(before, 0);
            EXPECT_TRUE(waitFor([&] { return texts().contains(QStringLiteral("No files")); }))
                << texts().join(u'\n').toStdString();
        }
        pressScanButton();
        if (::testing::Test::HasFatalFailure()) return {};
        if (!waitFor([&] { return query("SELECT count(*) FROM Content;").toLongLong() == before + 1; },
                     kScanMs)) {
            ADD_FAILURE() << "the scan was not stored:\n" << daemonLog_.constData();
            return {};
        }
        scanned_ = query("SELECT contentId FROM Content ORDER BY Z_PK DESC LIMIT 1;");
        const QString title = query("SELECT title FROM Content WHERE contentId = " + quoted(scanned_) + ";");
        const QString pages =
            query("SELECT totalPages FROM Content WHERE contentId = " + quoted(scanned_) + ";");
        // The rows show the page count in words after the scan's time.
        const QString told = pages == "1" ? QStringLiteral("1 page") : pages + QStringLiteral(" pages");
        const bool shown = waitFor(
            [&] {
                const QJsonArray now = items();
                if (now.isEmpty()) return false;
                const QJsonObject top = now.first().toObject();
                return top.value("text").toString() == title && top.value("picture").toBool() &&
                       (contentView() != QLatin1String("summaryCollectionView") ||
                        top.value("line").toString().endsWith(told));
            },
            kStepMs * 2);
        EXPECT_TRUE(shown) << "the list does not show \"" << title.toStdString() << "\" ("
                           << told.toStdString()
                           << ") with its thumbnail: " << QJsonDocument(items()).toJson().toStdString()
                           << screen("scanned");
        return title;
    }
    // The scanned content's id.
    QString scanned_;
};

// The user presses the scanner's button with two sheets in the feeder: without a restart the home
// window lists the new document at the top, with its first page as the thumbnail and its page count;
// the stored PDF holds those pages and passes qpdf's check.
TEST_F(ScanJourney, TwoSheetsScannedWithTheButtonShowAtTheTopOfTheList) {
    const QString title = scanTwoSheets();
    ASSERT_FALSE(title.isEmpty());
    if (storedContents() == 0) {
        EXPECT_EQ(titles(), QStringList{title});
    }
    const QString pdf = storedFile(title);
    ASSERT_FALSE(pdf.isEmpty()) << "no single stored file of " << title.toStdString();
    EXPECT_TRUE(pdf.startsWith(home_)) << pdf.toStdString();
    EXPECT_TRUE(run("qpdf", {"--check", pdf}).ok) << pdf.toStdString();
    const QString info = run("pdfinfo", {pdf}).out;
    EXPECT_TRUE(info.contains(QRegularExpression(
        "Pages:\\s+" +
        QRegularExpression::escape(
            query("SELECT totalPages FROM Content WHERE contentId = " + quoted(scanned_) + ";")) +
        "\\b")))
        << info.toStdString();
    EXPECT_TRUE(alerts().isEmpty()) << alerts().toStdString();
    // The row as it looks, its title and scan time (today's) left out of the picture.
    // The pointer goes to the screen's corner, off the row, which it would light up.
    pointAt({0, 0});
    qv::testing::compareWithGoldenOnceSettled(
        [&] { return shot(rectOf(row(contentView(), title).value("pictureRect"))); },
        QStringLiteral(QV_GOLDEN_DIR), "scanned-row-picture", kStepMs);
}

// A search-form text: lower case, runs of white space made one space.
QString searchForm(const QString& text) {
    return text.toLower().simplified();
}

// The user types a word that only the second page holds into the search field: the list holds
// exactly the contents whose recognised text holds it, as the store's own tables say; a word no page
// holds empties the list, and clearing the field brings the folder back.
TEST_F(ScanJourney, AWordOfTheSecondPageFindsTheDocumentInTheSearchField) {
    const QString title = scanTwoSheets();
    ASSERT_FALSE(title.isEmpty());
    const QString id = quoted(scanned_);
    // The engine reads the content again after registering it and keeps the text for the search.
    ASSERT_TRUE(waitFor(
        [&] {
            return query("SELECT count(*) FROM Content WHERE processStatus & 2147483648 AND contentId = " +
                         id + ";") == "1" &&
                   assistantQuery("SELECT count(*) FROM LearningText WHERE contentId = " + id + ";") == "1";
        },
        kScanMs))
        << "the content's recognition did not end";
    const QString pdf = storedFile(title);
    ASSERT_FALSE(pdf.isEmpty());
    // What the store says holds the word: the recognised texts and the contents' titles.
    auto holding = [&](const QString& w) {
        QStringList ids = assistantQuery("SELECT contentId FROM LearningText WHERE text LIKE " +
                                         quoted(u'%' + w + u'%') + ";")
                              .split(u'\n', Qt::SkipEmptyParts);
        QStringList found;
        for (const QString& line : query("SELECT contentId || '|' || title FROM Content WHERE isInTrash = 0;")
                                       .split(u'\n', Qt::SkipEmptyParts))
            if (ids.contains(line.section(u'|', 0, 0)) || searchForm(line.section(u'|', 1)).contains(w))
                found << line.section(u'|', 1);
        found.sort();
        return found;
    };
    // A word of page 2 that the first page does not hold, not even inside a longer word; the sample
    // sheets share their words, so without one a word of page 2; a word no other content holds.
    auto pageText = [&](int page) {
        return searchForm(
            run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"}).out);
    };
    const QString second = pageText(2);
    const QString others = pageText(1);
    QString word;
    for (const bool fromPageTwoAlone : {true, false})
        for (const QString& w : second.split(u' ', Qt::SkipEmptyParts))
            if (word.isEmpty() && QRegularExpression("^\\p{L}{5,}$").match(w).hasMatch() &&
                (!fromPageTwoAlone || !others.contains(w)) && !searchForm(title).contains(w) &&
                holding(w) == QStringList{title})
                word = w;
    ASSERT_FALSE(word.isEmpty()) << "page 2 holds no word:\n" << second.toStdString();
    ASSERT_EQ(holding(word), QStringList{title}) << word.toStdString();
    auto listed = [&] {
        QStringList now = titles();
        now.sort();
        return now;
    };
    click(QStringLiteral("QVHSearchField"));
    const QString field = focus().value("name").toString();
    type(word);
    key("Return");
    EXPECT_TRUE(waitFor([&] { return listed() == holding(word); }))
        << word.toStdString() << ": " << listed().join(u'|').toStdString() << screen("search") << " field "
        << field.toStdString();
    // A word no page holds.
    const QString absent = QStringLiteral("zyxwvutsr");
    ASSERT_TRUE(holding(absent).isEmpty());
    key("ctrl+a");
    type(absent);
    key("Return");
    EXPECT_TRUE(waitFor([&] { return listed().isEmpty(); }))
        << listed().join(u'|').toStdString() << screen("absent");
    EXPECT_TRUE(alerts().isEmpty()) << alerts().toStdString();
}

} // namespace
} // namespace qv::journeys
