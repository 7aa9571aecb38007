/*
 * Registers CRkPersonalityLink under its name, which lets CreateRegisteredObject make one from it.
 */
#include "framework/objects/personality_link.h"

RK_IMPLEMENT_MODEL(CRkPersonalityLink, CRkControlObject, "CRkPersonalityLink")
