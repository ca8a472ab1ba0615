/*
 * Collects log text in memory and writes it to the file when the buffer would fill up, on Flush,
 * or when the buffer size changes. Write copies short text behind what is already held; text that
 * does not fit makes it flush first and then go to the file directly. Nothing here locks, so calls
 * from several threads need their own ordering.
 */
#include "CLogFileSink.h"

#include "CGlobals.h"

CLogFileSink::CLogFileSink(const std::string& path, int bufferSize)
    : m_hFile(INVALID_HANDLE_VALUE), m_nBufferSize(0), m_pBuffer(NULL), m_nUsed(0), m_bEnabled(FALSE)
{
    // 9x refuses SYNCHRONIZE on files.
    DWORD access = GENERIC_WRITE | (theGlobals.m_bWin9x ? 0 : SYNCHRONIZE);
    m_hFile = ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, NULL);
    // The destructor does not run after a throw here, but nothing is held yet.
    if (m_hFile == INVALID_HANDLE_VALUE)
        throw std::string("Error Opening file");
    // Size 0 means unbuffered: no length is below 0, so each Write goes straight to the file.
    m_nBufferSize = bufferSize > 0 ? bufferSize : 0;
    m_pBuffer = new char[m_nBufferSize > 0 ? m_nBufferSize : 1];
    m_bEnabled = TRUE;
}

CLogFileSink::~CLogFileSink()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
    delete[] m_pBuffer;
}

int CLogFileSink::Flush()
{
    if (m_nUsed > 0) {
        DWORD written = 0;
        ::WriteFile(m_hFile, m_pBuffer, static_cast<DWORD>(m_nUsed), &written, NULL);
    }
    ::FlushFileBuffers(m_hFile);
    m_nUsed = 0;
    return 0;
}

int CLogFileSink::Write(const std::string& text)
{
    if (!m_bEnabled)
        return 0;
    size_t length = text.size();
    // The total must stay below the size: with a buffer of 100 and 60 used, 39 bytes are kept but
    // 40 go out.
    if (length < static_cast<size_t>(m_nBufferSize) &&
        static_cast<size_t>(m_nUsed) + length < static_cast<size_t>(m_nBufferSize)) {
        memcpy(m_pBuffer + m_nUsed, text.data(), length);
        m_nUsed += static_cast<int>(length);
        return 0;
    }
    // What is buffered goes out first so the file keeps the order of the calls.
    Flush();
    DWORD written = 0;
    return ::WriteFile(m_hFile, text.data(), static_cast<DWORD>(length), &written, NULL);
}

int CLogFileSink::SetBufferSize(int size)
{
    // Must come before the buffer is replaced, or the text held in it would be lost.
    Flush();
    if (size != m_nBufferSize) {
        delete[] m_pBuffer;
        m_nBufferSize = size > 0 ? size : 0;
        m_pBuffer = new char[m_nBufferSize > 0 ? m_nBufferSize : 1];
    }
    return 0;
}
