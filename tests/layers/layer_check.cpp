// A file placed in a layer by the include path it is compiled with (tests/layers/CMakeLists.txt).
// It builds with a header of its own layer; with VZ_REACH_UP it also names a header of a layer
// above, which that include path does not hold, so it must not build.
#include VZ_OWN_HEADER
#ifdef VZ_REACH_UP
#include VZ_REACH_UP
#endif
