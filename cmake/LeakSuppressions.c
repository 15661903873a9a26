// The leak checker's suppressions, built into every program of the sanitizer build (the tests,
// the game, the tools, the fuzz targets) rather than read from a file named in LSAN_OPTIONS: the
// options then carry no path, so a checkout under any folder name works, and a test that runs as
// the ordinary user leaves nothing to read inside a checkout that user cannot enter.
//
// Leaks inside the system's graphics, windowing and sound libraries are keyed by library name.
// A suppression matches when any frame of a leak's stack matches it, so no library may be named
// here that sits beneath our own code: not SDL or SDL_mixer, whose threads carry the sound
// callback, nor SDL_image, which the image decoding calls. The project's threads are standard
// threads with nothing of SDL beneath them, and a test keeps a leak on the loader thread
// failing the run.
//
// The system's loader keeps blocks for as long as a library is loaded, and per thread the text
// of its last error: reachable only through the loader's own records or thread-local storage,
// which the display suites leave out of the leak walk. Only frames that nothing but the loader's
// code runs beneath are named here: a frame that a library's constructors run beneath (dlopen,
// _dlerror_run) would hide every leak a module's constructors make, whatever a build's unwinder
// records of their stacks. The record of a failed look-up that dlerror keeps per thread is made
// by _dlerror_run itself, so it is not named: a test that looks up a name a library may lack
// reads the record out (dlerror, twice) before a leak check that leaves thread-local storage out.

const char* __lsan_default_suppressions(void);

const char* __lsan_default_suppressions(void) {
    return "leak:libGL\n"
           "leak:libGLX\n"
           "leak:libGLX_mesa\n"
           "leak:libGLdispatch\n"
           "leak:libglapi\n"
           "leak:swrast_dri\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libXext\n"
           "leak:libXrandr\n"
           "leak:libXrender\n"
           "leak:libdrm\n"
           "leak:libvorbis\n"
           "leak:libvorbisfile\n"
           "leak:libogg\n"
           "leak:libFLAC\n"
           "leak:libmikmod\n"
           "leak:libfluidsynth\n"
           "leak:libpulse\n"
           "leak:libasound\n"
           "leak:libdbus\n"
           "leak:libpng16\n"
           // The loader's records of a library and of what it needs, made while it maps the
           // library and its dependencies (constructors run later, from _dl_init), and its
           // global scope's list.
           "leak:_dl_map_object_deps\n"
           "leak:add_to_global_resize\n"
           // The loader's error text, which dlerror keeps per thread (_dl_exception_create and
           // _dl_exception_create_format).
           "leak:_dl_exception_create\n"
           // GLib's blocks, kept only through thread-local storage.
           "leak:libglib-2.0\n";
}
