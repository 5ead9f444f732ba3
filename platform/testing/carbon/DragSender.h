// Carbon stand-in, test control: the sending side of a drag (carbon/Drag.h), standing for the
// Finder or the application a drag comes from, and what the receiving window did with it.
//
// A test or a host program makes the drag with its items and flavours, hands it to the host
// simulator (carbon/HostSimulator.h: DragEnter, DragLeave, DropDrag) and afterwards reads what the
// receiver did: how often it hid the drag's highlight, where it set the drop location, and how
// many drag handlers its window holds. A promised file is made by the sender when the receiver
// reads the promised flavour, in the drop location it set.
//
// Thread rule: main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "carbon/Drag.h"

namespace carbon {

// A drag in flight, as the host side makes it. Dispose of it with DisposeDrag.
DragRef NewDrag(DragAttributes attributes = 0);
void DisposeDrag(DragRef drag);
// Adds an item and answers its index (from 1).
UInt16 AddDragItem(DragRef drag);
void AddFlavor(DragRef drag, UInt16 item, FlavorType type, const void* data, size_t size);
// An 'hfs ' flavour naming the file at `path` (which should exist).
void AddFileFlavor(DragRef drag, UInt16 item, const std::string& path);
// A 'phfs' flavour promising `promised`. For 'rWm1', `nameOrPath` is the existing file's path;
// for any other flavour it is the name of the file that the sender creates in the drop location,
// holding `contents`, when the promised flavour is read.
void AddPromise(DragRef drag, UInt16 item, FlavorType promised, const std::string& nameOrPath,
                const std::string& contents = std::string());

// HideDragHilite calls on the drag.
int CountHiliteHides(DragRef drag);
// The folder SetDropLocation named; empty when none was set.
std::string DropLocationOf(DragRef drag);

// How many handlers of each kind the window has.
int CountDragHandlers(WindowRef window);

}  // namespace carbon
