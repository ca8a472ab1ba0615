/*
 * Lets one installed handler answer the program's prompts before they reach the screen.
 * AfxMessageBox describes its box in an AFX_PROMPT and asks AfxPrompt, which passes it to the
 * handler or, with none installed, answers AFX_PROMPT_SHOW; only that answer brings up the real
 * box.
 */
#include "afx.h"

#include <atomic>

namespace {

std::atomic<CPromptHandler*> g_pHandler{NULL};

}  // namespace

// Returns the previous handler so the caller can put it back.
CPromptHandler* AfxSetPromptHandler(CPromptHandler* pHandler)
{
    return g_pHandler.exchange(pHandler);
}

CPromptHandler* AfxGetPromptHandler()
{
    return g_pHandler.load();
}

int AfxPrompt(const AFX_PROMPT& prompt)
{
    CPromptHandler* p = g_pHandler.load();
    return p == NULL ? AFX_PROMPT_SHOW : p->Prompt(prompt);
}

// Picks the declining button the box really has: MB_YESNO | MB_ICONQUESTION is masked to MB_YESNO,
// which has no Cancel, and gives IDNO.
int AfxPromptCancelAnswer(UINT nType)
{
    switch (nType & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:  // OKCANCEL, YESNOCANCEL, RETRYCANCEL, CANCELTRYCONTINUE
        return IDCANCEL;
    }
}

int CCancelAllPrompts::Prompt(const AFX_PROMPT& prompt)
{
    if (m_sink != NULL)
        m_sink(prompt, m_ctx);
    return prompt.kind == AFX_PROMPT::dialog ? IDCANCEL : AfxPromptCancelAnswer(prompt.nType);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    HWND hOwner = ::GetActiveWindow();
    LPCSTR caption = AfxGetAppName();
    AFX_PROMPT p = {AFX_PROMPT::messageBox, hOwner, lpszText, caption, nType, nIDHelp, 0};
    int answer = AfxPrompt(p);
    if (answer != AFX_PROMPT_SHOW)
        return answer;
    // Added after the handler was asked, so it saw nType as the caller passed it.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK:
        case MB_OKCANCEL:
            nType |= MB_ICONEXCLAMATION;
            break;
        case MB_YESNO:
        case MB_YESNOCANCEL:
            nType |= MB_ICONQUESTION;
            break;
        }
    }
    return ::MessageBoxA(hOwner, lpszText, caption, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text, nType, nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}
