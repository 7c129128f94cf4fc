// Drives the real main dialog: the choosers answered through the chooser seam,
// the conversions run by the real engine over an in-memory spreadsheet, the
// message boxes observed through their seam.
#include "app/tuvo_dlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/about_dlg.h"
#include "app/batch_result_window.h"
#include "app/dialog_units.h"
#include "app/file_chooser.h"
#include "app/message_boxes.h"
#include "app/problem_list_window.h"
#include "dialog/sheet_with_mistakes.h"
#include "engine/causes.h"
#include "engine/invoice_kind.h"
#include "scripted_seams.h"
#include "spreadsheet/file_spreadsheet.h"
#include "support/fake_spreadsheet.h"
#include "support/scratch_dir.h"
#include "when_shown.h"

using tuvo::app::CAboutDlg;
using tuvo::app::CTuvoDlg;
using tuvo::app::DialogFont;
using tuvo::app::DialogUnits;
using tuvo::testing::FakeSpreadsheet;
using tuvo::testing::ObservedBoxes;
using tuvo::testing::ScratchDir;
using tuvo::testing::ScriptedChooser;
using tuvo::testing::WhenShown;

namespace {

// Turns the engine's UTF-8 line constants into QString for comparison. The length is passed along,
// so the view needs no terminating zero.
QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A VAT invoice sheet: title, header row 4 and `invoices` invoice rows from row 5.
void FillVatSheet(FakeSpreadsheet& fake, int invoices) {
  // The title and headers come from the engine's own layout, so the sheet is recognised and
  // follows the template when that changes.
  const tuvo::TemplateLayout& layout = tuvo::LayoutOf(tuvo::InvoiceKind::kVatInvoice);
  fake.SetCell(1, 1, std::u16string(layout.title));
  // Columns count from 1, and header_texts is read with the same index, so its element 0 is not
  // used here.
  for (int c = 1; c <= layout.columns; ++c) {
    fake.SetCell(layout.header_row, c, std::u16string(layout.header_texts[c]));
  }
  for (int i = 0; i < invoices; ++i) {
    const int row = layout.first_data_row + i;
    // The number is built from one character: i = 0 gives "N1" and i = 8 gives "N9". A tenth row
    // would get ':' instead of a digit, so keep to nine invoices at most.
    const std::u16string n = u"N" + std::u16string(1, static_cast<char16_t>(u'1' + i));
    // Columns 13 to 15 hold 1.5, 2 and 3, and 1.5 x 2 = 3, so the plain sheet gives no advice.
    // Tests that want a finding change single cells afterwards.
    fake.SetRow(row, {n, u"购方" + n, u"9100", u"", u"", u"", u"", u"", u"1", u"办公用品", u"",
                      u"个", u"1.5", u"2", u"3", u"0.17"});
  }
}

// Counts the entries of the fake's call log that equal the text in full, so an "open" entry has to
// be given with its path.
int CountCalls(const FakeSpreadsheet& fake, const std::string& call) {
  return static_cast<int>(std::count(fake.calls().begin(), fake.calls().end(), call));
}

}  // namespace

class TuvoDlgTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function. The dialog comes after the chooser and the boxes because it is
  // given references to them.
  void init() {
    fake_ = std::make_unique<FakeSpreadsheet>();
    chooser_ = std::make_unique<ScriptedChooser>();
    boxes_ = std::make_unique<ObservedBoxes>();
    dialog_ = std::make_unique<CTuvoDlg>(fake_->Factory(), *chooser_, *boxes_);
    // The recorder reads this bar whenever a box is shown; without it each recorded position would
    // be -1.
    boxes_->bar = dialog_->progress_bar();
  }
  // Runs after each test, even a failed one, and goes in the reverse order of init(): the dialog
  // first, while what it was given still exists.
  void cleanup() {
    dialog_.reset();
    boxes_.reset();
    chooser_.reset();
    fake_.reset();
  }

  void startsWithTheTemplatesTextsAndOrder() {
    CTuvoDlg& dlg = *dialog_;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("发票文件转换工具"));
    // A title, the system menu and a close box; no minimise or maximise box.
    const Qt::WindowFlags flags = dlg.windowFlags();
    // This hint switches off the default title bar buttons, so the close box has to be requested
    // and the other two stay away.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(dlg.ok_button()->text(), QStringLiteral("确定"));
    QCOMPARE(dlg.exit_button()->text(), QStringLiteral("退出"));
    QCOMPARE(dlg.choose_excel_button()->text(), QStringLiteral("EXCEL文件选取"));
    QCOMPARE(dlg.choose_xml_button()->text(), QStringLiteral("XML文件保存"));
    // The default button is the one Enter presses, which is how Enter in a path box starts a
    // conversion.
    QVERIFY(dlg.ok_button()->isDefault());
    QVERIFY(!dlg.exit_button()->isDefault());
    QCOMPARE(dlg.progress_bar()->minimum(), 0);
    QCOMPARE(dlg.progress_bar()->maximum(), 10);
    QCOMPARE(dlg.progress_bar()->value(), 0);
    QVERIFY(dlg.excel_edit()->text().isEmpty());
    QVERIFY(dlg.xml_edit()->text().isEmpty());

    dlg.show();
    // Keyboard focus belongs to the active window, so focusWidget() cannot be relied on before the
    // window system has activated the dialog.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(QApplication::focusWidget(), dlg.ok_button());
    const std::vector<QWidget*> tab_order = {dlg.ok_button(),           dlg.exit_button(),
                                             dlg.excel_edit(),          dlg.xml_edit(),
                                             dlg.choose_excel_button(), dlg.choose_xml_button()};
    // Checks where the focus is, then presses Tab, once for each of the six widgets; the sixth Tab
    // has to lead back to the first.
    for (std::size_t i = 0; i < tab_order.size(); ++i) {
      QCOMPARE(QApplication::focusWidget(), tab_order[i]);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), dlg.ok_button());
  }

  void placesTheControlsInDialogUnitsOfTheDialogFont() {
    CTuvoDlg& dlg = *dialog_;
    // The expected places are computed from the dialog font in use, so the test holds whatever
    // pixel size that font has on the machine.
    const DialogUnits du(DialogFont());
    // Units of zero would turn every expected rectangle into an empty one and make the comparisons
    // below say nothing.
    QVERIFY(du.base_width() > 0 && du.base_height() > 0);
    struct Placement {
      QWidget* widget;
      QRect units;
    };
    // Small differences are compared exactly too: the path boxes start at 32 and 31, and the
    // buttons beside them are 55 and 54 wide.
    const Placement placements[] = {
        {dlg.ok_button(), {73, 122, 50, 14}},
        {dlg.exit_button(), {174, 122, 50, 14}},
        {dlg.excel_edit(), {32, 28, 193, 14}},
        {dlg.xml_edit(), {31, 51, 193, 14}},
        {dlg.progress_bar(), {30, 91, 255, 11}},
        {dlg.choose_excel_button(), {228, 28, 55, 14}},
        {dlg.choose_xml_button(), {228, 51, 54, 14}},
    };
    for (const Placement& p : placements) {
      const QRect& u = p.units;
      QCOMPARE(p.widget->geometry(), du.Rect(u.x(), u.y(), u.width(), u.height()));
    }
    QCOMPARE(dlg.size(), du.Size(301, 158));
    // The controls keep their places when the frame is resized.
    dlg.show();
    // A layout manager would move or stretch the controls here; fixed geometry leaves the button
    // where it was.
    dlg.resize(dlg.width() + 120, dlg.height() + 80);
    QCOMPARE(dlg.ok_button()->geometry(), du.Rect(73, 122, 50, 14));
  }

  void choosingAWorkbookSuggestsTheOutputPath_data() {
    QTest::addColumn<QString>("earlier_xml");
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QString>("expected_xml");
    // The text from the last dot on is replaced: "inv.2015.xlsx" is cut before ".xlsx", and the
    // earlier dot stays in the name.
    QTest::newRow("name with two dots") << QString() << "/home/clerk/inv.2015.xlsx"
                                        << "/home/clerk/inv.2015.xml";
    // The last dot is looked for in the whole path, not only in the file name, so
    // "/home/clerk/data.old/invoices" is cut to "/home/clerk/data" before ".xml" is added.
    QTest::newRow("dot only in a folder name") << QString() << "/home/clerk/data.old/invoices"
                                               << "/home/clerk/data.xml";
    QTest::newRow("no dot, nothing chosen before")
        << QString() << "/home/clerk/invoices" << QString();
    // Without a dot there is nothing to replace, so no suggestion is made and the output path is
    // not touched.
    QTest::newRow("no dot keeps the earlier output") << "/home/clerk/earlier.xml"
                                                     << "/home/clerk/invoices"
                                                     << "/home/clerk/earlier.xml";
    QTest::newRow("a new workbook replaces an output chosen before") << "/home/clerk/earlier.xml"
                                                                     << "/srv/发票/三月.xls"
                                                                     << "/srv/发票/三月.xml";
  }
  void choosingAWorkbookSuggestsTheOutputPath() {
    QFETCH(QString, earlier_xml);
    QFETCH(QString, workbook);
    QFETCH(QString, expected_xml);
    CTuvoDlg& dlg = *dialog_;
    // An output chosen first is what the last two rows need; an empty column skips the step.
    if (!earlier_xml.isEmpty()) {
      chooser_->answers.push_back(earlier_xml);
      dlg.OnChooseXml();
    }
    // The button asks for several files; with nothing queued in `several` the script falls back to
    // this one answer and returns a list of one.
    chooser_->answers.push_back(workbook);
    QTest::mouseClick(dlg.choose_excel_button(), Qt::LeftButton);
    QCOMPARE(dlg.excel_path(), workbook);
    QCOMPARE(dlg.excel_edit()->text(), workbook);
    QCOMPARE(dlg.xml_path(), expected_xml);
    QCOMPARE(dlg.xml_edit()->text(), expected_xml);
    QCOMPARE(chooser_->owners.back(), &dlg);
  }

  void choosingTheOutputSetsItAndCancelChangesNothing() {
    CTuvoDlg& dlg = *dialog_;
    // One queue serves both choosers in the order they are opened: the workbook first, then the
    // output, which replaces the suggested "/tmp/in.xml".
    chooser_->answers = {QStringLiteral("/tmp/in.xlsx"), QStringLiteral("/tmp/out/result")};
    dlg.OnChooseExcel();
    QTest::mouseClick(dlg.choose_xml_button(), Qt::LeftButton);
    QCOMPARE(dlg.xml_path(), QStringLiteral("/tmp/out/result"));  // no suffix added
    QCOMPARE(dlg.xml_edit()->text(), dlg.xml_path());

    // An empty optional stands for a cancelled file dialog.
    chooser_->answers = {std::nullopt, std::nullopt};
    // A cancelled workbook choice must not derive the output again, or "/tmp/out/result" would
    // turn back into "/tmp/in.xml".
    dlg.OnChooseExcel();
    dlg.OnChooseXml();
    QCOMPARE(dlg.excel_path(), QStringLiteral("/tmp/in.xlsx"));
    QCOMPARE(dlg.xml_path(), QStringLiteral("/tmp/out/result"));
    QCOMPARE(dlg.excel_edit()->text(), dlg.excel_path());
    QCOMPARE(dlg.xml_edit()->text(), dlg.xml_path());
  }

  void convertingWithAPathMissingDoesNothing_data() {
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QString>("output");
    QTest::newRow("nothing chosen") << QString() << QString();
    // A workbook path without a dot suggests no output, so this row leaves the output path empty
    // although a workbook was chosen.
    QTest::newRow("workbook without dot, no output") << "/tmp/invoices" << QString();
    QTest::newRow("output only") << QString() << "/tmp/out.xml";
  }
  void convertingWithAPathMissingDoesNothing() {
    QFETCH(QString, workbook);
    QFETCH(QString, output);
    CTuvoDlg& dlg = *dialog_;
    if (!output.isEmpty()) {
      chooser_->answers.push_back(output);
      dlg.OnChooseXml();
    }
    if (!workbook.isEmpty()) {
      chooser_->answers.push_back(workbook);
      dlg.OnChooseExcel();
    }
    QTest::mouseClick(dlg.ok_button(), Qt::LeftButton);
    // An empty call log means that the spreadsheet was not even created, and no box tells the
    // clerk why nothing happened.
    QVERIFY(fake_->calls().empty());
    QVERIFY(boxes_->shown.empty());
    QCOMPARE(dlg.progress_bar()->value(), 0);
  }

  void aSuccessfulRunShowsTheSummaryWithTheBarAtTen() {
    CTuvoDlg& dlg = *dialog_;
    ScratchDir dir;
    FillVatSheet(*fake_, 3);
    const QString workbook = QString::fromStdString(dir.File("发票 2015.xlsx"));
    const QString output = QString::fromStdString(dir.File("发票 2015.xml"));
    chooser_->answers.push_back(workbook);
    dlg.OnChooseExcel();
    // The dot in the extension is the only one in this file name, so the suggestion lies beside
    // the workbook under the same name.
    QCOMPARE(dlg.xml_path(), output);

    for (int run = 0; run < 2; ++run) {  // a second run with the same choices
      QTest::mouseClick(dlg.ok_button(), Qt::LeftButton);
      QCOMPARE(boxes_->shown.size(), static_cast<std::size_t>(run + 1));
      const ObservedBoxes::Box& box = boxes_->shown.back();
      QVERIFY(box.summary);
      QCOMPARE(box.text, QStringLiteral("转换成功!\n共计转换3张单据\n转换结果保存至：") + output);
      QCOMPARE(box.owner, &dlg);
      // Recorded at the moment the summary was shown; the bar stands at its maximum then and is
      // back at 0 once the command has returned.
      QCOMPARE(box.bar_while_open, 10);
      QCOMPARE(dlg.progress_bar()->value(), 0);
      // Each run opens the workbook twice: the conversion, then the check
      // that looks for advice.
      QCOMPARE(CountCalls(*fake_, "open " + workbook.toStdString()), 2 * (run + 1));
      QVERIFY(box.below.isEmpty());  // no advice in this sheet
      // A file that is missing reads as empty text, so the search fails the test instead of
      // accessing an empty optional. The 3 is the number of invoices in the sheet.
      QVERIFY(
          tuvo::testing::ReadWholeFile(output.toStdString()).value_or("").find("<Zsl>3</Zsl>") !=
          std::string::npos);
    }
  }

  void convertsABundledExampleThroughTheFileReader() {
    ScratchDir dir;
    const std::string workbook = dir.File("vat-invoices.xlsx");
    // Copied first because the output is written beside the workbook, which would otherwise put a
    // file into the examples folder.
    std::filesystem::copy_file(TUVO_EXAMPLES_DIR "/vat-invoices.xlsx", workbook);
    // Hides the dialog made by init(): this one reads real files, yet shares the scripted chooser
    // and the recording boxes.
    CTuvoDlg dlg(tuvo::FileSpreadsheetFactory(), *chooser_, *boxes_);
    // The recorder still points to the bar of the other dialog, so it is switched to the one that
    // runs.
    boxes_->bar = dlg.progress_bar();
    chooser_->answers.push_back(QString::fromStdString(workbook));
    dlg.OnChooseExcel();
    dlg.OnConvert();
    QCOMPARE(boxes_->shown.size(), std::size_t{1});
    QCOMPARE(
        boxes_->shown.front().text,
        QStringLiteral("转换成功!\n共计转换3张单据\n转换结果保存至：") + dlg.xml_edit()->text());
    const std::optional<std::string> xml =
        tuvo::testing::ReadWholeFile(dir.File("vat-invoices.xml"));
    QVERIFY(xml.has_value());
    // A reverse search limited to position 0 can match only at the very start, so this tests the
    // prefix, including the line end \r\n.
    QVERIFY(xml->rfind("<?xml version=\"1.0\" encoding=\"GBK\" ?>\r\n", 0) == 0);
  }

  void textTypedIntoThePathBoxesIsIgnored() {
    CTuvoDlg& dlg = *dialog_;
    ScratchDir dir;
    FillVatSheet(*fake_, 1);
    const QString workbook = QString::fromStdString(dir.File("a.xlsx"));
    chooser_->answers.push_back(workbook);
    dlg.OnChooseExcel();
    dlg.show();
    for (QLineEdit* box : {dlg.excel_edit(), dlg.xml_edit()}) {
      QVERIFY(box->isReadOnly());
      // Read-only boxes must still be reachable by Tab, so that their text can be selected with
      // the keyboard.
      QVERIFY(box->focusPolicy() & Qt::TabFocus);
      const QString before = box->text();
      box->setFocus();
      QTest::keyClicks(box, QStringLiteral("/elsewhere"));
      QTest::keyClick(box, Qt::Key_Backspace);
      QCOMPARE(box->text(), before);
      // Still selectable and copyable.
      box->selectAll();
      QCOMPARE(box->selectedText(), before);
    }
    // Converts after the typing attempts to show that the chosen workbook is the one opened.
    dlg.OnConvert();
    QCOMPARE(CountCalls(*fake_, "open " + workbook.toStdString()), 2);  // converted, checked
    QCOMPARE(boxes_->Summaries(), 1);
  }

  void enterInAPathBoxConverts() {
    CTuvoDlg& dlg = *dialog_;
    ScratchDir dir;
    FillVatSheet(*fake_, 1);
    chooser_->answers.push_back(QString::fromStdString(dir.File("a.xlsx")));
    dlg.OnChooseExcel();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.excel_edit()->setFocus();
    // The line edit does not use up Return, so the key goes on to the dialog and presses its
    // default button.
    QTest::keyClick(dlg.excel_edit(), Qt::Key_Return);
    QCOMPARE(boxes_->Summaries(), 1);
    QVERIFY(dlg.isVisible());  // a conversion leaves the window open
  }

  void aFailingRunWarnsAndShowsNoSummary_data() {
    QTest::addColumn<int>("failure");  // 0: unknown title, 1: the workbook cannot be opened
    QTest::newRow("unknown title") << 0;
    QTest::newRow("fault") << 1;
  }
  void aFailingRunWarnsAndShowsNoSummary() {
    QFETCH(int, failure);
    CTuvoDlg& dlg = *dialog_;
    ScratchDir dir;
    if (failure == 0) {
      // The trailing space is the point: the title has to match exactly, so this sheet counts as
      // unknown.
      fake_->SetCell(1, 1, u"增值税发票数据 ");
      fake_->SetUsedRows(9);
    } else {
      // Makes the fake fail at the open step, before any cell is read.
      fake_->FailAt(tuvo::testing::FakeStep::kOpen, tuvo::SpreadsheetFailure::kNotAWorkbook);
    }
    chooser_->answers.push_back(QString::fromStdString(dir.File("a.xlsx")));
    dlg.OnChooseExcel();
    dlg.OnConvert();
    QCOMPARE(boxes_->shown.size(), std::size_t{1});
    const ObservedBoxes::Box& box = boxes_->shown.front();
    QVERIFY(!box.summary);
    if (failure == 0) {
      QCOMPARE(box.text, Q(tuvo::lines::kUnknownTitle));
      // The detail says, in Chinese, what A1 holds (its trailing space shown).
      QVERIFY2(box.detail.contains(QStringLiteral("A1单元格的内容是“增值税发票数据[空格]”")),
               qPrintable(box.detail));
      // A wrong title is the clerk's to correct, so there is no technical trace; only the fault
      // below carries one.
      QVERIFY(box.trace.isEmpty());
    } else {
      QCOMPARE(
          box.text,
          QStringLiteral(
              "文件读写失败!可能为以下原因：\n1.未安装Microsoft Office Excel\n2.无法创建XML文件"));
      // The box says what went wrong in Chinese, and keeps the technical cause.
      QVERIFY2(box.detail.contains(QStringLiteral("不是Excel工作簿")), qPrintable(box.detail));
      // The fake's own description of the failed step has to come through unchanged in the trace.
      QVERIFY2(box.trace.contains(QString::fromStdString(FakeSpreadsheet::DescriptionOf("open"))),
               qPrintable(box.trace));
    }
    QCOMPARE(dlg.progress_bar()->value(), 0);
  }

  void theOutputNeverOverwritesTheWorkbook_data() {
    QTest::addColumn<bool>("through_link");
    QTest::newRow("the workbook chosen as output") << false;
    QTest::newRow("a link to the workbook chosen as output") << true;
  }
  void theOutputNeverOverwritesTheWorkbook() {
    QFETCH(bool, through_link);
    CTuvoDlg& dlg = *dialog_;
    ScratchDir dir;
    FillVatSheet(*fake_, 1);
    const std::string workbook = dir.File("inv.xml");
    // The fake supplies the cells, while this real file lets the output be recognised as the
    // workbook itself and gives bytes to compare afterwards.
    tuvo::testing::WriteWholeFile(workbook, "workbook bytes");
    std::string output = workbook;
    if (through_link) {
      output = dir.File("link.xml");
      // The link has another path than the workbook, so comparing the two path texts would not
      // notice that they are the same file.
      std::filesystem::create_symlink(workbook, output);
    }
    chooser_->answers = {QString::fromStdString(workbook), QString::fromStdString(output)};
    dlg.OnChooseExcel();
    dlg.OnChooseXml();
    dlg.OnConvert();
    // The engine refuses to write over the workbook; the fault box says why.
    QCOMPARE(boxes_->shown.size(), std::size_t{1});
    QCOMPARE(boxes_->shown.front().text, Q(tuvo::lines::kFault));
    QVERIFY2(boxes_->shown.front().detail.contains(QStringLiteral("为保护表格，没有做任何改动")),
             qPrintable(boxes_->shown.front().detail));
    // The bytes have to be the ones written above; a run that opened the output for writing before
    // refusing would fail here.
    QCOMPARE(tuvo::testing::ReadWholeFile(workbook), std::optional<std::string>("workbook bytes"));
    QCOMPARE(dlg.progress_bar()->value(), 0);
  }

  void aRunInProgressRefusesAnother() {
    CTuvoDlg& dlg = *dialog_;
    ScratchDir dir;
    FillVatSheet(*fake_, 3);
    fake_->SetCell(7, 1, u"012345678901234567890");  // 21 bytes where 20 fit: warned at row 7
    chooser_->answers.push_back(QString::fromStdString(dir.File("a.xlsx")));
    dlg.OnChooseExcel();
    dlg.show();
    int bar_before = -1;
    int bar_after = -1;
    boxes_->on_warning = [&] {
      // Cleared first, so that a second warning would not enter this function again. ShowWarning
      // calls a copy, so the assignment does not destroy the running lambda.
      boxes_->on_warning = nullptr;
      bar_before = dlg.progress_bar()->value();
      // Tries the three ways to start a conversion: the button, Enter and the command itself. All
      // of them arrive while the outer OnConvert() is still waiting for its warning.
      QTest::mouseClick(dlg.ok_button(), Qt::LeftButton);
      QTest::keyClick(&dlg, Qt::Key_Return);
      dlg.OnConvert();
      bar_after = dlg.progress_bar()->value();
    };
    dlg.OnConvert();
    // The warning comes at row 7, the third invoice, so the bar has already moved; a position of 0
    // could not show whether a refused command had reset it.
    QVERIFY(bar_before > 0);
    QCOMPARE(bar_after, bar_before);  // the refused commands left the running one's bar alone
    // One conversion and the check behind its warning; nothing more.
    QCOMPARE(CountCalls(*fake_, "create"), 2);
    QCOMPARE(boxes_->shown.size(), std::size_t{1});
    QCOMPARE(boxes_->Summaries(), 0);
    QCOMPARE(dlg.progress_bar()->value(), 0);
    // Once the run is over, the next one starts (and its check).
    fake_->SetCell(7, 1, u"N3");
    dlg.OnConvert();
    // Two from the run that warned and two from this one, each being a conversion and its check.
    QCOMPARE(CountCalls(*fake_, "create"), 4);
    QCOMPARE(boxes_->Summaries(), 1);
  }

  void theAboutEntryIsInTheContextMenu() {
    CTuvoDlg& dlg = *dialog_;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QString entry;
    QString about_caption;
    // Both watchers are set up before the event is sent, since handling it may not return until
    // the menu has closed. The About box opens as a result of the key pressed in the menu's
    // callback.
    WhenShown<CAboutDlg> about([&](CAboutDlg* box) {
      about_caption = box->windowTitle();
      QTest::mouseClick(box->ok_button(), Qt::LeftButton);
    });
    QStringList entries;
    WhenShown<QMenu> menu([&](QMenu* popup) {
      for (const QAction* action : popup->actions()) entries << action->text();
      entry = popup->actions().front()->text();
      QTest::keyClick(popup, Qt::Key_A);  // the entry's mnemonic
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            dlg.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&dlg, &event);
    // Keeps the event loop running until the About box has appeared, in case it opens only after
    // the event has been handled.
    QTRY_VERIFY(about.fired());
    QCOMPARE(entry, QStringLiteral("关于 Tuvo(&A)..."));
    // Below the About entry: the check, the blank template and the guide.
    QCOMPARE(entries, QStringList({QStringLiteral("关于 Tuvo(&A)..."), QString(),
                                   QStringLiteral("检查工作簿…"), QStringLiteral("新建空白模板…"),
                                   QStringLiteral("使用说明")}));
    QCOMPARE(about_caption, QStringLiteral("关于 Tuvo"));
    QVERIFY(dlg.isVisible());
  }

  // A warning about the workbook counts what else its check found; its
  // button opens the list of every finding.
  void aWarningOpensTheListOfEveryFinding() {
    CTuvoDlg& dlg = *dialog_;
    ScratchDir dir;
    tuvo::testing::FillSheetWithMistakes(*fake_);
    chooser_->answers.push_back(QString::fromStdString(dir.File("十二月.xlsx")));
    dlg.OnChooseExcel();
    // Makes the recorded warning answer as if its list button had been pressed.
    boxes_->press_findings = true;
    int rows = -1;
    QString verdict;
    // The values are copied out inside the callback, because the window is closed there and may be
    // gone once OnConvert() returns.
    WhenShown<tuvo::app::ProblemListWindow> list([&](tuvo::app::ProblemListWindow* window) {
      rows = window->table()->model()->rowCount();
      verdict = window->verdict_label()->text();
      window->close_button()->click();
    });
    dlg.OnConvert();
    QVERIFY(list.fired());
    QCOMPARE(boxes_->shown.size(), std::size_t{1});
    QCOMPARE(boxes_->shown[0].text, QStringLiteral("请检查表格第5行购方名称是否填写!"));
    // The sheet has two problems and one piece of advice. The warning itself is about one problem,
    // which leaves one of each to count.
    QCOMPARE(boxes_->shown[0].below, QStringLiteral("另外还有1个问题、1条建议"));
    // The list, unlike the count in the warning, includes the finding the warning was about: 1 + 1
    // + 1.
    QCOMPARE(rows, 3);
    QCOMPARE(verdict, QStringLiteral("不能转换：2个问题，1条建议"));
    QCOMPARE(dlg.progress_bar()->value(), 0);
  }

  // A success whose check found advice says so below the summary; the
  // folder button hands the output to the file manager.
  void aSuccessTellsOfTheAdviceAndOpensTheFolder() {
    CTuvoDlg& dlg = *dialog_;
    ScratchDir dir;
    FillVatSheet(*fake_, 2);
    // Row 6 is the second invoice and column 15 its amount. A mismatch there counts as advice and
    // not as a problem, so the conversion still succeeds.
    fake_->SetCell(6, 15, u"5");  // not 1.5 x 2
    const QString output = QString::fromStdString(dir.File("a.xml"));
    chooser_->answers.push_back(QString::fromStdString(dir.File("a.xlsx")));
    dlg.OnChooseExcel();
    // Makes the recorded summary answer as if the folder button had been pressed.
    boxes_->summary_answer = tuvo::dialog::BoxAnswer::kOpenFolder;
    dlg.OnConvert();
    QCOMPARE(boxes_->Summaries(), 1);
    QCOMPARE(boxes_->shown.back().below,
             QStringLiteral("检查发现1条建议：开票软件可能拒收其中的发票"));
    // The chooser is handed the output file itself, not the path of its folder.
    QCOMPARE(chooser_->opened_folders, QStringList{output});
  }

  // "检查工作簿…" lists a chosen workbook's findings; "新建空白模板…" writes
  // the chosen kind where the clerk saves it.
  void theMenuChecksAWorkbookAndWritesABlankTemplate() {
    CTuvoDlg& dlg = *dialog_;
    ScratchDir dir;
    tuvo::testing::FillSheetWithMistakes(*fake_);
    chooser_->answers.push_back(QString::fromStdString(dir.File("b.xlsx")));
    QString verdict;
    {
      WhenShown<tuvo::app::ProblemListWindow> list([&](tuvo::app::ProblemListWindow* window) {
        verdict = window->verdict_label()->text();
        window->close_button()->click();
      });
      dlg.check_action()->trigger();
      // The watcher must have fired by now: the action does not return until the list window is
      // closed.
      QVERIFY(list.fired());
    }
    QCOMPARE(verdict, QStringLiteral("不能转换：2个问题，1条建议"));
    // Checking only reads: no output may appear beside the workbook.
    QVERIFY(!tuvo::testing::ReadWholeFile(dir.File("b.xml")).has_value());

    const QString path = QString::fromStdString(dir.File("货运.xlsx"));
    chooser_->save_answers.push_back(path);
    QStringList kinds;
    {
      WhenShown<QInputDialog> choose([&](QInputDialog* input) {
        kinds = input->comboBoxItems();
        // Picks the second kind, so that a default selection could not pass for the choice.
        // value() returns an empty string when the list is too short, so the comparison below
        // fails instead of the program.
        input->setTextValue(kinds.value(1));
        input->accept();
      });
      dlg.template_action()->trigger();
      QVERIFY(choose.fired());
    }
    QCOMPARE(kinds, QStringList({QStringLiteral("增值税发票数据"),
                                 QStringLiteral("货物运输业增值税专用发票"),
                                 QStringLiteral("机动车销售统一发票")}));
    // The suggested file name is the chosen kind with ".xlsx" added.
    QCOMPARE(chooser_->suggested_names,
             QStringList{QStringLiteral("货物运输业增值税专用发票.xlsx")});
    QCOMPARE(boxes_->notices, QStringList{QStringLiteral("空白模板已保存至：") + path});
    QVERIFY(tuvo::testing::ReadWholeFile(path.toStdString()).has_value());
  }

  // F1 opens the clerk's guide, rendered, in a window beside the dialog.
  void f1OpensTheGuide() {
    CTuvoDlg& dlg = *dialog_;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(&dlg, Qt::Key_F1);
    // The key press returns while the guide is still open, so the guide does not block the dialog.
    QVERIFY(dlg.guide_window() != nullptr);
    QVERIFY(dlg.guide_window()->isVisible());
    auto* browser = dlg.guide_window()->findChild<QTextBrowser*>();
    QVERIFY(browser != nullptr);
    const QString page = browser->toPlainText();
    QVERIFY2(page.contains(QStringLiteral("增值税发票数据")), qPrintable(page.left(200)));
    QVERIFY(!page.contains(QStringLiteral("## ")));  // rendered, not the Markdown source
    // Linux's own text only: no Windows part, no markers.
    QVERIFY(!page.contains(QStringLiteral("Windows:")));
    QVERIFY(!page.contains(QStringLiteral("tuvo.exe")));
    QVERIFY(!page.contains(QStringLiteral("<!--")));
    QCOMPARE(dlg.guide_action()->shortcut(), QKeySequence(Qt::Key_F1));
    // Closing the guide must leave the dialog open behind it.
    dlg.guide_window()->close();
    QVERIFY(dlg.isVisible());
  }

  void escAndExitCloseTheDialog_data() {
    QTest::addColumn<int>("way");  // 0: Esc, 1: "退出", 2: the close box
    QTest::newRow("Esc") << 0;
    QTest::newRow("exit button") << 1;
    QTest::newRow("close box") << 2;
  }
  void escAndExitCloseTheDialog() {
    QFETCH(int, way);
    CTuvoDlg& dlg = *dialog_;
    // Attached before the dialog is closed, so that it counts each signal. All three ways have to
    // end in exactly one rejection; two would mean that closing ran twice.
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    if (way == 0) {
      QTest::keyClick(&dlg, Qt::Key_Escape);
    } else if (way == 1) {
      QTest::mouseClick(dlg.exit_button(), Qt::LeftButton);
    } else {
      dlg.close();
    }
    QVERIFY(!dlg.isVisible());
    QCOMPARE(rejected.count(), 1);
    QVERIFY(fake_->calls().empty());
  }

  // The program's argument ("打开方式", the desktop entry's %F), as main hands it on.
  void aWorkbookGivenAtTheStartIsChosen() {
    CTuvoDlg& dlg = *dialog_;
    // The path is encoded to bytes as the system would pass it on the command line, so the space
    // and the Chinese characters test the decoding as well.
    dlg.ChooseWorkbook(
        QFile::encodeName(QStringLiteral("/srv/发票 数据/十二月.xls")).toStdString());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.excel_edit()->text(), QStringLiteral("/srv/发票 数据/十二月.xls"));
    QCOMPARE(dlg.xml_edit()->text(), QStringLiteral("/srv/发票 数据/十二月.xml"));
    QCOMPARE(dlg.excel_path(), dlg.excel_edit()->text());
    QCOMPARE(dlg.xml_path(), dlg.xml_edit()->text());
    QVERIFY(chooser_->owners.empty());  // no file dialog was shown
  }

  // Whatever the source proposes, a drop is taken as a copy: a file manager
  // that honours a move would remove the workbook.
  void aDroppedWorkbookIsChosen_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    // The action travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("proposed");
    QTest::addColumn<bool>("accepted");
    const QList<QUrl> one{QUrl::fromLocalFile("/srv/发票/inv.2015.xlsx")};
    QTest::newRow("one local file") << one << int(Qt::CopyAction) << true;
    QTest::newRow("one local file, a move proposed") << one << int(Qt::MoveAction) << true;
    QTest::newRow("a link proposed") << one << int(Qt::LinkAction) << true;
    QTest::newRow("not a local file")
        << QList<QUrl>{QUrl("https://example.com/a.xlsx")} << int(Qt::CopyAction) << false;
  }
  void aDroppedWorkbookIsChosen() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(int, proposed);
    QFETCH(bool, accepted);
    CTuvoDlg& dlg = *dialog_;
    QVERIFY(dlg.acceptDrops());
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = dlg.excel_edit()->geometry().center();
    const auto action = static_cast<Qt::DropAction>(proposed);
    // All three actions are offered, so the one the dialog ends up with is its own decision and
    // not the only one possible.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    // Stands for the action the source proposes before the dialog has its say.
    enter.setDropAction(action);
    QApplication::sendEvent(&dlg, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // Sent even when the enter event was refused, to show that such a drop leaves both paths
    // empty.
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(action);
    QApplication::sendEvent(&dlg, &drop);
    if (accepted) {
      QCOMPARE(enter.dropAction(), Qt::CopyAction);
      QCOMPARE(drop.dropAction(), Qt::CopyAction);
      QCOMPARE(dlg.excel_path(), QStringLiteral("/srv/发票/inv.2015.xlsx"));
      QCOMPARE(dlg.excel_edit()->text(), dlg.excel_path());
      QCOMPARE(dlg.xml_path(), QStringLiteral("/srv/发票/inv.2015.xml"));
      QCOMPARE(dlg.xml_edit()->text(), dlg.xml_path());
    } else {
      QVERIFY(dlg.excel_path().isEmpty());
      QVERIFY(dlg.xml_path().isEmpty());
    }
    // The path boxes leave drops to the window.
    QVERIFY(!dlg.excel_edit()->acceptDrops());
    QVERIFY(!dlg.xml_edit()->acceptDrops());
  }

  // Several workbooks dropped at once are converted one after another, each
  // beside itself, and listed in one result window; a workbook whose .xml
  // another of the same drop wrote is not converted, and its problem list
  // opens from the window. The chosen paths stay as they were.
  void aDropOfManyWorkbooksConvertsEachAndListsTheResults() {
    CTuvoDlg& dlg = *dialog_;
    ScratchDir dir;
    // The fake gives the same sheet for every path, so each workbook converted below has two
    // invoices.
    FillVatSheet(*fake_, 2);
    // The first and the third workbook both lead to "一月.xml". The first one writes it, so the
    // third is the one not converted.
    const QStringList workbooks{QString::fromStdString(dir.File("一月.xlsx")),
                                QString::fromStdString(dir.File("二月.xlsx")),
                                QString::fromStdString(dir.File("一月.xls"))};
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& workbook : workbooks) urls << QUrl::fromLocalFile(workbook);
    data.setUrls(urls);
    QStringList rows;
    QString total;
    // Both flags start as the opposite of what is expected, so the test fails if the callback
    // never sets them.
    bool problems_enabled_on_failed = false;
    bool problems_enabled_on_converted = true;
    QString list_verdict;
    WhenShown<tuvo::app::BatchResultWindow> result([&](tuvo::app::BatchResultWindow* window) {
      total = window->total_label()->text();
      for (int row = 0; row < window->table()->rowCount(); ++row) {
        rows << window->table()->item(row, 0)->text() + QStringLiteral(" | ") +
                    window->table()->item(row, 1)->text();
      }
      // The state of the problems button follows the current row: row 0 was converted, row 2 was
      // not.
      window->table()->setCurrentCell(0, 0);
      problems_enabled_on_converted = window->problems_button()->isEnabled();
      window->table()->setCurrentCell(2, 0);
      problems_enabled_on_failed = window->problems_button()->isEnabled();
      // Set up inside the outer callback, since the list opens from the result window while that
      // is still on screen. The click returns once the list is closed, and only then is the result
      // window closed.
      WhenShown<tuvo::app::ProblemListWindow> list([&](tuvo::app::ProblemListWindow* shown) {
        list_verdict = shown->verdict_label()->text();
        shown->close_button()->click();
      });
      window->problems_button()->click();
      window->close_button()->click();
    });
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&dlg, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(&dlg, &drop);
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    // Waits in the event loop, so the result window may also open after the drop event has been
    // handled.
    QTRY_VERIFY(result.fired());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0], QStringLiteral("一月.xlsx | 转换成功，共2张单据，保存为一月.xml"));
    QCOMPARE(rows[1], QStringLiteral("二月.xlsx | 转换成功，共2张单据，保存为二月.xml"));
    QVERIFY2(rows[2].startsWith(QStringLiteral("一月.xls | 未转换：")), qPrintable(rows[2]));
    // Only converted workbooks count towards the total: 2 + 2 = 4 invoices, with none from the
    // third.
    QCOMPARE(total, QStringLiteral("共3个表格：2个转换成功，1个失败；共计转换4张单据"));
    QVERIFY(!problems_enabled_on_converted);
    QVERIFY(problems_enabled_on_failed);
    // The third workbook's sheet has no mistakes; it was held back only because of the output
    // name, so its list is empty.
    QCOMPARE(list_verdict, QStringLiteral("可以转换（0条建议）"));
    QVERIFY(tuvo::testing::ReadWholeFile(dir.File("二月.xml")).has_value());
    QVERIFY(dlg.excel_path().isEmpty());  // the choices are left alone
    QVERIFY(boxes_->shown.empty());       // no box on the way
    QCOMPARE(dlg.progress_bar()->value(), 0);
  }

  // Several workbooks chosen at once in "EXCEL文件选取" take the way of a drop
  // of several; the path boxes stay as they were.
  void severalWorkbooksChosenAtOnceAreConvertedEach() {
    CTuvoDlg& dlg = *dialog_;
    ScratchDir dir;
    FillVatSheet(*fake_, 2);
    // The outer braces are the queue and the inner ones a single answer with two paths, so one
    // click takes both.
    chooser_->several = {{QString::fromStdString(dir.File("一月.xlsx")),
                          QString::fromStdString(dir.File("二月.xlsx"))}};
    QStringList rows;
    WhenShown<tuvo::app::BatchResultWindow> result([&](tuvo::app::BatchResultWindow* window) {
      for (int row = 0; row < window->table()->rowCount(); ++row) {
        rows << window->table()->item(row, 0)->text() + QStringLiteral(" | ") +
                    window->table()->item(row, 1)->text();
      }
      window->close_button()->click();
    });
    QTest::mouseClick(dlg.choose_excel_button(), Qt::LeftButton);
    QVERIFY(result.fired());  // the click returns once the result window is closed
    QCOMPARE(rows,
             (QStringList{QStringLiteral("一月.xlsx | 转换成功，共2张单据，保存为一月.xml"),
                          QStringLiteral("二月.xlsx | 转换成功，共2张单据，保存为二月.xml")}));
    // A single entry shows that the file dialog was opened once for both workbooks, with the main
    // dialog as its owner.
    QCOMPARE(chooser_->owners, std::vector<QWidget*>{&dlg});
    QVERIFY(dlg.excel_edit()->text().isEmpty());
    QVERIFY(dlg.xml_edit()->text().isEmpty());
    QVERIFY(boxes_->shown.empty());
    QCOMPARE(dlg.progress_bar()->value(), 0);
  }

 private:
  // Declared in the order in which init() makes them, so that even without cleanup() the dialog
  // would be destroyed first.
  std::unique_ptr<FakeSpreadsheet> fake_;
  std::unique_ptr<ScriptedChooser> chooser_;
  std::unique_ptr<ObservedBoxes> boxes_;
  std::unique_ptr<CTuvoDlg> dialog_;
};

QTEST_MAIN(TuvoDlgTest)
#include "tuvo_dlg_test.moc"
