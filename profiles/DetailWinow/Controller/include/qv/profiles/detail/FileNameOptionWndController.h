#pragma once

// The file-name option window (sheet 4): the custom file name of receipts and business cards made
// of named items joined by marks. The used items, in file-name order, and the available ones stand
// in two lists; the arrows move the selected item between them, a drag puts the used items in
// another order, and the format field shows the name, whose marks between the items can be changed.
// Every change goes to the slice on an edited copy of the object; OK keeps the changes, Cancel and
// the close button give the object back as it was when the window opened.

#include "qv/profiles/detail/DetailSheets.h"

#include "qv/appkit/Appearance.h"

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
namespace qv::dazu {
class QVColorButton;
class QVIconButton;
} // namespace qv::dazu

namespace qv::profiles {

class FormatterValidator;

class FileNameOptionWndController : public QVDetailSheetWndController, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit FileNameOptionWndController(QObject* parent = nullptr);
    ~FileNameOptionWndController() override;

    // The type under which a dragged row travels: the row number as decimal text, nothing else.
    static constexpr char kRowMimeType[] = "application/x-quvindra-filename-item-row";
    // The marks that may join the items of a file name.
    static const QStringList& marks();

    void prepareShowWindow(const QVariant& param) override;

    void tableViewItemIsSelect();
    void leftMoveAction();
    void rightMoveAction();
    void okAction();
    void cancelAction() override;
    void helpAction() {}
    void typFNUseItemChange();
    // The list to show for a stored one: a copy whose receipt date has the title of the layout.
    QList<UIInfo> tableListLoadData(const QList<UIInfo>* infoValues) const;
    void viewRefresh();
    void doThemeChange() override;

    // Dragging in the used list: the start (the payload of the dragged row, null when refused), the
    // offer for a drop between rows before `row` (true: a move is offered), and the drop itself.
    QMimeData* writeRows(QListWidget* table);
    bool validateDrop(QListWidget* table, int row) const;
    bool acceptDrop(QListWidget* table, const QMimeData* data, int row);
    // The text field's edit by the user.
    void controlTextDidChange();

    // Whether the detail window's document-type pop-up is hidden; set by the opener. Together with a
    // scanner of the AE kind it gives the AE receipt layout.
    std::function<bool()> docTypePopUpHidden;
    // Whether the selected scanner is of the AE kind; by default from the profile windows' slice.
    std::function<bool()> deviceIsAE;
    bool aeReceiptLayout() const;

    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }
    const QList<UIInfo>& usedItems() const { return tableUsedTitleList; }
    const QList<UIInfo>& useableItems() const { return tableUseableTitleList; }
    int usedSelectedRow() const { return useTitleSelectRow; }
    int useableSelectedRow() const { return useableTitleSelectRow; }

    QListWidget* tableUseTitle = nullptr;
    QListWidget* tableUseableTitle = nullptr;
    QLineEdit* txtTitle = nullptr;
    QLabel* txtMark = nullptr;
    qv::dazu::QVColorButton* btnOK = nullptr;
    qv::dazu::QVColorButton* btnCancel = nullptr;
    QLabel *labelUseTitle = nullptr, *labelUseableTitle = nullptr, *labelTitle = nullptr,
           *labelMark = nullptr;
    qv::dazu::QVIconButton* btnLeft = nullptr;
    qv::dazu::QVIconButton* btnRight = nullptr;
    QLabel *txtTitleUse = nullptr, *txtCustomize = nullptr;
    QFrame *boxLeft = nullptr, *boxRight = nullptr;
    QFrame* bodyView = nullptr;

protected:
    void buildWindow(QWidget* window) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    bool cloudProfile() const;
    void updateArrowButtons();
    // Fills `table` with the titles of `list` and selects the row a reload leaves selected: the
    // remembered one, the new last one when it was past the end, none in an empty list.
    void reload(QListWidget* table, const QList<UIInfo>& list, int& rememberedRow);
    void rowSelected(QListWidget* table);
    void showItemAlert(qint64 code);
    QString fileNameTitle() const;

    QList<UIInfo> tableUsedTitleList;
    QList<UIInfo> tableUseableTitleList;
    int useableTitleSelectRow = -1;
    int useTitleSelectRow = -1;
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    QSharedPointer<QVDisplayModeDetail> qvDisplayModeDetail = QSharedPointer<QVDisplayModeDetail>::create();
    qint64 nDocType = 0;
    qint64 typFNUseItemchangeType = -1;
    QList<UIInfo> typFNUsedItemOld;
    int tmpSelectRow = -1;
    bool isFirstLoad = true;
    bool reloading_ = false;
    std::unique_ptr<FormatterValidator> formatter_;
};

} // namespace qv::profiles
