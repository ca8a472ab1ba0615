// A caption panel whose band is a bitmap resource: tiled, drawn once, or drawn
// once and extended by repeating a strip of it. A flat band with a highlight
// outline while Windows runs in high contrast.
#pragma once
#include "CCaptionPanel.h"
#include "CPanelGradient.h"

class CBitmapBandPanel : public CCaptionPanel, public CPanelGradient
{
public:
    CBitmapBandPanel();
    ~CBitmapBandPanel() override;

    // A bitmapId of 0 only frees the bitmap; a sourceHeight of 0 takes the
    // bitmap's own height at the first draw.
    void SetBitmap(UINT bitmapId, BOOL tile, BOOL extend, int sourceX, int sourceY, int sourceWidth,
                   int sourceHeight);
    void DrawBody() override;

    UINT m_nBitmapId;
    CBitmap m_bmpBand;
    BOOL m_bTile;
    BOOL m_bExtend;
    int m_nSourceX;
    int m_nSourceY;
    int m_nSourceWidth;
    int m_nSourceHeight;

private:
    void DrawBandBitmap(const CRect& rc);
};
