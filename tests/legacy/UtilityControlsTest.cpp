// The utility's UI classes are the project's classes or derive from them.
#include <type_traits>

#include <gtest/gtest.h>

#include "ui/UtilityControls.h"

namespace ui = extractor::ui;

static_assert(std::is_base_of<::CImageButton, ui::CImageButton>::value, "button");
static_assert(std::is_base_of<::CItemsTreeWnd, ui::CItemsTreeWnd>::value, "check tree");
static_assert(std::is_same<::CCheckStateString, ui::CCheckStateString>::value, "check state record");
static_assert(std::is_base_of<::CKProgressCtrlX, ui::CKProgressCtrlX>::value, "progress bar");
static_assert(std::is_base_of<::CKProgressCtrlXEX, ui::CKProgressCtrlXEX>::value, "64-bit progress bar");
static_assert(std::is_base_of<::CKProgressCtrlX, ui::CKProgressCtrlXEX>::value, "64-bit progress bar");
static_assert(std::is_base_of<::CRegistry, ui::CRegistry>::value, "registry wrapper");
static_assert(std::is_base_of<::CCheckListCtrl, ui::CCheckListCtrl>::value, "check list");
static_assert(std::is_base_of<::CCaptionPanel, ui::CCaptionPanel>::value, "caption panel");
static_assert(std::is_base_of<::CGradientBandPanel, ui::CGradientBandPanel>::value, "band panel");
static_assert(std::is_base_of<::CGradientFillPanel, ui::CGradientFillPanel>::value, "fill panel");
static_assert(std::is_base_of<::CRestoreShellTreeCtrl, ui::CRestoreShellTreeCtrl>::value, "restore tree");
static_assert(std::is_base_of<::CRestoreShellListCtrl, ui::CRestoreShellListCtrl>::value, "restore list");
static_assert(std::is_base_of<::CShellTreeCtrl, ui::CShellTreeCtrl>::value, "shell tree");
static_assert(std::is_same<::CSAStatusLog, ui::CSAStatusLog>::value, "status log");
static_assert(std::is_same<::CVersionInfo, ui::CVersionInfo>::value, "version reader");
