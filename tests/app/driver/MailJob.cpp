// mailjob <job name> <output folder> <source folder> <server port> <recipients> <auth type> <user> <password>
// Prepares what a scheduled run of a mailing job finds: the mail settings
// (the password stored protected, as the program stores it) and a saved job
// with the report option on that backs up the source folder.
#include <afxwin.h>

#include <stdio.h>
#include <stdlib.h>

#include "CBackupManager.h"
#include "CGlobals.h"
#include "DriverJob.h"

int main(int argc, char** argv)
{
    if (argc < 9) {
        fprintf(stderr, "usage: mailjob <job> <output> <source> <port> <to> <auth type> <user> <password>\n");
        return 2;
    }
    ::CoInitialize(NULL);
    CMRegistryData& settings = theGlobals.m_Registry;
    settings.LoadMainRegistry();
    settings.SMTPEnable = 1;
    settings.SMTPServer = "127.0.0.1";
    settings.SMTPPort = atoi(argv[4]);
    settings.SMTPFrom = "Nightly Robot <robot@example.org>";
    settings.SMTPTo = argv[5];
    settings.SMTPSubject = "Backup report";
    settings.SMTPAttach = 1;
    settings.SmtpAuthType = atoi(argv[6]);
    settings.SmtpAuthName = argv[7];
    settings.SmtpAuthPass = argv[8];
    settings.SaveRegistry();

    DriverJob saved(argv[1], argv[2]);
    CProjectDataManager& job = saved.job;
    job.m_bMailReport = TRUE;
    job.m_nReportCondition = 0;
    if (!job.SaveJob()) {
        fprintf(stderr, "the job was not saved\n");
        return 1;
    }
    // The My Folders selection: the source folder ticked.
    if (!saved.SelectFolder(argv[3])) {
        fprintf(stderr, "the selection was not saved\n");
        return 1;
    }
    return 0;
}
