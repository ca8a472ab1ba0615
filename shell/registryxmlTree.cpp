/*
 * Shows the registry as a tree that is filled only as far as it is expanded, and turns registry
 * values into text. OnCreate lists the hives under a top item; when a key is first expanded,
 * OnItemExpanding removes its placeholder child and lets ExpandKey add the real sub-keys. The path
 * ExpandKey opens is rebuilt from the item texts by GetItemKeyPath, so an item whose text is
 * changed leads to another key or to none. ListValues, FormatValueData, GetTypeName and ToUtf8 are
 * static and use no tree state, so they can be called without a window.
 */
#include "registryxmlTree.h"

#include <vector>

#include "resource.h"

IMPLEMENT_DYNCREATE(registryxmlTree, CTreeCtrl)

const char registryxmlTree::kPlaceholderText[] = "faked item";
const char registryxmlTree::kTopItemText[] = "My Computer";

namespace {

const int kImageSize = 16;
const int kImageInitial = 30;
const int kImageGrow = 10;
// Pixels of this colour in the bitmap become transparent when the images are added.
const COLORREF kImageMask = RGB(255, 0, 255);
// A key name has at most 255 characters.
const DWORD kMaxKeyName = 256;

struct Hive
{
    const char* name;
    HKEY key;
};
const Hive kHives[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {"HKEY_USERS", HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
};

// Ignores case. NULL for an unknown name, on which ExpandKey lists nothing.
HKEY HiveKey(const CString& name)
{
    for (const Hive& hive : kHives)
        if (name.CompareNoCase(hive.name) == 0)
            return hive.key;
    return NULL;
}

// Decides whether a key gets an expand button. A key that cannot be opened counts as having no
// sub-keys.
BOOL HasSubKeys(HKEY hParent, const char* name)
{
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(hParent, name, 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &hKey) != ERROR_SUCCESS)
        return FALSE;
    DWORD subKeys = 0;
    LONG rc = ::RegQueryInfoKeyA(hKey, NULL, NULL, NULL, &subKeys, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
    ::RegCloseKey(hKey);
    return rc == ERROR_SUCCESS && subKeys > 0;
}

// ListValues also uses this text to recognise the default value among its records, so both must
// come from the same string resource.
CString DefaultValueName()
{
    CString name;
    name.LoadString(IDS_REGISTRY_DEFAULT_VALUE);
    return name;
}

const char kValueNotSet[] = "(value not set)";

// The bytes up to the first NUL, or all of them.
CString TextOf(const BYTE* data, DWORD size)
{
    DWORD n = 0;
    while (n < size && data[n] != 0)
        ++n;
    return CString(reinterpret_cast<const char*>(data), static_cast<int>(n));
}

// Two lower-case digits a byte, separated by blanks: the bytes 1 and 171 give "01 ab". Size 0
// gives an empty text.
CString HexBytes(const BYTE* data, DWORD size)
{
    CString text;
    for (DWORD i = 0; i < size; ++i) {
        CString byte;
        byte.Format(i == 0 ? "%02x" : " %02x", data[i]);
        text += byte;
    }
    return text;
}

// Wide characters up to the first NUL; a trailing odd byte is not one.
CString WideTextOf(const BYTE* data, DWORD size)
{
    // The bytes are copied rather than cast because the buffer need not be aligned for wide
    // characters.
    std::vector<wchar_t> wide(size / 2);
    if (!wide.empty())
        memcpy(wide.data(), data, wide.size() * sizeof(wchar_t));
    size_t n = 0;
    while (n < wide.size() && wide[n] != 0)
        ++n;
    if (n == 0)
        return CString();
    // With the length passed explicitly no terminator is counted, so bytes is exactly the length
    // of the converted text.
    int bytes = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)n, NULL, 0, NULL, NULL);
    if (bytes <= 0)
        return CString();
    std::vector<char> text(bytes);
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)n, text.data(), bytes, NULL, NULL);
    return CString(text.data(), bytes);
}

CString MultiTextOf(const BYTE* data, DWORD size)
{
    // The list ends in two NULs; data written without them is taken to its end.
    DWORD end = size;
    // At most two NULs are removed, the last string's own and the list's. The five bytes a, NUL,
    // b, NUL, NUL leave end at 3 and give "a", a line break and "b".
    for (int i = 0; i < 2 && end > 0 && data[end - 1] == 0; ++i)
        --end;
    CString text;
    for (DWORD i = 0; i < end; ++i) {
        if (data[i] == 0)
            text += "\r\n";
        else
            text += static_cast<char>(data[i]);
    }
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(registryxmlTree, CTreeCtrl)
    ON_WM_CREATE()
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &registryxmlTree::OnItemExpanding)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, &registryxmlTree::OnSelChanged)
    ON_NOTIFY_REFLECT(NM_RCLICK, &registryxmlTree::OnRClick)
END_MESSAGE_MAP()

registryxmlTree::registryxmlTree() : m_hRightClicked(NULL), m_bRightClicked(FALSE)
{
}

registryxmlTree::~registryxmlTree()
{
}

BOOL registryxmlTree::PreCreateWindow(CREATESTRUCT& cs)
{
    // TVS_LINESATROOT gives the top item a button too, and TVS_SHOWSELALWAYS keeps the selection
    // visible while another window has the focus.
    cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    return CTreeCtrl::PreCreateWindow(cs);
}

// The placeholder child is what makes the control draw an expand button and what OnItemExpanding
// later looks for. Without it the key appears as a leaf and is never listed.
HTREEITEM registryxmlTree::InsertKeyItem(const char* name, HTREEITEM hParent, BOOL bPlaceholder)
{
    HTREEITEM hItem = InsertItem(name, kImageKey, kImageOpenKey, hParent, TVI_LAST);
    if (hItem != NULL && bPlaceholder)
        InsertItem(kPlaceholderText, kImageComputer, kImageComputer, hItem, TVI_LAST);
    return hItem;
}

int registryxmlTree::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CTreeCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    CBitmap bitmap;
    // When the bitmap or the image list cannot be made, the tree still works, just without
    // pictures.
    if (bitmap.LoadBitmap(IDB_REGISTRY_TREE) &&
        m_imageList.Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, kImageInitial, kImageGrow)) {
        m_imageList.Add(&bitmap, kImageMask);
        // The control does not take ownership of the list, so it is a member that lives as long as
        // the tree.
        SetImageList(&m_imageList, TVSIL_NORMAL);
    }
    m_bRightClicked = FALSE;
    HTREEITEM hTop = InsertItem(kTopItemText, kImageComputer, kImageComputer, TVI_ROOT, TVI_LAST);
    // The hives get their placeholder without a look into the registry; one without readable
    // sub-keys loses its button on the first expansion.
    for (const Hive& hive : kHives)
        InsertKeyItem(hive.name, hTop, TRUE);
    Expand(hTop, TVE_EXPAND);
    return 0;
}

// Walks up from the item and puts each text in front. For Run below Software the path grows from
// "Run" to "Software\Run" to "HKEY_CURRENT_USER\Software\Run" and stops before the top item, which
// has no parent.
CString registryxmlTree::GetItemKeyPath(HTREEITEM hItem)
{
    CString path;
    for (HTREEITEM h = hItem; h != NULL && GetParentItem(h) != NULL; h = GetParentItem(h)) {
        CString text = GetItemText(h);
        if (text.IsEmpty())
            continue;
        path = path.IsEmpty() ? text : text + "\\" + path;
    }
    return path;
}

// Only adds items, so a second call for the same item would list its sub-keys twice;
// OnItemExpanding prevents that through the placeholder.
void registryxmlTree::ExpandKey(HTREEITEM hItem, CString keyPath)
{
    if (hItem == NULL || GetParentItem(hItem) == NULL || keyPath.IsEmpty())
        return;
    // "HKEY_CURRENT_USER\Software\Run" has its first backslash at 17: the left part names the hive
    // and "Software\Run" is opened below it. A path without a backslash is the hive itself.
    int slash = keyPath.Find('\\');
    CString hiveName = slash < 0 ? keyPath : keyPath.Left(slash);
    CString subKey = slash < 0 ? CString() : keyPath.Mid(slash + 1);
    HKEY hHive = HiveKey(hiveName);
    if (hHive == NULL)
        return;
    HKEY hKey = NULL;
    if (subKey.IsEmpty())
        hKey = hHive;
    else if (::RegOpenKeyExA(hHive, subKey, 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return;
    char name[kMaxKeyName + 1];
    for (DWORD index = 0;; ++index) {
        // Set anew for each key, because the call replaces the buffer size with the length of the
        // name it returned.
        DWORD length = kMaxKeyName;
        // Any error ends the list, the usual one being that no more sub-keys are left.
        if (::RegEnumKeyExA(hKey, index, name, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        name[length] = '\0';
        InsertKeyItem(name, hItem, HasSubKeys(hKey, name));
    }
    // A predefined hive handle was not opened here and must stay open.
    if (hKey != hHive)
        ::RegCloseKey(hKey);
}

void registryxmlTree::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;  // the expansion always goes on
    const NMTREEVIEWA* pView = reinterpret_cast<const NMTREEVIEWA*>(pNMHDR);
    // Collapsing keeps the children, so expanding again needs no registry access.
    if (pView->action != TVE_EXPAND)
        return;
    HTREEITEM hItem = pView->itemNew.hItem;
    HTREEITEM hFirst = GetChildItem(hItem);
    if (hFirst == NULL || GetItemText(hFirst).CompareNoCase(kPlaceholderText) != 0)
        return;  // listed before
    // This also marks the key as listed: later expansions find no placeholder and keep the
    // children as they are.
    DeleteItem(hFirst);
    if (GetParentItem(hItem) == NULL)
        return;
    // Keeps the control from repainting for every inserted item. No return may come between here
    // and the matching SetRedraw(TRUE), or the tree stays frozen.
    SetRedraw(FALSE);
    ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
    ExpandKey(hItem, GetItemKeyPath(hItem));
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    SetRedraw(TRUE);
}

void registryxmlTree::OnSelChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}

void registryxmlTree::OnRClick(NMHDR*, LRESULT* pResult)
{
    // The notification carries no position, so the screen position of the last message is used and
    // converted for HitTest.
    CPoint pt(::GetMessagePos());
    ScreenToClient(&pt);
    HTREEITEM hItem = HitTest(pt);
    // A click on empty space leaves the item remembered before.
    if (hItem != NULL) {
        m_hRightClicked = hItem;
        m_bRightClicked = TRUE;
    }
    *pResult = 1;  // no menu
}

void registryxmlTree::ListValues(HKEY hKey, CPtrArray* pRecords)
{
    const CString defaultName = DefaultValueName();
    DWORD count = 0, maxName = 0, maxData = 0;
    if (::RegQueryInfoKeyA(hKey, NULL, NULL, NULL, NULL, NULL, NULL, &count, &maxName, &maxData, NULL, NULL) !=
        ERROR_SUCCESS)
        count = 0;
    // The reported name length excludes the terminating NUL, hence one more. The extra data byte
    // keeps the buffer from being empty when no value has data.
    std::vector<char> name(maxName + 1);
    std::vector<BYTE> data(maxData + 1);
    std::vector<CRegValueRecord*> records;
    for (DWORD index = 0; index < count; ++index) {
        // Both sizes are input and output, so they are set again for each value. A value that
        // cannot be read is left out.
        DWORD nameLength = maxName + 1;
        DWORD dataSize = maxData + 1;
        DWORD type = 0;
        if (::RegEnumValueA(hKey, index, name.data(), &nameLength, NULL, &type, data.data(), &dataSize) !=
            ERROR_SUCCESS)
            continue;
        // The value without a name is the key's default value. Its data is shown as plain text
        // whatever its type.
        if (nameLength > 0)
            records.push_back(new CRegValueRecord(CString(name.data(), (int)nameLength),
                                                  FormatValueData(type, data.data(), dataSize), type));
        else if (dataSize > 0)
            records.push_back(new CRegValueRecord(defaultName, TextOf(data.data(), dataSize), type));
        else
            records.push_back(new CRegValueRecord(defaultName, kValueNotSet, type));
    }
    // Neighbours change places until none is out of order; the default value
    // never moves back.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            if (records[i]->m_strName == defaultName)
                continue;
            // Only a strictly greater name moves, so names equal but for case stay in place and
            // the passes come to an end.
            if (records[i]->m_strName.CompareNoCase(records[i + 1]->m_strName) > 0) {
                std::swap(records[i], records[i + 1]);
                swapped = true;
            }
        }
    }
    bool hasDefault = false;
    for (CRegValueRecord* p : records)
        hasDefault = hasDefault || p->m_strName == defaultName;
    if (!hasDefault)
        records.insert(records.begin(), new CRegValueRecord(defaultName, kValueNotSet, REG_SZ));
    // The array stores bare pointers and deletes nothing; each record has to be deleted by whoever
    // receives the array.
    for (CRegValueRecord* p : records)
        pRecords->Add(p);
}

CString registryxmlTree::FormatValueData(DWORD type, const BYTE* data, DWORD size)
{
    // Without data each type yields an empty text.
    if (data == NULL)
        size = 0;
    CString text;
    switch (type) {
    case REG_BINARY:
    case REG_RESOURCE_LIST:
        return HexBytes(data, size);
    case REG_DWORD:
        // Data too short for its type is shown as raw bytes instead of being read past its end.
        if (size < 4)
            return HexBytes(data, size);
        // Stored lowest byte first: the bytes 2a 01 00 00 give "0x0000012a (298)". The decimal
        // part is signed, so four ff bytes show as -1.
        text.Format("0x%02x%02x%02x%02x (%d)", data[3], data[2], data[1], data[0],
                    (int)(DWORD)(data[0] | data[1] << 8 | data[2] << 16 | (DWORD)data[3] << 24));
        return text;
    case REG_DWORD_BIG_ENDIAN:
        if (size < 4)
            return HexBytes(data, size);
        text.Format("0x%02x%02x%02x%02x (%d)", data[0], data[1], data[2], data[3],
                    (int)(DWORD)((DWORD)data[0] << 24 | data[1] << 16 | data[2] << 8 | data[3]));
        return text;
    // The ANSI registry calls convert only the string types, so a link target arrives as wide
    // characters.
    case REG_LINK:
        return WideTextOf(data, size);
    case REG_MULTI_SZ:
        return MultiTextOf(data, size);
    case REG_QWORD:
        if (size < 8)
            return HexBytes(data, size);
        text = "0x";
        // From the highest byte down, as the lowest is stored first; 1 becomes
        // "0x0000000000000001".
        for (int i = 7; i >= 0; --i) {
            CString byte;
            byte.Format("%02x", data[i]);
            text += byte;
        }
        return text;
    // Strings and all types not named above. Variables in a REG_EXPAND_SZ text are shown
    // unexpanded.
    default:
        return TextOf(data, size);
    }
}

// Several types share a label, so the type cannot be told from it. An unlisted type gives an empty
// text.
CString registryxmlTree::GetTypeName(DWORD type)
{
    switch (type) {
    case REG_NONE:
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_LINK:
        return "REG_SZ";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
        return "REG_DWORD";
    case REG_MULTI_SZ:
        return "REG_MULTISZ";
    case REG_RESOURCE_LIST:
        return "REG_RESOURCE_LIST";
    case REG_QWORD:
        return "REG_QWORD";
    default:
        return CString();
    }
}

// Goes through UTF-16, as Windows has no direct conversion. The result is a CString holding UTF-8
// bytes and must not be treated as ANSI text again: in code page 1252 the single byte e9 becomes
// the two bytes c3 a9.
CString registryxmlTree::ToUtf8(CString text)
{
    if (text.IsEmpty())
        return text;
    int wideLength = ::MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), NULL, 0);
    if (wideLength <= 0)
        return text;
    std::vector<wchar_t> wide(wideLength);
    ::MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), wide.data(), wideLength);
    int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, NULL, 0, NULL, NULL);
    if (length <= 0)
        return text;
    std::vector<char> utf8(length);
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, utf8.data(), length, NULL, NULL);
    return CString(utf8.data(), length);
}
