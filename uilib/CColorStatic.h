// A restyled label (CFontStyleStatic, bold by default) with its own text and
// background colours and optional blinking (CLabelColors). The font style is
// applied in the same handlers that start the blink timer.
#pragma once
#include "CColorLabel.h"
#include "CFontStyleStatic.h"

class CColorStatic : public CColorLabel<CFontStyleStatic>
{
};
