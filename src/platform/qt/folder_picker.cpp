// The on-screen folder picker: a path box over the disk's folders, where the
// path in the box is the answer.
#include "platform/qt/folder_picker.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace platform::qt {

FolderPicker::FolderPicker(QWidget* parent, const QString& title, const QString& start)
    : QDialog(parent), start_(start), path_(new QLineEdit(start)), tree_(new QTreeView) {
  setWindowTitle(title);
  setObjectName("FolderPicker");
  path_->setObjectName("folderPath");
  tree_->setObjectName("folders");
  auto* model = new QFileSystemModel(this);
  model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model->setRootPath(QDir::rootPath());
  tree_->setModel(model);
  tree_->setHeaderHidden(true);
  for (int column = 1; column < model->columnCount(); ++column) tree_->hideColumn(column);
  const QModelIndex at = model->index(start);
  tree_->setCurrentIndex(at);
  // The folders load as the list asks for them: the start shows once its
  // parents have come.
  connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    if (start_.startsWith(loaded)) tree_->scrollTo(tree_->currentIndex());
  });
  // Only a person's click or key in the list moves its current folder from
  // here on, so the box follows nothing else.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this, model](const QModelIndex& current) {
            if (current.isValid()) path_->setText(model->filePath(current));
          });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(tr("&Folder:"));
  label->setBuddy(path_);
  layout->addWidget(label);
  layout->addWidget(path_);
  layout->addWidget(tree_, 1);
  layout->addWidget(buttons);
  resize(480, 420);
  path_->setFocus();
  path_->selectAll();
}

void FolderPicker::accept() {
  QString typed = path_->text().trimmed();
  if (typed == "~" || typed.startsWith("~/")) typed = QDir::homePath() + typed.mid(1);
  const QFileInfo folder(QDir(start_).absoluteFilePath(typed));
  if (typed.isEmpty() || !folder.isDir()) {
    QMessageBox::warning(this, windowTitle(),
                         tr("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                             .arg(typed.isEmpty() ? path_->placeholderText() : typed));
    path_->setFocus();
    path_->selectAll();
    return;
  }
  folder_ = QDir::cleanPath(folder.absoluteFilePath());
  QDialog::accept();
}

}  // namespace platform::qt
