#include "win/tuvo_dlg.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialog/dialog_controller.h"
#include "dialog/dialog_words.h"
#include "platform/windows_text.h"
#include "win/list_windows.h"
#include "win/resource.h"

namespace tuvo::win {
namespace {

using platform::Narrow;
using platform::Widen;

// The window's right-click menu (also Shift+F10 and the menu key), one entry
// a row: its command, sent as WM_COMMAND, and its text.
struct MenuEntry {
  UINT command;
  std::string_view text;
};
// A command of 0 is a separator.
constexpr MenuEntry kContextMenu[] = {
    {IDM_ABOUTBOX, dialog::words::kAboutMenuEntry},
    {0, {}},
    {IDM_CHECK, dialog::words::kCheckMenuEntry},
    {IDM_TEMPLATE, dialog::words::kTemplateMenuEntry},
    {IDM_GUIDE, dialog::words::kGuideMenuEntry},
};

void AppendEntry(HMENU menu, const MenuEntry& entry) {
  if (entry.command == 0) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  } else {
    AppendMenuW(menu, MF_STRING, entry.command, Widen(entry.text).c_str());
  }
}

// Posted by OnInitDialog when the program was given several workbooks.
constexpr UINT kConvertArguments = WM_APP + 1;

class CTuvoDlg : public dialog::DialogView {
 public:
  CTuvoDlg(HINSTANCE instance, const SpreadsheetFactory& spreadsheet,
           std::vector<std::string> workbooks)
      : instance_(instance),
        workbooks_(std::move(workbooks)),
        controller_(*this, spreadsheet),
        icon_(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                            0, 0, LR_DEFAULTSIZE | LR_SHARED))),
        small_icon_(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                                  IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                  GetSystemMetrics(SM_CYSMICON), LR_SHARED))) {}

  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages such as WM_SETFONT can arrive before WM_INITDIALOG; they find a null pointer here
    // and get FALSE, the default handling.
    if (message == WM_INITDIALOG) SetWindowLongPtrW(window, DWLP_USER, lparam);
    auto* self = reinterpret_cast<CTuvoDlg*>(GetWindowLongPtrW(window, DWLP_USER));
    return self == nullptr ? FALSE : self->Handle(window, message, wparam, lparam);
  }

  // dialog::DialogView
  std::optional<std::string> ChooseFile() override {
    std::vector<std::string> chosen = Open(false);
    if (chosen.empty()) return std::nullopt;
    return std::move(chosen.front());
  }
  std::vector<std::string> ChooseWorkbooks() override { return Open(true); }
  void ShowWorkbookPath(const std::string& path) override {
    SetDlgItemTextW(window_, IDC_EXCEL_PATH, Widen(path).c_str());
  }
  void ShowOutputPath(const std::string& path) override {
    SetDlgItemTextW(window_, IDC_XML_PATH, Widen(path).c_str());
  }
  void SetProgressPosition(int position) override {
    const HWND bar = GetDlgItem(window_, IDC_PROGRESS);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    // The run holds the thread: the bar is drawn now, not when it is over.
    UpdateWindow(bar);
  }
  dialog::BoxAnswer ShowWarning(const dialog::WarningBox& box) override {
    return ShowWarningBox(box);
  }
  dialog::BoxAnswer ShowSummary(const dialog::SummaryBox& box) override {
    return ShowSummaryBox(window_, box);
  }
  void ShowProblemList(dialog::ProblemList& list) override {
    RunProblemList(instance_, window_, list);
  }
  void ShowBatchResult(dialog::BatchResult& batch) override {
    RunBatchResult(instance_, window_, batch);
  }
  void OpenFolderOf(const std::string& file) override {
    // Explorer opens the folder with the file selected.
    const std::wstring arguments = L"/select,\"" + Widen(file) + L"\"";
    ShellExecuteW(window_, L"open", L"explorer.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL);
  }
  std::optional<InvoiceKind> ChooseTemplateKind() override {
    return RunTemplateKind(instance_, window_);
  }
  std::optional<std::string> ChooseWorkbookToSave(const std::string& suggested_name) override {
    return win::ChooseWorkbookToSave(window_, suggested_name);
  }
  void ShowNotice(const std::string& text) override {
    MessageBoxW(window_, Widen(text).c_str(), Widen(dialog::words::kSummaryCaption).c_str(), MB_OK);
  }
  void Trace(const std::string& text) override { std::cerr << text << '\n' << std::flush; }

 private:
  // The system's file-open dialog: one filter that matches every file, no
  // default extension, and a name that does not exist yet is accepted. With
  // `several`, more files at once: the buffer then holds the folder and the
  // names, each ended by a NUL, the last by two.
  std::vector<std::string> Open(bool several) {
    static constexpr wchar_t kFilter[] = L"All Files(*.*)\0*.*\0";
    std::wstring buffer(several ? 1 << 20 : 32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = window_;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING;
    if (several) ofn.Flags |= OFN_ALLOWMULTISELECT;
    if (!GetOpenFileNameW(&ofn)) return {};
    const std::wstring first(buffer.c_str());
    // One file: its full path alone. Several: the folder, then names after
    // it (nFileOffset points past the folder's NUL).
    if (first.empty()) return {};
    if (!several || ofn.nFileOffset <= first.size()) return {Narrow(first)};
    const std::wstring folder =
        first.back() == L'\\' || first.back() == L'/' ? first : first + L'\\';
    std::vector<std::string> chosen;
    for (std::size_t at = first.size() + 1; at < buffer.size() && buffer[at] != L'\0';) {
      const std::wstring name(buffer.c_str() + at);
      chosen.push_back(Narrow(folder + name));
      at += name.size() + 1;
    }
    return chosen;
  }

  INT_PTR Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_INITDIALOG:
        window_ = window;
        OnInitDialog();
        return TRUE;
      case WM_SYSCOMMAND:
        return MenuCommand(static_cast<UINT>(wparam & 0xFFF0)) ? TRUE : FALSE;
      case kConvertArguments:
        controller_.ConvertWorkbooks(workbooks_);
        return TRUE;
      case WM_HELP:  // F1
        OnGuide();
        return TRUE;
      case WM_CONTEXTMENU:
        ShowContextMenu(lparam);
        return TRUE;
      case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wparam));
        return TRUE;
      case WM_PAINT:
        if (IsIconic(window)) {
          PaintIcon(window);
          return TRUE;
        }
        return FALSE;
      case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(icon_);
      case WM_COMMAND:
        if (HIWORD(wparam) != BN_CLICKED) return FALSE;
        switch (LOWORD(wparam)) {
          case IDOK:
            controller_.OnConvert();
            return TRUE;
          case IDCANCEL:
            EndDialog(window, IDCANCEL);
            return TRUE;
          case IDC_CHOOSE_EXCEL:
            controller_.OnChooseExcel();
            return TRUE;
          case IDC_CHOOSE_XML:
            controller_.OnChooseXml();
            return TRUE;
          default:  // the right-click menu's entries
            return MenuCommand(LOWORD(wparam)) ? TRUE : FALSE;
        }
      default:
        return FALSE;
    }
  }

  void OnInitDialog() {
    if (const HMENU menu = GetSystemMenu(window_, FALSE)) {
      wchar_t text[256] = L"";
      if (LoadStringW(instance_, IDS_ABOUTBOX, text, static_cast<int>(std::size(text))) > 0) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, text);
      }
      // Below the About entry, as in the right-click menu.
      for (std::size_t i = 1; i < std::size(kContextMenu); ++i) AppendEntry(menu, kContextMenu[i]);
    }
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
    SendDlgItemMessageW(window_, IDC_PROGRESS, PBM_SETRANGE32, 0, 10);
    DragAcceptFiles(window_, TRUE);
    if (workbooks_.size() == 1) controller_.ChooseWorkbook(workbooks_.front());
    // Several: converted once the dialog is open, as if dropped on it.
    if (workbooks_.size() > 1) PostMessageW(window_, kConvertArguments, 0, 0);
  }

  void OnAbout() {
    DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_ABOUTBOX), window_, AboutProcedure, 0);
  }

  // The commands of both menus; false for a command of neither.
  bool MenuCommand(UINT command) {
    switch (command) {
      case IDM_ABOUTBOX:
        OnAbout();
        return true;
      case IDM_CHECK:
        controller_.OnCheckWorkbook();
        return true;
      case IDM_TEMPLATE:
        controller_.OnNewTemplate();
        return true;
      case IDM_GUIDE:
        OnGuide();
        return true;
      default:
        return false;
    }
  }

  // The clerk's guide, the page installed beside the program (user-guide.html).
  void OnGuide() {
    std::wstring program(32768, L'\0');
    program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
    const std::wstring guide =
        program.substr(0, program.find_last_of(L"\\/") + 1) + L"user-guide.html";
    if (GetFileAttributesW(guide.c_str()) == INVALID_FILE_ATTRIBUTES ||
        reinterpret_cast<INT_PTR>(ShellExecuteW(window_, L"open", guide.c_str(), nullptr, nullptr,
                                                SW_SHOWNORMAL)) <= 32) {
      ShowNotice(dialog::words::GuideMissing(Narrow(guide)));
    }
  }

  // At the pointer, or for the keyboard (lparam -1) at the window's top left
  // corner inside the frame.
  void ShowContextMenu(LPARAM lparam) {
    const HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    for (const MenuEntry& entry : kContextMenu) AppendEntry(menu, entry);
    POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    if (lparam == -1) {
      at = {0, 0};
      ClientToScreen(window_, &at);
    }
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_,
                   nullptr);
    DestroyMenu(menu);
  }

  // One file dropped from Explorer is chosen as through "EXCEL文件选取";
  // several are converted one after another, as in the Qt window. Explorer
  // only ever copies into a drop of files (WM_DROPFILES): the workbooks stay.
  void OnDropFiles(HDROP drop) {
    std::vector<std::string> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      std::wstring file(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
      file.resize(DragQueryFileW(drop, i, file.data(), static_cast<UINT>(file.size())));
      if (!file.empty()) files.push_back(Narrow(file));
    }
    DragFinish(drop);
    if (files.size() == 1) {
      controller_.ChooseWorkbook(files.front());
    } else if (files.size() > 1) {
      controller_.ConvertWorkbooks(files);
    }
  }

  void PaintIcon(HWND window) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    SendMessageW(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(window, &client);
    const int width = GetSystemMetrics(SM_CXICON), height = GetSystemMetrics(SM_CYICON);
    DrawIcon(dc, (client.right - client.left - width + 1) / 2,
             (client.bottom - client.top - height + 1) / 2, icon_);
    EndPaint(window, &paint);
  }

  static INT_PTR CALLBACK AboutProcedure(HWND window, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
      EndDialog(window, LOWORD(wparam));
      return TRUE;
    }
    return FALSE;
  }

  HINSTANCE instance_;
  std::vector<std::string> workbooks_;  // given on the command line
  HWND window_ = nullptr;
  dialog::DialogController controller_;
  HICON icon_;
  HICON small_icon_;
};

}  // namespace

void RunMainDialog(HINSTANCE instance, const SpreadsheetFactory& spreadsheet,
                   std::vector<std::string> workbooks) {
  CTuvoDlg dialog(instance, spreadsheet, std::move(workbooks));
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_TUVO_DIALOG), nullptr, CTuvoDlg::Procedure,
                  reinterpret_cast<LPARAM>(&dialog));
}

}  // namespace tuvo::win
