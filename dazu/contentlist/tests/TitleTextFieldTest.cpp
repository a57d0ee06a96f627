// The title field's gesture offscreen with a recording owner and the delayed steps run by hand.
#include "dazu/contentlist/QVHTitleTextField.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

// The platform variable has to be set before QApplication is constructed, which reads it then.
// QApplication keeps references to argc and argv, so both are static and outlive this call.
QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazucontentlist_titlefield_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Runs app() during static initialisation, so the application exists before a test body creates a
// widget.
QApplication* const kApp = app();

struct Owner : TextEditDelegate {
    bool selected = true;
    int edits = 0, escapes = 0;
    void textEditHandle() override { ++edits; }
    bool getIsSelected() override { return selected; }
    void textEscEdit() override { ++escapes; }
};

struct Field {
    // Declared before the field, so it is destroyed after it and editDelegate stays valid for the
    // widget's whole life.
    Owner owner;
    QVHTitleTextField field;
    std::vector<std::pair<int, std::function<void()>>> steps;
    Field() {
        field.setText(QStringLiteral("Invoice March"));
        field.editDelegate = &owner;
        // The lambda holds this, so a Field must stay where it was built: a copy's steps would
        // land in the original.
        field.scheduleAfter = [this](int ms, std::function<void()> step) {
            steps.emplace_back(ms, std::move(step));
        };
        field.resize(200, 22);
        field.show();
    }
    void runSteps() {
        // The list is emptied before the first step runs, so a step that schedules another doesn't
        // disturb the loop; the new one waits for the next call.
        for (auto& [ms, step] : std::exchange(steps, {})) {
            EXPECT_EQ(ms, 200);
            step();
        }
    }
};

} // namespace

TEST(TitleTextField, AClickOnASelectedTitleEditsAfterTheDelay) {
    struct Case {
        const char* what;
        bool selected;
        Qt::KeyboardModifiers modifiers;
        bool doubleClick, editing;
        int edits;
    };
    // Only the first case edits: selected is true at the press and false when the step runs, yet
    // edits goes from 0 to 1. The second has the reverse and stays at 0.
    for (const Case& c : {Case{"selected", true, Qt::NoModifier, false, false, 1},
                          Case{"not selected at the press", false, Qt::NoModifier, false, false, 0},
                          Case{"double click", true, Qt::NoModifier, true, false, 0},
                          Case{"Control-click", true, Qt::ControlModifier, false, false, 0},
                          Case{"already editing", true, Qt::NoModifier, false, true, 0}}) {
        Field f;
        f.owner.selected = c.selected;
        f.field.setReadOnly(!c.editing);
        if (c.doubleClick)
            QTest::mouseDClick(&f.field, Qt::LeftButton, c.modifiers, QPoint(10, 10));
        else
            QTest::mouseClick(&f.field, Qt::LeftButton, c.modifiers, QPoint(10, 10));
        // The selection may change after the press: the answer at the press counts.
        f.owner.selected = !c.selected;
        // The click alone must not start editing, whatever the case.
        EXPECT_EQ(f.owner.edits, 0) << c.what;
        f.runSteps();
        EXPECT_EQ(f.owner.edits, c.edits) << c.what;
    }
    // Without an owner a press schedules nothing that acts.
    Field none;
    none.field.editDelegate = nullptr;
    QTest::mouseClick(&none.field, Qt::LeftButton, {}, QPoint(10, 10));
    // There is no count to check here: the test passes if no step dereferences the null owner.
    none.runSteps();
}

TEST(TitleTextField, EscapeOnlyCancels) {
    Field f;
    // Writable stands for a title being edited, the state in which Escape has something to cancel.
    f.field.setReadOnly(false);
    f.field.setFocus();
    QTest::keyClick(&f.field, Qt::Key_Escape);
    EXPECT_EQ(f.owner.escapes, 1);
    EXPECT_EQ(f.owner.edits, 0);
    EXPECT_EQ(f.field.text(), QStringLiteral("Invoice March"));
}
