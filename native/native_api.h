#pragma once
// The C functions the native library exports. The application binds them by name at run time
// (dlsym), so their names and signatures never change.

#include "native/net/net_exports.h"
#include "native/tradetime/tradetime_exports.h"
#include "native/indicator/indicator_exports.h"
