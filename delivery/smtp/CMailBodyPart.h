#pragma once
#include <afx.h>
#include <memory>
#include <vector>

#include "CBase64Converter.h"

// One MIME part: a text, or an attached file, with child parts of its own.
// The Build* texts are allocated for the caller and released by the matching
// Free* call.
class CMailBodyPart
{
public:
    CMailBodyPart();
    CMailBodyPart(const CMailBodyPart& other);
    CMailBodyPart& operator=(const CMailBodyPart& other);
    virtual ~CMailBodyPart();

    // Line ends become CR LF; the part becomes text/plain.
    void SetText(const CString& text);
    CString GetText() const { return m_sText; }
    BOOL AttachFile(const CString& path);
    CString GetFilename() const { return m_sFilename; }
    CString GetTitle() const { return m_sTitle; }

    void SetContentType(const CString& type) { m_sContentType = type; }
    CString GetContentType() const { return m_sContentType; }
    void SetCharset(const CString& charset) { m_sCharset = charset; }
    CString GetCharset() const { return m_sCharset; }
    void SetContentBase(const CString& base) { m_sContentBase = base; }
    CString GetContentBase() const { return m_sContentBase; }
    // A part names itself by ID or by location, never both.
    void SetContentID(const CString& id);
    CString GetContentID() const { return m_sContentID; }
    void SetContentLocation(const CString& location);
    CString GetContentLocation() const { return m_sContentLocation; }
    CString GetBoundary() const { return m_sBoundary; }

    int AddChild(const CMailBodyPart& part);
    void RemoveChild(int index);
    CMailBodyPart* GetChild(int index) const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    CMailBodyPart* GetParent() const { return m_pParent; }
    CMailBodyPart* FindChildByType(const CString& type) const;

    BOOL BuildHeaderText(char** text, int* length) const;
    // FALSE when an attached file cannot be opened or read.
    BOOL BuildBodyText(char** text, int* length);
    BOOL BuildClosingText(char** text, int* length) const;
    static void FreeHeaderText(char* text) { delete[] text; }
    static void FreeBodyText(char* text) { delete[] text; }
    static void FreeClosingText(char* text) { delete[] text; }

private:
    void CopyFrom(const CMailBodyPart& other);
    BOOL ReadAttachment(CString& base64Lines);

    CString m_sFilename;
    CString m_sTitle;
    CString m_sContentType = "text/plain";
    CString m_sCharset = "iso-8859-1";
    CString m_sContentBase;
    CString m_sContentID;
    CString m_sContentLocation;
    CString m_sText;
    CBase64Converter m_Coder;
    std::vector<std::unique_ptr<CMailBodyPart>> m_children;
    CMailBodyPart* m_pParent = NULL;
    CString m_sBoundary;
    BOOL m_bQuotedPrintable = TRUE;
};

// A text is sent in the charset it is labelled with: the process's ANSI
// texts become UTF-8 for "utf-8" and stay as they are for any other.
CString ToMailCharset(const CString& ansi, const CString& charset);

// Every line that begins with "." gets a second one (SMTP transparency).
CString DoublePeriods(const CString& text);
