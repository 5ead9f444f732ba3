#include "quartz/DrawingLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace quartz {

namespace {

#define QUARTZ_TEXT(x) #x
#define QUARTZ_NUMBER_TEXT(x) QUARTZ_TEXT(x)

// The libraries by the names of the versions the stand-ins are compiled against: their sonames.
const char kCairoLibrary[] = "libcairo.so.2";
const char kFreeTypeLibrary[] = "libfreetype.so.6";
const char kPNGLibrary[] =
    "libpng" QUARTZ_NUMBER_TEXT(PNG_LIBPNG_VER_DLLNUM) ".so." QUARTZ_NUMBER_TEXT(PNG_LIBPNG_VER_SONUM);

[[noreturn]] void Fail(const char* library) {
  const char* why = dlerror();
  std::fprintf(stderr, "Cannot open the drawing library %s: %s\n", library, why ? why : "unknown error");
  std::abort();
}

// A library stays open for the rest of the process, as if the program were linked with it.
void* Open(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) Fail(library);
  return handle;
}

template <typename Function>
void Find(void* handle, const char* library, const char* name, Function& function) {
  void* address = dlsym(handle, name);
  if (!address) Fail(library);
  function = reinterpret_cast<Function>(address);
}

DrawingFunctions* OpenAll() {
  static DrawingFunctions functions;
  void* cairo = Open(kCairoLibrary);
  void* freeType = Open(kFreeTypeLibrary);
  void* png = Open(kPNGLibrary);
#define QUARTZ_FIND(handle, library, name) Find(handle, library, #name, functions.name);
#define QUARTZ_FIND_CAIRO(name) QUARTZ_FIND(cairo, kCairoLibrary, name)
#define QUARTZ_FIND_FREETYPE(name) QUARTZ_FIND(freeType, kFreeTypeLibrary, name)
#define QUARTZ_FIND_PNG(name) QUARTZ_FIND(png, kPNGLibrary, name)
  QUARTZ_CAIRO_FUNCTIONS(QUARTZ_FIND_CAIRO)
  QUARTZ_FREETYPE_FUNCTIONS(QUARTZ_FIND_FREETYPE)
  QUARTZ_PNG_FUNCTIONS(QUARTZ_FIND_PNG)
  return &functions;
}

}  // namespace

const DrawingFunctions& Drawing() {
  static const DrawingFunctions* const functions = OpenAll();
  return *functions;
}

}  // namespace quartz
