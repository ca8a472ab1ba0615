/*
 * Reads the backup's name, description, date and time from its "maindata.ini", found according to
 * the open backup's mode.
 */
#include "JobInformation.h"

#include "CIniFile.h"
#include "CProjectDataManager.h"

namespace extractor {

BOOL ReadJobInformation(JobInformation& info)
{
    // Clears values from an earlier call, so a failure leaves no old text behind.
    info = JobInformation();
    const CString path = theProjectManager.m_bCDMode ? theProjectManager.GetMemberFile("maindata.ini", "", TRUE)
                                                     : theProjectManager.GetWorkFolder() + "\\maindata.ini";
    // Only the CD lookup can give an empty path; in the other mode a missing file shows up in
    // ReadFile.
    if (path.IsEmpty())
        return FALSE;
    CIniFile ini;
    ini.SetPath(path);
    if (!ini.ReadFile())
        return FALSE;
    info.name = ini.GetValue("Main", "ProjectName");
    info.description = ini.GetValue("Main", "ProjectDescription");
    info.date = ini.GetValue("Main", "ProjectDate");
    info.time = ini.GetValue("Main", "ProjectTime");
    return TRUE;
}

}  // namespace extractor
