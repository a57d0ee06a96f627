// The detail-settings reducer: its initial state, the shapes it accepts, the undo points and the
// file-name limit, with the real rules and a scripted stand-in for the cloud rules.
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVReduxKit/Action.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::redux::Action;
using qv::redux::BaseAction;
using qv::redux::StateDict;
using T = DetailProfileActionTypes;
using ObjectPtr = QSharedPointer<QVDisplayObject>;
using C = QVControlID;

namespace {

// Records which cloud rule was called and returns one preset code from both methods, so a test can
// force a warning without real cloud rules. Calls pile up until a test clears them.
struct ScriptedCloud : DetailCloudRules {
    QStringList calls; // "<control>:<service>"
    qint64 answer = 0;
    qint64 controlAction(QVControlID control, QVDisplayModeDetail&, const QString& service,
                         QVDisplayObject*) override {
        calls << QString::number(qint64(control)) + ":" + service;
        return answer;
    }
    UIError controlValueChange(QVControlID control, qint64, qint64, QVDisplayObject& object,
                               qint64) override {
        calls << QString::number(qint64(control)) + ":value";
        // The tests use values other than 7, so 7 marks an object the rule has touched and any
        // other value one from before it.
        object.ContinueScan->value = 7; // the rules changed the object
        return UIError{answer, {"arg"}};
    }
};

// Builds an object with one detail per given type, just type 1 by default. In these tests
// destinations 2 and 3 lead to the cloud rules, 0 and 4 to the local ones.
ObjectPtr form(qint64 destination, std::initializer_list<qint64> docTypes = {1}) {
    auto o = ObjectPtr::create();
    o->Destination->value = destination;
    for (qint64 t : docTypes) {
        auto d = QSharedPointer<QVDisplayModeDetail>::create();
        d->DocType->value = t;
        o->DocDetails.append(d);
    }
    return o;
}

QVDisplayModeDetail& detailIn(const ObjectPtr& o, qint64 type) {
    for (const auto& d : o->DocDetails)
        if (d->DocType->value == type) return *d;
    // Throwing makes a missing type fail the test at once instead of handing out a null reference.
    throw std::runtime_error("no detail");
}

// Keeps one tree for the whole test and feeds each result of send into the next, so the sends
// build on each other and their order matters.
class DetailReducer : public ::testing::Test {
protected:
    // Declared before the reducer, whose initialiser uses it; members are initialised in the order
    // of their declaration.
    std::shared_ptr<ScriptedCloud> cloud = std::make_shared<ScriptedCloud>();
    DetailWindowReducer reducer{cloud};
    StateDict tree;

    void SetUp() override {
        // The slice has to be in the tree beforehand, as handleAction ignores every action but
        // Init without it.
        DetailProfileState s = DetailProfileState::fresh();
        s.displayObject = form(0);
        tree.insert("DetailWindow", QVariant::fromValue(s));
    }
    DetailProfileState state() const { return tree.value("DetailWindow").value<DetailProfileState>(); }
    void setState(const DetailProfileState& s) { tree.insert("DetailWindow", QVariant::fromValue(s)); }
    template <class P> DetailProfileState send(T type, const P& payload) {
        const auto next = reducer.handleAction(tree, *makeDetailAction(type, payload));
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(next);
        if (next) tree = *next;
        return state();
    }
};

} // namespace

TEST_F(DetailReducer, InitialState) {
    const BaseAction init(qv::redux::ActionTypes::Init, "DetailWindow");
    const BaseAction initNoName(qv::redux::ActionTypes::Init, "");

    // An existing slice stays; a tree without one gets a fresh one, also for an empty reducer name.
    DetailProfileState mine = state();
    // A fresh slice has type 1, so finding 3 afterwards shows that Init didn't replace the slice.
    mine.docType = 3;
    setState(mine);
    EXPECT_EQ(reducer.handleAction(tree, init)->value("DetailWindow").value<DetailProfileState>().docType, 3);
    // The empty name has to lead to the same key as the full one.
    for (const BaseAction* a : {&init, &initNoName}) {
        const auto added = reducer.handleAction(StateDict{{"Other", 1}}, *a);
        ASSERT_TRUE(added && added->contains("DetailWindow"));
        const auto s = added->value("DetailWindow").value<DetailProfileState>();
        EXPECT_EQ(s.docType, 1);
        EXPECT_EQ(s.deviceType, 0);
        EXPECT_EQ(s.sheetWndID, 0);
        EXPECT_EQ(s.errorData.errCode, 0);
        // Adding the slice must not drop what else the tree holds.
        EXPECT_EQ(added->value("Other"), 1);
    }
    // A none tree stays none, whatever the action.
    EXPECT_FALSE(reducer.handleAction(std::nullopt, init));
    // The payload is well formed here, so it is the none tree alone that stops the action.
    EXPECT_FALSE(reducer.handleAction(std::nullopt,
                                      *makeDetailAction(T::DoctypeChange, DetailDoctypeChange{3, form(0)})));
}

TEST_F(DetailReducer, ActionsOfAnotherShapeChangeNothing) {
    DetailProfileState before = state();
    // A pending code makes a wrongly accepted action visible: the declined ErrorChange below would
    // reset 45 to 0 if its null object were let through.
    before.errorData = UIError{45, {}};
    setState(before);
    const StateDict given = tree;
    // One entry for each way to be turned down: an unknown type, another action's record, an
    // invalid QVariant, a null object in two records, and an integer where a whole state is
    // expected.
    const QList<qv::redux::ActionPtr> actions{
        qv::redux::makeAction<BaseAction>("##QVReduxKit-DetailWindow-Unknown##", "DetailWindow", QVariant(1)),
        makeDetailAction(T::ActionChange, DetailEScanChange{form(0), 1}),
        makeDetailAction(T::ActionChange, QVariant()),
        makeDetailAction(T::ErrorChange, DetailErrorChange{false, nullptr, false}),
        makeDetailAction(T::SheetWndClose, DetailSheetWndClose{0, nullptr, false}),
        makeDetailAction(T::SheetWndOpen, QVariant(2)),
    };
    for (const auto& a : actions) {
        // Sent to the same unchanged tree each time, so the outcome for one action can't hide that
        // of the next.
        const auto next = reducer.handleAction(tree, *a);
        ASSERT_TRUE(next);
        const auto s = next->value("DetailWindow").value<DetailProfileState>();
        EXPECT_TRUE(s == before) << a->type().toStdString();
        EXPECT_EQ(s.errorData.errCode, 45);
        EXPECT_EQ(next->keys(), given.keys());
    }
}

TEST_F(DetailReducer, ActionChangeSnapshotAndKeptCode) {
    auto previous = form(0);
    previous->ContinueScan->value = 5;
    // Only the resolution takes the previous object as the undo point.
    send(T::ActionChange, DetailActionChange{form(0), C::kColorMode, 1, previous});
    EXPECT_FALSE(state().snapshot);
    send(T::ActionChange, DetailActionChange{form(0), C::kResolutions, 1, previous});
    ASSERT_TRUE(state().snapshot);
    EXPECT_EQ(state().snapshot->ContinueScan->value, 5);
    // A different pointer with the same content shows that the snapshot is a copy and not the
    // sender's object.
    EXPECT_NE(state().snapshot, previous);

    // No detail of the type: no rule runs and the pending code stays (and is an undo point).
    DetailProfileState s = state();
    s.errorData.errCode = 44;
    setState(s);
    // The object has a detail of type 2 alone while the action asks for type 1, which is how the
    // lookup comes to fail.
    auto object = form(0, {2});
    object->ContinueScan->value = 3;
    const auto next = send(T::ActionChange, DetailActionChange{object, C::kColorMode, 1, nullptr});
    EXPECT_EQ(next.errorData.errCode, 44);
    EXPECT_TRUE(next.displayObject->isEqual(object.get()));
    EXPECT_NE(next.displayObject, object); // published as a new object
    // The 5 comes from the snapshot of the earlier resolution change, not from the 3 of the object
    // just sent: the error copy prefers the snapshot to the working object.
    EXPECT_EQ(next.errorCopy->ContinueScan->value, 5);
}

TEST_F(DetailReducer, ActionChangeRoutesCloudControls) {
    struct Row {
        qint64 destination;
        C control;
        QString call; // empty: the local rules
    };
    auto serviceWithoutText = form(2);
    // The number before the colon is the control's value, 53 or 124. After it comes "none" when
    // the service has no text, and nothing for the OCR method, which is called with an empty name.
    // Destinations 0 and 4 must not reach the cloud at all.
    for (const Row& r : {Row{2, C::kButtonDefination, "53:none"}, Row{3, C::kButtonDefination, "53:none"},
                         Row{2, C::kTextOCRMethod, "124:"}, Row{3, C::kTextOCRMethod, "124:"},
                         Row{0, C::kTextOCRMethod, ""}, Row{4, C::kButtonDefination, ""}}) {
        // The recording runs on from row to row, so it is emptied to leave just this row's call.
        cloud->calls.clear();
        send(T::ActionChange, DetailActionChange{form(r.destination), r.control, 1, nullptr});
        EXPECT_EQ(cloud->calls, r.call.isEmpty() ? QStringList{} : QStringList{r.call})
            << r.destination << " " << qint64(r.control);
    }
    // A service's text comes from the profile, the cloud's from the detail.
    auto service = form(2);
    service->QCloudConfig->ExternalService->strValue = QString("Box");
    auto qcloud = form(3);
    detailIn(qcloud, 1).QCloudConfig->ExternalService->strValue = QString("Drive");
    cloud->calls.clear();
    // Destination 2 reads the text from the profile's own config and destination 3 from that of
    // the detail, so each text is set in one place only.
    send(T::ActionChange, DetailActionChange{service, C::kButtonDefination, 1, nullptr});
    send(T::ActionChange, DetailActionChange{qcloud, C::kButtonDefination, 1, nullptr});
    EXPECT_EQ(cloud->calls, (QStringList{"53:Box", "53:Drive"}));
}

TEST_F(DetailReducer, OspreyContinueScanOnOwnModelsOnlyClearsTheCode) {
    for (qint64 device : {31, 32}) {
        DetailProfileState s = state();
        s.deviceType = device;
        // The argument shows that the whole error is reset and not just its code.
        s.errorData = UIError{44, {"a"}};
        setState(s);
        auto object = form(0);
        object->ContinueScan->value = 1;
        object->OspreyContinueScanMode->value = 99; // no rule may touch this
        const auto next = send(T::OspreyActionChange, DetailOspreyActionChange{object, C::kContinueScan});
        EXPECT_EQ(next.errorData, UIError{});
        EXPECT_TRUE(next.displayObject->isEqual(object.get()));
    }
}

TEST_F(DetailReducer, ReceiptValueErrorCopy) {
    DetailProfileState s = state();
    // Destination 3 sends the value change to the scripted rules, whose code the rows choose.
    s.displayObject = form(3);
    setState(s);
    struct Row {
        qint64 code;
        bool renews;
    };
    // Codes 31 and 51 are published but count as a change that went through, so they make no error
    // copy, as with 0. Code 52 does make one.
    for (const Row& r : {Row{31, false}, Row{51, false}, Row{52, true}, Row{0, false}}) {
        DetailProfileState cleared = state();
        // Removed before each row, so that an error copy found afterwards was made by this row's
        // action.
        cleared.errorCopy.reset();
        setState(cleared);
        cloud->answer = r.code;
        auto object = form(3);
        object->ContinueScan->value = 4;
        const auto next = send(T::ReceiptValueChange, DetailReceiptValueChange{object, 1, C::kPDFSearchable});
        // Code and argument both reach the slice, also for the codes that don't renew the error
        // copy.
        EXPECT_EQ(next.errorData, (UIError{r.code, {"arg"}}));
        EXPECT_EQ(bool(next.errorCopy), r.renews) << r.code;
        if (r.renews) {
            EXPECT_EQ(next.errorCopy->ContinueScan->value, 4); // from before the rule
        }
        // The published object carries the rule's 7, while the error copy above still has 4.
        EXPECT_EQ(next.displayObject->ContinueScan->value, 7);
        EXPECT_EQ(object->ContinueScan->value, 4); // the sender's object is never changed
    }
}

TEST_F(DetailReducer, CancelledSheetGoesBackToTheLatestSnapshot) {
    auto opening = form(0);
    opening->ContinueScan->value = 1;
    DetailProfileState open = DetailProfileState::fresh();
    open.displayObject = opening;
    open.sheetWndID = 2;
    EXPECT_EQ(send(T::SheetWndOpen, open).sheetWndID, 2);

    auto edited = opening->copy();
    edited->OspreyContinueScanMode->value = 3;
    // This action takes no snapshot, so the one from opening the sheet is still the undo point for
    // the cancel below.
    send(T::OspreyActionChange, DetailOspreyActionChange{edited, C::kOspreyContinueScanMode});
    // The edited object goes along with the cancel to show that the reducer ignores it: mode 3
    // must not come back.
    auto cancelled = send(T::SheetWndClose, DetailSheetWndClose{0, edited, false});
    EXPECT_EQ(cancelled.sheetWndID, 0);
    EXPECT_TRUE(cancelled.displayObject->isEqual(opening.get()));
    EXPECT_NE(cancelled.displayObject, opening);
    // Had the snapshot itself been published, a change to the displayed object would reach the
    // undo point.
    EXPECT_NE(cancelled.displayObject, cancelled.snapshot);

    // A colour-mode change in the sheet takes a new undo point: the object just before it.
    send(T::SheetWndOpen, open);
    auto beforeColour = opening->copy();
    beforeColour->OspreyContinueScanMode->value = 8;
    send(T::ColorModeChange, DetailColorModeChange{beforeColour, 1, 1, C::kColorMode});
    // The payload is the opening object, which lacks the 8; the value has to come from the
    // snapshot.
    cancelled = send(T::SheetWndClose, DetailSheetWndClose{0, opening, false});
    EXPECT_EQ(cancelled.displayObject->OspreyContinueScanMode->value, 8);

    // OK takes the sheet's object.
    send(T::SheetWndOpen, open);
    // Same payload as in the first cancel, but confirmed, so now the edited object wins over the
    // snapshot.
    auto confirmed = send(T::SheetWndClose, DetailSheetWndClose{0, edited, true});
    EXPECT_TRUE(confirmed.displayObject->isEqual(edited.get()));
}

TEST_F(DetailReducer, AnsweringAWarning) {
    DetailProfileState s = state();
    // A cloud destination makes the scripted answer of 45 the result of the value change.
    s.displayObject = form(2);
    s.docType = 3;
    setState(s);
    auto before = form(2);
    before->ContinueScan->value = 2;
    cloud->answer = 45;
    EXPECT_EQ(send(T::ColorModeChange, DetailColorModeChange{before, 3, 1, C::kFileFormat}).errorData.errCode,
              45);

    // Declined: the object from before the change, no code.
    const auto declined = send(T::ErrorChange, DetailErrorChange{false, form(2), false});
    EXPECT_EQ(declined.errorData.errCode, 0);
    EXPECT_EQ(declined.displayObject->ContinueScan->value, 2);
    EXPECT_EQ(declined.docType, 3);

    // Accepted with the office flag: the document type becomes Document.
    cloud->answer = 45;
    // The decline above cleared the code, so the warning is raised again before it can be
    // accepted.
    send(T::ColorModeChange, DetailColorModeChange{before, 3, 1, C::kFileFormat});
    auto accepted = form(2);
    accepted->ContinueScan->value = 9;
    // The follow-up check looks for type 3, which neither object has, and so finds nothing to warn
    // about; the code ends at 0. The last flag turns the slice's type from 3 into 1.
    const auto next = send(T::ErrorChange, DetailErrorChange{true, accepted, true});
    EXPECT_EQ(next.docType, 1);
    EXPECT_EQ(next.errorData.errCode, 0);
    EXPECT_EQ(next.displayObject->ContinueScan->value, 9);
}

// The language message's answer comes with the profile as it was when the message was asked for:
// it changes the shown type's language, and a change made in the window meanwhile stays.
TEST_F(DetailReducer, ALanguageAnswerKeepsAChangeMadeWhileItWasAsked) {
    DetailProfileState s = state();
    s.docType = 1;
    setState(s);
    auto asked = form(0);
    // The 99 is set in the asked object alone, and the file split below in the changed one alone,
    // so each value tells which object it came from.
    detailIn(asked, 1).PaperLagOcr->value = 99;
    auto changed = form(0);
    detailIn(changed, 1).FileSplit->value = 1;
    s.displayObject = changed;
    setState(s);

    const auto declined = send(T::LanguageError, DetailLanguageError{false, asked});
    // Here and after the acceptance, taking over the payload's object as a whole would lose this
    // 1.
    EXPECT_EQ(detailIn(declined.displayObject, 1).FileSplit->value, 1);
    EXPECT_NE(detailIn(declined.displayObject, 1).PaperLagOcr->value, 99);

    const auto accepted = send(T::LanguageError, DetailLanguageError{true, asked});
    EXPECT_EQ(detailIn(accepted.displayObject, 1).FileSplit->value, 1);
    EXPECT_EQ(detailIn(accepted.displayObject, 1).PaperLagOcr->value, 99);
}

TEST(DetailReducerCheck, SlowPerformanceAfterTheFirstLanguage) {
    struct Row {
        qint64 oldLang, newLang, oldSearch, newSearch, notRegister, oldNaming, newNaming, code;
    };
    // From 9999 to a language with searchable PDF switched on, the unregistered flag picks 52 and
    // its absence 51. Naming going from 1 to 0 gives 31, from 0 to 1 nothing. Searchable PDF that
    // was on before gives nothing. In the last two rows searchable PDF and automatic naming both
    // come on, but an old language of 5, or one that stays 9999, ends the check first.
    for (const Row& r :
         {Row{9999, 1, 0, 1, 1, 1, 1, 52}, Row{9999, 1, 0, 1, 0, 1, 1, 51}, Row{9999, 1, 0, 0, 0, 1, 0, 31},
          Row{9999, 1, 0, 0, 0, 0, 1, 0}, Row{9999, 1, 1, 1, 0, 1, 1, 0}, Row{5, 1, 0, 1, 1, 1, 0, 0},
          Row{9999, 9999, 0, 1, 1, 1, 0, 0}}) {
        auto o = form(0, {3});
        auto n = form(0, {3});
        detailIn(o, 3).PaperLagOcr->value = r.oldLang;
        detailIn(n, 3).PaperLagOcr->value = r.newLang;
        detailIn(o, 3).PDFSearchable->value = r.oldSearch;
        detailIn(n, 3).PDFSearchable->value = r.newSearch;
        n->NotRegisterToDazu->value = r.notRegister;
        detailIn(o, 3).FileNamingMethod->value = r.oldNaming;
        detailIn(n, 3).FileNamingMethod->value = r.newNaming;
        EXPECT_EQ(DetailWindowReducer::searchPDFAndFileNamingMethodCheck(3, o.get(), n.get()).errCode, r.code)
            << r.oldLang << "/" << r.newLang << " " << r.newSearch << " " << r.newNaming;
    }
    // Neither object has a detail of type 2, so there is nothing to compare. The temporary objects
    // live until the end of the full expression, so the raw pointers stay valid during the call.
    EXPECT_EQ(
        DetailWindowReducer::searchPDFAndFileNamingMethodCheck(2, form(0, {3}).get(), form(0, {3}).get()),
        UIError{});
}

TEST_F(DetailReducer, FileNameLimitFollowsTheDigits) {
    struct Row {
        T type;
        qint64 format, digits, headUnits, limit, code;
    };
    // The limits are 250 - 5 = 245 for format 7, 251 - 5 = 246 for format 1 and 251 - 3 = 248 for
    // format 2. In the last row a head of 250 characters is longer than the 246 that five digits
    // leave; the rule answers 34 and the limit keeps its old 100.
    for (const Row& r :
         {Row{T::DigitsChange, 7, 5, 10, 245, 0}, Row{T::DigitsChange, 1, 5, 10, 246, 0},
          Row{T::UseFileNameDigitsChange, 2, 3, 10, 248, 0}, Row{T::DigitsChange, 1, 5, 250, 100, 34}}) {
        DetailProfileState s = state();
        // A value that none of the rows' formulas gives, so a limit that wasn't refreshed can be
        // recognised.
        s.fileNameLimit = 100;
        s.errorCopy.reset();
        setState(s);
        auto object = form(0);
        auto& d = detailIn(object, 1);
        d.FileFormat->value = r.format;
        d.FileNamingMethod->value = 2;
        d.FileNameHead->strValue = QString(int(r.headUnits), 'a');
        d.FileIndexDigits->value = r.digits;
        // For the use-digits type the value is just 1, while the digit count of 3 sits in the
        // detail; the expected 248 shows that the count is taken from there.
        const auto next =
            send(r.type, DetailDigitsChange{object, 1, r.type == T::DigitsChange ? r.digits : 1});
        EXPECT_EQ(next.errorData.errCode, r.code);
        EXPECT_EQ(next.fileNameLimit, r.limit);
        EXPECT_EQ(bool(next.errorCopy), r.code != 0);
        if (r.code) {
            // The full head is still there, as the error copy comes from the snapshot taken before
            // the rule ran.
            EXPECT_EQ(detailIn(next.errorCopy, 1).FileNameHead->strValue->size(), 250);
        }
    }
}

TEST(DetailReducerStore, RunsOnTheProfileStoreQueue) {
    const auto store = ProfileStore::shared();
    ASSERT_TRUE(store);
    // The DetailWindowReducer is a temporary and gone after this statement; the registered reducer
    // works on with its own copy.
    ASSERT_TRUE(ProfileStore::appendProfileReducers(store.get(), {DetailWindowReducer().reducer()}));
    // Without Init the tree would have no slice, and the DoctypeChange below would be ignored.
    store->dispatch(qv::redux::makeAction<BaseAction>(qv::redux::ActionTypes::Init, "DetailWindow"));
    // The empty block waits for the work queued before it, so the state is read after the action
    // has been reduced.
    ProfileStore::registry().queue()->sync([] {});
    ASSERT_TRUE(store->currentState() && store->currentState()->contains("DetailWindow"));

    store->dispatch(makeDetailAction(T::DoctypeChange, DetailDoctypeChange{3, form(0, {3})}));
    ProfileStore::registry().queue()->sync([] {});
    // A fresh slice has type 1, so 3 shows that the action went through the store to this reducer.
    EXPECT_EQ(store->currentState()->value("DetailWindow").value<DetailProfileState>().docType, 3);
}
