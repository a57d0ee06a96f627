#pragma once

// The common base of the wizard's pages: the page's coloured buttons, links and tiles listed once
// and styled for the current appearance, restyled (and the last status shown again) at every change
// of the appearance, and the page turned round once for an Arabic interface.

#include "qv/appkit/Appearance.h"
#include "qv/wizard/controls/ColorButtons.h"
#include "qv/wizard/controls/TextFields.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace qv::wizard {

class QVBaseViewController : public QObject, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVBaseViewController(QObject* parent = nullptr);
    ~QVBaseViewController() override;

    // The window controller that shows the page.
    QPointer<QObject> baseWizardWndCtr;
    QList<QPointer<QVColorButton>> qvGaryButtons;
    QList<QPointer<QVColorButton>> qvBlueButtons;
    QList<QPointer<LinkedTextField>> qvLinkUrls;
    QList<QPointer<QVColorImageButton>> qvImageButtons;
    std::optional<int> lastViewStatus;

    // The page's view, made on first use (then viewDidLoad runs).
    QWidget* view();
    // A page fills in its texts, pictures and button lists, then calls the base initView().
    virtual void initView();
    virtual void updateViewStatus(int status);
    void doThemeChange() override;

    // The link colour in both appearances.
    static QColor linkColor() { return QColor::fromRgbF(0, 0.6f, 0.8f); }

protected:
    // Makes the view; the base makes a plain widget.
    virtual QWidget* loadView();
    virtual void viewDidLoad();

private:
    void restyle();
    std::unique_ptr<QWidget> view_;
};

} // namespace qv::wizard
