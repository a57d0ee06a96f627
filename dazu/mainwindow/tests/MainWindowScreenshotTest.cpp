// Pictures of the main window on a virtual X server, as the program makes it: the real sidebars and
// the content area over a small real library, which the real registration engine serves on the test
// program's private bus. The sidebar pane with its strip expanded (103) and collapsed (28), light and
// dark, over the detail list, and the summary list, compared with the goldens in tests/goldens. Skipped
// without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens.
#include "WindowTestSupport.h"
#include "dazu/contentlist/QVHFileListTableView.h"
#include "dazu/mainwindow/QVHFolderListViewCtl.h"
#include "dazu/mainwindow/QVHMainWndBottomViewCtl.h"
#include "dazu/mainwindow/QVHMainWndCtl.h"
#include "dazu/mainwindow/QVHToolbarContainerViewCtl.h"
#include "dazu/mainwindow/VisibleTexts.h"

#include "AppDelegate.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/WidgetApp.h"

#include "dazu/contentlist/QVHCollectionViewCtl.h"
#include "dazu/contentlist/QVHFileListViewCtl.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"
#include "dazu/meta/QVHComboboxTableCellView.h"
#include "dazu/meta/QVHInformationCardViewCtl.h"
#include "dazu/meta/QVHInformationPanes.h"
#include "dazu/meta/QVHInformationReceiptViewCtl.h"
#include "dazu/meta/QVHInformationThumbnailViewCtl.h"
#include "dazu/meta/QVHMetaInfoSmallViews.h"
#include "dazu/meta/QVHMetaInfoVC.h"
#include <QApplication>
#include <QScrollBar>

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;
using window_test::waitUntil;

namespace {

QApplication& app() {
    return qv::testing::testApp("qvdazumainwindow_window_screenshot_tests");
}

class MainWindowScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        std::string busError;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&busError)) << busError;
        qv::testing::useGoldenFont();
        // The application's settings as it registers them, and its own texts, so that the pictures show what
        // a user reads.
        qv::dazu::app::AppDelegate::registerDefaults();
        routesLocalizer() = [](const QString& key) { return qv::strings::localizedString(key); };

        // The library in the suite's folder of the test's home, where the engine opens its store.
        QString error;
        auto library =
            qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
        ASSERT_TRUE(library) << error.toStdString();
        for (const auto& c : library->listed()) {
            titles_ << c.title;
            objectIds_ << c.objectId;
            if (c.docType == 4 && receiptId_.isEmpty()) {
                receiptId_ = c.objectId;
                receiptTitle_ = c.title;
            }
            if (c.docType == 3 && c.title == QLatin1String("Card of a designer")) cardId_ = c.objectId;
        }
        const QString storeFile = library->storePath();
        library.reset(); // the engine is the store's one writer
        // The fixture's contents are in the middle of their recognition, which the engine takes up
        // again at its start and ends at a moment of its own: the pictures are of a library whose
        // work is done.
        QProcess sqlite;
        sqlite.start("sqlite3", {storeFile, "UPDATE Content SET processStatus = (processStatus & ~65535) | "
                                            "2147483648 WHERE processStatus & 65535 != 0;"});
        ASSERT_TRUE(sqlite.waitForFinished(30000));
        ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
        engine_ = std::make_unique<qv::testing::RealEngine>();
        ASSERT_TRUE(engine_->serving());
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    void TearDown() override {
        engine_.reset();
        QApplication::setPalette(qv::testing::windowPalette(false));
    }
    QStringList titles_, objectIds_;
    QString receiptId_, receiptTitle_, cardId_;
    std::unique_ptr<qv::testing::RealEngine> engine_;
};

// The text of the bottom bar's count; empty while none is shown.
QString shownCount(QWidget& window) {
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && label->text().contains(QStringLiteral(" items, "))) return label->text();
    return {};
}

} // namespace

// The detail list with the strip expanded and collapsed, light and dark, and the summary (the
// application's default list mode).
TEST_F(MainWindowScreenshot, StripsAndListModesOverTheLibrary) {
    ASSERT_FALSE(titles_.isEmpty());
    struct Case {
        bool expanded, dark;
        FileListViewMode mode;
        const char* golden;
    };
    constexpr auto detail = FileListViewMode::detail;
    for (const Case& c :
         {Case{true, false, detail, "window-strip-103"}, Case{false, false, detail, "window-strip-28"},
          Case{true, true, detail, "window-strip-103-dark"},
          Case{false, true, detail, "window-strip-28-dark"},
          Case{true, false, FileListViewMode::summary, "window-summary"}}) {
        SCOPED_TRACE(c.golden);
        QApplication::setPalette(qv::testing::windowPalette(c.dark));
        qv::Defaults::standard()->setValue("IsInquirySidebarExpanded", c.expanded);
        qv::Defaults::standard()->setValue("sidebarViewWidth", 218);
        qv::Defaults::standard()->setValue("currentViewModeTag", int(c.mode));
        QVHMainWndCtl::Services services = QVHMainWndCtl::defaultServices();
        services.sendMessageToWatcher = [](const QVariantMap&) {}; // no scan daemon runs here
        QVHMainWndCtl window(services);
        placeToolbar(&window); // the toolbar as the program places it
        window.setGeometry(40, 40, 1040, 600);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return window.isVisible() && window.width() == 1040; }));
        auto* content = static_cast<QVHFolderListAndDataSplitViewCtl*>(window.mainContent());
        ASSERT_TRUE(waitUntil([&] { return content->folderListViewCtl()->width() == 218; }));
        // The library's contents reach the content area through the engine: its folder is selected,
        // the search has ended, the list shows the contents and the bar counts them; and they still
        // do once the events of the moment are served.
        const QString count = QStringLiteral("%1 items, ").arg(titles_.size());
        // The panel follows the selection a moment after the list: it shows the selected row's title.
        auto panelShowsTheSelection = [&](const QString& title) {
            for (QLineEdit* field : window.findChildren<QLineEdit*>())
                if (field->isVisible() && field->text() == title && !field->isReadOnly()) return true;
            return false;
        };
        // The detail tables (one per document type, keeping the summary's selection) hold a row for
        // every content, and the panel shows the selected one.
        auto detailShown = [&] {
            if (!shownCount(window).startsWith(count)) return false;
            if (!visibleTexts().contains(QStringLiteral("Fixture"))) return false;
            int rows = 0;
            QStringList selected;
            for (const QVHFileListTableView* table : window.findChildren<QVHFileListTableView*>()) {
                if (!table->isVisible() || !table->model()) continue;
                rows += table->model()->rowCount();
                if (table->selectionModel())
                    for (const QModelIndex& i : table->selectionModel()->selectedIndexes())
                        selected << i.data().toString();
            }
            if (rows != titles_.size()) return false;
            return std::any_of(selected.cbegin(), selected.cend(),
                               [&](const QString& t) { return !t.isEmpty() && panelShowsTheSelection(t); });
        };
        // The summary takes a search's result a moment after the bar counts it and draws only the
        // rows in sight: its layout must hold every content and the rows drawn be the library's.
        auto summaryShown = [&] {
            if (!shownCount(window).startsWith(count)) return false;
            QVHSummaryAndThumbnailEventView* summary = nullptr;
            for (auto* view : window.findChildren<QVHSummaryAndThumbnailEventView*>())
                if (view->isVisible()) summary = view;
            if (!summary || summary->style() != QVHCollectionStyle::summary) return false;
            if (summary->collectionViewLayout().totalItems() != titles_.size()) return false;
            const auto rows = summary->visibleItems();
            if (rows.empty()) return false;
            QString selected;
            for (const auto* row : rows) {
                if (!objectIds_.contains(row->objectId())) return false;
                if (row->isSelected()) selected = row->title();
            }
            return !selected.isEmpty() && panelShowsTheSelection(selected);
        };
        // The preview reads the selected content's page on its worker, after the panel shows the
        // content: the picture is of the window once the page is in it.
        auto previewShowsAPage = [&] {
            for (auto* preview : window.findChildren<QVHInformationThumbnailViewCtl*>())
                if (preview->isVisible() && !preview->shownImage().isNull()) return true;
            return false;
        };
        auto shown = [&] {
            for (QWidget* progress : window.findChildren<QVHProgressViewCtl*>())
                if (progress->isVisible()) return false;
            return (c.mode == detail ? detailShown() : summaryShown()) && previewShowsAPage();
        };
        ASSERT_TRUE(waitUntil([&] {
            if (!shown()) return false;
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            return shown();
        })) << visibleTexts().join(u'\n').toStdString();
        qv::testing::compareWithGoldenOnceSettled([&] { return window.centralWidget()->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), c.golden);
    }
}

// Sorting from the toolbar's menu over the library: the summary re-sorts in the store's order of
// titles, descending as the order button says, then ascending after it is clicked.
TEST_F(MainWindowScreenshot, ToolbarSortMenuResortsTheSummary) {
    ASSERT_FALSE(titles_.isEmpty());
    qv::Defaults::standard()->setValue("currentViewModeTag", 0);
    qv::Defaults::standard()->setValue("ascendingTag", false);
    QVHMainWndCtl::Services services = QVHMainWndCtl::defaultServices();
    services.sendMessageToWatcher = [](const QVariantMap&) {};
    QVHMainWndCtl window(services);
    QVHToolbarViewCtl* host = placeToolbar(&window);
    ASSERT_TRUE(host);
    window.setGeometry(40, 40, 1040, 900);
    window.show();
    auto order = [&] {
        QStringList shown;
        for (auto* view : window.findChildren<QVHSummaryAndThumbnailEventView*>())
            if (view->isVisible())
                for (const auto* row : view->visibleItems())
                    shown << titles_.value(objectIds_.indexOf(row->objectId()));
        return shown;
    };
    QStringList ascending = titles_;
    std::sort(ascending.begin(), ascending.end());
    QStringList descending(ascending.rbegin(), ascending.rend());
    ASSERT_TRUE(waitUntil([&] { return order().size() >= 3; })) << order().join(u',').toStdString();
    QVHToolbarContainerViewCtl* toolbar = host->_qvhToolbarContainerViewCtl;
    toolbar->sortMenu->actions().at(3)->trigger();
    EXPECT_EQ(qv::Defaults::standard()->value("SortKey").toString(), "title");
    auto isPrefixOf = [](const QStringList& part, const QStringList& all) {
        return part.size() >= 3 && all.mid(0, part.size()) == part;
    };
    EXPECT_TRUE(waitUntil([&] { return isPrefixOf(order(), descending); }))
        << order().join(u',').toStdString();
    toolbar->sortButtonAction();
    EXPECT_TRUE(waitUntil([&] { return isPrefixOf(order(), ascending); }))
        << order().join(u',').toStdString();
    qv::Defaults::standard()->setValue("SortKey", "scanInfo.createDate");
    qv::Defaults::standard()->setValue("ascendingTag", false);
}

namespace {
// Opens the main window on the library's summary, clicks the row of `objectId` and waits until
// `shown` holds for the panel beside the list; then compares the window with the golden `golden`.
// `then` runs after the comparison with the window still open.
void showInThePanel(const QString& objectId, int titleCount, const std::function<bool(QVHMetaInfoVC*)>& shown,
                    const QString& mustRead, const char* golden,
                    const std::function<void(QVHMetaInfoVC*)>& then = {}) {
    QApplication::setPalette(qv::testing::windowPalette(false));
    qv::Defaults::standard()->setValue("IsInquirySidebarExpanded", true);
    qv::Defaults::standard()->setValue("sidebarViewWidth", 218);
    qv::Defaults::standard()->setValue("currentViewModeTag", int(FileListViewMode::summary));
    // The display's pointer starts in the middle of the screen, where the list will be: a row under
    // it would take the hover look whenever the window comes up beneath it.
    QCursor::setPos(0, 0);
    QVHMainWndCtl::Services services = QVHMainWndCtl::defaultServices();
    services.sendMessageToWatcher = [](const QVariantMap&) {};
    QVHMainWndCtl window(services);
    placeToolbar(&window);
    window.setGeometry(40, 40, 1040, 900);
    window.show();
    const QString count = QStringLiteral("%1 items, ").arg(titleCount);
    ASSERT_TRUE(waitUntil([&] {
        if (!shownCount(window).startsWith(count)) return false;
        for (auto* view : window.findChildren<QVHSummaryAndThumbnailEventView*>())
            if (view->isVisible() && !view->visibleItems().empty()) return true;
        return false;
    })) << visibleTexts().join(u'\n').toStdString();
    // The user clicks the content's row.
    bool clicked = false;
    for (auto* view : window.findChildren<QVHSummaryAndThumbnailEventView*>())
        if (view->isVisible())
            for (auto* row : view->visibleItems())
                if (row->objectId() == objectId && !clicked) {
                    QWidget* target = view->viewport();
                    QTest::mouseClick(target, Qt::LeftButton, {}, row->frame.center().toPoint());
                    clicked = true;
                }
    ASSERT_TRUE(clicked);
    auto paneShown = [&] {
        for (auto* host : window.findChildren<QVHMetaInfoVC*>())
            if (host->isVisible() && shown(host)) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] {
        if (!paneShown()) return false;
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        return paneShown();
    })) << visibleTexts().join(u'\n').toStdString();
    // Cells replaced by the new selection go on the next turn; the pointer rests off the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseMove(window.centralWidget(), QPoint(5, window.centralWidget()->height() - 5));
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(visibleTexts().contains(mustRead));
    qv::testing::compareWithGoldenOnceSettled([&] { return window.centralWidget()->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), golden);
    if (!then) return;
    for (auto* host : window.findChildren<QVHMetaInfoVC*>())
        if (host->isVisible()) return then(host);
}
} // namespace

// A stored receipt selected in the summary: the panel beside the list shows the receipt pane with
// its stored rows.
TEST_F(MainWindowScreenshot, AStoredReceiptInThePanel) {
    ASSERT_FALSE(receiptId_.isEmpty());
    const QString id = receiptId_;
    showInThePanel(
        id, int(titles_.size()),
        [id](QVHMetaInfoVC* host) {
            QVHInformationReceiptViewCtl* pane = host->receiptInfoVC();
            return pane && pane->isVisible() && pane->IsOnlyContentbesel && pane->numberOfRows() > 10 &&
                   !pane->_arrObjectids.isEmpty() && pane->_arrObjectids.first() == id;
        },
        qv::strings::localizedString("IDS_Metareceipt_vendor"), "window-receipt");
}

// A stored business card selected in the summary: the panel shows the card pane with its fields.
TEST_F(MainWindowScreenshot, AStoredCardInThePanel) {
    ASSERT_FALSE(cardId_.isEmpty());
    const QString id = cardId_;
    showInThePanel(
        id, int(titles_.size()),
        [id](QVHMetaInfoVC* host) {
            QVHInformationCardViewCtl* pane = host->cardInfoVC();
            return pane && pane->isVisible() && pane->IsOnlyContentbesel && pane->numberOfRows() >= 14 &&
                   !pane->_arrObjectids.isEmpty() && pane->_arrObjectids.first() == id;
        },
        qv::strings::localizedString("IDS_Metacard_company"), "window-card");
}

// A stored document selected in the summary: the panel shows its page under the preview's header with
// the fit box, the basic information and the document pane in their table scroll views, and the
// title with its clear button, which empties the title for typing; Escape brings the stored one back.
TEST_F(MainWindowScreenshot, AStoredDocumentInThePanel) {
    const qsizetype at = titles_.indexOf(QStringLiteral("Minutes of the spring meeting"));
    ASSERT_GE(at, 0);
    const QString id = objectIds_.at(at);
    const QString title = titles_.at(at);
    showInThePanel(
        id, int(titles_.size()),
        [id](QVHMetaInfoVC* host) {
            QVHInformationDocViewCtl* pane = host->docInfoVC();
            QVHInformationThumbnailViewCtl* preview = host->previewVC();
            return pane && pane->isVisible() && pane->IsOnlyContentbesel && !pane->_arrObjectids.isEmpty() &&
                   pane->_arrObjectids.first() == id && preview &&
                   preview->showImageType == QVHInformationThumbnailViewCtl::ShowImageType::NormalImage;
        },
        title, "window-document",
        [&](QVHMetaInfoVC* host) {
            // The panel is its outer view, which tells the end of a resize.
            EXPECT_TRUE(qobject_cast<QVHMetaInfoView*>(host));

            // The fit box in the preview's header: the page fits whole, so the width button is on.
            QVHMetaInfoCellView* box = nullptr;
            for (auto* found : host->findChildren<QVHMetaInfoCellView*>())
                if (found->isVisible()) box = found;
            ASSERT_TRUE(box);
            EXPECT_FALSE(box->_btnHVjuest->isEnabled());
            ASSERT_TRUE(box->_btnHjuest->isEnabled());
            box->_btnHjuest->click();
            EXPECT_TRUE(host->previewVC()->EqualWidthModel);
            EXPECT_TRUE(box->_btnHVjuest->isEnabled());
            EXPECT_FALSE(box->_btnHjuest->isEnabled());
            box->_btnHVjuest->click();
            EXPECT_FALSE(host->previewVC()->EqualWidthModel);

            // Each shown table lies in its scroll view, without a vertical scroller of its own.
            for (QVHMetaInfoTableBaseVC* pane :
                 std::initializer_list<QVHMetaInfoTableBaseVC*>{host->baseInfoVC(), host->docInfoVC()}) {
                ASSERT_TRUE(pane->tableScrollView);
                EXPECT_TRUE(pane->tableScrollView->isVisible());
                EXPECT_EQ(pane->tableScrollView->widget(), pane->tableView);
                EXPECT_FALSE(pane->tableScrollView->verticalScrollBar()->isVisible());
                EXPECT_EQ(pane->tableView->width(), pane->tableScrollView->viewport()->width());
            }

            // A click on the title starts its editing; then the clear button shows and empties the field
            // for a new title, a click in the field keeps the typing, Escape restores the stored title.
            QVHInformationBaseViewCtl* basic = host->baseInfoVC();
            auto titleField = [basic] {
                return basic->_titleeditCell
                           ? qobject_cast<QVHMetaInfoEditTextField*>(basic->_titleeditCell->label)
                           : nullptr;
            };
            ASSERT_TRUE(titleField());
            EXPECT_EQ(titleField()->text(), title);
            EXPECT_FALSE(titleField()->showsClearButton());
            host->window()->activateWindow();
            QTest::mouseClick(titleField(), Qt::LeftButton, {}, QPoint(10, titleField()->height() / 2));
            ASSERT_TRUE(waitUntil([&] { return titleField() && titleField()->hasFocus(); }));
            QVHMetaInfoEditTextField* field = titleField();
            EXPECT_EQ(field->text(), title);
            EXPECT_TRUE(field->showsClearButton());
            field->repaint();
            ASSERT_FALSE(field->cancelFrame.isEmpty());
            QTest::mouseClick(field, Qt::LeftButton, {}, field->cancelFrame.center().toPoint());
            QCoreApplication::processEvents();
            ASSERT_EQ(titleField(), field);
            EXPECT_TRUE(field->text().isEmpty());
            QTest::keyClicks(field, QStringLiteral("Spring minutes"));
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, field->height() / 2));
            QCoreApplication::processEvents();
            ASSERT_EQ(titleField(), field);
            EXPECT_EQ(field->text(), QStringLiteral("Spring minutes"));
            EXPECT_TRUE(field->hasFocus());
            // Nothing was committed: no edit is awaited.
            EXPECT_FALSE(basic->_dataDidEidt);
            QTest::keyClick(field, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return titleField() && titleField()->text() == title; }));
        });
}
