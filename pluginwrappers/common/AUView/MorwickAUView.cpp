/*
 * Ties the class name found in the view XML to a creator that hands each document the application,
 * the edited unit and this editor.
 */
#include "MorwickAUView.h"

#include "MorwickAUViewDocument.h"
#include "ZApp.h"
#include "ZClassRegistry.h"

namespace tarvo {

MorwickAUView::MorwickAUView(AudioUnitCarbonView instance) : ZAudioUnitEditor(instance) {}

MorwickAUView::~MorwickAUView() {}

void MorwickAUView::RegisterDocumentClass(ZApp* app) {
  app->GetClassRegistry()->Register("MorwickAUViewDocumentClass",
                                    new MorwickAUViewDocument::MorwickAUViewDocumentCreator(app, GetEditAudioUnit(), this));
}

}  // namespace tarvo
