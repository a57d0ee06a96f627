/*
 * Forms the base of the pane bodies that show a table, and answers the content commands of the
 * menus for them. It is the table's data source, sizes itself to its rows and reloads them when
 * the section has opened. A command passes through three steps that have to agree:
 * handlesCommand() claims it, validateUserInterfaceItem() decides whether it is enabled, and
 * perform() runs it. The last two work on the global selection supplied by the command services
 * and not on a selection in this table.
 */
#include "dazu/meta/QVHMetaInfoTableBaseVC.h"

#include "dazu/contentlist/QVHContentCommands.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/NotificationCenter.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QAction>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qv::dazu {

namespace C = ContentCommand;

namespace {

const QVHContentCommandServices& services() {
    return contentCommandServices();
}

// A missing item counts as tag 0, and stateOff() below counts it as unchecked, so a command sent
// without a menu item behaves like an unchecked item with tag 0.
int tagOf(const QAction* item) {
    return item ? item->data().toInt() : 0;
}

bool stateOff(const QAction* item) {
    return !item || !item->isChecked();
}

// Yields a value only when the stored setting really is an integer, so callers can tell an unset
// or mistyped setting from 0.
std::optional<qint64> integerDefault(const char* key) {
    const QVariant v = ::qv::Defaults::standard()->value(QLatin1String(key));
    if (!qv::plist::variantIsInteger(v)) return std::nullopt;
    return v.toLongLong();
}

void post(const QString& name, const QVariantMap& info = {}) {
    NotificationCenter::defaultCenter().post(name, nullptr, info);
}

} // namespace

QVHMetaInfoTableBaseVC::QVHMetaInfoTableBaseVC(QWidget* parent) : QVHMetaInfoBodyBaseVC(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tableScrollView = new QVHMetatableScrollView(this);
    tableScrollView->setFrameShape(QFrame::NoFrame);
    tableScrollView->setWidgetResizable(true);
    // The body is made as tall as its rows by adjustConstraint(), so vertical scrolling is left to
    // the surrounding scroll area.
    tableScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableScrollView->setFocusPolicy(Qt::NoFocus);
    tableView = new QVHMetaInfoTableView;
    tableScrollView->setWidget(tableView);
    // The pane paints the background behind its rows (the table itself only in the dark appearance).
    tableScrollView->viewport()->setAutoFillBackground(false);
    tableView->setAutoFillBackground(false);
    layout->addWidget(tableScrollView);
    qv::appkit::attachResponder(this, this);
}

void QVHMetaInfoTableBaseVC::viewDidLoad() {
    QVHMetaInfoBodyBaseVC::viewDidLoad();
    tableView->dataSource = this;
    // With no rows yet the height is that of the header alone. This replaces the height the base
    // class has just saved, so a subclass has to call adjustConstraint() again once it knows its
    // rows.
    adjustConstraint(0);
}

QWidget* QVHMetaInfoTableBaseVC::viewFor(QVHMetaInfoTableView*, int, int) {
    return nullptr;
}

// Row 0 decides the way of counting. If it has a height of its own, each row adds its height, or
// rowHeight as a fallback, plus the spacing: heights 30, none and 20 with rowHeight 20 and spacing
// 2 give 32 + 22 + 22 = 76. Otherwise the whole part of rowHeight is multiplied by the row count.
// The header is added in both cases.
void QVHMetaInfoTableBaseVC::adjustConstraint(int rows) {
    const int header = tableView->headerHeight ? int(*tableView->headerHeight) : 0;
    double total = 0;
    bool perRow = rows > 0 && heightOfRow(0).has_value();
    if (perRow) {
        for (int r = 0; r < rows; ++r)
            total += heightOfRow(r).value_or(tableView->rowHeight) + tableView->intercellSpacing;
    } else {
        total = double(int(tableView->rowHeight)) * rows;
    }
    const double height = int(total) + header;
    if (hasHeightConstraint) setHeightConstant(height);
    // The saved height is what animateDisclosure() opens to, so it is updated even when no
    // constraint applies the height now.
    savedDefaultHeight = height;
}

// Reached at the end of animateDisclosure(), with or without animation, so the rows are rebuilt
// once the section has its full height.
void QVHMetaInfoTableBaseVC::didShow() {
    reloadAndSelectItemIfNecessary();
}

void QVHMetaInfoTableBaseVC::reloadAndSelectItemIfNecessary() {
    tableView->reloadData();
    QPointer<QVHMetaInfoTableView> table(tableView);
    // Builds the tab chain once more on the next turn of the event loop, after the current handler
    // has finished. The table is the timer's context as well, so the call lapses if the table goes
    // first.
    QTimer::singleShot(0, tableView, [table] {
        if (table) table->modifyKeyViewChain();
    });
}

// ---- menu commands -----------------------------------------------------------------------------

bool QVHMetaInfoTableBaseVC::handlesCommand(const QString& action) {
    static const QStringList known{C::copy,
                                   C::paste,
                                   C::deleteAction,
                                   C::openFiles,
                                   C::toggle,
                                   C::deleteTrashFiles,
                                   C::backTrashFiles,
                                   C::AddTag,
                                   C::TypeChange,
                                   C::rename,
                                   C::extApp,
                                   C::outputCardContent,
                                   C::outputReceiptContent,
                                   C::doMergePagesAction,
                                   C::editJpegCollection,
                                   C::printFiles,
                                   C::output,
                                   C::outputCard,
                                   C::outputReceipt,
                                   QStringLiteral("removeNewsBackground:"),
                                   C::curveMend,
                                   C::reRecognition,
                                   C::doRawDataDeleteAction,
                                   C::openFilesFromProgram,
                                   C::sendToMail};
    return known.contains(action);
}

// The tutorial block is asked first and overrules everything else, even an empty action. The
// remaining rules are tried in turn, and an action without a rule ends at the final true.
bool QVHMetaInfoTableBaseVC::validateUserInterfaceItem(const QString& action, QAction* item) {
    const QVHContentCommandServices& s = services();
    if (s.tutorialBlocks && s.tutorialBlocks(action)) return false;
    if (action.isEmpty()) return true;
    const QVariantList sel = s.globalSelection();
    const qsizetype count = sel.size();
    const bool trash = s.folderType().bInTrash;
    // These two are lambdas so that the selection is examined only for commands that need it, and
    // only when the cheaper tests before them have not already settled the answer.
    auto ai = [&] { return s.isHasAIOcrContent(sel); };
    auto flag = [&] { return s.getSelectedFilesTypeFlag(sel); };
    QObject* window = windowOfView(tableView);
    if (action == C::copy) return s.validateBeforeCopy(sel);
    if (action == C::paste) return s.validateBeforePaste();
    if (action == C::deleteAction) return s.validateBeforeDelete(sel);
    if (action == C::openFiles) return !ai() && count > 0 && !s.isHasTransferDataNoActualFile(sel);
    if (action == C::toggle) return !ai() && count > 0 && !trash;
    if (action == C::deleteTrashFiles || action == C::backTrashFiles) return trash && count > 0;
    if (action == C::AddTag) return !ai() && count == 1 && s.isCanbeAdd();
    if (action == C::TypeChange) {
        // Stays -1 unless the service names a current type, and the test for 0 or more then leaves
        // the item unchecked. If the service reports 2, the item with tag 2 gets the mark and the
        // one with tag 3 loses it.
        int checked = -1;
        const bool enabled = s.validateBeforeTypeChange(sel, tagOf(item), &checked);
        if (item) {
            item->setCheckable(true);
            item->setChecked(checked >= 0 && checked == tagOf(item));
        }
        return enabled;
    }
    if (action == C::rename) {
        // An index-list mode other than 3 blocks renaming, and so does mode 3 together with view
        // mode 1. With no integer stored for the index-list mode, the decision is left to the
        // service alone.
        const auto indexList = integerDefault("currentIndexListModeTagKey");
        if (indexList && *indexList != 3) return false;
        const auto viewMode = integerDefault(kCurrentViewModeTag);
        if (indexList && *indexList == 3 && viewMode && *viewMode == 1) return false;
        return s.validateBeforeRename(sel);
    }
    if (action == C::extApp) return s.validateBeforeExtApp(sel);
    if (action == C::outputCardContent) {
        const SelectedFileTypeFlag f = flag();
        return f.iKindCount < 2 && f.bBusinessCard && !f.bFeedbacking;
    }
    if (action == C::outputReceiptContent) {
        const SelectedFileTypeFlag f = flag();
        return f.iKindCount <= 1 && f.bReceipt && !f.bFeedbacking && !ai();
    }
    if (action == C::doMergePagesAction) return s.validateBeforeA3Merge(sel, window);
    if (action == C::editJpegCollection) return s.validateBeforeEditJpegCollection(sel, window);
    if (action == C::printFiles) return s.validateBeforePrintFiles(sel);
    if (action == C::output) return s.validateBeforeOutput(sel);
    if (action == C::outputCard) return flag().bBusinessCard && !ai();
    if (action == C::outputReceipt) return s.validateBeforeOutputReceipt(sel);
    if (action == QLatin1String("removeNewsBackground:"))
        return s.validateBeforeRemoveNewsBackground(sel, window);
    if (action == C::curveMend) return s.validateBeforeCurveMend(sel, window);
    // Needs a selection of exactly one kind, fully finished, with file paths, and with neither
    // photos, other file types, password-protected files nor AI OCR content, outside the trash.
    if (action == C::reRecognition) {
        const SelectedFileTypeFlag f = flag();
        return !trash && !f.bOtherFileType && f.iKindCount == 1 && !f.bPhoto && f.bAllFinished &&
               !f.bNoFilePath && !s.checkFileHasPsw(sel) && !ai();
    }
    if (action == C::doRawDataDeleteAction) {
        if (trash || !flag().bAllFinished || ai() || count == 0) return false;
        // One entry that has both the plist file and the raw data is enough: with three selected
        // and only the second qualifying, the command is enabled.
        for (const QVariant& content : sel)
            if (s.isHasCurveMendPlistFile(content.toMap()) &&
                s.isHasCurveMendRawDataAndDatFile(content.toMap()))
                return true;
        return false;
    }
    return true;
}

// Selection, ids and folder state are read once at the start, so the branches work on the same
// snapshot. Many branches repeat checks made during validation, because the state may have changed
// since the menu was validated. Where refusedByScanTo() answers true, the command ends there.
void QVHMetaInfoTableBaseVC::perform(const QString& action, QAction* item) {
    const QVHContentCommandServices& s = services();
    const QVariantList sel = s.globalSelection();
    const qsizetype count = sel.size();
    const bool trash = s.folderType().bInTrash;
    const QStringList ids = s.storedSelectionIds();
    QWidget* window = windowOfView(tableView);
    // Some services answer through a callback that may run after this pane is gone; those
    // callbacks test this pointer before using the pane.
    QPointer<QVHMetaInfoTableBaseVC> self(this);

    if (action == C::copy) {
        if (count > 0) s.writeDataToPasteBoard(sel);
    } else if (action == C::paste) {
        s.pasteGeneralPasteboard();
    } else if (action == C::deleteAction) {
        if (trash) {
            if (!ids.isEmpty()) s.backFiles(ids);
            return;
        }
        if (refusedByScanTo(sel)) return;
        if (!ids.isEmpty()) s.deleteFiles(ids);
    } else if (action == C::deleteTrashFiles) {
        if (trash) s.deleteFiles(ids);
    } else if (action == C::backTrashFiles) {
        if (trash) s.backFiles(ids);
    } else if (action == C::openFiles) {
        if (s.isDataSync()) return s.openDataSyncFiles(sel);
        if (count == 0 || refusedByScanTo(sel)) return;
        const QVariantMap info{{QLatin1String(ContentCommandNotification::object), sel}};
        // When the service shows a message, opening is left to the callback, which posts on the
        // main queue. Otherwise the same notification is posted right below. The lambda holds
        // copies of the services and the info, so it does not depend on this call's locals.
        const bool message = s.isShowMsgForPreviewOpenPswPdf(sel, [s, info] {
            s.mainQueueAsync(
                [info] { post(QLatin1String(ContentCommandNotification::PreviewOpenFiles), info); });
        });
        if (!message) post(QLatin1String(ContentCommandNotification::PreviewOpenFiles), info);
    } else if (action == C::toggle) {
        if (s.isDataSync() || s.isHasAIOcrContent(sel) || refusedByScanTo(sel)) return;
        post(QLatin1String(ContentCommandNotification::OpenTogglePreviewPanel));
    } else if (action == C::printFiles) {
        if (refusedByScanTo(sel)) return;
        if (s.checkOS1015ContentAccess(sel)) s.printSendLauncher();
    } else if (action == C::AddTag) {
        post(QStringLiteral("AddTag"));
    } else if (action == C::TypeChange) {
        // Choosing the type that already carries the check mark does nothing.
        if (!stateOff(item)) return;
        const auto type = documentTypeOfTypeChangeTag(tagOf(item));
        if (type && window) s.docTypeChange(window, sel, *type);
    } else if (action == C::rename) {
        if (refusedByScanTo(sel)) return;
        post(QStringLiteral("ChangeTitleFromMetaVC"));
    } else if (action == C::outputCardContent) {
        if (!stateOff(item) || refusedByScanTo(sel)) return;
        const int tag = tagOf(item);
        // Tags 0, 1 and 3 lead to the URL panel and tag 2 to the vCard panel; any other tag does
        // nothing. A missing item reads as tag 0 and so opens the URL panel.
        if (tag == 0 || tag == 1 || tag == 3) s.openUrlSelectPanel(tag, window);
        if (tag == 2) s.openVCardSelectPanel(tag, window);
    } else if (action == C::outputReceiptContent) {
        if (!stateOff(item) || refusedByScanTo(sel)) return;
        s.outputReceiptContent(window);
    } else if (action == C::doMergePagesAction) {
        if (refusedByScanTo(sel) || count == 0 || !s.checkOS1015ContentAccess(sel)) return;
        // The merge runs two steps later, after the content check and a hop to the main queue. The
        // pane is therefore tested in the innermost lambda, just before it is used.
        s.isContainAIContents(sel, [s, sel, self] {
            s.mainQueueAsync([s, sel, self] {
                if (self) s.mergePages(sel, self.data());
            });
        });
    } else if (action == QLatin1String("removeNewsBackground:") || action == C::curveMend) {
        // Both commands share the checks that follow, but removing the background works on exactly
        // one entry, while curve mending passes the whole selection on.
        if (action != C::curveMend && count != 1) return;
        if (refusedByScanTo(sel) || !s.checkOS1015ContentAccess(sel)) return;
        const bool news = action != C::curveMend;
        s.isContainAIContents(sel, [s, sel, self, news] {
            if (!self) return;
            news ? s.removeNewsBackground(sel, self.data()) : s.curveMend(sel, self.data());
        });
    } else if (action == C::editJpegCollection) {
        if (refusedByScanTo(sel) || !s.checkOS1015ContentAccess(sel)) return;
        // The count is tested first, so first() is never called on an empty list.
        if (count == 1 &&
            sel.first().toMap().value(QLatin1String(db::ItemKey::Text::fileTypeKey)).toInt() == 3)
            s.editJpegCollection(sel, this);
    } else if (action == C::doRawDataDeleteAction) {
        if (count == 0 || !window || refusedByScanTo(sel)) return;
        s.rawDataDelete(sel, window);
    } else if (action == C::reRecognition) {
        if (count == 0 || refusedByScanTo(sel)) return;
        if (s.contentMainWindow()) s.reRecognition(sel);
    }
    // outputCard:, output:, outputReceipt:, extApp:, openFilesFromProgram:, sendToMail: are submenu
    // parents; their items carry the real commands.
}

} // namespace qv::dazu
