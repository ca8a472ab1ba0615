// The modeless box shown while a picked backup opens; it goes away with
// the object, so every way out of the open takes it down.
#pragma once
#include <afxwin.h>

namespace extractor {

class CDlg_OpeningBackup : public CDialog
{
public:
    CDlg_OpeningBackup();
    ~CDlg_OpeningBackup() override;
    // Centred on the desktop, owned by the main window, painted at once.
    // FALSE when the box cannot be made (the open goes on without it).
    BOOL Show();
};

}  // namespace extractor
