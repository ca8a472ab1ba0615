// A compiled definition file (".kpc"): a header and the program records, all
// through one archive, so the element classes that one record introduces are
// referred back to by the records after it.
//
//   int32 format number (4), int32 definition-set version (400002),
//   text version ("4.0.2"), int32 record count, then each record untagged.
#pragma once
#include <windows.h>
#include <afx.h>

#include "CDataAppDefinition.h"

class CDefinitionFile : public CObject
{
    DECLARE_SERIAL(CDefinitionFile)
public:
    static const LONG kFormatNumber = 4;
    static const LONG kDefinitionVersion = 400002;
    static const char kVersionText[];  // "4.0.2"

    // Outcomes of LoadFromFile.
    enum
    {
        kLoaded = 0,
        kCannotOpen = 1,
        kDamaged = 2,  // ends early or holds an unknown class: no program kept
    };

    CDefinitionFile();
    ~CDefinitionFile() override = default;

    // Loading appends the file's records to the list, made as
    // CDataAppDefinition::Create makes them.
    void Serialize(CArchive& ar) override;

    // Written beside the target and moved over it: when anything fails the
    // old file stays as it was and no partial file is left. FALSE then.
    BOOL SaveToFile(const CString& path);
    // Replaces the list with the file's records; nothing is kept from a
    // damaged file.
    int LoadFromFile(const CString& path);

    int GetCount() const { return static_cast<int>(m_arrPrograms.GetSize()); }
    CDataAppDefinition* GetAt(int nIndex) const;
    void Add(CDataAppDefinition* pProgram) { m_arrPrograms.Add(static_cast<CObject*>(pProgram)); }
    void RemoveAll() { m_arrPrograms.RemoveAll(); }

    // Tests let the writing stop after this many bytes, as a full disk does;
    // a negative value (the default) sets no limit.
    static void SetWriteLimitForTest(LONGLONG nBytes);

    LONG m_nFormatNumber;
    LONG m_nDefinitionVersion;
    CString m_csVersionText;
    CSortedObArray m_arrPrograms;  // CDataAppDefinition, owned, in file order
};

// Pulls the serialisable classes of this library into a program (a static
// library drops object files nothing refers to).
void QxRegisterProgramDefinitionClasses();
