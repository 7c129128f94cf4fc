#include "app/guide_window.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/dialog_units.h"
#include "engine/messages.h"

namespace tuvo::app {

GuideWindow::GuideWindow(QWidget* parent) : QDialog(parent, Qt::Window) {
  setWindowTitle(QString::fromUtf8(messages::kGuideTitle));
  setSizeGripEnabled(true);
  browser_ = new QTextBrowser(this);
  browser_->setOpenExternalLinks(true);
  browser_->setSearchPaths({QStringLiteral(":/guide")});
  QFile guide(QStringLiteral(":/guide/guide.md"));
  if (guide.open(QIODevice::ReadOnly)) {
    browser_->setMarkdown(QString::fromUtf8(guide.readAll()));
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  const int em = fontMetrics().horizontalAdvance(QChar(0x6C49));
  resize(WithinScreen(this, QSize(em * 48, em * 36)));
}

}  // namespace tuvo::app
