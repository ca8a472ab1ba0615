/*
 * Exercises the plain-text and HTML reports of a backup run, the engine calls that feed them, the
 * numbered error texts and the event sounds. The first tests use report objects built in place and
 * need no engine state. The EngineReport tests drive the global theBackupManager, which records a
 * line twice: raw in m_arrRunReport, and escaped in m_HtmlReport in front of the current insert
 * tag. As the engine and its settings outlive a test, TearDown clears several job fields, and the
 * sound test puts back its settings and the outside-actions hook itself.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CBackupManager.h"
#include "CDateTimeFormat.h"
#include "CKException.h"
#include "COutsideActions.h"
#include "EngineTestFixture.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

const char kTag[] = "<!--$Tag$-->";

TEST(ReportText, LinesEndInCrLfAndNullLinesAreDropped)
{
    CReportText report;
    report.AddLine("one");
    report.AddLine(NULL);
    report.AddFormat("%s-%d", "two", 2);
    // Unlike NULL, an empty string is a line of its own, so the expected text ends in two CRLF
    // pairs.
    report.AddLine("");
    EXPECT_STREQ("one\r\ntwo-2\r\n\r\n", report.GetText());
}

TEST(ReportText, FormattedLinesAreCutAt2000Characters)
{
    CReportText report;
    // 2500 characters go in and 2000 come out. The CRLF is added after the cut and does not count
    // towards the limit, so the report holds 2002 characters.
    std::string longText(2500, 'x');
    report.AddFormat("%s", longText.c_str());
    std::string want(2000, 'x');
    want.append("\r\n");
    EXPECT_STREQ(want.c_str(), report.GetText());
}

TEST(ReportText, ExceptionsBecomeTheirMessage)
{
    CReportText report;
    // NULL is accepted: it adds nothing and is reported by the return value.
    EXPECT_FALSE(report.AddException(NULL));
    CFileException e(CFileException::fileNotFound, -1, "C:\\missing.txt");
    // The wording comes from MFC and the system, so the test asks the exception itself instead of
    // spelling out a text.
    char message[512] = "";
    e.GetErrorMessage(message, sizeof(message));
    // With an empty message the comparison below would prove nothing about the text, so the test
    // stops here.
    ASSERT_NE('\0', message[0]);
    EXPECT_TRUE(report.AddException(&e));
    EXPECT_STREQ(CString(message) + "\r\n", report.GetText());
}

TEST(HtmlReport, LinesGoBeforeTheFirstTagInOrder)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* tag;
        const char* want;
    };
    // Each line goes in front of the tag and the tag stays, which is why a later line follows an
    // earlier one: "a" gives "a<br>" plus the tag, then "b" gives "a<br>b<br>" plus the tag.
    // Without a tag in the page, or with an empty one set, the page is left as it was.
    const Case kCases[] = {
        {"in order before the tag", "<p><!--$Tag$--></p>", kTag, "<p>a<br>b<br><!--$Tag$--></p>"},
        {"first of two tags", "<!--$Tag$-->|<!--$Tag$-->", kTag, "a<br>b<br><!--$Tag$-->|<!--$Tag$-->"},
        {"tag missing", "<p></p>", kTag, "<p></p>"},
        {"no tag set", "<p><!--$Tag$--></p>", "", "<p><!--$Tag$--></p>"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CHtmlReport report;
        // The page text is set directly, so no template file is needed.
        report.m_csText = c.text;
        report.SetInsertTag(c.tag);
        report.AddLine("a");
        // NULL must not leave even a "<br>" between the two real lines.
        report.AddLine(NULL);
        report.AddLine("b");
        EXPECT_STREQ(c.want, report.GetText());
    }
}

TEST(HtmlReport, BoldAndLinkEscapeTheirText)
{
    CHtmlReport report;
    report.m_csText = kTag;
    report.AddBold("x");  // no tag yet: dropped
    report.SetInsertTag(kTag);
    // Only the text and the address are escaped, not the markup that the report puts around them.
    // The ampersand inside the href becomes "&amp;" too.
    report.AddBold("a<b");
    report.AddLink("Tom & \"Jerry\"", "http://h/?a=1&b=2");
    EXPECT_STREQ("<b>a&lt;b</b><br>"
                 "<a href=\"http://h/?a=1&amp;b=2\" target=\"_blank\">Tom &amp; &quot;Jerry&quot;</a><br>" +
                     CString(kTag),
                 report.GetText());
}

// Base for the tests that go through the global engine. It cleans up the job after each of them
// and can cut one section out of a finished page.
class EngineReport : public EngineTestFixture
{
protected:
    void TearDown() override
    {
        // The job belongs to the global engine, so a name, password or media type left here would
        // still be set in the next test. The base class is torn down last.
        CProjectDataManager& job = theBackupManager.m_ProjectDataManager;
        job.m_csJobName.Empty();
        job.m_csDescription.Empty();
        job.m_csPassword.Empty();
        job.m_nMediaType = CProjectData::MEDIA_LOCALLAN;
        job.m_ullLastFreeSize = 0;
        EngineTestFixture::TearDown();
    }

    // The lines of one section, without their "<br>".
    static std::vector<std::string> Section(const CString& html, const char* tag, const char* end)
    {
        // Both marks must be present, with the end mark behind the tag. If either is missing the
        // result is an empty list, which the callers notice by its size or content.
        std::string text = html.GetString();
        size_t from = text.find(tag);
        size_t to = text.find(end, from);
        std::vector<std::string> lines;
        if (from == std::string::npos || to == std::string::npos)
            return lines;
        // The lines begin below the template line that holds the tag, so the template needs a line
        // break between the two marks.
        from = text.find('\n', from) + 1;
        std::string body = text.substr(from, to - from);
        // Each round takes the text up to the next "<br>" and erases it together with the four
        // characters of the break. "a<br>b<br>" gives "a" and "b"; whatever follows the last break
        // is ignored.
        for (size_t at; (at = body.find("<br>")) != std::string::npos; body.erase(0, at + 4))
            lines.push_back(body.substr(0, at));
        return lines;
    }
};

TEST_F(EngineReport, BackupReportHeaderHoldsTheJobAndNoPassword)
{
    struct Case
    {
        const char* name;
        int media;
        ULONGLONG freeSize;
        bool freeLine;
        const char* freeText;  // NULL: the size as FormatSize renders it
    };
    // The free size has three outcomes: a known size is formatted, 0 is shown as "Unavailable",
    // and for tape the line is left out although a size of 5000 is set.
    const Case kCases[] = {
        {"local folder with a known free size", CProjectData::MEDIA_LOCALLAN, 3 * 1024 * 1024, true, NULL},
        {"free size unknown", CProjectData::MEDIA_REMOVABLE, 0, true, "Unavailable"},
        {"tape has no free size", CProjectData::MEDIA_TAPE, 5000, false, NULL},
    };
    CBackupManager& engine = theBackupManager;
    CProjectDataManager& job = engine.m_ProjectDataManager;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The number of lines is checked exactly below, so those of the previous case have to go
        // first.
        engine.m_arrRunReport.RemoveAll();
        job.m_csJobName = "Daily <main> & \"more\"";
        job.m_csDescription = "Photos > 2004";
        job.m_csPassword = "Secr3t-Pass!";
        job.m_tCreationTime = CTime(2005, 3, 4, 10, 20, 30);
        job.m_tJobTime = CTime(2006, 7, 8, 22, 5, 0);
        job.m_nMediaType = c.media;
        // Tying this to the tape case makes the table cover both the "Enabled" and the "Disabled"
        // text of the rollback line.
        job.m_bNewArchiveEachRun = c.media == CProjectData::MEDIA_TAPE;
        job.m_ullLastFreeSize = c.freeSize;

        // Writes the header from the job fields, so they must all be set before. Lines logged
        // afterwards land in the status section until another insert tag is chosen.
        ASSERT_EQ(0, engine.Backup_CreateLog());
        engine.AddLogText("Adding C:\\a&b\\<x>.txt", 0);
        engine.AddLogText("Failed", 1);
        // The test after the backup writes below a heading of its own.
        engine.m_HtmlReport.SetInsertTag("<!--$BackupVer$-->");
        engine.AddLogText("Data verification completed successfully", 0);

        // Ten lines in the order of the header, with an eleventh for the free size where the case
        // has one. The three logged lines follow, so the plain array holds 14 lines, or 13 for
        // tape. Dates and type texts are taken from the engine's own functions, so the test checks
        // their place and label, not their format.
        std::vector<std::string> want = {
            "Job Name: " + std::string(job.m_csJobName),
            "Job Created Date: " + std::string(theDateTimeFormat.FormatDateTime(job.m_tCreationTime)),
            "Job Modified Date: " + std::string(theDateTimeFormat.FormatDateTime(job.m_tJobTime)),
            "Job Description: Photos > 2004",
            "Job Output File: " + std::string(job.BuildJobOutputFilePath()),
            "Backup Type: " + std::string(job.GetBackupTypeText()),
            "Compression Type: " + std::string(job.GetCompressionText()),
            "Media Type: " + std::string(job.GetMediaTypeText()),
            "Security Type: " + std::string(job.GetSecurityText()),
            std::string("Rollback: ") + (job.m_bNewArchiveEachRun ? "Enabled" : "Disabled"),
        };
        if (c.freeLine)
            want.push_back("Media free size: " +
                           std::string(c.freeText ? CString(c.freeText)
                                                  : theGlobals.FormatSize(static_cast<__int64>(c.freeSize))));
        // The plain lines, as the mail and the tests read them.
        ASSERT_EQ(static_cast<INT_PTR>(want.size() + 3), engine.m_arrRunReport.GetSize());
        // The plain lines stay unescaped: "<main>" is expected here exactly as it was typed.
        for (size_t i = 0; i < want.size(); i++)
            EXPECT_STREQ(want[i].c_str(), engine.m_arrRunReport[static_cast<INT_PTR>(i)]) << i;

        const CString html = engine.m_HtmlReport.GetText();
        // The password is set in the job above, so this would catch it anywhere in the page, not
        // just in the header.
        EXPECT_EQ(-1, html.Find("Secr3t"));
        // The insert tags are still in the finished page, as lines are put in front of them, so
        // they can serve as the end of a section.
        std::vector<std::string> info = Section(html, "id=\"jobinfo\"", "<!--$BackupInfo$-->");
        ASSERT_EQ(want.size(), info.size());
        for (size_t i = 0; i < want.size(); i++)
            EXPECT_STREQ(CHtmlReport::EscapeHtml(want[i].c_str()), info[i].c_str()) << i;
        // The loop above builds its expected values with EscapeHtml and would share a mistake made
        // there. This line compares with a literal; position 0 means that the line starts with it.
        EXPECT_EQ(0u, info[0].find("Job Name: Daily &lt;main&gt; &amp; &quot;more&quot;"));
        // Exactly two lines, because the verification line was logged after the tag had been
        // changed and must not appear here.
        std::vector<std::string> run = Section(html, "id=\"status\"", "<!--$BackupSt$-->");
        ASSERT_EQ(2u, run.size());
        EXPECT_EQ("Adding C:\\a&amp;b\\&lt;x&gt;.txt", run[0]);
        EXPECT_EQ("Failed", run[1]);
        EXPECT_EQ(std::vector<std::string>{"Data verification completed successfully"},
                  Section(html, "id=\"verify\"", "<!--$BackupVer$-->"));

        // When a folder is given, the page and the expected raw lines are also written there as
        // files.
        const std::string oracle = qxtest::OracleFolder();
        if (!oracle.empty()) {
            // The loop variable refers into the table, so the difference is the index of the case:
            // the first one writes backup-0.html, backup-0.jobinfo and so on.
            const std::string base = oracle + "\\backup-" + std::to_string(&c - kCases);
            qxtest::WriteFileBytes(base + ".html", html.GetString());
            // Binary mode keeps "\n" as a single byte; text mode on Windows would write CRLF.
            std::ofstream jobinfo(base + ".jobinfo", std::ios::binary), status(base + ".status", std::ios::binary);
            for (const std::string& line : want)
                jobinfo << line << "\n";
            status << "Adding C:\\a&b\\<x>.txt\nFailed\n";
            qxtest::WriteFileBytes(base + ".verify", "Data verification completed successfully\n");
        }
    }
}

TEST_F(EngineReport, TemplateIsReplacedAndAMissingOneTakesNoLines)
{
    CHtmlReport report;
    // Gives the later search something to find if loading added to the old text instead of
    // replacing it.
    report.m_csText = "old";
    report.LoadTemplate("b_reg.html", theGlobals.m_strPagesModule);
    EXPECT_NE(-1, report.GetText().Find("<!--$BackupInfo$-->"));
    EXPECT_NE(-1, report.GetText().Find("<!--$BackupSt$-->"));
    EXPECT_EQ(-1, report.GetText().Find("old"));
    EXPECT_STREQ("\r\n", report.GetText().Right(2));

    // A missing template leaves just a line break as the page. It holds no insert tag, so the line
    // added next has nowhere to go and is dropped.
    report.LoadTemplate("missing.html", theGlobals.m_strPagesModule);
    report.SetInsertTag("<!--$BackupSt$-->");
    report.AddLine("lost");
    EXPECT_STREQ("\r\n", report.GetText());
}

TEST_F(EngineReport, ErrorsAndMessagesGoThroughThePromptSeam)
{
    struct Case
    {
        const char* name;
        bool unattended;
        bool report;       // a template is loaded
        int call;          // 0 Zip_ErrorReport, 1 ShowError, 2 ShowMessage
        bool prompted;
        const char* line;  // the report line, NULL for none
    };
    // The table keeps bare pointers to these texts, so both strings must live, unchanged, as long
    // as it does.
    const CString error = LoadErrorString(53);
    const CString message = Text(IDS_BACKUP_UNAVAILABLE);
    // Zip_ErrorReport writes its line whether or not someone is asked. ShowError and ShowMessage
    // prompt in an attended run and write a line only in an unattended one, so a message ends up
    // in one place or the other.
    const Case kCases[] = {
        {"error report with a report", false, true, 0, true, error},
        {"error report before any report", false, false, 0, true, NULL},
        {"error box", false, true, 1, true, NULL},
        {"message box", false, true, 2, true, NULL},
        {"unattended error report", true, false, 0, false, error},
        {"unattended error box", true, true, 1, false, error},
        {"unattended message box", true, true, 2, false, message},
    };
    CBackupManager& engine = theBackupManager;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // With an empty page the insert tag is not found, so a line can reach only the plain
        // array.
        engine.m_HtmlReport.m_csText = c.report ? "<!--$T$-->" : "";
        engine.m_HtmlReport.SetInsertTag("<!--$T$-->");
        engine.m_arrRunReport.RemoveAll();
        engine.m_bUnattendedRun = c.unattended;
        // A new script for each case, so that the prompts seen are those of this case alone. An
        // answer is queued only where a prompt is due.
        qxtest::ScriptedPrompts prompts;
        if (c.prompted)
            prompts.Answer(IDOK);
        // Zip_ErrorReport hands back the code it was given, so a caller can report and return it
        // in one statement.
        if (c.call == 0)
            EXPECT_EQ(53, engine.Zip_ErrorReport(53));
        else if (c.call == 1)
            engine.ShowError(53);
        else
            engine.ShowMessage(IDS_BACKUP_UNAVAILABLE);

        ASSERT_EQ(c.prompted ? 1u : 0u, prompts.Seen().size());
        if (c.prompted) {
            EXPECT_EQ(c.call == 2 ? message : error, prompts.Seen()[0].text.c_str());
            // The mask keeps the button set and drops the icon bits, so the icon is not pinned
            // down here.
            EXPECT_EQ(static_cast<UINT>(MB_OK), prompts.Seen()[0].type & MB_TYPEMASK);
        }
        ASSERT_EQ(c.line ? 1 : 0, engine.m_arrRunReport.GetSize());
        if (c.line) {
            EXPECT_STREQ(c.line, engine.m_arrRunReport[0]);
            if (c.report) {
                EXPECT_STREQ(CString(c.line) + "<br><!--$T$-->", engine.m_HtmlReport.GetText());
            }
        }
    }
}

TEST_F(EngineReport, ErrorCodesHaveTheirTexts)
{
    struct Case
    {
        int code;
        const char* text;
    };
    const Case kCases[] = {
        {0, "No Error"},
        {1, "Failed to create job"},
        {23, "Switching to normal mode"},
        {53, "Not enough space to perform backup"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(c.text, LoadErrorString(c.code));
    }
    // For code 54 only the presence of a text is required, not its wording.
    EXPECT_FALSE(LoadErrorString(54).IsEmpty());
}

// Stands in for the real outside actions and notes which file would be played. The path is copied
// into a string, so it stays valid after the call.
class RecordedSounds : public COutsideActions
{
public:
    void PlaySoundFile(LPCSTR path) override { m_played.push_back(path); }
    std::vector<std::string> m_played;
};

TEST_F(EngineReport, EventSoundsFollowTheSettings)
{
    CMRegistryData& settings = theGlobals.m_Registry;
    // Copies of the user's settings, taken before the loop overwrites them and written back at the
    // end.
    const CString saved[] = {settings.Sound1, settings.Sound2, settings.Sound3, settings.Sound4};
    const int savedSwitches[] = {settings.ESound1, settings.ESound2, settings.ESound3, settings.ESound4,
                                 settings.EnableSound};
    CString files[4];
    for (int i = 0; i < 4; i++) {
        files[i].Format("%s\\sound%d.wav", Folder().GetString(), i + 1);
        // The files have to exist for the case that checks a missing one to mean anything. Their
        // content does not matter, as the recorder never opens them.
        qxtest::WriteFileBytes(files[i].GetString(), "RIFF");
    }

    struct Case
    {
        const char* name;
        UINT event;
        int master;
        int switchOn;    // the event's own switch
        bool silentRun;  // started with -e
        bool fileThere;
        int played;      // 1-based sound file, 0 none
    };
    // Seven events share four sounds: 0 and 2 use the first, 1 and 3 the second, 4 the third, 5
    // and 6 the fourth. The later rows change one condition at a time, and each of them alone is
    // enough to keep the engine silent.
    const Case kCases[] = {
        {"backup complete", 0, 1, 1, false, true, 1},
        {"backup incomplete", 1, 1, 1, false, true, 2},
        {"restore complete", 2, 1, 1, false, true, 1},
        {"restore with errors", 3, 1, 1, false, true, 2},
        {"next medium", 4, 1, 1, false, true, 3},
        {"verification complete", 5, 1, 1, false, true, 4},
        {"verification failed", 6, 1, 1, false, true, 4},
        {"unknown event", 7, 1, 1, false, true, 0},
        {"sounds off", 0, 0, 1, false, true, 0},
        {"event switched off", 4, 1, 0, false, true, 0},
        {"run started with -e", 5, 1, 1, true, true, 0},
        {"file missing", 1, 1, 1, false, false, 0},
    };
    RecordedSounds recorder;
    COutsideActions* previous = SetOutsideActions(&recorder);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        recorder.m_played.clear();
        settings.EnableSound = c.master;
        CString* paths[] = {&settings.Sound1, &settings.Sound2, &settings.Sound3, &settings.Sound4};
        int* switches[] = {&settings.ESound1, &settings.ESound2, &settings.ESound3, &settings.ESound4};
        // All four paths and switches are set alike, so the path that was recorded is what shows
        // which sound the event chose.
        for (int i = 0; i < 4; i++) {
            *paths[i] = c.fileThere ? files[i] : files[i] + ".gone";
            *switches[i] = c.switchOn;
        }
        theBackupManager.m_bSilentRun = c.silentRun;
        theBackupManager.PlayEventSound(c.event);
        if (c.played == 0) {
            EXPECT_TRUE(recorder.m_played.empty());
        } else {
            ASSERT_EQ(1u, recorder.m_played.size());
            // The table counts sounds from 1 and the array from 0: played 3 means files[2],
            // sound3.wav.
            EXPECT_STREQ(files[c.played - 1], recorder.m_played[0].c_str());
        }
    }
    // The recorder is a local object, so the previous actions go back in before it is destroyed.
    SetOutsideActions(previous);
    theBackupManager.m_bSilentRun = FALSE;
    settings.Sound1 = saved[0];
    settings.Sound2 = saved[1];
    settings.Sound3 = saved[2];
    settings.Sound4 = saved[3];
    settings.ESound1 = savedSwitches[0];
    settings.ESound2 = savedSwitches[1];
    settings.ESound3 = savedSwitches[2];
    settings.ESound4 = savedSwitches[3];
    settings.EnableSound = savedSwitches[4];
}

}  // namespace
