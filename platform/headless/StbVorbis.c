// The headless mixer's Ogg Vorbis decoder: stb_vorbis (Debian's libstb-dev), its code compiled here once, under
// names of our own.
#include "platform/headless/StbVorbisNames.h"

#include <stb_vorbis.h>
