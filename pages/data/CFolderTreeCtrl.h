// The My Folders page's shell tree: while a folder fills, a small bar beside
// the "Loading..." item shows how far it got. The bar is drawn from the lazy
// tree's loading thread, because the window's own thread is busy filling.
#pragma once
#include "CShellTreeCtrl.h"

class CFolderTreeCtrl : public CShellTreeCtrl
{
public:
    enum
    {
        kFrameWidth = 56,
        kFrameHeight = 16,
        kFrameGap = 3,
        kFillInset = 3,
        kFillWidth = 50,  // the frame's inside
    };

    CFolderTreeCtrl();
    ~CFolderTreeCtrl() override;

    // Pixels of the fill for done of total steps; without a known total the
    // bar creeps towards the full width without ever reaching it.
    static int LoadingBarWidth(int nTotal, int nDone);

    void OnLoadStart(HTREEITEM hPlaceholder) override;
    void OnLoadProgress(BOOL bFromStartEvent, int nTotal, int nDone) override;
    void OnLoadEnd() override;

    CRect GetBarFrame() const { return m_rcFrame; }
    CRect GetBarFill() const { return m_rcFill; }

private:
    void DeleteBrushes();

    CRect m_rcFrame;
    CRect m_rcFill;
    HBRUSH m_hFrameBrush;
    HBRUSH m_hFillBrush;
};
