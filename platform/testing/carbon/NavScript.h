// Carbon stand-in, test control: the person at the Navigation Services open and save dialogs
// (carbon/Navigation.h), answered by a script, and the record of every dialog run.
//
// Each NavDialogRun takes the next answer queued here, oldest first, and plays it through the
// dialog's callbacks as a user would; with no answer queued the dialog is cancelled. Each run is
// recorded with what the dialog showed (title, message, formats, proposed name, the entries the
// filter let through) and what it answered (final name, chosen format, action), for tests and
// host programs to read.
//
// Thread rule: main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "carbon/Navigation.h"

namespace carbon {

// One scripted answer to a dialog.
struct NavAnswer {
  enum Kind { kCancel, kChoose, kSave };
  Kind kind = kCancel;
  std::vector<std::string> paths;  // kChoose: the items chosen, in order; a missing path gives an
                                   // item that is no file reference
  std::string browse;  // open dialogs: a folder whose entries are offered to the filter first
  std::string folder;  // kSave: the folder to save in, by the system's link to a descriptor a walk
                       // of it holds (/proc/self/fd/N), as the dialog found it; any other name
                       // gives no reply
  std::string name;    // kSave: the name typed before any format is picked, as the file name's
                       // bytes (any encoding); empty keeps the name field as it stands
  int format = -1;     // kSave: the popup entry picked before confirming; -1 picks none

  static NavAnswer Cancel();
  static NavAnswer Choose(const std::vector<std::string>& paths);
  static NavAnswer Save(const std::string& folder, const std::string& name = std::string(), int format = -1);
};

// What one dialog run showed and answered.
struct NavRecord {
  bool save = false;
  std::string title;    // the window title, UTF-8
  std::string message;
  std::string clientName;
  std::vector<std::string> formats;  // the format popup's entries
  int selectedFormat = -1;           // the entry the client selected when the dialog started
  int chosenFormat = -1;             // the entry the answer picked
  std::string proposedName;          // the name field when the dialog opened (a file name's bytes)
  std::string finalName;             // the name field (or the typed name) when it closed, so
  OSType fileType = 0;
  OSType fileCreator = 0;
  NavDialogOptionFlags optionFlags = 0;
  WindowModality modality = 0;
  WindowRef parentWindow = nullptr;
  bool hasFilter = false;
  std::vector<std::string> shown;  // names of the browsed folder's entries the filter let through
  NavUserAction action = kNavUserActionNone;
};

class NavScript {
 public:
  static void Push(const NavAnswer& answer);
  static size_t Pending();
  // Takes back the `count` answers queued last (all, when fewer are queued): the script that queued
  // them has ended, and no later dialog is to get them.
  static void Withdraw(size_t count);
  // Every run since the last Clear, oldest first.
  static std::vector<NavRecord> Runs();
  // Forgets the queued answers and the recorded runs.
  static void Clear();
};

}  // namespace carbon
