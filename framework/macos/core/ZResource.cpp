/*
 * Adopts a malloc block without copying it and later frees it.
 */
#include "ZResource.h"

#include <cstdlib>

namespace tarvo {

ZResource::ZResource(const ZString& name, const char*, void* data, uint32_t size)
    : name(name), data(data), size(size) {}

// A null block is allowed: free ignores it.
ZResource::~ZResource() { std::free(data); }

}  // namespace tarvo
