// What a client can read of an object, to tell exactly what an action changed: every property that
// takes no argument, as text, and the same for the objects it holds, a few levels down.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/com.h"
#include "tests/support/container.h"

namespace test {

// Property values by path ("Color.Brightness", "Signals.Item(1).Name"), read through the object's
// type information; a property whose get fails reads as its error. Names in `skip` (at any level) are
// left out: values that move by themselves, such as a running count.
using PropertyValues = std::map<std::string, std::string>;
PropertyValues ReadProperties(IDispatch* object, const std::vector<std::string>& skip = {}, int depth = 3);

// The paths whose values differ, each as "path: before -> after", in path order.
std::vector<std::string> Changes(const PropertyValues& before, const PropertyValues& after);

// One edit on a property page, and the properties it is to change, as path beginnings.
struct PageEdit {
    CLSID page;
    const char* what;
    std::function<void(PageHost&)> edit;
    std::vector<const char*> changed;
};

// Collects the text of every error message box that this thread shows while it stands, and closes each.
class ShownErrors {
  public:
    ShownErrors();
    ~ShownErrors();
    ShownErrors(const ShownErrors&) = delete;
    ShownErrors& operator=(const ShownErrors&) = delete;
    // The texts shown since the last call.
    std::vector<std::string> Take();

  private:
    UINT_PTR m_timer = 0;
};

// The description of the error information that the last failed call left on this thread ("" when none).
std::string LastErrorDescription();

}  // namespace test
