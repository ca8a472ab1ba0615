/*
 * Tests CDialog with real dialog windows: data exchange and validation, modal and modeless life,
 * message reflection, owner drawing and failed creation. CDdxDlg is the main subject:
 * DoDataExchange copies its members to and from the controls, its counters record which handlers
 * ran, and its two callbacks let a test act inside a run. A modal test has to set its callback
 * before DoModal, because that call returns only once the dialog has ended. ScriptedPrompts holds
 * queued answers for message boxes and dialogs and keeps what was asked, so the texts can be
 * compared afterwards.
 */
#include <afxwin.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <functional>
#include <string>

#include "TestSupport.h"
#include "test_window_res.h"

namespace {

const UINT kMsgScript = WM_APP + 20;
// Sent straight to a subclassed edit: 99 comes back while CPingEdit's map is attached, 0 from the
// plain edit control.
const UINT kMsgPing = WM_APP + 21;

// An owner-drawn button that paints itself from the reflected WM_DRAWITEM.
class CDrawnButton : public CWnd
{
public:
    // Compared with the parent's counters to show that each draw came through the parent's
    // handler.
    int nDrawn = 0;
    UINT nDrawnId = 0;

protected:
    void DrawItem(LPDRAWITEMSTRUCT lpDIS)
    {
        ++nDrawn;
        nDrawnId = lpDIS->CtlID;
        ::FillRect(lpDIS->hDC, &lpDIS->rcItem, (HBRUSH)::GetStockObject(GRAY_BRUSH));
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDrawnButton, CWnd)
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

class CPingEdit : public CWnd
{
protected:
    // The return value differs from the 0 a plain edit gives for an unknown message, so a caller
    // can tell which procedure answered.
    afx_msg LRESULT OnPing(WPARAM, LPARAM) { return 99; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPingEdit, CWnd)
    ON_MESSAGE(kMsgPing, &CPingEdit::OnPing)
END_MESSAGE_MAP()

class CDdxDlg : public CDialog
{
public:
    explicit CDdxDlg(CWnd* pParent = NULL) : CDialog(IDD_TEST_DDX, pParent) {}

    // The starting values select something recognisable in each control: list text "Two" is entry
    // 1, combo index 2 is "Gamma".
    CString m_name = "Ann";
    int m_count = 3;
    double m_ratio = 0.5;
    BYTE m_size = 7;
    int m_check = BST_CHECKED;
    // Zero-based position in the radio group, so 1 means the second button; -1, as in m_radioB,
    // means that no button is checked.
    int m_radioA = 1;
    int m_radioB = -1;
    int m_comboIndex = 2;
    CString m_listText = "Two";
    CDrawnButton m_drawn;

    int nInit = 0;
    int nNameChanged = 0;
    int nParentDrawItem = 0;
    int nDrawnThroughParent = 0;  // the button drew inside the parent's handler
    std::function<void(CDdxDlg&)> onInit;    // runs inside OnInitDialog
    std::function<void(CDdxDlg&)> onScript;  // runs from a message posted by OnInitDialog

    // The base class runs the first exchange, so both callbacks find the controls already filled
    // and m_drawn attached.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        ++nInit;
        if (onInit)
            onInit(*this);
        // Posted, not sent: the script has to wait until a message loop dispatches it, when
        // initialisation is over and a modal dialog is running. Tests that only call Create and
        // never pump messages don't reach it.
        PostMessage(kMsgScript);
        return TRUE;
    }

protected:
    // One routine serves both directions; pDX decides whether members fill controls or controls
    // fill members. A failed conversion or check throws, so UpdateData returns FALSE and the
    // entries below the failing one are not processed.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_DDX_NAME, m_name);
        // Has to follow the DDX call for the same control directly, because a failed check puts
        // the focus on the control that was exchanged last.
        DDV_MaxChars(pDX, m_name, 5);
        DDX_Text(pDX, IDC_DDX_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 10);
        DDX_Text(pDX, IDC_DDX_RATIO, m_ratio);
        // The BYTE overload sets the accepted range: "255" is stored, while "300" is refused with
        // a message naming 0 and 255.
        DDX_Text(pDX, IDC_DDX_SIZE, m_size);
        DDX_Check(pDX, IDC_DDX_CHECK, m_check);
        // Takes the id of the first button in the group; the group's extent comes from the
        // template, and the member gets an index, not an id.
        DDX_Radio(pDX, IDC_DDX_RADIO_A1, m_radioA);
        DDX_Radio(pDX, IDC_DDX_RADIO_B1, m_radioB);
        DDX_CBIndex(pDX, IDC_DDX_COMBO, m_comboIndex);
        // Exchanges the selected entry's text, not its index, so the member must match an entry of
        // the list.
        DDX_LBString(pDX, IDC_DDX_LIST, m_listText);
        // Subclasses the button during the first exchange, which makes GetDlgItem return &m_drawn
        // and lets reflected draw messages reach it.
        DDX_Control(pDX, IDC_DDX_DRAWN, m_drawn);
    }

    afx_msg LRESULT OnScript(WPARAM, LPARAM)
    {
        // Calling an empty std::function throws, and tests that set no script still get the
        // message.
        if (onScript)
            onScript(*this);
        return 0;
    }
    afx_msg void OnNameChange() { ++nNameChanged; }
    // Measures how many draws happen inside the default handler: if nDrawn is 2 before the call
    // and 3 after it, 1 is added. A draw arriving by another route would leave the total behind
    // nDrawn.
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDIS)
    {
        ++nParentDrawItem;
        int before = m_drawn.nDrawn;
        CDialog::OnDrawItem(nIDCtl, lpDIS);  // the default reflects it to the button
        nDrawnThroughParent += m_drawn.nDrawn - before;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDdxDlg, CDialog)
    ON_MESSAGE(kMsgScript, &CDdxDlg::OnScript)
    ON_EN_CHANGE(IDC_DDX_NAME, &CDdxDlg::OnNameChange)
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

std::string ItemText(const CWnd& dlg, int nID)
{
    // Starts empty so that a control without text gives ""; longer text is cut to 255 characters.
    char buf[256] = "";
    ::GetDlgItemTextA(dlg.m_hWnd, nID, buf, sizeof(buf));
    return buf;
}

std::string ComboItem(const CWnd& dlg, int nID, int index)
{
    // CB_GETLBTEXT is not told the buffer size, so entries must fit in 255 characters. A bad index
    // writes nothing and gives "".
    char buf[256] = "";
    ::SendDlgItemMessageA(dlg.m_hWnd, nID, CB_GETLBTEXT, index, (LPARAM)buf);
    return buf;
}

}  // namespace

TEST(Dialog, FillsControlsFromMembersAndTemplateData)
{
    CDdxDlg dlg;
    // Create returns after OnInitDialog has run, so the filled controls can be checked without a
    // message loop.
    ASSERT_TRUE(dlg.Create(IDD_TEST_DDX));
    EXPECT_EQ(dlg.nInit, 1);
    EXPECT_FALSE(dlg.IsWindowVisible());

    // The combo box was filled from the template's initialisation data.
    ASSERT_EQ(::SendDlgItemMessageA(dlg.m_hWnd, IDC_DDX_COMBO, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(ComboItem(dlg, IDC_DDX_COMBO, 0), "Alpha");
    EXPECT_EQ(ComboItem(dlg, IDC_DDX_COMBO, 1), "Beta");
    EXPECT_EQ(ComboItem(dlg, IDC_DDX_COMBO, 2), "Gamma");
    EXPECT_EQ(::SendDlgItemMessageA(dlg.m_hWnd, IDC_DDX_LIST, LB_GETCOUNT, 0, 0), 2);

    EXPECT_EQ(ItemText(dlg, IDC_DDX_NAME), "Ann");
    EXPECT_EQ(ItemText(dlg, IDC_DDX_COUNT), "3");
    EXPECT_EQ(ItemText(dlg, IDC_DDX_RATIO), "0.5");
    EXPECT_EQ(ItemText(dlg, IDC_DDX_SIZE), "7");
    EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_DDX_CHECK), BST_CHECKED);
    EXPECT_EQ(ItemText(dlg, IDC_DDX_COMBO), "Gamma");
    EXPECT_EQ(::SendDlgItemMessageA(dlg.m_hWnd, IDC_DDX_LIST, LB_GETCURSEL, 0, 0), 1);
    // m_radioA is 1, so only the second A button is expected to be checked; m_radioB is -1, so
    // neither B button is.
    const struct
    {
        int nID;
        UINT want;
    } kRadios[] = {{IDC_DDX_RADIO_A1, 0}, {IDC_DDX_RADIO_A2, 1}, {IDC_DDX_RADIO_A3, 0},
                   {IDC_DDX_RADIO_B1, 0}, {IDC_DDX_RADIO_B2, 0}};
    for (const auto& r : kRadios) {
        SCOPED_TRACE(r.nID);
        EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, r.nID), r.want);
    }
    EXPECT_EQ(dlg.nNameChanged, 0);  // filling the controls notifies nobody
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_DDX_NAME, "Bo");
    // The edit sends its change notification before SetDlgItemText returns, so the count is
    // already 1 with no messages pumped.
    EXPECT_EQ(dlg.nNameChanged, 1);
    EXPECT_TRUE(dlg.DestroyWindow());
}

TEST(Dialog, ReadsControlsIntoMembers)
{
    CDdxDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DDX));
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_DDX_NAME, "Zoe");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_DDX_COUNT, " -4 ");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_DDX_RATIO, "2.25");
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_DDX_SIZE, "255");
    ::CheckDlgButton(dlg.m_hWnd, IDC_DDX_CHECK, BST_UNCHECKED);
    ::CheckRadioButton(dlg.m_hWnd, IDC_DDX_RADIO_A1, IDC_DDX_RADIO_A3, IDC_DDX_RADIO_A3);
    ::CheckRadioButton(dlg.m_hWnd, IDC_DDX_RADIO_B1, IDC_DDX_RADIO_B2, IDC_DDX_RADIO_B1);
    ::SendDlgItemMessageA(dlg.m_hWnd, IDC_DDX_COMBO, CB_SETCURSEL, 0, 0);
    ::SendDlgItemMessageA(dlg.m_hWnd, IDC_DDX_LIST, LB_SETCURSEL, 0, 0);
    dlg.m_count = 1;
    {
        // -4 is no integer between 1 and 10.
        qxtest::ScriptedPrompts prompts;
        // The failed range check raises a message box, and this queued answer closes it.
        prompts.Answer(IDOK);
        EXPECT_FALSE(dlg.UpdateData(TRUE));
    }
    ::SetDlgItemTextA(dlg.m_hWnd, IDC_DDX_COUNT, "10");
    // 10 is accepted because the range includes both its ends.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_STREQ(dlg.m_name, "Zoe");
    EXPECT_EQ(dlg.m_count, 10);
    EXPECT_DOUBLE_EQ(dlg.m_ratio, 2.25);
    EXPECT_EQ(dlg.m_size, 255);
    EXPECT_EQ(dlg.m_check, BST_UNCHECKED);
    // The third A button was checked, giving index 2; the first B button gives 0.
    EXPECT_EQ(dlg.m_radioA, 2);
    EXPECT_EQ(dlg.m_radioB, 0);
    EXPECT_EQ(dlg.m_comboIndex, 0);
    EXPECT_STREQ(dlg.m_listText, "One");

    // No button of a group checked reads as -1, and -1 clears the group.
    ::CheckDlgButton(dlg.m_hWnd, IDC_DDX_RADIO_A3, BST_UNCHECKED);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_radioA, -1);
    dlg.m_radioB = -1;
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_DDX_RADIO_B1), BST_UNCHECKED);
    EXPECT_EQ(::IsDlgButtonChecked(dlg.m_hWnd, IDC_DDX_RADIO_B2), BST_UNCHECKED);
}

TEST(Dialog, ValidationFailureTellsTheUserAndFocusesTheControl)
{
    struct Case
    {
        const char* name;
        // Names both the control that receives the bad text and the one expected to have the focus
        // afterwards.
        int nID;
        const char* text;
        const char* message;
    };
    // The two kinds of failure give different messages: "42" converts and then fails the range
    // check, while "4x" and "" fail in DDX_Text before the range is looked at.
    const Case kCases[] = {
        {"above the range", IDC_DDX_COUNT, "42", "Please enter an integer between 1 and 10."},
        {"not a number", IDC_DDX_COUNT, "4x", "Please enter an integer."},
        {"empty number", IDC_DDX_COUNT, "", "Please enter an integer."},
        {"too long", IDC_DDX_NAME, "Annabel", "Please enter no more than 5 characters."},
        {"not a real", IDC_DDX_RATIO, "half", "Please enter a number."},
        {"above a byte", IDC_DDX_SIZE, "300", "Please enter an integer between 0 and 255."},
    };
    qxtest::AllowDialogs allow;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case keeps the other controls at valid defaults, so the text under
        // test is the only possible cause of failure.
        CDdxDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_TEST_DDX));
        ::SetDlgItemTextA(dlg.m_hWnd, c.nID, c.text);
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDOK);
        EXPECT_FALSE(dlg.UpdateData(TRUE));
        ASSERT_EQ(prompts.Seen().size(), 1u);
        EXPECT_EQ(prompts.Seen()[0].kind, AFX_PROMPT::messageBox);
        EXPECT_EQ(prompts.Seen()[0].text, c.message);
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(dlg.m_hWnd, c.nID));
    }

    // Out-of-range members are no error while the controls are filled.
    CDdxDlg dlg;
    // The range is checked only when saving, so 42 reaches the control unchanged although the
    // limit is 10.
    dlg.m_count = 42;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DDX));
    EXPECT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(ItemText(dlg, IDC_DDX_COUNT), "42");
    // DDV_MaxChars also limits what the user can type.
    EXPECT_EQ(::SendDlgItemMessageA(dlg.m_hWnd, IDC_DDX_NAME, EM_GETLIMITTEXT, 0, 0), 5);
}

TEST(Dialog, ModalEndCodes)
{
    struct Case
    {
        const char* name;
        std::function<void(CDdxDlg&)> script;
        INT_PTR want;
    };
    // The OK case passes validation because the defaults are valid: "Ann" has 3 characters and the
    // count is 3. Escape is posted to the edit because the modal loop turns the key into a Cancel
    // command as it takes it from the queue; a sent message would bypass that step.
    const Case kCases[] = {
        {"OK button", [](CDdxDlg& d) { d.PostMessage(WM_COMMAND, IDOK); }, IDOK},
        {"Cancel button", [](CDdxDlg& d) { d.PostMessage(WM_COMMAND, IDCANCEL); }, IDCANCEL},
        {"close box", [](CDdxDlg& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL},
        {"own code", [](CDdxDlg& d) { d.EndDialog(1234); }, 1234},
        {"Escape key",
         [](CDdxDlg& d) { ::PostMessageA(::GetDlgItem(d.m_hWnd, IDC_DDX_NAME), WM_KEYDOWN, VK_ESCAPE, 1); },
         IDCANCEL},
    };
    qxtest::AllowDialogs allow;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CDdxDlg dlg;
        dlg.onScript = c.script;
        EXPECT_EQ(dlg.DoModal(), c.want);
        // The window is gone when DoModal returns, while the C++ object and its members remain
        // usable.
        EXPECT_EQ(dlg.m_hWnd, (HWND)NULL);
    }

    // Ended while it starts: no modal loop at all.
    CDdxDlg early;
    early.onInit = [](CDdxDlg& d) { d.EndDialog(7); };
    EXPECT_EQ(early.DoModal(), 7);
}

TEST(Dialog, ModalOkSavesAndInvalidDataKeepsItOpen)
{
    qxtest::AllowDialogs allow;
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 50, 50, NULL, NULL));
    CDdxDlg dlg(&owner);
    BOOL ownerEnabledDuringRun = TRUE;
    int step = 0;
    qxtest::ScriptedPrompts prompts;
    // Answers are used in the order they are queued: the dialog asks first and is told to show
    // itself, then the message box takes IDOK.
    prompts.Answer(AFX_PROMPT_SHOW);  // the dialog itself
    prompts.Answer(IDOK);             // the range message
    // Capturing locals by reference is sound here because the script runs inside DoModal, before
    // they go out of scope.
    dlg.onScript = [&](CDdxDlg& d) {
        ownerEnabledDuringRun = owner.IsWindowEnabled();
        ::SetDlgItemTextA(d.m_hWnd, IDC_DDX_NAME, "Eve");
        ::SetDlgItemTextA(d.m_hWnd, IDC_DDX_COUNT, "11");
        // Sent so that the refusal and its message box are finished before the next line looks at
        // the window.
        d.SendMessage(WM_COMMAND, IDOK);  // refused: 11 is out of range
        step = d.m_hWnd != NULL ? 1 : 0;
        ::SetDlgItemTextA(d.m_hWnd, IDC_DDX_COUNT, "8");
        // With 8 in range this OK succeeds, so the final members are "Eve" and 8.
        d.PostMessage(WM_COMMAND, IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(step, 1);
    // DoModal disables the owner for the length of the run and enables it again before returning.
    EXPECT_FALSE(ownerEnabledDuringRun);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_STREQ(dlg.m_name, "Eve");
    EXPECT_EQ(dlg.m_count, 8);
    ASSERT_EQ(prompts.Seen().size(), 2u);
    // Entry 0 is the dialog's own prompt, so the range message is entry 1.
    EXPECT_EQ(prompts.Seen()[1].text, "Please enter an integer between 1 and 10.");
}

TEST(Dialog, PromptSeamAnswersWithoutShowing)
{
    qxtest::ScriptedPrompts prompts;
    prompts.Answer(IDCANCEL);
    CDdxDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // IDCANCEL came from the queue without a window being created, so OnInitDialog never ran.
    EXPECT_EQ(dlg.nInit, 0);
    ASSERT_EQ(prompts.Seen().size(), 1u);
    const qxtest::SeenPrompt& seen = prompts.Seen()[0];
    EXPECT_EQ(seen.kind, AFX_PROMPT::dialog);
    EXPECT_EQ(seen.text, "CDdxDlg");
    EXPECT_EQ(seen.caption, "Data exchange test");
    EXPECT_EQ(seen.templateId, (UINT)IDD_TEST_DDX);
}

TEST(Dialog, ModelessCreateAndDestroy)
{
    int before = AfxGetPermanentWndCount();
    CDdxDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DDX));
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    EXPECT_EQ(dlg.GetDlgItem(IDC_DDX_DRAWN), &dlg.m_drawn);  // bound by DDX_Control
    // The two additions are the dialog and m_drawn; the other controls have no CWnd object
    // attached to them.
    EXPECT_EQ(AfxGetPermanentWndCount(), before + 2);
    // The low word of the answer holds the default button's id; the high word is a flag and must
    // be masked off.
    EXPECT_EQ(LOWORD(dlg.GetDefID()), IDOK);
    // In dialog units, 4 across by 8 down is one average character cell, so the converted width
    // must be positive.
    CRect rc(0, 0, 4, 8);
    dlg.MapDialogRect(&rc);
    EXPECT_GT(rc.right, 0);
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, (HWND)NULL);
    // Destroying the parent destroys the button too, which detaches m_drawn and brings the count
    // back to its earlier value.
    EXPECT_EQ(dlg.m_drawn.m_hWnd, (HWND)NULL);
    EXPECT_EQ(AfxGetPermanentWndCount(), before);
}

TEST(Dialog, SubclassedControlUsesItsOwnMap)
{
    CDdxDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DDX));
    HWND hEdit = ::GetDlgItem(dlg.m_hWnd, IDC_DDX_PLAIN);
    // Kept so that the end of the test can show that unsubclassing restores the same window
    // procedure.
    LONG_PTR original = ::GetWindowLongPtrA(hEdit, GWLP_WNDPROC);
    CPingEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(IDC_DDX_PLAIN, &dlg));
    EXPECT_EQ(::SendMessageA(hEdit, kMsgPing, 0, 0), 99);
    ::SetWindowTextA(hEdit, "still an edit");
    EXPECT_EQ(ItemText(dlg, IDC_DDX_PLAIN), "still an edit");
    // Detaches the object but leaves the window alive, so the same handle can be queried
    // afterwards.
    EXPECT_EQ(edit.UnsubclassWindow(), hEdit);
    EXPECT_EQ(::GetWindowLongPtrA(hEdit, GWLP_WNDPROC), original);
    EXPECT_EQ(::SendMessageA(hEdit, kMsgPing, 0, 0), 0);
    EXPECT_EQ(CWnd::FromHandlePermanent(hEdit), (CWnd*)NULL);
}

namespace {

// Colours its edits and answers a notification; a static control colours
// itself through the reflected message.
class CColorDlg : public CDdxDlg
{
public:
    // A stock brush needs no deletion. Black differs from the label's grey, so the results show
    // which handler answered.
    HBRUSH hEditBrush = (HBRUSH)::GetStockObject(BLACK_BRUSH);
    HBRUSH hDefaultSeen = NULL;

protected:
    // Calls the base first, which gives the control a chance to answer through reflection;
    // CColorStatic's brush therefore passes through untouched. Only edits get the dialog's own
    // brush.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        HBRUSH hbr = CDdxDlg::OnCtlColor(pDC, pWnd, nCtlColor);
        if (nCtlColor != CTLCOLOR_EDIT)
            return hbr;
        hDefaultSeen = hbr;
        return hEditBrush;
    }
    afx_msg void OnListNotify(NMHDR*, LRESULT* pResult) { *pResult = 33; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColorDlg, CDdxDlg)
    ON_WM_CTLCOLOR()
    ON_NOTIFY(NM_DBLCLK, IDC_DDX_LIST, &CColorDlg::OnListNotify)
END_MESSAGE_MAP()

class CColorStatic : public CWnd
{
public:
    HBRUSH hBrush = (HBRUSH)::GetStockObject(GRAY_BRUSH);

protected:
    // Returning NULL leaves the choice of colour to the parent.
    afx_msg HBRUSH CtlColor(CDC*, UINT nCtlColor) { return nCtlColor == CTLCOLOR_STATIC ? hBrush : NULL; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColorStatic, CWnd)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

}  // namespace

TEST(Dialog, ResultsComeBackThroughTheDialogProcedure)
{
    CColorDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_TEST_DDX));
    CColorStatic label;
    // The label can be attached only after Create, when the control exists.
    ASSERT_TRUE(label.SubclassDlgItem(IDC_DDX_LABEL, &dlg));
    HDC hDC = ::GetDC(dlg.m_hWnd);
    HWND hEdit = ::GetDlgItem(dlg.m_hWnd, IDC_DDX_NAME);
    HWND hCheck = ::GetDlgItem(dlg.m_hWnd, IDC_DDX_CHECK);
    // Colour messages return the brush itself; the dialog's own map and the
    // control's reflected map both answer.
    EXPECT_EQ(dlg.SendMessage(WM_CTLCOLOREDIT, (WPARAM)hDC, (LPARAM)hEdit), (LRESULT)dlg.hEditBrush);
    EXPECT_NE(dlg.hDefaultSeen, (HBRUSH)NULL);  // the default answer came first
    EXPECT_EQ(dlg.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)hDC, (LPARAM)label.m_hWnd), (LRESULT)label.hBrush);
    EXPECT_NE(dlg.SendMessage(WM_CTLCOLORBTN, (WPARAM)hDC, (LPARAM)hCheck), 0);  // the system's brush
    ::ReleaseDC(dlg.m_hWnd, hDC);

    // Other results go through DWLP_MSGRESULT.
    NMHDR nm = {::GetDlgItem(dlg.m_hWnd, IDC_DDX_LIST), IDC_DDX_LIST, (UINT)NM_DBLCLK};
    // The handler writes 33 through pResult, and the dialog procedure has to carry it back as the
    // return value of SendMessage.
    EXPECT_EQ(dlg.SendMessage(WM_NOTIFY, IDC_DDX_LIST, (LPARAM)&nm), 33);
    EXPECT_EQ(LOWORD(dlg.SendMessage(DM_GETDEFID)), IDOK);  // unhandled: the dialog manager's answer
}

// Posts Cancel to the dialog when its timer fires: the dialog is up and
// painted by then.
void CALLBACK CancelOnTimer(HWND hWnd, UINT, UINT_PTR nID, DWORD)
{
    ::KillTimer(hWnd, nID);
    ::PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
}

TEST(Dialog, OwnerDrawnButtonPaintsItself)
{
    qxtest::AllowDialogs allow;
    CDdxDlg dlg;
    dlg.onScript = [](CDdxDlg& d) { ::SetTimer(d.m_hWnd, 1, 100, CancelOnTimer); };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The number of repaints is up to the system, so one is the minimum and the checks below
    // compare totals.
    EXPECT_GE(dlg.m_drawn.nDrawn, 1);
    EXPECT_EQ(dlg.m_drawn.nDrawnId, (UINT)IDC_DDX_DRAWN);
    // The parent's map saw each first; its default passed it on.
    EXPECT_EQ(dlg.nParentDrawItem, dlg.m_drawn.nDrawn);
    EXPECT_EQ(dlg.nDrawnThroughParent, dlg.m_drawn.nDrawn);
}

// Not a test: tools/dialog-shot runs it to photograph the dialog, which stays
// up for QX_HOLD_DIALOG_MS.
TEST(Dialog, DISABLED_HoldsForAScreenshot)
{
    const char* hold = getenv("QX_HOLD_DIALOG_MS");
    if (hold == NULL)
        return;
    qxtest::AllowDialogs allow;
    CDdxDlg dlg;
    // Text that is not a number gives 0, which SetTimer raises to its own minimum.
    UINT ms = (UINT)atoi(hold);
    dlg.onScript = [ms](CDdxDlg& d) { ::SetTimer(d.m_hWnd, 1, ms, CancelOnTimer); };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

namespace {

// Global because the log sink is a plain function and cannot carry state; a test clears it before
// use.
std::vector<std::string> g_dialogLog;

void RecordDialogLog(LPCSTR lpszLine)
{
    g_dialogLog.push_back(lpszLine);
}

// Serves a timer that belongs to no window, so the target is whichever window of the thread is
// active when it fires.
void CALLBACK CancelActiveDialog(HWND, UINT, UINT_PTR, DWORD)
{
    ::PostMessageA(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
}

class CMissingTemplateDlg : public CDialog
{
public:
    CMissingTemplateDlg() : CDialog(4321) {}
};

// Asks for a control its template does not have.
class CWrongControlDlg : public CDialog
{
public:
    CWrongControlDlg() : CDialog(IDD_TEST_DDX) {}
    int nInitDone = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CString text;
        // Id 4242 is not in the template, so the exchange fails during the base OnInitDialog,
        // after the window has been created.
        DDX_Text(pDX, 4242, text);
    }
    BOOL OnInitDialog() override
    {
        BOOL bFocus = CDialog::OnInitDialog();
        ++nInitDone;
        return bFocus;
    }
};

}  // namespace

TEST(Dialog, CreationFailuresEndTheRunWithMinusOneAndALogLine)
{
    AFX_LOG_SINK pPrevious = AfxSetLogSink(RecordDialogLog);
    g_dialogLog.clear();
    {
        // A missing template fails even when the test would answer for the dialog.
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(IDOK);
        CMissingTemplateDlg missing;
        // The template is looked up before any prompt is raised, so the queued IDOK stays unused
        // and nothing is recorded as seen.
        EXPECT_EQ(-1, missing.DoModal());
        EXPECT_TRUE(prompts.Seen().empty());
        ASSERT_EQ(1u, g_dialogLog.size());
        EXPECT_NE(std::string::npos, g_dialogLog[0].find("CMissingTemplateDlg (template 4321)")) << g_dialogLog[0];
    }
    {
        // The controls cannot be filled: the user is told which control, and
        // the dialog ends at once.
        qxtest::AllowDialogs allow;
        qxtest::ScriptedPrompts prompts;
        // Two answers are needed: one lets the dialog start, the other closes the message about
        // the missing control.
        prompts.Answer(AFX_PROMPT_SHOW);
        prompts.Answer(IDOK);
        CWrongControlDlg wrong;
        EXPECT_EQ(-1, wrong.DoModal());
        EXPECT_EQ(wrong.m_hWnd, (HWND)NULL);
        ASSERT_EQ(2u, prompts.Seen().size());
        EXPECT_NE(std::string::npos, prompts.Seen()[1].text.find("no control with id 4242")) << prompts.Seen()[1].text;
        // Reads the last line because the log still holds the entry from the block above.
        EXPECT_NE(std::string::npos, g_dialogLog.back().find("CWrongControlDlg (template 1000)")) << g_dialogLog.back();
    }
    {
        // Damaged initialisation data ends it the same way.
        qxtest::AllowDialogs allow;
        qxtest::ScriptedPrompts prompts;
        prompts.Answer(AFX_PROMPT_SHOW);
        CDialog damaged(IDD_TEST_BADINIT);
        // Without this timer a dialog that did open would wait for input forever. Cancelling it
        // makes DoModal return IDCANCEL, so the -1 check fails instead of the test hanging.
        UINT_PTR timer = ::SetTimer(NULL, 0, 3000, CancelActiveDialog);  // should it come up after all
        EXPECT_EQ(-1, damaged.DoModal());
        ::KillTimer(NULL, timer);
        EXPECT_NE(std::string::npos, g_dialogLog.back().find("CDialog (template 1020)")) << g_dialogLog.back();
    }
    // The sink applies beyond this test, so the previous one is put back.
    AfxSetLogSink(pPrevious);
}
