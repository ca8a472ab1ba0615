// Move-only owner of a Win32 handle; the traits give the "no handle" value
// and the call that closes it.
#pragma once
#include <windows.h>

// Holds at most one handle and closes it on destruction, on Close and before taking another.
// Traits::Invalid() is the empty state, so the traits must match the API that made the handle.
template <typename Traits>
class CScopedHandle
{
public:
    typedef typename Traits::Type Type;

    CScopedHandle() : m_h(Traits::Invalid()) {}
    explicit CScopedHandle(Type h) : m_h(h) {}
    ~CScopedHandle() { Close(); }
    CScopedHandle(const CScopedHandle&) = delete;
    CScopedHandle& operator=(const CScopedHandle&) = delete;
    // Detach leaves the source empty, so its destructor cannot close the handle a second time.
    CScopedHandle(CScopedHandle&& o) noexcept : m_h(o.Detach()) {}
    CScopedHandle& operator=(CScopedHandle&& o) noexcept
    {
        if (this != &o)
            Attach(o.Detach());
        return *this;
    }

    Type Get() const { return m_h; }
    bool IsValid() const { return m_h != Traits::Invalid(); }
    // Closes the old handle first, then takes ownership of h; h must not be the handle already
    // held, which would be stored after being closed.
    void Attach(Type h)
    {
        Close();
        m_h = h;
    }
    // The caller must close the returned handle from here on.
    Type Detach()
    {
        Type h = m_h;
        m_h = Traits::Invalid();
        return h;
    }
    void Close()
    {
        if (IsValid())
            Traits::Close(m_h);
        // Emptied after closing, so a repeated Close or the destructor does nothing more.
        m_h = Traits::Invalid();
    }

private:
    Type m_h;
};

// CreateFile reports failure as INVALID_HANDLE_VALUE, so NULL would count as a valid handle here.
struct FileHandleTraits
{
    typedef HANDLE Type;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};

// Search handles share that failure value but need FindClose instead of CloseHandle.
struct FindHandleTraits
{
    typedef HANDLE Type;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::FindClose(h); }
};

struct ModuleHandleTraits
{
    typedef HMODULE Type;
    static HMODULE Invalid() { return NULL; }
    static void Close(HMODULE h) { ::FreeLibrary(h); }
};

// Processes, threads, events: NULL when there is none.
struct KernelHandleTraits
{
    typedef HANDLE Type;
    static HANDLE Invalid() { return NULL; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};

struct ServiceHandleTraits
{
    typedef SC_HANDLE Type;
    static SC_HANDLE Invalid() { return NULL; }
    static void Close(SC_HANDLE h) { ::CloseServiceHandle(h); }
};

typedef CScopedHandle<FileHandleTraits> CScopedFile;
typedef CScopedHandle<KernelHandleTraits> CScopedKernelHandle;
typedef CScopedHandle<ServiceHandleTraits> CScopedService;
typedef CScopedHandle<FindHandleTraits> CScopedFind;
typedef CScopedHandle<ModuleHandleTraits> CScopedModule;
