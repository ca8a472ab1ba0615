// The restore utility's application object: the start-up steps, the one
// modal main window, and the archive path given on the command line.
#pragma once
#include <afxwin.h>

namespace extractor {

// The archive named on the command line, quotes removed; empty when none
// was given or the file does not exist. The select-backup page takes it once.
extern char theStartupArchive[MAX_PATH];

// The command line after the program's name (quoted or not) and the blanks
// behind it; "" when that does not fit MAX_PATH with its terminator.
CString CommandLineTail(LPCSTR commandLine);
// Both ends' double quotes removed; "" when no such file exists.
CString UsableArchivePath(CString path);

class CRestoreUtilityApp : public CWinApp
{
public:
    CRestoreUtilityApp();
    BOOL InitInstance() override;
    int ExitInstance() override;
};

}  // namespace extractor
