#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <memory>
#include <vector>

#include "CMailAddress.h"
#include "CMailBodyPart.h"

// One outgoing mail: sender, recipients, subject and a root body part. Texts
// are held in the process's ANSI code page and converted to the message's
// charset when the mail is written.
class CMailMessage
{
public:
    enum RecipientKind { TO = 0, CC = 1, BCC = 2 };

    // What the Date line is made of; tests replace the source.
    struct Clock
    {
        SYSTEMTIME local;
        TIME_ZONE_INFORMATION zone;
        DWORD zoneId;  // a GetTimeZoneInformation result
    };
    using ClockSource = void (*)(Clock* clock);
    static ClockSource s_pfnClock;
    static CString FormatDate(const Clock& clock);

    CMailMessage();
    CMailMessage(const CMailMessage&) = delete;
    CMailMessage& operator=(const CMailMessage&) = delete;
    virtual ~CMailMessage();
    virtual CString GetHeader();

    void SetCharset(const CString& charset) { m_RootPart.SetCharset(charset); }
    CString GetCharset() const { return m_RootPart.GetCharset(); }

    int AddRecipient(const CMailAddress& recipient, int kind = TO);
    void RemoveRecipient(int index, int kind = TO);
    CMailAddress GetRecipient(int index, int kind = TO) const;
    int GetRecipientCount(int kind = TO) const;
    // Addresses that could split a command or a header line are skipped.
    BOOL AddRecipients(const CString& list, int kind = TO);

    BOOL AddAttachment(const CString& path);
    int AddAttachments(const CString& list);
    int AddPart(const CMailBodyPart& part);
    void RemovePart(int index) { m_RootPart.RemoveChild(index); }
    CMailBodyPart* GetPart(int index) const { return m_RootPart.GetChild(index); }
    int GetPartCount() const { return m_RootPart.GetChildCount(); }

    void SetText(const CString& text);
    CString GetText() const { return m_RootPart.GetText(); }
    void SetHtmlText(const CString& html, const CString& baseUrl);
    CString GetHtmlText() const;
    void SetMime(BOOL mime);
    BOOL GetMime() const { return m_bMime; }
    CMailBodyPart& GetRootPart() { return m_RootPart; }

    void AddHeaderLine(const CString& line) { m_HeaderLines.Add(line); }
    CString GetHeaderLine(int index) const { return m_HeaderLines[index]; }
    int GetHeaderLineCount() const { return static_cast<int>(m_HeaderLines.GetSize()); }
    void RemoveHeaderLine(int index) { m_HeaderLines.RemoveAt(index); }

    // RFC 2047 "Q" word in the root charset when the value is not plain ASCII.
    CString EncodeHeaderValue(const CString& value) const;
    BOOL SaveToFile(const CString& path);

    CMailAddress m_From;
    CString m_sSubject;
    CString m_sXMailer = "CKelvaneSMTP v1.7";
    CMailAddress m_ReplyTo;

private:
    const std::vector<CMailAddress>* List(int kind) const;
    CString EncodedAddress(const CMailAddress& address) const;
    CString JoinAddresses(int kind) const;

    CMailBodyPart m_RootPart;
    std::vector<CMailAddress> m_Recipients[3];
    CStringArray m_HeaderLines;
    BOOL m_bMime = FALSE;
};

// The text between <BODY ...> and </BODY> without its tags, trimmed.
CString StripHtmlToText(const CString& html);
