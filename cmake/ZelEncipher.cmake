# The game's boundary (".bnd") and craft model (".ttm") files are shipped enciphered line by
# line; the repository keeps their readable sources and the build makes the shipped files with
# the datafile tool (first line in the clear, every further line through the line cipher).
#
# zel_encipher(SOURCE <readable file> OUTPUT <shipped file>)
#   SOURCE is relative to the calling folder, OUTPUT relative to the program folder (an
#   absolute OUTPUT is used as it is). The file is remade when its source or the tool changes,
#   and every "all" build makes it; the target zel_data stands for all of them. A source line
#   outside printable ASCII (a tab, accented text) fails the build, naming the line.
#
# For example, in data/freeFall/CMakeLists.txt:
#   zel_encipher(SOURCE boundaryFF.bnd.txt OUTPUT res/freeFall/boundaryFF.bnd)
#   zel_encipher(SOURCE craftFF.ttm.txt OUTPUT res/freeFall/craftFF.ttm)
function(zel_encipher)
    cmake_parse_arguments(ARG "" "SOURCE;OUTPUT" "" ${ARGN})
    if(NOT ARG_SOURCE OR NOT ARG_OUTPUT OR ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "usage: zel_encipher(SOURCE <readable file> OUTPUT <shipped file>)")
    endif()
    cmake_path(ABSOLUTE_PATH ARG_SOURCE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
               NORMALIZE OUTPUT_VARIABLE source)
    cmake_path(ABSOLUTE_PATH ARG_OUTPUT BASE_DIRECTORY ${ZEL_PROGRAM_DIR}
               NORMALIZE OUTPUT_VARIABLE output)
    cmake_path(GET output PARENT_PATH folder)
    cmake_path(RELATIVE_PATH output BASE_DIRECTORY ${CMAKE_BINARY_DIR} OUTPUT_VARIABLE shown)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND datafile encipher ${source} ${output}
        DEPENDS datafile ${source}
        COMMENT "Enciphering ${shown}"
        VERBATIM)
    string(MAKE_C_IDENTIFIER "zel_encipher_${shown}" target)
    add_custom_target(${target} ALL DEPENDS ${output})
    add_dependencies(zel_data ${target})
endfunction()

add_custom_target(zel_data ALL)
