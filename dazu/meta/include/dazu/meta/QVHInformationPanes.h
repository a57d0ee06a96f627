#pragma once

// The panes of the panel that show the selection's facts: the basic information (title, type,
// dates, file facts; the title and the document type of one content can be edited) and the memo and
// date panes of documents and photos. Every edit is sent as a metadata edit of the contents the pane
// was given, and the pane stays read-only until the panel hands it new rows or the edit is refused.

#include "dazu/meta/QVHMetaInfoSections.h"
#include "dazu/meta/QVHMetaInfoTableBaseVC.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/Appearance.h"

#include <QPointer>

namespace qv::dazu {

class QVHComboboxTableCellView;
class QVHBasicInfotableCellView;
class QVHMetaViewtableCellView;
class QVHMetaViewMultilinetableCellView;
class QVHMetaDoctableCellView;

// Sends a metadata edit ({"Base"|"Document"|"Photo": {key: value}}) of the given contents; the
// file action of the state store by default. False when it could not be sent.
std::function<bool(const QStringList& objectIds, const QVariantMap& metaInfo)>& metaInfoEditSender();
// Starts the document-type change of one content; the landed change by default.
std::function<void(QWidget* window, const QVariantList& files, qint64 toType)>& metaDocTypeChanger();

class QVHInformationBaseViewCtl : public QVHMetaInfoTableBaseVC {
    Q_OBJECT
public:
    explicit QVHInformationBaseViewCtl(QWidget* parent = nullptr);
    ~QVHInformationBaseViewCtl() override;

    bool IsOnlyContentbesel = false;
    bool isViewdidshow = false;
    QVHContentStatus _contentStatus;
    QPointer<QVHComboboxTableCellView> _titleeditCell;
    QPointer<QVHBasicInfotableCellView> _doctypeeditCell;
    QStringList _arrObjectids;
    bool _dataDidEidt = false;
    bool _dataDidCancel = false;
    QVariantMap _filemodle;
    QStringList _arrtitlelist;
    bool _isOkDidDoctypeChange = false;
    bool _isfileCouldAccess = true;
    QVariantMap _dicFileInfo;

    QString headerTitle() const override;
    QString headerSection() const override { return QStringLiteral("Basic Information"); }
    void viewDidLoad() override;
    void didShow() override { isViewdidshow = true; }
    std::optional<double> heightOfRow(int) const override { return 24; }
    QWidget* viewFor(QVHMetaInfoTableView* table, int column, int row) override;

    void reset();
    void setdata(const QVariantList& rows, const QVHContentStatus& status, const QVariantMap& fileInfo);
    bool iseditable() const;
    void updateSearchablePDFInfo(bool consistent, bool searchable, OCRType kind);
    void updateSearchablePDFInfoForEmptyValue();
    // The password row of several PDFs once their files were read.
    void updatePasswordInfo(const QVariant& detail);
    void tableviewClick(int column, int row);
    void setTitlChangeData(const QString& text);
    void setDoctypeChangeData(const QString& text);
    void reseteditable();
    void resettableview();
    void resettitle();
    void settitleeditCellReload();
    void doThemeChange();

private:
    void setSearchableDetail(const QVariant& detail);
    void setRowDetail(const QString& key, const QVariant& detail);
    void makeCellTextDideditable();
    std::vector<ObserverToken> observers_;
};

// The memo and date pane of documents and of photos. The memo of one content is edited in place
// (several lines, at most 256 characters, committed when the field is left); the date of one content,
// or of several that share the day, is picked for all of them. Values the contents differ in, and the
// memo of several contents, are shown read-only.
class QVHInformationMemoDateViewCtl : public QVHMetaInfoTableBaseVC, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    QVHInformationMemoDateViewCtl(MemoDateKind kind, QWidget* parent = nullptr);
    ~QVHInformationMemoDateViewCtl() override;

    bool IsOnlyContentbesel = false;
    bool isViewdidshow = false;
    QVHContentStatus _contentStatus;
    QStringList _arrObjectids;
    bool _dataDidEidt = false;
    bool _dataDidCancel = false;
    // The date row shows a date that can be picked.
    bool _bDtIseditable = false;
    QVariantMap _dicFileInfo;
    std::function<void()> titleCellReload;
    // The memo and date cells the table made last.
    QPointer<QVHMetaViewMultilinetableCellView> _memoeditCell;
    QPointer<QVHMetaDoctableCellView> _dateeditCell;

    QString headerTitle() const override;
    QString headerSection() const override { return QStringLiteral("metaview_doctypeitem"); }
    void viewDidLoad() override;
    void didShow() override { isViewdidshow = true; }
    // The memo row shows two lines.
    std::optional<double> heightOfRow(int row) const override { return row == 0 ? 48 : 24; }
    QWidget* viewFor(QVHMetaInfoTableView* table, int column, int row) override;
    void doThemeChange() override;

    void reset();
    // Editing ends: a memo being typed is committed, the calendar closes, the table takes the focus.
    void reseteditable();
    void setdata(const QVariantList& rows, const QVHContentStatus& status, const QVariantMap& fileInfo);
    // Whether the contents may be edited at all (not the trash, the data-sync view, a content being
    // synchronised or processed).
    bool iseditable() const;
    void tableviewClick(int column, int row);
    void setmemoFirstResponder();
    void setDateFirstResponder();
    // The edits of the rows; each sends at most one metadata edit.
    void setMemo(const QString& text);
    void setDate(const QDate& date);
    // Escape in the memo: the stored memo again, nothing sent.
    void resettableview();
    // Escape in the date.
    void canceltableviewFordate();
    // The stored values again unless an edit is awaited.
    void canceltableview();
    // The stored values again and editable (a refused edit).
    void forceresettableview();
    void restoreStoredValues() { forceresettableview(); }

private:
    void send(const QString& key, const QVariant& value);
    void makeCellTextDideditable();
    void reloadRow(int row);
    MemoDateKind kind_;
    std::vector<ObserverToken> observers_;
};

class QVHInformationDocViewCtl : public QVHInformationMemoDateViewCtl {
    Q_OBJECT
public:
    explicit QVHInformationDocViewCtl(QWidget* parent = nullptr)
        : QVHInformationMemoDateViewCtl(MemoDateKind::document, parent) {}
};

class QVHInformationPhotosViewCtl : public QVHInformationMemoDateViewCtl {
    Q_OBJECT
public:
    explicit QVHInformationPhotosViewCtl(QWidget* parent = nullptr)
        : QVHInformationMemoDateViewCtl(MemoDateKind::photo, parent) {}
};

// Covers a pane with the mask that tells what runs on its contents (recognition, feedback, AI
// extraction, in that order); nothing when none runs. The mask carries the given object name.
void layContentStatusMask(QWidget* pane, const QVHContentStatus& status, const QString& maskName);

} // namespace qv::dazu
