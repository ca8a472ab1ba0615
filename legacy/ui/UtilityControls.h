// The restore utility's UI classes under the names its pages use. Each is the
// project's class of uilib/ or shell/, or a subclass that gives it the
// utility's behaviour; none is a copy. Pages include this header only and
// name the classes as extractor::ui::X.
#pragma once
#include <windows.h>
#include <afxwin.h>
#include <afxcmn.h>

#include "../CRegistry.h"
#include "CCaptionPanel.h"
#include "CCheckListCtrl.h"
#include "CCheckStateString.h"
#include "CGradientBandPanel.h"
#include "CGradientFillPanel.h"
#include "CImageButton.h"
#include "CItemsTreeWnd.h"
#include "CKProgressCtrlX.h"
#include "CKProgressCtrlXEX.h"
#include "CRestoreShellListCtrl.h"
#include "CRestoreShellTreeCtrl.h"
#include "CSAStatusLog.h"
#include "CShellTreeCtrl.h"
#include "CVersionInfo.h"

namespace extractor {
namespace ui {

// Buttons, check trees, progress bars and the registry wrapper.
using CImageButton = ::CImageButton;
using CItemsTreeWnd = ::CItemsTreeWnd;
using CCheckStateString = ::CCheckStateString;
using CKProgressCtrlX = ::CKProgressCtrlX;
using CKProgressCtrlXEX = ::CKProgressCtrlXEX;
using CRegistry = ::extractor::CRegistry;

// The check list and the caption panels.
using CCheckListCtrl = ::CCheckListCtrl;
using CCaptionPanel = ::CCaptionPanel;
using CGradientBandPanel = ::CGradientBandPanel;
using CGradientFillPanel = ::CGradientFillPanel;

// The My Folders tree and list, and the folder tree of Specify File Location.
using CRestoreShellTreeCtrl = ::CRestoreShellTreeCtrl;
using CRestoreShellListCtrl = ::CRestoreShellListCtrl;
using CShellTreeCtrl = ::CShellTreeCtrl;

// The status log and the version reader.
using CSAStatusLog = ::CSAStatusLog;
using CVersionInfo = ::CVersionInfo;

}  // namespace ui
}  // namespace extractor
