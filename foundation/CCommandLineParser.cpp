/*
 * Splits a command line into pairs of a switch and its value. GetFirstParam cuts a working copy
 * into tokens, reads past the program path and fetches the first pair; GetNextParam goes on from
 * m_pszCurrent, which is NULL once the tokens are used up. Quoted values are taken from the uncut
 * m_strCommandLine by the offsets of their tokens.
 */
#include "CCommandLineParser.h"

#include <string.h>

namespace {

bool IsSwitchToken(const char* token)
{
    return token[0] == '/' || token[0] == '-';
}

bool EndsWithQuote(const char* token)
{
    size_t n = strlen(token);
    return n > 0 && token[n - 1] == '"';
}

}  // namespace

CCommandLineParser::CCommandLineParser() : CCommandLineParser(::GetCommandLineA())
{
}

CCommandLineParser::CCommandLineParser(LPCSTR pszCommandLine)
    : m_strCommandLine(pszCommandLine), m_strAppName(AfxGetAppName()), m_pszCurrent(NULL), m_pszEnd(NULL)
{
    m_strCommandLine.Trim();
}

CCommandLineParser::~CCommandLineParser() = default;

// Cuts the working copy at every blank, so tokens are NUL-terminated in place
// and keep their offsets into the command line.
void CCommandLineParser::Tokenize()
{
    int n = m_strCommandLine.GetLength();
    m_pszBuffer.reset(new char[n + 1]);
    memcpy(m_pszBuffer.get(), (LPCSTR)m_strCommandLine, n + 1);
    m_pszEnd = m_pszBuffer.get() + n;
    for (char* p = m_pszBuffer.get(); p < m_pszEnd; ++p) {
        if (*p == ' ')
            *p = '\0';
    }
    m_pszCurrent = m_pszBuffer.get();
    // For an empty command line, NextToken turns the position into NULL, which the readers take as
    // the end.
    if (m_pszCurrent == m_pszEnd || *m_pszCurrent == '\0')
        NextToken();
}

void CCommandLineParser::NextToken()
{
    if (m_pszCurrent == NULL)
        return;
    char* p = m_pszCurrent;
    while (p < m_pszEnd && *p != '\0')
        ++p;
    while (p < m_pszEnd && *p == '\0')
        ++p;
    m_pszCurrent = p < m_pszEnd ? p : NULL;
}

void CCommandLineParser::ReadToken(CString& out)
{
    out.Empty();
    if (m_pszCurrent == NULL)
        return;
    if (m_pszCurrent[0] != '"') {
        out = m_pszCurrent;
        NextToken();
        return;
    }
    // A quoted value: the tokens up to the one that closes the quote, with the
    // blanks between them taken from the command line as they were.
    const char* start = m_pszCurrent;
    // A lone quote is an opening one, so it must not count as closing itself.
    bool closed = strlen(start) > 1 && EndsWithQuote(start);
    const char* last = start;
    NextToken();
    while (!closed && m_pszCurrent != NULL) {
        last = m_pszCurrent;
        closed = EndsWithQuote(last);
        NextToken();
    }
    // For "a b" the tokens start at 0 and 3, so end is 3 + 2 = 5. Mid(1, 4) gives a b", and the
    // closing quote is cut off below.
    int begin = static_cast<int>(start - m_pszBuffer.get());
    int end = static_cast<int>(last - m_pszBuffer.get() + strlen(last));
    out = m_strCommandLine.Mid(begin + 1, end - begin - 1);
    if (closed && !out.IsEmpty())
        out = out.Left(out.GetLength() - 1);
}

BOOL CCommandLineParser::GetFirstParam(CString& flag, CString& value)
{
    flag.Empty();
    value.Empty();
    Tokenize();
    if (m_pszCurrent == NULL)
        return FALSE;
    CString path, pathValue;
    GetNextParam(path, pathValue);
    // Leaves flag and value empty when nothing follows the program path.
    GetNextParam(flag, value);
    return TRUE;
}

BOOL CCommandLineParser::GetNextParam(CString& flag, CString& value)
{
    flag.Empty();
    value.Empty();
    if (m_pszCurrent == NULL)
        return FALSE;
    if (IsSwitchToken(m_pszCurrent)) {
        ReadToken(flag);
        flag = flag.Mid(1);
    }
    // An unquoted -5 is taken as the next switch, while "-5" in quotes is read as a value.
    if (m_pszCurrent != NULL && !IsSwitchToken(m_pszCurrent))
        ReadToken(value);
    return TRUE;
}
