// The application's virtual operations keep their slots after the looper's: the plug-in and the
// product's applications derive from it and are called through its table. The services the layers
// below ask of an application are answered by another object, so they add no entry here.
#include <cstddef>

#include <gtest/gtest.h>

#include "ZApp.h"
#include "VirtualSlot.h"

namespace {

using tarvo::ZApp;
using tarvo::test::VirtualSlotOf;

// Compares the table index of each operation, as VirtualSlotOf reads it from the member pointer,
// with a fixed number. The first six rows pick out single slots from 8 to 24; from GetTitle at 25
// to InstallAppleEventHandlers at 58 the numbers run without a gap. A new virtual operation in the
// middle moves all that follow: one declared before GetVersion would push it from 32 to 33 and
// each later row by one, and code built against the old table would then call the wrong function.
// Overriding an inherited operation takes no new slot, and one added after the last leaves these
// rows as they are.
TEST(ZAppSlots, TheApplicationsOwnOperationsFollowTheLoopersInOrder) {
  const struct {
    const char* operation;
    std::ptrdiff_t slot;
    // The number callers already rely on; when a row fails, it is the order of declarations that
    // has to give way, not this value.
    std::ptrdiff_t expected;
  } rows[] = {
      {"GetApp", VirtualSlotOf(&ZApp::GetApp), 8},
      {"HandleZMessage", VirtualSlotOf(&ZApp::HandleZMessage), 11},
      {"Run", VirtualSlotOf(&ZApp::Run), 16},
      {"MessageLoop", VirtualSlotOf(&ZApp::MessageLoop), 18},
      {"Startup", VirtualSlotOf(&ZApp::Startup), 23},
      {"DispatchOne", VirtualSlotOf(&ZApp::DispatchOne), 24},
      {"GetTitle", VirtualSlotOf(&ZApp::GetTitle), 25},
      {"GetInfoString1", VirtualSlotOf(&ZApp::GetInfoString1), 26},
      {"GetInfoString2", VirtualSlotOf(&ZApp::GetInfoString2), 27},
      {"GetInfoString3", VirtualSlotOf(&ZApp::GetInfoString3), 28},
      {"SetInfoString1", VirtualSlotOf(&ZApp::SetInfoString1), 29},
      {"SetInfoString2", VirtualSlotOf(&ZApp::SetInfoString2), 30},
      {"SetInfoString3", VirtualSlotOf(&ZApp::SetInfoString3), 31},
      {"GetVersion", VirtualSlotOf(&ZApp::GetVersion), 32},
      {"AddAudioManager", VirtualSlotOf(&ZApp::AddAudioManager), 33},
      {"AddWindowManager", VirtualSlotOf(&ZApp::AddWindowManager), 34},
      {"AddDocumentManager", VirtualSlotOf(&ZApp::AddDocumentManager), 35},
      {"AddCommandList", VirtualSlotOf(&ZApp::AddCommandList), 36},
      {"AddPasteDataManager", VirtualSlotOf(&ZApp::AddPasteDataManager), 37},
      {"AddPreferenceManager", VirtualSlotOf(&ZApp::AddPreferenceManager), 38},
      {"ShowAbout", VirtualSlotOf(&ZApp::ShowAbout), 39},
      {"MainWindow", VirtualSlotOf(&ZApp::MainWindow), 40},
      {"RunOpenFileDialog", VirtualSlotOf(&ZApp::RunOpenFileDialog), 41},
      {"RunSaveFileDialog", VirtualSlotOf(&ZApp::RunSaveFileDialog), 42},
      {"LoadXMLSetup", VirtualSlotOf(&ZApp::LoadXMLSetup), 43},
      {"WaitUntilBuilt", VirtualSlotOf(&ZApp::WaitUntilBuilt), 44},
      {"InstallEventHandlers", VirtualSlotOf(&ZApp::InstallEventHandlers), 45},
      {"CloseAllDocuments", VirtualSlotOf(&ZApp::CloseAllDocuments), 46},
      {"SetQuitOnLastWindowClose", VirtualSlotOf(&ZApp::SetQuitOnLastWindowClose), 47},
      {"LoadResource", VirtualSlotOf(&ZApp::LoadResource), 48},
      {"ActivateFont", VirtualSlotOf(&ZApp::ActivateFont), 49},
      {"DeactivateFont", VirtualSlotOf(&ZApp::DeactivateFont), 50},
      {"GetLocalizedString", VirtualSlotOf(&ZApp::GetLocalizedString), 51},
      {"GetMenuBar", VirtualSlotOf(&ZApp::GetMenuBar), 52},
      {"WritePreferences", VirtualSlotOf(&ZApp::WritePreferences), 53},
      {"WriteIntPreference", VirtualSlotOf(&ZApp::WriteIntPreference), 54},
      {"ReadPreferences", VirtualSlotOf(&ZApp::ReadPreferences), 55},
      {"ReadIntPreference", VirtualSlotOf(&ZApp::ReadIntPreference), 56},
      {"GetMidiManager", VirtualSlotOf(&ZApp::GetMidiManager), 57},
      {"InstallAppleEventHandlers", VirtualSlotOf(&ZApp::InstallAppleEventHandlers), 58},
  };
  // An expectation and not an assertion, so a single misplaced declaration reports each operation
  // it moved, by name, and the first one reported shows where the shift begins.
  for (const auto& row : rows) EXPECT_EQ(row.slot, row.expected) << row.operation;
}

}  // namespace
