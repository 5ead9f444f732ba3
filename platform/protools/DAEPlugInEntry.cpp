// The library's entry into a bundle: the group's life, and the table of functions through which
// the host reaches the group and its instances. Each function catches whatever the plug-in raises
// and answers it as a status (DAEPlugInInterface.h).
#include "protools/DAEPlugInEntry.h"

#include <new>

#include "protools/CDAEError.h"
#include "protools/CEffectGroup.h"
#include "protools/CEffectType.h"
#include "protools/DAEInstance.h"

namespace {

// The group and who still needs it; main thread only.
CEffectGroup* gGroup = nullptr;
// Successful DAEPlugInEntry calls not yet matched by a DAEPlugInClose.
int gUsers = 0;
// Instances handed out by NewInstance and not yet deleted. They work on an effect type obtained
// from the group, so they keep the group alive even after the last user has closed.
int gInstances = 0;

// Runs after either count has fallen. Both must be 0 before the group goes, so closing and
// deleting instances may happen in either order: with one user and one instance, DAEPlugInClose
// leaves the group standing and the later DeleteInstance removes it.
void DeleteGroupWhenUnused() {
  if (gUsers > 0 || gInstances > 0 || !gGroup) return;
  CEffectGroup* group = gGroup;
  // Cleared before the delete, so that a call made while the group is being destroyed finds no
  // group instead of a dying one, and a later DAEPlugInEntry builds a fresh one.
  gGroup = nullptr;
  delete group;
}

// Runs the call and turns an exception into a status, because none may cross the table of plain
// function pointers into the host. The catch order goes from the most telling code to the least;
// the call's own result passes through unchanged.
template <class Call>
int32_t Guarded(Call&& call) {
  try {
    return call();
  } catch (const CDAEError& e) {
    // An exception that carries the success code would read as success to the host, so it is
    // answered as unexpected.
    return e.GetErrorCode() != kDAENoErr ? e.GetErrorCode() : kDAEErr_Unexpected;
  } catch (const std::bad_alloc&) {
    return kDAEErr_MemFull;
  } catch (...) {
    return kDAEErr_Unexpected;
  }
}

// Forwards a host call to an instance, refusing a null one.
template <class Call>
int32_t OnInstance(DAEInstance* instance, Call&& call) {
  if (!instance) return kDAEErr_Param;
  return Guarded([&] { return call(*instance); });
}

// Fills info with values and with bare pointers to the names and gestalts. Nothing is copied for
// the host, so those pointers must not be used once the group is deleted.
int32_t GetGroupInfo(DAEGroupInfo* info) {
  if (!info || !gGroup) return kDAEErr_Param;
  info->manufacturerNames = gGroup->GetManufacturerNames().c_str();
  info->manufacturerID = gGroup->GetManufacturerID();
  info->groupNames = gGroup->GetGroupNames().c_str();
  info->groupNameFlags = gGroup->GetGroupNameFlags();
  info->usesMIDI = gGroup->UsesMIDI() ? 1 : 0;
  info->typeCount = gGroup->CountEffectTypes();
  // The count decides whether the list may be read, since data() of an empty list may be null.
  info->gestaltCount = int32_t(gGroup->GetGestalts().size());
  info->gestalts = gGroup->GetGestalts().data();
  return kDAENoErr;
}

// Answers for one type of the group. A missing group, an index for which the group has no type and
// a null info are all refused with the same code, before anything is written. The pointers are
// lent as in GetGroupInfo.
int32_t GetTypeInfo(int32_t typeIndex, DAETypeInfo* info) {
  CEffectType* type = gGroup ? gGroup->GetEffectType(typeIndex) : nullptr;
  if (!info || !type) return kDAEErr_Param;
  info->kind = type->GetKind();
  info->typeID = type->GetTypeID();
  info->productID = type->GetProductID();
  info->typeValue = type->GetTypeValue();
  info->names = type->GetTypeNames().c_str();
  info->category = type->GetPlugInCategory();
  info->inputStemFormat = type->GetInputStemFormat();
  info->outputStemFormat = type->GetOutputStemFormat();
  info->sideChainStemFormat = type->GetSideChainStemFormat();
  info->inputChannels = type->GetInputChannelCount();
  info->outputChannels = type->GetOutputChannelCount();
  // An empty page table name is passed as null, so the host can tell that there is none from the
  // pointer alone.
  info->pageTableName = type->GetPageTableName().empty() ? nullptr : type->GetPageTableName().c_str();
  info->gestaltCount = int32_t(type->GetGestalts().size());
  info->gestalts = type->GetGestalts().data();
  return kDAENoErr;
}

// Sets *out to null before any other check, so after a refusal on the type or set-up the host
// holds no stale pointer.
int32_t NewInstance(int32_t typeIndex, const DAEInstanceSetup* setup, DAEInstance** out) {
  if (!out) return kDAEErr_Param;
  *out = nullptr;
  CEffectType* type = gGroup ? gGroup->GetEffectType(typeIndex) : nullptr;
  if (!type || !setup) return kDAEErr_Param;
  // Create lets through what the process factory raises, so it has to run inside Guarded.
  int32_t result = Guarded([&] { return DAEInstance::Create(type, gGroup->GetManufacturerID(), *setup, out); });
  // A refusal that raised a CDAEError of success is still a refusal.
  if (result == kDAENoErr && !*out) result = kDAEErr_InstantiationFailed;
  // Counted only on success, since a refused creation gives the host nothing to pass to
  // DeleteInstance, which takes the count back.
  if (result == kDAENoErr) ++gInstances;
  return result;
}

// Ends an instance made by NewInstance, and the group with it when this was the last thing that
// needed it. Null is ignored and leaves the count alone.
void DeleteInstance(DAEInstance* instance) {
  if (!instance) return;
  // The status returned inside only satisfies Guarded's signature; the host gets no result from a
  // deletion.
  Guarded([&] {
    delete instance;
    return kDAENoErr;
  });
  // Lowered after the delete, so that the group is still there while the instance's destructor
  // runs.
  --gInstances;
  DeleteGroupWhenUnused();
}

// The initialiser is positional: each entry must stand at the place of its field in
// DAEPlugInInterface, which is why retired functions keep a slot that refuses. The lambdas capture
// nothing, as conversion to a plain function pointer requires; the inner ones may capture by
// reference because OnInstance runs them before it returns.
const DAEPlugInInterface kInterface = {
    kDAEPlugInInterfaceVersion,
    GetGroupInfo,
    GetTypeInfo,
    NewInstance,
    DeleteInstance,
    [](DAEInstance* i) { return OnInstance(i, [&](DAEInstance& x) { return x.Initialize(); }); },
    [](DAEInstance* i, double rate) { return OnInstance(i, [&](DAEInstance& x) { return x.SetSampleRate(rate); }); },
    [](DAEInstance* i, int32_t* frames) { return OnInstance(i, [&](DAEInstance& x) { return x.GetLatency(frames); }); },
    [](DAEInstance* i) { return OnInstance(i, [&](DAEInstance& x) { return x.Idle(); }); },
    [](DAEInstance* i, int32_t* count) {
      return OnInstance(i, [&](DAEInstance& x) { return x.GetControlCount(count); });
    },
    [](DAEInstance* i, int32_t control, DAEControlInfo* info) {
      return OnInstance(i, [&](DAEInstance& x) { return x.GetControlInfo(control, info); });
    },
    [](DAEInstance* i, int32_t control, int32_t maxLength, char* name, int32_t nameSize) {
      return OnInstance(i, [&](DAEInstance& x) { return x.GetControlName(control, maxLength, name, nameSize); });
    },
    [](DAEInstance* i, int32_t control, int32_t* value) {
      return OnInstance(i, [&](DAEInstance& x) { return x.GetControlValue(control, value); });
    },
    [](DAEInstance* i, int32_t control, int32_t value) {
      return OnInstance(i, [&](DAEInstance& x) { return x.SetControlValue(control, value); });
    },
    [](DAEInstance* i, int32_t control, int32_t value, int32_t maxLength, char* text, int32_t textSize) {
      return OnInstance(
          i, [&](DAEInstance& x) { return x.GetControlValueString(control, value, maxLength, text, textSize); });
    },
    [](DAEInstance* i, int32_t control, int32_t value, double* native) {
      return OnInstance(i, [&](DAEInstance& x) { return x.ControlValueToNative(control, value, native); });
    },
    [](DAEInstance* i, int32_t control, double native, int32_t* value) {
      return OnInstance(i, [&](DAEInstance& x) { return x.NativeToControlValue(control, native, value); });
    },
    [](DAEInstance* i, uint32_t inputMask, uint32_t outputMask) {
      return OnInstance(i, [&](DAEInstance& x) { return x.SetConnections(inputMask, outputMask); });
    },
    [](DAEInstance* i, const float* const* inputs, int32_t inputCount, float* const* outputs, int32_t outputCount,
       int32_t frames) {
      return OnInstance(i, [&](DAEInstance& x) { return x.Render(inputs, inputCount, outputs, outputCount, frames); });
    },
    [](DAEInstance* i, int32_t* values, char* clips, int32_t count) {
      return OnInstance(i, [&](DAEInstance& x) { return x.GetMeters(values, clips, count); });
    },
    [](DAEInstance* i, int32_t* count) {
      return OnInstance(i, [&](DAEInstance& x) { return x.GetMIDINodeCount(count); });
    },
    [](DAEInstance* i, int32_t node, char* name, int32_t nameSize) {
      return OnInstance(i, [&](DAEInstance& x) { return x.GetMIDINodeName(node, name, nameSize); });
    },
    [](DAEInstance* i, int32_t node, const DAEMIDIEvent* events, int32_t count) {
      return OnInstance(i, [&](DAEInstance& x) { return x.DeliverMIDI(node, events, count); });
    },
    [](DAEInstance* i, int32_t* count) { return OnInstance(i, [&](DAEInstance& x) { return x.GetChunkCount(count); }); },
    [](DAEInstance* i, int32_t index, uint32_t* chunkID, int32_t* registration, char* name, int32_t nameSize) {
      return OnInstance(
          i, [&](DAEInstance& x) { return x.GetChunkInfo(index, chunkID, registration, name, nameSize); });
    },
    [](DAEInstance* i, uint32_t chunkID, int32_t* size) {
      return OnInstance(i, [&](DAEInstance& x) { return x.GetChunkSize(chunkID, size); });
    },
    [](DAEInstance* i, uint32_t chunkID, void* buffer, int32_t bufferSize, int32_t* written) {
      return OnInstance(i, [&](DAEInstance& x) { return x.GetChunk(chunkID, buffer, bufferSize, written); });
    },
    [](DAEInstance* i, uint32_t chunkID, const void* chunk, int32_t size) {
      return OnInstance(i, [&](DAEInstance& x) { return x.SetChunk(chunkID, chunk, size); });
    },
    [](DAEInstance* i, const DAEAudioBlock* inputs, const DAEAudioBlock* outputs, int32_t channelCount,
       int32_t processMode) {
      return OnInstance(
          i, [&](DAEInstance& x) { return x.BeginAudioSuiteRun(inputs, outputs, channelCount, processMode); });
    },
    [](DAEInstance* i, DAEAudioBlock* inputs, DAEAudioBlock* outputs, int32_t channelCount, int32_t* produced) {
      return OnInstance(
          i, [&](DAEInstance& x) { return x.ProcessAudioSuiteBlock(inputs, outputs, channelCount, produced); });
    },
    [](DAEInstance* i) { return OnInstance(i, [&](DAEInstance& x) { return x.EndAudioSuiteRun(); }); },
    [](DAEInstance* i, int32_t channel, int32_t position, int32_t* result) {
      return OnInstance(i, [&](DAEInstance& x) { return x.GetAudioSuitePosition(channel, position, result); });
    },
    [](DAEInstance*, const char*) -> int32_t { return kDAEErr_Param; },  // retired: RunEditorCommand
    [](DAEInstance*, const char*, double*) -> int32_t { return kDAEErr_Param; },  // retired: GetEditorValue
    [](DAEInstance*, const char*, double) -> int32_t { return kDAEErr_Param; },   // retired: SetEditorValue
    [](DAEInstance*, const char*, int32_t*) -> int32_t { return kDAEErr_Param; },  // retired: GetEditorChangeCount
    [](DAEInstance* i, DAERect* rect) { return OnInstance(i, [&](DAEInstance& x) { return x.OpenEditor(rect); }); },
    [](DAEInstance* i, DAEPort port) { return OnInstance(i, [&](DAEInstance& x) { return x.SetEditorPort(port); }); },
    [](DAEInstance* i, const DAERect* update) {
      return OnInstance(i, [&](DAEInstance& x) { return x.DrawEditor(update); });
    },
    [](DAEInstance* i, const DAEEditorClick* click) {
      return OnInstance(i, [&](DAEInstance& x) { return x.ClickEditor(click); });
    },
    [](DAEInstance* i) { return OnInstance(i, [&](DAEInstance& x) { return x.CloseEditor(); }); },
};

}  // namespace

// Hands out the function table, making the group on the first successful call and sharing it with
// later ones. Each success needs one DAEPlugInClose; a refusal leaves *outInterface null and needs
// none.
int32_t DAEPlugInEntry(uint32_t hostInterfaceVersion, const DAEPlugInInterface** outInterface) {
  if (!outInterface) return kDAEErr_Param;
  *outInterface = nullptr;
  // Only the upper 16 bits must agree: 0x00030001 and 0x00030000 go together, 0x00040000 and
  // 0x00030000 do not.
  if ((hostInterfaceVersion >> 16) != (kDAEPlugInInterfaceVersion >> 16)) return kDAEErr_InterfaceVersion;
  // A group still held by instances after the last close is taken up again here.
  if (!gGroup) {
    int32_t result = Guarded([] {
      CEffectGroup* group = CreatePlugInGroup();
      // The casts give both returns the same type, which the deduced return type of the lambda
      // needs.
      if (!group) return int32_t(kDAEErr_MemFull);
      try {
        // Until it is stored in gGroup nothing owns the new group, so a failed Initialize has to
        // delete it here before Guarded turns the exception into a code.
        group->Initialize();
      } catch (...) {
        delete group;
        throw;
      }
      // Stored only once initialised, so the table's functions never find a half-made group, and
      // after a failure the next entry starts over.
      gGroup = group;
      return int32_t(kDAENoErr);
    });
    if (result != kDAENoErr) return result;
  }
  // Raised after the last step that can fail, so a refused entry does not keep the group alive.
  ++gUsers;
  *outInterface = &kInterface;
  return kDAENoErr;
}

// Gives back one DAEPlugInEntry. A surplus call is ignored, which keeps the count from going below
// 0 and hiding a later user.
void DAEPlugInClose(void) {
  if (gUsers == 0) return;
  --gUsers;
  DeleteGroupWhenUnused();
}
