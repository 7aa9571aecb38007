#include "tests/libraries/hvvision/library_fixture.h"
