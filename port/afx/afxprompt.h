// Every message box and modal dialog of the system goes through this seam. An
// unattended run installs a handler that logs the text and answers as if the
// user had cancelled; tests install one that answers as the test says.
#pragma once
#include <windows.h>

struct AFX_PROMPT
{
    enum Kind { messageBox, dialog };
    Kind kind;
    HWND hWndOwner;
    LPCSTR lpszText;     // message box text, or the dialog's class name
    LPCSTR lpszCaption;
    UINT nType;          // MB_* flags of a message box
    UINT nIDHelp;
    UINT nIDTemplate;    // dialog template id
};

// A handler's answer that means: show it to the user as usual.
const int AFX_PROMPT_SHOW = -2;

class CPromptHandler
{
public:
    virtual ~CPromptHandler() = default;
    virtual int Prompt(const AFX_PROMPT& prompt) = 0;
};

// Returns the previous handler; NULL restores the ordinary boxes.
CPromptHandler* AfxSetPromptHandler(CPromptHandler* pHandler);
CPromptHandler* AfxGetPromptHandler();

// The handler's answer, or AFX_PROMPT_SHOW when there is none.
int AfxPrompt(const AFX_PROMPT& prompt);

// The answer that takes the cancel (or No) path of a box of this type.
int AfxPromptCancelAnswer(UINT nType);

int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

// Lines the class library logs about itself (a dialog that cannot be made, a
// failure reported to the user). Without a sink they go to the debugger and to
// standard error; the program's log installs its own. Returns the previous one.
typedef void (*AFX_LOG_SINK)(LPCSTR lpszLine);
AFX_LOG_SINK AfxSetLogSink(AFX_LOG_SINK pfnSink);
void AfxLog(LPCSTR lpszFormat, ...);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// Answers every prompt with its cancel path and hands it to a callback, the
// way unattended runs want it.
class CCancelAllPrompts : public CPromptHandler
{
public:
    typedef void (*Sink)(const AFX_PROMPT& prompt, void* ctx);
    explicit CCancelAllPrompts(Sink sink = NULL, void* ctx = NULL) : m_sink(sink), m_ctx(ctx) {}
    int Prompt(const AFX_PROMPT& prompt) override;

private:
    Sink m_sink;
    void* m_ctx;
};
