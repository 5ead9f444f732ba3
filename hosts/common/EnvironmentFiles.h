// EnvironmentFiles: the files the settings in the environment name, which a command's applications
// read and write beside the files the command is given: the resource key (CANTOREL_RESOURCE_KEY),
// read each time a resource is checked (ZXMLDocument::ResourceKeyTrouble says why it verified
// nothing), and the preferences' folder, where a domain's store is read,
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

}  // namespace host
}  // namespace tarvo
