// The archive's disk-change callback: every request goes on except -5.
#pragma once
#include "CZipSpanCallback.h"

class CDiskChangeCallback : public CZipSpanCallback
{
public:
    bool Callback(int iCode) override { return iCode != kStop; }

private:
    static const int kStop = -5;
};
