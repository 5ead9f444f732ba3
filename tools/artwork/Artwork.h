// The project's own artwork: every picture a resource names, drawn with Cairo from one table of
// name, size and drawing function, in one look: a neutral grey palette, one accent colour,
// 1-pixel highlight and shadow lines, anti-aliased shapes. The build draws them into its resources
// and the bundles carry them; the contact sheet shows them all at up to twice their size with
// their names, for a person to look at.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "posix/PathWalk.h"

namespace tarvo {
namespace artwork {

struct Picture {
  const char* name;  // the resource name, with its extension
  int width, height;  // pixels
  void (*draw)(cairo_t* cr, int width, int height);
};

// Every picture the generator draws, in the order of the contact sheet.
const std::vector<Picture>& Pictures();

// A new transparent ARGB surface of the picture's size with the picture drawn on it.
cairo_surface_t* Render(const Picture& picture);

// The picture folder as a walk found it: the folder walked once, as a folder (posix/PathWalk.h:
// /proc/self/cwd and /dev/fd/N stand for the folders the process holds), and each picture's name
// walked from it, in the order of Pictures().
struct PictureFolder {
  std::string name;  // as given
  posix::PathEnd folder;
  std::vector<posix::PathEnd> pictures;
};

// Walks the folder and the pictures' names in it. False when it is no folder, with `error` (when
// given) saying so: "cannot write FOLDER: REASON", in the walk's words for what it refused.
bool WalkPictures(const std::string& folder, PictureFolder* walked, std::string* error);

// Writes every picture at the name its walk found, through the safe save (posix/FileReplacement.h),
// as the programs' outputs are. False when one cannot be written, with `error` (when given) saying
// so: "cannot write FOLDER/NAME: REASON".
bool WritePictures(const PictureFolder& walked, std::string* error);

// Walks the folder and writes every picture as "<folder>/<name>" (WalkPictures, WritePictures).
bool WriteAll(const std::string& folder, std::string* error);

// When the contact sheet's walk `sheet` (of the name `path`) ended at one of the pictures, by what
// it is (posix::SameEnd: the same file, or the same name in the same folder), however it was named,
// one line naming both: "the contact sheet 'PATH' and the picture 'FOLDER/NAME' are the same file";
// empty otherwise.
std::string SheetClash(const PictureFolder& pictures, const std::string& path, const posix::PathEnd& sheet);

// Writes the contact sheet at what its walk `sheet` of the name `path` found: every picture at 2x
// (smaller when it would not fit its cell) on a light ground, its name beneath it; written as the
// pictures are, `error` as WritePictures' ("cannot write PATH: REASON").
bool WriteContactSheet(const posix::PathEnd& sheet, const std::string& path, std::string* error);

}  // namespace artwork
}  // namespace tarvo
