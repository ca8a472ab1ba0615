// The benchmarks' corpus and clocks: eight files of 25 MB, one kind of
// content each (text, log lines, records, noise, sparse binary, repeated
// blocks), the same bytes in every benchmark and every run.
#pragma once
#include <afx.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "BenchClock.h"

namespace {

const size_t kFileSize = 25u << 20;
const int kCorpusFiles = 8;

struct Lcg
{
    unsigned x;
    unsigned Next() { return x = x * 1664525u + 1013904223u; }
};

// One kind of content per file: text, log lines, structured records,
// noise, a sparse binary and repeated blocks.
inline std::string MakeContent(int kind, int piece, size_t size)
{
    static const char* kWords[] = {"backup", "archive", "volume", "restore", "the", "of", "file", "folder",
                                   "settings", "profile", "mail", "catalogue", "and", "to", "copy", "data"};
    Lcg rnd{static_cast<unsigned>(kind * 7919 + piece * 104729 + 17)};
    std::string s;
    s.reserve(size + 256);
    char line[256];
    while (s.size() < size) {
        switch (kind % 6) {
        case 0:
            s += kWords[rnd.Next() >> 28];
            s += (rnd.Next() >> 28) == 0 ? ".\r\n" : " ";
            break;
        case 1:
            snprintf(line, sizeof(line), "0x%04x : 0x%02x : 2026-12-17 10:%02u:%02u : %12s : item %u stored\n",
                     rnd.Next() >> 16, rnd.Next() >> 26, (rnd.Next() >> 8) % 60, (rnd.Next() >> 8) % 60, "Info",
                     rnd.Next() % 100000);
            s += line;
            break;
        case 2: {
            unsigned v[8];
            for (unsigned& x : v)
                x = (rnd.Next() >> 20) & 0x3FF;
            s.append(reinterpret_cast<const char*>(v), sizeof(v));
            break;
        }
        case 3:
            for (int i = 0; i < 64; i++)
                s += static_cast<char>(rnd.Next() >> 24);
            break;
        case 4:
            s.append(200, '\0');
            for (int i = 0; i < 24; i++)
                s += static_cast<char>(rnd.Next() >> 24);
            break;
        default: {
            std::string block;
            for (int i = 0; i < 4096; i++)
                block += static_cast<char>(rnd.Next() >> 24);
            for (int r = 0; r < 8; r++)
                s += block;
            break;
        }
        }
    }
    s.resize(size);
    return s;
}

// Written in 1 MB pieces, so that the process's peak memory is the archive's.
inline void WriteCorpusFile(const std::string& path, int kind)
{
    CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    for (size_t done = 0; done < kFileSize; done += 1u << 20) {
        std::string piece = MakeContent(kind, static_cast<int>(done >> 20), 1u << 20);
        f.Write(piece.data(), static_cast<UINT>(piece.size()));
    }
}


// Writes the corpus into dir (which exists); the files' paths.
inline std::vector<std::string> WriteCorpus(const std::string& dir)
{
    std::vector<std::string> files;
    for (int kind = 0; kind < kCorpusFiles; kind++) {
        std::string path = dir + "\\corpus" + std::to_string(kind) + ".bin";
        WriteCorpusFile(path, kind);
        files.push_back(path);
    }
    return files;
}

}  // namespace
