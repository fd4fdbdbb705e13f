// The same host compiled as C++: the installed headers serve both languages.
#include "host.c"
