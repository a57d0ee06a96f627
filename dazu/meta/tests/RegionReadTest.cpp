// A box drawn on the preview of a generated business card around its company line, read into the
// company by the build's own image framework and OCR libraries (no stand-ins): the value stored is
// the printed text, read from the area narrowed to its ink.
#include "dazu/meta/QVHInformationThumbnailViewCtl.h"

#include "dazu/common/Helpers/QVHMaskView.h"

#include "PageFiles.h"
#include "qv/pagegen/PageGen.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qv::dazu;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The suite's own library folder, as the shipped program finds it beside itself.
        ::setenv("QV_LIBRARY_DIR", QV_SUITE_LIBRARY_DIR, 1);
        static int argc = 1;
        static char name[] = "qvdazumeta_region_read_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(RegionRead, ABoxOnACardPageIsReadIntoTheCompanyByTheRealLibraries) {
    app();
    QTemporaryDir dir;
    // A business card scanned at 300 dpi: the company, a name and a title.
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 1011; // 85.6 × 54 mm
    layout.heightPx = 638;
    layout.fontPt = 14;
    layout.lineSpacing = 2.0;
    layout.marginInch = 0.35;
    layout.givenLines = {"Quelt Works", "Jane Roe", "Sales Manager"};
    std::string error;
    const std::optional<qv::pagegen::Page> card = qv::pagegen::render(layout, &error);
    ASSERT_TRUE(card) << error;
    ASSERT_EQ(card->lines.size(), 3u);
    const QString path = dir.filePath("card.jpg");
    ASSERT_TRUE(qv::pagegen::writeJpeg(*card, path.toStdString(), 92, &error)) << error;
    // Marked as the suite's scanner marks its pages.
    QFile scanned(path);
    ASSERT_TRUE(scanned.open(QIODevice::ReadOnly));
    const QByteArray jpeg = scanned.readAll();
    scanned.close();
    ASSERT_TRUE(
        qv::dazu::pagefiles::writeFile(path, qv::dazu::pagefiles::withComment(jpeg, "Quvindra Zove 1.0")));

    QVHInformationThumbnailViewCtl pane;
    pane.resize(300, 400);
    pane.QWidget::show();
    QList<std::pair<QStringList, QVariantMap>> edits;
    const auto sender = QVHInformationThumbnailViewCtl::regionEditSender();
    QVHInformationThumbnailViewCtl::regionEditSender() = [&](const QStringList& ids,
                                                             const QVariantMap& meta) {
        edits.append({ids, meta});
    };
    const QVariantMap content{
        {"contentId", "card"},
        {"objectId", "x-qvstore://s/Content/card"},
        {"docType", 3},
        {"fileType", 3},
        {"documents", QVariantList{QVariantMap{{"fullPath", path},
                                               {"fileSize", QFileInfo(path).size()},
                                               {"fileModifiedDate", QFileInfo(path).lastModified()}}}},
        {"totalPages", 1},
        {"ocrLanguage", "0"},
        {"processStatus", qint64(0x80000000LL)},
        {"isInTrash", false}};
    QSignalSpy shown(&pane, &QVHInformationThumbnailViewCtl::imageUpdated);
    pane.Refresh(QVariantList{content});
    ASSERT_TRUE(shown.count() > 0 || shown.wait(30000));
    ASSERT_TRUE(pane.isRecognition());

    // The box: the company line's corners on the page, 12 pixels more on every side, in the view.
    QVHInfoImageView* view = pane.imageView;
    const QRect image = *view->currentImageRect();
    const double scale = double(image.width()) / card->width;
    const auto& corners = card->lines[0].corners;
    const QPointF topLeft(corners[0][0] - 12, corners[0][1] - 12),
        bottomRight(corners[2][0] + 12, corners[2][1] + 12);
    const auto inView = [&](QPointF p) { return image.topLeft() + (p * scale).toPoint(); };
    sendMouse(view, QEvent::MouseButtonPress, inView(topLeft), Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, inView(bottomRight), Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, inView(bottomRight), Qt::NoButton);
    ASSERT_TRUE(view->shownMenu());
    QAction* company = nullptr;
    for (QAction* a : view->shownMenu()->actions())
        if (a->data().toInt() == 1) company = a;
    ASSERT_TRUE(company);
    QSignalSpy ended(&pane, &QVHInformationThumbnailViewCtl::recognitionEnded);
    view->shownMenu()->hide();
    company->trigger();
    ASSERT_TRUE(ended.count() > 0 || ended.wait(120000));
    EXPECT_FALSE(qvhMaskView(&pane));
    EXPECT_TRUE(pane.isRecognition());

    ASSERT_EQ(edits.size(), 1) << "nothing was read from the box";
    EXPECT_EQ(edits[0].first, QStringList{"x-qvstore://s/Content/card"});
    EXPECT_EQ(edits[0].second.value("BusinessCard").toMap().value("company").toString(), "Quelt Works");
    QVHInformationThumbnailViewCtl::regionEditSender() = sender;
}
