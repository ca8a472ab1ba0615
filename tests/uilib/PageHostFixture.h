// A page host in a top-level dialog, with fixture pages that write down what
// the host tells them.
#pragma once
#include <afxwin.h>

#include <string>
#include <vector>

#include "CKPageDlg.h"
#include "CKPropertiesPages.h"
#include "TestDialogs.h"
#include "TestSupport.h"
#include "test_pages_res.h"

using PageLog = std::vector<std::string>;

// Writes each event as its id and a text: page 10 asked to give way to index 1 with template 20
// logs "10 kill 1 20". The log and the counter belong to the caller and must outlive the page.
class FixturePage : public CKPageDlg
{
public:
    FixturePage(UINT nID, PageLog* pLog, int* pDeleted = nullptr)
        : CKPageDlg(nID), m_nID(nID), m_pLog(pLog), m_pDeleted(pDeleted)
    {
    }
    ~FixturePage() override
    {
        if (m_pDeleted != nullptr)
            ++*m_pDeleted;
    }

    void OnCreatePage() override { Note("create"); }
    void OnSetActive() override
    {
        Note(m_bFirstActivation ? "active first" : "active");
        BOOL bVisible = ::IsWindowVisible(m_hWnd);
        // Logged as an extra entry, so a test can see that the first activation came before the
        // window was shown.
        if (m_bFirstActivation && !bVisible)
            Note("active hidden");
    }
    BOOL OnKillActive(int nNewIndex, UINT nNewTemplateID) override
    {
        Note("kill " + std::to_string(nNewIndex) + " " + std::to_string(nNewTemplateID));
        if (m_bRefuse && m_nRearmNext != 0) {
            // A refusing page sets its targets again, as a page with job data does.
            CKPropertiesPages* pHost = static_cast<CKPropertiesPages*>(GetParent());
            // The cast relies on the page being a direct child of the host.
            pHost->SetBtnNextPage(m_nRearmNext);
        }
        return !m_bRefuse;
    }

    BOOL m_bRefuse = FALSE;
    UINT m_nRearmNext = 0;

private:
    void Note(const std::string& what)
    {
        if (m_pLog != nullptr)
            m_pLog->push_back(std::to_string(m_nID) + " " + what);
    }
    UINT m_nID;
    PageLog* m_pLog;
    int* m_pDeleted;
};

// The window a host sits in; Enter and Esc would end it.
class HostDialog : public CDialog
{
public:
    HostDialog() : CDialog(IDD_FIXTURE_HOST_DLG) {}
    int m_nEnded = 0;

protected:
    // Counts instead of calling the base class, so the dialog stays open and a test can see that
    // the key got through.
    void OnOK() override { ++m_nEnded; }
    void OnCancel() override { ++m_nEnded; }
};

struct HostFixture
{
    explicit HostFixture(UINT nFlags = KPAGES_NEXT | KPAGES_PREVIOUS, int cx = 400, int cy = 300)
    {
        dlg.Create(IDD_FIXTURE_HOST_DLG, NULL);
        SetClientSize(dlg.m_hWnd, cx, cy);
        dlg.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        created = host.Create(&dlg, CRect(0, 0, cx, cy), nFlags, 0xFFFF);
        qxtest::PumpMessages();
    }
    ~HostFixture()
    {
        // Destroys the host window along with the dialog while log and deleted still exist; being
        // declared after host, they are destructed before it.
        if (::IsWindow(dlg.m_hWnd))
            dlg.DestroyWindow();
    }
    FixturePage* Add(UINT nID, UINT nFlags = 0, BOOL bCreate = FALSE)
    {
        // The fixture never deletes the page itself; deleted shows when someone else did.
        FixturePage* p = new FixturePage(nID, &log, &deleted);
        host.InsertPage(nID, p, nFlags, bCreate);
        return p;
    }
    void Click(UINT nButton) { host.SendMessage(WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED), 0); }
    UINT Current() const { return host.GetCurrentPageDlg(); }
    // Swapping empties the log, so each call returns only the events since the previous one.
    PageLog Take()
    {
        PageLog taken;
        taken.swap(log);
        return taken;
    }

    qxtest::AllowDialogs allow;
    HostDialog dlg;
    CKPropertiesPages host;
    BOOL created = FALSE;
    PageLog log;
    int deleted = 0;
};
