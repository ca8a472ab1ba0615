/*
 * Backs up the files of the fonts folder, restores the ticked ones and registers them with
 * Windows. Initialize comes first, as it finds the folder that the backup methods read. The ticks
 * live in a list window that may be gone by the time they are needed, so they are also kept in a
 * selection file that BuildSelectedItems can fall back on. On restore, FillRestoreList loads the
 * items into the rows and R_StartRestore queues the ticked ones. R_InstallFont then handles one
 * font at a time, and R_EndRestore tells other programs once at the end.
 */
#include "CDataFonts.h"

#include <afxwin.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CCheckListCtrl.h"
#include "CGlobals.h"
#include "CObjectInfo.h"
#include "CProjectDataManager.h"
#include "CTraceScope.h"
#include "FileFunctions.h"
#include "SafeNames.h"

namespace {

const char kDataFileName[] = "Fonts.kdat";
const char kSelectionFile[] = "fonts.xsel";
const char kFontsKeyNT[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char kFontsKey9x[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts";
const UINT kArchiveBufferSize = 4096;
const UINT kFontChangeTimeout = 5000;
const int kChecked = 2;

// Appends a row and returns its index. The row's value starts as zero, which R_StartRestore takes
// as "no item" until FillRestoreList sets a pointer.
int AddRow(CCheckListCtrl* pList, const CString& text, int image)
{
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_PARAM;
    item.iItem = pList->GetItemCount();
    item.pszText = const_cast<LPSTR>(text.GetString());
    item.iImage = image;
    item.state = INDEXTOSTATEIMAGEMASK(2);  // unticked
    item.stateMask = LVIS_STATEIMAGEMASK;
    return pList->InsertItem(&item);
}

// Reads up to four bytes, highest first: 01 02 gives 258. The caller must have checked the range.
// The cast to BYTE keeps bytes from 0x80 up from being sign-extended into the higher bits.
DWORD BigEndian(const std::string& b, size_t at, int bytes)
{
    DWORD v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | static_cast<BYTE>(b[at + i]);
    return v;
}

// Full name (name id 4) from the file's name table, every offset checked
// against the file's bounds; empty when it cannot be found.
CString ReadFullName(const std::string& b)
{
    // Subtracts instead of adding, so a huge offset cannot wrap round and pass. With 100 bytes, 16
    // bytes at 90 fail because only 10 are left.
    auto fits = [&b](size_t at, size_t n) { return at <= b.size() && n <= b.size() - at; };
    size_t font = 0;
    if (fits(0, 16) && b.compare(0, 4, "ttcf") == 0)
        font = BigEndian(b, 12, 4);  // the collection's first font
    if (!fits(font, 12))
        return CString();
    const DWORD tables = BigEndian(b, font + 4, 2);
    size_t name = 0, nameLength = 0;
    for (DWORD t = 0; t < tables; ++t) {
        // The table directory follows the 12-byte header in records of 16 bytes, so the third (t =
        // 2) begins 44 bytes after the font's start.
        const size_t rec = font + 12 + 16 * t;
        if (!fits(rec, 16))
            return CString();
        if (b.compare(rec, 4, "name") == 0) {
            // Table offsets count from the start of the file, even for a font inside a collection,
            // so font is not added.
            name = BigEndian(b, rec + 8, 4);
            nameLength = BigEndian(b, rec + 12, 4);
            break;
        }
    }
    // Also catches a font without a name table, whose length is still 0. The table header alone
    // takes 6 bytes.
    if (nameLength < 6 || !fits(name, nameLength))
        return CString();
    const DWORD count = BigEndian(b, name + 2, 2);
    const size_t strings = name + BigEndian(b, name + 4, 2);
    CString mac;
    for (DWORD i = 0; i < count; ++i) {
        const size_t rec = name + 6 + 12 * i;
        // The name table is known to lie within the file, so a record that ends inside the table
        // can be read without a further check.
        if (rec + 12 > name + nameLength)
            break;
        const DWORD platform = BigEndian(b, rec, 2), encoding = BigEndian(b, rec + 2, 2);
        const DWORD language = BigEndian(b, rec + 4, 2), id = BigEndian(b, rec + 6, 2);
        const size_t length = BigEndian(b, rec + 8, 2), at = strings + BigEndian(b, rec + 10, 2);
        if (id != 4 || length == 0 || !fits(at, length))
            continue;
        // Windows names are stored as big-endian two-byte characters, hence the test for an even
        // length.
        if (platform == 3 && (encoding == 1 || encoding == 0) && length % 2 == 0) {
            std::wstring wide;
            for (size_t k = 0; k < length; k += 2)
                wide += static_cast<wchar_t>(BigEndian(b, at + k, 2));
            // The last byte is held back from the conversion so that the text stays terminated.
            char text[512] = "";
            ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), text, sizeof(text) - 1,
                                  NULL, NULL);
            // Despite its name, mac holds the best name so far from either platform. US English
            // (0x409) replaces it and ends the search; other names count only while it is empty.
            // With a Macintosh name, then a German one (0x407), then 0x409, the first is kept past
            // the second and gives way to the third.
            if (language == 0x409 || mac.IsEmpty())
                mac = text;
            if (language == 0x409)
                return mac;
        } else if (platform == 1 && encoding == 0 && mac.IsEmpty()) {
            mac = CString(b.substr(at, length).c_str());
        }
    }
    return mac;
}

CString FontsKey()
{
    return theGlobals.m_bNT ? kFontsKeyNT : kFontsKey9x;
}

// TRUE when a value of the system's font list names the file: by its bare
// name (a font of the fonts folder) or by its full path. A value naming
// another copy of a font of that name elsewhere does not count.
BOOL IsRegistered(HKEY hKey, const CString& path)
{
    const CString fileName = FileNamePart(path);
    for (DWORD i = 0;; ++i) {
        char value[512] = "";
        BYTE data[MAX_PATH * 2] = "";
        // The sizes are set again on each pass because the call overwrites them. One byte of data
        // is kept free for the terminator added below, as registry strings need not be stored with
        // one.
        DWORD valueSize = sizeof(value), dataSize = sizeof(data) - 1, type = 0;
        const LONG rc = ::RegEnumValueA(hKey, i, value, &valueSize, NULL, &type, data, &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS)
            return FALSE;
        // A value that does not fit the buffers is passed over here, and the search goes on with
        // the next index.
        if (rc != ERROR_SUCCESS || type != REG_SZ)
            continue;
        data[dataSize] = 0;
        const CString text = reinterpret_cast<const char*>(data);
        if (text.CompareNoCase(fileName) == 0 || text.CompareNoCase(path) == 0)
            return TRUE;
    }
}

}  // namespace

CDataFonts::CDataFonts() : m_nPageIndex(-1), m_ullTotalSize(0), m_bFontsInstalled(FALSE), m_pList(NULL), m_hList(NULL)
{
    m_csDataFileName = kDataFileName;
}

int CDataFonts::Initialize()
{
    ClearAll();
    CDataBase::ClearAll();
    m_strFontsFolder = theGlobals.GetSpecialFolder(CSIDL_FONTS);
    m_strFontsFolder.TrimRight('\\');
    return 0;
}

void CDataFonts::ClearAll()
{
    m_nPageIndex = -1;
    m_ullTotalSize = 0;
    SetList(NULL);
}

void CDataFonts::SetList(HWND hList)
{
    // A window of another class gives NULL, and the handle is then cleared too, so pointer and
    // handle are set or empty together.
    m_pList = dynamic_cast<CCheckListCtrl*>(WindowObjectOf(hList));
    m_hList = m_pList != NULL ? hList : NULL;
}

// The window can be destroyed while the pointer is still stored. Methods that run later call this
// first and use m_pList only when the result is not NULL.
CCheckListCtrl* CDataFonts::GetList() const
{
    return IsLiveWindowObject(m_pList, m_hList) ? m_pList : NULL;
}

int CDataFonts::FillBackupData(HWND hList)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataFonts::FillBackupData");
    if (m_strFontsFolder.IsEmpty())
        return kNoFontsFolder;
    SetList(hList);
    m_ullTotalSize = 0;
    if (m_pList == NULL)
        return 0;
    m_pList->DeleteAllItems();
    WIN32_FIND_DATAA found;
    HANDLE hFind = ::FindFirstFileA(m_strFontsFolder + "\\*.*", &found);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            // Sub-folders and hidden or system files get no row. BuildSelectedItems applies the
            // same filter when it scans the folder itself.
            if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY))
                continue;
            const int row = AddRow(m_pList, found.cFileName, kImage);
            const ULONGLONG size = GetFontFileSize(found.cFileName);
            // The total covers all listed fonts, whether ticked or not.
            m_ullTotalSize += size;
            m_pList->SetItemText(theGlobals.FormatSize(static_cast<__int64>(size)), row, 1);
        } while (::FindNextFileA(hFind, &found));
        ::FindClose(hFind);
    }
    // Zero means there is no usable earlier choice, so everything starts ticked.
    if (LoadCheckState() == 0)
        m_pList->SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
    return 0;
}

ULONGLONG CDataFonts::GetFontFileSize(const CString& name)
{
    const __int64 size = theGlobals.GetFileSize(m_strFontsFolder + "\\" + name);
    // A negative result would become a huge number once unsigned and spoil the total.
    return size > 0 ? static_cast<ULONGLONG>(size) : 0;
}

int CDataFonts::LoadCheckState()
{
    m_lstSavedNames.RemoveAll();
    CFile file;
    if (!file.Open(theBackupManager.m_ProjectDataManager.GetJobFilePath(kSelectionFile, FALSE),
                   CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    try {
        CArchive ar(&file, CArchive::load, kArchiveBufferSize);
        m_lstSavedNames.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        // A damaged file says nothing of the user's choice.
        e->Delete();
        m_lstSavedNames.RemoveAll();
        theBackupManager.AddLogText(CString("Ignored the damaged selection file ") + kSelectionFile, 2);
        return 0;
    }
    // Without a live window the names stay in m_lstSavedNames, where BuildSelectedItems picks them
    // up. This test comes before the one for an empty list, so an empty selection then returns 1
    // and adds no fonts.
    if (GetList() == NULL)
        return 1;
    // With a window, an empty selection counts as no choice, and FillBackupData ticks all rows.
    if (m_lstSavedNames.IsEmpty())
        return 0;
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetCheck(row) == kChecked)
            continue;
        const CString name = m_pList->GetItemText(row, 0);
        for (POSITION pos = m_lstSavedNames.GetHeadPosition(); pos != NULL;) {
            // The comparison is case-sensitive. Saved names that match no row are ignored, and
            // rows without a match keep their state.
            if (m_lstSavedNames.GetNext(pos) == name) {
                m_pList->SetCheck(row, CCheckListCtrl::CHECK_OP_CHECK);
                break;
            }
        }
    }
    return 1;
}

void CDataFonts::SaveCheckState()
{
    // With no rows to read, the selection saved earlier is left as it is.
    if (GetList() == NULL || m_pList->GetItemCount() == 0)
        return;
    CStringList names;
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        if (m_pList->GetCheck(row) == kChecked)
            names.AddTail(m_pList->GetItemText(row, 0));
    }
    StoreFileReplacing(theBackupManager.m_ProjectDataManager.GetJobFilePath(kSelectionFile, TRUE),
                       [&names](CArchive& ar) { names.Serialize(ar); });
}

int CDataFonts::AddFont(const CString& path)
{
    // The font is stored under its bare file name, so the backup does not depend on where this
    // computer keeps its fonts.
    return AddFileItem(path, kType, NULL, CString(), NULL, TRUE, CString(), FileNamePart(path), NULL);
}

int CDataFonts::BuildSelectedItems()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataFonts::BuildSelectedItems");
    CDataBase::ClearAll();
    if (!theBackupManager.IsTreeItemChecked(kType, CString()))
        return kNothingChecked;
    if (m_strFontsFolder.IsEmpty()) {
        theBackupManager.ShowError(kNoFontsFolder);
        return kNoFontsFolder;
    }
    ResetItemList();
    CStringArray paths;
    // The fonts come from the first source that applies: the ticks in a live window, the whole
    // folder for a script-defined job, or the saved selection.
    if (GetList() != NULL) {
        for (int row = 0; row < m_pList->GetItemCount(); ++row) {
            if (theBackupManager.m_evVerifyStop.IsSet())
                return kStopped;
            if (m_pList->GetCheck(row) == kChecked)
                paths.Add(m_strFontsFolder + "\\" + m_pList->GetItemText(row, 0));
        }
    } else if (m_fnIsScriptDefinedJob && m_fnIsScriptDefinedJob()) {
        WIN32_FIND_DATAA found;
        HANDLE hFind = ::FindFirstFileA(m_strFontsFolder + "\\*.*", &found);
        if (hFind != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes &
                      (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY)))
                    paths.Add(m_strFontsFolder + "\\" + found.cFileName);
            } while (::FindNextFileA(hFind, &found));
            ::FindClose(hFind);
        }
    } else if (LoadCheckState() != 0) {
        for (POSITION pos = m_lstSavedNames.GetHeadPosition(); pos != NULL;) {
            const CString name = m_lstSavedNames.GetNext(pos);
            // A saved name is a bare file name of the fonts folder, nothing else.
            if (IsSafeRelativeName(name, FALSE))
                paths.Add(m_strFontsFolder + "\\" + name);
        }
    }
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        // Only a stop ends the run early; a font that gives another result does not keep the rest
        // from being added.
        if (theBackupManager.m_evVerifyStop.IsSet() || AddFont(paths[i]) == kStopped)
            return kStopped;
    }
    return StoreItemList(kDataFileName, kType);
}

int CDataFonts::FillRestoreList(HWND hList)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataFonts::FillRestoreList");
    SetList(hList);
    m_ullTotalSize = 0;
    if (m_pList != NULL)
        m_pList->DeleteAllItems();
    const int result = LoadStoredItemList(kDataFileName);
    // A list that could not be opened is reported as success with no rows; other errors go to the
    // caller.
    if (result != 0)
        return result == kListUnopened ? 0 : result;
    if (m_pList == NULL)
        return 0;
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i) {
        CObjectInfo* pItem = m_arrItems[i];
        const int row = AddRow(m_pList, FileNamePart(pItem->m_strSourcePath), kImage);
        // The row points at the object in m_arrItems, so the items must not be released while the
        // rows are still in use.
        m_pList->SetItemValue(row, reinterpret_cast<DWORD_PTR>(pItem));
        m_pList->SetItemText(theGlobals.FormatSize(static_cast<__int64>(pItem->GetFileSize())), row, 1);
        m_ullTotalSize += pItem->GetFileSize();
    }
    m_pList->SetCheckAll(CCheckListCtrl::CHECK_OP_CHECK);
    return 0;
}

int CDataFonts::R_StartRestore()
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataFonts::R_StartRestore");
    m_arrRestoreItems.RemoveAll();
    m_bFontsInstalled = FALSE;
    // The choice of fonts exists only in the window, so without it nothing is queued.
    if (GetList() == NULL)
        return 0;
    // Looked up afresh, so fonts go to this computer's folder wherever they were backed up from.
    const CString folder = theGlobals.GetSpecialFolder(CSIDL_FONTS);
    for (int row = 0; row < m_pList->GetItemCount(); ++row) {
        const CObjectInfo* pItem = reinterpret_cast<const CObjectInfo*>(m_pList->GetItemValue(row));
        if (pItem == NULL || m_pList->GetCheck(row) != kChecked)
            continue;
        AddRestoreIntoFolder(*pItem, kType, folder);
    }
    return 0;
}

CString CDataFonts::FontFullName(const CString& path)
{
    CString name;
    CFile file;
    if (file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
        const ULONGLONG length = file.GetLength();
        // A font's tables lie well within this; a bigger file is no font.
        if (length > 0 && length < 64 * 1024 * 1024) {
            std::string bytes(static_cast<size_t>(length), '\0');
            // After a short read the name stays empty and the file name is used below.
            if (file.Read(&bytes[0], static_cast<UINT>(length)) == length)
                name = ReadFullName(bytes);
        }
        file.Close();
    }
    name.Trim();
    if (name.IsEmpty()) {
        name = FileNamePart(path);
        const int dot = name.ReverseFind('.');
        // "arial.ttf" becomes "arial", while a name whose only dot comes first, such as ".ttf", is
        // kept whole.
        if (dot > 0)
            name = name.Left(dot);
    }
    return name;
}

// Loading makes the font usable in the current session, and the registry entry makes it come back
// after a restart. The entry is tried even when loading fails, and TRUE means that neither step
// failed.
BOOL CDataFonts::R_InstallFont(const CString& path)
{
    CTraceScope scope(theGlobals.m_pLogger, "CDataFonts::R_InstallFont");
    BOOL bOk = TRUE;
    m_bFontsInstalled = TRUE;
    if (::AddFontResourceA(path) == 0) {
        theBackupManager.AddLogText("Failed to load the font " + path, 1);
        bOk = FALSE;
    }
    const CString fileName = FileNamePart(path);
    HKEY hKey = NULL;
    // Opens the key if it already exists. Read access is needed for IsRegistered, write access for
    // the new value.
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, FontsKey(), 0, NULL, 0, KEY_READ | KEY_SET_VALUE, NULL, &hKey, NULL) !=
        ERROR_SUCCESS) {
        theBackupManager.AddLogText("Failed to enter the font " + path + " in the system's font list", 1);
        return FALSE;
    }
    // A font already in the list gets no second entry under another name.
    if (!IsRegistered(hKey, path)) {
        CString extension = fileName.Mid(fileName.ReverseFind('.') + 1);
        extension.MakeLower();
        CString value = FontFullName(path);
        // The value name follows the form Windows uses, for example "Arial (TrueType)". Other
        // extensions get the plain name.
        if (extension == "ttf" || extension == "ttc")
            value += " (TrueType)";
        else if (extension == "otf")
            value += " (OpenType)";
        // The data is the bare file name, which Windows looks for in the fonts folder. The +1
        // stores the terminator as well.
        if (::RegSetValueExA(hKey, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(fileName.GetString()),
                             fileName.GetLength() + 1) != ERROR_SUCCESS) {
            theBackupManager.AddLogText("Failed to enter the font " + path + " in the system's font list", 1);
            bOk = FALSE;
        }
    }
    ::RegCloseKey(hKey);
    return bOk;
}

void CDataFonts::R_EndRestore()
{
    if (!m_bFontsInstalled)
        return;
    // Cleared before the broadcast, so another call without a new font sends nothing. One message
    // serves all the fonts of the run.
    m_bFontsInstalled = FALSE;
    // A hung window must not hold up the end of the run.
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, kFontChangeTimeout, &answer);
}
