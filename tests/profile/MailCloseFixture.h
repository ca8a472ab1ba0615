// Closing a mail program before its data is used: one program's close
// settings, the close countdown's tick and the run report put back around
// each test, and the question answered or every prompt cancelled as an
// unattended run would.
#pragma once
#include <afxwin.h>

#include <functional>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "HandlerTestFixture.h"
#include "MailProgramClose.h"
#include "TestSupport.h"

class MailCloseFixture : public HandlerTestFixture
{
protected:
    MailCloseFixture(int CMRegistryData::*autoClose, int CMRegistryData::*closeTime)
        : m_pAutoClose(autoClose), m_pCloseTime(closeTime)
    {
    }
    void SetUp() override
    {
        HandlerTestFixture::SetUp();
        CMRegistryData& settings = theGlobals.m_Registry;
        m_nPreviousTick = SetMailCloseTick(20);
        m_nAutoClose = settings.*m_pAutoClose;
        m_nCloseTime = settings.*m_pCloseTime;
        theBackupManager.m_arrRunReport.RemoveAll();
        theBackupManager.m_bRunFailed = FALSE;
    }
    void TearDown() override
    {
        CMRegistryData& settings = theGlobals.m_Registry;
        SetMailCloseTick(m_nPreviousTick);
        settings.*m_pAutoClose = m_nAutoClose;
        settings.*m_pCloseTime = m_nCloseTime;
        theBackupManager.m_arrRunReport.RemoveAll();
        theBackupManager.m_bRunFailed = FALSE;
        theBackupManager.m_bUnattendedRun = FALSE;
        HandlerTestFixture::TearDown();
    }

    std::vector<std::string> Report() const
    {
        std::vector<std::string> lines;
        for (INT_PTR i = 0; i < theBackupManager.m_arrRunReport.GetSize(); ++i)
            lines.push_back(theBackupManager.m_arrRunReport[i].GetString());
        return lines;
    }

    // Runs close with the question's answers queued; an unattended run
    // cancels every prompt, the countdown runs anyway. The prompts seen go to
    // seen.
    static BOOL CloseAnswering(const std::function<BOOL(bool)>& close, bool unattended,
                               const std::vector<int>& answers, std::vector<qxtest::SeenPrompt>& seen)
    {
        CCancelAllPrompts cancelAll;
        qxtest::ScriptedPrompts prompts;
        CPromptHandler* pPrevious = NULL;
        if (unattended)
            pPrevious = AfxSetPromptHandler(&cancelAll);
        for (int a : answers)
            prompts.Answer(a);
        const BOOL result = close(unattended);
        if (unattended)
            AfxSetPromptHandler(pPrevious);
        seen = prompts.Seen();
        return result;
    }

private:
    int CMRegistryData::*m_pAutoClose;
    int CMRegistryData::*m_pCloseTime;
    UINT m_nPreviousTick = 1000;
    int m_nAutoClose = 0;
    int m_nCloseTime = 1;
};
