// Splits a command line into pairs of a switch ("/x" or "-x", given without
// its sign) and a value. Tokens are cut at blanks; a value in double quotes
// may hold blanks. Switch names keep their case.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxwinapp.h>

#include <memory>

class CCommandLineParser : public CCommandLineInfo
{
public:
    // The process's command line.
    CCommandLineParser();
    // The given command text, as the process's command line would be.
    explicit CCommandLineParser(LPCSTR pszCommandLine);
    ~CCommandLineParser() override;

    // Drops the program path, then gives the first pair. FALSE only for an
    // empty command line.
    BOOL GetFirstParam(CString& flag, CString& value);
    // A switch with its value, a switch alone or a value alone; FALSE at the end.
    BOOL GetNextParam(CString& flag, CString& value);

protected:
    void ReadToken(CString& out);

    CString m_strCommandLine;
    CString m_strAppName;
    char* m_pszCurrent;
    std::unique_ptr<char[]> m_pszBuffer;

private:
    void Tokenize();
    void NextToken();
    char* m_pszEnd;
};
