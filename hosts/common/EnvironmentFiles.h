// EnvironmentFiles: the files the settings in the environment name, which a command's applications
// read and write beside the files the command is given: the resource key (CANTOREL_RESOURCE_KEY),
// read each time a resource is checked, and the preferences' folder, where a domain's store is read,
// and made or replaced whenever it is written. A command that loads a bundle or builds windows from
// signed resources names them with its own files (NamedFiles.h), so that no output of it replaces
// one of them: `CANTOREL_RESOURCE_KEY=k.pem cantorel-host render in.wav k.pem` is refused as a
// clash. Scratch files need no such care: each is made new, with no name or under a name no file
// had (ScratchFile.h).
//
// Thread rule: the host's main thread, as its NamedFiles.
#pragma once

#include "NamedFiles.h"

namespace tarvo {
namespace host {

// Names the resource key as an input ("CANTOREL_RESOURCE_KEY") when the setting names one, and the
// preferences' folder as a folder of stores ("the preferences").
void NameEnvironmentFiles(NamedFiles* files);

// For a command that failed to load the plug-in, whose alert ("Failed to load resource.") names no
// file: one line on the resource key the environment names, empty when it names none. When the
// file cannot be used as the check reads it, why, with the setting, the file and the bound on it:
// "CANTOREL_RESOURCE_KEY names 'k.pem', which verifies no resource: it holds more than 16384 bytes
// (...)" (another user's key, or one in a folder others may write to, among them: the trust rule's
// words). When it holds a PEM public key, that the resources were checked against it: "...
// names 'k.pem': the resources were checked against the key in that file, not against the key
// built into the program"; whether that key signed them only the check tells, with the cipher this
// program does not link.
std::string ResourceKeyTrouble();

}  // namespace host
}  // namespace tarvo
