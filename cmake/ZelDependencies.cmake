# Third-party libraries, all from Debian packages.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl)
pkg_check_modules(SDL_IMAGE REQUIRED IMPORTED_TARGET SDL_image)
pkg_check_modules(SDL_MIXER REQUIRED IMPORTED_TARGET SDL_mixer)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
# The platform decodes PNG pictures and Ogg Vorbis sounds straight into the memory they end in.
pkg_check_modules(ZEL_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZEL_VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
find_package(OpenGL REQUIRED)
find_package(Threads REQUIRED)
# The display keep-awake and the watch on the display's connection go through the X display of
# SDL's window (the watch needs Xlib's exit handler, new in 1.7). Through pkg-config: CMake's
# FindX11 test-compiles a dozen programs for libraries the game never uses, a third of the
# configure time.
pkg_check_modules(ZEL_X11 REQUIRED IMPORTED_TARGET x11>=1.7)

find_library(FPARSER_LIBRARY fparser REQUIRED)
find_path(FPARSER_INCLUDE_DIR fparser.hh REQUIRED)
add_library(zel_fparser INTERFACE)
target_link_libraries(zel_fparser INTERFACE ${FPARSER_LIBRARY})
target_include_directories(zel_fparser SYSTEM INTERFACE ${FPARSER_INCLUDE_DIR})
