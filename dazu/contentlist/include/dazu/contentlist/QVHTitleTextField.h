#pragma once

// The title field of the content lists' items: a single click on the title of an item that is
// already selected starts inline renaming after a short delay, unless the click turns out to be part
// of a double click or Control was held; Escape cancels the renaming. The field only detects the
// gesture; the item that owns it does the editing through TextEditDelegate. The collection views,
// which draw their titles, start their edits after the same delay.

#include <QLineEdit>

#include <functional>
#include <optional>

namespace qv::dazu {

class TextEditDelegate {
public:
    virtual ~TextEditDelegate() = default;
    virtual void textEditHandle() = 0;
    virtual bool getIsSelected() = 0;
    virtual void textEscEdit() = 0;
};

class QVHTitleTextField : public QLineEdit {
    Q_OBJECT
public:
    // A press starts the edit this long after it, unless a second press came first.
    static constexpr int kEditDelayMs = 200;

    explicit QVHTitleTextField(QWidget* parent = nullptr);
    bool bDoubleClick = false;
    TextEditDelegate* editDelegate = nullptr;
    // Runs `step` after `ms` on the main loop (a timer unless a test sets another).
    std::function<void(int ms, std::function<void()> step)> scheduleAfter;
    // The field is being edited (it takes typing): a press then starts nothing.
    bool isSelectable() const { return !isReadOnly(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The text field of the grey metadata cells and the inquiry sidebar: a plain text field.
class QVHTextFieldForNewOS26 : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
};

} // namespace qv::dazu
