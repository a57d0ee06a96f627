/*
 * Joins the strip, the main view, the page buttons and the zoom slider into one window and keeps
 * them in step. The main view holds the page, the turns and the deletions; the host reads them
 * back and keeps no page number of its own. Loading, paging, turning, deleting and resizing end in
 * pageChanged(), which brings the label, strip, slider and buttons up to date. The contents
 * dictionary is kept from loading so that a later save can name the file the edits belong to.
 */
#include "qv/testing/PreviewHost.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace qv::testing {

PreviewHost::PreviewHost(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PreviewHost"));
    stripScroll_ = new QScrollArea(this);
    stripScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll_->setFixedWidth(180);
    // The views are made without a parent because setWidget() hands them to their scroll areas,
    // which delete them.
    strip_ = new qv::preview::STOThumbView;
    stripScroll_->setWidget(strip_);
    mainScroll_ = new QScrollArea(this);
    main_ = new qv::preview::STOMainView;
    mainScroll_->setWidget(main_);
    // The strip moves the main view itself when a page is chosen, so the host has only to follow.
    strip_->setSTOMainView(main_);

    auto* tools = new QHBoxLayout;
    // The object name is the key by which button() finds the button again, and pageChanged() looks
    // up four of them without a null check. Renaming one here means renaming it there.
    const auto add = [&](const QString& name, QStyle::StandardPixmap icon, auto slot) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setIcon(style()->standardIcon(icon));
        connect(b, &QToolButton::clicked, this, slot);
        tools->addWidget(b);
        return b;
    };
    add(QStringLiteral("top"), QStyle::SP_MediaSkipBackward, [this] {
        main_->topPage();
        pageChanged();
    });
    add(QStringLiteral("previous"), QStyle::SP_MediaSeekBackward, [this] {
        main_->previousPage();
        pageChanged();
    });
    page_ = new QLabel(this);
    page_->setObjectName(QStringLiteral("page"));
    page_->setMinimumWidth(60);
    page_->setAlignment(Qt::AlignCenter);
    tools->addWidget(page_);
    add(QStringLiteral("next"), QStyle::SP_MediaSeekForward, [this] {
        main_->nextPage();
        pageChanged();
    });
    add(QStringLiteral("bottom"), QStyle::SP_MediaSkipForward, [this] {
        main_->bottomPage();
        pageChanged();
    });
    tools->addSpacing(12);
    add(QStringLiteral("turnLeft"), QStyle::SP_BrowserReload, [this] { turnLeft(); });
    add(QStringLiteral("turnRight"), QStyle::SP_BrowserStop, [this] { turnRight(); });
    add(QStringLiteral("delete"), QStyle::SP_TrashIcon, [this] { deleteShownPage(); });
    tools->addStretch();
    zoom_ = new qv::preview::STOZoomSlider(main_, this);
    zoom_->setObjectName(QStringLiteral("zoom"));
    zoom_->setFixedWidth(160);
    tools->addWidget(zoom_);

    auto* views = new QHBoxLayout;
    views->setSpacing(0);
    views->addWidget(stripScroll_);
    views->addWidget(mainScroll_, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addLayout(tools);
    column->addLayout(views, 1);

    // The queued connection leaves the repaint to the event loop instead of running it inside the
    // renderer's signal.
    connect(strip_, &qv::preview::STOThumbView::thumbnailRendered, strip_, qOverload<>(&QWidget::update),
            Qt::QueuedConnection);
    // A click or an arrow in the strip changes the page shown.
    connect(strip_, &qv::preview::STOThumbView::pageSelected, this, [this](int) { pageChanged(); });
    // This has to come last, since it uses the label, the slider and the four page buttons.
    pageChanged();
}

// The views are released while they still exist; QWidget's destructor deletes them afterwards.
// After a close this is the second release, so releaseViewMemory() has to bear being called twice.
PreviewHost::~PreviewHost() {
    strip_->releaseViewMemory();
    main_->releaseViewMemory();
}

// Searches the child widgets at every depth and gives null for an unknown name.
QToolButton* PreviewHost::button(const QString& name) const {
    return findChild<QToolButton*>(name);
}

bool PreviewHost::showContents(const QVariantMap& info) {
    // Kept for saveEditedCopies(), which takes the file's path and the content's ID from it.
    shown_ = info;
    const bool ok = main_->setSTOFileWithContentsInfo(info);
    strip_->setSTOFileWithContentsInfo(info);
    afterLoad();
    return ok;
}

bool PreviewHost::showFiles(const QStringList& paths) {
    // Plain files have no contents dictionary; with this empty, saveEditedCopies() finds no file
    // and answers an empty string.
    shown_.clear();
    const bool ok = main_->setSTOFileWithPath(paths);
    strip_->setSTOFileWithPath(paths);
    afterLoad();
    return ok;
}

void PreviewHost::afterLoad() {
    main_->setCurrentPage(1);
    strip_->setCurrentPage(1);
    strip_->drawStart();
    pageChanged();
}

// The main view's page wins: the strip is set to it only where the two differ. With page 4 of 4
// shown, "next" and "bottom" are disabled; with nothing loaded the label is empty.
void PreviewHost::pageChanged() {
    const int n = main_->getPageCount();
    page_->setText(n ? QStringLiteral("%1 / %2").arg(main_->getCurrentPage()).arg(n) : QString());
    if (n && strip_->getCurrentPage() != main_->getCurrentPage())
        strip_->setCurrentPage(main_->getCurrentPage());
    zoom_->sync();
    for (const char* name : {"top", "previous"})
        button(QLatin1String(name))->setEnabled(main_->getCurrentPage() > 1);
    for (const char* name : {"next", "bottom"})
        button(QLatin1String(name))->setEnabled(main_->getCurrentPage() < n);
}

void PreviewHost::turnRight() {
    if (!main_->rotatePage(90)) return;
    main_->UpdatePreviewImages();
    // Setting the page to itself is meant: it makes the view lay out the page anew, now that the
    // turn has exchanged its width and height.
    main_->setCurrentPage(main_->getCurrentPage());
    pageChanged();
}

void PreviewHost::turnLeft() {
    // A quarter turn to the left is given as 270 degrees clockwise.
    if (!main_->rotatePage(270)) return;
    main_->UpdatePreviewImages();
    main_->setCurrentPage(main_->getCurrentPage());
    pageChanged();
}

void PreviewHost::deleteShownPage() {
    const int shown = main_->getCurrentPage();
    // The last remaining page cannot be deleted.
    if (main_->getPageCount() < 2 || !main_->deletePage()) return;
    // The next page moves up into the gap, so the number stays unless the last page went: deleting
    // page 4 of 4 shows page 3, deleting page 1 shows what was page 2.
    main_->setCurrentPage(std::min(shown, main_->getPageCount()));
    main_->UpdatePreviewImages();
    strip_->refreshFromMainView();
    strip_->drawStart();
    pageChanged();
}

QString PreviewHost::saveEditedCopies(const QString& creator) {
    // The file list must be at the top level of the dictionary. A dictionary that nests several
    // contents has none there and gives an empty answer, as does a content of several files.
    const QVariantList files = shown_.value(QStringLiteral("FileDataArray")).toList();
    if (files.size() != 1) return {};
    QVariantMap entry{{QStringLiteral("FILE_PATH"), files.front().toMap().value(QStringLiteral("FilePath"))},
                      {QStringLiteral("FILE_INDEX"), 1}};
    // Without edits the pointer is null and the entry goes out without this key.
    if (const QVariantMap* edits = main_->getPageInfosDic())
        entry.insert(QStringLiteral("FileEditedInfo"), *edits);
    const QVariantList list{QVariantMap{{shown_.value(QStringLiteral("ContentID")).toString(), entry}}};
    return main_->saveFileToTemporary(list, {}, creator);
}

void PreviewHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The shown page is fitted again once the layout gave the views their new sizes.
    QTimer::singleShot(0, this, [this] {
        main_->setCurrentPage(main_->getCurrentPage());
        strip_->setCurrentPage(strip_->getCurrentPage());
        pageChanged();
    });
}

void PreviewHost::closeEvent(QCloseEvent* event) {
    strip_->releaseViewMemory();
    main_->releaseViewMemory();
    QWidget::closeEvent(event);
}

} // namespace qv::testing
