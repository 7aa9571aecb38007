// The class factories of the module's two About pages.
#include "framework/errors/errors.h"
#include "framework/pages/about.h"

namespace {
// Both factories have static storage, so they are constructed while the module loads and last
// until it unloads.
const COlePropertyPageFactory s_aboutFactory(kAboutPageClsid, RuntimeClassOf<CRkTavoControlsLibAboutPropPage>(),
                                             nullptr, kStrAboutPageName);
// Shares its name string with the factory above; class id and runtime class differ.
const COlePropertyPageFactory s_simpleAboutFactory(kSimpleAboutPageClsid,
                                                   RuntimeClassOf<CRkTavoControlsLibSimpleAboutPropPage>(), nullptr,
                                                   kStrAboutPageName);
}  // namespace
