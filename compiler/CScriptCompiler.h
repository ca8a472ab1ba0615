// Compiles one program definition source (XML) into one compiled definition
// file (".kpc"). All or nothing: the first fault in the source ends the run
// and no file is written; the file is written only after the whole source was
// read, beside the old output and then moved over it.
//
// Results: 0 written, 1 the output cannot be written (or would replace the
// source), else the code of the source fault (2 to 34).
#pragma once
#include <windows.h>
#include <afx.h>

#include "CDefinitionFile.h"
#include "CXmlDocument.h"

class CScriptCompiler
{
public:
    CScriptCompiler();
    CScriptCompiler(const CScriptCompiler&) = delete;
    CScriptCompiler& operator=(const CScriptCompiler&) = delete;

    void SetInputFile(CString path) { m_csInputFile = path; }
    // An empty name: the input path with ".kpc" in place of its extension.
    // With bUnique a name in use gets the first free "(n)" before its
    // extension.
    void GetOutputName(CString name, BOOL bUnique);
    CString GetOutputFile() const { return m_csOutputFile; }

    // report gets the fault's text for a source fault; it is left alone for
    // 0 and 1.
    int Compile(CString& report);

    // The records of the last successful compile.
    const CDefinitionFile& GetDefinitionFile() const { return m_File; }

protected:
    // These return 0; a fault is thrown as a kscript::CKException.
    int ParsePrograms();
    int ParseRegistryKeys();
    int ParseFiles();
    int ParseFolders();
    int ParseIniFiles();
    int ParseLinks();

private:
    void ParseMain();
    void ParseVersion();
    void ParsePath();
    void ParseRestore();
    void ParseAuthor();
    // Finds a section among the program's children from the first one;
    // FALSE when missing, else it is entered.
    BOOL EnterSection(const char* name);
    // Makes the next search among the current element's children start from
    // its first child again.
    void ForgetChild(const char* bookmark);
    // The text of the next child of that name, searched on from the current
    // child; FALSE (text unchanged) when there is none.
    BOOL ReadField(const char* name, CString& text);
    // An entry's field: searched from the entry's first child.
    BOOL ReadEntryField(const char* name, CString& text);
    BOOL ReadEntryFlag(const char* name, BOOL& value, int code);
    static void ApplyFlag(const CString& text, BOOL& value, int code);
    static LONG ReadNumber(const CString& text);

    CString m_csInputFile;
    CString m_csOutputFile;
    CDataAppDefinition* m_pCurrent;  // not owned: the record being filled
    CDefinitionFile m_File;
    CXmlDocument m_Xml;
};
