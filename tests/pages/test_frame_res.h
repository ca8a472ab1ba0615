// Fixture pages of the page-frame tests (ids 4200-4299).
#pragma once

#define IDD_FRAME_TOP 4201
#define IDD_FRAME_SUB_A 4202
#define IDD_FRAME_SUB_B 4203
#define IDD_FRAME_ITEM 4204
#define IDD_FRAME_WINDOW 4220
// Stands for the home page where a wizard page goes back to it.
#define IDD_FRAME_HOME 2001
#define IDC_FRAME_HEADING 4250
#define IDC_FRAME_EDIT 4251
#define IDC_FRAME_TREE_PLACE 2032
#define IDS_FRAME_TOP_TITLE 4260
#define IDS_FRAME_SUB_TITLE 4261
#define IDS_FRAME_ITEM_TITLE 4262
