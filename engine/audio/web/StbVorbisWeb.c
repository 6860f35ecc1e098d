/* The desktop links stb_vorbis from Debian's libstb, which exists only for the host machine. */
#include <stb_vorbis.h>
