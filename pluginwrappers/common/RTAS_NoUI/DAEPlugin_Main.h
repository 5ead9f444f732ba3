// The framework side of a Pro Tools instance: the functions that make, start and destroy its two
// framework applications, the processing application (a ZPlugin read from the product's document
// resource) and the view application (a ZPluginDAEView read from its view resource). The kit side
// (ITemplateProcess) holds the applications and calls these.
//
// Every function takes the applications as arguments and does nothing when it is given none.
// Making an application reads nothing: its XML is read when it is started.
//
// When the bundle is loaded the message registry is made, with the framework's messages and then
// the product's, so that every name the XML uses exists before any instance reads XML; it goes
// when the bundle is unloaded.
//
// Thread rule: the host's main thread.
#pragma once

namespace tarvo {
class ZPlugin;
class ZPluginDAEView;
}  // namespace tarvo

// The log lines of an instance's life ("plugin log started" when it is made, "plugin log ended"
// when it is destroyed, to the log "plugin") and the set-up of the logs when a processing
// application is made join these functions once the logs can live in a bundle that is unloaded.

// Makes the processing application and, when there is one, the view application; each pointer is
// null when its application could not be made.
void CreatePluginInstance(tarvo::ZPlugin** processing, tarvo::ZPluginDAEView** view);
// Deletes the view application first, then the processing application whose elements it
// observes; either may be null.
void DestroyPluginInstance(tarvo::ZPlugin* processing, tarvo::ZPluginDAEView* view);

// A new processing application, named after the product, with the product's document classes
// registered and its document resource named; the process-wide application identifier becomes
// the bundle's. A ZException on the way is reported to the user and answers null.
tarvo::ZPlugin* NewProcessingPlugin();
// A new view application, named after the product, with the product's view classes registered and
// its view resource named. A ZException on the way answers null without a report.
tarvo::ZPluginDAEView* NewViewPlugin(tarvo::ZPlugin* processing);

// Start-up: "ZLOOPERSTART" is posted to the application and its queue drained, which reads and
// verifies its XML resource and builds what it describes; then its queue timer starts. The
// processing application then publishes its document's exposed elements as parameters. The
// ZException of a resource that fails its declaration or signature check (codes 4 and 5), or of
// anything the XML describes, leaves these functions.
void StartProcessingPluginApp(tarvo::ZPlugin* app);
void StartViewPluginApp(tarvo::ZPluginDAEView* app);
