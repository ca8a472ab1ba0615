// Stand-in for the DVD writer control (README.md): an in-process COM server
// whose IDispatch answers the drive queries from a configuration file.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>
#include <shlwapi.h>

#include <string>
#include <vector>

namespace {

// {D74B49A9-A604-431C-B948-B35C164DFDE0}
const CLSID kControlClsid = {0xD74B49A9, 0xA604, 0x431C, {0xB9, 0x48, 0xB3, 0x5C, 0x16, 0x4D, 0xFD, 0xE0}};
const char kClsidKey[] = "CLSID\\{D74B49A9-A604-431C-B948-B35C164DFDE0}";

// Callers must use these numbers directly, because GetIDsOfNames refuses every name and there is
// no type information to look them up in.
enum DispId {
    kDriveCount = 23,
    kDriveLetter = 24,
    kSelectDrive = 27,
    kDriveType = 30,
    kStart = 66,
};

HMODULE g_hModule = NULL;
LONG g_nObjects = 0;
LONG g_nLocks = 0;

struct Drive
{
    std::string letter;
    long type;
};

// An environment variable names the file if it is set and fits. GetEnvironmentVariableA returns 0
// when it finds nothing and the needed size when the buffer is too small, so both cases fall
// through to the default.
std::string ConfigPath()
{
    char path[MAX_PATH] = "";
    DWORD n = GetEnvironmentVariableA("QX_DVDWRITER_CONFIG", path, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        return path;
    // Passing the module's own handle gives the folder of this DLL; NULL would give that of the
    // host program.
    GetModuleFileNameA(g_hModule, path, MAX_PATH);
    PathRemoveFileSpecA(path);
    return std::string(path) + "\\DVDRProX.ini";
}

std::string ReadText(const std::string& file, const std::string& section, const char* key, const char* fallback)
{
    // A value longer than 511 characters is cut to fit; a missing key yields the fallback.
    char value[512] = "";
    GetPrivateProfileStringA(section.c_str(), key, fallback, value, sizeof(value), file.c_str());
    return value;
}

// Answers calls from a drive list that is read on first need and kept until the start call reads
// it again. Selecting a drive stores its index, which the later type query uses, so the order of
// calls matters.
class Control : public IDispatch
{
public:
    // The count starts at 1 for the creator, who must release that reference. The global count
    // keeps the DLL loaded while the object lives.
    Control() : m_refs(1), m_loaded(false), m_selected(-1) { InterlockedIncrement(&g_nObjects); }
    virtual ~Control() { InterlockedDecrement(&g_nObjects); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local because m_refs is gone once the object has deleted
        // itself.
        LONG left = InterlockedDecrement(&m_refs);
        if (left == 0)
            delete this;
        return left;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        if (pctinfo)
            *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT* argErr) override;

private:
    void Load();
    // Argument 0 of the call as a long.
    HRESULT LongArgument(DISPPARAMS* params, UINT* argErr, long* value);

    LONG m_refs;
    bool m_loaded;
    bool m_ready = false;
    std::vector<Drive> m_drives;
    long m_selected;
};

// Splits the comma-separated drive list and reads one section per name. "D,,E" gives D index 0 and
// E index 1, since the empty piece between the commas is skipped.
void Control::Load()
{
    const std::string file = ConfigPath();
    m_ready = GetPrivateProfileIntA("Control", "Ready", 1, file.c_str()) != 0;
    m_drives.clear();
    std::string names = ReadText(file, "Control", "Drives", "");
    size_t start = 0;
    // The test admits start equal to the size, as after a trailing comma or with an empty list;
    // substr then returns an empty name and the loop ends at the break.
    while (start <= names.size()) {
        size_t comma = names.find(',', start);
        std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!name.empty()) {
            const std::string section = "Drive " + name;
            Drive drive;
            // A section without a Letter key uses the drive's name from the list as its letter.
            drive.letter = ReadText(file, section, "Letter", name.c_str());
            drive.type = GetPrivateProfileIntA(section.c_str(), "Type", 0, file.c_str());
            m_drives.push_back(drive);
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // An old index could point past the end of the new list, so each load drops the selection.
    m_selected = -1;
    m_loaded = true;
}

HRESULT Control::LongArgument(DISPPARAMS* params, UINT* argErr, long* value)
{
    if (params == NULL || params->cArgs != 1)
        return DISP_E_BADPARAMCOUNT;
    VARIANT converted;
    VariantInit(&converted);
    // Converting into a separate variant leaves the caller's argument untouched and accepts other
    // types that convert, so the string "2" becomes 2. A VT_I4 result owns nothing that needs
    // clearing.
    HRESULT hr = VariantChangeType(&converted, &params->rgvarg[0], 0, VT_I4);
    if (FAILED(hr)) {
        if (argErr)
            *argErr = 0;
        return DISP_E_TYPEMISMATCH;
    }
    *value = converted.lVal;
    return S_OK;
}

HRESULT Control::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT* argErr)
{
    // Unknown ids are refused here, so the switch below needs no default case and always fills the
    // answer.
    if (id != kStart && id != kDriveCount && id != kDriveLetter && id != kSelectDrive && id != kDriveType)
        return DISP_E_MEMBERNOTFOUND;
    if (!(flags & DISPATCH_METHOD))
        return DISP_E_MEMBERNOTFOUND;
    VARIANT answer;
    VariantInit(&answer);
    long index = 0;
    HRESULT hr;
    switch (id) {
    case kStart:
        // One argument is required, but its value is not read.
        if (params == NULL || params->cArgs != 1)
            return DISP_E_BADPARAMCOUNT;
        // Unlike the other calls, this one loads even when a list is present, so changes to the
        // file take effect and the selection is lost.
        Load();
        answer.vt = VT_BOOL;
        answer.boolVal = m_ready ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case kDriveCount:
        if (!m_loaded)
            Load();
        answer.vt = VT_I4;
        answer.lVal = m_ready ? (long)m_drives.size() : 0;
        break;
    case kDriveLetter:
        // The argument is checked first, so a malformed call fails before the configuration is
        // read.
        if (FAILED(hr = LongArgument(params, argErr, &index)))
            return hr;
        if (!m_loaded)
            Load();
        answer.vt = VT_BSTR;
        if (index >= 0 && index < (long)m_drives.size()) {
            std::wstring wide(m_drives[index].letter.begin(), m_drives[index].letter.end());
            answer.bstrVal = SysAllocString(wide.c_str());
        } else {
            answer.bstrVal = SysAllocString(L"");
        }
        break;
    case kSelectDrive:
        if (FAILED(hr = LongArgument(params, argErr, &index)))
            return hr;
        if (!m_loaded)
            Load();
        answer.vt = VT_BOOL;
        // With two drives, 0 and 1 can be selected; 2 answers false and leaves the earlier
        // selection in place.
        if (m_ready && index >= 0 && index < (long)m_drives.size()) {
            m_selected = index;
            answer.boolVal = VARIANT_TRUE;
        } else {
            answer.boolVal = VARIANT_FALSE;
        }
        break;
    case kDriveType:
        answer.vt = VT_I4;
        // No load or upper bound check is needed: m_selected leaves -1 only after a range check
        // against the current list, and a reload resets it.
        answer.lVal = m_selected >= 0 ? m_drives[m_selected].type : 0;
        break;
    }
    // The plain copy hands any string in the answer over to the caller, who must clear it. When no
    // result is wanted, the string is freed here.
    if (result)
        *result = answer;
    else
        VariantClear(&answer);
    return S_OK;
}

class Factory : public IClassFactory
{
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = NULL;
        return E_NOINTERFACE;
    }
    // The factory is static: its count only keeps the server loaded.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (ppv == NULL)
            return E_POINTER;
        *ppv = NULL;
        if (outer != NULL)
            return CLASS_E_NOAGGREGATION;
        Control* control = new (std::nothrow) Control;
        if (control == NULL)
            return E_OUTOFMEMORY;
        // On success the count goes from 1 to 2 and the release brings it back to 1, owned by the
        // caller. If the interface is refused, the release takes it to 0 and deletes the object.
        HRESULT hr = control->QueryInterface(riid, ppv);
        control->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        if (lock)
            InterlockedIncrement(&g_nLocks);
        else
            InterlockedDecrement(&g_nLocks);
        return S_OK;
    }
};

Factory g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_hModule = hInstance;
        DisableThreadLibraryCalls(hInstance);
    }
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (ppv == NULL)
        return E_POINTER;
    *ppv = NULL;
    if (!IsEqualCLSID(clsid, kControlClsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" HRESULT WINAPI DllCanUnloadNow()
{
    // Unloading is allowed only when no control is alive and no LockServer lock is held.
    return g_nObjects == 0 && g_nLocks == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT WINAPI DllRegisterServer()
{
    char path[MAX_PATH] = "";
    DWORD n = GetModuleFileNameA(g_hModule, path, MAX_PATH);
    // A return of MAX_PATH means the path was cut, and a cut path must not be registered.
    if (n == 0 || n >= MAX_PATH)
        return SELFREG_E_CLASS;
    const std::string server = std::string(kClsidKey) + "\\InprocServer32";
    HKEY hKey = NULL;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, server.c_str(), 0, NULL, 0, KEY_WRITE, NULL, &hKey, NULL) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    // The size of a REG_SZ value includes the terminating null, hence the extra 1;
    // sizeof(kApartment) below already counts it.
    LONG rc = RegSetValueExA(hKey, NULL, 0, REG_SZ, (const BYTE*)path, (DWORD)lstrlenA(path) + 1);
    // Apartment threading makes COM deliver calls on the thread that created the object, so the
    // control's members are used without a lock.
    static const char kApartment[] = "Apartment";
    if (rc == ERROR_SUCCESS)
        rc = RegSetValueExA(hKey, "ThreadingModel", 0, REG_SZ, (const BYTE*)kApartment, sizeof(kApartment));
    RegCloseKey(hKey);
    return rc == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT WINAPI DllUnregisterServer()
{
    // SHDeleteKeyA also removes the InprocServer32 subkey. A key that is already gone counts as
    // success, so unregistering twice works.
    LONG rc = SHDeleteKeyA(HKEY_CLASSES_ROOT, kClsidKey);
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
