// The prompt seam for the page tests: message boxes are recorded and answered
// OK; dialogs get one answer (Cancel unless a test shows them to drive them).
#pragma once
#include <afxwin.h>

#include <string>
#include <vector>

class RecordedBoxes : public CPromptHandler
{
public:
    explicit RecordedBoxes(int dialogAnswer = IDCANCEL)
        : m_pPrevious(AfxSetPromptHandler(this)), m_dialogAnswer(dialogAnswer)
    {
    }
    ~RecordedBoxes() override { AfxSetPromptHandler(m_pPrevious); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;
    int Prompt(const AFX_PROMPT& prompt) override
    {
        if (prompt.kind == AFX_PROMPT::dialog)
            return m_dialogAnswer;
        texts.push_back(prompt.lpszText != NULL ? prompt.lpszText : "");
        return IDOK;
    }
    std::vector<std::string> texts;

private:
    CPromptHandler* m_pPrevious;
    int m_dialogAnswer;
};
