// The generated client code of the protocols beyond the core that the program speaks.
#pragma once

#include "cursor-shape-v1-client.h"

// The layer shell's header names a parameter `namespace`, a keyword of C++.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client.h"
#undef namespace
