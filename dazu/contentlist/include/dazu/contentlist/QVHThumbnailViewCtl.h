#pragma once

// The thumbnail grid with its size bar: a slider from 70 to 150 per cent of the 120-point base
// tile (in tenths, so that values such as 93.5 survive) and two zoom buttons, the value kept in the
// user defaults across launches. GUI thread only.

#include "dazu/contentlist/QVHCollectionViewCtl.h"

#include <QSlider>
#include <QToolButton>

namespace qv::dazu {

namespace ThumbnailDefaultsKey {
inline constexpr char thumbnailViewSliderBarValue[] = "thumbnailViewSliderBarValue";
} // namespace ThumbnailDefaultsKey

class QVHThumbnailViewCtl : public QVHCollectionViewCtl {
    Q_OBJECT
public:
    // Where the size value is read and stored (the standard user defaults by default).
    struct SizeStore {
        std::function<QVariant()> read;
        std::function<void(double)> write;
    };
    static SizeStore defaultSizeStore();

    explicit QVHThumbnailViewCtl(Environment environment = defaultEnvironment(),
                                 SizeStore store = defaultSizeStore());
    ~QVHThumbnailViewCtl() override;
    QString nibName() const override { return QStringLiteral("QVHThumbnailView"); }
    QVHSummaryAndThumbnailEventView* thumbnailCollectionView() { return eventView(); }

    void setSliderHidden(bool hidden) override;

    const double n_width = 120;
    double sliderBarValue = 100;
    QSlider* slider() {
        view();
        return slider_;
    }
    QWidget* sliderView() {
        view();
        return sliderView_;
    }
    QToolButton* zoomInButton() {
        view();
        return zoomInButton_;
    }
    QToolButton* zoomOutButton() {
        view();
        return zoomOutButton_;
    }

    // The slider moved (in tenths of a per cent).
    void sliderBarChange(int tenths);
    // Larger tiles, by 10 up to 150.
    void zoomOut();
    // Smaller tiles, by 10 down to 70.
    void zoomIn();
    void changeThumbnailSize();

    // The slider's tool tip: the value's whole part, in the locale's digits under Arabic.
    static QString sliderToolTip(double value, bool arabic);

    void didChangeSelection(const QList<QVHIndexPath>& selected,
                            const QList<QVHIndexPath>& deselected) override;
    // Fills a tile and gives it the size bar and the data-sync and favourite requests.
    void fillItem(QVHCollectionItemRenderer& item, const QVHIndexPath& path) override;

protected:
    void loadView() override;
    void viewDidLayout() override;
    void updateSliderVisibility() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSliderValue(double value);
    void placeSliderView();
    SizeStore store_;
    QPointer<QSlider> slider_;
    QPointer<QWidget> sliderView_;
    QPointer<QToolButton> zoomInButton_, zoomOutButton_;
    bool settingSlider_ = false;
};

} // namespace qv::dazu
