#include "RestoreConfirmation.h"

namespace {

const UINT kConfirmationTemplate = 2070;
const char kConfirmationText[] =
    "Click 'Restore Now' to start restoring your data. Existing files and settings might be overwritten\n\n"
    "Click Cancel to return to the restore wizard";

}  // namespace

// Until the confirmation dialog is part of the build, the same question in a
// box. It is offered to the prompt seam as that dialog first, so callers that
// answer the dialog answer this too.
INT_PTR AskRestoreConfirmation(CWnd* pParent)
{
    AFX_PROMPT prompt = {};
    prompt.kind = AFX_PROMPT::dialog;
    prompt.hWndOwner = pParent != NULL ? pParent->GetSafeHwnd() : NULL;
    prompt.lpszText = "CDlg_RestoreConfirmation";
    prompt.lpszCaption = "Restore Confirmation";
    prompt.nIDTemplate = kConfirmationTemplate;
    const int answer = AfxPrompt(prompt);
    if (answer != AFX_PROMPT_SHOW)
        return answer == IDOK ? IDOK : IDCANCEL;
    return AfxMessageBox(kConfirmationText, MB_OKCANCEL | MB_ICONQUESTION) == IDOK ? IDOK : IDCANCEL;
}
