// ZAudioDataFile: writable audio data kept in a file, which Close completes: after it, everything
// written is in the file. Offline rendering closes its destination when a render ends or is
// cancelled.
//
// Thread rule: as the concrete kind says.
#pragma once

#include <cstdint>

#include "ZRWAudioData.h"

namespace tarvo {

class ZAudioDataFile : public ZRWAudioData {
 public:
  ZAudioDataFile();
  ~ZAudioDataFile() override;

  virtual void Close() = 0;
  // The ZFile open mode the data was opened with (1 read, 2 write, 3 both); 0 here.
  virtual int32_t GetOpenMode();
};

}  // namespace tarvo
