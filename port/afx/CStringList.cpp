/*
 * Supplies the run-time class data that lets CStringList be created and serialized by class.
 */
#include "afx.h"

IMPLEMENT_SERIAL(CStringList, CObject, 0)
