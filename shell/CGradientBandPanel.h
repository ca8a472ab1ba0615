// A caption panel whose band is a left-to-right gradient; a flat band with a
// highlight outline while Windows runs in high contrast.
#pragma once
#include "CCaptionPanel.h"
#include "CPanelGradient.h"

class CGradientBandPanel : public CCaptionPanel, public CPanelGradient
{
public:
    void DrawBody() override;
};
