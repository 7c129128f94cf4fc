// The clerk's guide (docs/使用说明.md, built into the program) rendered as a
// page, in a window of its own that stays open beside the main window.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace tuvo::app {

class GuideWindow : public QDialog {
  Q_OBJECT

 public:
  explicit GuideWindow(QWidget* parent = nullptr);
  QTextBrowser* browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace tuvo::app
