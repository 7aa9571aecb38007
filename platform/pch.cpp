// Compiles the precompiled Windows headers once.
#include "platform/windows_headers.h"
