// A title typed into the basic-information pane goes to a scripted engine on a private bus as one
// metadata edit, through the real bus client and the state store; a refused edit puts the stored
// title back.
#include "dazu/meta/QVHComboboxTableCellView.h"
#include "dazu/meta/QVHInformationPanes.h"
#include "dazu/meta/QVHMetaInfoVC.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/QVCommunicationClient.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using qv::testing::waitUntil;

QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumeta_edit_bus_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
QApplication* const kApp = app();

QVariantList sent(qv::testing::BusPeer& peer, const char* action) {
    QVariantList out;
    for (const QVariant& r : peer.records())
        if (r.toMap().value("ACTION").toString() == QLatin1String(action)) out << r;
    return out;
}

TEST(MetaEditBus, OneCommitSendsOneEditAndARefusalShowsTheStoredTitle) {
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    auto peer = qv::testing::scriptedEngine(
        {"ACTION_FILE_METADATA_EDIT set ERROR_CODE 0", "ACTION_FILE_METADATA_EDIT sessionreply"});
    ASSERT_TRUE(peer->ready());

    QVHMetaInfoVC host;
    host.resize(320, 700);
    host.show();
    NotificationCenter::defaultCenter().post(
        QStringLiteral("MetaViewUpdate"), nullptr,
        {{"object",
          QVariantList{QVariantMap{
              {"docType", 1}, {"objectId", "x-qvstore://s/Content/p7"}, {"title", "Invoice March"}}}}});
    auto* base = host.baseInfoVC();
    ASSERT_TRUE(base);
    QPointer<QVHComboboxTableCellView> title = base->_titleeditCell;
    ASSERT_TRUE(title);
    EXPECT_EQ(title->label->text(), QStringLiteral("Invoice March"));
    // Return on the stored title sends nothing; a new one is sent once.
    QTest::keyClick(title->label, Qt::Key_Return);
    title = base->_titleeditCell;
    ASSERT_TRUE(title);
    title->label->setText(QStringLiteral("Invoice April"));
    QTest::keyClick(title->label, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !sent(*peer, "ACTION_FILE_METADATA_EDIT").isEmpty(); }, 20000));
    const QVariantList requests = sent(*peer, "ACTION_FILE_METADATA_EDIT");
    ASSERT_EQ(requests.size(), 1);
    const QVariantMap request = requests[0].toMap();
    EXPECT_EQ(request.value("METAIDS").toStringList(), QStringList{"x-qvstore://s/Content/p7"});
    EXPECT_EQ(request.value("METAINFOKIND").toMap(),
              (QVariantMap{{"Base", QVariantMap{{"title", QStringLiteral("Invoice April")}}}}));
    EXPECT_EQ(request.value("METAINFO_RESULT_SOURCE").toInt(), 0);

    // While the answer is awaited the title cannot be edited; a second commit sends nothing.
    EXPECT_TRUE(base->_dataDidEidt);
    base->setTitlChangeData(QStringLiteral("Invoice May"));

    // The store reports the failure: the pane shows the stored title again and can be edited again.
    NotificationCenter::defaultCenter().post(QStringLiteral("metainfoChangeFailed"));
    EXPECT_FALSE(base->_dataDidEidt);
    ASSERT_TRUE(base->_titleeditCell);
    EXPECT_EQ(base->_titleeditCell->label->text(), QStringLiteral("Invoice March"));
    EXPECT_FALSE(base->_titleeditCell->label->isReadOnly());
    QCoreApplication::processEvents();
    EXPECT_EQ(sent(*peer, "ACTION_FILE_METADATA_EDIT").size(), 1);
}

} // namespace
} // namespace qv::dazu
