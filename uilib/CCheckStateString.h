// One saved check mark of a check-box tree: the key that names the item across
// runs and its check state (the tree's state-image index).
#pragma once
#include <afx.h>

class CCheckStateString : public CObject
{
    DECLARE_SERIAL(CCheckStateString)
public:
    CCheckStateString() : m_nCheckState(0) {}
    CCheckStateString(const CString& strKey, int nCheckState) : m_strKey(strKey), m_nCheckState(nCheckState) {}

    // The key as an archive text, then the state as a 32-bit integer.
    void Serialize(CArchive& ar) override;

    CString m_strKey;
    int m_nCheckState;
};
