#pragma once

// The export path's last page: the exported folder, the archive and how the export ended.

#include <QWidget>

class QLabel;

namespace qv::dazu {

class QVColorButton;

class QVHExportFinishedViewCtl : public QWidget {
    Q_OBJECT
public:
    explicit QVHExportFinishedViewCtl(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {620, 360}; }

    QLabel* txfExportFolderPath = nullptr;
    QLabel* txfExportDataPath = nullptr;
    QLabel* txfFinishedHintInfo = nullptr;
    QVColorButton* btnOK = nullptr;

    // The result text and its alignment for an export's result code.
    void showResult(qint64 errCode);
    void okAction();
    void helpAction();
};

} // namespace qv::dazu
