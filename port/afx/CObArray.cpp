/*
 * Makes CObArray serializable with schema 0; CPtrArray gets run-time type information only.
 */
#include "afx.h"

IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
