// Reading and writing media players' playlists: M3U (a path per line, "#"
// lines passed over), PLS (an ini file, "File1", "File2" ... of section
// "playlist") and WPL/XPL (XML, "media" elements of smil/body/seq). Reading
// appends the media files the playlist lists to an array of full paths;
// writing makes a playlist of full paths anew.
#pragma once
#include <windows.h>
#include <afx.h>
#include <afxcoll.h>

class CMediaPlaylist
{
public:
    virtual ~CMediaPlaylist() = default;

    // By the extension of the path; FALSE for one that is not a playlist's.
    BOOL Import(const CString& path, CStringArray& media);
    BOOL Export(const CString& path, const CStringArray& media);

    // Entries that are not there are dropped, except drive-absolute M3U and
    // PLS lines; web addresses are passed over.
    BOOL ImportM3U(const CString& path, CStringArray& media);
    BOOL ImportPLS(const CString& path, CStringArray& media);
    BOOL ImportWPL(const CString& path, CStringArray& media);

    // Each writes the whole file anew through a temporary file in its
    // folder (made when missing), so a failed write leaves the old one.
    // M3U lines are relative to the playlist's folder where they can be:
    // below it without ".\", elsewhere on its drive from the drive's root.
    BOOL ExportM3U(const CString& path, const CStringArray& media);
    BOOL ExportPLS(const CString& path, const CStringArray& media);
    // TRUE also with no media and when the file could not be written.
    BOOL ExportWPL(const CString& path, const CStringArray& media);

    // The M3U line of a media file for a playlist in folder (no trailing
    // backslash).
    static CString M3ULine(const CString& folder, const CString& mediaPath);

private:
    // One M3U line or PLS entry: the full path it names, or "" for none.
    static CString ResolveEntry(const CString& folder, const CString& line);
};
