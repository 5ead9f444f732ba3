/*
 * Holds the set-up shared by product groups: the constructor registers the maker's data, and
 * Initialize installs the view factory.
 */
#include "CTemplateGroup.h"

#include "CTemplateNoUIView.h"
#include "protools/CViewFactory.h"

namespace {
const char* const kManufacturerNames = "Tarvo, Inc.\ntarvo\n";
constexpr OSType kManufacturerID = 'TRVO';
constexpr int32_t kGroupGestalt = 14;
}  // namespace

CTemplateGroup::CTemplateGroup() {
  DefineManufacturerNamesAndID(kManufacturerNames, kManufacturerID);
  AddGestalt(kGroupGestalt);
}

CTemplateGroup::~CTemplateGroup() {}

void CTemplateGroup::CreateEffectTypes() {}

void CTemplateGroup::Initialize() {
  CEffectGroup::Initialize();
  // CTemplateProcess::CreateCustomView expects its inner view to be a CTemplateNoUIView.
  InstallCustomViewFactory(NewTemplateNoUIView);
}
