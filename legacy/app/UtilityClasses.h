// The UI classes the utility's windows use: the utility's forms of the
// project's classes where it has them, else the project's classes.
#pragma once
#include "CGradientBandPanel.h"
#include "CGradientFillPanel.h"
#include "CKPageDlg.h"
#include "CKPropertiesPages.h"
#include "ui/UtilityControls.h"

namespace extractor {

using ui::CCheckListCtrl;
using ui::CGradientBandPanel;
using ui::CGradientFillPanel;
using ui::CImageButton;
using ui::CKProgressCtrlXEX;
using ui::CRestoreShellListCtrl;
using ui::CRestoreShellTreeCtrl;

}  // namespace extractor
