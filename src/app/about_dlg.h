// The About box: the icon, the name and version, a notice line and "确定".
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tuvo::app {

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);

  QLabel* icon_label() const { return icon_label_; }
  QLabel* version_label() const { return version_label_; }
  QLabel* notice_label() const { return notice_label_; }
  QPushButton* ok_button() const { return ok_button_; }

 private:
  QLabel* icon_label_;
  QLabel* version_label_;
  QLabel* notice_label_;
  QPushButton* ok_button_;
};

}  // namespace tuvo::app
