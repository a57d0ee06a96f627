/*
 * Puts the search view into a real window and replaces its services with lambdas that read and
 * write the Host's public members. A test types or calls the view, then reads the searches,
 * candidate requests, sync filters and defaults that came out, in the order they were made. The
 * services look at the members on each call, so a test may change the base, the state or a flag
 * between two steps. An application must exist before a Host is made.
 */
#pragma once
// A window with the search view and a button beside it, over services that record what the view
// dispatches and asks for (no store, no bus).

#include "dazu/mainwindow/QVHSearchViewCtl.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace searchtest {

using namespace qv::dazu;
using qv::db::QVContentQueryPredicate;
using Option = QVContentQueryPredicate::QueryOption;

struct Dispatched {
    QVContentQueryPredicate query;
    searchWhereType where;
};

class Host {
public:
    // The order matters: the services go in with the view's constructor, and the focus is set only
    // once the window is active and the view loaded, so that typed keys reach the field.
    explicit Host(bool dataSync = false, bool invoice = false, bool arabic = false,
                  std::function<QString(const QString&)> localize = {})
        : dataSync(dataSync), invoice(invoice), arabic(arabic) {
        QVHSearchViewCtl::Services s;
        s.localize = localize ? localize : [](const QString& key) { return key; };
        // Hands out the base as the search already in place, which is why lastAdded() can count
        // its conditions off the front of a query.
        s.storedSearch = [this]() -> std::optional<QVHSearchDataModel> {
            return QVHSearchDataModel{base, searchWhereType::sidebar};
        };
        s.storeState = [this]() -> std::optional<QVariantMap> { return state; };
        s.searchFiles = [this](const QVContentQueryPredicate& q, searchWhereType w) {
            searches.push_back({q, w});
            return true;
        };
        // Keeps the kind with the text: "ab" asked for as a keyword is recorded as "ab|k",
        // otherwise as "ab|o".
        s.requestCandidates = [this](const QString& content, bool keyword, const auto&) {
            requests << (content + (keyword ? "|k" : "|o"));
        };
        s.getSyncFiles = [this](const QVariantMap& filter) {
            filters << filter;
            return true;
        };
        s.isDataSync = [this] { return this->dataSync; };
        s.isArabic = [this] { return this->arabic; };
        s.invoiceLayout = [this] { return this->invoice; };
        s.sortKey = [] { return 2; };
        s.sortOrder = [] { return 1; };
        s.indexListMode = [] { return std::optional<qint64>(); };
        s.writeDefaults = [this](const QVariantMap& v) { defaults << v; };
        s.followStore = false;
        window.resize(600, 300);
        auto* layout = new QVBoxLayout(&window);
        // The window owns the view and the button, so the two pointers are valid for as long as
        // the Host is.
        ctl = new QVHSearchViewCtl(s, &window);
        button = new QPushButton("toolbar", &window);
        layout->addWidget(ctl);
        layout->addWidget(button);
        layout->addStretch(1);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        ctl->loadViewIfNeeded();
        editor()->setFocus();
        QCoreApplication::processEvents();
    }
    QLineEdit* editor() const { return ctl->searchField()->editor(); }
    void type(const QString& text) { QTest::keyClicks(editor(), text); }
    void key(Qt::Key k) { QTest::keyClick(editor(), k); }
    // Gives each token as kind and text, so a title token reads "Title:tax", and one still waiting
    // for its value "Title:".
    QStringList tokens() const {
        QStringList out;
        for (const auto& t : ctl->model().tokens())
            out << t.contentType + ":" + t.text;
        return out;
    }
    // Takes the conditions of the last search that follow those of the base. Needs at least one
    // search, and a base unchanged since that search.
    std::vector<Option> lastAdded() const {
        std::vector<Option> out;
        const auto& all = searches.back().query.queryPredicates();
        for (size_t i = base.queryPredicates().size(); i < all.size(); ++i)
            out.push_back(all[i].option);
        return out;
    }

    bool dataSync;
    bool invoice;
    bool arabic;
    QVContentQueryPredicate base = QVContentQueryPredicate::queryAllContents(false);
    // An empty map stands for a store without content; no value stands for no store state at all.
    std::optional<QVariantMap> state = QVariantMap();
    std::vector<Dispatched> searches;
    QStringList requests;
    QVariantList filters;
    QList<QVariantMap> defaults;
    // Declared after the records, so it is destroyed before them, and a service called while the
    // view goes away still finds them.
    QWidget window;
    QVHSearchViewCtl* ctl;
    QPushButton* button;
};

} // namespace searchtest
