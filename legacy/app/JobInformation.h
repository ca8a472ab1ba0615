// The [Main] section of the open backup's "maindata.ini": the copy in the
// work folder in zip mode, the member on the disc in CD mode.
#pragma once
#include <afx.h>

namespace extractor {

struct JobInformation
{
    CString name;
    CString date;
    CString time;
    CString description;
};

// FALSE when the file cannot be found or read; the fields stay empty then.
BOOL ReadJobInformation(JobInformation& info);

}  // namespace extractor
