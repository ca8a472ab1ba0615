// The list box that keeps its horizontal extent: as wide as its widest line
// after every change, with item data kept by the lines.
#include <gtest/gtest.h>

#include <string>

#include "ButtonHost.h"
#include "CHListBox.h"

namespace {

int Extent(const CHListBox& box)
{
    return static_cast<int>(::SendMessageA(box.m_hWnd, LB_GETHORIZONTALEXTENT, 0, 0));
}

TEST(HListBox, ExtentFollowsTheWidestLine)
{
    ButtonHost host;
    CHListBox box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | LBS_NOTIFY, CRect(0, 0, 80, 60), &host,
                           100));
    const std::string shortLine = "C:\\a", longLine = "C:\\" + std::string(120, 'w');
    EXPECT_EQ(0, box.AddString(shortLine.c_str()));
    const int narrow = Extent(box);
    EXPECT_GT(narrow, 0);
    EXPECT_EQ(0, box.InsertString(0, longLine.c_str()));
    const int wide = Extent(box);
    EXPECT_GT(wide, 400);
    EXPECT_EQ(wide, box.GetWidestLine());
    // A shorter line changes nothing; the data stays with its line.
    box.SetItemData(1, 0x1234);
    EXPECT_EQ(1, box.InsertString(1, shortLine.c_str()));
    EXPECT_EQ(wide, Extent(box));
    EXPECT_EQ(0x1234u, box.GetItemData(2));
    // Deleting the widest line narrows it again.
    EXPECT_EQ(2, box.DeleteString(0));
    EXPECT_EQ(narrow, Extent(box));
    EXPECT_EQ(0x1234u, box.GetItemData(1));
    box.ResetContent();
    EXPECT_EQ(0, box.GetCount());
    EXPECT_EQ(0, Extent(box));
    box.DestroyWindow();
}

}  // namespace
