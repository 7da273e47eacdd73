// What ghostscript reads in a document: its text (txtwrite) and its pages as pictures (png16m).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Files.h"
#include "RunProgram.h"
#include "ScratchFolder.h"

namespace testing_support {

// The ghostscript the build found; none in a Windows build, whose suites run under Wine and
// leave out what only ghostscript reads.
#ifdef FAXBRIDGE_GHOSTSCRIPT
inline const std::string kGhostscript = FAXBRIDGE_GHOSTSCRIPT;
#else
inline const std::string kGhostscript;
#endif

// A folder of its own for one test, unique to this process (test runs at once on one machine
// never share one), removed when the test program ends.
inline std::filesystem::path TestFolder(const std::string& name) {
  static std::vector<std::unique_ptr<ScratchFolder>> folders;
  folders.push_back(std::make_unique<ScratchFolder>(name));
  return folders.back()->Path();
}

// The text ghostscript finds on the pages of a document file, as UTF-8; each page's lines end in
// a line feed.
inline std::string GhostscriptText(const std::filesystem::path& file) {
  const ProgramRun run = RunProgram(kGhostscript,
                                    {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                                     "-sOutputFile=-", file.string()},
                                    file.parent_path());
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// The number of pages ghostscript counts in a PostScript file.
inline int GhostscriptPages(const std::filesystem::path& file) {
  const ProgramRun run = RunProgram(
      kGhostscript,
      {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", "-sOutputFile=-", file.string()},
      file.parent_path());
  EXPECT_EQ(run.status, 0) << run.err;
  int pages = 0;
  for (std::size_t at = 0; (at = run.err.find("%%BoundingBox", at)) != std::string::npos; ++at)
    ++pages;
  return pages;
}

// Renders every page to PNG-N.png beside the file (72 dots an inch); whether ghostscript did.
inline bool GhostscriptPictures(const std::filesystem::path& file, const std::string& stem) {
  const ProgramRun run = RunProgram(
      kGhostscript,
      {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r72",
       "-sOutputFile=" + (file.parent_path() / (stem + "-%d.png")).string(), file.string()},
      file.parent_path());
  return run.status == 0;
}

}  // namespace testing_support
