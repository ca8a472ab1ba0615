// The UI classes the utility's windows use: the project's classes, under
// the names the utility's code gives them.
#pragma once
#include "CCheckListCtrl.h"
#include "CGradientBandPanel.h"
#include "CGradientFillPanel.h"
#include "CImageButton.h"
#include "CItemsTreeWnd.h"
#include "CKPageDlg.h"
#include "CKProgressCtrlXEX.h"
#include "CKPropertiesPages.h"
