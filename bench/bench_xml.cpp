// Parses a generated document of about 10 MB several times and prints the
// throughput, then walks it the way the program-definition reader does.
#include <afx.h>

#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CXmlDocument.h"

#include "BenchClock.h"

namespace {

const int kRuns = 11;
const size_t kTargetSize = 10u << 20;

// Program definitions: attributes, entities, a CDATA section, comments and
// nesting, as the readers of this class meet them.
std::string MakeDocument()
{
    std::string text;
    text.reserve(kTargetSize + 4096);
    text += "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<!-- generated -->\r\n<Backup>\r\n";
    char buf[1024];
    for (int i = 0; text.size() < kTargetSize; ++i) {
        snprintf(buf, sizeof(buf),
                 "<Program id=\"%d\" kind=\"app &amp; data\">\r\n"
                 "<Main><Name>Program %d</Name><Company>Maker &lt;%d&gt;</Company></Main>\r\n"
                 "<Version><Key>HKLM\\Software\\Maker\\P%d</Key><Value>Version</Value></Version>\r\n"
                 "<Files>\r\n"
                 "<File><From>$$P_PROGRAMFILES$$\\Maker\\P%d\\a.dat</From><To>$$P_APPDATA$$\\P%d</To></File>\r\n"
                 "<File><From>$$P_WINDOWS$$\\p%d.ini</From><Filter>true</Filter></File>\r\n"
                 "</Files>\r\n"
                 "<!-- folders follow -->\r\n"
                 "<Folders><Folder IncludeSub=\"true\" Extension=\"*.cfg\"><From>C:\\Data\\P%d</From></Folder></Folders>\r\n"
                 "<Notes><![CDATA[free <text> & more]]></Notes>\r\n"
                 "</Program>\r\n",
                 i, i, i, i, i, i, i, i);
        text += buf;
    }
    text += "</Backup>\r\n";
    return text;
}

}  // namespace

int main()
{
    const std::string text = MakeDocument();
    const double mb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    printf("bench_xml: document of %.2f MB\n", mb);

    // The first run also pays for fresh memory (the text and the records),
    // which is slow under Wine; later runs reuse it.
    CXmlDocument doc;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const double start = Now();
        if (!doc.SetText(text.c_str())) {
            printf("bench_xml: parse failed: %s\n", static_cast<LPCSTR>(doc.GetParseError()));
            return 1;
        }
        times.push_back(Now() - start);
    }
    const double first = times[0];
    std::sort(times.begin() + 1, times.end());
    const double best = times[1], median = times[1 + (kRuns - 1) / 2];
    printf("bench_xml: parse: first run %.1f ms (%.0f MB/s); %d more runs: best %.1f ms (%.0f MB/s), "
           "median %.1f ms (%.0f MB/s)\n",
           first * 1000, mb / first, kRuns - 1, best * 1000, mb / best, median * 1000, mb / median);

    // Every program, every section, every field: texts and attributes.
    const double start = Now();
    size_t bytes = 0;
    int programs = 0;
    doc.ResetPosition();
    doc.FindElement("Backup");
    while (doc.FindChildElement("Program")) {
        ++programs;
        bytes += doc.GetChildAttribute("kind").GetLength();
        doc.EnterElement();
        while (doc.FindChildElement(NULL)) {
            doc.EnterElement();
            while (doc.FindChildElement(NULL)) {
                bytes += doc.GetChildText().GetLength();
                bytes += doc.GetChildAttribute("IncludeSub").GetLength();
            }
            doc.LeaveElement();
        }
        doc.LeaveElement();
    }
    const double walk = Now() - start;
    printf("bench_xml: walk of %d programs reading %u bytes of values: %.1f ms (%.0f MB/s of document)\n",
           programs, static_cast<unsigned>(bytes), walk * 1000, mb / walk);
    return 0;
}
