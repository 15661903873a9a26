# The game's images are drawn at build time by the imagegen tool from readable descriptions
# (the format is explained in tools/imagegen/ImageDescription.h): one short entry per image
# with its id, group, pixel size and shapes.
#
# zel_images(SOURCE <description> [FOLDER <folder>])
#   SOURCE is relative to the calling folder. The PNG files go to res/images/<group>/ of the
#   program folder and the manifest fragment that names them joins the game's manifest. With
#   FOLDER (an absolute path outside the program folder, such as the tests' fixture folder) they
#   go to <folder>/res/images/<group>/ instead, and the fragment is written as <folder>/
#   resources.xml, a manifest of their own whose paths are relative to <folder>; the game's
#   manifest does not name them. They are remade when the description or the tool changes,
#   and every "all" build makes them; the target zel_images stands for all of them. A faulty
#   description fails the build with its file and line.
#
# For example, in data/freeFall/CMakeLists.txt:
#   zel_images(SOURCE images.txt)
function(zel_images)
    cmake_parse_arguments(ARG "" "SOURCE;FOLDER" "" ${ARGN})
    if(NOT ARG_SOURCE OR ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "usage: zel_images(SOURCE <description> [FOLDER <folder>])")
    endif()
    cmake_path(ABSOLUTE_PATH ARG_SOURCE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
               NORMALIZE OUTPUT_VARIABLE source)
    cmake_path(GET source STEM name)
    if(ARG_FOLDER)
        set(folder ${ARG_FOLDER})
        set(fragment ${ARG_FOLDER}/resources.xml)
    else()
        set(folder ${ZEL_PROGRAM_DIR})
        set(fragment ${CMAKE_CURRENT_BINARY_DIR}/${name}.images.xml)
    endif()
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE shown)
    add_custom_command(
        OUTPUT ${fragment}
        COMMAND imagegen ${source} ${folder} ${fragment}
        DEPENDS imagegen ${source}
        COMMENT "Drawing the images of ${shown}"
        VERBATIM)
    string(MAKE_C_IDENTIFIER "zel_images_${shown}" target)
    add_custom_target(${target} ALL DEPENDS ${fragment})
    add_dependencies(zel_images ${target})
    if(NOT ARG_FOLDER)
        zel_manifest_fragment(FILE ${fragment} DEPENDS ${target})
    endif()
endfunction()

add_custom_target(zel_images ALL)
