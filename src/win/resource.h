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

// The About entry of the main dialog's system menu.
#define IDM_ABOUTBOX 0x0010
