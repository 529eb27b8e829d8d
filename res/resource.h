// Resource and control numbers shared by the resource script and the code.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_INSTALLER_DIALOG 102
#define IDI_ABOUT_ICON 128
#define IDD_DESTINATION 131
#define IDR_MAINFRAME 133

#define IDC_PROMPT_LINE 1000
#define IDC_STATUS_LINE 1001
#define IDC_DESTINATION_PATH 1007
#define IDC_DESTINATION_LABEL 1013

// A control the code never addresses, as the Windows resource headers spell it.
#define IDC_STATIC (-1)

#define IDM_ABOUTBOX 0x0010
