// Twenty rounds of opening and closing a host with pages of every look leave
// what the second round left: no window, GDI object or map entry piles up.
#include <gtest/gtest.h>

#include "CKPage_ItemIntro.h"
#include "CKPage_ItemNotAvailable.h"
#include "FrameFixture.h"

TEST(PagesLeak, TwentyRoundsOfHostFrameAndPagesLeaveWhatTheSecondLeft)
{
    SavedColors saved;
    qxtest::GuiCounts second = {};
    for (int round = 1; round <= 20; ++round) {
        {
            FrameFixture f;
            FrameTopPage* pTop = f.Add(IDD_FRAME_TOP, new FrameTopPage);
            f.Add(IDD_ITEM_INTRO, new CKPage_ItemIntro, KPAGE_HIDEBAR);
            auto* pMissing = f.Add(IDD_ITEM_NOT_AVAILABLE, new CKPage_ItemNotAvailable, KPAGE_HIDEBAR);
            f.Add(IDD_FRAME_ITEM, new FrameItemPage, KPAGE_HIDEBAR);
            // Each page becomes current once, so whatever it builds when shown is part of what has
            // to be released.
            for (int i = 0; i < f.host.GetPageCount(); ++i)
                ASSERT_TRUE(f.host.SetPage(i));
            pTop->GetInnerHost()->SetPage(1);
            pMissing->SetItemName(IDS_PROGRAM_EUDORA);
            pMissing->SetItemIcon(IDI_MISSING_EUDORA);
            pMissing->SetItemName(IDS_PROGRAM_MSN);
            pMissing->SetItemIcon(IDI_MISSING_MSN);
            // Odd rounds pass false and even rounds true, so rounds 2 and 20, the two compared,
            // end in the same colour mode.
            theColors.SetSlots(round % 2 == 0);
            CColorScheme::NotifyColorsChanged(f.wnd.m_hWnd);
            // The width runs from 451 to 470, so the host gets a different size in each round.
            f.host.MoveWindow(0, 0, 450 + round, 380);
            f.host.SendMessage(WM_KPAGES_GOTOPAGE, 0, IDD_FRAME_TOP);
            qxtest::PumpMessages();
        }
        // The fixture is gone here; this pump and the idle pass let what its destruction left in
        // the queue finish before anything is counted.
        qxtest::PumpMessages();
        CWinThread idle;
        idle.OnIdle(0);
        if (round == 2)
            second = qxtest::CountGuiObjects();
        if (round == 20)
            EXPECT_EQ(second, qxtest::CountGuiObjects());
    }
    theColors.SetSlots(FALSE);
}
