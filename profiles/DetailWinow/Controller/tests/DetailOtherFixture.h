#pragma once

// The other-options tests on a private X server, bound to the real profile store, detail reducer
// and rules engine: a seeding reducer puts a state into the "DetailWindow" slice and records every
// action of the slice, and a holding presenter keeps each alert until the test answers it.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/WindowStates.h"

#include "CommonStandIn.h"

#include "qv/appkit/AppKit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QList>
#include <QPointer>

#include <functional>
#include <mutex>

namespace qv::profiles::testing {

using ObjectPtr = QSharedPointer<QVDisplayObject>;

// Every action of the detail slice, in order.
struct Sent {
    QString type;
    QVariant payload;
    DetailOspreyActionChange change() const { return payload.value<DetailOspreyActionChange>(); }
};

class DetailRecorder {
public:
    static DetailRecorder& instance();
    // Waits for the store to finish, then gives and forgets what was sent.
    QList<Sent> take();
    // Puts `state` into the slice.
    void seed(const DetailProfileState& state);

    std::mutex lock;
    QList<Sent> sent;
};

// Keeps each alert (by its message key) until answer() is called.
struct HoldingPresenter : qv::appkit::AlertPresenter {
    QStringList keys;
    // The view shown below each sheet's text, when it has one.
    QList<QPointer<QWidget>> accessories;
    QList<std::function<void(int)>> pending;
    int runModal(const qv::appkit::Alert& alert) override;
    void showSheet(QWidget*, const qv::appkit::Alert& alert, std::function<void(int)> done) override;
    void showApplicationModal(QWidget*, const qv::appkit::Alert& alert,
                              std::function<void(int)> done) override;
    // Answers the oldest alert with the first button (true) or the second.
    void answer(bool first);
};

// A profile of `deviceType` as the rules engine makes its display object, for destination
// `destination` (0 folder, 1 shared folder, 2 service, 3 the maker's cloud, 4 network folder).
ObjectPtr profileObject(qint64 deviceType, qint64 destination,
                        const std::function<void(QVProfile&)>& edit = {});
QVProfile profileOf(qint64 deviceType, qint64 destination, const std::function<void(QVProfile&)>& edit = {});

// The item lists as the rules leave them for the sheet-fed options.
QList<UIInfo> items(std::initializer_list<std::pair<qint64, const char*>> list);

int indexOfTag(const QComboBox* pop, qint64 tag);
// Selects the item tagged `tag` as the user would, which runs the pop-up's action.
void pick(QComboBox* pop, qint64 tag);

class DetailOther : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Publishes a state for `object` and waits until `shown` reports it.
    template <class View>
    void show(View& view, const ObjectPtr& object, qint64 deviceType,
              const QVProfile& profile = QVProfile()) {
        DetailProfileState s = DetailProfileState::fresh();
        s.displayObject = object;
        s.deviceType = deviceType;
        s.profileInfo = profile;
        // The view starts from an empty slice, not from what an earlier view was shown.
        DetailRecorder::instance().seed(DetailProfileState::fresh());
        view.show();
        DetailRecorder::instance().seed(s);
        waitFor([&] { return view.displayObject() == object; });
        DetailRecorder::instance().take();
    }
    void waitFor(const std::function<bool()>& done);
    // Shows the window and waits until it is on screen: the X server has then told it the size it
    // was shown at, and a size given to it later is not undone by that word arriving late.
    static bool showOnScreen(QWidget* window);

    HoldingPresenter* alerts = nullptr;
};

} // namespace qv::profiles::testing
