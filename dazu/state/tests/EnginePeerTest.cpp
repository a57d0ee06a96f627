// The content search through the home application's real bus client, against a scripted peer
// playing the registration engine on a private bus; in the second run against the real engine over
// a library.
#include "dazu/QVCommunicationClient.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::waitUntil;

namespace {

qv::redux::StateDict state() {
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    return qv::redux::QVStore::shared()->currentState().value_or(qv::redux::StateDict());
}

TEST(EnginePeer, ASearchAnsweredWithoutResultsShowsTheOtherErrorAndSettles) {
    int code = -1;
    qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
    ASSERT_EQ(code, 0);
    qv::redux::QVStore::shared()->replaceReducers({QVFileReducer::reducer(), QVHErrorReducer::reducer()});
    if (qv::testing::realEngineRun()) {
        // The real engine answers every search with a result list (empty for a query that matches
        // nothing, never without one): asked for the whole library, the list fills and no error
        // is shown.
        QString error;
        auto library =
            qv::testing::LibraryFixture::make(QString::fromStdString(qv::paths::suiteSupportDir()), &error);
        ASSERT_TRUE(library) << error.toStdString();
        const qsizetype listed = library->listedContentIds().size();
        library.reset();
        qv::testing::RealEngine engine;
        ASSERT_TRUE(engine.serving());
        qv::Defaults::standard()->remove("currentViewModeTag");
        qv::redux::QVStore::shared()->dispatch(QVFileActionCreator::searchFiles(
            qv::db::QVContentQueryPredicate::queryAllContents(false), searchWhereType::sidebar));
        ASSERT_TRUE(waitUntil(
            [&] {
                const auto files = sliceAs<QVFilesModel>(state(), "Files");
                return files && !files->isfetching && !files->filesModel.isEmpty();
            },
            20000))
            << [&] {
                   const auto files = sliceAs<QVFilesModel>(state(), "Files");
                   const auto shown = sliceAs<QVHErrorInfo>(state(), "Error");
                   return QStringLiteral("files %1 fetching %2 error %3")
                       .arg(files ? files->filesModel.size() : -1)
                       .arg(files ? files->isfetching : -1)
                       .arg(shown ? shown->errorCode : -1)
                       .toStdString();
               }();
        EXPECT_EQ(qsizetype(sliceAs<QVFilesModel>(state(), "Files")->filesModel.size()), listed);
        const auto shown = sliceAs<QVHErrorInfo>(state(), "Error");
        EXPECT_FALSE(shown && shown->errorCode == QVH_UI_OtherError);
        return;
    }

    // The engine confirms the index request with a success code and no result list.
    qv::testing::BusPeer engine("QvhRegister",
                                {"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE), "--on",
                                 "ACTION_FILE_SEARCH set ERROR_CODE 0", "--on", "ACTION_FILE_SEARCH reply"});
    ASSERT_TRUE(engine.ready());
    qv::Defaults::standard()->remove("currentViewModeTag"); // index mode
    qv::redux::QVStore::shared()->dispatch(
        QVFileActionCreator::searchFiles(qv::db::QVContentQueryPredicate(), searchWhereType::sidebar));

    ASSERT_TRUE(waitUntil(
        [&] {
            const auto error = sliceAs<QVHErrorInfo>(state(), "Error");
            const auto files = sliceAs<QVFilesModel>(state(), "Files");
            return error && error->errorCode == QVH_UI_OtherError && files && !files->isfetching;
        },
        20000));
    // What the engine was asked: the index form of the query.
    QVariantMap asked;
    ASSERT_TRUE(waitUntil([&] {
        for (const QVariant& r : engine.records())
            if (r.toMap().value("ACTION") == "ACTION_FILE_SEARCH") asked = r.toMap();
        return !asked.isEmpty();
    }));
    const auto query = qv::db::QVContentQueryPredicate::fromDictionary(asked.value("SEARCH").toMap());
    ASSERT_TRUE(query);
    EXPECT_FALSE(query->includesInfoOfSubEntity);
    EXPECT_EQ(query->searchAPIVersion, 2);
    EXPECT_EQ(query->batchSize, 0);
}

} // namespace
