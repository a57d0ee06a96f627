/*
 * Puts display objects into the real store, records what the windows send back, and holds alerts
 * for the tests to answer. A seed replaces the detail slice outright, while the slice's own
 * actions are logged and then handed to the real reducer, so windows see true results. The reducer
 * and the tests share the log under a lock, and take() waits for the store's queue before reading
 * it. SetUp resets the slice, the log and the alert presenter for each test.
 */
#include "DetailOtherFixture.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVReduxKit/Action.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QTest>

namespace qv::profiles::testing {

namespace {
const char kSeed[] = "test.detail.other.seed";
} // namespace

DetailRecorder& DetailRecorder::instance() {
    // Made on first use and kept for the whole program, so the reducer is added to the store once
    // and its captured pointer stays valid.
    static DetailRecorder* r = [] {
        auto* made = new DetailRecorder;
        // The slice's own reducer, which records each action before the real reducer applies it.
        auto reducer = qv::redux::Reducer<qv::redux::StateDict>::make(
            kDetailWindowSlice,
            [made](const std::optional<qv::redux::StateDict>& state,
                   const qv::redux::Action& action) -> std::optional<qv::redux::StateDict> {
                if (!state) return state;
                // Handled before the recording below, so seeding does not show up in what take()
                // gives.
                if (action.type() == QLatin1String(kSeed)) {
                    qv::redux::StateDict tree = *state;
                    tree.insert(kDetailWindowSlice, action.payload());
                    return tree;
                }
                if (action.type().startsWith(QLatin1String("##QVReduxKit-DetailWindow-"))) {
                    // The lock covers only the append and is released before the real reducer
                    // runs.
                    std::lock_guard guard(made->lock);
                    made->sent.append({action.type(), action.payload()});
                }
                static const DetailWindowReducer real;
                return real.handleAction(state, action);
            },
            {},
            [](const std::optional<qv::redux::StateDict>& state, const qv::redux::Action&) {
                return std::optional<qv::redux::StateDict>(state.value_or(qv::redux::StateDict{}));
            });
        ProfileStore::appendProfileReducers(ProfileStore::shared().get(), {reducer});
        return made;
    }();
    return *r;
}

QList<Sent> DetailRecorder::take() {
    ProfileStore::registry().queue()->sync([] {});
    std::lock_guard guard(lock);
    return std::exchange(sent, {});
}

void DetailRecorder::seed(const DetailProfileState& state) {
    // Does not wait for the result; callers follow it with take() or wait for the view to show the
    // state.
    ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        QString::fromLatin1(kSeed), "DetailWindow", QVariant::fromValue(state)));
}

// Answered at once with the first button, so it adds a key but nothing to `pending`.
int HoldingPresenter::runModal(const qv::appkit::Alert& alert) {
    keys << alert.key;
    return 0;
}
void HoldingPresenter::showSheet(QWidget*, const qv::appkit::Alert& alert, std::function<void(int)> done) {
    keys << alert.key;
    // Only sheets add an entry here, while all three kinds add a key, so positions in the two
    // lists need not match.
    accessories << alert.accessory;
    pending << std::move(done);
}
void HoldingPresenter::showApplicationModal(QWidget*, const qv::appkit::Alert& alert,
                                            std::function<void(int)> done) {
    keys << alert.key;
    pending << std::move(done);
}
void HoldingPresenter::answer(bool first) {
    ASSERT_FALSE(pending.isEmpty());
    // The callback leaves the list before it runs, so it may raise another alert, which then joins
    // the end of the queue.
    pending.takeFirst()(first ? 0 : 1);
}

// The device type is not used here. Destinations 1 and 4 also get a folder path, and `edit` runs
// last, so it can override any of the defaults.
QVProfile profileOf(qint64, qint64 destination, const std::function<void(QVProfile&)>& edit) {
    QVProfile p;
    p.ProfileID = QStringLiteral("P-1");
    p.SettingName = QStringLiteral("Weekly letters");
    p.Destination = destination;
    if (destination == 1) p.SharedFolder = QStringLiteral("/srv/shared/scans");
    if (destination == 4) p.SNetworkFolderInfo.FolderPath = QStringLiteral("//filer/scans");
    QVConfig c;
    c.DocType = 1;
    c.Resolutions = 2;
    p.Configs = {c};
    p.DocType = 1;
    if (edit) edit(p);
    return p;
}

ObjectPtr profileObject(qint64 deviceType, qint64 destination, const std::function<void(QVProfile&)>& edit) {
    const QVProfile p = profileOf(deviceType, destination, edit);
    auto o = NSProfileMethods::shared().profileST2DisplayObject(deviceType, p, false, false);
    // The kind the form shows, as the add and edit windows set it.
    o->Destination->value = destination;
    return o;
}

QList<UIInfo> items(std::initializer_list<std::pair<qint64, const char*>> list) {
    QList<UIInfo> out;
    for (const auto& [v, t] : list)
        out << UIInfo(0, v, QString::fromUtf8(t));
    return out;
}

// Gives the first match, or -1 when no item has the tag.
int indexOfTag(const QComboBox* pop, qint64 tag) {
    for (int i = 0; i < pop->count(); ++i)
        if (itemTag(pop, i) == tag) return i;
    return -1;
}

void pick(QComboBox* pop, qint64 tag) {
    const int i = indexOfTag(pop, tag);
    ASSERT_GE(i, 0) << pop->objectName().toStdString() << " has no item " << tag;
    // setCurrentIndex does not emit activated, which Qt keeps for the user's choice, so it is
    // emitted by hand. This also runs the action when the item was already current.
    pop->setCurrentIndex(i);
    emit pop->activated(i);
}

void DetailOther::SetUp() {
    // Skipping returns from SetUp and leaves out the test body, but TearDown still runs.
    if (!qv::testing::VirtualDisplay::shared().ok())
        GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
    qv::testing::testApp("qvprofiles_detail_other_tests");
    QApplication::setStyle(QStringLiteral("Fusion"));
    qv::testing::useGoldenFont();
    // Each test starts from a slice with nothing in it, whatever the one before left.
    DetailRecorder::instance().seed(DetailProfileState::fresh());
    // Waits until the reset has been applied and drops anything an earlier test left recorded.
    DetailRecorder::instance().take();
    auto presenter = std::make_unique<HoldingPresenter>();
    // A plain pointer, taken before ownership moves to setCurrent, so tests can still read the
    // keys and give answers.
    alerts = presenter.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
}

void DetailOther::TearDown() {
    // Gives up the presenter that `alerts` points to, so `alerts` must not be used after this.
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    // The environment and the default locale belong to the whole program, so a language set by one
    // test would otherwise reach the next.
    resetProfileEnvironment();
    QLocale::setDefault(QLocale::c());
}

// Gives up after 20 seconds. The failure is reported, but only this function returns, so the
// calling test goes on.
void DetailOther::waitFor(const std::function<bool()>& done) {
    QTRY_VERIFY_WITH_TIMEOUT(done(), 20000);
}

bool DetailOther::showOnScreen(QWidget* window) {
    window->show();
    // False if the window was not exposed within Qt's default time, so callers should check the
    // result.
    return QTest::qWaitForWindowExposed(window);
}

} // namespace qv::profiles::testing
