// A registered model class that stored graphs may contain. Its two values are neither stored nor copied.
#pragma once

#include "framework/objects/control_object.h"

class CRkPersonalityLink : public CRkControlObject {
    RK_DECLARE_CLASS(CRkPersonalityLink)
  public:
    long AcceptVisitor(CRkVisitor* visitor) override { return visitor->VisitPersonalityLink(this); }

  private:
    long m_first = 0;
    long m_second = 0;
};
