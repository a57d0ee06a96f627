#pragma once

// A small window that holds the preview's strip and main view the way the send-to programs do, for
// the preview's tests and pictures until those programs use it: the strip beside the page view, page
// buttons with the page number, the zoom slider from the fit scale to 4.0, turn and delete buttons,
// and a resize that refits the shown page.

#include <qv/preview/STOMainView.h>
#include <qv/preview/STOThumbView.h>
#include <qv/preview/STOZoomSlider.h>

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

namespace qv::testing {

class PreviewHost : public QWidget {
    Q_OBJECT
public:
    explicit PreviewHost(QWidget* parent = nullptr);
    ~PreviewHost() override;

    // Loads both views with a contents dictionary or with plain files and starts the strip.
    bool showContents(const QVariantMap& info);
    bool showFiles(const QStringList& paths);

    qv::preview::STOMainView* mainView() const { return main_; }
    qv::preview::STOThumbView* strip() const { return strip_; }
    QSlider* zoom() const { return zoom_; }
    QToolButton* button(const QString& name) const;
    QString pageText() const { return page_->text(); }

    void turnRight();
    void turnLeft();
    void deleteShownPage();
    // The send's temporary save, as the programs make it when they hand the documents on: the
    // edited copy of a single-file content shown by showContents() written into the main view's
    // temporary folder, whose path it answers (empty when the save fails).
    QString saveEditedCopies(const QString& creator);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void afterLoad();
    void pageChanged();

    QScrollArea* stripScroll_ = nullptr;
    QScrollArea* mainScroll_ = nullptr;
    qv::preview::STOThumbView* strip_ = nullptr;
    qv::preview::STOMainView* main_ = nullptr;
    qv::preview::STOZoomSlider* zoom_ = nullptr;
    QLabel* page_ = nullptr;
    QVariantMap shown_;
};

} // namespace qv::testing
