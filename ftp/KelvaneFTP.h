// Export marker of the FTP upload library: the library builds with
// KELVANEFTP_BUILD, its users import.
#pragma once

#ifdef KELVANEFTP_BUILD
#define KFTP_API __declspec(dllexport)
#else
#define KFTP_API __declspec(dllimport)
#endif
