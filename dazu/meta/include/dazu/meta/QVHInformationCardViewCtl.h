#pragma once

// The business-card pane of the metadata panel: one row per card field (name and readings, company,
// department, title, address, phones, e-mail, web site, country, memo, date), edited in place. The
// address, e-mail and web-site titles carry a button that opens the value on a map, in a mail or in
// the browser. Several cards show their shared values grey and read-only; only a shared date can be
// edited for all of them. Every edit is sent as a business-card metadata edit of the shown cards, and
// the pane stays read-only until the panel hands it new rows or the edit is refused.
//
// Rows carry their field (carditem::Item), so masks and edits never depend on the titles' texts.

#include "dazu/meta/QVHMetaInfoSections.h"
#include "dazu/meta/QVHMetaInfoTableBaseVC.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/Appearance.h"

#include <QPointer>

#include <map>

namespace qv::dazu {

class QVHMetaCardTableNameCellView;

class QVHInformationCardViewCtl : public QVHMetaInfoTableBaseVC, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVHInformationCardViewCtl(QWidget* parent = nullptr);
    ~QVHInformationCardViewCtl() override;

    bool IsOnlyContentbesel = false;
    bool isViewdidshow = false;
    qint64 _idoubleclickitem = -1;
    QVHContentStatus _contentStatus;
    bool _bDtIseditable = false;
    QStringList _arrObjectids;
    bool _dataDidEidt = false;
    bool _dataDidCancel = false;
    bool _isStartEditing = false;
    std::function<void()> titleCellReload;
    QVariantMap _dicFileInfo;
    // The application's languages in preference order, the first of which names a sent country.
    std::function<QStringList()> preferredLocalizations;

    // The country's name of a stored region code: the code itself in the data-sync view, else the
    // name of the first "Regions" option of that code, or "".
    static QString getDisplayitemCountryValueFromID(const QString& id);
    // The entries of the "Regions" slice; an entry without an id whose name an entry with an id
    // has is left out.
    static QVariantList getAllRegions();
    // The country cell's list: sorted, hidden regions left out.
    static QVariantList countryListItems();
    // Asks for the region of a list entry to be hidden; nothing without its code.
    void hiddenRegionitem(const QVariantMap& entry);

    QString headerTitle() const override;
    QString headerSection() const override { return QStringLiteral("metaview_doctypeitem"); }
    void viewDidLoad() override;
    void didShow() override { isViewdidshow = true; }
    std::optional<double> heightOfRow(int row) const override;
    QWidget* viewFor(QVHMetaInfoTableView* table, int column, int row) override;
    void doThemeChange() override;

    void reset();
    void setdata(const QVariantList& rows, const QVHContentStatus& status, const QVariantMap& fileInfo);
    bool iseditable() const;

    // The field a shown row edits (from the row itself); -1 for none.
    int itemOfRow(int row) const;
    int rowOfItem(int item) const;
    // The cell that shows a field's value now; null when it is not shown.
    QWidget* cellOf(int item) const;
    // The title cell of the address, e-mail or web site; null when not shown.
    QVHMetaCardTableNameCellView* nameCellOf(int item) const;

    // The editing flow.
    void tableviewClick(int column, int row);
    void reseteditable();
    // The stored values again: every cell made anew, the field being typed in ended first without
    // sending.
    void restoreStoredValues();
    // Escape in a value cell: the stored values again, unless an edit is awaited.
    void cancelEdit();
    // Commits the field being edited, if any (before a click opens another).
    void setTextCommit();

    // The edits; each sends at most one business-card edit.
    void setTextChange(int item, const QString& text);
    void setDateChange(const QDate& date);
    // The country by name: a name not in the list is first added as a region. Sent with the
    // application's language, and not at all without one.
    void setCountryChange(const QString& text);

    // "RecognizeState": masks the value of the field being read from a marked region.
    void recognizeSingleItem(const Notification& note);

private:
    void layStatusMask();
    void send(const QVariantMap& attributes);
    std::vector<ObserverToken> observers_;
    std::map<int, QPointer<QWidget>> cells_;
    std::map<int, QPointer<QVHMetaCardTableNameCellView>> nameCells_;
    quint64 dateFills_ = 0;
};

} // namespace qv::dazu
