/*
 * Supplies the run-time class data that lets CStringArray be created and serialized by class.
 */
#include "afx.h"

IMPLEMENT_SERIAL(CStringArray, CObject, 0)
