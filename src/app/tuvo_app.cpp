#include "app/tuvo_app.h"

#include <QLibraryInfo>
#include <QString>

#include "app/app_icon.h"
#include "app/file_chooser.h"
#include "app/message_boxes.h"
#include "app/tuvo_dlg.h"
#include "engine/messages.h"

namespace tuvo::app {

CTuvoApp::CTuvoApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("tuvo"));
  setApplicationVersion(QString::fromUtf8(messages::kVersion));
  setDesktopFileName(QStringLiteral("tuvo"));
  setWindowIcon(AppIcon());
  if (qt_translator_.load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&qt_translator_);
  }
}

int CTuvoApp::InitInstance(const SpreadsheetFactory& spreadsheet,
                           const std::optional<std::string>& workbook) {
  OpenFileChooser chooser;
  ModalMessageBoxes boxes;
  CTuvoDlg dialog(spreadsheet, chooser, boxes);
  if (workbook) dialog.ChooseWorkbook(*workbook);
  dialog.exec();
  return 0;
}

}  // namespace tuvo::app
