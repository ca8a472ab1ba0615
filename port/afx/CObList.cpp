/*
 * Makes CObList serializable with schema 0; CPtrList gets run-time type information only.
 */
#include "afx.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
