// A small source tree for the zip tests: compressible text, incompressible
// bytes, an empty file, a nested file and an empty folder.
#pragma once
#include <afx.h>
#include <string>
#include <vector>

namespace ziptest {

struct TreeFile
{
    std::string name;  // relative, '\' separated; a folder ends with '\'
    std::string bytes;
};

std::vector<TreeFile> SampleTree();
// Writes the tree below root (created when missing).
void WriteTree(const std::string& root, const std::vector<TreeFile>& files);
// Pseudo-random bytes, the same for the same seed.
std::string NoiseBytes(size_t n, unsigned seed);

}  // namespace ziptest
