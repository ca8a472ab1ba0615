// A label with its own text and background colours and optional blinking
// (CLabelColors), in the font its dialog gives it.
#pragma once
#include "CColorLabel.h"

class CBlinkColorStatic : public CColorLabel<CStatic>
{
};
