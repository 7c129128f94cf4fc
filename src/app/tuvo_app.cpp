/*
 * Sets up the Qt application, with its name, icon and translation, and then runs the main dialog
 * until it closes. The chooser and the boxes are locals handed to the dialog by reference, so they
 * are declared before it and outlive it.
 */
#include "app/tuvo_app.h"

#include <QLibraryInfo>
#include <QString>
#include <QTimer>

#include "app/app_icon.h"
#include "app/file_chooser.h"
#include "app/message_boxes.h"
#include "app/tuvo_dlg.h"
#include "tuvo_version.h"

namespace tuvo::app {

CTuvoApp::CTuvoApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("tuvo"));
  setApplicationVersion(QString::fromUtf8(TUVO_VERSION));
  setDesktopFileName(QStringLiteral("tuvo"));
  setWindowIcon(AppIcon());
  if (qt_translator_.load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&qt_translator_);
  }
}

int CTuvoApp::InitInstance(const SpreadsheetFactory& spreadsheet,
                           const std::vector<std::string>& workbooks) {
  OpenFileChooser chooser;
  ModalMessageBoxes boxes;
  CTuvoDlg dialog(spreadsheet, chooser, boxes);
  if (workbooks.size() == 1) dialog.ChooseWorkbook(workbooks.front());
  // Several: converted once the window is open, as if dropped on it.
  if (workbooks.size() > 1) {
    // The timer fires inside dialog.exec() below, while both captured references are still valid.
    QTimer::singleShot(0, &dialog, [&dialog, &workbooks] { dialog.ConvertWorkbooks(workbooks); });
  }
  dialog.exec();
  return 0;
}

}  // namespace tuvo::app
