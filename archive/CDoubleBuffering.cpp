/*
 * Reads a stream through a caller's buffer split into two halves that are refilled in turn.
 * GetData drains one half, switches to the other and refills it, so a request may span both.
 */
#include "CDoubleBuffering.h"

#include <stdexcept>
#include <string.h>

CDoubleBuffering::CDoubleBuffering(std::istream& in, char* buffer, int size, int unit)
    : m_in(in), m_iBufSize(size), m_iHalfSize(size / 2), m_iDataLen(unit), m_pcBuffer(buffer), m_aiFilled{0, 0},
      m_iCurrent(0), m_iPos(0), m_bEOD(false)
{
    if (size % 2 != 0)
        throw std::runtime_error("CDoubleBuffering: m_iSize should be Even Number!");
    if (!in.good())
        throw std::runtime_error("CDoubleBuffering: Referenced File not Opened or in Bad State!");
    if (buffer == NULL || unit <= 0 || unit > m_iHalfSize)
        throw std::runtime_error("CDoubleBuffering: Illegal Construction Data!");
    // Loads the first half at once, so GetData starts with data or with a known end.
    Fill(0);
}

void CDoubleBuffering::Fill(int half)
{
    // Zeroed before the end check: an empty half is how GetData recognises that the stream is
    // exhausted.
    m_aiFilled[half] = 0;
    if (m_bEOD)
        return;
    m_in.read(m_pcBuffer + half * m_iHalfSize, m_iHalfSize);
    m_aiFilled[half] = static_cast<int>(m_in.gcount());
    if (m_aiFilled[half] < m_iHalfSize)
        m_bEOD = true;
}

// Returns fewer bytes than asked at the end of the stream, then 0. With halves of 4 and requests
// of 3, the second call takes 1 byte from the first half and 2 from the second.
int CDoubleBuffering::GetData(char* out, int length)
{
    if (length == -1)
        length = m_iDataLen;
    if (length <= 0 || length > m_iHalfSize)
        throw std::runtime_error("CDoubleBuffering::GetData(): Illegal iDataLen!");
    int copied = 0;
    while (copied < length) {
        if (m_iPos == m_aiFilled[m_iCurrent]) {
            if (m_aiFilled[m_iCurrent] == 0)
                break;
            m_iCurrent ^= 1;
            m_iPos = 0;
            Fill(m_iCurrent);
            continue;
        }
        int n = m_aiFilled[m_iCurrent] - m_iPos;
        if (n > length - copied)
            n = length - copied;
        memcpy(out + copied, m_pcBuffer + m_iCurrent * m_iHalfSize + m_iPos, n);
        m_iPos += n;
        copied += n;
    }
    return copied;
}
