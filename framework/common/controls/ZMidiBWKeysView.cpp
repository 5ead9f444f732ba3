/*
 * Turns incoming MIDI messages into key states and passes the events on to the application's MIDI
 * manager. HandleZMessage unpacks the message and either changes a key through SetKeyState, which
 * also reports the note, or forwards a controller, program or pitch-bend event. The view joins the
 * manager's list when constructed and leaves it when destroyed; with no manager the keys still
 * change but nothing is reported.
 */
#include "ZMidiBWKeysView.h"

#include "ZAppServices.h"
#include "ZException.h"
#include "ZMessage.h"
#include "ZMessageIds.h"
#include "ZMidiManager.h"
#include "ZMsgItem.h"

namespace tarvo {

namespace {

// The item of that name, whatever its type; null when absent.
const ZMsgItem* ItemNamed(const ZMessage& message, const char* name) {
  // The pointer returned still belongs to the message and must not be used after it.
  auto found = message.GetItems().find(name);
  return found == message.GetItems().end() ? nullptr : found->second.get();
}

// The item's value cut to the low bits of T: integer items of any width are read; other values
// read as 0.
template <typename T>
T IntegerOf(const ZMsgItem& item) {
  uint8_t u8;
  uint16_t u16;
  uint32_t u32;
  uint64_t u64;
  // Each width is tried in turn, and a wider value loses its high bits: a 32-bit item holding 300
  // reads as 44 in 8 bits.
  if (item.CopyInteger(&u8, sizeof u8)) return T(u8);
  if (item.CopyInteger(&u16, sizeof u16)) return T(u16);
  if (item.CopyInteger(&u32, sizeof u32)) return T(u32);
  if (item.CopyInteger(&u64, sizeof u64)) return T(u64);
  return T(0);
}

template <typename T>
T RequiredInteger(const ZMessage& message, const char* name, const char* missing) {
  const ZMsgItem* item = ItemNamed(message, name);
  // Only an absent item raises; one that is present but holds no integer gives 0.
  if (!item) ZTHROW(-1, missing);
  return IntegerOf<T>(*item);
}

}  // namespace

ZMidiBWKeysView::ZMidiBWKeysView(boost::shared_ptr<ZXMLElement> xml, ZLooper* looper) : ZBWKeys(xml, looper) {
  if (ZMidiManager* manager = Manager()) manager->AddKeysView(this);
}

ZMidiBWKeysView::~ZMidiBWKeysView() {
  // The application that made the view answers the same manager it joined; one that has lost it
  // (or never had it) has no list to leave.
  try {
    // Takes this view off the list it joined in the constructor. An exception must not leave a
    // destructor, since that would end the program, so a failed lookup is swallowed.
    if (ZMidiManager* manager = Manager()) manager->RemoveKeysView(this);
  } catch (const ZException&) {
  }
}

ZMidiManager* ZMidiBWKeysView::Manager() {
  // Looked up afresh on each call and not kept, so every caller has to test for null.
  ZAppServices* app = GetAppServices();
  return app ? app->GetMidiManager() : nullptr;
}

ZString ZMidiBWKeysView::GetClassNameString() { return ZString("ZMIDIBWKeysViewClass"); }

void ZMidiBWKeysView::SetKeyState(uint8_t state, uint8_t note, uint8_t channel, uint8_t velocity) {
  // Turns away notes beyond the keyboard before they are used as an index into keyStates.
  if (note >= kNoteCount) return;
  ZBWKeys::SetKeyState(state, note, channel, velocity);
  // Comes after the base call because it reports the state held in keyStates, not the argument.
  if (ZMidiManager* manager = Manager()) manager->Note(keyStates[note], note, channel, velocity);
}

void ZMidiBWKeysView::HandleZMessage(boost::shared_ptr<ZMessage> message) {
  ZMidiManager* manager = Manager();
  const int32_t what = message->what;
  if (what != ZMIDINOTEON && what != ZMIDINOTEOFF && what != ZMIDICONTROLLER && what != ZMIDIPROGRAMCHANGE &&
      what != ZMIDIPITCHBEND) {
    ZView::HandleZMessage(message);
    return;
  }
  // All the items are demanded for every kind of message, even those it does not use: a note-on
  // without "BigAmount" raises. This happens before the switch, so a bad message changes no key.
  // The timestamp is checked for presence and not read.
  const uint8_t amount = RequiredInteger<uint8_t>(*message, "Amount", "Couldn't find amount in Message");
  const uint8_t channel = RequiredInteger<uint8_t>(*message, "Channel", "Couldn't find channel in Message");
  const uint8_t which = RequiredInteger<uint8_t>(*message, "Which", "Couldn't find which in Message");
  const uint16_t bigAmount = RequiredInteger<uint16_t>(*message, "BigAmount", "Couldn't find bigamount in Message");
  if (!ItemNamed(*message, "Timestamp")) ZTHROW(-1, "Couldn't find timestamp in Message");
  switch (what) {
    case ZMIDINOTEON:
      SetKeyState(1, which, channel, amount);
      break;
    case ZMIDINOTEOFF:
      SetKeyState(0, which, channel, amount);
      break;
    case ZMIDICONTROLLER:
      if (manager) manager->Controller(which, channel, amount);
      break;
    case ZMIDIPROGRAMCHANGE:
      if (manager) manager->ProgramChange(which, channel, amount);
      break;
    // The test at the top lets five kinds through and four have their own case, so this is pitch
    // bend, the one kind that uses the 16-bit amount.
    default:
      if (manager) manager->PitchBend(which, channel, bigAmount);
      break;
  }
}

}  // namespace tarvo
