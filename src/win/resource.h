// Identifiers of the Windows program's resources and controls.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_TUVO_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_EXCEL_PATH 1001
#define IDC_XML_PATH 1002
#define IDC_PROGRESS 1007
#define IDC_CHOOSE_EXCEL 1008
#define IDC_CHOOSE_XML 1009

// The problem list, the result of many workbooks and the blank template's kind.
#define IDD_PROBLEM_LIST 103
#define IDD_BATCH_RESULT 104
#define IDD_TEMPLATE_KIND 105
#define IDC_LIST_NAME 1101
#define IDC_LIST_VERDICT 1102
#define IDC_LIST_VIEW 1103
#define IDC_RECHECK 1104
#define IDC_COPY 1105
#define IDC_SAVE_LIST 1106
#define IDC_SHOW_PROBLEMS 1107
#define IDC_KIND_PROMPT 1110
#define IDC_KIND_FIRST 1111 /* and on: one radio button per template, made by the dialog */

// The About entry of the main dialog's system menu.
#define IDM_ABOUTBOX 0x0010
// The entries below it, in the system menu and the right-click menu (system
// commands: multiples of 16 below 0xF000).
#define IDM_CHECK 0x0020
#define IDM_TEMPLATE 0x0030
#define IDM_GUIDE 0x0040
