/*
 * Defines the virtual destructor out of line; the members free themselves.
 */
#include "CPathSwitch.h"

CPathSwitch::~CPathSwitch() = default;
