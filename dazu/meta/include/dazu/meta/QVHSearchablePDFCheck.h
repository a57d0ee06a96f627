#pragma once

// Whether the selected PDFs hold a text layer: each file is opened and its pages are inspected by
// the PDF maker on a worker, stopping at the first page with text; and whether several selected PDFs
// have a password. A newer check supersedes every older one, which then delivers nothing.

#include "dazu/meta/QVHMetaInfoSections.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

namespace qv {
class SerialQueue;
}

namespace qv::dazu {

struct QVHSearchableResult {
    bool allSame = true;
    bool searchable = false;
    OCRType kind = OCRType::normalOCR;
};

// One file: true when it opens (unlocked by `password` when encrypted) and a page holds text.
bool isPDFfileForSearchable(const QString& path, const QString& password);

class QVHSearchablePDFCheck : public QObject {
    Q_OBJECT
public:
    explicit QVHSearchablePDFCheck(QObject* parent = nullptr);
    ~QVHSearchablePDFCheck() override;

    // Starts a check of the contents; `done` runs on this object's thread unless a newer check
    // started meanwhile.
    void start(const QVariantList& files, std::function<void(const QVHSearchableResult&)> done);
    // Whether the PDFs at `paths` all have a password, or all have none: the detail of the basic
    // table's password row (its text, or false when they differ). Read on a worker, stopping at the
    // first file that differs; superseded like the searchable check, whose generation it shares.
    void startPasswordCheck(const QStringList& paths, std::function<void(const QVariant&)> done);
    // Drops the running check (a new selection without a check).
    void cancel();
    quint64 generation() const { return generation_->load(); }
    // Waits for every queued check (tests and shutdown).
    void waitForDone();

private:
    std::shared_ptr<std::atomic<quint64>> generation_;
    // The serial work queue "getPdfInfoTask": one check at a time; a superseded one stops at its next
    // file, so the newest starts as soon as the file being read is done.
    std::unique_ptr<qv::SerialQueue> queue_;
};

} // namespace qv::dazu
