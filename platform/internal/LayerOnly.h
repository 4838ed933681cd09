// Included first by each header of platform/internal/: they are the layer's own (and the tests'
// and benchmarks'), which alone get the definition.
#pragma once

#ifndef PIXMARKO_LAYER_INTERNALS
#error "platform/internal/ is the layer's own: the program's logic includes the headers of platform/"
#endif
