// Serialisable classes of this library register themselves through static
// objects; a static library drops object files nothing refers to, so the
// programs call QxRegisterArchiveClasses to pull them in.
#include "ArchiveClasses.h"

void QxRegisterArchiveClasses()
{
}
