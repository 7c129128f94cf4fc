#include "app/guide_window.h"

#include <QFile>
#include <QStringList>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/dialog_units.h"
#include "dialog/dialog_words.h"

namespace tuvo::app {
namespace {

// The guide as this system's clerk reads it: one text serves both systems,
// lines between "<!-- Windows:" and "-->" being Windows's alone (an HTML
// comment, which Qt's Markdown would show) and the markers around Linux's
// own lines left out (docs/windows-guide.sh does the reverse for Windows).
QString LinuxGuide(const QString& markdown) {
  QStringList kept;
  bool windows = false;
  for (const QString& line : markdown.split(QLatin1Char('\n'))) {
    const QString marker = line.trimmed();
    if (windows) {
      windows = marker != QLatin1String("-->");
      continue;
    }
    if (marker == QLatin1String("<!-- Windows:")) {
      windows = true;
      continue;
    }
    if (marker == QLatin1String("<!-- Linux: -->") || marker == QLatin1String("<!-- /Linux -->")) {
      continue;
    }
    kept << line;
  }
  return kept.join(QLatin1Char('\n'));
}

}  // namespace

GuideWindow::GuideWindow(QWidget* parent) : QDialog(parent, Qt::Window) {
  setWindowTitle(QString::fromUtf8(dialog::words::kGuideTitle));
  setSizeGripEnabled(true);
  browser_ = new QTextBrowser(this);
  browser_->setOpenExternalLinks(true);
  browser_->setSearchPaths({QStringLiteral(":/guide")});
  QFile guide(QStringLiteral(":/guide/guide.md"));
  if (guide.open(QIODevice::ReadOnly)) {
    browser_->setMarkdown(LinuxGuide(QString::fromUtf8(guide.readAll())));
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  const int em = fontMetrics().horizontalAdvance(QChar(0x6C49));
  resize(WithinScreen(this, QSize(em * 48, em * 36)));
}

}  // namespace tuvo::app
