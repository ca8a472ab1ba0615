// Registry files for the older registry editor of Windows 95/98/ME: a UTF-16
// export of a newer editor becomes the ANSI "REGEDIT4" form.
#pragma once
#include "CDataBase.h"

namespace extractor {

class CDataRegFile : public CDataBase
{
public:
    // An empty folder means a new temporary folder in the work folder.
    explicit CDataRegFile(CString folder = CString());
    using CDataBase::Initialize;
    int Initialize(CString folder);
    // TRUE when the file is in the ANSI form afterwards (an ANSI file is left
    // as it is); FALSE with the file as it was when it cannot be read,
    // written or replaced.
    BOOL ConvertToRegedit4(CString path);

    CString m_strFolder;
    CString m_strText1;
    CString m_strText2;
    int m_nFlag;
};

}  // namespace extractor
