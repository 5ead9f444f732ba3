// CTemplateGroup: the maker's part of every plug-in group, whatever the product: the maker's
// names and manufacturer code, and the group gestalt. A product's group derives from it and adds
// its own names and effect types (CreateEffectTypes).
//
// Thread rule: the host's main thread (the kit's entry and close).
#pragma once

#include "protools/CEffectGroup.h"

class CTemplateGroup : public virtual CEffectGroup {
 public:
  // Sets the manufacturer names "Tarvo, Inc.\ntarvo\n" with the manufacturer code 'TRVO', then
  // adds the group gestalt selector 14.
  CTemplateGroup();
  ~CTemplateGroup() override;

  // Empty: the product's group declares the types.
  void CreateEffectTypes() override;
  // The kit's own initialisation of the group, which asks for the effect types once; then the
  // kit's custom-view factory becomes NewTemplateNoUIView, the view that hosts the editor.
  void Initialize() override;
};
