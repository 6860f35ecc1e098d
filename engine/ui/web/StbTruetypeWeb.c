/* The desktop links stb_truetype from Debian's libstb, which exists only for the host machine. */
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
