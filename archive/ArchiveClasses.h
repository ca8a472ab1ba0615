#pragma once

// Makes sure every serialisable class of the archive library is linked and
// registered before a stored file is read.
void QxRegisterArchiveClasses();
