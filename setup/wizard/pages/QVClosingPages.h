#pragma once

// The closing pages after a connection: the tutorial video's offer (page 15), the wait while the
// scan daemon reads or imports another scanner's profiles (page 32) and the choice of the scanner to
// import from (page 33). The window controller shows them and runs the requests they lead to.

#include "QVWizardPages.h"

#include <QVariantList>
#include <QVariantMap>

class QComboBox;
class QTableWidget;

namespace qv::wizard {

class QVVideoTutorialButton;

// Page 15: the film picture opens the model's video in the browser; Skip goes on without it.
class QVVideoTutorialController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVVideoTutorialController(QObject* parent = nullptr);

    QPointer<QLabel> txtClickVideo;
    QPointer<QLabel> txtVideoNetwork;
    QPointer<QLabel> txtAudio;
    QPointer<QVColorButton> btnSkip;
    QPointer<QVVideoTutorialButton> btnVideoImage;

    void initView() override;
    void viewDidAppear() override;
    void btnSkipAction();
    void btnVideoImageAction();

    // The video page for a region ("JP"), a language ("ja") and the model; empty (logged) when the
    // region or the language is missing.
    static QString videoAddress(const QString& region, const QString& language, DeviceType model);

protected:
    QWidget* loadView() override;

private:
    void continueWizard();
};

// Page 32: a turning wait picture while the daemon reads the profile list (Process) or imports
// (Import).
class QVProfileInProcessController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVProfileInProcessController(QObject* parent = nullptr);

    QPointer<QLabel> txtInProcess;
    QPointer<QLabel> imgViewGuru;
    QPointer<QTimer> timmer;
    int rotateIndex = 0;

    // The texts by QVProfileImportViewStatus raw value: 0 Process, any other Import.
    void updateLayout(qint64 status);
    void initView() override;
    void viewDidAppear() override;
    void viewDidDisappear() override;
    void startWaitAnimation();
    void stopWaitingAnimation();
    void repeatRotateWaitImage();
    // The picture's turn now, in degrees clockwise.
    qreal rotationDegrees() const;

protected:
    QWidget* loadView() override;

private:
    void setImageGuruAnchorPoint();
    void drawWaitImage();
    qreal angle_ = 0;
};

// Page 33: the scanners whose profiles can be imported, the chosen one's profiles, Import and Cancel.
class QVProfileImportFromOtherScannerController : public QVWizardPage {
    Q_OBJECT
public:
    explicit QVProfileImportFromOtherScannerController(QObject* parent = nullptr);

    QPointer<QTableWidget> tableProfileList;
    QPointer<QLabel> txtSubTitle;
    QPointer<QLabel> txtScanner;
    QPointer<QComboBox> popSelDevice;
    QPointer<QVColorButton> btnImport;

    // The daemon's scanner entries (set by the window controller) and the chosen one's profiles.
    QVariantList scannerList;
    QVariantList profiles;
    std::optional<QString> selectedDeviceSerialNo;
    std::optional<qint64> selectedDeviceType;

    void initView() override;
    void viewDidAppear() override;
    void setupPopButton();
    void popButtonChanged();
    void setTabOrder();
    void btnImportAction();
    void btnCancelAction();
    // Cancel asks nothing: it is the page's own.
    void cancelButtonAction() override { btnCancelAction(); }

    // The pop-up's title of a scanner entry: the name, with "-" and the serial number for the models
    // that are told apart by it.
    static QString popUpTitle(const QString& name, qint64 deviceType, const QString& serial);

protected:
    QWidget* loadView() override;

private:
    void reloadTable();
};

// The question whether to import the profiles of another scanner, in its own panel over the screen:
// the picture, the question for the model and Yes and No. True for Yes.
bool runImportProfileQuestion(DeviceType model);

} // namespace qv::wizard
