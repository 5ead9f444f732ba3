// Settings chunks handed to the product through the plug-in library's entry point, as a host
// restores a session: the text goes through the product document's preset loading. Property:
// a chunk the plug-in takes leaves it in a state whose chunk it takes again, and the state after
// that writes a chunk that loads to itself.
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "FuzzCheck.h"
#include "carbon/AlertRecorder.h"
#include "corefoundation/Clock.h"
#include "protools/SFicPlugInChunk.h"
#include "protools/host/PlugInBundle.h"
#include "protools/host/PlugInInstance.h"
#include "protools/host/PlugInTypes.h"

using namespace tarvo::protools;

namespace {

const uint32_t kSettingsChunk = FourCC("xmlC");

// Made once and never destroyed: the process ends without tearing the instance down after the
// bundle's own statics are gone.
std::shared_ptr<PlugInBundle>* gBundle = nullptr;
PlugInInstance* gInstance = nullptr;
std::vector<uint8_t> gHeader;  // the host's part of the chunk, as the plug-in wrote it

std::vector<uint8_t> ChunkOf(const uint8_t* text, size_t size) {
  std::vector<uint8_t> chunk(gHeader);
  chunk.insert(chunk.end(), text, text + size);
  const int32_t total = int32_t(chunk.size());
  std::memcpy(chunk.data(), &total, sizeof total);
  return chunk;
}

std::vector<uint8_t> Chunk() {
  std::vector<uint8_t> chunk;
  FUZZ_CHECK(gInstance->GetChunk(kSettingsChunk, &chunk) == kDAENoErr, "the plug-in writes its chunk");
  return chunk;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corefoundation::Clock::UseVirtualTime(0.0);
  carbon::AlertRecorder::SetPrintToStderr(false);
  gBundle = new std::shared_ptr<PlugInBundle>(PlugInBundle::Load(CANTOREL_BUNDLE));
  std::unique_ptr<PlugInInstance> instance;
  FUZZ_CHECK((*gBundle)->NewInstance((*gBundle)->FindType(FourCC("psRT")), InstanceSetup(), &instance) == kDAENoErr,
             "an instance is made");
  gInstance = instance.release();
  FUZZ_CHECK(gInstance->Initialize() == kDAENoErr, "the instance starts");
  PlugInBundle::RunMainLoop(0.1);
  const std::vector<uint8_t> chunk = Chunk();
  gHeader.assign(chunk.begin(), chunk.begin() + kChunkHeaderSize);
  return 0;
}

// The first load may leave a derived value as the chunk gave it (the pitch shift follows the
// transposition whenever that is loaded), so the chunk written after it is the one that must
// load to itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  carbon::AlertRecorder::Clear();
  if (gInstance->SetChunk(kSettingsChunk, ChunkOf(data, size)) != kDAENoErr) return 0;
  PlugInBundle::RunMainLoop(0.05);
  const std::vector<uint8_t> written = Chunk();
  FUZZ_CHECK(gInstance->SetChunk(kSettingsChunk, written) == kDAENoErr, "what the plug-in wrote loads again");
  PlugInBundle::RunMainLoop(0.05);
  const std::vector<uint8_t> settled = Chunk();
  FUZZ_CHECK(gInstance->SetChunk(kSettingsChunk, settled) == kDAENoErr, "what the plug-in wrote loads again");
  PlugInBundle::RunMainLoop(0.05);
  const std::vector<uint8_t> again = Chunk();
  if (again != settled)
    std::fprintf(stderr, "written:\n%s\nwritten after loading that:\n%s\n",
                 std::string(settled.begin() + kChunkHeaderSize, settled.end()).c_str(),
                 std::string(again.begin() + kChunkHeaderSize, again.end()).c_str());
  FUZZ_CHECK(again == settled, "a state written after a load loads to itself");
  return 0;
}
