#pragma once
#include <istream>

// Reads a stream through a caller's buffer split into two halves: while one
// half is handed out, the other is refilled from the stream.
class CDoubleBuffering
{
public:
    CDoubleBuffering(std::istream& in, char* buffer, int size, int unit);
    CDoubleBuffering(const CDoubleBuffering&) = delete;
    CDoubleBuffering& operator=(const CDoubleBuffering&) = delete;

    // Copies the next `length` bytes (-1: the read unit); fewer at the end of
    // the data, 0 when nothing is left.
    int GetData(char* out, int length = -1);

private:
    void Fill(int half);

    std::istream& m_in;
    int m_iBufSize;
    int m_iHalfSize;
    int m_iDataLen;  // the read unit
    char* m_pcBuffer;
    int m_aiFilled[2];
    int m_iCurrent;
    int m_iPos;
    bool m_bEOD;
};
