/*
 * Gives file-backed audio data its default open mode; closing stays with subclasses.
 */
#include "ZAudioDataFile.h"

namespace tarvo {

ZAudioDataFile::ZAudioDataFile() {}

ZAudioDataFile::~ZAudioDataFile() {}

int32_t ZAudioDataFile::GetOpenMode() { return 0; }

}  // namespace tarvo
