/*
 * Runs the modal Win32 windows around a conversion as views over model objects that belong to the
 * callers. For the two list windows, a Run function puts a window struct on its stack and hands
 * its address to DialogBoxParamW; the shared Procedure stores that pointer at WM_INITDIALOG and
 * forwards messages to the struct's Handle. The list views are given a row count and ask for cell
 * texts when they draw, so the models stay the single source of the data. The result window can
 * open the problem list on top of itself. The template chooser and the task dialogs report a
 * choice as 100 plus an index, which their callers translate back.
 */
#include "win/list_windows.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "dialog/dialog_words.h"
#include "engine/messages.h"
#include "engine/utf8.h"
#include "platform/windows_text.h"
#include "win/resource.h"

namespace tuvo::win {
namespace {

using platform::Narrow;
using platform::Widen;

std::wstring W(std::string_view utf8) { return Widen(std::string(utf8)); }

void SetText(HWND window, int id, std::string_view utf8) {
  SetDlgItemTextW(window, id, W(utf8).c_str());
}

// The program's icon on a window of its own (large and small).
void SetAppIcon(HWND window, HINSTANCE instance) {
  const auto icon = [&](int width, int height) {
    // LR_SHARED leaves the icon handle with the system, so nothing here destroys it when the
    // window closes.
    return reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                               IMAGE_ICON, width, height, LR_SHARED));
  };
  SendMessageW(window, WM_SETICON, ICON_BIG,
               icon(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
  SendMessageW(window, WM_SETICON, ICON_SMALL,
               icon(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)));
}

// Dialog units to pixels in `window`'s font.
RECT Units(HWND window, int x, int y, int w, int h) {
  // With x and y at 0, right and bottom come back as plain lengths in pixels, which is how several
  // callers convert a single measure. MapDialogRect works on dialog boxes, so `window` must be the
  // dialog and not one of its controls.
  RECT rect{x, y, x + w, y + h};
  MapDialogRect(window, &rect);
  return rect;
}

// The rows chosen in a list view, in order; every row when none is.
std::vector<int> ChosenRows(HWND view, int rows) {
  std::vector<int> chosen;
  // The search starts before the first row (-1) and resumes after the row last found, which gives
  // ascending order. With rows 2 and 5 selected it yields 2, 5, then -1, which ends the loop.
  for (int i = static_cast<int>(
           SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
       i >= 0; i = static_cast<int>(
                   SendMessageW(view, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) {
    chosen.push_back(i);
  }
  if (chosen.empty()) {
    for (int row = 0; row < rows; ++row) chosen.push_back(row);
  }
  return chosen;
}

// `utf8` on the clipboard as text, with CR LF line ends.
void CopyToClipboard(HWND owner, const std::string& utf8) {
  // The input should use bare LF line ends: an existing CR is copied as it is, so CR LF would
  // become CR CR LF.
  std::wstring text;
  for (const wchar_t c : Widen(utf8)) {
    if (c == L'\n') text += L'\r';
    text += c;
  }
  // When the clipboard can't be opened, for instance because another window holds it, the copy is
  // dropped silently and the old contents stay. EmptyClipboard must come before SetClipboardData,
  // since it makes `owner` the clipboard's owner.
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  // CF_UNICODETEXT data must end with a NUL, hence one character more than the text: "ab" takes 3
  // characters, 6 bytes.
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* place = GlobalLock(memory)) {
      std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(place));
      GlobalUnlock(memory);
      // After a successful SetClipboardData the memory belongs to the system and must not be freed
      // here; after a failure it is still ours. It has to be unlocked before it is handed over.
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

// The widths in `columns` are dialog units, converted through `window`, so the columns grow with
// the dialog's font.
void AddColumns(HWND view, const std::vector<std::pair<std::string, int>>& columns, HWND window) {
  SendMessageW(view, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::wstring title = Widen(columns[i].first);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = title.data();
    column.cx = Units(window, 0, 0, columns[i].second, 0).right;
    // The column's index comes back as iSubItem when the list asks for a cell, and is passed on to
    // the model's Text. The order of `columns` must therefore match the model's column numbers.
    column.iSubItem = static_cast<int>(i);
    SendMessageW(view, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

// Lays a list window out in its client area: the labels on top, the list
// filling the middle, the buttons along the bottom (the last at the right).
void Layout(HWND window, int labels, const std::vector<int>& left_buttons, int right_button) {
  RECT client;
  GetClientRect(window, &client);
  // One rectangle carries several measures: left is the margin (7 units), top the height of a
  // label line (11), and bottom minus top the button height (14).
  const RECT margin = Units(window, 7, 11, 50, 14);  // margin, line, button w/h
  const int m = margin.left;
  const int line = margin.top;
  const int button_h = margin.bottom - margin.top;
  const int width = client.right - 2 * m;
  for (int i = 0; i < labels; ++i) {
    // With two labels the first line is the name and the second the verdict; with a single label
    // that line is the verdict.
    MoveWindow(GetDlgItem(window, i == 0 && labels > 1 ? IDC_LIST_NAME : IDC_LIST_VERDICT), m,
               m + i * line, width, line, TRUE);
  }
  // For example, with m = 10, line = 18, button_h = 23, two labels and a client height of 400, top
  // is 10 + 36 + 5 = 51 and bottom is 400 - 10 - 23 - 10 = 357, so the list is 306 high. In a very
  // low window the difference would turn negative, which the max below stops at 0.
  const int top = m + labels * line + m / 2;
  const int bottom = client.bottom - m - button_h - m;
  MoveWindow(GetDlgItem(window, IDC_LIST_VIEW), m, top, width, std::max(bottom - top, 0), TRUE);
  int x = m;
  for (const int id : left_buttons) {
    RECT r;
    // The rectangle is in screen coordinates, but it serves just for the width, so no mapping to
    // the client area is needed. Buttons keep their current widths and are given new positions and
    // the common height.
    GetWindowRect(GetDlgItem(window, id), &r);
    const int w = r.right - r.left;
    MoveWindow(GetDlgItem(window, id), x, client.bottom - m - button_h, w, button_h, TRUE);
    x += w + m / 2;
  }
  RECT r;
  GetWindowRect(GetDlgItem(window, right_button), &r);
  const int w = r.right - r.left;
  MoveWindow(GetDlgItem(window, right_button), client.right - m - w, client.bottom - m - button_h,
             w, button_h, TRUE);
}

// The text of one cell of an owner-data list, kept until the next request.
void AnswerDisplayInfo(NMLVDISPINFOW* info, std::wstring& kept, const std::string& utf8) {
  // A request may ask for other things than text; then pszText is left alone. The list view reads
  // the pointer after this handler has returned, so the string must live in the window struct: a
  // local one would be gone by then.
  if ((info->item.mask & LVIF_TEXT) == 0) return;
  kept = Widen(utf8);
  info->item.pszText = kept.data();
}

// --- The problem list ---

struct ProblemListWindow {
  HINSTANCE instance;
  // A reference to the caller's model: a recheck made in this window acts on the caller's own
  // object, which must outlive the window.
  dialog::ProblemList& list;
  std::wstring kept;

  void Show(HWND window) {
    // Used both at the start and after a recheck, so everything that depends on the model's state
    // is read again here.
    SetText(window, IDC_LIST_NAME, list.WorkbookName());
    SetText(window, IDC_LIST_VERDICT, list.Verdict());
    const HWND view = GetDlgItem(window, IDC_LIST_VIEW);
    // The control learns just the number of rows. The redraw that follows makes the visible rows
    // ask for their texts anew, even if a recheck left the count unchanged.
    SendMessageW(view, LVM_SETITEMCOUNT, static_cast<WPARAM>(list.rows()), 0);
    InvalidateRect(view, nullptr, TRUE);
  }

  void Save(HWND window) {
    std::string name = list.WorkbookName();
    // Replaces the extension, cutting at the last dot: "a.b.xls" keeps "a.b" in front of the
    // hyphen. Without a dot find_last_of gives npos, and substr then keeps the whole name.
    name = name.substr(0, name.find_last_of('.')) + "-" +
           std::string(dialog::words::kListSheetName) + ".xlsx";
    const std::optional<std::string> path = ChooseWorkbookToSave(window, name);
    if (!path) return;
    // A returned value is the text of the failure; an empty optional means success, which shows no
    // message.
    if (const std::optional<std::string> failure = list.Save(*path)) {
      MessageBoxW(window, Widen(dialog::words::ListNotSaved(*path, *failure)).c_str(),
                  W(dialog::words::kSummaryCaption).c_str(), MB_OK);
    }
  }

  INT_PTR Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_INITDIALOG: {
        SetWindowTextW(window, W(dialog::words::kProblemListTitle).c_str());
        SetAppIcon(window, instance);
        SetText(window, IDC_RECHECK, dialog::words::kRecheckButton);
        SetText(window, IDC_COPY, dialog::words::kCopyButton);
        SetText(window, IDC_SAVE_LIST, dialog::words::kSaveListButton);
        SetText(window, IDCANCEL, dialog::words::kCloseButton);
        AddColumns(GetDlgItem(window, IDC_LIST_VIEW),
                   {{dialog::ProblemList::ColumnTitle(0), 34},
                    {dialog::ProblemList::ColumnTitle(1), 60},
                    {dialog::ProblemList::ColumnTitle(2), 190},
                    {dialog::ProblemList::ColumnTitle(3), 150}},
                   window);
        Show(window);
        // Size messages that arrive before WM_INITDIALOG find no window object in Procedure and
        // are ignored, so the first layout is made here.
        Layout(window, 2, {IDC_RECHECK, IDC_COPY, IDC_SAVE_LIST}, IDCANCEL);
        return TRUE;
      }
      case WM_SIZE:
        Layout(window, 2, {IDC_RECHECK, IDC_COPY, IDC_SAVE_LIST}, IDCANCEL);
        return TRUE;
      case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        // The least size the user can drag the window to, in dialog units so that it follows the
        // font. It applies to the outer window, frame included.
        const RECT least = Units(window, 0, 0, 260, 120);
        info->ptMinTrackSize = {least.right, least.bottom};
        return TRUE;
      }
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        // The cast below is valid for this notification code alone, so the code is tested first. A
        // row outside the model's range is left without text.
        if (header->idFrom == IDC_LIST_VIEW && header->code == LVN_GETDISPINFOW) {
          auto* info = reinterpret_cast<NMLVDISPINFOW*>(lparam);
          if (info->item.iItem >= 0 && info->item.iItem < list.rows()) {
            AnswerDisplayInfo(info, kept, list.Text(info->item.iItem, info->item.iSubItem));
          }
          return TRUE;
        }
        return FALSE;
      }
      case WM_COMMAND:
        switch (LOWORD(wparam)) {
          case IDC_RECHECK: {
            // The recheck runs on this thread and blocks the window, hence the wait cursor.
            // SetCursor returns the previous cursor, which is put back before the new state is
            // shown.
            const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            list.Recheck();
            SetCursor(before);
            Show(window);
            return TRUE;
          }
          case IDC_COPY:
            CopyToClipboard(
                window, list.CopyText(ChosenRows(GetDlgItem(window, IDC_LIST_VIEW), list.rows())));
            return TRUE;
          case IDC_SAVE_LIST:
            Save(window);
            return TRUE;
          // The dialog manager sends IDOK for Enter when there is no default button, and IDCANCEL
          // for Esc. Both just close the window, whose result RunProblemList ignores.
          case IDOK:
          case IDCANCEL:
            EndDialog(window, IDCANCEL);
            return TRUE;
          default:
            return FALSE;
        }
      default:
        return FALSE;
    }
  }
};

// --- The result of many workbooks ---

struct BatchResultWindow {
  HINSTANCE instance;
  dialog::BatchResult& batch;
  std::wstring kept;

  int CurrentRow(HWND window) const {
    // Gives the first selected row, or -1 when nothing is selected; callers must check the range
    // before asking the model.
    return static_cast<int>(SendMessageW(GetDlgItem(window, IDC_LIST_VIEW), LVM_GETNEXTITEM,
                                         static_cast<WPARAM>(-1), LVNI_SELECTED));
  }

  void ShowProblems(HWND window) {
    const int row = CurrentRow(window);
    // A double click gets here without passing the button, so its disabled state is no protection:
    // empty space, or a workbook that did not fail, has to be turned away here.
    if (row < 0 || row >= batch.rows() || !batch.failed(row)) return;
    // This local list lives as long as the nested window, because RunProblemList returns after
    // that window has closed.
    dialog::ProblemList list = batch.ListOf(row);
    RunProblemList(instance, window, list);
  }

  INT_PTR Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_INITDIALOG: {
        SetWindowTextW(window, W(dialog::words::kBatchTitle).c_str());
        SetAppIcon(window, instance);
        SetText(window, IDC_LIST_VERDICT, batch.Total());
        SetText(window, IDC_SHOW_PROBLEMS, dialog::words::kShowProblemsButton);
        SetText(window, IDCANCEL, dialog::words::kCloseButton);
        const HWND view = GetDlgItem(window, IDC_LIST_VIEW);
        AddColumns(view,
                   {{dialog::BatchResult::ColumnTitle(0), 150},
                    {dialog::BatchResult::ColumnTitle(1), 190}},
                   window);
        SendMessageW(view, LVM_SETITEMCOUNT, static_cast<WPARAM>(batch.rows()), 0);
        Layout(window, 1, {IDC_SHOW_PROBLEMS}, IDCANCEL);
        return TRUE;
      }
      case WM_SIZE:
        Layout(window, 1, {IDC_SHOW_PROBLEMS}, IDCANCEL);
        return TRUE;
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lparam);
        // Notifications from other controls are left to the default handling before any
        // list-specific code looks at them.
        if (header->idFrom != IDC_LIST_VIEW) return FALSE;
        if (header->code == LVN_GETDISPINFOW) {
          auto* info = reinterpret_cast<NMLVDISPINFOW*>(lparam);
          if (info->item.iItem >= 0 && info->item.iItem < batch.rows()) {
            AnswerDisplayInfo(info, kept, batch.Text(info->item.iItem, info->item.iSubItem));
          }
          return TRUE;
        }
        if (header->code == LVN_ITEMCHANGED) {
          // The selection is read from the control instead of the notification, since moving from
          // one row to another sends separate changes for the old and the new row. The last one
          // leaves the button in the right state, and deselecting everything disables it.
          const int row = CurrentRow(window);
          EnableWindow(GetDlgItem(window, IDC_SHOW_PROBLEMS),
                       row >= 0 && row < batch.rows() && batch.failed(row));
          return TRUE;
        }
        if (header->code == NM_DBLCLK) {
          ShowProblems(window);
          return TRUE;
        }
        return FALSE;
      }
      case WM_COMMAND:
        switch (LOWORD(wparam)) {
          case IDC_SHOW_PROBLEMS:
            ShowProblems(window);
            return TRUE;
          case IDOK:
          case IDCANCEL:
            EndDialog(window, IDCANCEL);
            return TRUE;
          default:
            return FALSE;
        }
      default:
        return FALSE;
    }
  }
};

// The template chooser: the prompt, one radio button per template row (its
// title; identifiers IDC_KIND_FIRST, IDC_KIND_FIRST + 1, ...) and OK and
// Cancel below them, the dialog sized to the rows. Ends with 100 + the index
// of the row chosen. Dialog units: the buttons of the rows 13 apart from 20 on.
constexpr int kKindTop = 20;
constexpr int kKindStep = 13;
constexpr int kKindButtonsBelow = 16;  // from the last row's step to OK and Cancel
constexpr int kKindBottom = 21;        // from OK's top to the dialog's bottom

// Builds the radio buttons at run time because their number follows Layouts(). It must run once,
// at WM_INITDIALOG, before a button is checked or focused.
void AddKindButtons(HWND window) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
  // Controls made with CreateWindowExW start with the system font, so the dialog's own font is
  // passed on to the buttons below.
  const auto font = SendMessageW(window, WM_GETFONT, 0, 0);
  const auto rows = static_cast<int>(Layouts().size());
  HWND after = GetDlgItem(window, IDC_KIND_PROMPT);  // the tab order: prompt, rows, OK, Cancel
  for (int i = 0; i < rows; ++i) {
    // Row 2, for example, starts at 20 + 2 * 13 = 46 units.
    const RECT r = Units(window, 14, kKindTop + i * kKindStep, 179, 10);
    // WS_GROUP on the first row alone makes the following rows part of its group: the arrow keys
    // move among them, and checking one clears the others.
    const DWORD style =
        WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
    HWND button = CreateWindowExW(
        0, L"BUTTON", W(ToUtf8(Layouts()[static_cast<std::size_t>(i)]->title)).c_str(), style,
        r.left, r.top, r.right - r.left, r.bottom - r.top, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_KIND_FIRST + i)), instance, nullptr);
    SendMessageW(button, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    // The tab order of a dialog is the z-order of its controls, so each button is placed directly
    // behind the one before it.
    SetWindowPos(button, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = button;
  }
  // OK and Cancel below the rows, the dialog's bottom below them, its middle kept.
  const int buttons_top = kKindTop + rows * kKindStep + kKindButtonsBelow;
  // With 3 rows, buttons_top is 20 + 39 + 16 = 75 units and the dialog's client area ends at 75 +
  // 21 = 96.
  const RECT top = Units(window, 0, buttons_top, 0, kKindBottom);
  for (const int id : {IDOK, IDCANCEL}) {
    HWND control = GetDlgItem(window, id);
    RECT r;
    GetWindowRect(control, &r);
    // GetWindowRect gives screen coordinates while MoveWindow takes client coordinates for a
    // child, so the rectangle is mapped first. Then just the top changes; left edge and size stay.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(control, r.left, top.top, r.right - r.left, r.bottom - r.top, FALSE);
  }
  RECT client;
  GetClientRect(window, &client);
  RECT frame;
  GetWindowRect(window, &frame);
  // The frame keeps its thickness, so the outer height changes by the same amount as the client
  // height. With grow = 40 the top moves up 20 and the bottom down 20. A negative value shrinks
  // the dialog in the same way.
  const int grow = top.bottom - client.bottom;
  SetWindowPos(window, nullptr, frame.left, frame.top - grow / 2, frame.right - frame.left,
               frame.bottom - frame.top + grow, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK TemplateKindProcedure(HWND window, UINT message, WPARAM wparam, LPARAM) {
  const auto rows = static_cast<int>(Layouts().size());
  switch (message) {
    case WM_INITDIALOG:
      SetWindowTextW(window, W(dialog::words::kTemplateCaption).c_str());
      SetText(window, IDC_KIND_PROMPT, dialog::words::kTemplatePrompt);
      AddKindButtons(window);
      // Needs the buttons that AddKindButtons has just made. One row is checked from the start, so
      // OK has a choice to report.
      CheckRadioButton(window, IDC_KIND_FIRST, IDC_KIND_FIRST + rows - 1, IDC_KIND_FIRST);
      SetText(window, IDOK, dialog::words::kOkButton);
      SetText(window, IDCANCEL, dialog::words::kCancelButton);
      SetFocus(GetDlgItem(window, IDC_KIND_FIRST));  // the first row, checked
      // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move
      // the focus to its own default control.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        for (int i = 0; i < rows; ++i) {
          if (IsDlgButtonChecked(window, IDC_KIND_FIRST + i) == BST_CHECKED) {
            // The offset of 100 keeps row results apart from IDCANCEL (2) and from the 0 or -1
            // that DialogBoxParamW returns on failure.
            EndDialog(window, 100 + i);
            return TRUE;
          }
        }
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(window, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The lparam of WM_INITDIALOG must be a pointer to the same type as `Window`; the cast can't check
// it. Messages that come earlier, such as WM_SETFONT, find a null pointer and get the default
// handling.
template <typename Window>
INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(window, DWLP_USER, lparam);
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, DWLP_USER));
  return self == nullptr ? FALSE : self->Handle(window, message, wparam, lparam);
}

// A task dialog: `caption`, `text` as its content, OK and `buttons`
// (identifiers 100, 101, ...). Returns the identifier pressed.
int TaskBox(HWND owner, std::string_view caption, const std::string& text,
            const std::vector<std::string_view>& buttons) {
  const std::wstring title = W(caption);
  const std::wstring content = Widen(text);
  std::vector<std::wstring> labels;
  for (const std::string_view label : buttons) labels.push_back(W(label));
  // The pointers are taken after `labels` is complete. Growing the vector moves its strings, and a
  // short string's characters move with it, so pointers taken earlier would dangle.
  std::vector<TASKDIALOG_BUTTON> custom;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    custom.push_back({100 + static_cast<int>(i), labels[i].c_str()});
  }
  const std::wstring ok = W(dialog::words::kOkButton);
  // OK is added as a custom button so that it carries the program's own word, while its identifier
  // stays IDOK.
  custom.push_back({IDOK, ok.c_str()});
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  // Cancellation lets Esc and the close box end the dialog even without a Cancel button; `pressed`
  // is then IDCANCEL, which the callers here treat as closed.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = title.c_str();
  config.pszContent = content.c_str();
  config.cButtons = static_cast<UINT>(custom.size());
  config.pButtons = custom.data();
  config.nDefaultButton = IDOK;
  int pressed = IDOK;
  // If the task dialog can't be shown, the text still appears in a plain message box. The extra
  // buttons are lost, and IDOK tells the caller that none of them was chosen.
  if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
    MessageBoxW(owner, content.c_str(), title.c_str(), MB_OK);
    return IDOK;
  }
  return pressed;
}

}  // namespace

void RunProblemList(HINSTANCE instance, HWND owner, dialog::ProblemList& list) {
  // The struct may live on the stack because DialogBoxParamW returns after the dialog has ended,
  // so the stored pointer stays valid for its whole life.
  ProblemListWindow window{instance, list, {}};
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PROBLEM_LIST), owner, Procedure<ProblemListWindow>,
                  reinterpret_cast<LPARAM>(&window));
}

void RunBatchResult(HINSTANCE instance, HWND owner, dialog::BatchResult& batch) {
  BatchResultWindow window{instance, batch, {}};
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_BATCH_RESULT), owner, Procedure<BatchResultWindow>,
                  reinterpret_cast<LPARAM>(&window));
}

std::optional<InvoiceKind> RunTemplateKind(HINSTANCE instance, HWND owner) {
  const INT_PTR chosen = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_TEMPLATE_KIND), owner,
                                         TemplateKindProcedure, 0);
  const std::span<const TemplateLayout* const> rows = Layouts();
  // Cancel and a dialog that failed to open both fall below 100 and give no kind. A result of 102
  // selects rows[2], so Layouts() must keep the order it had when the buttons were made.
  if (chosen < 100 || chosen >= 100 + static_cast<INT_PTR>(rows.size())) return std::nullopt;
  return rows[static_cast<std::size_t>(chosen - 100)]->kind;
}

std::optional<std::string> ChooseWorkbookToSave(HWND owner, const std::string& suggested_name) {
  // The filter's name, then its pattern, each ended by a NUL (c_str adds the last one).
  const std::wstring filter = W(dialog::words::kWorkbookFilter) + L'\0' + L"*.xlsx" + L'\0';
  // The buffer goes both ways: it carries the suggested name in and the chosen path out. The copy
  // stops one character short of its size, so a terminating NUL remains even for an overlong
  // suggestion.
  std::wstring file(32768, L'\0');
  const std::wstring suggested = Widen(suggested_name);
  std::copy_n(suggested.c_str(), std::min(suggested.size(), file.size() - 1), file.data());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrDefExt = L"xlsx";
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING;
  // Cancelling and an error of the dialog are not told apart: both return no path.
  if (!GetSaveFileNameW(&ofn)) return std::nullopt;
  // Cuts the zero-filled buffer down to the path, which would otherwise carry thousands of NULs.
  file.resize(wcslen(file.c_str()));
  if (file.empty()) return std::nullopt;
  return Narrow(file);
}

dialog::BoxAnswer ShowWarningBox(const dialog::WarningBox& box) {
  // What went wrong below the text (the technical description only when
  // nothing else says it).
  const std::string& below = box.detail.empty() ? box.trace : box.detail;
  std::string shown = below.empty() ? box.text : box.text + "\n\n" + below;
  if (box.more.empty()) {
    // Without an owner window the box could open behind other windows; MB_SETFOREGROUND asks for
    // it to come to the front.
    MessageBoxW(nullptr, Widen(shown).c_str(), W(messages::kWarningCaption).c_str(),
                MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    return dialog::BoxAnswer::kClosed;
  }
  shown += "\n\n" + box.more;
  // 100 is the single extra button. OK, cancelling and the message-box fallback in TaskBox all
  // count as closed.
  return TaskBox(nullptr, messages::kWarningCaption, shown,
                 {dialog::words::kShowAllProblemsButton}) == 100
             ? dialog::BoxAnswer::kShowFindings
             : dialog::BoxAnswer::kClosed;
}

dialog::BoxAnswer ShowSummaryBox(HWND owner, const dialog::SummaryBox& box) {
  // The order fixes the identifiers used in the switch: opening the folder is 100, and the advice
  // button, added when there is advice, is 101. A new button must go behind these or the cases
  // must change with it.
  std::vector<std::string_view> buttons{dialog::words::kOpenFolderButton};
  std::string shown = box.text;
  if (!box.totals.empty()) shown += "\n\n" + box.totals;
  if (!box.advice.empty()) {
    shown += "\n\n" + box.advice;
    buttons.push_back(dialog::words::kShowAdviceButton);
  }
  switch (TaskBox(owner, dialog::words::kSummaryCaption, shown, buttons)) {
    case 100:
      return dialog::BoxAnswer::kOpenFolder;
    case 101:
      return dialog::BoxAnswer::kShowFindings;
    default:
      return dialog::BoxAnswer::kClosed;
  }
}

}  // namespace tuvo::win
