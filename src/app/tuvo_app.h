// The application object: runs the main dialog modally and ends when it closes.
// No settings are read or written, and every start is an independent instance.
#pragma once

#include <QApplication>
#include <QTranslator>
#include <string>
#include <vector>

#include "engine/spreadsheet_port.h"

namespace tuvo::app {

class CTuvoApp : public QApplication {
  Q_OBJECT

 public:
  CTuvoApp(int& argc, char** argv);

  // Runs the main dialog, with `spreadsheet` opening the workbooks, until the
  // user closes it; one of `workbooks` is chosen as the dialog opens, several
  // are converted one after another once it is open.
  // Returns the program's exit code.
  int InitInstance(const SpreadsheetFactory& spreadsheet,
                   const std::vector<std::string>& workbooks);

 private:
  // Qt's own texts (the file dialog, the details button of the fault box, the
  // path boxes' context menu) in Chinese, like the program's, when installed.
  QTranslator qt_translator_;
};

}  // namespace tuvo::app
