// The transfer log: a report text that keeps only its last m_nMaxLength
// characters, so a long run cannot grow it without bound.
#pragma once
#include "CReportText.h"

class CFTPLogText : public CReportText
{
public:
    CFTPLogText() : m_nMaxLength(32000) {}

    void SetMaxLength(int nMaxLength) { m_nMaxLength = nMaxLength; }
    void Append(LPCTSTR line) override
    {
        if (line == NULL)
            return;
        if (m_csText.GetLength() > m_nMaxLength)
            m_csText = m_csText.Right(m_nMaxLength);
        CReportText::Append(line);
    }

    int m_nMaxLength;
};
