#pragma once
// The folder picker a person answers: a box with the folder's path and, below
// it, the folders of the disk; a click on a folder puts its path in the box,
// and what the box says when OK (or Enter) is pressed is the folder picked.
// Qt's own file dialog was not used: it prefers a folder still selected in
// its list to the path typed, and while a path is typed in a window not yet
// active it selects the folders the path passes through and writes their
// names over what was typed, so typing .../chosen and Enter could pick a
// folder above it.

#include <QDialog>
#include <QString>

class QLineEdit;
class QTreeView;

namespace platform::qt {

class FolderPicker : public QDialog {
 public:
  FolderPicker(QWidget* parent, const QString& title, const QString& start);
  // The folder picked, as an absolute path; meaningful once accepted.
  QString Folder() const { return folder_; }
  QLineEdit& PathBox() const { return *path_; }

  void accept() override;

 private:
  QString start_, folder_;
  QLineEdit* path_;
  QTreeView* tree_;
};

}  // namespace platform::qt
