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
           // Blocks the dynamic loader and GLib keep only through thread-local storage, which
           // the display suites leave out of the leak walk.
           "leak:_dl_map_object_deps\n"
           "leak:add_to_global_resize\n"
           // The loader's error text of a failed dlopen (a pilot module file that is not
           // there), which dlerror keeps per thread.
           "leak:_dlerror_run\n"
           "leak:_dl_exception_create_format\n"
           "leak:libglib-2.0\n";
}
