#pragma once

// The cells of the metadata tables: read-only grey cells, editable text and amount cells, the date
// cell with its calendar popover, and the two type cells whose pop-up replaces the text while they
// have the focus. A pane makes a cell, fills it and sets the callbacks through which the cell
// reports the user's edits; every callback carries the row's key, so that two rows whose labels
// read alike never edit each other's field. A callback left unset makes its edit do nothing.

#include "dazu/meta/QVHMetaInfoDatePickers.h"
#include "dazu/meta/QVHMetaInfoStack.h"
#include "dazu/meta/QVHMetaInfoTableView.h"

#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QPainter;

namespace qv::dazu {

class QVHTextFieldForNewOS26;

// A read-only label or value over a coloured background.
class QVHGrayCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVHGrayCellView(QWidget* parent = nullptr);
    QVHTextFieldForNewOS26* backText = nullptr;
    QLabel* textField = nullptr;
    void changeBackGround(const QColor& backColor);
};

// A read-only value in a plain cell: only its text field takes the background colour, inset from
// the cell's edges, so the table shows around it.
class QVHPlainTextCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVHPlainTextCellView(QWidget* parent = nullptr);
    QLabel* textField = nullptr;
    void changeFieldBackGround(const QColor& backColor);
};

// An editable text value: Return commits through `settext`, Escape runs `resttext`.
class QVHMetaViewtableCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVHMetaViewtableCellView(QWidget* parent = nullptr);
    NotifyOnFocusTextField* textField = nullptr;
    QString rowKey;
    QString strinivalue;
    std::function<void(const QString& rowKey, const QString& text)> settext;
    std::function<void(const QString& rowKey)> resttext;
    void settextaction();
    void textEndEdit(QLineEdit* sender);
    void textcommit();
    void cancelOperation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool actionSet_ = false;
};

// An editable text of several lines (comments): Return starts a new line, Tab leaves the field, and
// leaving it commits through `settext` when the text changed; Escape runs `resttext`. A change that
// would go past `maxLength` UTF-16 units (0: no limit) keeps what fits, cut between graphemes.
class QVHMetaViewMultilinetableCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVHMetaViewMultilinetableCellView(QWidget* parent = nullptr);
    ~QVHMetaViewMultilinetableCellView() override;
    QPlainTextEdit* textField = nullptr;
    QString rowKey;
    QString strinivalue;
    int maxLength = 0;
    // Leaving the field reports its text even when it is the stored one (the pane compares it).
    bool commitsUnchanged = false;
    std::function<void(const QString& rowKey, const QString& text)> settext;
    std::function<void(const QString& rowKey)> resttext;
    // The stored text shown, the start of every later limit check.
    void setText(const QString& text);
    QString text() const;
    void textcommit();
    void cancelOperation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void limitText();
    QString accepted_;
    bool adjusting_ = false;
    bool cancelled_ = false;
};

// An editable amount: the text read in the locale's currency separators (ASCII digits for
// Arabic-Indic ones) reaches `settextDoublevalue` as a number. A text that is no number is refused:
// nothing is reported and the cell shows the stored value again.
class QVHMetaViewNumbertableCellView : public QVHMetaViewtableCellView {
    Q_OBJECT
public:
    explicit QVHMetaViewNumbertableCellView(QWidget* parent = nullptr);
    double inivalue = 0;
    // The text the pane filled in (the stored value as shown).
    QString storedText;
    std::function<void(const QString& rowKey, double value)> settextDoublevalue;
    // The number an amount text stands for; none when it is no number.
    static std::optional<double> parseAmount(const QString& text, const QLocale& locale = QLocale(),
                                             std::optional<bool> arabic = std::nullopt);
    void numberEndEdit(QLineEdit* sender);
};

// The focus target of a date cell after its popover closes.
class QVHMetaDateView : public QWidget {
    Q_OBJECT
public:
    explicit QVHMetaDateView(QWidget* parent = nullptr);
    std::function<void()> resign;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// A date with a button that opens the calendar popover. A picked day shows at once and reaches
// `setdocdate` on the next turn of the event loop.
class QVHMetaDoctableCellView : public QWidget, public KeyViewChainModifierDelegate {
    Q_OBJECT
public:
    explicit QVHMetaDoctableCellView(QWidget* parent = nullptr);
    QToolButton* _btndateedit = nullptr;
    QVHMetaDateView* _docdateview = nullptr;
    QVHMetaInfoDatePickerView* _docdatevalue = nullptr;
    QString rowKey;
    QDate inidatevalue = QDate::currentDate();
    std::function<void(const QString& rowKey, const QDate& date)> setdocdate;
    std::function<void(const QString& rowKey)> resttext;
    QVHInformationDatePickerViewCtl* _datePopover = nullptr;
    bool issetctrcolor = false;

    // Shows a stored date: a missing one (invalid, or the distant future that stands for none) is
    // blank and opens the calendar on today, where picking today counts as a change.
    void showStoredDate(const QDateTime& stored);
    bool isMissingDate() const { return property("missingDate").toBool(); }
    // Whether `picked` changes what the cell showed: a missing date left blank is no change, one
    // picked (today included) is.
    bool changesDate(const QDate& picked) const;
    void showDateSetAction();
    void savedate();
    void setctrcolor(bool on);
    void cancelOperation();
    bool isPopoverShown() const;
    // Hides the calendar; the focus stays where it is.
    void closePopover();
    QWidget* modifyKeyViewChainAndGetLastControl() override { return _docdatevalue; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The pop-up button of the type cells: a flat box with a chevron. The items of the current type are
// disabled while its menu is open.
class QVHBasicInfoDoctypePopup : public QPushButton {
    Q_OBJECT
public:
    explicit QVHBasicInfoDoctypePopup(QWidget* parent = nullptr);
    std::function<void()> resign;
    QMenu* popupMenu() const { return menu_; }
    // Called before the menu opens (the receipt item is titled afresh there) and after it closed.
    std::function<void()> willOpenMenu;
    void menuWillOpen();
    void menuDidClose();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* menu_;
};

// The geometry of the flat pop-up box, for a cell frame (x, y, w, h): box, chevron box and title.
struct QVHPopUpBoxGeometry {
    static constexpr double arrowContentSize = 16;
    static constexpr double arrowSize = 10;
    static QRectF box(const QRectF& frame);
    static QRectF chevron(const QRectF& frame, bool arabic);
    static QRectF title(const QRectF& platformTitle, bool arabic);
    // Draws the box, the chevron and the title (black while highlighted) for the appearance.
    static void draw(QPainter& painter, const QRectF& frame, bool highlighted, const QString& text,
                     const QColor& textColor);
};

// The document-type cell: the type's text, replaced by the pop-up while the cell has the focus.
class QVHBasicInfotableCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVHBasicInfotableCellView(QWidget* parent = nullptr);
    QLabel* textField = nullptr;
    QLabel* imageView = nullptr;
    QVHBasicInfoDoctypePopup* _btnDoctypePopup = nullptr;
    QString rowKey;
    std::function<void(const QString& rowKey, const QString& title)> setDoctype;
    std::function<void(const QString& rowKey)> resetpopup;
    QString strinivalue;
    bool issetctrcolor = false;
    bool isShowPopupBtn = true;
    // Receipts may be invoices (the application's setting).
    static std::function<bool()>& isCondorEZRAdd();

    virtual void setpopupMenuitem(const QString& disableItemTitle);
    // Checks the item whose title is `title`.
    void selectItem(const QString& title);
    void doctypePopupChange(QAction* item);
    void cancelOperation();
    bool isPopupShown() const;

protected:
    struct Item {
        int tag;
        QString title, image, identifier;
    };
    virtual QList<Item> menuItems() const;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void swap(bool popup);
};

// The receipt-kind cell: receipt or invoice.
class QVHTypetableCellView : public QVHBasicInfotableCellView {
    Q_OBJECT
public:
    using QVHBasicInfotableCellView::QVHBasicInfotableCellView;

protected:
    QList<Item> menuItems() const override;
};

// The action button of the label cells: a rounded highlight under the mouse while enabled, and
// tabbing onto it scrolls the panel to its cell.
class QVHMetaExtAppBtn : public QPushButton {
    Q_OBJECT
public:
    explicit QVHMetaExtAppBtn(QWidget* parent = nullptr);
    QColor backgroundColor() const { return background_; }
    void mouseEntered();
    void mouseExited();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_{Qt::transparent};
};

// What the label cells' buttons do (the shared helpers by default).
struct QVHMetaExtAppActions {
    std::function<void(const QString&)> openmail, openmap, openurl;
    std::function<void(const QVariantMap&)> revealFileInFinder;
    static QVHMetaExtAppActions& shared();
};

// A business-card label with a button that writes a mail (1), shows an address on a map (2) or opens
// a web page (3); other kinds do nothing.
class QVHMetaCardTableNameCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVHMetaCardTableNameCellView(QWidget* parent = nullptr);
    QLabel* textField = nullptr;
    QVHMetaExtAppBtn* _btnextapp = nullptr;
    int _extType = -1;
    QString _extstring;
    void extAction();
};

// The basic-information label with a button that reveals the content's file (kind 4).
class QVHMetaBasicTableNameCellView : public QWidget {
    Q_OBJECT
public:
    explicit QVHMetaBasicTableNameCellView(QWidget* parent = nullptr);
    QLabel* textField = nullptr;
    QVHMetaExtAppBtn* _btnFileExplorer = nullptr;
    int _type = -1;
    QVariantMap _dicFileInfo;
    void revealFileInFinder();
};

} // namespace qv::dazu
