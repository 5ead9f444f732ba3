/*
 * Keeps the list of keyboard views, adding and removing plain pointers it never deletes.
 */
#include "ZMidiManager.h"

namespace tarvo {

ZMidiManager::ZMidiManager() {}

ZMidiManager::~ZMidiManager() {}

void ZMidiManager::AddKeysView(ZMidiBWKeysView* view) { keysViews.PushBack(view); }

void ZMidiManager::RemoveKeysView(ZMidiBWKeysView* view) { keysViews.Remove(view); }

}  // namespace tarvo
