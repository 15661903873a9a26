# The game's images are drawn at build time by the imagegen tool from readable descriptions
# (the format is explained in tools/imagegen/ImageDescription.h): one short entry per image
# with its id, group, pixel size and shapes.
#
# zel_images(SOURCE <description>)
#   SOURCE is relative to the calling folder. The PNG files go to res/images/<group>/ of the
#   program folder and the manifest fragment that names them joins the game's manifest. They
#   are remade when the description or the tool changes, and every "all" build makes them;
#   the target zel_images stands for all of them. A faulty description fails the build with
#   its file and line.
#
# For example, in data/freeFall/CMakeLists.txt:
#   zel_images(SOURCE images.txt)
function(zel_images)
    cmake_parse_arguments(ARG "" "SOURCE" "" ${ARGN})
    if(NOT ARG_SOURCE OR ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "usage: zel_images(SOURCE <description>)")
    endif()
    cmake_path(ABSOLUTE_PATH ARG_SOURCE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
               NORMALIZE OUTPUT_VARIABLE source)
    cmake_path(GET source STEM name)
    set(fragment ${CMAKE_CURRENT_BINARY_DIR}/${name}.images.xml)
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE shown)
    add_custom_command(
        OUTPUT ${fragment}
        COMMAND imagegen ${source} ${ZEL_PROGRAM_DIR} ${fragment}
        DEPENDS imagegen ${source}
        COMMENT "Drawing the images of ${shown}"
        VERBATIM)
    string(MAKE_C_IDENTIFIER "zel_images_${shown}" target)
    add_custom_target(${target} ALL DEPENDS ${fragment})
    add_dependencies(zel_images ${target})
    zel_manifest_fragment(FILE ${fragment} DEPENDS ${target})
endfunction()

add_custom_target(zel_images ALL)
