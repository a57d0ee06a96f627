#include "dazu/contentlist/QVHApplicationChooser.h"

#include "dazu/common/Routes/SupportApps.h"
#include "qv/appkit/AppKit.h"
#include "qv/workspace/Workspace.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {

constexpr int kDesktopFileRole = Qt::UserRole + 1;

QIcon iconOf(const std::string& icon) {
    const QString name = QString::fromStdString(icon);
    if (name.isEmpty()) return {};
    return name.startsWith(QLatin1Char('/')) ? QIcon(name) : QIcon::fromTheme(name);
}

} // namespace

QVHApplicationChooser::QVHApplicationChooser(const QString& message, const QString& prompt, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("applicationChooser"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(message, this);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    list_ = new QListWidget(this);
    list_->setIconSize(QSize(16, 16));
    for (const auto& app : qv::workspace::installedApplications()) {
        const QString file = QFile::decodeName(QByteArray::fromStdString(app.desktopFile));
        const QString program = QFile::decodeName(QByteArray::fromStdString(app.executable));
        if (file.isEmpty() || isInUserTrash(file) || isInUserTrash(program)) continue;
        auto* item = new QListWidgetItem(iconOf(app.icon), QString::fromStdString(app.name), list_);
        item->setData(kDesktopFileRole, file);
    }
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    open_ = buttons->addButton(prompt, QDialogButtonBox::AcceptRole);
    open_->setEnabled(false);
    open_->setDefault(true);
    layout->addWidget(buttons);
    connect(list_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current) { open_->setEnabled(current != nullptr); });
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (chosenDesktopFile()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(360, 420);
}

std::optional<QString> QVHApplicationChooser::chosenDesktopFile() const {
    const QListWidgetItem* item = list_->currentItem();
    if (!item) return std::nullopt;
    return item->data(kDesktopFileRole).toString();
}

void QVHApplicationChooser::showSheet(QWidget* window, const QString& message, const QString& prompt,
                                      std::function<void(std::optional<QString>)> done) {
    auto* chooser = new QVHApplicationChooser(message, prompt, window);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QDialog::finished, chooser, [chooser, done = std::move(done)](int result) {
        done(result == QDialog::Accepted ? chooser->chosenDesktopFile() : std::nullopt);
    });
    qv::appkit::SheetRegistry::shared().beginSheet(window, chooser);
}

} // namespace qv::dazu
