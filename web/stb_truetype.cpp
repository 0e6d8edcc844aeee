// The desktop build links Debian's stb library; the browser build compiles its font code in.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
