// The project's own artwork: every picture a resource names, drawn with Cairo from one table of
// name, size and drawing function, in one look: a neutral grey palette, one accent colour,
// 1-pixel highlight and shadow lines, anti-aliased shapes. The build draws them into its resources
// and the bundles carry them; the contact sheet shows them all at up to twice their size with
// their names, for a person to look at.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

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

// Writes every picture as "<folder>/<name>": the folder walked once, as a folder (posix/PathWalk.h:
// /proc/self/cwd and /dev/fd/N stand for the folders the process holds), and each picture walked
// from it, then written through the safe save (posix/FileReplacement.h), as the
// programs' outputs are. False when one cannot be written, with `error` (when given) saying so:
// "cannot write PATH: REASON", in the walk's words for what it refused.
bool WriteAll(const std::string& folder, std::string* error);

// Writes the contact sheet: every picture at 2x (smaller when it would not fit its cell) on a light
// ground, its name beneath it; walked and written as the pictures are, `error` as WriteAll's.
bool WriteContactSheet(const std::string& path, std::string* error);

}  // namespace artwork
}  // namespace tarvo
