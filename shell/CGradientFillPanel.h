// A caption panel without a frame: a left-to-right gradient over the whole
// rectangle and a line in the frame colour along its bottom edge, in every
// colour mode.
#pragma once
#include "CCaptionPanel.h"
#include "CPanelGradient.h"

class CGradientFillPanel : public CCaptionPanel, public CPanelGradient
{
public:
    void DrawBody() override;
};
