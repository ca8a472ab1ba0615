#pragma once
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>
#include "afx.h"
