// Compiled as C++11 with warnings as errors: each public header must stand on its own.
#include <Mintow/BaseArray.h>
#include <Mintow/BaseList.h>
